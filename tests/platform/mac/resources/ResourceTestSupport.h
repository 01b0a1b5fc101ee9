// Helpers of the resource tests: hex fixtures and a fresh folder per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kzrestest {

// Hex pairs, whitespace ignored, '#' to the end of the line a comment.
inline std::vector<uint8_t> ParseHex(const std::string& text) {
    // pending holds the first digit of a pair, or -1 between pairs. For "4F" the 4 waits there,
    // then F gives 4 * 16 + 15 = 79.
    std::vector<uint8_t> out;
    int pending = -1;
    bool comment = false;
    for (char c : text) {
        // The newline has to end the comment before the skip test below, which drops the newline
        // itself.
        if (c == '\n') comment = false;
        if (comment || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '#') {
            comment = true;
            continue;
        }
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        EXPECT_GE(d, 0) << "bad hex character " << c;
        // One bad digit throws away the bytes gathered so far, so the caller gets an empty vector
        // and a recorded failure.
        if (d < 0) return {};
        if (pending < 0) {
            pending = d;
        } else {
            out.push_back(static_cast<uint8_t>(pending * 16 + d));
            pending = -1;
        }
    }
    EXPECT_LT(pending, 0) << "odd number of hex digits";
    return out;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A missing or empty fixture fails the test without stopping it: ParseHex then turns the empty
// text into an empty vector.
inline std::vector<uint8_t> FixtureHex(const std::string& name) {
    std::ifstream in(std::string(KZ_FIXTURES_DIR) + "/platform/" + name);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(text.empty()) << "missing fixture " << name;
    return ParseHex(text);
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string, and tmpl holds the real folder name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kzres-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed deletion from throwing out of TearDown; its result is
        // ignored on purpose.
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

} // namespace kzrestest
