// The debug log: one line per call into a plug-in (commands, area routines, phase messages), per
// callback a plug-in makes (at level 2), and per form event, object event, project method and
// call of the error method. The file is "KzDebugLog.txt" in the folder of the open structure
// file; the first open of a run replaces an earlier log, a later one (after a failed open)
// appends. The file is opened without following a link in its place and made owner-write only.
//
// Lines, each begun with " [elapsed ms] (process) " and ended with "\r\n":
//   "-- Startup on <date> (<reference ms>) --"                the header, its own line
//   "\t<depth>plugInName: <name>; cmd: <routine>" then "."    a command; callback lines between
//   "\t<depth>plugInName: <name>; cmd: _<routine>; eventCode: <what>"   an area routine (level 2)
//   "\t<depth>plugInName: <name>; packMsg: <message name>"    a phase message (level 2)
//   "\t<depth>plugInName: <name>; externCall: <selector>"     a callback (level 2)
//   "form: [<table>]<name>; event: <event>", "obj: <name>; event: <event>", "meth: <name>",
//   "onErrCall", and their ends: "." on the open line, else "end_form" and so on.
// The depth is given only for interpreted methods with a call stack; event names are the items
// of 'STR#' 483.
//
// Level 0 is off (the start state); any other value enables the ordinary entries, and 2 adds the
// messages, area routines and callbacks. Logging also needs an open structure.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "toolbox/core/VObject.h"

constexpr char kDebugLogFileName[] = "KzDebugLog.txt";
constexpr ResType kEventNamesListType = 0x53545223; // 'STR#'
constexpr int16_t kFormEventNamesList = 483;
constexpr int32_t kDebugLogDetailedLevel = 2;
// The environment variable read at start-up: 1 or 2 turns the log on.
constexpr char kDebugLogVariable[] = "KZ_DEBUG_LOG";

class VDebugLogger : public VObject {
public:
    VDebugLogger() = default;
    ~VDebugLogger() override;
    VDebugLogger(const VDebugLogger&) = delete;
    VDebugLogger& operator=(const VDebugLogger&) = delete;

    // Opens the file when it is not open; false when it cannot be.
    bool Open();
    bool IsOpen() const { return fFile != nullptr; }
    // The log's path in the open structure's folder; empty without one.
    static std::string GetLogFilePath();

    void BeginLine(bool noDepth);
    void EndLine(bool end);
    void Write(const std::string& text);
    void WritePluginCall(int16_t plugin, int32_t selector, void* parameters);
    void WritePluginCommand(int16_t plugin, const std::string& command);

private:
    FILE* fFile = nullptr;
    std::string fPath;
};

// The routine's name from the plug-in's routine list: the text before any "(".
std::string GetPluginCommandName(int16_t plugin, int32_t routine);
bool IsPluginLogLevel();

// The debug level and the reference time: set at start-up.
int32_t DebugLogLevel();
int32_t DebugLogReferenceTime();
// Reads the level from the environment and takes the reference time now.
void InitDebugLogFromEnvironment();
// The logger's millisecond clock.
int32_t DebugLogMilliseconds();
// Sets the level and takes the reference time now.
void SetDebugLogLevel(int32_t level);
// Closes and forgets the logger and the flags (the level stays).
void ResetDebugLogger();
// The same, and the level and the reference time back at 0, as before the start-up; whether
// they are.
void ResetDebugLog();
bool DebugLogAtStart();

// The entry points; each does nothing unless logging is enabled.
void LogExternCall(int32_t selector);
void LogPluginCall(int16_t plugin, int32_t selector, void* parameters);
void LogPluginCallEnd();
void LogFormEvent(int16_t table, ConstStr255Param formName, int32_t event);
void LogFormEventEnd();
void LogObjectEvent(ConstStr255Param objectName, int32_t event);
void LogObjectEventEnd();
void LogMethodStart(ConstStr255Param methodName);
void LogMethodEnd();
void LogOnErrCallStart();
void LogOnErrCallEnd();

// Puts the entries above in the language's method runs (language/MethodRuns.h): a method run
// logs its name and its end when its resource id names a method of the project method list,
// and the error method's calls log theirs. The removal puts the language's silent default back.
void InstallMethodRunDebugLog();
void RemoveMethodRunDebugLog();
