#include "maintenance/MaintenanceEngineState.h"

#include <iterator>

#include "maintenance/MaintenanceLog.h"
#include "maintenance/SelectionSort.h"
#include "maintenance/TableSort.h"
#include "maintenance/ToolsSettings.h"
#include "toolbox/core/ProcessWideState.h"

void ResetMaintenanceEngineState() {
    ResetMaintenanceLog();
    ResetToolsSettings();
    ResetSelectionSortGlobals();
}

namespace {

// The state starts as the reset leaves it; making it installs the sort the index builder's
// sorted build takes its keys from.
void DestroyMaintenanceEngineState() {
    RemoveTableSortServices();
    ResetMaintenanceEngineState();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kMaintenance, "maintenance engine",
     [](const ProcessWideStart&) { InstallTableSortServices(); }, DestroyMaintenanceEngineState,
     ResetMaintenanceEngineState,
     [] {
         return MaintenanceLogAtStart() && gToolsSettings == ToolsSettings() &&
                SelectionSortGlobalsAtStart();
     }},
};

} // namespace

void RegisterMaintenanceEngineState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterSelectionSortGlobals();
}
