#include "storage/CacheFlush.h"

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "IndexFixture.h"
#include "storage/AddressTables.h"
#include "storage/CacheMemory.h"
#include "storage/DataFile.h"
#include "storage/DataFileIO.h"
#include "storage/DataFileLayout.h"
#include "storage/IndexEntries.h"
#include "storage/IndexPageAccess.h"
#include "storage/IndexTree.h"
#include "storage/RecordImages.h"
#include "storage/RecordServices.h"
#include "storage/SpaceAllocation.h"
#include "storage/StorageErrors.h"
#include "storage/StorageProcessState.h"
#include "storage/TableList.h"

namespace {

using kzstoragetest::IndexSpec;

constexpr uint8_t kKeyTypeLongInteger = 9;
constexpr uint8_t kKeyTypeAlpha = 0;
constexpr int32_t kConsistencyAt = 4;

// A record image of a few bytes in host order: the marker, no fixed data, no field, then
// payload bytes that only the reader's length keeps.
std::vector<uint8_t> SmallImage(int32_t n) {
    std::vector<uint8_t> image(8 + 4 * size_t(n % 5));
    image[0] = 0;
    image[1] = 1;
    for (size_t i = 8; i < image.size(); ++i)
        image[i] = uint8_t(n + i);
    // Host order: marker 1, D 0, n 0.
    uint16_t one = 1;
    std::memcpy(image.data(), &one, 2);
    return image;
}

class CacheFlushTest : public kzstoragetest::IndexFixture {
protected:
    void TearDown() override {
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        SetStorageSchedulerServices(nullptr);
        IndexFixture::TearDown();
    }

    // Caches record n of table 1 as modified, with new space; answers its address.
    DataAddress CacheModifiedRecord(int32_t n) {
        const std::vector<uint8_t> image = SmallImage(n);
        const DataAddress address =
            AllocateDataSpace(open.db, kRecordBlockHeaderSize + int32_t(image.size()), 0, 0);
        EXPECT_GE(address, 0);
        Handle block =
            CacheNewHandle(kCachedImagePrefixSize + int32_t(image.size()), kCacheKindRecordImage);
        EXPECT_NE(block, nullptr);
        uint8_t* p = reinterpret_cast<uint8_t*>(*block);
        p[0] = kCachedImageModified;
        p[1] = 1;
        std::memcpy(p + 2, &address, 4);
        std::memcpy(p + kCachedImagePrefixSize, image.data(), image.size());
        EXPECT_TRUE(CacheRecordImage(open.db, n, 1, block));
        return address;
    }

    uint8_t FileState() {
        const kztest::Bytes bytes = kztest::ReadFileBytes(paths[0]);
        return bytes.size() > size_t(kConsistencyAt) ? bytes[kConsistencyAt] : 0xFF;
    }

    void InsertLongs(int32_t count) {
        ASSERT_TRUE(Begin(1));
        for (int32_t k = 0; k < count; ++k)
            IndexInsertKey(open.db, kzstoragetest::LongKey((k * 7919) % 1000), k);
        End();
    }

    // Closes everything and opens the files again with a new, empty cache.
    void ReopenWithFreshCache() {
        End();
        open.Close();
        DisposeReadAheadBuffer();
        region.reset();
        region = std::make_unique<kzstoragetest::CacheRegion>(8 * 1024 * 1024);
        ASSERT_TRUE(region->Ok());
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
    }

    // The image of record n as read back from the file.
    std::vector<uint8_t> ReadBack(int32_t n, DataAddress address) {
        int32_t length = 0;
        bool notCached = false;
        Handle block = ReadRecordImage(open.db, nullptr, 1, n, address, &length, &notCached);
        if (!block) return {};
        const auto* p = reinterpret_cast<const uint8_t*>(*block) + kCachedImagePrefixSize;
        std::vector<uint8_t> image(p, p + length);
        if (notCached) CacheDisposeHandle(block);
        return image;
    }
};

// Reads the data file's consistency byte at every yield of the flush.
class WatchingScheduler final : public IStorageSchedulerServices {
public:
    explicit WatchingScheduler(std::string path) : fPath(std::move(path)) {}
    void YieldIfSliceUsed() override {
        const kztest::Bytes bytes = kztest::ReadFileBytes(fPath);
        fStates.push_back(bytes.size() > size_t(kConsistencyAt) ? bytes[kConsistencyAt] : 0xFF);
    }
    std::string fPath;
    std::vector<uint8_t> fStates;
};

TEST_F(CacheFlushTest, AFlushOfACleanCacheWritesNothingNotEvenTheState) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    FlushDatabaseCache(open.db, true);
    ASSERT_FALSE(open.db.fDataChanged);
    const kztest::Bytes before = kztest::ReadFileBytes(paths[0]);
    const uint32_t flushes = open.db.fFlush.fCount;
    FlushDatabaseCache(open.db, true);
    VCacheManager manager(open.db);
    EXPECT_EQ(manager.Flush(), noErr);
    EXPECT_EQ(open.db.fFlush.fCount, flushes);
    EXPECT_EQ(kztest::ReadFileBytes(paths[0]), before);
}

TEST_F(CacheFlushTest, RecordsAndIndexPagesSurviveAFlushAndReadBackThroughAFreshCache) {
    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "native" : "other order");
        Make({IndexSpec{kKeyTypeLongInteger, 32}, IndexSpec{kKeyTypeAlpha, 32}}, native);
        InsertLongs(3000);
        ASSERT_TRUE(Begin(2));
        std::vector<std::string> words;
        for (int32_t k = 0; k < 800; ++k) {
            words.push_back(std::string(1 + k % 40, char('a' + k % 26)) + std::to_string(k));
            IndexInsertKey(open.db, kzstoragetest::AlphaKey(words.back()), k);
        }
        const std::vector<IndexKeyRecord> alpha = Entries();
        End();
        ASSERT_TRUE(Begin(1));
        const std::vector<IndexKeyRecord> longs = Entries();
        End();
        std::vector<std::pair<int32_t, DataAddress>> records;
        for (int32_t n : {0, 1, 2, 255, 256, 70000, 9})
            records.emplace_back(n, CacheModifiedRecord(n));

        FlushDatabaseCache(open.db, true);
        EXPECT_EQ(open.db.fFlush.fError, noErr);
        EXPECT_FALSE(open.db.fDataChanged);
        EXPECT_EQ(FileState(), kConsistencyClean);
        EXPECT_EQ(Handle(nullptr), gFlushBlockBeingWritten);
        EXPECT_FALSE(gCacheFlushInProgress);

        ReopenWithFreshCache();
        for (const auto& [n, address] : records)
            EXPECT_EQ(ReadBack(n, address), SmallImage(n)) << "record " << n;
        ASSERT_TRUE(Begin(1));
        EXPECT_TRUE(TreeHolds());
        const std::vector<IndexKeyRecord> longsAgain = Entries();
        ASSERT_EQ(longsAgain.size(), longs.size());
        for (size_t i = 0; i < longs.size(); ++i) {
            EXPECT_EQ(longsAgain[i].fKey.fLong, longs[i].fKey.fLong);
            EXPECT_EQ(longsAgain[i].fRecord, longs[i].fRecord);
        }
        End();
        ASSERT_TRUE(Begin(2));
        EXPECT_TRUE(TreeHolds());
        const std::vector<IndexKeyRecord> alphaAgain = Entries();
        ASSERT_EQ(alphaAgain.size(), alpha.size());
        for (size_t i = 0; i < alpha.size(); ++i)
            EXPECT_EQ(kzstoragetest::AlphaOf(alphaAgain[i]), kzstoragetest::AlphaOf(alpha[i]));
        End();
        EXPECT_TRUE(alerts.fAlerts.empty());
        open.Close();
    }
}

TEST_F(CacheFlushTest, TheStateIsSixWhileTheFlushWritesAndZeroAfterwards) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    FlushDatabaseCache(open.db, true);
    ASSERT_EQ(FileState(), kConsistencyClean);
    InsertLongs(500);
    for (int32_t n = 0; n < 12; ++n)
        CacheModifiedRecord(n);
    WatchingScheduler watch(paths[0]);
    SetStorageSchedulerServices(&watch);
    FlushDatabaseCache(open.db, true);
    SetStorageSchedulerServices(nullptr);
    ASSERT_FALSE(watch.fStates.empty());
    for (uint8_t state : watch.fStates)
        EXPECT_EQ(state, kConsistencyFlushing);
    EXPECT_EQ(FileState(), kConsistencyClean);
    EXPECT_EQ(open.db.fHeader.fConsistencyState, kConsistencyClean);
}

TEST_F(CacheFlushTest, AWriteErrorLeavesStateSixAndADirtyCacheAndTheNextFlushWritesTheItem) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    FlushDatabaseCache(open.db, true);
    const DataAddress address = CacheModifiedRecord(5);
    // The retry waits for the clock to move.
    kzplat::UseVirtualClock(false);
    // Both attempts of the write fail (the file code retries an input/output error once).
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, DataAddressOffset(address), 2);
    FlushDatabaseCache(open.db, true);
    EXPECT_NE(open.db.fFlush.fError, noErr);
    EXPECT_NE(gLastError, noErr);
    EXPECT_EQ(FileState(), kConsistencyFlushing);
    EXPECT_TRUE(open.db.fDataChanged);
    Handle block = FindCachedRecordImage(open.db, 5, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE((*block)[0] & kCachedImageModified);

    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    FlushDatabaseCache(open.db, true);
    EXPECT_EQ(open.db.fFlush.fError, noErr);
    EXPECT_EQ(FileState(), kConsistencyClean);
    EXPECT_FALSE(open.db.fDataChanged);
    EXPECT_FALSE((*FindCachedRecordImage(open.db, 5, 1))[0] & kCachedImageModified);
    ReopenWithFreshCache();
    EXPECT_EQ(ReadBack(5, address), SmallImage(5));
}

TEST_F(CacheFlushTest, AFlushKilledAtAChosenWriteLeavesStateSix) {
    // The child's writes at or past the limit kill it (as the system does to a process over
    // its file size limit), so that it dies in the middle of the flush.
    struct Row {
        const char* name;
        bool killAtRecords; // at the first record, else at the first index page
    };
    for (const Row row : {Row{"at a record", true}, Row{"at an index page", false}}) {
        SCOPED_TRACE(row.name);
        Make({IndexSpec{kKeyTypeLongInteger, 32}});
        FlushDatabaseCache(open.db, true);
        ASSERT_EQ(FileState(), kConsistencyClean);
        InsertLongs(400);
        DataAddress first = 0x7FFFFFC0;
        for (int32_t n = 0; n < 4; ++n)
            first = std::min(first, CacheModifiedRecord(n));
        DataAddress firstPage = 0x7FFFFFC0;
        ForEachCachedIndexPage(
            open.db, 1,
            [](int32_t, Handle block, void* context) {
                auto* low = static_cast<DataAddress*>(context);
                *low = std::min(*low, IndexPageHead(block)->fDiskAddress);
            },
            &firstPage);
        const int64_t limit = DataAddressOffset(row.killAtRecords ? first : firstPage);
        ASSERT_GT(limit, 64);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rlimit fileSize{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            FlushDatabaseCache(open.db, true);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        EXPECT_EQ(FileState(), kConsistencyFlushing);
        open.Close();
    }
}

TEST_F(CacheFlushTest, ARecordBeingSavedIsLeftForALaterFlush) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    FlushDatabaseCache(open.db, true);
    const DataAddress address = CacheModifiedRecord(3);
    Handle block = FindCachedRecordImage(open.db, 3, 1);
    (*block)[0] = char(kCachedImageModified | kCachedImageBeingSaved);
    FlushDatabaseCache(open.db, true);
    // No other process can finish the save: the flush ends with the cache dirty.
    EXPECT_TRUE(open.db.fDataChanged);
    EXPECT_TRUE((*FindCachedRecordImage(open.db, 3, 1))[0] & kCachedImageModified);
    (*FindCachedRecordImage(open.db, 3, 1))[0] = char(kCachedImageModified);
    FlushDatabaseCache(open.db, true);
    EXPECT_FALSE(open.db.fDataChanged);
    ReopenWithFreshCache();
    EXPECT_EQ(ReadBack(3, address), SmallImage(3));
}

TEST_F(CacheFlushTest, TheDirectoryHeaderAloneIsWrittenInTheFilesOrder) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}}, false);
    FlushDatabaseCache(open.db, true);
    ASSERT_FALSE(open.db.fDirectoryChanged);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*open.db.fDirectory), &header);
    const int64_t at = DataAddressOffset(open.db.fHeader.fTableDirectory);
    const kztest::Bytes before = kztest::ReadFileBytes(paths[0]);
    // The header's fields in host order (this build's host is little-endian), then as the file
    // of the other order must hold them: 16-bit table count, 32-bit index array address,
    // 16-bit index count, 32-bit identity stamp, 16-bit sort order, three 32-bit words, 2 bytes
    // as they are, a 16-bit word, 12 bytes as they are.
    const kztest::Bytes host =
        kztest::Hex("0100 40010000 0200 04030201 0500 0a090807 0e0d0c0b 1211100f 1314 1615"
                    " 1718191a1b1c1d1e1f202122");
    const kztest::Bytes file =
        kztest::Hex("0001 00000140 0002 01020304 0005 0708090a 0b0c0d0e 0f101112 1314 1516"
                    " 1718191a1b1c1d1e1f202122");
    ASSERT_EQ(host.size(), size_t(kTableDirectoryHeaderSize));
    // Keep the context's real table count, index array address and index count (the flush
    // uses them).
    kztest::Bytes inMemory = host;
    std::memcpy(inMemory.data(), *open.db.fDirectory, 8);
    kztest::Bytes expected = file;
    expected[0] = uint8_t(header.fTableCount >> 8);
    expected[1] = uint8_t(header.fTableCount);
    for (int i = 0; i < 4; ++i)
        expected[size_t(2 + i)] = uint8_t(uint32_t(header.fIndexTable) >> (24 - 8 * i));
    expected[6] = uint8_t(header.fIndexCount >> 8);
    expected[7] = uint8_t(header.fIndexCount);
    std::memcpy(*open.db.fDirectory, inMemory.data(), inMemory.size());
    open.db.fDataChanged = true;
    FlushDatabaseCache(open.db, true);
    ASSERT_EQ(open.db.fFlush.fError, noErr);
    const kztest::Bytes after = kztest::ReadFileBytes(paths[0]);
    ASSERT_GE(after.size(), size_t(at + 42 + 32));
    EXPECT_EQ(kztest::Bytes(after.begin() + at, after.begin() + at + 42), expected);
    // The entries after the header are not rewritten.
    EXPECT_EQ(kztest::Bytes(after.begin() + at + 42, after.begin() + at + 42 + 32),
              kztest::Bytes(before.begin() + at + 42, before.begin() + at + 42 + 32));
    // The memory keeps its host order.
    EXPECT_EQ(0, std::memcmp(*open.db.fDirectory, inMemory.data(), inMemory.size()));
}

TEST_F(CacheFlushTest, ContiguousWritesGoOutAsOneRunRoundedToBlocks) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    FlushDatabaseCache(open.db, true);
    VCacheWriteBuffer buffer(nullptr, open.db);
    ASSERT_EQ(buffer.Capacity(), kFlushBufferSize);
    const DataAddress a = AllocateDataSpace(open.db, 1024, 0, 0);
    ASSERT_GE(a, 0);
    const uint8_t one[3] = {1, 2, 3};
    const uint8_t two[5] = {4, 5, 6, 7, 8};
    ASSERT_EQ(BufferedWrite(&buffer, a, true, one, 3, two, 5), noErr);
    EXPECT_EQ(buffer.Used(), 128); // rounded to the 128-byte blocks
    ASSERT_EQ(BufferedWrite(&buffer, a + 128, true, two, 5), noErr);
    EXPECT_EQ(buffer.Used(), 256);
    EXPECT_EQ(buffer.Start(), a);
    // Not contiguous: the run goes out and a new one starts.
    ASSERT_EQ(BufferedWrite(&buffer, a + 512, true, one, 3), noErr);
    EXPECT_EQ(buffer.Start(), a + 512);
    EXPECT_EQ(buffer.Used(), 128);
    const kztest::Bytes file = kztest::ReadFileBytes(paths[0]);
    const int64_t at = DataAddressOffset(a);
    EXPECT_EQ(kztest::Bytes(file.begin() + at, file.begin() + at + 8),
              kztest::Hex("0102030405060708"));
    EXPECT_EQ(kztest::Bytes(file.begin() + at + 128, file.begin() + at + 133),
              kztest::Hex("0405060708"));
    // Unbuffered: written at once.
    ASSERT_EQ(BufferedWrite(&buffer, a + 768, false, two, 5), noErr);
    EXPECT_EQ(buffer.Used(), 0);
    const kztest::Bytes later = kztest::ReadFileBytes(paths[0]);
    EXPECT_EQ(kztest::Bytes(later.begin() + at + 512, later.begin() + at + 515),
              kztest::Hex("010203"));
    EXPECT_EQ(kztest::Bytes(later.begin() + at + 768, later.begin() + at + 773),
              kztest::Hex("0405060708"));
    // An address beyond the open segments.
    EXPECT_EQ(WriteAtDataAddress(open.db, 5, 0, one, 3), -39);
}

} // namespace
