// The application's companion folders, found by kind.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

class VFolder;

// The folder that holds the application's executable.
constexpr int32_t kFolderKindApplication = 0;
// The extensions folder, beside the application's folder.
constexpr int32_t kFolderKindExtensions = 6;

// The application's list of folder names, and the item that names the extensions folder.
constexpr int16_t kFolderNamesListId = 10135;
constexpr int16_t kExtensionsFolderNameItem = 5;

// The least buffer GetExtensionsFolderPath writes into.
constexpr size_t kExtensionsFolderPathMax = 4000;

// A new folder object the caller deletes, or null: for an unknown kind, a folder that does not
// exist (create false) or cannot be made (create true).
VFolder* GetFolderOfKind(int32_t kind, bool create);

// The POSIX path of "Kz Extensions" beside the application's folder, ending in '/'. On any
// failure the buffer holds an empty string and the error is answered; a buffer smaller than
// kExtensionsFolderPathMax is refused with paramErr.
OSErr GetExtensionsFolderPath(char* buffer, size_t size);
