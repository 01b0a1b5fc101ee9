// A test fixture for File Manager tests: a fresh temporary folder per test (kztest::TempFolder)
// with helpers that name its items by path, FSRef and Unicode name.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"

namespace kztest {

// The UTF-16 units of an ASCII name.
inline std::vector<UniChar> U(const std::string& ascii) {
    return std::vector<UniChar>(ascii.begin(), ascii.end());
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TempFolder>("kzfiles");
        dir_ = folder_->Path();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        kzplat::ResetForTest(); // closes forks before the folder goes
        folder_.reset();
    }
    std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
    FSRef Ref(const std::string& path) const {
        FSRef r{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &r, nullptr), noErr)
            << path;
        return r;
    }
    std::string PathOf(const FSRef& r, OSStatus* err = nullptr) const {
        uint8_t buf[2048] = {0};
        OSStatus e = FSRefMakePath(&r, buf, sizeof buf);
        if (err) *err = e;
        return e == noErr ? std::string(reinterpret_cast<char*>(buf)) : std::string();
    }
    FSRef CreateFile(const std::string& name, FSCatalogInfoBitmap which = 0,
                     const FSCatalogInfo* info = nullptr) const {
        FSRef parent = Ref(dir_), out{};
        auto n = U(name);
        EXPECT_EQ(FSCreateFileUnicode(&parent, UniCharCount(n.size()), n.data(), which, info, &out,
                                      nullptr),
                  noErr);
        return out;
    }

    std::unique_ptr<TempFolder> folder_;
    std::string dir_;
};

} // namespace kztest
