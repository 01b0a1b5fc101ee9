// The form objects' answers to the form object property commands
// (commands/FormObjectOperations.h): the running form, its data-entry and list state, and each
// object's own operations. Installed and removed with the language's form services
// (LanguageFormServices.h).
#pragma once

void InstallFormObjectPropertyServices();
void RemoveFormObjectPropertyServices();
bool AreFormObjectPropertyServicesInstalled();
