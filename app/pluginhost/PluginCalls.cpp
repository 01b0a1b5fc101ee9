/*
 * Runs one routine of a plug-in between a save and a restore of the host's state.
 * CallPluginCommand turns an external routine table entry into a plug-in and a routine number and
 * hands both to CallPluginRoutine, which checks the entry and the user's access before it changes
 * anything. The saved values live in locals of each call, so nested calls unwind in reverse order,
 * each putting back what it found. A refusal returns before the save, so nothing needs undoing
 * there.
 */
#include "pluginhost/PluginCalls.h"

#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "dbfiles/PseudoResources.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/CpuAccounting.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/ServiceSlot.h"

#include <limits>

int16_t gCurrentPluginResourceId = 0;
uint8_t gPluginRunning = 0;

namespace {

ServiceSlot<IPluginHostAlerts> gAlerts;

} // namespace

void IPluginHostAlerts::ErrorAlertPlugin(int16_t, int16_t, int16_t code, ConstStr255Param) {
    gLastError = code;
}

void SetPluginHostAlerts(IPluginHostAlerts* alerts) {
    gAlerts.Install(alerts);
}

IPluginHostAlerts& PluginHostAlerts() {
    return gAlerts.Get();
}

bool PluginAccessAllowed(int32_t group) {
    // Group 0 names no group: every user may run the plug-in, with or without a password system.
    if (group == 0) return true;
    // The access checks take the group's number in its list, not its id.
    int32_t number = std::numeric_limits<int32_t>::min(); // no group has it
    // With a base of 15000, id 15003 gives 3 and -15003 gives -3. An id from -15000 to 15000 other
    // than 0 keeps the minimum value.
    if (group > kGroupIdBase)
        number = group - kGroupIdBase;
    else if (group < -kGroupIdBase)
        number = group + kGroupIdBase;
    return CurrentUserInGroup(number);
}

void UsePluginResourceFile(int16_t resourceFile) {
    // -1 stands for no file of its own. If no structure is open either, the current resource file
    // stays as it is.
    if (resourceFile != -1)
        UseResFile(resourceFile);
    else if (AppState().databaseOpen && gStructureResFile > 0)
        UseResFile(gStructureResFile);
}

void CallPluginRoutine(int16_t plugin, int32_t routine, void* parameters, intptr_t* data,
                       intptr_t* result, bool quiet) {
    PluginEntry* entry = GetPluginEntry(plugin);
    if (!entry) return;
    // A disabled plug-in is refused before its access group is looked at, and both cases raise the
    // same alert.
    if (!entry->fEnabled || !PluginAccessAllowed(entry->fAccessGroup)) {
        if (quiet) return;
        const bool alternate = entry->fAlternateRefusal != 0;
        PluginHostAlerts().ErrorAlertPlugin(
            kPluginAlertList, alternate ? kPluginRefusedAlternateItem : kPluginRefusedItem,
            alternate ? kPluginRefusedAlternateCode : kPluginRefusedCode, entry->fName);
        return;
    }

    const int16_t savedResFile = CurResFile();
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    // The record is held for the whole call, so the restore writes to the process that was changed
    // even if another one is current by then.
    taskuser* const process = gCurrentProcessRecord;
    const int16_t savedPlugin = process ? process->currentPlugin : 0;
    if (process) process->currentPlugin = plugin;
    const int16_t savedResourceId = gCurrentPluginResourceId;
    gCurrentPluginResourceId = entry->fCommandResourceId;
    const uint8_t savedRunning = gPluginRunning;
    gPluginRunning = 1;

    LogPluginCall(plugin, routine, parameters);

    const PluginEntryProc entryPoint = entry->fBundle ? entry->fEntryPoint : nullptr;
    const int16_t resourceFile = entry->fResourceFile;
    // The count goes up even when there is no entry point, which keeps it balanced with the
    // decrement below.
    ++entry->fCodeLockCount;
    if (entryPoint) {
        const bool savedReserve = gReserveAllowed;
        const int16_t savedCategory = GetCpuAccountingCategory();
        gReserveAllowed = false;
        UsePluginResourceFile(resourceFile);
        SetCpuAccountingCategory(kCpuCategoryPluginCode);
        entryPoint(routine, parameters, data, result);
        SetCpuAccountingCategory(savedCategory);
        gReserveAllowed = savedReserve;
    }
    // The table may have changed while the plug-in ran.
    if (PluginEntry* after = GetPluginEntry(plugin)) --after->fCodeLockCount;

    gCurrentPluginResourceId = savedResourceId;
    if (process) process->currentPlugin = savedPlugin;
    gPluginRunning = savedRunning;
    SetGWorld(savedPort, savedDevice);
    UseResFile(savedResFile);
    LogPluginCallEnd();
}

void CallPluginCommand(int16_t routine, void* parameters, int16_t, intptr_t* result, bool quiet) {
    int16_t plugin = 0;
    if (!GetExternalRoutinePlugin(routine, &plugin)) return;
    PluginEntry* entry = GetPluginEntry(plugin);
    if (!entry) return;
    // The table numbers routines across plug-ins, while the plug-in counts its own from 1: with a
    // base of 10, entry 12 is its routine 2.
    CallPluginRoutine(plugin, routine - entry->fRoutineBase, parameters, &entry->fDataSlot, result,
                      quiet);
}
