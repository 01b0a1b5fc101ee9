// A test fixture for the toolbox's files and folders: a fresh temporary folder per test,
// named both by POSIX path and by colon path.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempFolder.h"
#include "ToolboxText.h"

namespace kztest {

class FileTestFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Colon path of an item inside the folder.
    VText Colon(const std::string& name) const;
    std::string Posix(const std::string& name) const { return fDir + "/" + name; }
    void WriteBytes(const std::string& name, const std::string& bytes, unsigned mode = 0644);
    std::string ReadBytes(const std::string& name) const;
    bool Present(const std::string& name) const;
    // Names in the folder, companions left out, sorted, joined by ','.
    std::string Listing() const;

    std::unique_ptr<TempFolder> fFolder;
    std::string fDir;
    std::string fColon; // ends in ':'
};

} // namespace kztest
