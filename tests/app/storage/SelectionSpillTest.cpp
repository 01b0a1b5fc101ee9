// Selection spill files: their names and lengths, the bytes of a new file written from the
// layout, one open file at a time, the test file of the temporary folder, links never
// followed, failed writes that leave nothing behind and short reads filled with zeros.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/Test.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StorageTestSupport.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"

namespace {

// A file that can't be opened gives an empty vector, the same as an empty file, so a missing file
// shows up as a mismatch in the bytes or the size.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The name is built as a Pascal string: its length is in name[0] and its characters start at name
// + 1, with no terminating zero relied on here.
std::string NameOf(int32_t a, int32_t b) {
    uint8_t name[64];
    MakeSelectionFileName(a, b, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

// The bytes of a record number in the host's order.
void PutHost(std::vector<uint8_t>& out, int32_t n) {
    uint8_t b[4];
    std::memcpy(b, &n, 4);
    out.insert(out.end(), b, b + 4);
}

// The spill code keeps its open file and last error in global state, so each test must leave both
// cleared. Create fills volume and dir, and the later open and delete calls need them to find the
// same folder.
class SelectionSpillTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kzstoragetest::TempFolderPath();
        // With an empty folder, PathOf would name files at the root of the disk. A failure here
        // keeps the test body from running.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        // Some tests end with a fault still set. It is cleared first so that the deletes below and
        // the next test don't run under it.
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        // These processes and tables cover every pair the tests create. A test that uses another
        // pair must add it here, or its file stays behind.
        for (int16_t p : {1, 2, 7})
            for (int16_t t : {3, 5})
                // Cleaning up: the file may be gone already
                (void)DeleteSelectionSpillFile(t, p, volume, dir);
        ResetSelectionSpillState();
        gLastError = 0;
    }
    std::string PathOf(int16_t table, int16_t process) const {
        return folder + "/" + NameOf(table, process);
    }
    // A reserved of -1 makes room for just the numbers given: a single number gives one block of
    // 512 bytes plus the 4106 bytes at the end.
    OSErr Create(int16_t table, int16_t process, const std::vector<int32_t>& numbers,
                 int32_t reserved) {
        return CreateSelectionSpillFile(table, process, numbers.data(),
                                        static_cast<int32_t>(numbers.size()), reserved, &volume,
                                        &dir);
    }

    std::string folder;
    int16_t volume = 0;
    int32_t dir = 0;
};

TEST(SelectionFileNames, AreTheTableDollarTheProcessAndSel) {
    // The lowest int32_t is written as a subtraction because the literal 2147483648 alone is past
    // the range of int.
    const struct {
        int32_t a, b;
        const char* name;
    } rows[] = {
        {3, 12, "3$12.sel"},
        {0, 0, "0$0.sel"},
        {255, 32767, "255$32767.sel"},
        {-1, -2147483647 - 1, "-1$-2147483648.sel"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(NameOf(r.a, r.b), r.name);
}

// Four bytes an entry, rounded up to blocks of 512, plus 4106. So 129 entries take 516 bytes,
// which round up to 1024 and give 5130. A negative count is taken as 0.
TEST(SelectionFileLengths, AreTheReservedRoomInBlocksAndTheTrailer) {
    const struct {
        int32_t reserved, length;
    } rows[] = {
        {0, 4106}, {1, 4618}, {128, 4618}, {129, 5130}, {1024, 8202}, {1025, 8714}, {-5, 4106},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SpillFileLength(r.reserved), r.length) << r.reserved;
}

TEST_F(SelectionSpillTest, AFileOf1025EntriesIsTheNumbersThenZeros) {
    std::vector<int32_t> numbers;
    // No value in this series is 0, so a lost number can't pass for the zeros that follow; the
    // first one, -3, covers a negative number.
    for (int32_t i = 0; i < 1025; ++i)
        numbers.push_back(i * 7 - 3);
    ASSERT_EQ(Create(5, 1, numbers, 1025), noErr);
    EXPECT_TRUE(IsOpenSpillFile(5, 1));
    EXPECT_EQ(gLastError, noErr);
    // Written from the layout: 4100 bytes of numbers, zeros to 4608, 8 blocks and 10 bytes.
    std::vector<uint8_t> expected;
    for (int32_t i = 0; i < 1025; ++i)
        PutHost(expected, i * 7 - 3);
    expected.resize(4106 + 4608, 0);
    EXPECT_EQ(FileBytes(PathOf(5, 1)), expected);
    // Finding the file through volume and dir also shows that Create returned the folder it wrote
    // to.
    FSSpec spec;
    uint8_t name[64];
    MakeSelectionFileName(5, 1, name);
    ASSERT_EQ(FSMakeFSSpec(volume, dir, name, &spec), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kSelectionFileType);
}

TEST_F(SelectionSpillTest, TwoProcessesOfOneTableGetTwoFilesAndOneIsOpenAtATime) {
    ASSERT_EQ(Create(5, 1, {11, 12}, -1), noErr);
    ASSERT_EQ(Create(5, 2, {21, 22, 23}, 3000), noErr);
    EXPECT_TRUE(Exists(PathOf(5, 1)));
    EXPECT_TRUE(Exists(PathOf(5, 2)));
    // The room follows the 3000 reserved entries, not the three numbers: 12000 bytes round up to
    // 12288.
    EXPECT_EQ(FileBytes(PathOf(5, 2)).size(), 12288u + 4106u);
    EXPECT_FALSE(IsOpenSpillFile(5, 1));
    EXPECT_TRUE(IsOpenSpillFile(5, 2));
    int32_t got[2] = {0, 0};
    ASSERT_EQ(OpenSpillFileOf(5, 1, volume, dir), noErr);
    EXPECT_FALSE(IsOpenSpillFile(5, 2));
    ASSERT_EQ(ReadSpillFile(0, got, 8), noErr);
    EXPECT_EQ(got[0], 11);
    EXPECT_EQ(got[1], 12);
    ASSERT_EQ(OpenSpillFileOf(5, 2, volume, dir), noErr);
    // The offset and the count are in bytes: offset 4 skips the number 21, and 8 bytes take the
    // next two.
    ASSERT_EQ(ReadSpillFile(4, got, 8), noErr);
    EXPECT_EQ(got[0], 22);
    EXPECT_EQ(got[1], 23);
    // Removing the open file closes it first.
    EXPECT_EQ(DeleteSelectionSpillFile(5, 2, volume, dir), noErr);
    EXPECT_FALSE(IsOpenSpillFile(5, 2));
    EXPECT_FALSE(Exists(PathOf(5, 2)));
}

TEST_F(SelectionSpillTest, AReadPastTheEndIsFilledWithZeros) {
    ASSERT_EQ(Create(3, 7, {1, 2, 3}, -1), noErr);
    // The buffer is filled with 0xEE before each read, so a zero found afterwards was put there by
    // the read.
    std::vector<uint8_t> page(4096, 0xEE);
    // The file holds 4106 bytes: the last 10 are read, the rest is zeros.
    ASSERT_EQ(ReadSpillFile(4096, page.data(), 4096), noErr);
    EXPECT_EQ(page, std::vector<uint8_t>(4096, 0));
    std::fill(page.begin(), page.end(), 0xEE);
    // This read starts at 12288, wholly past the end, and still succeeds with zeros.
    ASSERT_EQ(ReadSpillFile(3 * 4096, page.data(), 4096), noErr);
    EXPECT_EQ(page, std::vector<uint8_t>(4096, 0));
    std::fill(page.begin(), page.end(), 0xEE);
    ASSERT_EQ(ReadSpillFile(0, page.data(), 4096), noErr);
    EXPECT_EQ(page[0] | page[1] | page[2], 1);
    EXPECT_EQ(page[4095], 0);
    CloseSelectionSpillFile();
    std::fill(page.begin(), page.end(), 0xEE);
    EXPECT_NE(ReadSpillFile(0, page.data(), 16), noErr);
    EXPECT_EQ(page[0], 0) << "nothing stale is left in the buffer";
}

TEST_F(SelectionSpillTest, AFailedWriteLeavesNoFileAndTheError) {
    // The numbers take 8000 bytes, so both fault positions, 4096 and 100, fall within them.
    std::vector<int32_t> numbers(2000, 9);
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 4096);
    EXPECT_EQ(Create(3, 1, numbers, -1), dskFulErr);
    EXPECT_EQ(gLastError, dskFulErr);
    EXPECT_FALSE(IsOpenSpillFile(3, 1));
    EXPECT_FALSE(Exists(PathOf(3, 1)));
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 100);
    EXPECT_EQ(Create(3, 1, numbers, -1), ioErr);
    EXPECT_FALSE(Exists(PathOf(3, 1)));
}

TEST_F(SelectionSpillTest, BadCountsAreRefusedBeforeAnythingIsMade) {
    EXPECT_EQ(CreateSelectionSpillFile(3, 1, nullptr, 4, 4, &volume, &dir), paramErr);
    EXPECT_EQ(CreateSelectionSpillFile(3, 1, nullptr, -1, 4, &volume, &dir), paramErr);
    EXPECT_FALSE(Exists(PathOf(3, 1)));
}

TEST_F(SelectionSpillTest, AnOldFileAndALinkAtTheNameAreRemovedNeverFollowed) {
    const std::string victim = folder + "/victim";
    { std::ofstream(victim) << "keep"; }
    // If Create wrote through this link, the numbers would replace the victim's "keep".
    ASSERT_EQ(::symlink(victim.c_str(), PathOf(5, 7).c_str()), 0);
    ASSERT_EQ(Create(5, 7, {4}, -1), noErr);
    EXPECT_EQ(FileBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    struct stat st;
    // stat would follow a link and report its target, so only lstat can show that the name now
    // holds a regular file.
    ASSERT_EQ(::lstat(PathOf(5, 7).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(FileBytes(PathOf(5, 7)).size(), 512u + 4106u);
    ::unlink(victim.c_str());
}

TEST_F(SelectionSpillTest, TheTemporaryFolderIsTheRunsOwnAndItsTestFileGoes) {
    // "$$$try$$$" and π (0xB9 in the Mac character set) on disk.
    const std::string stale = folder + "/$$$try$$$\xCF\x80";
    { std::ofstream(stale) << "old"; }
    int32_t found = 0;
    // The stale file must be there before this call, since the call is what removes it. The volume
    // and folder it gives are compared below with those Create reports.
    const int16_t v = FindTempVolume(&found);
    EXPECT_FALSE(Exists(stale));
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(Create(3, 2, {1}, -1), noErr);
    EXPECT_EQ(volume, v);
    EXPECT_EQ(dir, found);
}

} // namespace
