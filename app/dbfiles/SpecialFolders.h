// The application's companion folders, found by kind.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "toolbox/system/AppFolders.h"

class VFolder;

// The application's list of folder names, and the item that names the extensions folder.
constexpr int16_t kFolderNamesListId = 10135;
constexpr int16_t kExtensionsFolderNameItem = 5;

// A new folder object the caller deletes, or null: for an unknown kind, a folder that does not
// exist (create false) or cannot be made (create true).
VFolder* GetFolderOfKind(int32_t kind, bool create);

// The POSIX path of "Kz Extensions" beside the application's folder, ending in '/'. On any
// failure the buffer holds an empty string and the error is answered; a buffer smaller than
// kExtensionsFolderPathMax is refused with paramErr.
OSErr GetExtensionsFolderPath(char* buffer, size_t size);

// Puts these look-ups in place for the system services below (toolbox/system/AppFolders.h);
// a second call changes nothing.
void InstallFolderServices();
// Puts the system services' defaults back when these are the ones installed.
void RemoveFolderServices();
