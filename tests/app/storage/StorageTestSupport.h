// What the storage tests share: the application's resources and installed template file, and
// data files made in a temporary folder and opened as the engine opens them.
#pragma once

#include <kzmac/Files.h>

#include <string>
#include <vector>

#include "storage/DataFileContext.h"

class VFolder;

namespace kzstoragetest {

// Puts the application's resource file (the keyword texts) on the resource chain.
bool OpenApplicationResources();
// The same, then the build tree's "ByteSwap.txt".
bool LoadInstalledTemplates();
// A folder object of a POSIX path, or null.
VFolder* FolderAt(const std::string& posixPath);
// The file specification of a POSIX path.
bool SpecOf(const std::string& posixPath, FSSpec* spec);

// Creates (or empties) the file, fills it with bytes zeros and opens its data fork for reading
// and writing; 0 on failure.
FSIORefNum CreateZeroFilledFile(const std::string& posixPath, int32_t bytes);
// Opens an existing file's data fork for reading and writing; 0 on failure.
FSIORefNum OpenFile(const std::string& posixPath);

// A context of count segments whose files are those paths, opened; segment n takes path n - 1.
// The header is that of a new data file with the segment count, the native flag as given.
struct OpenSegments {
    DataFileContext db;
    std::vector<std::string> paths;
    ~OpenSegments();
    void Close();
};
bool OpenNewSegments(OpenSegments& open, const std::vector<std::string>& paths, int32_t zeroBytes,
                     bool native);

} // namespace kzstoragetest
