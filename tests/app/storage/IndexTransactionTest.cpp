/*
 * Exercises index changes made inside a transaction, where insertions and deletions must stay out
 * of the shared B-tree and collect in two private trees per index, one of added pairs and one of
 * removed pairs. The tests fill the shared tree through the fixture, set gInTransaction, change
 * keys and then compare both sides with an expected list or a model kept in standard containers.
 * The order matters: keys inserted before gInTransaction is set land in the shared tree, later
 * ones in the private trees. The last test works one level lower, on single pages in private mode.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "IndexFixture.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheMemory.h"
#include "toolbox/core/Ref32.h"

using kzstoragetest::IndexSpec;
using kzstoragetest::LongKey;
using kztest::Bytes;

namespace {

using Pair = std::pair<int32_t, int32_t>; // key, record

// Copies the block from offset `from` to its end, so a later change to the block does not reach
// the copy. A null handle gives an empty result; `from` must not exceed the block's size.
Bytes BlockBytes(Handle h, int32_t from = 0) {
    if (!h) return {};
    const int32_t size = CacheGetHandleSize(h);
    return Bytes(reinterpret_cast<uint8_t*>(*h) + from, reinterpret_cast<uint8_t*>(*h) + size);
}

// The cached structures link their blocks by 32-bit references, which must be turned back into
// handles before they can be read.
Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

class IndexTransactionTest : public kzstoragetest::IndexFixture {
protected:
    // Everything the shared index and the allocation own, byte for byte: the descriptor, the
    // page table with every page (its usage counter aside), the page-address tables, the
    // segment's bitmap pages and page table, its end.
    std::map<std::string, Bytes> Snapshot() {
        std::map<std::string, Bytes> s;
        s["descriptor"] = Bytes(reinterpret_cast<uint8_t*>(Descriptor()),
                                reinterpret_cast<uint8_t*>(Descriptor()) + kIndexDescriptorSize);
        // The page callback captures nothing, so the map it fills travels through the context
        // pointer inside this struct.
        struct Walk {
            std::map<std::string, Bytes>* s;
        } walk{&s};
        ForEachCachedIndexPage(
            open.db, 1,
            [](int32_t p, Handle block, void* context) {
                auto& snapshot = *static_cast<Walk*>(context)->s;
                // The reference is kept as well as the bytes, so a page replaced by another block
                // with equal content still shows up as a difference.
                const uint32_t ref = ToRef32(block);
                snapshot["page table " + std::to_string(p)] =
                    Bytes(reinterpret_cast<const uint8_t*>(&ref),
                          reinterpret_cast<const uint8_t*>(&ref) + 4);
                // Starting at offset 2 leaves out the usage counter, which may change when a page
                // is merely held or released.
                snapshot["page " + std::to_string(p)] = BlockBytes(block, 2);
            },
            &walk);
        Handle directory = Ref(Descriptor()->fCachedDirectory);
        s["address directory"] = BlockBytes(directory);
        if (Handle pages = Ref(Descriptor()->fCachedPages))
            for (int32_t g = 0; g < CacheGetHandleSize(pages) / 4; ++g)
                s["address page " + std::to_string(g)] =
                    BlockBytes(Ref(reinterpret_cast<uint32_t*>(*pages)[g]));
        const DataSegment& segment = open.db.fSegments[0];
        s["bitmap page table"] = BlockBytes(segment.fBitmapPageTable);
        // The block is an array of 4-byte references, so its size divided by 4 is the number of
        // slots; a null table adds no entries.
        if (Handle loaded = segment.fLoadedPages)
            for (int32_t k = 0; k < CacheGetHandleSize(loaded) / 4; ++k)
                s["bitmap page " + std::to_string(k)] =
                    BlockBytes(Ref(reinterpret_cast<uint32_t*>(*loaded)[k]));
        // Stored lowest byte first: an end of 0x1234 becomes 34 12 00 00.
        s["segment end"] = Bytes{uint8_t(segment.fEnd), uint8_t(segment.fEnd >> 8),
                                 uint8_t(segment.fEnd >> 16), uint8_t(segment.fEnd >> 24)};
        return s;
    }

    std::vector<Pair> SharedPairs() {
        std::vector<Pair> out;
        for (const IndexKeyRecord& e : Entries())
            out.push_back({e.fKey.fLong, e.fRecord});
        return out;
    }

    // Reads the added tree when `added` is true, otherwise the removed tree, by letting the rule
    // check visit every entry. A broken rule is reported without stopping, since a fatal assertion
    // cannot be used in a function that returns a value.
    std::vector<Pair> PrivatePairs(bool added) {
        std::vector<Pair> out;
        IndexTreeCheck check;
        check.fVisit = [](const IndexKeyRecord& e, void* context) {
            static_cast<std::vector<Pair>*>(context)->push_back({e.fKey.fLong, e.fRecord});
        };
        check.fContext = &out;
        IndexTreeRuleBreak found;
        EXPECT_TRUE(CheckPrivateIndexTree(open.db, added, check, &found))
            << found.fRule << ": " << found.fWhere;
        return out;
    }

    // Ends the transaction without applying anything: the private trees are disposed of while the
    // flag is still set, then the flag is cleared.
    void Cancel() {
        DisposeTransactionIndexTrees();
        gInTransaction = 0;
    }
};

TEST_F(IndexTransactionTest, SharedStructuresStayByteIdenticalAndPrivateTreesHoldTheNetChange) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    std::multiset<Pair> shared;
    // 2000 records over 300 keys give keys 0 to 199 seven records and keys 200 to 299 six, so the
    // tree holds many equal keys told apart by record.
    for (int32_t r = 0; r < 2000; ++r) {
        IndexInsertKey(open.db, LongKey(r % 300), r);
        shared.insert({r % 300, r});
    }
    // A pair that stands twice in the shared tree.
    IndexInsertKey(open.db, LongKey(7), 7);
    shared.insert({7, 7});
    ASSERT_TRUE(TreeHolds());
    const auto before = Snapshot();
    const int32_t pageCount = Descriptor()->fPageCount;

    gInTransaction = 1;
    std::multiset<Pair> added, removed;
    // The fixed seed makes each run draw the same sequence, so the operation number printed on a
    // failure can be reproduced.
    std::mt19937 random(77);
    // Deleted pairs are never taken out of this list, so later draws also try to delete pairs that
    // are already gone.
    std::vector<Pair> candidates(shared.begin(), shared.end());
    for (int32_t op = 0; op < 6000; ++op) {
        // Out of 100 draws about 40 save, 50 delete a known pair and 10 delete a random one that
        // may never have existed.
        const uint32_t dice = random() % 100;
        if (dice < 40) {
            // A save: the pair of an existing or a temporary record.
            const int32_t record = random() % 4 == 0 ? kTemporaryRecordBase + int32_t(random() % 50)
                                                     : int32_t(random() % 2500);
            const Pair p{int32_t(random() % 300), record};
            IndexInsertKey(open.db, LongKey(p.first), p.second);
            added.insert(p);
            candidates.push_back(p);
        } else {
            // A deletion of a pair that may or may not be seen by the transaction.
            const Pair p = dice < 90 ? candidates[random() % candidates.size()]
                                     : Pair{int32_t(random() % 300), int32_t(random() % 2500)};
            IndexDeleteKey(open.db, LongKey(p.first), p.second);
            // The model takes one copy from the added pairs first, and erases by iterator because
            // erasing by value would drop all equal copies. Otherwise it records a removal while
            // shared copies remain: (7, 7) stands twice, so two deletions are recorded and a third
            // changes nothing.
            if (added.count(p) > 0)
                added.erase(added.find(p));
            else if (p.second < kTemporaryRecordBase && shared.count(p) > removed.count(p))
                removed.insert(p);
        }
        ASSERT_FALSE(gIndexProcessState.fReported) << op;
    }
    // The shared side is as it was, byte for byte.
    const auto after = Snapshot();
    // Equal sizes rule out new entries, which the loop over the old names would not notice.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        ASSERT_NE(it, after.end()) << name;
        EXPECT_EQ(it->second, bytes) << name;
    }
    EXPECT_EQ(Descriptor()->fPageCount, pageCount);
    // The private trees hold the net change.
    EXPECT_EQ(PrivatePairs(true), std::vector<Pair>(added.begin(), added.end()));
    // A multiset iterates by key, then record, and keeps repeats, so these comparisons also check
    // the order and the number of copies in the private trees.
    EXPECT_EQ(PrivatePairs(false), std::vector<Pair>(removed.begin(), removed.end()));
    // Two trees need at least one root page each, so more than two pages shows that at least one
    // of them has split.
    EXPECT_GT(CountPrivateIndexPages(1), 2);
    const TransactionIndexState* t = GetTransactionIndexState(1);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->fAddedRoot, kFirstPrivateIndexPage);
    EXPECT_GE(t->fRemovedRoot, kFirstPrivateIndexPage);
    // Nothing private in the page table.
    ForEachCachedIndexPage(
        open.db, 1,
        [](int32_t p, Handle block, void*) {
            EXPECT_LT(p, kFirstPrivateIndexPage);
            EXPECT_GE(IndexPageHead(block)->fUsage, 0);
        },
        nullptr);
    // A cancel drops the private trees and leaves the shared tree whole.
    Cancel();
    EXPECT_EQ(SharedPairs(), std::vector<Pair>(shared.begin(), shared.end()));
    EXPECT_TRUE(TreeHolds());
    EXPECT_TRUE(alerts.fAlerts.empty());
}

TEST_F(IndexTransactionTest, AnInsertionInsideATransactionLeavesTheSharedEntriesOfLiveRecords) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    for (int32_t r = 0; r < 300; ++r)
        IndexInsertKey(open.db, LongKey(r), r);
    const std::vector<Pair> shared = SharedPairs();
    gInTransaction = 1;
    // Records saved again with their keys unchanged, and one with a new key.
    for (int32_t r = 0; r < 300; r += 3)
        IndexInsertKey(open.db, LongKey(r), r);
    IndexInsertKey(open.db, LongKey(1000), 5);
    EXPECT_EQ(SharedPairs(), shared);
    // Records 0, 3, ... 297 make 100 pairs, and (1000, 5) is the last. The shared pair (5, 5)
    // stays and no removal is noted for it, as an insertion does not look for the record's old
    // key.
    EXPECT_EQ(PrivatePairs(true).size(), size_t(101));
    EXPECT_TRUE(PrivatePairs(false).empty());
    Cancel();
    EXPECT_EQ(SharedPairs(), shared);
}

TEST_F(IndexTransactionTest, ADeletionTakesFromTheAddedTreeFirst) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    IndexInsertKey(open.db, LongKey(4), 1);
    gInTransaction = 1;
    IndexInsertKey(open.db, LongKey(4), 1);
    IndexInsertKey(open.db, LongKey(9), kTemporaryRecordBase);
    // One copy from the added tree, then the shared one, then nothing more.
    for (int32_t i = 0; i < 3; ++i)
        IndexDeleteKey(open.db, LongKey(4), 1);
    // A temporary record that the added tree does not hold is not looked for elsewhere.
    IndexDeleteKey(open.db, LongKey(8), kTemporaryRecordBase);
    IndexDeleteKey(open.db, LongKey(9), kTemporaryRecordBase);
    EXPECT_TRUE(PrivatePairs(true).empty());
    EXPECT_EQ(PrivatePairs(false), (std::vector<Pair>{{4, 1}}));
    // The added tree lost its last key: its root went, its page too.
    EXPECT_EQ(GetTransactionIndexState(1)->fAddedRoot, -1);
    // The one page left is the root of the removed tree, which holds (4, 1).
    EXPECT_EQ(CountPrivateIndexPages(1), 1);
}

TEST_F(IndexTransactionTest, GrowingTheTransactionRecordsKeepsTheTreesHeld) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    gInTransaction = 1;
    ASSERT_TRUE(Begin(1));
    for (int32_t r = 0; r < 500; ++r)
        IndexInsertKey(open.db, LongKey(r), r);
    const std::vector<Pair> held = PrivatePairs(true);
    const int32_t pages = CountPrivateIndexPages(1);
    End();
    // A second index appears: the records grow when it is taken.
    Handle descriptors = open.db.fIndexDescriptors;
    // Resizing may move the block, so descriptor pointers are fetched only afterwards.
    SetHandleSize(descriptors, 2 * kIndexDescriptorSize);
    ASSERT_EQ(MemError(), noErr);
    IndexDescriptor second = *GetIndexDescriptor(descriptors, 1);
    // The copy would otherwise lead to the first index's pages and caches; these values make the
    // second index start empty.
    second.fRoot = second.fFreeHead = -1;
    second.fPageCount = 0;
    second.fCachedDirectory = second.fCachedPages = 0;
    second.fUse = 0;
    *GetIndexDescriptor(descriptors, 2) = second;
    ASSERT_TRUE(Begin(2));
    IndexInsertKey(open.db, LongKey(3), 3);
    // The first index's added tree holds (3, 3) too, so finding just this one pair here shows that
    // the trees are kept apart by index.
    EXPECT_EQ(PrivatePairs(true), (std::vector<Pair>{{3, 3}}));
    End();
    ASSERT_TRUE(Begin(1));
    EXPECT_EQ(PrivatePairs(true), held);
    EXPECT_EQ(CountPrivateIndexPages(1), pages);
    EXPECT_EQ(GetTransactionIndexState(2)->fRemovedRoot, -1);
}

TEST_F(IndexTransactionTest, PrivateModeLoadsOnlyCachedSharedPagesAndPrivateOnes) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    IndexInsertKey(open.db, LongKey(1), 1);
    End();
    Reopen();
    ASSERT_TRUE(Begin());
    SetIndexPrivateMode(true);
    // After the reopening, page 0 is not in the cache, and private mode refuses to bring it in:
    // the load gives null and raises an alert.
    EXPECT_EQ(LoadIndexPage(open.db, 0), nullptr);
    EXPECT_EQ(alerts.CountOf(kErrIndexPagePrivate), 1);
    // A number in the private range is refused the same way when no page has been made under it.
    EXPECT_EQ(LoadIndexPage(open.db, kFirstPrivateIndexPage + 3), nullptr);
    EXPECT_EQ(alerts.CountOf(kErrIndexPagePrivate), 2);
    int32_t p = -1;
    Handle page = NewIndexPage(open.db, &p);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(p, kFirstPrivateIndexPage);
    EXPECT_EQ(IndexPageHead(page)->fDiskAddress, 0);
    EXPECT_EQ(IndexPageHead(page)->fUsage, kIndexPageUsagePrivateTree);
    IndexKeyRecord r;
    MakeIndexKeyRecord(LongKey(2), 2, -1, &r);
    ASSERT_TRUE(AppendIndexEntry(page, r));
    PlaceIndexPage(open.db, p, page);
    // A private page has no disk address, so placing it must not queue it for writing.
    EXPECT_FALSE(IndexPageHead(page)->fFlushPending);
    ReleaseIndexPage(&page);
    // Loading by number after the release shows that the placed page can be found again with its
    // entry.
    page = LoadIndexPage(open.db, p);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IndexPageHead(page)->fKeyCount, 1);
    FreeIndexPage(open.db, p, &page);
    EXPECT_EQ(CountPrivateIndexPages(1), 0);
    SetIndexPrivateMode(false);
    // The one page counted is from the insertion before the reopening; the private page never
    // entered the shared count, and the refused load left page 0 uncached.
    EXPECT_EQ(Descriptor()->fPageCount, 1);
    EXPECT_EQ(FindCachedIndexPage(open.db, 0, 1, false), nullptr);
}

} // namespace
