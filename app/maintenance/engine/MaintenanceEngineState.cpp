/*
 * Resets the state the maintenance engine shares across the process (log, tools settings,
 * selection sort globals) and registers that one reset with the process-wide state. The selection
 * sort globals also register through a call of their own.
 */
#include "maintenance/engine/MaintenanceEngineState.h"

#include <iterator>

#include "maintenance/engine/MaintenanceLog.h"
#include "maintenance/engine/SelectionSort.h"
#include "maintenance/engine/ToolsSettings.h"
#include "toolbox/core/ProcessWideState.h"

void ResetMaintenanceEngineState() {
    ResetMaintenanceLog();
    ResetToolsSettings();
    ResetSelectionSortGlobals();
}

namespace {

// Nothing is made at start-up: the state starts as the reset leaves it.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kMaintenance, "maintenance engine", nullptr, ResetMaintenanceEngineState,
     ResetMaintenanceEngineState},
};

} // namespace

void RegisterMaintenanceEngineState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterSelectionSortGlobals();
}
