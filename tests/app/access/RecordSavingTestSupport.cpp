/*
 * Builds a small data file with its descriptors, indexes and cache, drives record loads and saves
 * on it, and reads the results back in a form that tests can compare. Build lays out the files and
 * ends in MakeStates, after which NewRecord or Load fills a buffer, the setters change it and Save
 * writes it. The member current chooses the table these calls work on, while the image, record
 * count and sub-record helpers are tied to the first table. Index keys are compared as sorted
 * texts of key and record number, taken from the trees on one side and from the model on the
 * other.
 */
#include "RecordSavingTestSupport.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/records/RecordSaving.h"
#include "toolbox/core/Ref32.h"

namespace kzaccesstest {

namespace {

constexpr int32_t kCacheBytes = 32 * 1024 * 1024;
// The subtable's field number in the table of BuildIndexedTable. The sub-record helpers use it, so
// they work with that table's layout.
constexpr int32_t kSubtableField = 7;

// Turns a comparison's sign into the code the text services return: 0 for equal, 1 when the first
// is greater, 2 when it is less.
uint8_t Order(int c) {
    return c == 0 ? 0 : c > 0 ? 1 : 2;
}

// The first byte is the length and the characters follow, with no terminator needed.
std::string TextOf(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The key record does not say which kind of key it holds, so the caller passes the type. Integer
// and boolean share one member, as do long integer and time. An alpha "abc" of record 0 becomes
// "abc/0", a real 1.25 becomes "1.250000/0".
std::string KeyText(const IndexKeyRecord& r, uint8_t type) {
    std::string key;
    switch (type) {
    case kKeyTypeAlpha:
        key = TextOf(r.fKey.fAlpha);
        break;
    case kKeyTypeReal:
        key = std::to_string(r.fKey.fReal);
        break;
    case kKeyTypeDate:
        key = std::to_string(r.fKey.fDate.day) + "." + std::to_string(r.fKey.fDate.month) + "." +
              std::to_string(r.fKey.fDate.year);
        break;
    case kKeyTypeInteger:
    case kKeyTypeBoolean:
        key = std::to_string(r.fKey.fShort);
        break;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        key = std::to_string(r.fKey.fLong);
        break;
    case kKeyTypeInteger64:
        key = std::to_string(IndexKeyInteger64(r.fKey));
        break;
    default:
        break;
    }
    return key + "/" + std::to_string(r.fRecord);
}

std::string Entry(const std::string& key, int32_t n) {
    return key + "/" + std::to_string(n);
}

// The context passed through the tree walk: where the entries go, and the key type that KeyText
// needs to read them.
struct Collected {
    KeyList* list;
    uint8_t type;
};

void Collect(const IndexKeyRecord& r, void* context) {
    auto* c = static_cast<Collected*>(context);
    c->list->push_back(KeyText(r, c->type));
}

// Sub-record buffers form a chain through their headers, and a null result ends it.
Handle NextAll(Handle sub) {
    return FromRef32As<char*>(BufferHeader(sub)->fAllLink);
}

} // namespace

// A plain comparison of the bytes, without wildcards: "abc" against "ab@" gives 1 here, since 'c'
// is above '@'. This keeps keys that end in @ distinct in the trees.
uint8_t WildcardText::CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t) {
    return Order(TextOf(a).compare(TextOf(b)));
}

uint8_t WildcardText::CompareNameStrings(const uint8_t* a, const uint8_t* b) {
    std::string x = TextOf(a);
    std::string y = TextOf(b);
    // The @ counts as a wildcard in the second text only: "abc" against "ab@" gives 0, but "ab@"
    // against "abc" gives 2. Without a match the order is that of the text in front of the @, and
    // a lone @ matches everything.
    if (!y.empty() && y.back() == '@') {
        y.pop_back();
        if (x.compare(0, y.size(), y) == 0) return 0;
    }
    return Order(x.compare(y));
}

void SavingTest::SetUp() {
    // What loading the templates keeps for the run (the application's resource file) is no
    // leak of a test: it is in place before the base counts.
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    // The templates are released again so that the base counts do not include them. They are
    // loaded a second time below, once the base class has set up.
    DisposeSwapTemplates();
    AccessTest::SetUp();
    // No structure is open for the security manager: every group check grants.
    processes.structureOpen = false;
    ResetDefaultStorageLocks();
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    SetIndexTextServices(&text);
    region = std::make_unique<kzstoragetest::CacheRegion>(kCacheBytes);
    ASSERT_TRUE(region->Ok());
}

// Taken down from the users to what they use: private trees and states first, then the file, then
// the cache region the file's pages and handles live in.
void SavingTest::TearDown() {
    gInTransaction = 0;
    SetIndexPrivateMode(false);
    DisposeTransactionIndexTrees();
    // An index can still be open here when a test ended between the begin and the end of an
    // access.
    if (CurrentIndexNumber() != 0) EndIndexAccess(open.db);
    DropStates();
    SetOpenDataFile(nullptr);
    open.Close();
    DisposeReadAheadBuffer();
    region.reset();
    // The descriptors belong to the fixture and not to the open file, which is why FlushAndReopen
    // can put the same handles into the reopened file's table list.
    for (Handle h : {table, subtable, table2})
        if (h) DisposeHandle(h);
    table = subtable = table2 = nullptr;
    SetDeletionControlOption(false);
    SetIndexTextServices(nullptr);
    DisposeSwapTemplates();
    ResetRecordSavingState();
    AccessTest::TearDown();
}

void SavingTest::MakeStates() {
    // The descriptors must be in the table list before the states are made from it. Closing a file
    // loses these entries, so this runs again after each reopening.
    GetTableEntry(open.db.fTableList, 1)->fDescriptor = ToRef32(table);
    if (table2) GetTableEntry(open.db.fTableList, 2)->fDescriptor = ToRef32(table2);
    SetOpenDataFile(&open.db);
    states = NewProcessTableStateArray();
    ASSERT_NE(nullptr, states);
    for (int16_t t = 1; t <= tableCount; ++t) {
        // Table numbers start at 1 and the array at 0, so the state of table t is at t - 1.
        states[t - 1].set(NewProcessTableState(&open.db, t));
        ASSERT_NE(nullptr, states[t - 1].get());
    }
    gCurrentTableStates = states;
    InstallAccessStorageServices();
}

void SavingTest::DropStates() {
    // The reverse of MakeStates: the services and the global pointer go first, so nothing still
    // refers to the states when they are disposed of.
    RemoveAccessStorageServices();
    gCurrentTableStates = nullptr;
    DisposeProcessTableStates(states);
    states = nullptr;
}

// Before the call, tableCount, segmentCount and extraIndexes must have their values, and table2
// its descriptor if there is a second table, because the file is laid out from them here.
void SavingTest::Build(const std::vector<FieldSpec>& fields, int16_t fixed,
                       const std::vector<IndexedField>& indexed,
                       const std::vector<FieldSpec>& subFields, int16_t subFixed,
                       const std::vector<IndexedField>& subIndexed) {
    bool variable = false;
    bool subtables = false;
    for (const FieldSpec& f : fields) {
        variable = variable || IsVariableFieldType(f.type);
        subtables = subtables || f.type == FieldType::kSubtable;
    }
    table = MakeDescriptor(fields, fixed, 1, variable, subtables);
    std::vector<kzstoragetest::IndexSpec> specs;
    // An index number is the position of its spec, counted from 1, so the size after the push is
    // the number to store in the descriptor. The order of the calls therefore decides the numbers:
    // the table's fields, then the subtable's, then the extra indexes.
    auto index = [&](Handle d, const IndexedField& f) {
        specs.push_back({uint8_t(GetFieldType(d, f.field)), 32, 1});
        SetFieldIndexNumber(d, f.field, int16_t(specs.size()));
        SetFieldAttributes(d, f.field, uint8_t(kFieldIndexed | (f.unique ? kFieldUnique : 0)));
    };
    for (const IndexedField& f : indexed)
        index(table, f);
    if (!subFields.empty()) {
        subtable = MakeDescriptor(subFields, subFixed);
        // Every subtable field of the table gets the same descriptor.
        for (int32_t n = 1; n <= DescriptorFieldCount(table); ++n)
            if (GetFieldType(table, n) == FieldType::kSubtable)
                SetSubtableDescriptor(table, n, subtable);
        for (const IndexedField& f : subIndexed)
            index(subtable, f);
    }
    specs.insert(specs.end(), extraIndexes.begin(), extraIndexes.end());
    indexCount = int16_t(specs.size());
    // The paths are kept in the fixture because FlushAndReopen opens the same files again.
    paths = kzstoragetest::DataFilePaths(folder.Path(), segmentCount);
    ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
    ASSERT_TRUE(kzstoragetest::AddTables(open.db, tableCount));
    if (!specs.empty()) {
        ASSERT_TRUE(kzstoragetest::AddIndexes(open.db, specs));
    }
    MakeStates();
}

// Fields 1, 2, 3, 4, 5 and 8 get the indexes 1 to 6 and the sub-record's alpha gets 7.
// ExpectedIndexEntries counts on this order, so a change of the list has to be made there too. The
// name and the long integer are unique, so test values must not repeat in them.
void SavingTest::BuildIndexedTable() {
    // Offsets: alpha(20) 0 (22 bytes), real 22, date 32, long 38, 64-bit 42, subtable 50,
    // integer 58; the sub-record: alpha(10) 0 (12 bytes), integer 12.
    Build({{FieldType::kAlpha, 20, 0},
           {FieldType::kReal, 0, 22},
           {FieldType::kDate, 0, 32},
           {FieldType::kLongInteger, 0, 38},
           {FieldType::kInteger64, 0, 42},
           {FieldType::kText, 0, 0},
           {FieldType::kSubtable, 0, 50, 1},
           {FieldType::kInteger, 0, 58}},
          60, {{1, true}, {2, false}, {3, false}, {4, true}, {5, false}, {8, false}},
          {{FieldType::kAlpha, 10, 0}, {FieldType::kInteger, 0, 12}}, 14, {{1, false}});
}

void SavingTest::BuildRelatedTables(bool refuse) {
    table2 = MakeDescriptor({{FieldType::kLongInteger, 0, 0}, {FieldType::kAlpha, 10, 4}}, 16, 2);
    // The number is set by hand because Build numbers only the indexes of table and subtable.
    // Table 1 has one indexed field, so the first extra index becomes number 2, and this must
    // agree with it.
    SetFieldIndexNumber(table2, 1, 2);
    SetFieldAttributes(table2, 1, kFieldIndexed);
    // Table 2's field 1 leads to field 1 of table 1. Both words are written high byte first,
    // whatever the host's order.
    const int32_t at = FieldDescriptorOffset(1);
    (*table2)[at + kFdRelatedTable] = 0;
    (*table2)[at + kFdRelatedTable + 1] = 1;
    (*table2)[at + kFdRelatedField] = 0;
    (*table2)[at + kFdRelatedField + 1] = 1;
    SetFieldRelationFlags(table2, 1,
                          uint8_t(kRelationAutoOneToMany | kRelationDeletionControl |
                                  (refuse ? kRelationRefuseDeletion : 0)));
    // These must be set before Build, which creates that many tables and appends the extra index
    // behind table 1's own.
    tableCount = 2;
    extraIndexes = {{kKeyTypeLongInteger, 32, 2}};
    Build({{FieldType::kLongInteger, 0, 0}, {FieldType::kAlpha, 10, 4}}, 16, {{1, true}}, {});
    // This has to wait until after Build, which makes the descriptor of table 1.
    SetFieldRelationFlags(table, 1, kRelationEndsHere);
    SetDeletionControlOption(true);
}

// Saves a row in the given table and then makes table 1 current again, whichever table was current
// before.
void SavingTest::SaveRow(int16_t t, int32_t value, const std::string& name) {
    current = t;
    NewRecord();
    SetLong(1, value);
    SetAlpha(2, name);
    Save();
    EXPECT_EQ(0, gSaveError);
    current = 1;
}

// Looked up anew on each call through the current table's state, so the pointer must not be kept
// across DropStates or FlushAndReopen.
TableRecordState* SavingTest::Record() const {
    ProcessTableState* state = GetCurrentTableState(current);
    return state ? &state->fRecord : nullptr;
}

Handle SavingTest::Buffer() const {
    return FromRef32As<char*>(Record()->fBuffer);
}

int32_t SavingTest::CurrentNumber() const {
    return Record()->fCurrentRecord;
}

// The record gets its real number when it is saved. Until then CurrentNumber gives
// kNewRecordNumber.
void SavingTest::NewRecord() {
    LoadCurrentRecord(open.db, kNewRecordNumber, current, false, false);
}

void SavingTest::Load(int32_t n) {
    LoadCurrentRecord(open.db, n, current, false, false);
}

// Saves without following relations. The outcome is not returned but left in gSaveError, which the
// caller has to check.
void SavingTest::Save() {
    SaveCurrentRecord(open.db, current, 0, false);
}

void SavingTest::SetAlpha(int32_t n, const std::string& s) {
    // The length goes into the first byte and the rest of the block starts as zeros. The text must
    // fit behind that byte in the block.
    uint8_t v[kFieldValueBlockSize] = {uint8_t(s.size())};
    std::memcpy(v + 1, s.data(), s.size());
    SetFieldValue(Descriptor(), Buffer(), n, v);
}

void SavingTest::SetShort(int32_t n, int16_t value) {
    SetFieldValue(Descriptor(), Buffer(), n, &value);
}

void SavingTest::SetLong(int32_t n, int32_t value) {
    SetFieldValue(Descriptor(), Buffer(), n, &value);
}

void SavingTest::SetReal(int32_t n, double value) {
    SetFieldValue(Descriptor(), Buffer(), n, &value);
}

void SavingTest::SetDate(int32_t n, DateRecord value) {
    SetFieldValue(Descriptor(), Buffer(), n, &value);
}

void SavingTest::SetInt64(int32_t n, int64_t value) {
    // The high word comes first on every host. For 2^36 - 3 the words are 15 and -3, the second
    // being the low half 0xFFFFFFFD seen as signed.
    const int32_t words[2] = {int32_t(value >> 32), int32_t(uint32_t(value))};
    SetFieldValue(Descriptor(), Buffer(), n, words);
}

void SavingTest::SetText(int32_t n, const std::string& s) {
    Handle h = CacheNewHandle(int32_t(s.size()), kCacheKindFieldValue);
    ASSERT_NE(nullptr, h);
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    // A text value is six bytes, a 16-bit length and then a 32-bit reference to the characters. It
    // is built as bytes because a struct of the two would have padding between them.
    uint8_t v[6];
    Store16Native(v, uint16_t(s.size()));
    Store32Native(v + 2, ToRef32(h));
    SetFieldValue(Descriptor(), Buffer(), n, v);
}

std::string SavingTest::Alpha(int32_t n) const {
    uint8_t v[kFieldValueBlockSize] = {0};
    GetFieldValue(Descriptor(), Buffer(), n, v);
    return TextOf(v);
}

int16_t SavingTest::Short(int32_t n) const {
    int16_t v = 0;
    GetFieldValue(Descriptor(), Buffer(), n, &v);
    return v;
}

int32_t SavingTest::Long(int32_t n) const {
    int32_t v = 0;
    GetFieldValue(Descriptor(), Buffer(), n, &v);
    return v;
}

double SavingTest::Real(int32_t n) const {
    double v = 0;
    GetFieldValue(Descriptor(), Buffer(), n, &v);
    return v;
}

DateRecord SavingTest::Date(int32_t n) const {
    DateRecord v{};
    GetFieldValue(Descriptor(), Buffer(), n, &v);
    return v;
}

int64_t SavingTest::Int64(int32_t n) const {
    int32_t words[2] = {0, 0};
    GetFieldValue(Descriptor(), Buffer(), n, words);
    // The low word is made unsigned before it is widened. Otherwise a low word of -3 would extend
    // its sign and overwrite the high half with ones.
    return int64_t(uint64_t(uint32_t(words[0])) << 32 | uint32_t(words[1]));
}

std::string SavingTest::Text(int32_t n) const {
    uint8_t v[6] = {0};
    GetFieldValue(Descriptor(), Buffer(), n, v);
    Handle h = FromRef32As<char*>(LoadU32Native(v + 2));
    // The length comes from the handle's size and not from the 16-bit word in front. A null
    // reference reads as an empty text.
    return h ? std::string(*h, size_t(CacheGetHandleSize(h))) : std::string();
}

std::vector<std::string> SavingTest::SubAlphas() const {
    std::vector<std::string> out;
    uint8_t head[4] = {0};
    // The value of the subtable field is the reference to the first sub-record, and the others
    // follow through the headers. The texts come out in chain order, which ExpectValues compares
    // too.
    GetFieldValue(table, Buffer(), kSubtableField, head);
    for (Handle r = FromRef32As<char*>(LoadU32Native(head)); r; r = NextAll(r)) {
        uint8_t v[kFieldValueBlockSize] = {0};
        GetFieldValue(subtable, r, 1, v);
        out.push_back(TextOf(v));
    }
    return out;
}

void SavingTest::AppendSub(const std::string& alpha) {
    Handle sub = nullptr;
    NewRecordBuffer(subtable, &sub, nullptr);
    ASSERT_NE(nullptr, sub);
    uint8_t v[kFieldValueBlockSize] = {uint8_t(alpha.size())};
    std::memcpy(v + 1, alpha.data(), alpha.size());
    SetFieldValue(subtable, sub, 1, v);
    uint8_t head[4] = {0};
    GetFieldValue(table, Buffer(), kSubtableField, head);
    Handle r = FromRef32As<char*>(LoadU32Native(head));
    // For the first sub-record the field itself has to be set. A later one is linked behind the
    // last, so the chain keeps the order in which the values were appended.
    if (!r) {
        Store32Native(head, ToRef32(sub));
        SetFieldValue(table, Buffer(), kSubtableField, head);
        return;
    }
    while (NextAll(r))
        r = NextAll(r);
    BufferHeader(r)->fAllLink = ToRef32(sub);
}

void SavingTest::SetSubAlpha(size_t k, const std::string& alpha) {
    uint8_t head[4] = {0};
    GetFieldValue(table, Buffer(), kSubtableField, head);
    Handle r = FromRef32As<char*>(LoadU32Native(head));
    // k counts from 0. The walk stops at the chain's end, so a k that is too large fails the
    // assertion below instead of following a null link.
    for (size_t i = 0; i < k && r; ++i)
        r = NextAll(r);
    ASSERT_NE(nullptr, r);
    uint8_t v[kFieldValueBlockSize] = {uint8_t(alpha.size())};
    std::memcpy(v + 1, alpha.data(), alpha.size());
    SetFieldValue(subtable, r, 1, v);
}

void SavingTest::DeleteSub(size_t k) {
    uint8_t head[4] = {0};
    GetFieldValue(table, Buffer(), kSubtableField, head);
    Handle first = FromRef32As<char*>(LoadU32Native(head));
    Handle before = nullptr;
    Handle r = first;
    for (size_t i = 0; i < k && r; ++i) {
        before = r;
        r = NextAll(r);
    }
    ASSERT_NE(nullptr, r);
    // The sub-record is taken out before it is put elsewhere, since both steps use its one link.
    // From a, b, c with k = 1, a is linked to c; with k = 0 the field gets b as its new first.
    if (before) {
        BufferHeader(before)->fAllLink = BufferHeader(r)->fAllLink;
    } else {
        Store32Native(head, BufferHeader(r)->fAllLink);
        SetFieldValue(table, Buffer(), kSubtableField, head);
    }
    // The sub-record is not disposed of but put at the front of the chain of deleted ones.
    BufferHeader(r)->fAllLink = ToRef32(GetDeletedSubrecordChain(table, Buffer(), kSubtableField));
    SetDeletedSubrecordChain(table, Buffer(), kSubtableField, r);
}

// The same seed gives the same values. Seed 1 gives "name1", 0.125, the date 2.2.1991, 11, 2^36 -
// 3, "q", -4 and one sub-record "b". The small remainders make many keys repeat in the indexes
// that are not unique, while name and long integer differ for small seeds.
Values SavingTest::SampleValues(uint32_t seed) const {
    Values v;
    v.alpha = "name" + std::to_string(seed);
    v.real = double(seed % 40) / 8;
    v.date = {int16_t(1 + seed % 28), int16_t(1 + seed % 12), int16_t(1990 + seed % 30)};
    v.longValue = int32_t(seed * 10 + 1);
    v.int64 = (int64_t(seed % 5) << 36) - 3;
    v.text = std::string(seed % 7, 'q');
    v.integer = int16_t(seed % 11 - 5);
    for (uint32_t k = 0; k < seed % 4; ++k)
        v.subs.push_back(std::string(1 + k, char('a' + (seed + k) % 3)));
    return v;
}

// Sub-records are appended to those already there, so the buffer should be that of a new record.
// For a loaded one PutChanges is the method to use.
void SavingTest::Put(const Values& v) {
    SetAlpha(1, v.alpha);
    SetReal(2, v.real);
    SetDate(3, v.date);
    SetLong(4, v.longValue);
    SetInt64(5, v.int64);
    SetText(6, v.text);
    SetShort(8, v.integer);
    for (const std::string& s : v.subs)
        AppendSub(s);
}

// The buffer must hold the values of old. Fields that are equal are not touched at all, so a save
// meets a mix of changed and unchanged fields, as it would after an edit.
void SavingTest::PutChanges(const Values& old, const Values& v) {
    if (old.alpha != v.alpha) SetAlpha(1, v.alpha);
    if (old.real != v.real) SetReal(2, v.real);
    if (std::memcmp(&old.date, &v.date, sizeof v.date) != 0) SetDate(3, v.date);
    if (old.longValue != v.longValue) SetLong(4, v.longValue);
    if (old.int64 != v.int64) SetInt64(5, v.int64);
    if (old.text != v.text) SetText(6, v.text);
    if (old.integer != v.integer) SetShort(8, v.integer);
    // Sub-records: the common ones changed in place, the extra ones deleted or appended.
    std::vector<std::string> now = SubAlphas();
    size_t k = 0;
    for (; k < now.size() && k < v.subs.size(); ++k)
        if (now[k] != v.subs[k]) SetSubAlpha(k, v.subs[k]);
    // The sub-record at the wanted size is the first one too many, and the next moves into its
    // place. From a, b, c to a, c, the second is changed to c in place and the third deleted.
    while (SubAlphas().size() > v.subs.size())
        DeleteSub(v.subs.size());
    for (; k < v.subs.size(); ++k)
        AppendSub(v.subs[k]);
}

void SavingTest::ExpectValues(const Values& v) const {
    EXPECT_EQ(v.alpha, Alpha(1));
    // Exact equality is enough for the reals, because the test values are eighths and quarters,
    // which binary holds without rounding.
    EXPECT_EQ(v.real, Real(2));
    const DateRecord d = Date(3);
    EXPECT_EQ(v.date.day, d.day);
    EXPECT_EQ(v.date.month, d.month);
    EXPECT_EQ(v.date.year, d.year);
    EXPECT_EQ(v.longValue, Long(4));
    EXPECT_EQ(v.int64, Int64(5));
    EXPECT_EQ(v.text, Text(6));
    EXPECT_EQ(v.integer, Short(8));
    EXPECT_EQ(v.subs, SubAlphas());
}

void SavingTest::SaveNew(const Values& v) {
    NewRecord();
    Put(v);
    Save();
    // Only a save that went through enters the model, under the number it was given. A refused
    // record has no number to file it under and must not be expected in the indexes.
    if (!gSaveError) model[CurrentNumber()] = v;
}

std::string SavingTest::UniqueName(std::mt19937& random) {
    // An odd or even length, never used before.
    return std::string(random() % 3, 'n') + std::to_string(++names);
}

// Returns a copy of the image of a record of table 1, without the prefix the cache puts in front.
// An empty result means that the record is not in the cache.
kztest::Bytes SavingTest::CachedImage(int32_t n) {
    Handle block = FindCachedRecordImage(open.db, n, 1);
    if (!block) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(*block);
    return kztest::Bytes(p + kCachedImagePrefixSize, p + CacheGetHandleSize(block));
}

kztest::Bytes SavingTest::ImageOf(Handle buffer) {
    RecordImageOutput out;
    // The 16 bytes are just a start. The writer makes the block larger as needed, so it is read
    // through out afterwards, and fPosition tells how much of it is image.
    out.fBlock = CacheNewHandle(16, kCacheKindRecordImage);
    EXPECT_NE(nullptr, out.fBlock);
    if (!out.fBlock) return {};
    EXPECT_TRUE(WriteRecordImage(open.db, table, buffer, 1, false, -1, out));
    const auto* p = reinterpret_cast<const uint8_t*>(*out.fBlock);
    kztest::Bytes bytes(p, p + out.fPosition);
    CacheDisposeHandle(out.fBlock);
    return bytes;
}

int32_t SavingTest::RecordCount() const {
    TableDirectoryEntry entry;
    // The -1 keeps an entry that could not be read apart from a table without records.
    return GetTableDirectoryEntry(open.db, 1, &entry) ? entry.fRecordCount : -1;
}

bool SavingTest::AlertSeen(int16_t item, OSErr err) const {
    for (const kzstoragetest::AlertSeen& a : alerts.seen)
        if (a.context == item && a.err == err) return true;
    return false;
}

void SavingTest::FlushAndReopen() {
    // The current record is let go and the cache written out while the file, states and region
    // still exist. Edits that were not saved are lost, and afterwards no record is loaded, so a
    // test must call Load before it reads or changes fields.
    UnloadCurrentRecord(open.db, 1);
    (void)FlushDatabaseCache(open.db, true);
    ASSERT_EQ(noErr, GetCacheFlushState().fFlushError);
    DropStates();
    SetOpenDataFile(nullptr);
    open.Close();
    DisposeReadAheadBuffer();
    // A new region holds none of the old images or pages, so what is read later comes from the
    // file.
    region.reset();
    region = std::make_unique<kzstoragetest::CacheRegion>(kCacheBytes);
    ASSERT_TRUE(region->Ok());
    ASSERT_EQ(noErr, kzstoragetest::OpenDataFiles(open, paths));
    open.db.fSegments[0].fOpen = true;
    MakeStates();
}

KeyList SavingTest::IndexEntries(int16_t index) {
    KeyList list;
    EXPECT_TRUE(BeginIndexAccess(open.db, index));
    Collected c{&list, GetIndexDescriptor(open.db.fIndexDescriptors, index)->fKeyType};
    IndexTreeCheck check;
    check.fVisit = Collect;
    check.fContext = &c;
    IndexTreeRuleBreak found;
    // The walk checks the tree's rules while it hands each key to Collect, so each comparison of
    // entries also tests the structure. It works on the index opened just above.
    EXPECT_TRUE(CheckIndexTree(open.db, check, &found)) << found.fRule << ": " << found.fWhere;
    EndIndexAccess(open.db);
    // Sorted as text, so "10/0" comes before "9/0". This is not the tree's order, but the expected
    // lists are sorted the same way.
    std::sort(list.begin(), list.end());
    return list;
}

// Reads one of the process's two private trees of an index: the keys the transaction added, or
// with false those it removed.
KeyList SavingTest::PrivateEntries(int16_t index, bool added) {
    KeyList list;
    EXPECT_TRUE(BeginIndexAccess(open.db, index));
    Collected c{&list, GetIndexDescriptor(open.db.fIndexDescriptors, index)->fKeyType};
    IndexTreeCheck check;
    check.fVisit = Collect;
    check.fContext = &c;
    // Pages with few keys are accepted here, unlike in the check of the shared trees.
    check.fAllowUnderfull = true;
    IndexTreeRuleBreak found;
    EXPECT_TRUE(CheckPrivateIndexTree(open.db, added, check, &found))
        << found.fRule << ": " << found.fWhere;
    EndIndexAccess(open.db);
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<KeyList> SavingTest::AllIndexEntries() {
    std::vector<KeyList> all;
    for (int16_t i = 1; i <= indexCount; ++i)
        all.push_back(IndexEntries(i));
    return all;
}

std::vector<KeyList> SavingTest::ExpectedIndexEntries(const std::map<int32_t, Values>& records) {
    // One list for each index of BuildIndexedTable, at its number minus 1, so the subtable's index
    // 7 is expected[6].
    std::vector<KeyList> expected(7);
    for (const auto& [n, v] : records) {
        IndexKeyRecord r{};
        r.fRecord = n;
        // The lambda reads the shared record r at the moment of the call, so each value is set
        // just before its put. Going through KeyText gives both sides the same spelling of a key.
        auto put = [&](size_t i, uint8_t type) { expected[i].push_back(KeyText(r, type)); };
        r.fKey.fAlpha[0] = uint8_t(v.alpha.size());
        std::memcpy(r.fKey.fAlpha + 1, v.alpha.data(), v.alpha.size());
        put(0, kKeyTypeAlpha);
        r.fKey.fReal = v.real;
        put(1, kKeyTypeReal);
        r.fKey.fDate = v.date;
        put(2, kKeyTypeDate);
        r.fKey.fLong = v.longValue;
        put(3, kKeyTypeLongInteger);
        SetIndexKeyInteger64(&r.fKey, v.int64);
        put(4, kKeyTypeInteger64);
        r.fKey.fShort = v.integer;
        put(5, kKeyTypeInteger);
        // Each sub-record adds its own entry under the parent's number, and equal ones are kept:
        // "x", "x" in record 0 gives "x/0" twice.
        for (const std::string& s : v.subs)
            expected[6].push_back(Entry(s, n));
    }
    for (KeyList& list : expected)
        std::sort(list.begin(), list.end());
    return expected;
}

// Fits the table of BuildIndexedTable, and needs a model that knows every saved record: one saved
// without SaveNew or an update of model shows up as a difference.
void SavingTest::CheckIndexesAgainstModel() {
    const std::vector<KeyList> expected = ExpectedIndexEntries(model);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], IndexEntries(int16_t(i + 1))) << "index " << i + 1;
}

} // namespace kzaccesstest
