// Spilling a flat selection into its file: the page table, the file's bytes, the folder kept in
// the table state, and failures that keep the selection flat and whole.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/Test.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../storage/CacheRegion.h"
#include "ByValue.h"
#include "access/AccessProcessState.h"
#include "access/Selections.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/internal/cache/CacheMemory.h"
#include "toolbox/core/Ref32.h"

namespace {

// Gives the full path of a spill file, or an empty string when the temporary folder cannot be
// found. The name is a Pascal string, with its length in name[0] and its characters from name[1].
std::string SpillPath(int16_t table, int16_t process) {
    FSRef ref;
    uint8_t path[1024] = {0};
    if (FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &ref) != noErr ||
        FSRefMakePath(&ref, path, sizeof path) != noErr)
        return {};
    uint8_t name[64];
    MakeSelectionFileName(table, process, name);
    return std::string(reinterpret_cast<char*>(path)) + "/" +
           std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

// A missing file and an empty one both give an empty vector, so tests that need to tell them apart
// open the path themselves.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the spill code with one table state and no data file, under the default process services,
// where the running process has number 1. The state's selection block is filled directly, so these
// tests do not depend on the resizing code. A test that frees the states itself must set the
// pointers to null, or TearDown would dispose them again.
class SelectionSpill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(region.Ok());
        states = NewProcessTableStateArray();
        states[0].set(NewProcessTableState(nullptr, 1));
        gCurrentTableStates = states;
    }
    void TearDown() override {
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        int32_t folder = 0;
        const int16_t volume = FindTempVolume(&folder);
        // Cleaning up: the file may be gone already
        (void)DeleteSelectionSpillFile(1, 1, volume, folder);
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(states);
        ResetSelectionSpillState();
        gLastError = 0;
    }
    ProcessTableState* State() { return states[0].get(); }
    Handle Selection() { return FromRef32As<char*>(State()->fSelection); }
    // A flat selection of count entries 100, 101, …, sized by the flat form's rule.
    void MakeFlat(int32_t count) {
        // 1025 entries need 1026 * 4 = 4104 bytes, which rounds up to 4608. The extra entry is the
        // spare one the flat form keeps room for.
        const int32_t bytes = ((count + 1) * 4 + 511) / 512 * 512;
        ASSERT_EQ(CacheSetHandleSize(Selection(), bytes), noErr);
        for (int32_t i = 0; i < count; ++i)
            reinterpret_cast<int32_t*>(*Selection())[i] = 100 + i;
        State()->fRecord.fSelectionSize = count;
    }

    kzstoragetest::CacheRegion region{4 << 20};
    ProcessTableStateArray* states = nullptr;
};

// The spill file of a paged selection goes when the process's table states are freed.
TEST_F(SelectionSpill, FreeingTheProcesssStatesDeletesItsSpillFile) {
    MakeFlat(1025);
    ASSERT_EQ(SpillSelectionToFile(1, -1), noErr);
    const std::string path = SpillPath(1, 1);
    ASSERT_TRUE(std::ifstream(path).good()) << path;
    // The states go as they do when a process ends, with nothing having deleted the file
    // beforehand, so its absence afterwards is the work of DisposeProcessTableStates.
    gCurrentTableStates = nullptr;
    DisposeProcessTableStates(states);
    states = nullptr;
    EXPECT_FALSE(std::ifstream(path).good()) << path;
}

TEST_F(SelectionSpill, AFlatSelectionOf1025EntriesBecomesATwoSlotPageTable) {
    MakeFlat(1025);
    ASSERT_EQ(SpillSelectionToFile(1, -1), noErr);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(State()->fPaged, 1);
    Handle pages = Selection();
    EXPECT_EQ(CacheGetBlockKind(pages), kCacheKindSelection);
    // 1025 entries take two pages of 1024, hence two 4-byte slots. Both are 0 because the entries
    // are now in the file and no page has been loaded yet.
    ASSERT_EQ(CacheGetHandleSize(pages), 8);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*pages)[0], 0u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*pages)[1], 0u);
    EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), 1025);
    int32_t folder = 0;
    const int16_t volume = FindTempVolume(&folder);
    // The state records where the file was made, so that it can be opened again later without
    // searching for the folder.
    EXPECT_EQ(kztest::ByValue(State()->fSpillVolume), volume);
    EXPECT_EQ(kztest::ByValue(State()->fSpillDirectory), folder);
    const std::vector<uint8_t> bytes = FileBytes(SpillPath(1, 1));
    // The size is the 4608 bytes of the flat array plus 4106. The next test finds the same 4106
    // bytes past its 12288.
    ASSERT_EQ(bytes.size(), 8714u);
    for (int32_t i = 0; i < 1025; ++i) {
        int32_t n;
        std::memcpy(&n, bytes.data() + 4 * i, 4);
        ASSERT_EQ(n, 100 + i) << i;
    }
    // The entries end at byte 4 * 1025 = 4100, and all the bytes after them must be zero.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4100, bytes.end()),
              std::vector<uint8_t>(8714 - 4100, 0));
}

TEST_F(SelectionSpill, TheRoomAskedForSizesTheFileAndThePageTable) {
    MakeFlat(10);
    // The second argument is the number of entries to make room for, and -1 asks for no more than
    // the present ones. Ten entries would need one slot, while room for 3000 needs three.
    ASSERT_EQ(SpillSelectionToFile(1, 3000), noErr);
    EXPECT_EQ(CacheGetHandleSize(Selection()), 3 * 4);
    EXPECT_EQ(FileBytes(SpillPath(1, 1)).size(), 12288u + 4106u);
}

TEST_F(SelectionSpill, AFailedWriteKeepsTheSelectionFlatAndWhole) {
    MakeFlat(1500);
    Handle flat = Selection();
    // The entries take 6000 bytes, so the write fails partway, after the first 4096.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 4096);
    EXPECT_EQ(SpillSelectionToFile(1, -1), dskFulErr);
    EXPECT_EQ(gLastError, dskFulErr);
    EXPECT_EQ(State()->fPaged, 0);
    // The state must still hold the very same handle: the flat block may be given up only once the
    // file is completely written.
    EXPECT_EQ(Selection(), flat);
    for (int32_t i = 0; i < 1500; ++i)
        ASSERT_EQ(reinterpret_cast<int32_t*>(*flat)[i], 100 + i);
    EXPECT_TRUE(FileBytes(SpillPath(1, 1)).empty());
}

// With the cache full and no memory outside it, the page table cannot be had: the spill makes
// no file and the selection stays flat and whole.
TEST_F(SelectionSpill, APageTableThatCannotBeHadKeepsTheSelectionFlatAndWhole) {
    MakeFlat(1500);
    Handle flat = Selection();
    // Every byte of the cache taken, in blocks that nothing may purge.
    std::vector<Handle> fill;
    // Each smaller size fills the gaps the larger one could not use, down to single bytes. The
    // blocks are locked so that the spill cannot make room by purging them.
    for (int32_t size : {1 << 20, 1 << 16, 1 << 12, 1 << 8, 16, 1})
        while (Handle h = CacheNewHandleMaybeHeap(size, kCacheKindSelection)) {
            CacheHLock(h);
            fill.push_back(h);
        }
    ASSERT_FALSE(fill.empty());
    // The fault is set only after the fill loop, so that it meets the spill's own request for
    // memory and not one of the loop's.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_EQ(SpillSelectionToFile(1, -1), memFullErr);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(gLastError, memFullErr);
    EXPECT_EQ(State()->fPaged, 0);
    EXPECT_EQ(Selection(), flat);
    EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), 1500);
    for (int32_t i = 0; i < 1500; ++i)
        ASSERT_EQ(reinterpret_cast<int32_t*>(*flat)[i], 100 + i);
    // The page table is asked for before the file is made, so failing to get it leaves nothing on
    // disk to remove.
    EXPECT_FALSE(std::ifstream(SpillPath(1, 1)).good());
    for (Handle h : fill)
        CacheDisposeHandle(h);
    // With room again the same spill is made.
    ASSERT_EQ(SpillSelectionToFile(1, -1), noErr);
    EXPECT_EQ(State()->fPaged, 1);
}

TEST_F(SelectionSpill, OnlyAWholeFlatSelectionIsSpilled) {
    MakeFlat(4);
    // The block made for 4 entries has 512 bytes, while 5000 entries would take 20,000. Without
    // this check the spill would read past the end of the array.
    State()->fRecord.fSelectionSize = 5000;
    EXPECT_EQ(SpillSelectionToFile(1, -1), paramErr) << "more entries than the array holds";
    // The size is put right again so that the next refusal can come only from the bitmap mark.
    // Each case below likewise has a single cause.
    State()->fRecord.fSelectionSize = 4;
    State()->fBitmap = 1;
    EXPECT_EQ(SpillSelectionToFile(1, -1), paramErr);
    State()->fBitmap = 0;
    EXPECT_EQ(SpillSelectionToFile(2, -1), paramErr) << "no state of table 2";
    // Of the negative amounts of room, -1 has a meaning of its own and -7 is refused.
    EXPECT_EQ(SpillSelectionToFile(1, -7), paramErr);
    EXPECT_EQ(State()->fPaged, 0);
}

TEST_F(SelectionSpill, TheTablesFileIsReopenedFromTheFolderInItsState) {
    MakeFlat(3);
    ASSERT_EQ(SpillSelectionToFile(1, -1), noErr);
    CloseSelectionSpillFile();
    // Only the table number is passed, so the volume and folder have to come from the table's
    // state. Table 9 has no state and gives paramErr.
    ASSERT_EQ(OpenSelectionSpillFile(1), noErr);
    EXPECT_TRUE(IsOpenSpillFile(1, 1));
    int32_t got[3] = {};
    ASSERT_EQ(ReadSpillFile(0, got, sizeof got), noErr);
    EXPECT_EQ(got[2], 102);
    EXPECT_EQ(OpenSelectionSpillFile(9), paramErr);
}

TEST_F(SelectionSpill, DisposingAPagedSelectionFreesItsLoadedPages) {
    MakeFlat(2000);
    ASSERT_EQ(SpillSelectionToFile(1, -1), noErr);
    Handle page = CacheNewHandle(kSelectionPageBlockBytes, kCacheKindSelection);
    ASSERT_NE(page, nullptr);
    const int32_t pageBytes = CacheBlockFootprint(page);
    // The page is placed in slot 1 by hand, as if a read had loaded it. From here on it belongs to
    // the page table, so the test does not dispose it.
    reinterpret_cast<uint32_t*>(*Selection())[1] = ToRef32(page);
    const int32_t before = CacheFreeBytes();
    DisposeProcessTableState(State());
    // The state is already disposed, so its slot is cleared to keep TearDown from disposing it a
    // second time.
    states[0].set(nullptr);
    // The page table's own block is freed as well, so the gain may be larger than the page alone.
    EXPECT_GE(CacheFreeBytes(), before + pageBytes);
}

} // namespace
