// The sample database's data file, made by kzsample and opened headless as the application
// opens it: in a scheduler process, through the structure's open and the data file's open,
// with the shell's cache, login and table states. It lists exactly the tables, fields,
// relations, indexes and record counts made (also after a flush and a new open); every record
// reads back field by field, texts, pictures and BLOBs byte for byte; the index searches find
// what a scan of the records finds; the data file check finds it sound.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "access/DbFilesSecurity.h"
#include "access/PasswordTables.h"
#include "access/RecordBuffers.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "maintenance/DataCheck.h"
#include "maintenance/MaintenanceLog.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/helpers/IndexTextServices.h"
#include "shell/lifecycle/Quit.h"
#include "shell/lifecycle/ShellStructureOpen.h"
#include "shell/processes/AccessProcesses.h"
#include "shell/processes/CacheProcess.h"
#include "shell/processes/StorageScheduling.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexSearches.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The loops below run to this count, and kStandardListing spells out its slots and live records,
// so the two must agree.
constexpr int32_t kRecords = kzsampletest::kSampleTestRecords;
using kzsampletest::RunSample;

// Takes a Pascal string: the first byte is the length and the characters follow, so the bytes 2,
// 'I', 'D' give "ID" and a length of 0 gives an empty string.
std::string NameOf(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p) + 1, p[0]);
}

// --- what a record holds, read through the access layer ---

Handle BufferOf(int16_t t) {
    // The table state is that of the current process, so this has to run inside Opened, after
    // LoadRecord has filled the table's buffer. It gives null when the process has no state for
    // the table.
    ProcessTableState* state = GetCurrentTableState(t);
    return state ? FromRef32As<char*>(state->fRecord.fBuffer) : nullptr;
}

// Pairs a table's descriptor (d) with the buffer of one of its records (b). Field numbers count
// from 1 in the order of the listing. It owns neither handle and follows no later load: build a
// new one after each LoadRecord. The locals start at zero, so a field for which nothing is
// delivered reads as zero or empty.
struct Reader {
    Handle d;
    Handle b;
    std::string Alpha(int32_t n) const {
        uint8_t v[kFieldValueBlockSize] = {0};
        GetFieldValue(d, b, n, v);
        return NameOf(v);
    }
    int16_t Short(int32_t n) const {
        int16_t v = 0;
        GetFieldValue(d, b, n, &v);
        return v;
    }
    int32_t Long(int32_t n) const {
        int32_t v = 0;
        GetFieldValue(d, b, n, &v);
        return v;
    }
    double Real(int32_t n) const {
        double v = 0;
        GetFieldValue(d, b, n, &v);
        return v;
    }
    std::vector<int16_t> Date(int32_t n) const {
        int16_t v[3] = {0, 0, 0};
        GetFieldValue(d, b, n, v);
        return {v[0], v[1], v[2]};
    }
    int64_t Int64(int32_t n) const {
        int32_t w[2] = {0, 0};
        GetFieldValue(d, b, n, w);
        // The high half comes first. The low half passes through uint32_t so that its sign does
        // not spread into the high half: the words 0 and -1 give 4294967295, not -1.
        return int64_t(uint64_t(uint32_t(w[0])) << 32 | uint32_t(w[1]));
    }
    // A text, picture or BLOB: its bytes (the handle's whole content).
    std::vector<uint8_t> Large(int32_t n, bool cacheHandle) const {
        // The value is six bytes, with the reference to the content's handle in bytes 2 to 5. A
        // null reference gives an empty vector, so an absent content and an empty one read alike.
        uint8_t v[6] = {0};
        GetFieldValue(d, b, n, v);
        Handle h = FromRef32As<char*>(LoadU32Native(v + 2));
        if (!h) return {};
        // The flag must fit the kind of handle: texts are sized by the cache's own call, pictures
        // and BLOBs by the Memory Manager's. Text passes true, and the callers that read pictures
        // and BLOBs pass false.
        const int32_t size = cacheHandle ? CacheGetHandleSize(h) : int32_t(GetHandleSize(h));
        return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h),
                                    reinterpret_cast<uint8_t*>(*h) + size);
    }
    std::string Text(int32_t n) const {
        const std::vector<uint8_t> bytes = Large(n, true);
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<SampleContact> Contacts(int32_t n) const {
        std::vector<SampleContact> out;
        Handle sub = SubtableDescriptor(d, n);
        uint8_t head[4] = {0};
        GetFieldValue(d, b, n, head);
        // A subtable field's value is a reference to the buffer of its first subrecord. The others
        // hang from it through fAllLink until a null reference, so a record without contacts gives
        // an empty list. The order of the chain is kept, and the record test compares it position
        // by position.
        for (Handle r = FromRef32As<char*>(LoadU32Native(head)); r;
             r = FromRef32As<char*>(BufferHeader(r)->fAllLink)) {
            // A subrecord is read like a record, with the subtable's descriptor in place of the
            // table's: field 1 is the kind, field 2 the phone.
            Reader s{sub, r};
            out.push_back({s.Alpha(1), s.Alpha(2)});
        }
        return out;
    }
};

std::vector<int16_t> DateOf(int16_t day, int16_t month, int16_t year) {
    return {day, month, year};
}

// --- the fixture: the shell's scheduler, and the open in a process ---

using kzsampletest::SampleOpen;

// The same in both byte orders of the data file.
class SampleOrders : public SampleOpen, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // Set before the base's SetUp runs, so that the base finds the byte order already chosen.
        otherOrder = GetParam();
        SampleOpen::SetUp();
    }
};

// Each TEST_P of SampleOrders runs twice, with false for a data file in the host's byte order and
// true for the other one. The name generator puts the order into the test's name.
INSTANTIATE_TEST_SUITE_P(BothOrders, SampleOrders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OtherOrder" : "HostOrder");
                         });

// What the open database holds, as one text per line: tables with their record counts, fields
// with their types, indexes and relations, and the index descriptors.
std::vector<std::string> Listing(DatabaseOpenState& state) {
    std::vector<std::string> lines;
    DataFileContext& db = state.fData;
    lines.push_back("tables " + std::to_string(state.fTableCount) + " segments " +
                    std::to_string(DataSegmentCount(db)));
    // The table names lie one after another in slots of 32 bytes, each a Pascal string: table 3's
    // name starts at byte 64.
    const auto* names = reinterpret_cast<const uint8_t*>(*state.fTableNamesResource);
    // A lambda cannot name itself, so it receives itself as self to go down into subtables. The
    // stated return type is needed for that: with a deduced one the body could not call itself.
    auto fields = [&](Handle d, const std::string& indent, auto& self) -> void {
        for (int32_t n = 1; n <= DescriptorFieldCount(d); ++n) {
            uint8_t name[32] = {0};
            GetFieldName(d, n, name);
            std::string line = indent + NameOf(name) + " " +
                               std::to_string(int(GetFieldType(d, n))) + " " +
                               std::to_string(FieldAlphaLength(d, n));
            // A subtable field gets a short line without index or relation, followed by its own
            // fields two spaces further in.
            if (GetFieldType(d, n) == FieldType::kSubtable) {
                lines.push_back(line);
                self(SubtableDescriptor(d, n), indent + "  ", self);
                continue;
            }
            // The index number comes first and the field's attributes after the slash: "index
            // 1/192" is index 1 with attributes 192. Number 0 stands for a field without an index.
            line += " index " + std::to_string(FieldIndexNumber(d, n)) + "/" +
                    std::to_string(FieldAttributes(d, n));
            // Only a field with a related table gets this part, as "table.field". The bit
            // kRelationEndsHere is masked out, so the listing is the same whether or not it is
            // set.
            if (FieldRelatedTable(d, n))
                line += " -> " + std::to_string(FieldRelatedTable(d, n)) + "." +
                        std::to_string(FieldRelatedField(d, n)) + " flags " +
                        std::to_string(FieldRelationFlags(d, n) & ~kRelationEndsHere);
            lines.push_back(line);
        }
    };
    for (int16_t t = 1; t <= state.fTableCount; ++t) {
        TableDirectoryEntry e;
        EXPECT_TRUE(GetTableDirectoryEntry(db, t, &e));
        // Slots count the deleted records too, because they keep their numbers; records count the
        // live ones. Hence 40 slots and 34 records in the expected listing.
        lines.push_back(NameOf(names + 32 * (t - 1)) + " slots " +
                        std::to_string(int(e.fRecordSlots)) + " records " +
                        std::to_string(int(e.fRecordCount)));
        fields(TableDescriptorOf(db, t), "  ", fields);
    }
    // Index descriptors are numbered from 1. The path matters for an index on a subtable field:
    // index 3 has field 14 (Contacts), depth 1 and path 2, which is Phone, the second field of the
    // subtable.
    for (int32_t i = 1; i <= IndexDescriptorCount(db.fIndexDescriptors); ++i) {
        const IndexDescriptor* x = GetIndexDescriptor(db.fIndexDescriptors, i);
        const int table = x->fTable, field = x->fFirstField, depth = x->fDepth, path = x->fPath[0],
                  type = x->fKeyType;
        lines.push_back("index " + std::to_string(i) + " type " + std::to_string(type) + " table " +
                        std::to_string(table) + " field " + std::to_string(field) + " depth " +
                        std::to_string(depth) + " path " + std::to_string(path));
    }
    return lines;
}

// Written from the sample's description: 40 records a table, records 3, 10, 17, 24, 31 and 38
// deleted.
const std::vector<std::string> kStandardListing = {
    "tables 4 segments 2",
    "Customers slots 40 records 34",
    "  ID 9 0 index 1/192",
    "  Name 0 40 index 2/128",
    "  City 0 30 index 0/0",
    "  Notes 2 0 index 0/0",
    "  Photo 3 0 index 0/0",
    "  Joined 4 0 index 0/0",
    "  Active 6 0 index 0/0",
    "  Rating 1 0 index 0/0",
    "  Visits 8 0 index 0/0",
    "  Since 11 0 index 0/0",
    "  Big 25 0 index 0/0",
    "  Tag 24 0 index 0/0",
    "  File 30 0 index 0/0",
    "  Contacts 7 0",
    "    Kind 0 10 index 0/0",
    "    Phone 0 20 index 3/128",
    "Orders slots 40 records 34",
    "  Number 9 0 index 4/192",
    "  Customer 9 0 index 5/128 -> 1.1 flags 134",
    "  Placed 4 0 index 0/0",
    "  Total 1 0 index 0/0",
    "Products slots 40 records 34",
    "  Code 0 20 index 6/192",
    "  Label 0 40 index 0/0",
    "  Price 1 0 index 0/0",
    "Lines slots 40 records 34",
    "  Order 9 0 index 7/128 -> 2.1 flags 130",
    "  Product 0 20 index 0/0 -> 3.1 flags 130",
    "  Quantity 8 0 index 0/0",
    "index 1 type 9 table 1 field 1 depth 0 path 0",
    "index 2 type 0 table 1 field 2 depth 0 path 0",
    "index 3 type 0 table 1 field 14 depth 1 path 2",
    "index 4 type 9 table 2 field 1 depth 0 path 0",
    "index 5 type 9 table 2 field 2 depth 0 path 0",
    "index 6 type 0 table 3 field 1 depth 0 path 0",
    "index 7 type 9 table 4 field 1 depth 0 path 0",
};

TEST_P(SampleOrders, ItListsWhatWasMadeAlsoAfterAFlushAndANewOpen) {
    Make();
    std::vector<std::string> first, second;
    Opened([&](DatabaseOpenState& state) {
        // fNative tells whether the file is in the host's byte order. Without this check the
        // OtherOrder run could pass on a file that was never written in the other order.
        EXPECT_EQ(!otherOrder, state.fData.fNative);
        first = Listing(state);
    });
    EXPECT_EQ(kStandardListing, first);
    // A second open reads the listing again, so a change made by the first open or by its closing
    // shows up here.
    Opened([&](DatabaseOpenState& state) { second = Listing(state); });
    EXPECT_EQ(kStandardListing, second);
}

// Whether record n of table t has stored data (a deleted record's entry holds none).
bool HoldsData(DataFileContext& db, int16_t t, int32_t n) {
    // Here n is the record number, which counts from 0. Both the address and the size must be
    // positive.
    int32_t size = 0;
    return GetRecordAddress(db, n, t, &size) > 0 && size > 0;
}

// Record i of the sample is record number i - 1 of its table.
void LoadRecord(DataFileContext& db, int16_t t, int32_t i) {
    // Clears an error left by an earlier call, so that the code printed by a failed assertion is
    // not an old one. Sample record 1 is loaded as record number 0.
    SetEngineError(noErr);
    LoadCurrentRecord(db, i - 1, t, false, false);
}

TEST_P(SampleOrders, EveryRecordReadsBackFieldByField) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        DataFileContext& db = state.fData;
        for (int32_t i = 1; i <= kRecords; ++i) {
            SCOPED_TRACE(i);
            const bool deleted = IsSampleRecordDeleted(i);
            for (int16_t t = 1; t <= 4; ++t) {
                // A deleted record keeps its number with no stored data.
                EXPECT_EQ(!deleted, HoldsData(db, t, i - 1)) << "table " << t;
                // Leaves only the loop over tables, so a deleted record is still checked for
                // stored data in all four of them before the second test below skips its fields.
                if (deleted) continue;
                LoadRecord(db, t, i);
                const int32_t loaded = GetCurrentTableState(t)->fRecord.fCurrentRecord;
                // A record that did not load must not be compared, as the buffer would not be its
                // own. ASSERT returns from this lambda only; whatever follows Opened in a test
                // still runs.
                ASSERT_EQ(i - 1, loaded) << "table " << t << " error " << gLastError;
            }
            if (deleted) continue;
            const SampleCustomer c = SampleCustomerRecord(i, false);
            // All four tables are loaded by now and each has a current record of its own, so their
            // buffers can be read side by side. The numbers below are positions in
            // kStandardListing; a field inserted in the middle shifts all those after it.
            const Reader r{TableDescriptorOf(db, 1), BufferOf(1)};
            EXPECT_EQ(c.id, r.Long(1));
            EXPECT_EQ(c.name, r.Alpha(2));
            EXPECT_EQ(c.city, r.Alpha(3));
            EXPECT_EQ(c.notes, r.Text(4));
            EXPECT_EQ(c.photo, r.Large(5, false));
            EXPECT_EQ(DateOf(c.joinedDay, c.joinedMonth, c.joinedYear), r.Date(6));
            EXPECT_EQ(c.active ? 1 : 0, r.Short(7));
            // The comparison is exact, with no tolerance: a real must come back as the very value
            // the generator gave, in either byte order.
            EXPECT_EQ(c.rating, r.Real(8));
            EXPECT_EQ(c.visits, r.Short(9));
            EXPECT_EQ(c.since, r.Long(10));
            EXPECT_EQ(c.big, r.Int64(11));
            EXPECT_EQ(c.file, r.Large(13, false));
            const std::vector<SampleContact> contacts = r.Contacts(14);
            // The sizes must agree before the loop, which indexes both lists with the same k.
            ASSERT_EQ(c.contacts.size(), contacts.size());
            for (size_t k = 0; k < contacts.size(); ++k) {
                EXPECT_EQ(c.contacts[k].kind, contacts[k].kind);
                EXPECT_EQ(c.contacts[k].phone, contacts[k].phone);
            }
            const SampleOrder o = SampleOrderRecord(i, kRecords);
            const Reader ro{TableDescriptorOf(db, 2), BufferOf(2)};
            EXPECT_EQ(o.number, ro.Long(1));
            EXPECT_EQ(o.customer, ro.Long(2));
            EXPECT_EQ(DateOf(o.placedDay, o.placedMonth, o.placedYear), ro.Date(3));
            EXPECT_EQ(o.total, ro.Real(4));
            const SampleProduct p = SampleProductRecord(i);
            const Reader rp{TableDescriptorOf(db, 3), BufferOf(3)};
            EXPECT_EQ(p.code, rp.Alpha(1));
            EXPECT_EQ(p.label, rp.Alpha(2));
            EXPECT_EQ(p.price, rp.Real(3));
            const SampleLine l = SampleLineRecord(i, kRecords);
            const Reader rl{TableDescriptorOf(db, 4), BufferOf(4)};
            EXPECT_EQ(l.order, rl.Long(1));
            EXPECT_EQ(l.product, rl.Alpha(2));
            EXPECT_EQ(l.quantity, rl.Short(3));
        }
    });
}

// Every kind of value the sample promises is there: texts, pictures and BLOBs, empty ones too,
// and customers with and without contacts.
TEST(SampleValues, TheGeneratorGivesEveryKindOfValue) {
    int texts = 0, noText = 0, pictures = 0, noPicture = 0, blobs = 0, noBlob = 0, contacts = 0,
        noContacts = 0;
    for (int32_t i = 1; i <= kRecords; ++i) {
        const SampleCustomer c = SampleCustomerRecord(i, false);
        (c.notes.empty() ? noText : texts)++;
        (c.photo.empty() ? noPicture : pictures)++;
        (c.file.empty() ? noBlob : blobs)++;
        (c.contacts.empty() ? noContacts : contacts)++;
        // A picture's first word is its size.
        if (!c.photo.empty()) {
            // The word is big-endian whatever the file's byte order, and it counts itself: a
            // picture that starts with the bytes 01 2C is 300 bytes long in all.
            EXPECT_EQ(c.photo.size(), size_t(c.photo[0] << 8 | c.photo[1]));
        }
        // The added 1 turns "greater" into "at least": with true as the second argument the notes
        // may be as long as the plain ones, also when both are empty, but not shorter.
        EXPECT_GT(SampleCustomerRecord(i, true).notes.size() + 1, c.notes.size());
    }
    for (int n : {texts, noText, pictures, noPicture, blobs, noBlob, contacts, noContacts})
        EXPECT_GT(n, 0);
    // No order or line names a deleted record.
    for (int32_t i = 1; i <= kRecords; ++i) {
        // An order names its customer by the record's own number, so it can be asked about
        // directly. Order numbers start above 1000, so a line's order 1005 means record 5.
        EXPECT_FALSE(IsSampleRecordDeleted(SampleOrderRecord(i, kRecords).customer));
        EXPECT_FALSE(IsSampleRecordDeleted(SampleLineRecord(i, kRecords).order - 1000));
    }
}

// The records an index search finds for a key, as record numbers.
std::set<int32_t> Search(DataFileContext& db, int16_t index, int16_t t, const IndexKeyValue& key) {
    std::set<int32_t> found;
    // BeginIndexAccess and EndIndexAccess form a pair around the search, and the found sets are
    // fetched only after the end.
    EXPECT_TRUE(BeginIndexAccess(db, index));
    // The same key serves as both ends of the range, which asks for exactly that key. The low end
    // is a copy, so the caller's key stays as it was.
    IndexKeyValue low = key;
    SearchIndexKeysIntoSet(db, t, &low, &key, false, false, false);
    EndIndexAccess(db);
    Handle records = nullptr, temporary = nullptr;
    // The two sets are handed over to the caller, which is why both are disposed here. A null set
    // of records means nothing was found and gives an empty result.
    TakeFoundRecordSets(&records, &temporary);
    if (records) {
        const auto* bits = reinterpret_cast<const uint8_t*>(*records);
        const int32_t size = int32_t(GetHandleSize(records));
        // The set is a bit map with the lowest bit first: record number 10 is bit 2 of byte 1. A
        // set shorter than the table simply holds no later records.
        for (int32_t n = 0; n < size * 8; ++n)
            if (bits[n / 8] & (1 << (n % 8))) found.insert(n);
        DisposeHandle(records);
    }
    if (temporary) DisposeHandle(temporary);
    return found;
}

IndexKeyValue LongKey(int32_t v) {
    IndexKeyValue k;
    // Clears the whole key, so the parts that this key type does not fill hold zeros and not
    // leftovers of the stack.
    std::memset(&k, 0, sizeof k);
    k.fType = kKeyTypeLongInteger;
    k.fKey.fLong = v;
    return k;
}

IndexKeyValue AlphaKey(const std::string& s) {
    IndexKeyValue k;
    std::memset(&k, 0, sizeof k);
    k.fType = kKeyTypeAlpha;
    // The key is a Pascal string, so s must fit in a length byte and in fAlpha; nothing here
    // checks it. The longest indexed text in the listing, a customer's name, has 40 characters at
    // most.
    k.fKey.fAlpha[0] = uint8_t(s.size());
    std::memcpy(k.fKey.fAlpha + 1, s.data(), s.size());
    return k;
}

TEST_P(SampleOrders, IndexSearchesFindWhatAScanFinds) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        DataFileContext& db = state.fData;
        // The scan: the value of each indexed field of every live record.
        std::map<int32_t, std::set<int32_t>> ids, numbers, customers, orders;
        std::map<std::string, std::set<int32_t>> names, phones, codes;
        for (int32_t i = 1; i <= kRecords; ++i) {
            if (IsSampleRecordDeleted(i)) continue;
            const int32_t n = i - 1;
            for (int16_t t = 1; t <= 4; ++t)
                LoadRecord(db, t, i);
            const Reader c{TableDescriptorOf(db, 1), BufferOf(1)};
            ids[c.Long(1)].insert(n);
            names[c.Alpha(2)].insert(n);
            // A phone belongs to a subrecord, but its index leads to the customer, so the
            // customer's record number is stored. The same phone twice in one record counts once.
            for (const SampleContact& k : c.Contacts(14))
                phones[k.phone].insert(n);
            const Reader o{TableDescriptorOf(db, 2), BufferOf(2)};
            numbers[o.Long(1)].insert(n);
            customers[o.Long(2)].insert(n);
            codes[Reader{TableDescriptorOf(db, 3), BufferOf(3)}.Alpha(1)].insert(n);
            orders[Reader{TableDescriptorOf(db, 4), BufferOf(4)}.Long(1)].insert(n);
        }
        // With no phones in the scan, the loop over index 3 would look for nothing and still pass.
        ASSERT_FALSE(phones.empty());
        auto longs = [&](int16_t index, int16_t t, const std::map<int32_t, std::set<int32_t>>& m) {
            SCOPED_TRACE(index);
            for (const auto& [v, records] : m)
                EXPECT_EQ(records, Search(db, index, t, LongKey(v))) << v;
            // A key no record has must find nothing; this catches a search that returns a
            // neighbouring key or everything.
            EXPECT_EQ(std::set<int32_t>{}, Search(db, index, t, LongKey(-77)));
        };
        auto alphas = [&](int16_t index, int16_t t,
                          const std::map<std::string, std::set<int32_t>>& m) {
            SCOPED_TRACE(index);
            for (const auto& [v, records] : m)
                EXPECT_EQ(records, Search(db, index, t, AlphaKey(v))) << v;
            EXPECT_EQ(std::set<int32_t>{}, Search(db, index, t, AlphaKey("no such key")));
        };
        // The pairs of index and table repeat the last lines of kStandardListing. Index 3 is
        // searched on table 1, the parent of the subtable its field belongs to.
        longs(1, 1, ids);
        alphas(2, 1, names);
        alphas(3, 1, phones);
        longs(4, 2, numbers);
        longs(5, 2, customers);
        alphas(6, 3, codes);
        longs(7, 4, orders);
    });
}

// The data file check (every table, record and index) logs nothing and finds no damage.
void ExpectCheckedSound(DataFileContext& db) {
    // Starts from a new list, so that messages of an earlier check do not count against this one.
    DisposeDataCheckErrorList();
    ASSERT_TRUE(CreateDataCheckErrorList());
    DataCheckRequest request;
    const DataCheckOutcome outcome = CheckDataFile(db, request);
    Handle text = GetDataCheckErrorText();
    // No text at all and an empty text both count as nothing logged. Comparing the text itself,
    // and not just its length, makes a failure print what the check found.
    EXPECT_EQ("", text ? std::string(*text, size_t(GetHandleSize(text))) : std::string());
    EXPECT_EQ(kResultClean, outcome.fResult);
    EXPECT_FALSE(outcome.fDamage);
    EXPECT_FALSE(outcome.fHardDamage);
    EXPECT_FALSE(outcome.fChainsBroken);
    DisposeDataCheckErrorList();
}

TEST_P(SampleOrders, TheDataFileCheckFindsItSound) {
    Make();
    Opened([&](DatabaseOpenState& state) { ExpectCheckedSound(state.fData); });
}

// The check's progress titles name every table, and every index by "[" table "]" field, the
// subtable's index by its subtable field.
TEST_P(SampleOrders, TheCheckTitlesNameTheTablesAndTheIndexedFields) {
    // Stands in front of the progress services in use: each call goes on to previous, and the
    // texts set are also kept in seen. Because every override goes through previous, it must be
    // set before the object is installed.
    struct Titles final : IStorageProgressServices {
        void ProgressOpen(ConstStr255Param title) override { previous->ProgressOpen(title); }
        void ProgressSetValue(int32_t value, int32_t maximum, bool noRedraw) override {
            previous->ProgressSetValue(value, maximum, noRedraw);
        }
        void ProgressSetText(ConstStr255Param text) override {
            seen.push_back(NameOf(text));
            previous->ProgressSetText(text);
        }
        bool ProgressIsStopped() override { return previous->ProgressIsStopped(); }
        void ProgressClose() override { previous->ProgressClose(); }
        IStorageProgressServices* previous = nullptr;
        std::vector<std::string> seen;
    } titles;
    Make();
    Opened([&](DatabaseOpenState& state) {
        titles.previous = &StorageProgressServices();
        SetStorageProgressServices(&titles);
        DisposeDataCheckErrorList();
        ASSERT_TRUE(CreateDataCheckErrorList());
        DataCheckRequest request;
        // Only the titles the check shows are looked at here.
        (void)CheckDataFile(state.fData, request);
        DisposeDataCheckErrorList();
        // The services are put back while the database is still open, so nothing keeps a pointer
        // to titles, a local of this test, once the test ends.
        SetStorageProgressServices(titles.previous);
    });
    auto has = [&](const std::string& end) {
        return std::any_of(titles.seen.begin(), titles.seen.end(), [&](const std::string& t) {
            // Only the end of a title has to match, whatever stands before the name. The length is
            // compared first because the subtraction is unsigned and would wrap round for a title
            // shorter than the name.
            return t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
        });
    };
    for (const char* name : {"Customers", "Orders", "Products", "Lines", "[Customers]ID",
                             "[Customers]Name", "[Customers]Phone", "[Orders]Number",
                             "[Orders]Customer", "[Products]Code", "[Lines]Order"})
        EXPECT_TRUE(has(name)) << name;
    for (const std::string& t : titles.seen) {
        EXPECT_EQ(std::string::npos, t.find("??")) << t;
        // A title with "[]" would name an index whose table name came out empty.
        EXPECT_EQ(std::string::npos, t.find("[]")) << t;
    }
}

// The records of every table lie in both segments: each segment holds more than its layout.
TEST_P(SampleOrders, RecordsLieInBothSegments) {
    Make();
    const int64_t empty = 18432;
    EXPECT_GT(kztest::ReadFileBytes(folder.Path(kSampleDataName)).size(), size_t(empty));
    EXPECT_GT(kztest::ReadFileBytes(folder.Path(kSampleSegmentName)).size(), size_t(empty));
    Opened([&](DatabaseOpenState& state) {
        DataFileContext& db = state.fData;
        for (int16_t t = 1; t <= 4; ++t) {
            std::set<int32_t> segments;
            for (int32_t n = 0; n < kRecords; ++n) {
                // Deleted records have no stored data and so lie in no segment.
                if (IsSampleRecordDeleted(n + 1)) continue;
                int32_t length = 0;
                const DataAddress a = GetRecordAddress(db, n, t, &length);
                // The segment index counts from 0; with 1 added, the set reads as segments 1 and
                // 2.
                segments.insert(DataAddressSegmentIndex(a) + 1);
            }
            // The outer parentheses keep the comma between the braces from splitting the macro's
            // arguments; the comparisons with Reader{...} further down need them for the same
            // reason.
            EXPECT_EQ((std::set<int32_t>{1, 2}), segments) << "table " << t;
        }
    });
}

// Segments added to the open database as the segments dialog adds them (one or two at a time,
// then laid out) make the segment table outgrow its place: it moves, and after the flush and a
// new open the table directory, every record and the check are as before.
TEST_P(SampleOrders, AddedSegmentsLeaveTheRecordsAndTheDirectoryIntact) {
    Make();
    std::vector<std::string> expected = kStandardListing;
    // The sample is made once, so the second round builds on the first: 2 segments become 3, then
    // 5. That is why the count is read anew in each round.
    for (const int32_t added : {1, 2}) {
        SCOPED_TRACE(added);
        int32_t count = 0;
        Opened([&](DatabaseOpenState& state) {
            DataFileContext& db = state.fData;
            count = DataSegmentCount(db);
            for (int32_t k = 0; k < added; ++k)
                ASSERT_TRUE(AddDataSegment(state, true, count, true));
            // Here count is still the number of segments from before the additions, so it tells
            // the old segments from the new ones.
            TruncateDataSegments(state, count, true, false);
            EXPECT_EQ(noErr, gLastError);
            EXPECT_EQ(count + added, DataSegmentCount(db));
        });
        // Only the first line of the listing may change; tables, record counts, relations and
        // indexes must stay as they were.
        expected[0] = "tables 4 segments " + std::to_string(count + added);
        Opened([&](DatabaseOpenState& state) {
            DataFileContext& db = state.fData;
            EXPECT_EQ(expected, Listing(state));
            for (int32_t i = 1; i <= kRecords; ++i) {
                if (IsSampleRecordDeleted(i)) continue;
                for (int16_t t = 1; t <= 4; ++t) {
                    LoadRecord(db, t, i);
                    ASSERT_EQ(i - 1, GetCurrentTableState(t)->fRecord.fCurrentRecord)
                        << "table " << t << " record " << i << " error " << gLastError;
                }
                EXPECT_EQ(SampleCustomerRecord(i, false).name,
                          (Reader{TableDescriptorOf(db, 1), BufferOf(1)}.Alpha(2)));
                EXPECT_EQ(SampleProductRecord(i).code,
                          (Reader{TableDescriptorOf(db, 3), BufferOf(3)}.Alpha(1)));
            }
            ExpectCheckedSound(db);
        });
    }
}

// The six fields of a bench record as the generator gave them.
void ExpectBenchFields(const BenchValues& v, const Reader& r) {
    // These are EXPECTs, so one wrong field does not hide the others. Field 6 is a text and is
    // read through its handle; the others come straight from the value.
    EXPECT_EQ(v.key, r.Long(1));
    EXPECT_EQ(v.first, r.Alpha(2));
    EXPECT_EQ(v.second, r.Alpha(3));
    EXPECT_EQ(v.amount, r.Real(4));
    EXPECT_EQ(v.count, r.Long(5));
    EXPECT_EQ(v.note, r.Text(6));
}

TEST_F(SampleOpen, TheBenchProfileHoldsTheGeneratorsRecords) {
    Make({"--profile", "bench"});
    Opened([&](DatabaseOpenState& state) {
        DataFileContext& db = state.fData;
        ASSERT_EQ(1, state.fTableCount);
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(db, 1, &e));
        EXPECT_EQ(kRecords, int(e.fRecordSlots));
        // One record in three is deleted, rounded down: of 40 records 13 are gone and 27 remain.
        EXPECT_EQ(kRecords - kRecords / 3, int(e.fRecordCount));
        EXPECT_EQ(3, IndexDescriptorCount(db.fIndexDescriptors));
        for (int32_t i = 1; i <= kRecords; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(!IsBenchRecordDeleted(i), HoldsData(db, 1, i - 1));
            if (IsBenchRecordDeleted(i)) continue;
            LoadRecord(db, 1, i);
            ASSERT_EQ(i - 1, GetCurrentTableState(1)->fRecord.fCurrentRecord);
            const BenchValues v = BenchRecord(kBenchSeed, i);
            ExpectBenchFields(v, Reader{TableDescriptorOf(db, 1), BufferOf(1)});
            EXPECT_EQ(60u, v.note.size());
            // Keys are unique in this profile, so the search must give this one record and no
            // other.
            EXPECT_EQ(std::set<int32_t>{i - 1}, Search(db, 1, 1, LongKey(v.key)));
        }
    });
}

// Written in a cache of 1 MB, which fills up many times over (the tool then flushes, purges and
// compacts as it goes), the bench profile holds the same records and index keys as when it is
// written in the default cache, which never fills up, and checks as sound.
TEST_F(SampleOpen, TheBenchProfileIsWholeWhenTheCacheFillsUp) {
    constexpr int32_t kMany = 6000;
    const std::string count = std::to_string(kMany);
    kztest::TempFolder large("sample-large");
    // The large cache writes to a folder of its own and serves only for the comparison of bytes.
    // The database made with the small cache goes to the fixture's folder, since that is the one
    // Opened opens.
    RunSample(large.Path(), {"--profile", "bench", "--records", count});
    RunSample(folder.Path(), {"--profile", "bench", "--records", count, "--cache", "1"});
    // The items went to other places of the file: the small cache did fill up.
    const kztest::Bytes data = kztest::ReadFileBytes(folder.Path(kSampleDataName));
    // A file that could not be read would also differ from the other one and let the next check
    // pass for nothing.
    ASSERT_FALSE(data.empty());
    EXPECT_NE(kztest::ReadFileBytes(large.Path(kSampleDataName)), data);
    Opened([&](DatabaseOpenState& state) {
        DataFileContext& db = state.fData;
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(db, 1, &e));
        EXPECT_EQ(kMany, int(e.fRecordSlots));
        EXPECT_EQ(kMany - kMany / 3, int(e.fRecordCount));
        std::map<std::string, std::set<int32_t>> firsts, seconds;
        for (int32_t i = 1; i <= kMany; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(!IsBenchRecordDeleted(i), HoldsData(db, 1, i - 1));
            const BenchValues v = BenchRecord(kBenchSeed, i);
            if (IsBenchRecordDeleted(i)) {
                // The key of a deleted record must be gone from the index as well; a key left
                // behind would point to a record without data.
                EXPECT_EQ(std::set<int32_t>{}, Search(db, 1, 1, LongKey(v.key)));
                continue;
            }
            LoadRecord(db, 1, i);
            ASSERT_EQ(i - 1, GetCurrentTableState(1)->fRecord.fCurrentRecord);
            ExpectBenchFields(v, Reader{TableDescriptorOf(db, 1), BufferOf(1)});
            EXPECT_EQ(std::set<int32_t>{i - 1}, Search(db, 1, 1, LongKey(v.key)));
            // Unlike the key, these texts may repeat, so their indexes can be checked only after
            // the loop, when each set holds all its records.
            firsts[v.first].insert(i - 1);
            seconds[v.second].insert(i - 1);
        }
        for (const auto& [index, keys] : {std::pair{int16_t(2), &firsts}, {int16_t(3), &seconds}})
            for (const auto& [v, records] : *keys)
                EXPECT_EQ(records, Search(db, index, 1, AlphaKey(v))) << index << " " << v;
        ExpectCheckedSound(db);
    });
}

// The generator the benchmark shares: the same values for the same seed and record, unique
// keys.
TEST(SampleValues, TheBenchGeneratorIsFixedBySeedAndRecord) {
    std::set<int32_t> keys;
    for (int32_t i = 1; i <= 1000; ++i) {
        const BenchValues a = BenchRecord(kBenchSeed, i), b = BenchRecord(kBenchSeed, i);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.note, b.note);
        EXPECT_GE(a.key, 0);
        // The insertion reports false for a key already present, which makes this the check for
        // duplicates.
        EXPECT_TRUE(keys.insert(a.key).second) << i;
        EXPECT_LE(a.first.size(), 20u);
        EXPECT_LE(a.second.size(), 20u);
    }
    EXPECT_NE(BenchRecord(kBenchSeed, 5).first, BenchRecord(kBenchSeed + 1, 5).first);
    // Golden values of record 1 of the default seed, for the benchmark's other side.
    EXPECT_EQ(int32_t(2654435761u & 0x7FFFFFFF), BenchRecord(kBenchSeed, 1).key);
}

// The designer's record as the login reads it: "Designer" with the password given (scrambled
// with the password key), or none; the password never stands in clear in the file.
TEST_F(SampleOpen, TheDesignerHasThePasswordGivenOrNone) {
    for (const std::string password : {"", "secret"}) {
        SCOPED_TRACE(password);
        std::vector<std::string> options = {"--profile", "bench"};
        // For an empty password the option is left out altogether and not passed with an empty
        // value.
        if (!password.empty()) options.insert(options.end(), {"--password", password});
        Make(options);
        const kztest::Bytes structure = kztest::ReadFileBytes(folder.Path(kSampleStructureName));
        if (!password.empty()) {
            // std::search returns the end when the bytes occur nowhere. An empty pattern matches
            // at the very start, so this check makes sense only with a password.
            EXPECT_EQ(structure.end(), std::search(structure.begin(), structure.end(),
                                                   password.begin(), password.end()));
        }
        FSSpec spec;
        ASSERT_EQ(noErr, SampleFileSpec(folder.Path(), kSampleStructureName, &spec));
        const int16_t ref = PseudoOpenResFile(&spec, true);
        ASSERT_GT(ref, 0);
        // The password tables are loaded from the current structure file, so the file is made
        // current before LoadPasswordTables is called.
        PseudoSetStructureFile(PseudoFindResFile(ref));
        PseudoUseResFile(ref);
        PasswordTables tables;
        EXPECT_EQ(noErr, LoadPasswordTables(tables, 1));
        // The designer is the only user, and the second list of users is empty.
        EXPECT_EQ(1, tables.userCounts[0]);
        EXPECT_EQ(0, tables.userCounts[1]);
        Handle designer = GetUserRecordById(tables, kDesignerId);
        ASSERT_NE(nullptr, designer);
        unsigned char name[kUserNameField] = {0};
        GetUserRecordName(designer, name);
        EXPECT_EQ("Designer", NameOf(name));
        // The first byte is the length and the rest start as zeros; 256 bytes hold the longest
        // Pascal string, 255 characters and its length byte.
        unsigned char plain[256] = {uint8_t(password.size())}, scrambled[256] = {0};
        std::memcpy(plain + 1, password.data(), password.size());
        ScramblePassword(scrambled, plain);
        const auto* stored = reinterpret_cast<const uint8_t*>(*designer) + kUserPasswordOffset;
        // Compares the length byte and as many bytes as it counts, on both sides. What follows the
        // password in the record's field plays no part.
        EXPECT_EQ(kztest::Bytes(scrambled, scrambled + 1 + scrambled[0]),
                  kztest::Bytes(stored, stored + 1 + stored[0]));
        DisposePasswordTables(tables);
        // The structure file is unset before it is closed, so that no reference to a closed file
        // is left for the second round.
        PseudoSetStructureFile(nullptr);
        PseudoCloseResFile(ref, false);
    }
}

} // namespace
