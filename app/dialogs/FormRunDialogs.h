// The built-in dialogs as the record forms' run loops see them (forms/execution/FormRunLoops.h).
// The dialogs run pass by pass without windows of their own (dialogs/DialKzDialogs.h), so no
// event is theirs and their idle step has nothing to do; a named dialog opens on its form (the
// window kind asked for is not used, having no window), each pass is one DialKzModalDialog, and
// its result is 0 when the last pass validated it.
#pragma once

// Installs the dialogs for the run loops; the removal puts the run loops' defaults back.
void InstallFormRunDialogs();
void RemoveFormRunDialogs();
