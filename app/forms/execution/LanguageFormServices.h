// What the language reaches of the running forms: the contexts a form's method runs in (its
// table, itself as the second context, its table number and its record-entry context) and the
// walk over a form's objects that the object commands by name stand on.
#pragma once

// Installs both for the language; the removal puts the language's defaults back.
void InstallLanguageFormServices();
void RemoveLanguageFormServices();
// Whether both are installed.
bool AreLanguageFormServicesInstalled();
