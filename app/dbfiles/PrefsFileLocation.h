// What the folders (SpecialFolders.h) ask of the preferences file (PreferenceResources.h), apart
// so that they reach it without the preferences: the preferences file lies in the application
// data folder, so forgetting the folder forgets the file's place too.
#pragma once

// Forgets where the preferences file is, unless it is open: the application data folder that
// holds it is looked for again.
void ForgetPrefsFileLocation();
