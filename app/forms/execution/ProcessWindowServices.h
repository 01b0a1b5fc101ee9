// The form engine's answers to message output and the process windows of the commands
// (commands/MessageOutputServices.h): the process's current form window, the walk that closes
// its stacked windows down to a level, and the drawing routines of the look and the fonts.
// Installed and removed with the language's form services (LanguageFormServices.h).
#pragma once

void InstallProcessWindowServices();
void RemoveProcessWindowServices();
bool AreProcessWindowServicesInstalled();
