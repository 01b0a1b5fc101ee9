/*
 * Delivers phase messages to the loaded plug-ins and ties the plug-in host into the shell and the
 * process-wide start, stop and reset. BroadcastPackMessage walks the plug-in table, GetsMessage
 * decides per entry, and SendToEntry makes the call and stores what an init answer says about the
 * plug-in. Later decisions rest on those stored flags, so an init message has to come before the
 * others. The broadcast and each call put back the globals they change, which lets broadcasts
 * nest.
 */
#include "pluginhost/PluginProcessMessages.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/SpellerBinding.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/CpuAccounting.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

int16_t gPluginHostCurrentProcess = 0;
intptr_t gPlugin14500DataSlot = 0;
void* gPluginGrowZoneCell = nullptr;
int8_t gTipsEnabled = kTipsEnabledAtStart;

namespace {

// Forwards the shell's calls to the host's free functions. The :: is required: without it the name
// would find the member itself and the call would recurse without end.
class PluginHostForShell final : public IShellPluginHost {
public:
    void SetCurrentProcess(int16_t processNumber) override {
        gPluginHostCurrentProcess = processNumber;
    }
    void BroadcastPackMessage(int32_t message, int16_t plugin) override {
        ::BroadcastPackMessage(message, plugin);
    }
    void CallPluginAreaEvent(Handle areaRecord, EventRecord* event, int16_t mode) override {
        ::CallPluginAreaEvent(areaRecord, event, mode);
    }
    // The procedure is called as the code tag it was installed with said: native code.
    long CallPluginGrowZone(Size bytesNeeded) override {
        auto procedure = reinterpret_cast<GrowZoneUPP>(gPluginGrowZoneCell);
        return procedure ? procedure(bytesNeeded) : 0;
    }

    int16_t ResolveWindowAreaRoutine(ConstStr255Param name, bool* hidden) override {
        return ::ResolveWindowAreaRoutine(name, hidden);
    }
};

PluginHostForShell gPluginHostForShell;

// Each entry holds, in order, its place, a label, and functions to install, remove, reset and
// check for the starting state. The reset removes before it installs, so the new start finds
// cleared state.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kPluginHostProcesses, "plug-in host processes",
     [](const ProcessWideStart&) { InstallPluginHostShellServices(); },
     [] {
         RemovePluginHostShellServices();
         newerhost::ResetNewerHostObjects();
     },
     [] {
         RemovePluginHostShellServices();
         newerhost::ResetNewerHostObjects();
         InstallPluginHostShellServices();
     },
     [] {
         return newerhost::NewerHostObjectsAtStart() && gPluginHostCurrentProcess == 0 &&
                gPluginRunning == 0 && gCurrentPluginResourceId == 0 && gPlugin14500DataSlot == 0 &&
                gPluginGrowZoneCell == nullptr && gTipsEnabled == kTipsEnabledAtStart &&
                PluginLaunchStateAtStart() && PrintSessionHoldersAtStart();
     }},
    // Empty tables, no area handlers, no debug log and no spell-check kit after a test.
    {ProcessWidePlace::kPluginHostTables, "plug-in host tables",
     [](const ProcessWideStart&) {
         InstallPluginTables();
         InstallMethodRunDebugLog();
     },
     [] {
         RemoveMethodRunDebugLog();
         RemovePluginTables();
         ResetAreaHandlers();
         ResetDebugLog();
         UnloadSpellKit();
     },
     [] {
         RemovePluginTables();
         ResetAreaHandlers();
         ResetDebugLog();
         UnloadSpellKit();
         InstallPluginTables();
         InstallMethodRunDebugLog();
     },
     [] {
         return PluginTablesAreEmpty() && AreaHandlersAtStart() && DebugLogAtStart() &&
                SpellerBindingAtStart();
     }},
};

bool IsInitMessage(int32_t message) {
    return message == kPackMsgClientInit || message == kPackMsgServerInit;
}

bool IsResourceMessage(int32_t message) {
    return message >= kPackMsgFirstResourceMessage && message <= kPackMsgLastResourceMessage;
}

// Whether the entry gets the message; its resource file is current.
bool GetsMessage(const PluginEntry& entry, int32_t message) {
    // An init message also reaches a disabled entry that has an entry point; everything after this
    // line needs an enabled entry that was already sent a message.
    if (IsInitMessage(message)) return entry.fEnabled || entry.fEntryPoint;
    if (!entry.fEnabled || !entry.fInitialised) return false;
    // fLevel650 comes from the API level written during init: a plug-in that reported 0x600 is
    // passed over here, one that reported 0x660 is not.
    if (message == kPackMsgProcessInit || message == kPackMsgProcessDeInit)
        return entry.fLevel650 != 0;
    if (message == kPackMsgNotUsable) return !entry.fUsable;
    if (IsResourceMessage(message))
        return GetResource(kPluginResourceMessageType, gCurrentPluginResourceId) != nullptr;
    return true;
}

taskuser* LiveCurrentProcess() {
    taskuser* process = gCurrentProcessRecord;
    return process && !process->free ? process : nullptr;
}

// Sends the message to one entry; answers the plug-in's answer (-1 when it wrote none).
int32_t SendToEntry(int16_t index, int32_t message) {
    PluginEntry* entry = GetPluginEntry(index);
    taskuser* const process = LiveCurrentProcess();
    const int16_t savedPlugin = process ? process->currentPlugin : 0;
    if (process) process->currentPlugin = index;
    const int16_t savedResourceId = gCurrentPluginResourceId;
    gCurrentPluginResourceId = entry->fPluginId;
    // Set before the call, so a broadcast made from inside the plug-in's init already counts it as
    // initialised.
    entry->fInitialised = 1;

    // The newer generation gets the block with both callbacks, the older one its own size.
    const bool newer = entry->fNewerGeneration != 0;
    PluginInitBlockNewer init{
        {kHostVersionStamp,
         static_cast<int32_t>(newer ? sizeof(PluginInitBlockNewer) : sizeof(PluginInitBlock)),
         kPluginInitConstant, nullptr, 0},
        nullptr};
    // Only native code gets the callback; a plug-in that wants transition vectors gets none,
    // since no glue is ever made.
    if (entry->fCodeKind == kPluginCodeKindNative && !entry->fTransitionVectorCallback) {
        init.fBlock.fCallback = DispatchExternCall;
        if (newer) init.fUnicodeCallback = DispatchUnicodeExternCall;
    }
    // fBlock is the first member of init, so one address serves both generations. For -3 and -4
    // the pointer carries the process number itself and must not be dereferenced; other messages
    // get null.
    void* argument = nullptr;
    if (IsInitMessage(message))
        argument = &init;
    else if (message == kPackMsgProcessInit || message == kPackMsgProcessDeInit)
        argument = reinterpret_cast<void*>(static_cast<intptr_t>(gPluginHostCurrentProcess));
    intptr_t answer = -1;

    // Without a loaded module nothing is called and the answer stays -1; after an init message
    // that still leaves the entry usable, with all level flags 0.
    const PluginEntryProc entryPoint = entry->fBundle ? entry->fEntryPoint : nullptr;
    ++entry->fCodeLockCount;
    if (entryPoint) {
        if (entry->fResourceFile != -1) UseResFile(entry->fResourceFile);
        const int16_t savedCategory = GetCpuAccountingCategory();
        SetCpuAccountingCategory(kCpuCategoryPluginCode);
        entryPoint(message, argument, &entry->fDataSlot, &answer);
        SetCpuAccountingCategory(savedCategory);
    }
    // Looked up again because the table may have changed during the call; if the entry is gone,
    // its lock count and flags are left alone.
    entry = GetPluginEntry(index);
    if (entry) {
        --entry->fCodeLockCount;
        if (IsInitMessage(message)) {
            entry->fUsable = answer != kPluginNotUsable;
            // Only the low 16 bits count: 0x00010650 gives 0x650, which sets fLevel600 and
            // fLevel650 and leaves fLevel660 at 0.
            const int32_t level = init.fBlock.fApiLevel & 0xFFFF;
            entry->fLevel600 = level >= 0x600;
            entry->fLevel650 = level >= 0x650;
            entry->fLevel660 = level >= 0x660;
        }
    }
    gCurrentPluginResourceId = savedResourceId;
    if (process) process->currentPlugin = savedPlugin;
    return static_cast<int32_t>(answer);
}

} // namespace

int32_t BroadcastPackMessage(int32_t message, int16_t plugin) {
    if (!AppState().databaseOpen && plugin == 0) return 0;
    const int16_t savedResFile = CurResFile();
    const uint8_t savedRunning = gPluginRunning;
    gPluginRunning = 1;
    int32_t answer = -1;

    const int16_t count = CountPluginEntries();
    int16_t first = 1, last = count, step = 1;
    if (plugin != 0) {
        first = last = plugin;
    } else if (message == kPackMsgClientDeInit) {
        first = count;
        last = 1;
        step = -1;
    }
    // For one plug-in the condition stays true, and the loop ends at the last break or, for a
    // number outside the table, at the null entry with the answer still -1. With an empty table
    // neither direction runs: 1 <= 0 and 0 >= 1 are both false.
    for (int16_t i = first; plugin != 0 || (step > 0 ? i <= last : i >= last); i += step) {
        const PluginEntry* entry = GetPluginEntry(i);
        if (!entry) break;
        if (entry->fResourceFile != -1) UseResFile(entry->fResourceFile);
        if (GetsMessage(*entry, message)) {
            const int32_t reply = SendToEntry(i, message);
            // Replies are combined by message. For -100 only 254 counts, so a reply of 0 or 1
            // leaves -1 standing. For -10 a 0 is ignored. Otherwise the last plug-in that wrote an
            // answer wins: replies 5, -1, 7 give 7.
            if (message == kPackMsgLastResourceMessage) {
                if (reply == kPluginResourceAnswer) answer = kPluginResourceAnswer;
            } else if (message == kPackMsgNotUsable) {
                if (reply != 0) answer = reply;
            } else if (reply != -1) {
                answer = reply;
            }
        }
        // Done for entries that were passed over as well, and with a fresh lookup since the call
        // may have changed the table.
        if (const PluginEntry* after = GetPluginEntry(i);
            after && after->fPluginId == kKeptDataSlotPlugin)
            gPlugin14500DataSlot = after->fDataSlot;
        if (plugin != 0) break;
    }

    gPluginRunning = savedRunning;
    UseResFile(savedResFile);
    return answer;
}

void InstallPluginHostShellServices() {
    SetShellPluginHost(&gPluginHostForShell);
    RegisterProcessGlobal(&gPluginRunning, sizeof gPluginRunning);
    RegisterProcessGlobal(&gCpuAccountingCategory, sizeof gCpuAccountingCategory);
}

// The starting-state check in kEntries reads back globals cleared here, so a new one has to be
// added in both places.
void RemovePluginHostShellServices() {
    SetShellPluginHost(nullptr);
    gPluginHostCurrentProcess = 0;
    gPluginRunning = 0;
    gCpuAccountingCategory = kCpuCategoryNone;
    gCurrentPluginResourceId = 0;
    gPlugin14500DataSlot = 0;
    gPluginGrowZoneCell = nullptr;
    gTipsEnabled = kTipsEnabledAtStart;
    ResetPluginLaunchState();
    ResetPrintSessionHolders();
}

void RegisterPluginHostState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
