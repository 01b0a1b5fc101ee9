// The strings' resource lists, answered by resource files.
#pragma once

// Installs the resource files' string lists for the strings, unless some are installed; every
// resource file made does it.
void InstallResourceStrings();
