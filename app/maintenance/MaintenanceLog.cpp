/*
 * Keeps one process-wide state, gLog, behind the line count, the log file and the on-screen error
 * list. WriteMaintenanceLogLine counts a line first, lets the count decide whether it is kept,
 * replaced or dropped, and then feeds the list and the file, each only if present.
 * AppendMaintenanceLogFileLine goes to the file alone and leaves the count and the list as they
 * are. Opening the log does not start the count, so an operation needs StartMaintenanceLineCount
 * as well.
 */
#include "maintenance/MaintenanceLog.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <cstring>

#include "dbfiles/SpecialFolders.h"
#include "maintenance/ToolsSettings.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/DataFile.h"
#include "toolbox/core/PStringUtils.h"

namespace {

// The log of the run: the open file, the lines written and the list of error lines kept for
// the window.
struct MaintenanceLogState {
    FSIORefNum file = 0;
    int32_t lineCount = 0;
    Handle errorList = nullptr;
};

MaintenanceLogState gLog;

constexpr uint8_t kHeaderSpacer[] = {2, ' ', ' '};
constexpr uint8_t kNameDateSeparator[] = {2, ',', ' '};
constexpr uint8_t kDateTimeSeparator[] = {1, ' '};
constexpr uint8_t kErrorListEllipsis[] = {'.', '.', '.'};

void AppendToErrorList(const void* bytes, int32_t count) {
    // Without memory the list keeps what it has; the file still gets the line.
    if (gLog.errorList && count > 0) PtrAndHand(bytes, gLog.errorList, count);
}

// The line and its CR in one write at the file's mark.
OSErr WriteLineToFile(FSIORefNum file, ConstStr255Param line) {
    // A line of 255 bytes plus its CR takes 256 bytes; a null line is written as a lone CR.
    uint8_t bytes[kPascalBufferSize];
    const int32_t length = line ? line[0] : 0;
    if (length) std::memcpy(bytes, line + 1, size_t(length));
    bytes[length] = kLogLineEnd;
    int32_t count = length + 1;
    return FSWrite(file, &count, bytes);
}

// Text 8006/2, the structure's name, ", ", the long date, " ", the time with seconds.
void BuildOpeningLine(Str255 out, ConstStr255Param structureName) {
    Str255 opening, date, time;
    GetIndStringCached(opening, kMaintenanceLogTextsList, kLogOpeningItem);
    uint32_t now = 0;
    GetDateTime(&now);
    DateString(static_cast<int32_t>(now), longDate, date, nullptr);
    TimeString(static_cast<int32_t>(now), true, time, nullptr);
    ConcatPascalStrings(out, kPascalBufferSize, opening, structureName, kNameDateSeparator, date,
                        kDateTimeSeparator, time, kConcatEnd);
}

// A name with a colon would be taken as a path and could leave the structure's folder; an empty
// one would name the folder itself.
bool IsBareLogName(ConstStr255Param name) {
    if (name[0] == 0) return false;
    return std::memchr(name + 1, ':', name[0]) == nullptr;
}

} // namespace

void OpenMaintenanceLog() {
    if (gLog.file != 0) return;
    FSSpec structure;
    if (!GetOpenStructureFileSpec(&structure)) return;
    Str255 name;
    GetIndStringCached(name, kMaintenanceLogTextsList, kLogFileNameItem);
    TruncatePStringSafely(name, kLogFileNameMax);
    if (!IsBareLogName(name)) return;
    FSSpec spec;
    OSErr err = FSMakeFSSpec(structure.vRefNum, structure.parID, name, &spec);
    // With fnfErr the spec is still filled in, which is what creating the file needs.
    if (err != noErr && err != fnfErr) return;
    // An existing file is reused: its creation fails, which is of no matter.
    FSpCreate(&spec, kLogFileCreator, kLogFileType, smSystemScript);
    int16_t file = 0;
    if (FSpOpenDF(&spec, fsRdWrPerm, &file) != noErr) return;
    // Never write over what the file holds.
    if (SetFPos(file, fsFromLEOF, 0) != noErr) {
        FSClose(file);
        return;
    }
    // Set only once the mark is at the end, so a failure above leaves the log closed.
    gLog.file = file;
    Str255 opening;
    BuildOpeningLine(opening, structure.name);
    WriteLineToFile(file, kHeaderSpacer);
    WriteLineToFile(file, kHeaderSpacer);
    WriteLineToFile(file, opening);
    WriteLineToFile(file, kHeaderSpacer);
}

void CloseMaintenanceLog() {
    if (gLog.file == 0) return;
    const FSIORefNum file = gLog.file;
    // Cleared first, so the log counts as closed even if the close fails.
    gLog.file = 0;
    (void)CloseFileRecordError(file); // the error stays in the engine error
}

bool IsMaintenanceLogOpen() {
    return gLog.file != 0;
}

FSIORefNum GetMaintenanceLogFile() {
    return gLog.file;
}

void WriteMaintenanceLogLine(ConstStr255Param line) {
    static const uint8_t kEmpty[] = {0};
    if (!line) line = kEmpty;
    // Counted even with no file or list, and for lines dropped below, so the limit holds either
    // way.
    const int32_t n = CountMaintenanceLine();
    const int64_t limit = gToolsSettings.errorLimit;
    if (limit > 0 && n > limit + 1) return;
    const bool limitLine = limit > 0 && n == limit + 1;
    Str255 limitText;
    if (limitLine) {
        gStopRequest = 1;
        GetIndStringCached(limitText, kStructureCheckTextsList, kErrorLimitReachedItem);
        line = limitText;
    }
    if (gLog.errorList) {
        if (n < kErrorListLines || limitLine) AppendToErrorList(line + 1, line[0]);
        if (n == kErrorListLines) AppendToErrorList(kErrorListEllipsis, sizeof kErrorListEllipsis);
        if (n <= kErrorListLines || limitLine) AppendToErrorList(&kLogLineEnd, 1);
    }
    if (gLog.file != 0) WriteLineToFile(gLog.file, line);
}

OSErr AppendMaintenanceLogFileLine(ConstStr255Param line, bool flush) {
    if (gLog.file == 0) return noErr;
    OSErr err = WriteLineToFile(gLog.file, line);
    if (flush) {
        // Flushed even after a failed write, whose error is then the one answered.
        OSErr flushed = FSFlushFork(gLog.file);
        if (err == noErr) err = flushed;
    }
    return err;
}

void StartMaintenanceLineCount() {
    gLog.lineCount = 0;
}

int32_t GetMaintenanceLineCount() {
    return gLog.lineCount;
}

int32_t CountMaintenanceLine() {
    if (gLog.lineCount < INT32_MAX) ++gLog.lineCount;
    return gLog.lineCount;
}

bool CreateDataCheckErrorList() {
    // A list left from an earlier check is freed first, so its handle is not lost.
    DisposeDataCheckErrorList();
    gLog.errorList = NewHandle(0);
    return gLog.errorList != nullptr;
}

void DisposeDataCheckErrorList() {
    if (!gLog.errorList) return;
    DisposeHandle(gLog.errorList);
    gLog.errorList = nullptr;
}

// Later lines grow this handle, so a pointer taken from it may go stale with the next one.
Handle GetDataCheckErrorText() {
    return gLog.errorList;
}

void ResetMaintenanceLog() {
    if (gLog.file != 0) {
        // The close's error is dropped here, while CloseMaintenanceLog records it.
        FSClose(gLog.file);
        gLog.file = 0;
    }
    DisposeDataCheckErrorList();
    gLog.lineCount = 0;
}

bool MaintenanceLogAtStart() {
    return gLog.file == 0 && gLog.lineCount == 0 && !gLog.errorList;
}
