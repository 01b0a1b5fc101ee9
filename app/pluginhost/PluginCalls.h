// Command calls into plug-ins: routine N of one plug-in, run for the language. Everything a call
// changes (the current resource file and graphics world, the current plug-in of the process, the
// current plug-in resource id, the plug-in-running flag, the grow zone's reserve permission) is
// saved on entry and restored on exit, because the plug-in may yield through the callback and
// another process may call into the host, or the same plug-in, before the call returns.
//
// Only a module's resolved entry point is ever called. An entry without one (an old code
// resource) is counted around the call but never run: no bytes of a file are run as code.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// A refused call: string list 91, item 100 with -9949, or item 125 with -15507 when the entry
// asks for the alternate refusal.
constexpr int16_t kPluginAlertList = 91;
constexpr int16_t kPluginRefusedItem = 100;
constexpr int16_t kPluginRefusedCode = -9949;
constexpr int16_t kPluginRefusedAlternateItem = 125;
constexpr int16_t kPluginRefusedAlternateCode = -15507;

// The current plug-in resource id (selector 23 reports it).
extern int16_t gCurrentPluginResourceId;
// 1 while a command or a broadcast runs; kept per process.
extern uint8_t gPluginRunning;

// What the host shows of a refused call, installed by a higher layer. The default shows nothing
// and leaves the code in the last-error global.
class IPluginHostAlerts {
public:
    virtual void ErrorAlertPlugin(int16_t list, int16_t item, int16_t code,
                                  ConstStr255Param pluginName);

protected:
    ~IPluginHostAlerts() = default;
};
// Null puts the default back. The object stays the caller's.
void SetPluginHostAlerts(IPluginHostAlerts* alerts);
IPluginHostAlerts& PluginHostAlerts();

// Whether the current user may run a plug-in of the access group, a group id (15000 + k for
// group k of the first list, -(15000 + k) for the second's): 0 is no restriction, and an id
// that names no group admits only those the access checks admit for every group.
bool PluginAccessAllowed(int32_t group);

// Runs routine `routine` of plug-in `plugin` with the parameter array, the data slot and the
// result cell. A plug-in number outside the table does nothing; a disabled plug-in or one the
// current user may not run is refused (the alert unless quiet); the result keeps what the caller
// put there.
void CallPluginRoutine(int16_t plugin, int32_t routine, void* parameters, intptr_t* data,
                       intptr_t* result, bool quiet);
// The language's entry: runs the routine of entry `routine` of the external routine table with
// its plug-in's data slot. The count is not used.
void CallPluginCommand(int16_t routine, void* parameters, int16_t count, intptr_t* result,
                       bool quiet);

// Makes the resource file of the entry current, or, when it has none and a structure is open,
// the structure's.
void UsePluginResourceFile(int16_t resourceFile);
