/*
 * Writes a text log of plug-in calls, form and object events, method runs and error-method calls,
 * each entry stamped with elapsed milliseconds and a process number. The free Log functions go
 * through Logger(), which makes the logger and opens its file on the first entry that logging
 * allows, then write with BeginLine, Write and EndLine. The state in gDebugLog is shared by all of
 * them; its lineOpen flag links a start entry to its end entry, which closes the line with "." if
 * nothing else closed it first. The level must be set before anything is logged, since level 0
 * turns every entry away.
 */
#include "pluginhost/VDebugLogger.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/Resources.h>
#include <kzmac/TextUtils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dbfiles/SpecialFolders.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "pluginhost/ListStringServices.h"
#include "pluginhost/PluginTables.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/system/VFolder.h"

namespace {

// The level and the reference time (set at start-up), the logger once made, whether it was
// opened once in the run, and whether a line is open.
struct DebugLogState {
    int32_t level = 0;
    // In milliseconds on the DebugLogMilliseconds scale; BeginLine subtracts it, so entries show
    // time since the level was last set.
    int32_t referenceTime = 0;
    VDebugLogger* logger = nullptr;
    // Decides between emptying the file and appending to it, and outlives a failed open: a retry
    // after a failure appends.
    bool openedOnce = false;
    // Stays true after EndLine(false), even when the entry's text already ended in a line break.
    bool lineOpen = false;
};
DebugLogState gDebugLog;

constexpr size_t kFolderPathMax = 3745;
constexpr uint32_t kSecondsFrom1904To1970 = 2082844800u;

// The first byte is the length, so the text needs no terminating zero; a null pointer gives an
// empty string.
std::string PascalText(ConstStr255Param s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

int16_t CurrentProcessNumber() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : 0;
}

// Logging needs a nonzero level, an open database and a current process not marked noLogging;
// having no current process does not prevent it.
bool Enabled() {
    return gDebugLog.level != 0 && AppState().databaseOpen &&
           !(gCurrentProcessRecord && gCurrentProcessRecord->noLogging);
}

// The logger, made and opened on the first enabled entry; null when logging is off or the
// file cannot be opened.
VDebugLogger* Logger() {
    if (!Enabled()) return nullptr;
    if (!gDebugLog.logger) gDebugLog.logger = new VDebugLogger;
    if (!gDebugLog.logger) return nullptr;
    // When the open fails the logger object is kept, and the next entry tries to open the file
    // again.
    return gDebugLog.logger->Open() ? gDebugLog.logger : nullptr;
}

const char* MessageName(int32_t message) {
    switch (message) {
    case -220:
        return "PackMsgServerDeInit";
    case -207:
        return "PackMsgServerDisposeData";
    case -206:
        return "PackMsgServerWriteData";
    case -205:
        return "PackMsgServerReadData";
    case -202:
        return "PackMsgServerKillClient";
    case -201:
        return "PackMsgServerNewClient";
    case -200:
        return "PackMsgServerInit";
    case -4:
        return "PackMsgProcessDeInit";
    case -3:
        return "PackMsgProcessInit";
    case -2:
        return "PackMsgClientDeInit";
    case -1:
        return "PackMsgClientInit";
    default:
        return "Unknown";
    }
}

// The event's name, from the application's resources.
std::string EventName(int32_t event) {
    Str255 name = {0};
    // List items count from 1, so event 0 reads item 1. The upper bound keeps event + 1 within 16
    // bits: 32766 reads item 32767.
    if (event < 0 || event >= 32767) return {};
    const int16_t saved = CurResFile();
    if (AppState().applicationResFileRef > 0) UseResFile(AppState().applicationResFileRef);
    ReadListString(kEventNamesListType, kFormEventNamesList, static_cast<int16_t>(event + 1), name);
    // The current resource file is shared state, so it is put back before returning.
    UseResFile(saved);
    return PascalText(name);
}

std::string PluginName(const PluginEntry& entry) {
    return PascalText(entry.fName);
}

// Opens the file for writing, never through a link in its place; owner write only.
FILE* OpenLogFile(const std::string& path, bool append) {
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    struct stat info;
    // Tests the opened descriptor rather than the path, so the answer is about the very file that
    // will be written; directories, pipes and devices are refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, append ? "a" : "w");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only on failure
    // must it be closed here.
    if (!file) ::close(fd);
    return file;
}

// The ending of the open line, when one is open.
void EndOpenLine(VDebugLogger& logger) {
    if (!gDebugLog.lineOpen) return;
    logger.Write(".");
    logger.EndLine(true);
}

// The end entries: "." on the open line, else a line of its own.
void WriteEnd(const char* what) {
    VDebugLogger* logger = Logger();
    if (!logger) return;
    // With method A calling method B and nothing else logged, B's end finds the line open and
    // writes ".", which closes it; A's end then finds no open line and writes "end_meth".
    if (gDebugLog.lineOpen) {
        EndOpenLine(*logger);
        return;
    }
    logger->BeginLine(true);
    logger->Write(std::string("end_") + what);
    logger->EndLine(true);
}

} // namespace

VDebugLogger::~VDebugLogger() {
    if (fFile) std::fclose(fFile);
    fFile = nullptr;
}

std::string VDebugLogger::GetLogFilePath() {
    VFolder* folder = GetFolderOfKind(kFolderKindStructure, false);
    if (!folder) return {};
    FSRef ref;
    char bytes[kFolderPathMax + 1] = {};
    const bool ok = folder->GetSystem().GetFSRef(&ref) &&
                    FSRefMakePath(&ref, reinterpret_cast<uint8_t*>(bytes), sizeof bytes) == noErr;
    // The folder object belongs to this method once returned, so it is deleted on success and
    // failure alike, after its last use.
    delete folder;
    if (!ok || !bytes[0]) return {};
    std::string result(bytes);
    if (result.back() != '/') result += '/';
    return result + kDebugLogFileName;
}

bool VDebugLogger::Open() {
    if (fFile) return true;
    fPath = GetLogFilePath();
    // Must be read before the flag is set on the next line, otherwise even the first open would
    // append to an old log.
    const bool again = gDebugLog.openedOnce;
    gDebugLog.openedOnce = true;
    if (fPath.empty()) return false;
    fFile = OpenLogFile(fPath, again);
    if (!fFile) return false;
    if (again) Write("\r\n");
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    // The clock's seconds are local time already: they are formatted as they stand.
    const time_t when = static_cast<time_t>(seconds) - static_cast<time_t>(kSecondsFrom1904To1970);
    struct tm parts;
    char date[513] = {};
    if (gmtime_r(&when, &parts)) std::strftime(date, 512, "%A, %B %d, %Y %I:%M:%S %p", &parts);
    Write("-- Startup on ");
    Write(date);
    Write(" (" + std::to_string(gDebugLog.referenceTime) + ") --");
    // The heading has no line break of its own; leaving the line open makes the next BeginLine
    // supply it.
    gDebugLog.lineOpen = true;
    return true;
}

void VDebugLogger::Write(const std::string& text) {
    if (fFile && !text.empty()) std::fwrite(text.data(), 1, text.size(), fFile);
}

// Ends and flushes a line still open, then writes the stamp. With a reference time of 4000, an
// entry at 10000 in process 3 starts " [6000] (3) ", followed by a tab unless noDepth is set.
void VDebugLogger::BeginLine(bool noDepth) {
    if (gDebugLog.lineOpen) {
        Write("\r\n");
        gDebugLog.lineOpen = false;
        if (fFile) std::fflush(fFile);
    }
    gDebugLog.lineOpen = true;
    const int32_t elapsed = DebugLogMilliseconds() - gDebugLog.referenceTime;
    Write(" [" + std::to_string(elapsed) + "] ");
    Write("(" + std::to_string(CurrentProcessNumber()) + ") ");
    if (!noDepth) Write("\t");
}

// With end false it only flushes, leaving the line open for a later "."; with end true it also
// breaks and closes the line.
void VDebugLogger::EndLine(bool end) {
    if (end) {
        Write("\r\n");
        gDebugLog.lineOpen = false;
    }
    if (fFile) std::fflush(fFile);
}

// Leaves the line open and unflushed so that the caller can add to it; the caller must finish with
// EndLine.
void VDebugLogger::WritePluginCommand(int16_t plugin, const std::string& command) {
    const PluginEntry* entry = GetPluginEntry(plugin);
    if (!entry) return;
    BeginLine(false);
    Write("plugInName: " + PluginName(*entry) + "; cmd: " + command);
}

void VDebugLogger::WritePluginCall(int16_t plugin, int32_t selector, void* parameters) {
    const PluginEntry* entry = GetPluginEntry(plugin);
    if (!entry || !entry->fEnabled) return;
    // Zero and negative selectors are messages to the plug-in, not commands, and are logged at the
    // detailed level only; positive ones number its commands from 1.
    if (selector <= 0) {
        if (!IsPluginLogLevel()) return;
        BeginLine(false);
        Write("plugInName: " + PluginName(*entry) + "; packMsg: " + MessageName(selector) + "\r\n");
        EndLine(false);
        return;
    }
    const std::string name = GetPluginCommandName(plugin, selector);
    if (name.empty()) return;
    if (name[0] == '_') {
        if (!IsPluginLogLevel() || !parameters) return;
        // For names starting with an underscore, the first parameter is taken as a pointer to an
        // event. A null event or one with code 0 is not logged.
        const auto* event = *static_cast<PA_Event* const*>(parameters);
        if (!event || event->fWhat == 0) return;
        WritePluginCommand(plugin, name);
        Write("; eventCode: " + std::to_string(event->fWhat));
    } else {
        WritePluginCommand(plugin, name);
    }
    EndLine(false);
}

std::string GetPluginCommandName(int16_t plugin, int32_t routine) {
    const PluginEntry* entry = GetPluginEntry(plugin);
    // The bounds keep the routine number a valid 1-based item that fits the 16-bit cast below.
    if (!entry || routine < 1 || routine > 32767) return {};
    const int16_t saved = CurResFile();
    if (entry->fResourceFile != -1) UseResFile(entry->fResourceFile);
    Str255 text = {0};
    GetIndString(text, entry->fCommandResourceId, static_cast<short>(routine));
    UseResFile(saved);
    std::string name = PascalText(text);
    const size_t paren = name.find('(');
    // Cuts the parameter list off: "Sum(&L;&L)" becomes "Sum". A name that begins with the
    // parenthesis is kept whole.
    if (paren != std::string::npos && paren > 0) name.resize(paren);
    return name;
}

bool IsPluginLogLevel() {
    return gDebugLog.level == kDebugLogDetailedLevel;
}

int32_t DebugLogMilliseconds() {
    // Ticks are sixtieths of a second: 600 ticks give 10000. The product is made in 64 bits
    // because a 32-bit one would overflow before the division.
    return static_cast<int32_t>(static_cast<uint64_t>(TickCount()) * 1000 / 60);
}

void SetDebugLogLevel(int32_t level) {
    gDebugLog.level = level;
    gDebugLog.referenceTime = DebugLogMilliseconds();
}

void InitDebugLogFromEnvironment() {
    const char* value = std::getenv(kDebugLogVariable);
    int32_t level = 0;
    // Only the exact texts "1" and "2" turn logging on; an unset variable or any other text, such
    // as "10", leaves level 0.
    if (value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "2") == 0))
        level = value[0] - '0';
    SetDebugLogLevel(level);
}

// Closes the file but keeps the level and reference time, so the next allowed entry opens the log
// afresh and empties it.
void ResetDebugLogger() {
    delete gDebugLog.logger;
    gDebugLog.logger = nullptr;
    gDebugLog.openedOnce = false;
    gDebugLog.lineOpen = false;
}

int32_t DebugLogLevel() {
    return gDebugLog.level;
}

int32_t DebugLogReferenceTime() {
    return gDebugLog.referenceTime;
}

void ResetDebugLog() {
    // The logger has to be deleted first; overwriting the state would lose the only pointer to it.
    ResetDebugLogger();
    gDebugLog = DebugLogState();
}

bool DebugLogAtStart() {
    return !gDebugLog.logger && !gDebugLog.openedOnce && !gDebugLog.lineOpen &&
           gDebugLog.level == 0 && gDebugLog.referenceTime == 0;
}

void LogExternCall(int32_t selector) {
    if (!Enabled() || !IsPluginLogLevel() || !gCurrentProcessRecord) return;
    const int16_t plugin = gCurrentProcessRecord->currentPlugin;
    const PluginEntry* entry = GetPluginEntry(plugin);
    if (!entry) return;
    // Asked for last, so that a call that will not be logged does not create the file.
    VDebugLogger* logger = Logger();
    if (!logger) return;
    logger->BeginLine(false);
    logger->Write("plugInName: " + PluginName(*entry) +
                  "; externCall: " + std::to_string(selector));
    logger->EndLine(false);
}

void LogPluginCall(int16_t plugin, int32_t selector, void* parameters) {
    if (VDebugLogger* logger = Logger()) logger->WritePluginCall(plugin, selector, parameters);
}

void LogPluginCallEnd() {
    VDebugLogger* logger = Logger();
    // Unlike WriteEnd, writes nothing when another entry has already closed the line.
    if (logger) EndOpenLine(*logger);
}

void LogFormEvent(int16_t table, ConstStr255Param formName, int32_t event) {
    VDebugLogger* logger = Logger();
    if (!logger) return;
    logger->BeginLine(true);
    logger->Write("form: [" + std::to_string(table) + "]" + PascalText(formName) +
                  "; event: " + EventName(event));
    logger->Write("\r\n");
    logger->EndLine(false);
}

void LogFormEventEnd() {
    WriteEnd("form");
}

void LogObjectEvent(ConstStr255Param objectName, int32_t event) {
    VDebugLogger* logger = Logger();
    if (!logger) return;
    logger->BeginLine(true);
    logger->Write("obj: " + PascalText(objectName) + "; event: " + EventName(event));
    logger->Write("\r\n");
    logger->EndLine(false);
}

void LogObjectEventEnd() {
    WriteEnd("obj");
}

void LogMethodStart(ConstStr255Param methodName) {
    VDebugLogger* logger = Logger();
    if (!logger) return;
    logger->BeginLine(true);
    logger->Write("meth: " + PascalText(methodName) + "\r\n");
    logger->EndLine(false);
}

void LogMethodEnd() {
    WriteEnd("meth");
}

void LogOnErrCallStart() {
    VDebugLogger* logger = Logger();
    if (!logger) return;
    logger->BeginLine(true);
    logger->Write("onErrCall\r\n");
    logger->EndLine(false);
}

void LogOnErrCallEnd() {
    WriteEnd("onErrCall");
}

namespace {

// The project method with that resource id, 0 for a method outside the list (a form's or an
// object's method, an application method), which the log leaves out.
int16_t ListedMethod(int16_t resourceId) {
    return FindProjectMethodByResourceId(ProjectMethodList(), ProjectMethodCount(), resourceId);
}

// Passes the method runner's notices to the free functions of the same names, turning resource ids
// into project method names on the way.
class MethodRunDebugLog final : public IMethodDebugLog {
public:
    void LogMethodStart(int16_t methodNumber) override {
        if (!Enabled()) return;
        const int16_t method = ListedMethod(methodNumber);
        if (method == 0) return;
        Str255 name;
        GetProjectMethodName(ProjectMethodList(), ProjectMethodCount(), method, name);
        ::LogMethodStart(name);
    }
    void LogMethodEnd(int16_t methodNumber) override {
        // Repeats the start's test on the list, so that a method left out at its start writes no
        // stray end.
        if (Enabled() && ListedMethod(methodNumber) != 0) ::LogMethodEnd();
    }
    // The leading :: is needed: without it the member would call itself without end.
    void LogOnErrCallStart() override { ::LogOnErrCallStart(); }
    void LogOnErrCallEnd() override { ::LogOnErrCallEnd(); }
};

// Holds no state and lives as long as the program, so the pointer given out below stays valid and
// needs no freeing.
MethodRunDebugLog gMethodRunDebugLog;

} // namespace

void InstallMethodRunDebugLog() {
    SetMethodDebugLog(&gMethodRunDebugLog);
}

void RemoveMethodRunDebugLog() {
    SetMethodDebugLog(nullptr);
}
