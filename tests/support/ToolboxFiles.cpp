/*
 * Gives each test a temporary folder and keeps its path in both POSIX and colon form, from which
 * the helpers build item paths. SetUp must have run before any helper is used, since they all rely
 * on what it stores.
 */
#include "ToolboxFiles.h"

#include <kzmac/Test.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Bytes.h"

namespace fs = std::filesystem;

namespace kztest {

void FileTestFolder::SetUp() {
    fFolder = std::make_unique<TempFolder>("kzfiles");
    fDir = fFolder->Path();
    // A failed assertion returns from SetUp here, before a colon path is built from an empty one.
    ASSERT_FALSE(fDir.empty());
    fColon = fFolder->Colon();
}

void FileTestFolder::TearDown() {
    kzplat::ResetForTest(); // closes forks before the folder goes
    fFolder.reset();
}

VText FileTestFolder::Colon(const std::string& name) const {
    return Text(fColon + name);
}

void FileTestFolder::WriteBytes(const std::string& name, const std::string& bytes, unsigned mode) {
    EXPECT_TRUE(WriteFileText(Posix(name), bytes, mode)) << name;
}

std::string FileTestFolder::ReadBytes(const std::string& name) const {
    return ReadFileText(Posix(name));
}

bool FileTestFolder::Present(const std::string& name) const {
    std::error_code ec;
    return fs::exists(Posix(name), ec);
}

std::string FileTestFolder::Listing() const {
    std::string out;
    for (const std::string& n : fFolder->FileNames())
        out += (out.empty() ? "" : ",") + n;
    return out;
}

} // namespace kztest
