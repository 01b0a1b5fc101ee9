/*
 * Ties the installation and removal of the dialogs layer's services to two entries of the
 * process-wide table. RegisterDialogsState only hands the entries over; the work is done by their
 * callbacks, which install, remove, reset and check the services. A reset of the form dialogs
 * clears the engine and the press script first and then removes and installs the services again.
 */
#include "dialogs/DialogsInstallation.h"

#include <iterator>

#include "dialogs/AccessDialogs.h"
#include "dialogs/CommandDialogServices.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/FormListServices.h"
#include "dialogs/FormRunDialogs.h"
#include "dialogs/HierLists.h"
#include "dialogs/IndexDialogs.h"
#include "dialogs/ListCommandServices.h"
#include "dialogs/ProgressWindow.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// The dialogs on forms for the shell, and the error alerts, the progress window and the index
// builder's stop dialog for the storage engine.
void InstallDialogs() {
    InstallDialogShellServices();
    InstallFormRunDialogs();
    InstallStorageAlerts();
    InstallLanguageAlerts();
    InstallStorageProgress();
    InstallStorageListServices();
    InstallLanguageListStreams();
    InstallListCommandServices();
    InstallFormChoiceLists();
    InstallFormListServices();
    InstallIndexDialogs();
    InstallDialKzSelectorServices();
    InstallCommandDialogServices();
}

// Exactly the installation list backwards, so a service goes while those installed before it are
// still there. A new service belongs at mirrored places in both lists.
void RemoveDialogs() {
    RemoveCommandDialogServices();
    RemoveDialKzSelectorServices();
    RemoveIndexDialogs();
    RemoveFormListServices();
    RemoveFormChoiceLists();
    RemoveListCommandServices();
    RemoveLanguageListStreams();
    RemoveStorageListServices();
    RemoveStorageProgress();
    RemoveLanguageAlerts();
    RemoveStorageAlerts();
    RemoveFormRunDialogs();
    RemoveDialogShellServices();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormDialogs, "form dialogs",
     [](const ProcessWideStart&) { InstallDialogs(); }, RemoveDialogs,
     [] {
         // The dialogs a test left open close while the services they use are there.
         ResetDialKzEngineState();
         DialKzClearPressScript();
         // Installing again would not be enough: RemoveStorageAlerts is what puts the alerts'
         // switches and guards back to their first values, and the installation then takes a new
         // memory reserve.
         RemoveDialogs();
         InstallDialogs();
     },
     [] {
         return IsDialKzEngineAtStart() && DialKzIsPressScriptClear() && AreErrorAlertsAtStart() &&
                IsStorageProgressAtStart() && AreDialKzSelectorServicesAtStart() &&
                AreStorageListsAtStart() && AreCommandDialogServicesInstalled() &&
                AreListCommandServicesInstalled();
     }},
    {ProcessWidePlace::kAccessDialogs, "access dialogs",
     [](const ProcessWideStart&) { InstallAccessDialogServices(); }, RemoveAccessDialogServices,
     [] { InstallAccessDialogServices(); }, AreAccessDialogServicesInstalled},
};

} // namespace

void RegisterDialogsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
