// The language's side of the core's language services (toolbox/core/LanguageServices.h): the
// entry hook, the texts of reals, dates and times and the display formats, put in place for
// the core at start-up.
#pragma once

// Installs the language's services; a second call changes nothing.
void InstallLanguageTextServices();
// Puts the core's defaults back when the language's services are the ones installed.
void RemoveLanguageTextServices();
