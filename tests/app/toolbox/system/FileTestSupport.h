// A fresh temporary folder per test, named both by POSIX path and colon path.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "toolbox/core/VUniString.h"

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
    // Names in the folder, companions left out, sorted.
    std::string Listing() const;

    std::string fDir;
    std::string fColon;
};

VText Text(const std::string& ascii);
std::string Ascii(const VString& s);
