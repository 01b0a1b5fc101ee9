// A fresh private folder for the files of one test, under $TMPDIR (or /tmp when it is unset
// or empty), removed with everything in it when the object goes, read-only items included.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kztest {

// $TMPDIR without a trailing '/', or "/tmp".
std::string TemporaryRoot();
// The colon path of a POSIX path on the startup volume: "/tmp/a" gives "Disk:tmp:a".
std::string ColonPathOf(const std::string& posixPath);

class TempFolder {
public:
    // The folder's name starts with the prefix; a folder that cannot be made fails the test
    // and leaves Path() empty.
    explicit TempFolder(const std::string& prefix = "kz");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's POSIX path, without a trailing '/'.
    const std::string& Path() const { return fPath; }
    // The POSIX path of an item inside it (name may hold '/' for deeper items).
    std::string Path(const std::string& name) const { return fPath + "/" + name; }
    // The folder's colon path, ending in ':' ("Disk:tmp:kz-AbC123:").
    std::string Colon() const { return ColonPathOf(fPath) + ":"; }
    std::string Colon(const std::string& name) const { return Colon() + name; }
    // Every name in the folder (hidden ones and companions too), sorted.
    std::vector<std::string> Names() const;
    // The same without the "._" companions in which the platform keeps each file's Finder
    // information.
    std::vector<std::string> FileNames() const;

private:
    std::string fPath;
};

// Removes a folder and everything in it, making read-only folders writable first.
void RemoveTree(const std::string& path);

// A fixture whose every test has a fresh temporary folder.
class TempFolderTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return fFolder.Path(name); }

    TempFolder fFolder{"kztest"};
};

} // namespace kztest
