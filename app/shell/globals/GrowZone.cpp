/*
 * Frees memory step by step when an allocation falls short, cheapest means first, and adds up what
 * each step gave. Later steps run only while the total is below the target. The busy flag in
 * GrowZone() spans the whole run, including the dialog, so an allocation made meanwhile gets 0
 * from the nested call.
 */
#include "shell/globals/GrowZone.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDCursors.h>

#include <climits>

#include "dbfiles/PseudoResources.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/windows/DialogHelpers.h"

namespace {

GrowZoneGlobals gGrowZone;

} // namespace

GrowZoneGlobals& GrowZone() {
    return gGrowZone;
}

namespace {

constexpr Size kCompactAll = 1000000000;

// Dialog 900 over everything, owned by the running process, until its button is hit.
void TellReserveSpent() {
    // The event call's process is set to 0 while the dialog runs and put back afterwards; the
    // nesting count is likewise raised and lowered in pairs.
    const int16_t eventCall = EventGlobals().eventCallProcess;
    EventGlobals().eventCallProcess = 0;
    ++GrowZone().modalLoopNesting;
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    RunLowMemoryDialog();
    --GrowZone().modalLoopNesting;
    EventGlobals().eventCallProcess = eventCall;
}

} // namespace

long ShellGrowZone(Size bytesNeeded) {
    if (gAppGlobalsStamp != kAppGlobalsStamp) return 0;
    GrowZone().growZoneLastTick = TickCount();
    // Small requests are raised to the minimum: with the default, 1000 bytes needed gives a target
    // of 65536.
    const int64_t target =
        bytesNeeded > GrowZone().growZoneMinimum ? bytesNeeded : GrowZone().growZoneMinimum;
    // These returns come before the flag is set, so a nested call cannot clear the outer call's
    // flag.
    if (GrowZone().growZoneBusy || target <= 0) return 0;
    GrowZone().growZoneBusy = true;
    int64_t freed = 0;
    // Unused pictures first (freed at no cost: they reload from their files), then icons.
    freed += ShellFormDefinitions().PurgePictures(static_cast<int32_t>(target));
    if (freed < target)
        freed += ShellFormDefinitions().PurgeIconCaches(static_cast<int32_t>(target - freed));
    // With a target of 65536 and 60000 already freed, this asks for 5536 + 2500 = 8036 bytes.
    if (freed < target)
        freed += PseudoPurgeMemory(static_cast<int32_t>(target - freed + kGrowZonePurgeMargin));
    // A plug-in's own procedure, when one is installed, before the reserve goes.
    if (freed < target) {
        const long pluginFreed =
            ShellPluginHost().CallPluginGrowZone(static_cast<Size>(target - freed));
        // A zero or negative answer must not reduce the total.
        if (pluginFreed > 0) freed += pluginFreed;
    }
    // Tests the real request, not the raised target: if 1000 bytes are needed and 2000 were freed,
    // the reserve stays.
    if (gReserveAllowed && freed < bytesNeeded && !gEventDispatch && gEmergencyReserve) {
        // The size has to be read before the block is disposed, and the global is cleared before
        // the dialog can run other code.
        freed += GetHandleSize(gEmergencyReserve);
        DisposeHandle(gEmergencyReserve);
        gEmergencyReserve = nullptr;
        TellReserveSpent();
        GrowZone().lowMemoryMark = true;
    }
    CompactMem(kCompactAll);
    GrowZone().growZoneBusy = false;
    return static_cast<long>(freed > LONG_MAX ? LONG_MAX : freed);
}

void InstallGrowZoneProcedure() {
    SetGrowZone(ShellGrowZone);
}

void ResetGrowZone() {
    // Also returns growZoneMinimum to its default, so a changed minimum does not outlast the
    // reset.
    gGrowZone = GrowZoneGlobals();
    SetGrowZone(nullptr);
}

bool GrowZoneAtStart() {
    const GrowZoneGlobals& g = gGrowZone;
    return !g.growZoneBusy && g.growZoneLastTick == 0 &&
           g.growZoneMinimum == kGrowZoneMinimumRequest && !g.lowMemoryMark &&
           g.modalLoopNesting == 0;
}
