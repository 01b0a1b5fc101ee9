// Files written through the File Manager past the size at which the layer starts their
// write-back early (every 1 MB written forward): every byte reads back as written, rewrites of
// parts already handed to the disk and writes that jump ahead included, with the disk syncs on
// and off, and a flush and a close still succeed.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

class WriteBehind : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { kzplat::SetDiskSync(true); }
    kztest::TempFolder fFolder{"kzwriteback"};
};

// Writes of (offset, length) in this order, each filled from the offset's own pattern.
struct Write {
    int64_t offset;
    int64_t length;
};

uint8_t PatternAt(int64_t at, int pass) {
    return uint8_t((at * 2654435761u >> 13) + uint64_t(pass) * 77);
}

TEST_P(WriteBehind, EveryByteReadsBackAsWritten) {
    kzplat::SetDiskSync(GetParam());
    constexpr int64_t kMB = 1 << 20;
    const std::vector<Write> writes = {
        {0, 3 * kMB + 17}, // forward, in uneven pieces, past two steps
        {3 * kMB + 17, 6 * kMB}, {9 * kMB + 17, 5 * kMB - 17},
        {1 * kMB, 2 * kMB},  // a rewrite of what was handed to the disk
        {20 * kMB, 9 * kMB}, // a jump ahead, leaving a hole
        {14 * kMB, 6 * kMB}, // the hole filled
        {29 * kMB, 1},       // one byte at the end
    };
    const std::string path = fFolder.Path("big");
    ASSERT_TRUE(kztest::WriteFileText(path, ""));
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr), noErr);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
    std::vector<uint8_t> expected;
    int pass = 0;
    for (const Write& w : writes) {
        std::vector<uint8_t> bytes(size_t(w.length));
        for (int64_t i = 0; i < w.length; ++i)
            bytes[size_t(i)] = PatternAt(w.offset + i, pass);
        ByteCount done = 0;
        ASSERT_EQ(
            FSWriteFork(fork, fsFromStart, w.offset, ByteCount(w.length), bytes.data(), &done),
            noErr);
        ASSERT_EQ(done, ByteCount(w.length));
        if (expected.size() < size_t(w.offset + w.length))
            expected.resize(size_t(w.offset + w.length), 0);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + w.offset);
        ++pass;
    }
    EXPECT_EQ(FSFlushFork(fork), noErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    const kztest::Bytes read = kztest::ReadFileBytes(path);
    ASSERT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected);
}

INSTANTIATE_TEST_SUITE_P(DiskSync, WriteBehind, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

} // namespace
