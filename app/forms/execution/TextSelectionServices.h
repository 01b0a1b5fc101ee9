// The record forms' answers to the text selection, page and drag commands
// (commands/TextSelectionForms.h): the focused object's selection, the pending selection, page
// and focus object of the data-entry context, its last drop's drag information, the object
// records of the live forms and the numbers their list boxes keep.
#pragma once

// Installs them for the commands; the removal puts the defaults back.
void InstallTextSelectionServices();
void RemoveTextSelectionServices();
bool AreTextSelectionServicesInstalled();
