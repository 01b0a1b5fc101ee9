/*
 * Sets up and takes down the environment of an index test, and supplies the key makers and
 * comparisons the tests use. SetUp installs the alert and text services and creates the cache
 * region; Make then lays out a file, and Begin selects the index that Entries and TreeHolds
 * examine. TearDown undoes this in a fixed order, closing the files before the cache region goes.
 * The services are members of the fixture, so they must be uninstalled before it is destroyed.
 */
#include "IndexFixture.h"

#include <kzmac/Test.h>

#include <cctype>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"

namespace kzstoragetest {

namespace {

constexpr int32_t kCacheBytes = 64 * 1024 * 1024;

// Reads a string whose first byte is its length. Zero bytes within the text are kept, since
// nothing looks for a terminator.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// characters above 127 can be when char is signed.
std::string Folded(const std::string& s) {
    std::string f = s;
    for (char& c : f)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return f;
}

// Turns the sign of a comparison into a result byte: 0 for equal, 1 when the first is greater, 2
// when it is smaller.
uint8_t Code(int c) {
    return c == 0 ? 0 : c > 0 ? 1 : 2;
}

} // namespace

// Like the other alert methods, notes the index that is current at the moment of the alert and
// then sets the engine error, so that code testing the error after an alert finds it.
void RecordingIndexAlerts::ErrorAlertOS(int16_t context, OSErr err) {
    fAlerts.push_back({"os", context, err, CurrentIndexNumber()});
    SetEngineError(err);
}
void RecordingIndexAlerts::ErrorAlertDatabase(int16_t context, OSErr err, int16_t, int32_t) {
    fAlerts.push_back({"database", context, err, CurrentIndexNumber()});
    SetEngineError(err);
}
void RecordingIndexAlerts::ErrorAlertRecordAction(int16_t context, OSErr err, int16_t, int32_t) {
    fAlerts.push_back({"record", context, err, CurrentIndexNumber()});
    SetEngineError(err);
}
void RecordingIndexAlerts::ErrorAlertIndexPage(int16_t context, OSErr err, bool) {
    fAlerts.push_back({"index page", context, err, CurrentIndexNumber()});
    SetEngineError(err);
}
// Matches on the error alone, whatever the kind, context or index of the alert.
int32_t RecordingIndexAlerts::CountOf(OSErr err) const {
    int32_t n = 0;
    for (const RecordedAlert& a : fAlerts)
        if (a.fErr == err) ++n;
    return n;
}

// The byte comparison only breaks ties, so 0 means identical strings. "ab" and "AB" fold alike,
// and then "a" (97) is greater than "A" (65).
int CompareFolded(const std::string& a, const std::string& b) {
    const int folded = Folded(a).compare(Folded(b));
    if (folded != 0) return folded;
    return a.compare(b);
}

// The mode is ignored; every mode gives the same order.
uint8_t CaseFoldingText::CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t) {
    return Code(CompareFolded(Text(a), Text(b)));
}

// Leaves out the tie-break of CompareFolded, so "ab" and "AB" are equal here while CompareKeyTexts
// tells them apart.
uint8_t CaseFoldingText::CompareNameStrings(const uint8_t* a, const uint8_t* b) {
    return Code(Folded(Text(a)).compare(Folded(Text(b))));
}

IndexKeyValue LongKey(int32_t v) {
    IndexKeyValue k{};
    k.fType = kKeyTypeLongInteger;
    k.fKey.fLong = v;
    return k;
}
IndexKeyValue IntegerKey(int16_t v) {
    IndexKeyValue k{};
    k.fType = kKeyTypeInteger;
    k.fKey.fShort = v;
    return k;
}
// Shares fLong with the long-integer key; only fType tells the two apart. Boolean and integer keys
// share fShort in the same way.
IndexKeyValue TimeKey(int32_t v) {
    IndexKeyValue k{};
    k.fType = kKeyTypeTime;
    k.fKey.fLong = v;
    return k;
}
IndexKeyValue BooleanKey(int16_t v) {
    IndexKeyValue k{};
    k.fType = kKeyTypeBoolean;
    k.fKey.fShort = v;
    return k;
}
IndexKeyValue RealKey(double v) {
    IndexKeyValue k{};
    k.fType = kKeyTypeReal;
    k.fKey.fReal = v;
    return k;
}
IndexKeyValue DateKey(int16_t day, int16_t month, int16_t year) {
    IndexKeyValue k{};
    k.fType = kKeyTypeDate;
    k.fKey.fDate = DateRecord{day, month, year};
    return k;
}
IndexKeyValue Int64Key(int64_t v) {
    IndexKeyValue k{};
    k.fType = kKeyTypeInteger64;
    SetIndexKeyInteger64(&k.fKey, v);
    return k;
}
// Text longer than kIndexAlphaKeyMax is cut without notice, so two long texts with the same
// beginning give the same key.
IndexKeyValue AlphaKey(const std::string& text) {
    IndexKeyValue k{};
    k.fType = kKeyTypeAlpha;
    const size_t n = std::min<size_t>(text.size(), kIndexAlphaKeyMax);
    k.fKey.fAlpha[0] = static_cast<uint8_t>(n);
    std::memcpy(k.fKey.fAlpha + 1, text.data(), n);
    return k;
}
std::string AlphaOf(const IndexKeyRecord& r) {
    return Text(r.fKey.fAlpha);
}

// When an ASSERT fails here, the test body is skipped but TearDown still runs, so TearDown has to
// cope with a region that was never made.
void IndexFixture::SetUp() {
    ResetDefaultStorageLocks();
    ResetStorageProcessState();
    SetStorageAlertServices(&alerts);
    SetIndexTextServices(&text);
    folder = std::make_unique<kztest::TempFolder>("index");
    ASSERT_TRUE(LoadInstalledTemplates());
    region = std::make_unique<CacheRegion>(kCacheBytes);
    ASSERT_TRUE(region->Ok());
}

void IndexFixture::TearDown() {
    // Private mode and the transaction trees are cleared first, so a test that stopped halfway
    // leaves nothing of them to the next one.
    SetIndexPrivateMode(false);
    DisposeTransactionIndexTrees();
    gInTransaction = 0;
    End();
    open.Close();
    DisposeReadAheadBuffer();
    region.reset();
    SetIndexTextServices(nullptr);
    // SetUp does not install table or process services, but a test may, so they are cleared here
    // as well.
    SetIndexTableServices(nullptr);
    SetStorageAlertServices(nullptr);
    SetStorageProcessServices(nullptr);
    DisposeSwapTemplates();
}

// A failed ASSERT leaves only this method, not the calling test. The steps build on each other:
// the tables need the files, and the indexes need the table. The paths are kept for Reopen.
void IndexFixture::Make(const std::vector<IndexSpec>& specs, bool native) {
    paths = DataFilePaths(folder->Path(), 1);
    ASSERT_TRUE(LayOutNewFiles(open, paths, native));
    ASSERT_TRUE(AddTables(open.db, 1));
    ASSERT_TRUE(AddIndexes(open.db, specs));
}

// Ends the index access before writing back. No index is current afterwards, so a test calls Begin
// again before it looks at a tree.
void IndexFixture::Reopen() {
    End();
    ASSERT_EQ(WriteBack(open.db), noErr);
    ASSERT_EQ(OpenDataFiles(open, paths), noErr);
}

IndexDescriptor* IndexFixture::Descriptor(int16_t i) {
    return GetIndexDescriptor(open.db.fIndexDescriptors, i);
}

bool IndexFixture::Begin(int16_t i) {
    return BeginIndexAccess(open.db, i);
}

// An index number of 0 means that no access is open, which lets Reopen and TearDown call this at
// any time.
void IndexFixture::End() {
    if (CurrentIndexNumber() != 0) EndIndexAccess(open.db);
}

std::vector<IndexKeyRecord> IndexFixture::Entries(bool allowUnderfull) {
    std::vector<IndexKeyRecord> out;
    IndexTreeCheck check;
    check.fAllowUnderfull = allowUnderfull;
    // The visitor captures nothing; the result vector reaches it through fContext.
    check.fVisit = [](const IndexKeyRecord& e, void* context) {
        static_cast<std::vector<IndexKeyRecord>*>(context)->push_back(e);
    };
    check.fContext = &out;
    IndexTreeRuleBreak found;
    EXPECT_TRUE(CheckIndexTree(open.db, check, &found)) << found.fRule << ": " << found.fWhere;
    return out;
}

::testing::AssertionResult IndexFixture::TreeHolds(bool allowUnderfull) {
    // Stops at the first broken rule and reports it: first the tree, then the page addresses, then
    // the block bitmaps of the single segment Make lays out.
    IndexTreeCheck check;
    check.fAllowUnderfull = allowUnderfull;
    IndexTreeRuleBreak found;
    if (!CheckIndexTree(open.db, check, &found))
        return ::testing::AssertionFailure() << found.fRule << ": " << found.fWhere;
    AddressRuleBreak address;
    if (!CheckIndexAddressTables(open.db, CurrentIndexNumber(), &address))
        return ::testing::AssertionFailure() << address.fRule << ": " << address.fWhere;
    BitmapRuleBreak bitmap;
    if (!CheckSegmentBitmaps(open.db, 1, &bitmap))
        return ::testing::AssertionFailure() << bitmap.fRule << ": " << bitmap.fWhere;
    // A lock left held would not show in the file's structure, so it is checked separately.
    if (CountDefaultStorageLocksHeld() != 0)
        return ::testing::AssertionFailure() << "a lock bit is still held";
    return ::testing::AssertionSuccess();
}

} // namespace kzstoragetest
