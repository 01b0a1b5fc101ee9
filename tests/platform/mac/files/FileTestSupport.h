// A fresh temporary folder per test, and small helpers for File Manager tests.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kztest {

// Widens each char by itself without decoding, so it is right for ASCII alone; a UTF-8 sequence
// would become several wrong units.
inline std::vector<UniChar> U(const std::string& ascii) {
    return std::vector<UniChar>(ascii.begin(), ascii.end());
}

// A file that cannot be opened reads as an empty vector, so a comparison with an empty one does
// not prove that the file exists.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array, since mkdtemp puts the chosen name over the X's.
        char templ[] = "/tmp/kzfiles-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        kzplat::ResetForTest(); // closes forks before the folder goes
        std::error_code ec;
        // A test may leave a folder whose mode forbids removal, so the modes are opened first.
        // Links are skipped because chmod would follow them and change a target that may lie
        // outside the folder.
        for (auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
            if (!e.is_symlink()) chmod(e.path().c_str(), 0755);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
    // Uses EXPECT because ASSERT cannot return from a function with a value. After a failed
    // look-up the test goes on, so later errors may only follow from this one.
    FSRef Ref(const std::string& path) const {
        FSRef r{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &r, nullptr), noErr)
            << path;
        return r;
    }
    // An error gives an empty path; pass err to learn which error it was.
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
    std::string dir_;
};

} // namespace kztest
