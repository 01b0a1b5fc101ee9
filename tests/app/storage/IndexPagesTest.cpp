/*
 * Moves index pages between a real data file and the page cache and checks both sides. Golden rows
 * go from entries to file bytes, from hand-written bytes back to entries, and once more to an
 * image; crafted rows go into the file by hand and must be refused with an alert. The later tests
 * call the load, place, free and read-ahead functions directly and compare use counts, addresses
 * and read counters. Make creates the file and Begin opens the work on the index before a page is
 * loaded, while Descriptor() gives the live descriptor whose root and page count the tests also
 * set by hand. A handle from a load or a new page holds one use until ReleaseIndexPage gives it
 * back.
 */
#include "storage/internal/btree/IndexPageAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Bytes.h"
#include "IndexFixture.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/tables/SpaceAllocation.h"

using kzstoragetest::IndexSpec;
using kztest::Bytes;
using kztest::Hex;

namespace {

// PutImage bypasses the page cache, so bytes that the tree code would not build can still reach
// the loader. The helpers use EXPECT and not ASSERT because they return values, so a caller goes
// on after a failure and has to check a handle itself.
class IndexPagesTest : public kzstoragetest::IndexFixture {
protected:
    // Writes image (zero-padded to space bytes) into new space and makes it page p of index 1.
    DataAddress PutImage(int32_t p, const Bytes& image, int32_t space) {
        const DataAddress a = AllocateDataSpace(open.db, space, 0, 0);
        EXPECT_GT(a, 0);
        Bytes bytes = image;
        // The zero fill covers the rest of the space, so an image that claims more than its own
        // bytes meets zeros there and not leftovers from earlier use of the space.
        bytes.resize(size_t(space), 0);
        EXPECT_EQ(SeekDataAddress(open.db, a, 0), noErr);
        EXPECT_EQ(DataFileWrite(open.db, bytes.data(), space, open.db.fCurrentFile), noErr);
        SetIndexPageAddress(open.db, p, 1, a, space);
        EXPECT_EQ(gStorageFlag, 0);
        // A page number counts as valid only below the page count. The count is raised and never
        // lowered, so the pages may be put in any order.
        if (p >= Descriptor()->fPageCount) Descriptor()->fPageCount = p + 1;
        return a;
    }
    Bytes FileBytes(DataAddress a, int32_t count) {
        Bytes bytes(static_cast<size_t>(count));
        EXPECT_EQ(ReadDataAtAddress(open.db, bytes.data(), count, a, 0, true), noErr);
        return bytes;
    }
    Handle MakePage(int32_t* p) {
        Handle page = NewIndexPage(open.db, p);
        EXPECT_NE(page, nullptr);
        return page;
    }
};

// --- golden page images ---

struct GoldenEntry {
    int32_t fRecord;
    int32_t fChild;
    IndexKeyValue fKey;
};

// An expected page: its leftmost child, its entries in key order, and the same page as hex text in
// both byte orders. A child of -1 means that there is no page below.
struct GoldenRow {
    const char* fName;
    uint8_t fKeyType;
    int32_t fLeftChild;
    std::vector<GoldenEntry> fEntries;
    const char* fLittle; // the host's order on this build: native
    const char* fBig;    // the other order
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const GoldenRow& row, std::ostream* os) {
    *os << row.fName;
}

// An image is a 16-bit data size, a 16-bit key count, the 32-bit leftmost child, the entries, and
// one 32-bit offset per entry. An entry is record, child and key. For the long keys an entry takes
// 4 + 4 + 4 = 12 bytes, so two give a data size of 0x18 = 24 and offsets 0 and 12, and the image
// has 8 + 24 + 8 = 40 bytes. Alpha keys are a length byte and the text, filled to an even size:
// "AB" takes 4 bytes.
const GoldenRow kGoldenRows[] = {
    {"long integer keys",
     kKeyTypeLongInteger,
     -1,
     {{7, -1, kzstoragetest::LongKey(0x01020304)}, {300, -1, kzstoragetest::LongKey(-2)}},
     "18 00 02 00 FF FF FF FF"
     "07 00 00 00 FF FF FF FF 04 03 02 01"
     "2C 01 00 00 FF FF FF FF FE FF FF FF"
     "00 00 00 00 0C 00 00 00",
     "00 18 00 02 FF FF FF FF"
     "00 00 00 07 FF FF FF FF 01 02 03 04"
     "00 00 01 2C FF FF FF FF FF FF FF FE"
     "00 00 00 00 00 00 00 0C"},
    {"alpha keys of an inner page",
     kKeyTypeAlpha,
     3,
     {{5, 9, kzstoragetest::AlphaKey("AB")}, {6, 10, kzstoragetest::AlphaKey("xyz")}},
     "18 00 02 00 03 00 00 00"
     "05 00 00 00 09 00 00 00 02 41 42 00"
     "06 00 00 00 0A 00 00 00 03 78 79 7A"
     "00 00 00 00 0C 00 00 00",
     "00 18 00 02 00 00 00 03"
     "00 00 00 05 00 00 00 09 02 41 42 00"
     "00 00 00 06 00 00 00 0A 03 78 79 7A"
     "00 00 00 00 00 00 00 0C"},
    {"date keys: three words swapped",
     kKeyTypeDate,
     -1,
     {{2, -1, kzstoragetest::DateKey(31, 12, 1999)}},
     "0E 00 01 00 FF FF FF FF 02 00 00 00 FF FF FF FF 1F 00 0C 00 CF 07 00 00 00 00",
     "00 0E 00 01 FF FF FF FF 00 00 00 02 FF FF FF FF 00 1F 00 0C 07 CF 00 00 00 00"},
    {"real keys: the extended real as its bytes stand",
     kKeyTypeReal,
     -1,
     {{1, -1, kzstoragetest::RealKey(1.5)}},
     "12 00 01 00 FF FF FF FF 01 00 00 00 FF FF FF FF 3F FF C0 00 00 00 00 00 00 00 00 00 00 00",
     "00 12 00 01 FF FF FF FF 00 00 00 01 FF FF FF FF 3F FF C0 00 00 00 00 00 00 00 00 00 00 00"},
    {"64-bit keys: two words as their bytes stand",
     kKeyTypeInteger64,
     -1,
     {{3, -1, kzstoragetest::Int64Key((int64_t(1) << 32) | 2)}},
     "10 00 01 00 FF FF FF FF 03 00 00 00 FF FF FF FF 01 00 00 00 02 00 00 00 00 00 00 00",
     "00 10 00 01 FF FF FF FF 00 00 00 03 FF FF FF FF 01 00 00 00 02 00 00 00 00 00 00 00"},
};

class IndexGoldenTest : public IndexPagesTest, public ::testing::WithParamInterface<GoldenRow> {};

// Each row runs once per byte order, with a file made anew for it. The page is first built through
// the cache and compared with the golden bytes, then the golden bytes are written over it and
// loaded, so a mistake made alike in writing and reading cannot cancel itself out.
TEST_P(IndexGoldenTest, PagesAreWrittenAndReadInBothOrders) {
    const GoldenRow& row = GetParam();
    for (bool native : {true, false}) {
        SCOPED_TRACE(std::string(row.fName) + (native ? ", native" : ", other order"));
        const Bytes golden = Hex(native ? row.fLittle : row.fBig);
        Make({IndexSpec{row.fKeyType, 32}}, native);
        ASSERT_TRUE(Begin());
        int32_t p = -1;
        Handle page = MakePage(&p);
        ASSERT_NE(page, nullptr);
        IndexPageHead(page)->fLeftChild = row.fLeftChild;
        for (const GoldenEntry& e : row.fEntries) {
            IndexKeyRecord r;
            MakeIndexKeyRecord(e.fKey, e.fRecord, e.fChild, &r);
            ASSERT_TRUE(AppendIndexEntry(page, r));
        }
        // Placing gives the page its space in the file, which is why the address can be asked for
        // below. It does not give up the handle, so the release follows separately.
        PlaceIndexPage(open.db, p, page);
        ReleaseIndexPage(&page);
        Descriptor()->fRoot = p;
        // Written as the flush writes it.
        ASSERT_EQ(kzstoragetest::WriteIndexPages(open.db), noErr);
        int32_t space = 0;
        const DataAddress a = GetIndexPageAddress(open.db, p, 1, &space);
        EXPECT_EQ(space, kIndexPageBlock);
        // Compared as hex text, so that a mismatch shows the differing bytes in the layout of the
        // rows.
        EXPECT_EQ(kztest::ToHex(FileBytes(a, int32_t(golden.size()))), kztest::ToHex(golden));
        // Read back from the hand-written bytes, through a fresh cache.
        std::vector<uint8_t> padded = golden;
        // The whole block is replaced, zeros included, so nothing that the flush wrote is left for
        // the load to find.
        padded.resize(kIndexPageBlock, 0);
        ASSERT_EQ(SeekDataAddress(open.db, a, 0), noErr);
        ASSERT_EQ(DataFileWrite(open.db, padded.data(), kIndexPageBlock, open.db.fCurrentFile),
                  noErr);
        // The inner alpha page names children 9 and 10, and a child at or above the page count is
        // refused, so the count has to be at least 11 although one page exists. It is set again
        // after the reopen so that the load sees 11 whatever the descriptor holds by then.
        Descriptor()->fPageCount = 11;
        Reopen();
        Descriptor()->fPageCount = 11;
        ASSERT_TRUE(Begin());
        page = LoadIndexPage(open.db, p);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(IndexPageHead(page)->fLeftChild, row.fLeftChild);
        // The disk size counts the head, entries and offsets but not the zero fill: 40 for the
        // long keys, in a space of 512.
        EXPECT_EQ(IndexPageHead(page)->fDiskSize, int16_t(golden.size()));
        EXPECT_EQ(IndexPageHead(page)->fDiskAddress, a);
        ASSERT_EQ(IndexPageHead(page)->fKeyCount, int16_t(row.fEntries.size()));
        for (size_t i = 0; i < row.fEntries.size(); ++i) {
            IndexKeyRecord r;
            // Entries are numbered from 1, the rows from 0.
            GetIndexEntry(page, int32_t(i + 1), &r);
            EXPECT_EQ(r.fRecord, row.fEntries[i].fRecord);
            EXPECT_EQ(r.fChild, row.fEntries[i].fChild);
            EXPECT_EQ(CompareKeyWithEntry(row.fEntries[i].fKey, r, r.fRecord, true), kKeyEqual);
        }
        // The same entries read straight from the hand-written image, without a page.
        ASSERT_EQ(CheckIndexPageImage(golden.data(), int32_t(golden.size()), native, row.fKeyType,
                                      64, 11, kIndexPageBlock),
                  noErr);
        // The check above runs first because this reader works on the bare bytes. Its 64 is the
        // largest key count, twice the half page size of 32, and its 11 is the page count that
        // bounds the children.
        for (size_t i = 0; i < row.fEntries.size(); ++i) {
            IndexKeyRecord r;
            GetIndexImageEntry(golden.data(), native, row.fKeyType, int32_t(i + 1), &r);
            EXPECT_EQ(r.fRecord, row.fEntries[i].fRecord);
            EXPECT_EQ(r.fChild, row.fEntries[i].fChild);
            EXPECT_EQ(CompareKeyWithEntry(row.fEntries[i].fKey, r, r.fRecord, true), kKeyEqual);
        }
        // And written again to the same bytes.
        Bytes image(golden.size());
        StoreIndexPageImage(page, native, image.data());
        EXPECT_EQ(kztest::ToHex(image), kztest::ToHex(golden));
        ReleaseIndexPage(&page);
        End();
        EXPECT_TRUE(alerts.fAlerts.empty());
        // Closed here because the next byte order calls Make for a new file.
        open.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, IndexGoldenTest, ::testing::ValuesIn(kGoldenRows));

// The two byte strings differ only in the 32-bit and 16-bit numbers. The key type (09 00) and the
// half page size (00 7F, read as 127) stand alike in both, so a reader that swapped them as words
// would fail here.
TEST(IndexDescriptorGoldenTest, DescriptorsAreReadAndWrittenInBothOrders) {
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    const Bytes little = Hex("05 00 00 00  02 00 00 00  FF FF FF FF  09 00  40 12 00 00"
                             "00 00 00 00  00 00 00 00  00 7F  03 00 01 00 02 00"
                             "04 00 07 00 00 00 00 00 00 00");
    const Bytes big = Hex("00 00 00 05  00 00 00 02  FF FF FF FF  09 00  00 00 12 40"
                          "00 00 00 00  00 00 00 00  00 7F  00 03 00 01 00 02"
                          "00 04 00 07 00 00 00 00 00 00");
    for (bool native : {true, false}) {
        const Bytes& bytes = native ? little : big;
        IndexDescriptor d{};
        ASSERT_EQ(ReadIndexDescriptorBytes(bytes.data(), native, &d), noErr);
        EXPECT_EQ(d.fPageCount, 5);
        EXPECT_EQ(d.fRoot, 2);
        EXPECT_EQ(d.fFreeHead, -1);
        EXPECT_EQ(d.fKeyType, 9);
        EXPECT_EQ(int32_t{d.fDirectory}, 0x1240);
        EXPECT_EQ(d.fHalfPageSize, 127);
        EXPECT_EQ(d.fFirstField, 3);
        EXPECT_EQ(d.fTable, 1);
        EXPECT_EQ(d.fDepth, 2);
        EXPECT_EQ(d.fPath[0], 4);
        EXPECT_EQ(d.fPath[1], 7);
        Bytes out(kIndexDescriptorSize);
        ASSERT_EQ(WriteIndexDescriptorBytes(d, native, out.data()), noErr);
        // The write has to give back every byte, also the zero ones that no expectation above
        // names.
        EXPECT_EQ(kztest::ToHex(out), kztest::ToHex(bytes));
    }
}

// --- pages from the file are checked before use ---

struct CraftedRow {
    // A page image that breaks one rule, given in little-endian bytes, and the key type of the
    // index it is put into.
    const char* fName;
    uint8_t fKeyType;
    const char* fImage;
    // The image does not fit a page of 512 bytes: the read-ahead declines it and the single
    // read refuses it, so one space tries both.
    bool fTooLargeForItsSpace = false;
};

void PrintTo(const CraftedRow& row, std::ostream* os) {
    *os << row.fName;
}

// The rows break one rule each where the numbers allow it. The count 0x41 is 65, one above 2 x 32.
// The large image claims 8 + 600 + 50 x 4 = 808 bytes in a space of 512. A data size of 0x14 = 20
// cannot hold two long entries of 12 bytes. The alpha length 0x51 is 81. A length of 5 needs 8 + 1
// + 5 = 14 bytes where the data size says 12.
const CraftedRow kCraftedRows[] = {
    {"a key count below 0", kKeyTypeLongInteger, "00 00 FF FF FF FF FF FF"},
    {"a key count of 2N + 1", kKeyTypeLongInteger, "00 00 41 00 FF FF FF FF"},
    {"a negative data size", kKeyTypeLongInteger, "00 80 00 00 FF FF FF FF"},
    {"an image larger than its space", kKeyTypeLongInteger, "58 02 32 00 FF FF FF FF", true},
    {"a data size that is not n x the entry size", kKeyTypeLongInteger,
     "14 00 02 00 FF FF FF FF 01 00 00 00 FF FF FF FF 01 00 00 00 02 00 00 00 FF FF FF FF"
     "00 00 00 00 0C 00 00 00"},
    {"a leftmost child at the page count", kKeyTypeLongInteger,
     "0C 00 01 00 01 00 00 00 01 00 00 00 FF FF FF FF 01 00 00 00 00 00 00 00"},
    {"an entry's child below -1", kKeyTypeLongInteger,
     "0C 00 01 00 FF FF FF FF 01 00 00 00 FB FF FF FF 01 00 00 00 00 00 00 00"},
    {"an alpha offset that is not the first entry's place", kKeyTypeAlpha,
     "0C 00 01 00 FF FF FF FF 01 00 00 00 FF FF FF FF 02 41 42 00 02 00 00 00"},
    {"alpha offsets that do not follow the entries", kKeyTypeAlpha,
     "18 00 02 00 FF FF FF FF 01 00 00 00 FF FF FF FF 02 41 42 00"
     "02 00 00 00 FF FF FF FF 02 43 44 00 00 00 00 00 0E 00 00 00"},
    {"an alpha length above 80", kKeyTypeAlpha,
     "0C 00 01 00 FF FF FF FF 01 00 00 00 FF FF FF FF 51 41 42 00 00 00 00 00"},
    {"an alpha entry past the data size", kKeyTypeAlpha,
     "0C 00 01 00 FF FF FF FF 01 00 00 00 FF FF FF FF 05 41 42 43 00 00 00 00"},
    {"alpha entries that end before the data size", kKeyTypeAlpha,
     "0E 00 01 00 FF FF FF FF 01 00 00 00 FF FF FF FF 02 41 42 00 00 00 00 00 00 00"},
    {"an alpha data size too small for an entry's head", kKeyTypeAlpha,
     "06 00 01 00 FF FF FF FF 01 00 00 00 FF FF 00 00 00 00"},
};

class IndexCraftedTest : public IndexPagesTest, public ::testing::WithParamInterface<CraftedRow> {};

TEST_P(IndexCraftedTest, APageThatBreaksARuleIsRefusedOnceWithoutReadingPastIt) {
    const CraftedRow& row = GetParam();
    // Read ahead (a page of 512 bytes), and alone (a space the read-ahead buffer cannot hold).
    for (int32_t space : {kIndexPageBlock, kReadAheadBufferSize}) {
        // The larger space would hold the 808 bytes, so this row would no longer break its rule
        // there.
        if (row.fTooLargeForItsSpace && space != kIndexPageBlock) continue;
        SCOPED_TRACE(std::string(row.fName) + ", space " + std::to_string(space));
        Make({IndexSpec{row.fKeyType, 32}});
        PutImage(0, Hex(row.fImage), space);
        // With a single page put, 0 is the only valid child number. The row whose leftmost child
        // is 1 depends on this.
        ASSERT_EQ(Descriptor()->fPageCount, 1);
        Descriptor()->fRoot = 0;
        ASSERT_TRUE(Begin());
        // Cleared so that the counts below belong to the load alone.
        alerts.fAlerts.clear();
        Handle page = LoadIndexPage(open.db, 0);
        EXPECT_EQ(page, nullptr);
        EXPECT_EQ(alerts.CountOf(kErrIndexPageDamaged), 1);
        EXPECT_EQ(alerts.fAlerts.size(), size_t(1));
        EXPECT_TRUE(gIndexProcessState.fReported);
        // A refused page must not stay in the cache, or a later load would find it there and use
        // it without a check.
        EXPECT_EQ(FindCachedIndexPage(open.db, 0, 1, false), nullptr);
        // The tree code stops at it: nothing changes, one alert more.
        const int32_t root = Descriptor()->fRoot;
        // The key has to be of the index's own type, so that the damaged root is what stops the
        // insert. As the page was not cached, it is read and refused a second time, which makes
        // the second alert.
        IndexInsertKey(open.db,
                       row.fKeyType == kKeyTypeAlpha ? kzstoragetest::AlphaKey("Q")
                                                     : kzstoragetest::LongKey(1),
                       1);
        EXPECT_EQ(Descriptor()->fRoot, root);
        EXPECT_EQ(Descriptor()->fPageCount, 1);
        EXPECT_EQ(alerts.CountOf(kErrIndexPageDamaged), 2);
        End();
        open.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, IndexCraftedTest, ::testing::ValuesIn(kCraftedRows));

// An inner page of long keys with one entry whose links are leftmost and right.
Bytes InnerPage(int32_t leftmost, int32_t right) {
    // A data size of 12 and one key. The loop then adds the leftmost child, record 5, the right
    // child and the key 5, and the last four zeros are the offset of the only entry, which makes
    // 24 bytes in all.
    Bytes b = Hex("0C 00 01 00");
    // Low byte first, like the crafted rows. The cast to unsigned makes -1 come out as FF FF FF
    // FF.
    for (int32_t v : {leftmost, 5, right, 5})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        b.push_back(0);
    return b;
}

// Each page is valid by itself, with its children below the page count, so the load accepts it and
// only the descent can notice the fault in the links.
TEST_F(IndexPagesTest, ADescentThroughAPageTwiceOrDeeperThanTwelveLevelsIsRefused) {
    struct Case {
        const char* fName;
        int32_t fPages;
        // The links of page p.
        int32_t (*fNext)(int32_t p, int32_t pages);
    };
    // The first case goes 0, 1, 0 and so on, the second stays at 0, and the third goes from 0 down
    // to 12, where the last page has no child: thirteen levels without a repeat.
    const Case cases[] = {
        {"a page that links to its parent", 2, [](int32_t p, int32_t) { return 1 - p; }},
        {"a page that links to itself", 1, [](int32_t p, int32_t) { return p; }},
        {"thirteen levels", 13,
         [](int32_t p, int32_t pages) { return p + 1 < pages ? p + 1 : -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        Make({IndexSpec{kKeyTypeLongInteger, 32}});
        // All pages are put before the descent starts, because page p may name page p + 1, which
        // lies past the page count until it is put.
        for (int32_t p = 0; p < c.fPages; ++p) {
            const int32_t next = c.fNext(p, c.fPages);
            PutImage(p, InnerPage(next, next), kIndexPageBlock);
        }
        Descriptor()->fRoot = 0;
        ASSERT_TRUE(Begin());
        alerts.fAlerts.clear();
        // Key 1 lies below the entry's key 5 and takes the leftmost link, key 9 lies above it and
        // takes the right one. Both links name the same page, so both steps run into the same
        // refusal and add one alert each.
        for (int32_t step = 0; step < 2; ++step) {
            if (step == 0)
                IndexInsertKey(open.db, kzstoragetest::LongKey(1), 1);
            else
                IndexDeleteKey(open.db, kzstoragetest::LongKey(9), 1);
            EXPECT_TRUE(gIndexProcessState.fReported);
            EXPECT_EQ(alerts.CountOf(kErrIndexPageDamaged), step + 1);
        }
        // An unchanged count shows that the stopped insert took no new page.
        EXPECT_EQ(Descriptor()->fPageCount, c.fPages);
        IndexTreeRuleBreak found;
        EXPECT_FALSE(CheckIndexTree(open.db, IndexTreeCheck{}, &found));
        End();
        open.Close();
    }
}

TEST_F(IndexPagesTest, APageWithoutAddressIsRefused) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    // Address 0 with size 0 is a page number that is in range but has no space in the file.
    SetIndexPageAddress(open.db, 0, 1, 0, 0);
    Descriptor()->fPageCount = 1;
    ASSERT_TRUE(Begin());
    EXPECT_EQ(LoadIndexPage(open.db, 0), nullptr);
    EXPECT_EQ(alerts.CountOf(kErrIndexPageNoAddress), 1);
    // A number past the page count: the page-address lookup alerts, the load adds nothing.
    alerts.fAlerts.clear();
    EXPECT_EQ(LoadIndexPage(open.db, 5), nullptr);
    EXPECT_EQ(alerts.fAlerts.size(), size_t(1));
    EXPECT_TRUE(gIndexProcessState.fReported);
}

// --- loading, placing, new pages ---

TEST_F(IndexPagesTest, ACachedPageIsLoadedWithoutReadingAndNeedsOneReleasePerLoad) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    IndexInsertKey(open.db, kzstoragetest::LongKey(1), 1);
    End();
    // The reopen empties the page cache, so that the first load below has to read from the file.
    Reopen();
    ASSERT_TRUE(Begin());
    Handle a = LoadIndexPage(open.db, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(open.db.fStatistics.fIndexPageReads, 1u);
    Handle b = LoadIndexPage(open.db, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(open.db.fStatistics.fIndexPageReads, 1u);
    EXPECT_EQ(IndexPageHead(a)->fUseCount, 2);
    ReleaseIndexPage(&b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(IndexPageHead(a)->fUseCount, 1);
    // ReleaseIndexPage sets the caller's handle to null, so a copy is kept to look at the page.
    // With a use count of 0 the page still stays in the cache under the same handle.
    Handle keep = a;
    ReleaseIndexPage(&a);
    EXPECT_EQ(IndexPageHead(keep)->fUseCount, 0);
    EXPECT_EQ(FindCachedIndexPage(open.db, 0, 1, false), keep);
}

// A page of n long keys takes 8 + 16n bytes, an entry of 12 and an offset of 4 for each key. It
// keeps its place while its number of 512-byte blocks is the same: 18 keys take 296 bytes and 31
// take 504, both one block, while 32 take 520 and need two.
TEST_F(IndexPagesTest, APageMovesWhenItsBlockCountChanges) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    int32_t p = -1;
    Handle page = MakePage(&p);
    // The current key count is also the next key, so the keys rise and appending keeps them in
    // order. An ASSERT in here leaves only the lambda, not the test.
    const auto fill = [&](int32_t count) {
        while (IndexPageHead(page)->fKeyCount < count) {
            IndexKeyRecord r;
            MakeIndexKeyRecord(kzstoragetest::LongKey(IndexPageHead(page)->fKeyCount), 1, -1, &r);
            ASSERT_TRUE(AppendIndexEntry(page, r));
        }
        PlaceIndexPage(open.db, p, page);
    };
    fill(18);
    int32_t space = 0;
    const DataAddress first = GetIndexPageAddress(open.db, p, 1, &space);
    EXPECT_EQ(IndexPageHead(page)->fDiskSize, 8 + 18 * 16);
    fill(31);
    EXPECT_EQ(IndexPageHead(page)->fDiskSize, 504);
    EXPECT_EQ(GetIndexPageAddress(open.db, p, 1, &space), first);
    EXPECT_EQ(space, 512);
    fill(32);
    EXPECT_EQ(IndexPageHead(page)->fDiskSize, 520);
    const DataAddress moved = GetIndexPageAddress(open.db, p, 1, &space);
    EXPECT_NE(moved, first);
    EXPECT_EQ(space, 1024);
    EXPECT_EQ(IndexPageHead(page)->fDiskAddress, moved);
    // The old block goes back to the free space once the page has moved, and the new range is
    // taken.
    EXPECT_TRUE(IsRangeFree(open.db, first, 512));
    EXPECT_FALSE(IsRangeFree(open.db, moved, 1024));
    // Placing turns the changed mark into a pending flush: the space is settled, the bytes are
    // still to be written.
    EXPECT_TRUE(IndexPageHead(page)->fFlushPending);
    EXPECT_FALSE(IndexPageHead(page)->fChanged);
    ReleaseIndexPage(&page);
    Descriptor()->fRoot = p;
    EXPECT_TRUE(TreeHolds());
}

// A free page keeps the link to the next free page in its address slot, as the negative page
// number. Page 3 is freed first and ends the chain, page 1 is freed after it, so its slot holds -3
// and it becomes the head. New pages take 1, then 3, then the next unused number 4.
TEST_F(IndexPagesTest, NewPagesTakeTheFreeChainsHeadThenThePageCount) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    // Two free pages: 1 at the head, then 3.
    std::vector<Handle> pages;
    for (int32_t i = 0; i < 4; ++i) {
        int32_t p = -1;
        pages.push_back(MakePage(&p));
        EXPECT_EQ(p, i);
        PlaceIndexPage(open.db, p, pages.back());
    }
    EXPECT_EQ(Descriptor()->fPageCount, 4);
    FreeIndexPage(open.db, 3, &pages[3]);
    FreeIndexPage(open.db, 1, &pages[1]);
    EXPECT_EQ(Descriptor()->fFreeHead, 1);
    int32_t size = -1;
    EXPECT_EQ(GetIndexPageAddress(open.db, 1, 1, &size), -3);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetIndexPageAddress(open.db, 3, 1, &size), kFreePageChainEnd);
    int32_t p = -1;
    Handle a = MakePage(&p);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(Descriptor()->fFreeHead, 3);
    Handle b = MakePage(&p);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(Descriptor()->fFreeHead, -1);
    Handle c = MakePage(&p);
    EXPECT_EQ(p, 4);
    EXPECT_EQ(Descriptor()->fPageCount, 5);
    // Pages 1 and 3 went to FreeIndexPage and came back as a and b, so only 0 and 2 are still held
    // from the first loop.
    for (Handle* h : {&a, &b, &c, &pages[0], &pages[2]})
        ReleaseIndexPage(h);
    // A head that names a page in use is damaged, not reused.
    Descriptor()->fFreeHead = 2;
    alerts.fAlerts.clear();
    EXPECT_EQ(NewIndexPage(open.db, &p), nullptr);
    EXPECT_EQ(alerts.CountOf(kErrDamagedIndexAddress), 1);
    // The refusal must change neither the chain nor the page count.
    EXPECT_EQ(Descriptor()->fFreeHead, 2);
    EXPECT_EQ(Descriptor()->fPageCount, 5);
}

TEST_F(IndexPagesTest, ReadAheadReadsContiguousPagesInOneReadUpwardsAndDownwards) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    // Pages 1 to 9 lie one after another (page 0 is followed by the first address page).
    std::vector<DataAddress> addresses;
    for (int32_t i = 0; i < 10; ++i) {
        int32_t p = -1;
        Handle page = MakePage(&p);
        IndexKeyRecord r;
        // Page i holds one entry with record i, so a load further down can tell that it got the
        // right page out of a shared read.
        MakeIndexKeyRecord(kzstoragetest::LongKey(i), i, -1, &r);
        ASSERT_TRUE(AppendIndexEntry(page, r));
        PlaceIndexPage(open.db, p, page);
        ReleaseIndexPage(&page);
        addresses.push_back(GetIndexPageAddress(open.db, p, 1, nullptr));
    }
    // The read counts below depend on this layout, so it is asserted first: pages 1 to 9 without
    // gaps, and a gap between 0 and 1.
    for (int32_t i = 2; i < 10; ++i)
        ASSERT_EQ(addresses[size_t(i)], addresses[size_t(i - 1)] + 512);
    ASSERT_NE(addresses[1], addresses[0] + 512);
    Reopen();
    ASSERT_TRUE(Begin());
    Handle page = LoadIndexPage(open.db, 4);
    ASSERT_NE(page, nullptr);
    ReleaseIndexPage(&page);
    EXPECT_EQ(open.db.fStatistics.fIndexPageReads, 1u);
    EXPECT_EQ(open.db.fStatistics.fIndexPagesRead, 6u); // 4 to 9
    for (int32_t p = 5; p < 10; ++p) {
        page = LoadIndexPage(open.db, p);
        ASSERT_NE(page, nullptr);
        IndexKeyRecord r;
        GetIndexEntry(page, 1, &r);
        EXPECT_EQ(r.fRecord, p);
        ReleaseIndexPage(&page);
    }
    // Still one read: pages 5 to 9 came out of the cache, filled by the load of page 4.
    EXPECT_EQ(open.db.fStatistics.fIndexPageReads, 1u);
    End();
    Reopen();
    ASSERT_TRUE(Begin());
    // With the downward mark the read also takes in pages below the wanted one. Page 0 stays out
    // because its block does not adjoin page 1.
    gIndexProcessState.fReadAheadDown = 1;
    page = LoadIndexPage(open.db, 6);
    ASSERT_NE(page, nullptr);
    ReleaseIndexPage(&page);
    EXPECT_EQ(open.db.fStatistics.fIndexPageReads, 1u);
    EXPECT_EQ(open.db.fStatistics.fIndexPagesRead, 9u); // 1 to 9
    for (int32_t p = 1; p < 10; ++p)
        EXPECT_NE(FindCachedIndexPage(open.db, p, 1, false), nullptr) << p;
    EXPECT_EQ(FindCachedIndexPage(open.db, 0, 1, false), nullptr);
    // A table whose state refuses read-ahead reads the wanted page alone.
    End();
    Reopen();
    struct NoReadAhead final : IIndexTableServices {
        bool TableAllowsReadAhead(int16_t) override { return false; }
    } refusing;
    SetIndexTableServices(&refusing);
    ASSERT_TRUE(Begin());
    page = LoadIndexPage(open.db, 4);
    ReleaseIndexPage(&page);
    EXPECT_EQ(open.db.fStatistics.fIndexPagesRead, 1u);
    End();
    // Taken back before refusing goes out of scope, since the index code would otherwise keep a
    // pointer to a dead object.
    SetIndexTableServices(nullptr);
}

// 40 keys fit one page under either size, 2 x 20 = 40 or 2 x 32 = 64, so the page written before
// stays within the rules after the size is raised at opening.
TEST_F(IndexPagesTest, AStoredHalfPageSizeBelow32IsRaisedAndOlderPagesStayValid) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    for (int32_t k = 0; k < 40; ++k)
        IndexInsertKey(open.db, kzstoragetest::LongKey(k), k);
    End();
    // The descriptor as a file holds it with N = 20.
    Descriptor()->fHalfPageSize = 20;
    Reopen();
    EXPECT_EQ(Descriptor()->fHalfPageSize, 32);
    ASSERT_TRUE(Begin());
    EXPECT_EQ(Entries().size(), size_t(40));
    EXPECT_TRUE(TreeHolds());
}

// 200 keys need several pages at 64 keys at most, so pages 0, 1 and 2 exist. The change of -1
// would take 50 to 49, which is cut to 10, and 1 to 0, which is raised to 1. The held page keeps
// its 50, as its use count is not 0.
TEST_F(IndexPagesTest, AdjustingUsageTouchesOnlyIdlePagesWithinOneToTen) {
    Make({IndexSpec{kKeyTypeLongInteger, 32}});
    ASSERT_TRUE(Begin());
    for (int32_t k = 0; k < 200; ++k)
        IndexInsertKey(open.db, kzstoragetest::LongKey(k), k);
    Handle held = LoadIndexPage(open.db, 0);
    IndexPageHead(held)->fUsage = 50;
    Handle idle = FindCachedIndexPage(open.db, 1, 1, false);
    IndexPageHead(idle)->fUsage = 50;
    Handle low = FindCachedIndexPage(open.db, 2, 1, false);
    IndexPageHead(low)->fUsage = 1;
    AdjustIndexPageUsage(open.db, 1, -1);
    EXPECT_EQ(IndexPageHead(held)->fUsage, 50);
    EXPECT_EQ(IndexPageHead(idle)->fUsage, 10);
    EXPECT_EQ(IndexPageHead(low)->fUsage, 1);
    ReleaseIndexPage(&held);
}

} // namespace
