// The index builder's dialog: the built-in dialog on the form "StopIndexing"
// (dialogs/FormDialogs.h), shown when the user stops a build from its progress window. Its
// buttons "bContinue", "bStop" and "bStopAll" go on with the build, stop this index, or stop
// this index and every queued one. A cancelled dialog (as the headless application answers)
// goes on with the build.
#pragma once

#include "storage/Indexes.h"

// Runs the dialog until one of its buttons is hit, it is cancelled or the process is asked to
// quit (which answers stop all).
StopIndexingAnswer RunStopIndexingDialog();

// Installs the dialog into the index builder (and removes it).
void InstallIndexDialogs();
void RemoveIndexDialogs();
