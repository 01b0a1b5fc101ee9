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

bool gGrowZoneBusy = false;
uint32_t gGrowZoneLastTick = 0;
int32_t gGrowZoneMinimum = kGrowZoneMinimumRequest;
bool gLowMemoryMark = false;
int16_t gModalLoopNesting = 0;

namespace {

constexpr Size kCompactAll = 1000000000;

// Dialog 900 over everything, owned by the running process, until its button is hit.
void TellReserveSpent() {
    const int16_t eventCall = gEventCallProcess;
    gEventCallProcess = 0;
    ++gModalLoopNesting;
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    RunLowMemoryDialog();
    --gModalLoopNesting;
    gEventCallProcess = eventCall;
}

} // namespace

long ShellGrowZone(Size bytesNeeded) {
    if (gAppGlobalsStamp != kAppGlobalsStamp) return 0;
    gGrowZoneLastTick = TickCount();
    const int64_t target = bytesNeeded > gGrowZoneMinimum ? bytesNeeded : gGrowZoneMinimum;
    if (gGrowZoneBusy || target <= 0) return 0;
    gGrowZoneBusy = true;
    int64_t freed = 0;
    // Unused pictures first (freed at no cost: they reload from their files), then icons.
    freed += ShellFormDefinitions().PurgePictures(static_cast<int32_t>(target));
    if (freed < target)
        freed += ShellFormDefinitions().PurgeIconCaches(static_cast<int32_t>(target - freed));
    if (freed < target)
        freed += PseudoPurgeMemory(static_cast<int32_t>(target - freed + kGrowZonePurgeMargin));
    if (gReserveAllowed && freed < bytesNeeded && !gEventDispatch && gEmergencyReserve) {
        freed += GetHandleSize(gEmergencyReserve);
        DisposeHandle(gEmergencyReserve);
        gEmergencyReserve = nullptr;
        TellReserveSpent();
        gLowMemoryMark = true;
    }
    CompactMem(kCompactAll);
    gGrowZoneBusy = false;
    return static_cast<long>(freed > LONG_MAX ? LONG_MAX : freed);
}

void InstallGrowZoneProcedure() {
    SetGrowZone(ShellGrowZone);
}

void ResetGrowZone() {
    gGrowZoneBusy = false;
    gGrowZoneLastTick = 0;
    gGrowZoneMinimum = kGrowZoneMinimumRequest;
    gLowMemoryMark = false;
    gModalLoopNesting = 0;
    SetGrowZone(nullptr);
}
