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

FSIORefNum gLogFile = 0;
int32_t gLineCount = 0;
Handle gErrorList = nullptr;

constexpr uint8_t kHeaderSpacer[] = {2, ' ', ' '};
constexpr uint8_t kNameDateSeparator[] = {2, ',', ' '};
constexpr uint8_t kDateTimeSeparator[] = {1, ' '};
constexpr uint8_t kErrorListEllipsis[] = {'.', '.', '.'};

void AppendToErrorList(const void* bytes, int32_t count) {
    // Without memory the list keeps what it has; the file still gets the line.
    if (gErrorList && count > 0) PtrAndHand(bytes, gErrorList, count);
}

// The line and its CR in one write at the file's mark.
OSErr WriteLineToFile(FSIORefNum file, ConstStr255Param line) {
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

bool IsBareLogName(ConstStr255Param name) {
    if (name[0] == 0) return false;
    return std::memchr(name + 1, ':', name[0]) == nullptr;
}

} // namespace

void OpenMaintenanceLog() {
    if (gLogFile != 0) return;
    FSSpec structure;
    if (!GetOpenStructureFileSpec(&structure)) return;
    Str255 name;
    GetIndStringCached(name, kMaintenanceLogTextsList, kLogFileNameItem);
    TruncatePStringSafely(name, kLogFileNameMax);
    if (!IsBareLogName(name)) return;
    FSSpec spec;
    OSErr err = FSMakeFSSpec(structure.vRefNum, structure.parID, name, &spec);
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
    gLogFile = file;
    Str255 opening;
    BuildOpeningLine(opening, structure.name);
    WriteLineToFile(file, kHeaderSpacer);
    WriteLineToFile(file, kHeaderSpacer);
    WriteLineToFile(file, opening);
    WriteLineToFile(file, kHeaderSpacer);
}

void CloseMaintenanceLog() {
    if (gLogFile == 0) return;
    const FSIORefNum file = gLogFile;
    gLogFile = 0;
    (void)CloseFileRecordError(file); // the error stays in the engine error
}

bool IsMaintenanceLogOpen() {
    return gLogFile != 0;
}

FSIORefNum GetMaintenanceLogFile() {
    return gLogFile;
}

void WriteMaintenanceLogLine(ConstStr255Param line) {
    static const uint8_t kEmpty[] = {0};
    if (!line) line = kEmpty;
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
    if (gErrorList) {
        if (n < kErrorListLines || limitLine) AppendToErrorList(line + 1, line[0]);
        if (n == kErrorListLines) AppendToErrorList(kErrorListEllipsis, sizeof kErrorListEllipsis);
        if (n <= kErrorListLines || limitLine) AppendToErrorList(&kLogLineEnd, 1);
    }
    if (gLogFile != 0) WriteLineToFile(gLogFile, line);
}

OSErr AppendMaintenanceLogFileLine(ConstStr255Param line, bool flush) {
    if (gLogFile == 0) return noErr;
    OSErr err = WriteLineToFile(gLogFile, line);
    if (flush) {
        OSErr flushed = FSFlushFork(gLogFile);
        if (err == noErr) err = flushed;
    }
    return err;
}

void StartMaintenanceLineCount() {
    gLineCount = 0;
}

int32_t GetMaintenanceLineCount() {
    return gLineCount;
}

int32_t CountMaintenanceLine() {
    if (gLineCount < INT32_MAX) ++gLineCount;
    return gLineCount;
}

bool CreateDataCheckErrorList() {
    DisposeDataCheckErrorList();
    gErrorList = NewHandle(0);
    return gErrorList != nullptr;
}

void DisposeDataCheckErrorList() {
    if (!gErrorList) return;
    DisposeHandle(gErrorList);
    gErrorList = nullptr;
}

Handle GetDataCheckErrorText() {
    return gErrorList;
}

void ResetMaintenanceLog() {
    if (gLogFile != 0) {
        FSClose(gLogFile);
        gLogFile = 0;
    }
    DisposeDataCheckErrorList();
    gLineCount = 0;
}
