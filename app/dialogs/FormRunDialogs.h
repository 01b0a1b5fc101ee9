// The built-in dialogs as the record forms' run loops see them (forms/execution/FormRunLoops.h),
// served by the dialog engine (dialogs/DialKzEngine.h): an event is offered to the modeless
// dialogs first (DialKzDispatchEvent), the idle step is DialKzIdleDialogs, a named dialog opens
// on its form of the application's resources as a modal dialog in a window of the kind asked
// for, each pass is one modal step, and its result is 0 when it ended accepted.
#pragma once

// Installs the dialogs for the run loops together with the engine's services to the form engine
// and the shell; the removal puts the defaults back.
void InstallFormRunDialogs();
void RemoveFormRunDialogs();
