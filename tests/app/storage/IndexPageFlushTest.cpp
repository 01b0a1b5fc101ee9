// The cache flush's index pages over a real data file: the pages that the tree code changed are
// written by the flush and found again in the file after a reopen, in both byte orders; a
// failing write leaves its pages marked and the next flush writes them.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <vector>

#include "IndexFixture.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheFlush.h"

using kzstoragetest::IndexSpec;

namespace {

struct PendingPage {
    int32_t fPage;
    DataAddress fAddress;
};

class IndexPageFlushTest : public kzstoragetest::IndexFixture,
                           public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        ResetCacheFlushState();
    }
    void TearDown() override {
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        ResetCacheFlushState();
        IndexFixture::TearDown();
    }
    // The pages of index 1 in the page table that await the flush.
    std::vector<PendingPage> Pending() {
        std::vector<PendingPage> out;
        ForEachCachedIndexPage(
            open.db, 1,
            [](int32_t p, Handle block, void* context) {
                if (IndexPageHead(block)->fFlushPending)
                    static_cast<std::vector<PendingPage>*>(context)->push_back(
                        {p, IndexPageHead(block)->fDiskAddress});
            },
            &out);
        return out;
    }
    // Inserts keys 0 .. count - 1 in a shuffled order (record k for key k) and gives the index
    // back.
    void Fill(int32_t count) {
        ASSERT_TRUE(Begin(1));
        for (int32_t k = 0; k < count; ++k) {
            const int32_t key = (k * 7919) % count;
            IndexInsertKey(open.db, kzstoragetest::LongKey(key), key);
        }
        End();
    }
    // Closes the files without writing anything and opens them again with empty caches.
    void ReopenUnwritten() { ASSERT_EQ(OpenDataFiles(open, paths), noErr); }
    void ExpectKeys(int32_t count, int32_t removedBelow) {
        ASSERT_TRUE(Begin(1));
        EXPECT_TRUE(TreeHolds());
        const std::vector<IndexKeyRecord> entries = Entries();
        ASSERT_EQ(int32_t(entries.size()), count - removedBelow);
        for (int32_t i = 0; i < int32_t(entries.size()); ++i) {
            EXPECT_EQ(entries[size_t(i)].fKey.fLong, removedBelow + i);
            EXPECT_EQ(entries[size_t(i)].fRecord, removedBelow + i);
        }
        End();
    }
};

TEST_P(IndexPageFlushTest, TheFlushWritesTheChangedPagesAndTheFileHoldsThemAfterAReopen) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}}, GetParam());
    constexpr int32_t kKeys = 3000;
    Fill(kKeys);
    ASSERT_GT(Pending().size(), size_t(10));
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(GetCacheFlushState().fFlushError, noErr);
    EXPECT_TRUE(Pending().empty()) << "every written page loses its mark";
    EXPECT_FALSE(open.db.fDataChanged);
    ReopenUnwritten();
    ExpectKeys(kKeys, 0);

    // Changes through the index calls after the reopen: the changed pages await the flush again.
    ASSERT_TRUE(Begin(1));
    for (int32_t k = 0; k < 200; ++k)
        IndexDeleteKey(open.db, kzstoragetest::LongKey(k), k);
    End();
    ASSERT_FALSE(Pending().empty());
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_TRUE(Pending().empty());
    ReopenUnwritten();
    ExpectKeys(kKeys, 200);
    EXPECT_TRUE(alerts.fAlerts.empty());
}

// The buffered run that holds a page fails to go out: the flush reports the error, the page
// stays marked and the cache dirty; the next flush writes it, and the file holds every key.
TEST_P(IndexPageFlushTest, AFailedPageWriteLeavesThePagesMarkedAndTheNextFlushWritesThem) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}}, GetParam());
    constexpr int32_t kKeys = 3000;
    Fill(kKeys);
    const std::vector<PendingPage> before = Pending();
    ASSERT_GT(before.size(), size_t(10));
    const PendingPage failing = before[before.size() / 2];
    ASSERT_GT(failing.fAddress, 0);
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, DataAddressOffset(failing.fAddress) + 4,
                            kzplat::kFileFaultUntilReset);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(GetCacheFlushState().fFlushError, ioErr);
    EXPECT_EQ(GetCacheFlushState().fFailedFlushes, 1u);
    EXPECT_TRUE(open.db.fDataChanged);
    const std::vector<PendingPage> after = Pending();
    bool stillMarked = false;
    for (const PendingPage& p : after)
        stillMarked = stillMarked || p.fPage == failing.fPage;
    EXPECT_TRUE(stillMarked) << "page " << failing.fPage;

    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(GetCacheFlushState().fFlushError, noErr);
    EXPECT_TRUE(Pending().empty());
    ReopenUnwritten();
    ExpectKeys(kKeys, 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, IndexPageFlushTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Native" : "OtherOrder";
                         });

} // namespace
