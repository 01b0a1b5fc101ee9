// What the language reaches of the running forms: the contexts a form's method runs in (its
// table, itself as the second context, its table number and its record-entry context) and the
// walk over a form's objects that the object commands by name stand on; and for the commands,
// the area values of the contexts being printed (VPrintingFormContext).
#pragma once

// Installs them for the language and the commands; the removal puts their defaults back.
void InstallLanguageFormServices();
void RemoveLanguageFormServices();
// Whether the two of the language are installed.
bool AreLanguageFormServicesInstalled();
