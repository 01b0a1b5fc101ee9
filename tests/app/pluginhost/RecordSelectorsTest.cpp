// The record, field, set and table selectors through the real dispatcher, over the sample
// database opened in a process of its own: moving through the customers' selection and past
// either end, records by number, every field type read and written, subrecords, the structure's
// tables and fields, and the numbers and handles a plug-in can forge.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "access/CurrentRecords.h"
#include "access/PasswordTables.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResRegistry.h"
#include "dbfiles/StructureOpen.h"
#include "language/ListResources.h"
#include "pluginhost/DispatchExternCall.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

using kzsampletest::kSampleTestRecords;
using kzsampletest::SampleOpen;

// Sends selectors to the dispatcher against the sample database and compares the answers with the
// generator that made the records, or with the record buffers and table descriptors. Small helpers
// build zeroed blocks naming a table, field, record or name, and Call returns the answered copy,
// so one prepared block can be sent more than once. Tests first make the database, then run their
// body while it is open. Selections, current records and unsaved field values belong to the
// running process and carry over from one call to the next, so the order of calls inside a test
// matters. Structure bytes that a test changes in memory are mostly restored before it ends.
constexpr int16_t kCustomers = 1;
constexpr int16_t kProducts = 3;
// The field of the customers that holds a subtable; its value in a record is a reference to the
// first subrecord.
constexpr int16_t kContactsField = 14;
// The position selector 51 answers after selector 4 has moved before the first record. It is not
// an index into the selection.
constexpr int32_t kBefore = 17000000;

// A selector called as a plug-in built for native reals calls it.
EngineBlock Call(int32_t selector, EngineBlock block) {
    // The block is taken by value and returned, so the caller's own block keeps its inputs. Data
    // placed after the block does not come along, which is why the query and sort tests call the
    // dispatcher directly.
    DispatchExternCall(-selector, &block);
    return block;
}

// Zeroes the whole block, so the handle is null and the table number alone names the table. The
// record defaults to 0, which is a real record number and a real position.
EngineBlock Table(int16_t table, int32_t record = 0) {
    EngineBlock b{};
    b.fTable = table;
    b.fRecord = record;
    return b;
}

// Also leaves the handle null. With table 0 and no handle the block names no table, which the
// tests of refused numbers rely on.
EngineBlock Field(int16_t table, int16_t field) {
    EngineBlock b{};
    b.fTable = table;
    b.fField = field;
    return b;
}

// Counts from the generator and not through a selector, so it can serve as the expected size of a
// full selection.
int32_t LiveCustomers() {
    int32_t n = 0;
    for (int32_t i = 1; i <= kSampleTestRecords; ++i)
        if (!IsSampleRecordDeleted(i)) ++n;
    return n;
}

// Sends a selector that needs only a table and answers in fParam1, such as 6 for the selection's
// size or 51 for the position.
int32_t Param1(int32_t selector, int16_t table = kCustomers) {
    return static_cast<int32_t>(Call(selector, Table(table)).fParam1);
}

// Gives null when the table has no state in this process or no record is loaded. The buffer still
// belongs to the table state, so callers read it and do not dispose it.
Handle CurrentBuffer(int16_t table) {
    const ProcessTableState* s = GetCurrentTableState(table);
    return s && s->fRecord.fLoaded ? FromRef32As<char*>(s->fRecord.fBuffer) : nullptr;
}

// Make prepares the sample, and Opened then runs the given body with the database open and passes
// it the open state.
class RecordSelectors : public SampleOpen {};

// Positions count from 0, so the last valid one is size minus 1. Past the end the position reads
// size; before the start it reads kBefore.
TEST_F(RecordSelectors, TheSelectionIsWalkedAndPastEitherEnd) {
    Make();
    Opened([](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kCustomers);
        const int32_t size = LiveCustomers();
        EXPECT_EQ(Param1(6), size);
        EXPECT_EQ(+Call(8, Table(kCustomers)).fError, 0);
        EXPECT_EQ(Param1(51), 0);
        EXPECT_EQ(+Call(73, Table(kCustomers)).fRecord, 0);
        // The rows are a walk: each starts where the one before it ended, so they cannot be
        // reordered or taken out singly.
        struct Row {
            int32_t selector;
            int32_t record; // fRecord given
            int16_t error;
            int32_t position, before, end;
        };
        const Row rows[] = {
            // Before the first record, then back in.
            {4, 0, 0, kBefore, 1, 0},
            {4, 0, 0, kBefore, 1, 0},
            {5, 2, 0, 2, 0, 0},
            // A position outside the selection keeps the one there.
            {5, size, 4002, 2, 0, 0},
            {5, -1, 4002, 2, 0, 0},
            {5, size - 1, 0, size - 1, 0, 0},
            // Past the last record: none current, at the end.
            {3, 0, 0, size, 0, 1},
            {3, 0, 0, size, 0, 1},
            {4, 0, 0, size - 1, 0, 0},
            {8, 0, 0, 0, 0, 0},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.selector << " " << r.record);
            EXPECT_EQ(+Call(r.selector, Table(kCustomers, r.record)).fError, r.error);
            EXPECT_EQ(Param1(51), r.position);
            EXPECT_EQ(Param1(15), r.before);
            EXPECT_EQ(Param1(16), r.end);
            // Before the first record and past the last one the selection has no record number and
            // gives a negative value; selector 73 has to turn that into -1.
            const int32_t expected = GetSelectedRecordNumber(r.position, kCustomers);
            EXPECT_EQ(+Call(73, Table(kCustomers)).fRecord, expected >= 0 ? expected : -1);
        }
        // Records by number: outside the slots nothing changes; a live one is the selection.
        EXPECT_EQ(+Call(96, Table(kCustomers, -1)).fError, 4002);
        // 1 << 20 is 1048576, taken as a slot far outside the table. The selection's size is
        // checked after both refusals to show that it was left alone.
        EXPECT_EQ(+Call(96, Table(kCustomers, 1 << 20)).fError, 4002);
        EXPECT_EQ(Param1(6), size);
        // Going to a record by number replaces the whole selection with that one record, so the
        // size falls to 1.
        EXPECT_EQ(+Call(96, Table(kCustomers, 5)).fError, 0);
        EXPECT_EQ(Param1(6), 1);
        EXPECT_EQ(+Call(73, Table(kCustomers)).fRecord, 5);
    });
}

// The structure's table-list bytes of table t at offset at (held in memory; never written).
uint8_t* TableEntryByte(int16_t t, int32_t at) {
    // The result points into the resource's own memory, so a write through it changes what the
    // selectors see at once. A test has to put the old byte back.
    Handle list = GetPseudoStructureFile()->Get1Resource(kStructurePrefsType, 0, true);
    return reinterpret_cast<uint8_t*>(*list) + PrefsTableEntryAt(t) + at;
}

// Products is table 3 of four. Modes 0 and 911 still count it and give it as number 3; mode 912
// counts three tables, and number 3 becomes Lines, the real table 4.
TEST_F(RecordSelectors, InvisibleTablesAreLeftOutOfTheVisibleNumbering) {
    Make();
    Opened([](DatabaseOpenState&) {
        uint8_t* invisible = TableEntryByte(kProducts, 12);
        uint8_t* second = TableEntryByte(2, 13);
        // Both bytes are kept before they change, because the structure in memory is shared with
        // whatever runs after this.
        const uint8_t kept[2] = {*invisible, *second};
        *invisible = 1;
        *second = 1;
        struct Row {
            intptr_t mode;
            int32_t tables;
            const char* fourth; // the name of table number 3
        };
        for (const Row& r :
             {Row{0, 4, "Products"}, Row{911, 4, "Products"}, Row{912, 3, "Lines"}}) {
            SCOPED_TRACE(r.mode);
            EngineBlock b = Table(3);
            b.fParam4 = r.mode;
            EXPECT_EQ(+Call(9, b).fParam1, r.tables);
            const EngineBlock t = Call(11, b);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.fName + 1), t.fName[0]),
                      r.fourth);
            // In modes 0 and 911 the table found is the hidden Products, so fParam1 reports 1; in
            // mode 912 it is Lines, which is not hidden.
            EXPECT_EQ(+t.fParam1, r.mode == 912 ? 0 : 1);
            EXPECT_EQ(+t.fParam3, r.mode == 912 ? 1 : 0);
        }
        // The byte at offset 13 works the other way round: table 2, where it is set to 1, answers
        // 0, while table 1 answers 1.
        EXPECT_EQ(+Call(11, Table(2)).fParam2, 0);
        EXPECT_EQ(+Call(11, Table(1)).fParam2, 1);
        *invisible = kept[0];
        *second = kept[1];
    });
}

// Builds a Pascal name in fName. The length has to fit one byte, so names longer than 255 would be
// cut to a wrong length.
EngineBlock Named(int16_t table, const char* name) {
    EngineBlock b = Table(table);
    b.fName[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(b.fName + 1, name, b.fName[0]);
    return b;
}

// Uses two sets: Gold keeps the full selection at position 3, and Few starts empty and gets one
// record. Switching between them shows that each brings back its own contents.
TEST_F(RecordSelectors, NamedSetsKeepASelectionAndItsPosition) {
    Make();
    Opened([](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kCustomers);
        const int32_t size = LiveCustomers();
        EXPECT_EQ(+Call(5, Table(kCustomers, 3)).fError, 0);
        EXPECT_EQ(+Call(28, Named(kCustomers, "Gold")).fError, 0);
        // Makes the set Few while all customers are selected. That it later holds one record shows
        // that the selection was not copied into it.
        EXPECT_EQ(+Call(75, Named(kCustomers, "Few")).fError, 0);
        ASSERT_EQ(+Call(96, Table(kCustomers, 5)).fError, 0);
        // Adds the current record, number 5, to Few. The selection itself stays at the single
        // record chosen just before.
        EXPECT_EQ(+Call(74, Named(kCustomers, "Few")).fError, 0);
        EXPECT_EQ(Param1(6), 1);
        // The set comes back with its position; the table is the set's own.
        EXPECT_EQ(+Call(29, Named(0, "Gold")).fError, 0);
        EXPECT_EQ(Param1(6), size);
        EXPECT_EQ(Param1(51), 3);
        EXPECT_EQ(+Call(73, Table(kCustomers)).fRecord, GetSelectedRecordNumber(3, kCustomers));
        EXPECT_EQ(+Call(29, Named(0, "Few")).fError, 0);
        EXPECT_EQ(Param1(6), 1);
        EXPECT_EQ(GetSelectedRecordNumber(0, kCustomers), 5);
        // Once Gold is cleared, using it fails, and the failure must leave the selection that came
        // from Few in place.
        Call(76, Named(0, "Gold"));
        EXPECT_NE(+Call(29, Named(0, "Gold")).fError, 0);
        EXPECT_EQ(Param1(6), 1);
        EXPECT_EQ(+Call(28, Named(99, "Bad")).fError, 4001);
    });
}

// A value written to a field through 18 and read back through 17, both compared by type.
struct FieldRow {
    int16_t field;
    FieldType type;
};
// One field of the customers for each type. The long integer row writes the ID field, which the
// test later reads straight from the record buffer.
const FieldRow kFieldRows[] = {
    {2, FieldType::kAlpha},   {8, FieldType::kReal},       {4, FieldType::kText},
    {5, FieldType::kPicture}, {13, FieldType::kBlob},      {6, FieldType::kDate},
    {7, FieldType::kBoolean}, {9, FieldType::kInteger},    {1, FieldType::kLongInteger},
    {10, FieldType::kTime},   {11, FieldType::kInteger64},
};

// Makes a new handle of exactly the given size. Whoever calls this has to see to its disposal,
// unless the call it goes to takes it over.
PA_Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PA_Handle>(h);
}

std::string BytesOf(PA_Handle h) {
    // A null handle reads as an empty string, so an empty value and no value compare equal here.
    // The size comes from the handle, not from fSize, and the handle is not disposed.
    if (!h) return {};
    return std::string(*h, static_cast<size_t>(GetHandleSize(reinterpret_cast<Handle>(h))));
}

// Each type has its own place in the block: fString, fReal, fText, fDate, fShort, fLongint or the
// tail of fName. ExpectValue reads the same places, so the two have to be changed together.
void FillValue(EngineBlock& b, FieldType type) {
    switch (type) {
    case FieldType::kAlpha:
        // A Pascal string: the length byte first, then the five characters, with no terminating
        // zero needed.
        b.fString[0] = 5;
        std::memcpy(b.fString + 1, "Ricot", 5);
        break;
    case FieldType::kReal:
        b.fReal = 12.625;
        break;
    case FieldType::kText:
        b.fText.fHandle = HandleOf("a new note");
        b.fText.fSize = 10;
        break;
    case FieldType::kPicture:
    case FieldType::kBlob:
        b.fText.fHandle = HandleOf("PICT bytes and more");
        // A size of -1 gives no length, so the value has to follow the handle: all 19 bytes are
        // expected back.
        b.fText.fSize = -1;
        break;
    case FieldType::kDate:
        b.fDate = {14, 7, 2025};
        break;
    case FieldType::kBoolean:
        b.fShort = 1;
        break;
    case FieldType::kInteger:
        b.fShort = -321;
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        // The last second of a day, 24 × 3600 - 1, which is valid as a time and serves as an
        // ordinary long integer too.
        b.fLongint = 86399;
        break;
    case FieldType::kInteger64:
        // The eight bytes take positions 248 to 255 of fName. They all differ, so a swapped byte
        // order would show when they are read back.
        std::memcpy(b.fName + 248, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
        break;
    default:
        break;
    }
}

void ExpectValue(const EngineBlock& b, FieldType type) {
    switch (type) {
    case FieldType::kAlpha:
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.fString + 1), b.fString[0]), "Ricot");
        break;
    case FieldType::kReal:
        EXPECT_EQ(+b.fReal, 12.625);
        break;
    case FieldType::kText:
        // A text is checked twice, by the size in the block and by the bytes of the handle,
        // because a plug-in may rely on either.
        EXPECT_EQ(+b.fText.fSize, 10);
        EXPECT_EQ(BytesOf(b.fText.fHandle), "a new note");
        break;
    case FieldType::kPicture:
    case FieldType::kBlob:
        EXPECT_EQ(BytesOf(b.fText.fHandle), "PICT bytes and more");
        break;
    case FieldType::kDate:
        EXPECT_EQ(+b.fDate.fDay, 14);
        EXPECT_EQ(+b.fDate.fMonth, 7);
        EXPECT_EQ(+b.fDate.fYear, 2025);
        break;
    case FieldType::kBoolean:
        EXPECT_EQ(+b.fShort, 1);
        break;
    case FieldType::kInteger:
        EXPECT_EQ(+b.fShort, -321);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        EXPECT_EQ(+b.fLongint, 86399);
        break;
    case FieldType::kInteger64:
        EXPECT_EQ(std::memcmp(b.fName + 248, "\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0);
        break;
    default:
        break;
    }
}

// Selector 18 stores into the current record and 17 reads from it, without a save in between. Both
// have to report the field's type in fParam1.
TEST_F(RecordSelectors, EveryFieldTypeIsWrittenAndReadBack) {
    Make();
    Opened([](DatabaseOpenState&) {
        // Fields can only be read or written with a record loaded, so record 1 is made the current
        // one first.
        ASSERT_EQ(+Call(96, Table(kCustomers, 1)).fError, 0);
        for (const FieldRow& row : kFieldRows) {
            SCOPED_TRACE(row.field);
            EngineBlock set = Field(kCustomers, row.field);
            FillValue(set, row.type);
            set = Call(18, set);
            EXPECT_EQ(+set.fError, 0);
            EXPECT_EQ(+set.fParam1, static_cast<intptr_t>(row.type));
            // Reads into a fresh block, so a value left over from the write cannot be taken for
            // one that was read.
            const EngineBlock got = Call(17, Field(kCustomers, row.field));
            EXPECT_EQ(+got.fError, 0);
            EXPECT_EQ(+got.fParam1, static_cast<intptr_t>(row.type));
            ExpectValue(got, row.type);
            // A text, picture or BLOB comes back in a handle that the caller has to dispose; for
            // the other types the handle stays null.
            if (got.fText.fHandle) DisposeHandle(reinterpret_cast<Handle>(got.fText.fHandle));
        }
        // An alpha keeps the field's length (Name: 40).
        EngineBlock longName = Field(kCustomers, 2);
        // A length of 60 with 60 characters goes into a field of 40. The write is not refused, the
        // value is cut.
        longName.fString[0] = 60;
        std::memset(longName.fString + 1, 'x', 60);
        Call(18, longName);
        EXPECT_EQ(+Call(17, Field(kCustomers, 2)).fString[0], 40);
        // The values reached the record buffer itself.
        int32_t id = 0;
        // Goes around the selectors and reads field 1 from the loaded buffer. 86399 is what the
        // long integer row wrote there.
        GetFieldValue(TableDescriptorOf(*GetOpenDataFile(), kCustomers), CurrentBuffer(kCustomers),
                      1, &id);
        EXPECT_EQ(id, 86399);
    });
}

// Separates the refusals: 4001 for a table that cannot be named, 4003 for a field outside the
// table, 4004 when the table has no current record.
TEST_F(RecordSelectors, ForgedNumbersAndHandlesAreRefused) {
    Make();
    Opened([](DatabaseOpenState&) {
        ASSERT_EQ(+Call(96, Table(kCustomers, 1)).fError, 0);
        char stack[64] = {0};
        EngineBlock forged = Field(0, 1);
        // An address on the stack looks like a handle but was not made by the Memory Manager. With
        // table 0 it is the only thing that could name the table, so the call has to end with
        // 4001.
        forged.fHandle = reinterpret_cast<PA_Handle>(stack);
        struct Row {
            const char* what;
            EngineBlock block;
            int16_t error;
        };
        const Row rows[] = {
            {"table 0, a forged handle", forged, 4001},
            {"table 0, no handle", Field(0, 1), 4001},
            {"table 99", Field(99, 1), 4001},
            {"table -1", Field(-1, 1), 4001},
            {"field 0", Field(kCustomers, 0), 4003},
            {"field 600", Field(kCustomers, 600), 4003},
            {"no current record", Field(kProducts, 1), 4004},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            // Reading and writing are both tried with the same inputs and have to refuse alike;
            // Call works on a copy, so the row stays as it was.
            EXPECT_EQ(+Call(17, r.block).fError, r.error);
            EXPECT_EQ(+Call(18, r.block).fError, r.error);
        }
        EXPECT_EQ(+Call(6, Table(99)).fError, 4001);
        EXPECT_EQ(+Call(8, Table(0)).fError, 4001);

        // A handed-out descriptor names the table, but no current record.
        EngineBlock info = Field(kCustomers, kContactsField);
        // For a subtable field selector 12 returns the subtable's descriptor in fHandle. Used with
        // table 0 it is accepted as a table, so the error is 4004 and not 4001.
        info = Call(12, info);
        EngineBlock handedOut = Field(0, 1);
        handedOut.fHandle = info.fHandle;
        EXPECT_EQ(+Call(17, handedOut).fError, 4004);

        // Forged text, picture and BLOB handles store an empty value; a text's size is held to
        // its handle.
        for (int16_t field : {int16_t{4}, int16_t{5}, int16_t{13}}) {
            SCOPED_TRACE(field);
            EngineBlock set = Field(kCustomers, field);
            // The call succeeds, but the stack bytes must not be copied: the field reads back with
            // a null handle and size 0.
            set.fText.fHandle = reinterpret_cast<PA_Handle>(stack);
            set.fText.fSize = 40;
            EXPECT_EQ(+Call(18, set).fError, 0);
            const EngineBlock got = Call(17, Field(kCustomers, field));
            EXPECT_EQ(+got.fText.fHandle, nullptr);
            EXPECT_EQ(+got.fText.fSize, 0);
        }
        EngineBlock overlong = Field(kCustomers, 4);
        overlong.fText.fHandle = HandleOf("short");
        // Claims 30000 bytes for a handle of five. The stored text has to stop at 5, so memory
        // after the handle is not taken in.
        overlong.fText.fSize = 30000;
        Call(18, overlong);
        const EngineBlock got = Call(17, Field(kCustomers, 4));
        EXPECT_EQ(+got.fText.fSize, 5);
        EXPECT_EQ(BytesOf(got.fText.fHandle), "short");
        DisposeHandle(reinterpret_cast<Handle>(got.fText.fHandle));
    });
}

// Compares three views of the same subrecords: the chain in the record buffer, the count from
// selector 36 and the generator's list.
TEST_F(RecordSelectors, SubrecordsAreCountedAndReadInTheirChain) {
    Make();
    Opened([](DatabaseOpenState& state) {
        // The first live customer with contacts (record i - 1 holds customer i).
        int32_t i = 1;
        // Skips deleted records and customers without contacts. The loop stops at the last sample
        // record at the latest; the count asserted later fails if that one has no contacts either.
        while (i < kSampleTestRecords &&
               (IsSampleRecordDeleted(i) || SampleCustomerRecord(i, false).contacts.empty()))
            ++i;
        // Record numbers start at 0 while the generator counts from 1, so customer 1 is in record
        // 0.
        ASSERT_EQ(+Call(96, Table(kCustomers, i - 1)).fError, 0);
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        // The value of a subtable field is a 32-bit reference to the first subrecord; 0 means an
        // empty chain, so the walk below ends at once.
        uint32_t headRef = 0;
        GetFieldValue(customers, CurrentBuffer(kCustomers), kContactsField, &headRef);
        Handle head = FromRef32As<char*>(headRef);
        int32_t count = 0;
        // Each subrecord's buffer header refers to the next one, and a null reference ends the
        // chain.
        for (Handle r = head; r; r = FromRef32As<char*>(BufferHeader(r)->fAllLink))
            ++count;
        const SampleCustomer customer = SampleCustomerRecord(i, false);
        EXPECT_EQ(count, static_cast<int32_t>(customer.contacts.size()));
        EXPECT_EQ(+Call(36, Field(kCustomers, kContactsField)).fParam1, count);
        // Not a subtable field: none.
        EXPECT_EQ(+Call(36, Field(kCustomers, 1)).fParam1, 0);
        ASSERT_GT(count, 0);
        EngineBlock read = Field(kCustomers, kContactsField);
        // On the way in fParam1 is the subtable's field and fParam2 the subrecord, counted from 1.
        // On the way out fParam1 holds the type of the value.
        read.fParam1 = 2; // Phone
        read.fParam2 = 1;
        read = Call(559, read);
        EXPECT_EQ(+read.fParam1, static_cast<intptr_t>(FieldType::kAlpha));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.fString + 1), read.fString[0]),
                  customer.contacts[0].phone);
        // With numbers starting at 1, both 0 and count plus 1 lie just outside and have to answer
        // the undefined type.
        for (intptr_t past : {intptr_t{0}, intptr_t{count + 1}}) {
            // Rebuilt for each try, because the call before replaced the field number in fParam1
            // with a type.
            read = Field(kCustomers, kContactsField);
            read.fParam1 = 2;
            read.fParam2 = past;
            EXPECT_EQ(+Call(559, read).fParam1, eVK_Undefined) << past;
        }
        read.fParam1 = 3; // past the subtable's two fields
        read.fParam2 = 1;
        EXPECT_EQ(+Call(559, read).fParam1, eVK_Undefined);
    });
}

// Describes the real structure first, then adds a virtual one in memory and checks that modes 911
// and 912 follow it while mode 0 does not.
TEST_F(RecordSelectors, TablesAndFieldsAreCountedAndDescribed) {
    Make();
    Opened([](DatabaseOpenState&) {
        // With no hidden table and no virtual structure yet, the three modes have to agree on four
        // tables.
        for (intptr_t mode : {intptr_t{0}, intptr_t{911}, intptr_t{912}}) {
            EngineBlock b{};
            b.fParam4 = mode;
            EXPECT_EQ(+Call(9, b).fParam1, 4) << mode;
        }
        EXPECT_EQ(+Call(10, Table(kCustomers)).fParam1, 14);
        EXPECT_EQ(+Call(10, Table(99)).fError, 4001);
        EngineBlock name = Call(11, Table(2));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.fName + 1), name.fName[0]),
                  "Orders");
        EXPECT_EQ(+name.fParam3, 1);
        // A subtable field: type 7 and the subtable's descriptor, which then names a table.
        EngineBlock sub = Call(12, Field(kCustomers, kContactsField));
        EXPECT_EQ(+sub.fError, 0);
        EXPECT_EQ(+sub.fParam1, 7);
        ASSERT_NE(+sub.fHandle, nullptr);
        EXPECT_EQ(
            reinterpret_cast<Handle>(sub.fHandle),
            SubtableDescriptor(TableDescriptorOf(*GetOpenDataFile(), kCustomers), kContactsField));
        EngineBlock fields = Table(0);
        // Table 0 with the descriptor just received: the answer of 2 is the subtable's own field
        // count, not the customers' 14.
        fields.fHandle = sub.fHandle;
        EXPECT_EQ(+Call(10, fields).fParam1, 2);
        // The ID field: a unique index; its attribute word holds the attribute byte high.
        EngineBlock id = Call(12, Field(kCustomers, 1));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(id.fName + 1), id.fName[0]), "ID");
        EXPECT_EQ(+id.fParam1, 9);
        EXPECT_EQ(+id.fParam3, 1);
        // 0x8000 in the word is 0x80 in the attribute byte, moved up by eight bits.
        EXPECT_EQ(id.fParam4 & 0x8000, 0x8000);
        EngineBlock name2 = Call(12, Field(kCustomers, 2));
        // For an alpha field fParam2 gives the length it may hold, the same 40 at which a longer
        // value is cut.
        EXPECT_EQ(+name2.fParam2, 40);
        EXPECT_EQ(+Call(12, Field(kCustomers, 600)).fError, 4003);
        char stack[16] = {0};
        EngineBlock forged = Table(0);
        forged.fField = 1;
        forged.fHandle = reinterpret_cast<PA_Handle>(stack);
        EXPECT_EQ(+Call(12, forged).fError, 4001);
        // The relation of an order's customer.
        EngineBlock relation = Call(131, Field(2, 2));
        EXPECT_EQ(+relation.fParam1, 1);
        EXPECT_EQ(+relation.fParam2, 1);
        EXPECT_EQ(+Call(131, Field(kCustomers, kContactsField)).fParam1, 0);

        // A virtual structure of one table, the orders, with two fields of its own.
        DataFileContext& db = *GetOpenDataFile();
        // Makes sure no virtual structure exists yet, or the checks above would not have described
        // the real one.
        ASSERT_EQ(CountTitleEntries(db, 0), 0);
        ASSERT_TRUE(InitTitleLists(db));
        const uint8_t title[] = "\x09"
                                "Commandes";
        Handle entry = NewTitleEntry(TableDescriptorOf(db, 2), title, 2);
        ASSERT_NE(entry, nullptr);
        // The second argument is the virtual field number and the third the real field: virtual
        // field 1 stands for field 4 of the orders, and virtual field 2 below for field 1.
        SetTitleEntryField(entry, 1, 4,
                           reinterpret_cast<const uint8_t*>("\x07"
                                                            "Montant"));
        SetTitleEntryField(entry, 2, 1,
                           reinterpret_cast<const uint8_t*>("\x06"
                                                            "Numero"));
        ASSERT_TRUE(AddTitleEntry(db, 0, entry));
        struct Row {
            intptr_t mode;
            int32_t tables, fields;
            const char* table;
            const char* field1;
            intptr_t type1;
        };
        // Table 1 is Customers in mode 0 and Commandes in the other two, where its first field
        // answers type 1, the type of the real field behind it.
        for (const Row& r :
             {Row{0, 4, 14, "Customers", "ID", 9}, Row{911, 1, 2, "Commandes", "Montant", 1},
              Row{912, 1, 2, "Commandes", "Montant", 1}}) {
            SCOPED_TRACE(r.mode);
            EngineBlock b = Table(1);
            b.fParam4 = r.mode;
            EXPECT_EQ(+Call(9, b).fParam1, r.tables);
            EXPECT_EQ(+Call(10, b).fParam1, r.fields);
            const EngineBlock t = Call(11, b);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.fName + 1), t.fName[0]), r.table);
            b.fField = 1;
            const EngineBlock f = Call(12, b);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.fName + 1), f.fName[0]),
                      r.field1);
            EXPECT_EQ(+f.fParam1, r.type1);
            // Table 2 is there in the real structure but lies past the single virtual table, so
            // only mode 0 accepts it.
            b.fTable = 2;
            EXPECT_EQ(+Call(10, b).fError, r.mode == 0 ? 0 : 4001);
            b.fTable = 1;
            // Field 3 is past the two virtual fields, though the real customers have 14.
            b.fField = 3;
            EXPECT_EQ(+Call(12, b).fError, r.mode == 0 ? 0 : 4003);
        }
    });
}

// Selector 26 packs the current record into a handle and 27 puts such an image back. The ID is
// changed in between, so it shows at each step whether the record was replaced.
TEST_F(RecordSelectors, PackedRecordsGoOutAndComeBack) {
    Make();
    Opened([](DatabaseOpenState&) {
        // No loaded record: no handle and no error.
        EngineBlock none = Call(26, Table(kProducts));
        EXPECT_EQ(+none.fError, 0);
        EXPECT_EQ(+none.fHandle, nullptr);

        ASSERT_EQ(+Call(96, Table(kCustomers, 1)).fError, 0);
        const EngineBlock packed = Call(26, Table(kCustomers));
        EXPECT_EQ(+packed.fError, 0);
        ASSERT_NE(+packed.fHandle, nullptr);
        const EngineBlock id = Call(17, Field(kCustomers, 1));
        EngineBlock change = Field(kCustomers, 1);
        // 777 marks the changed record. As long as it can be read, no image has been taken over.
        change.fLongint = 777;
        Call(18, change);
        ASSERT_EQ(+Call(17, Field(kCustomers, 1)).fLongint, 777);

        // A crafted image is refused and nothing changes: a field count past the descriptor's,
        // a length that runs past the handle.
        for (const std::string& crafted :
             {std::string("\x01\x00\x10\x00\x58\x02\x00\x00", 8), std::string("\x01", 1)}) {
            EngineBlock bad = Table(kCustomers);
            bad.fHandle = HandleOf(crafted);
            // Both images have to fail before anything is stored: the error is set and 777 still
            // stands.
            EXPECT_NE(+Call(27, bad).fError, 0);
            EXPECT_EQ(+Call(17, Field(kCustomers, 1)).fLongint, 777);
            // The handle is still the test's own after a refusal, so it is disposed here.
            DisposeHandle(reinterpret_cast<Handle>(bad.fHandle));
        }
        // A forged handle does nothing.
        char stack[32] = {1};
        EngineBlock forged = Table(kCustomers);
        forged.fHandle = reinterpret_cast<PA_Handle>(stack);
        // Unlike a crafted image in a real handle, an address that is no handle gives no error;
        // the record just stays as it is.
        EXPECT_EQ(+Call(27, forged).fError, 0);
        EXPECT_EQ(+Call(17, Field(kCustomers, 1)).fLongint, 777);

        // The packed record comes back; the plug-in keeps its handle.
        EngineBlock back = Table(kCustomers);
        back.fHandle = packed.fHandle;
        EXPECT_EQ(+Call(27, back).fError, 0);
        EXPECT_EQ(+Call(17, Field(kCustomers, 1)).fLongint, +id.fLongint);
        // The handle still has a size after the call, so selector 27 has neither disposed nor
        // emptied it. The plug-in side disposes it.
        EXPECT_GT(GetHandleSize(reinterpret_cast<Handle>(packed.fHandle)), 0);
        DisposeHandle(reinterpret_cast<Handle>(packed.fHandle));
    });
}

// Uses the length byte and not a terminating zero, so text with zero bytes inside would come back
// whole.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Reads single fields out of a packed image through selectors 150, 151 and 128, with a tag in
// fParam1 that names the table and the size of the image.
TEST_F(RecordSelectors, LogFieldsAreReadOutOfAnImageAsText) {
    Make();
    Opened([](DatabaseOpenState&) {
        ASSERT_EQ(+Call(96, Table(kCustomers, 1)).fError, 0);
        // Record 1 holds customer 2, because records count from 0 and the generator from 1. That
        // is why the ID is expected as "2" below.
        const SampleCustomer customer = SampleCustomerRecord(2, false);
        const EngineBlock packed = Call(26, Table(kCustomers));
        ASSERT_NE(+packed.fHandle, nullptr);
        const auto size =
            static_cast<int32_t>(GetHandleSize(reinterpret_cast<Handle>(packed.fHandle)));
        // The tag's size is capped at the handle.
        for (int32_t tagSize : {size, size + 4096}) {
            SCOPED_TRACE(tagSize);
            PA_LogTag tag{};
            tag.fTable = kCustomers;
            tag.fSize = tagSize;
            EngineBlock b{};
            b.fHandle = packed.fHandle;
            b.fParam1 = reinterpret_cast<intptr_t>(&tag);
            // A row checks one of two things: with a kind of 0 or more the number in fParam3, with
            // -1 the text in fString.
            struct Row {
                int32_t selector;
                intptr_t field;
                intptr_t kind;
                std::string text;
            };
            const Row rows[] = {
                {150, 8, 1, ""},   {150, 2, 0, ""},
                {151, 1, -1, "2"}, {151, 2, -1, customer.name},
                {128, 1, -1, "2"}, {128, 9, -1, std::to_string(customer.visits)},
                {151, 13, -1, ""},
            };
            for (const Row& r : rows) {
                SCOPED_TRACE(testing::Message() << r.selector << " " << r.field);
                // Only the field changes from row to row; Call gets a copy, so the handle and the
                // tag in b stay in place.
                b.fParam2 = r.field;
                const EngineBlock got = Call(r.selector, b);
                EXPECT_EQ(+got.fError, 0);
                if (r.kind >= 0)
                    EXPECT_EQ(+got.fParam3, r.kind);
                else
                    EXPECT_EQ(Text(got.fString), r.text);
            }
            // Field 4 is a text field, so its value comes back in a handle instead of fString. The
            // handle can be null for an empty note.
            b.fParam2 = 4;
            const EngineBlock notes = Call(151, b);
            EXPECT_EQ(BytesOf(notes.fText.fHandle), customer.notes);
            if (notes.fText.fHandle) DisposeHandle(reinterpret_cast<Handle>(notes.fText.fHandle));
            b.fParam2 = 600;
            EXPECT_EQ(+Call(151, b).fError, 4003);
        }
        // A cut image, a forged handle and a tag of a table that is not there are refused.
        PA_LogTag cut{};
        cut.fTable = kCustomers;
        // Six bytes are fewer than the image has, so reading field 1 has to end in an error.
        cut.fSize = 6;
        EngineBlock b{};
        b.fHandle = packed.fHandle;
        b.fParam1 = reinterpret_cast<intptr_t>(&cut);
        b.fParam2 = 1;
        EXPECT_NE(+Call(151, b).fError, 0);
        char stack[32] = {0};
        // The tag is made whole again before the next two refusals, so that each has only one
        // cause: first the stack address, then table 99.
        cut.fSize = size;
        b.fHandle = reinterpret_cast<PA_Handle>(stack);
        EXPECT_NE(+Call(150, b).fError, 0);
        cut.fTable = 99;
        b.fHandle = packed.fHandle;
        EXPECT_EQ(+Call(128, b).fError, 4001);
        // A handle cut short of the tag's size: the bytes past it are never read.
        cut.fTable = kCustomers;
        // The tag still states the full size while the handle is two bytes shorter. Held to the
        // handle, the image is incomplete and is refused even for its first field.
        SetHandleSize(reinterpret_cast<Handle>(packed.fHandle), size - 2);
        b.fParam2 = 1;
        EXPECT_NE(+Call(151, b).fError, 0);
        DisposeHandle(reinterpret_cast<Handle>(packed.fHandle));
    });
}

// The orders of the sample whose customer is the one given.
int32_t OrdersOf(int32_t customer) {
    // Works out the expected result of the query from the generator alone, without the deleted
    // records, so it does not depend on the code being tested.
    int32_t n = 0;
    for (int32_t i = 1; i <= kSampleTestRecords; ++i)
        if (!IsSampleRecordDeleted(i) &&
            SampleOrderRecord(i, kSampleTestRecords).customer == customer)
            ++n;
    return n;
}

// A query line: field, comparison and a long integer value, in the 50-byte form.
void PutLongLine(uint8_t* line, uint8_t op, int16_t field, uint8_t comparison, int32_t value) {
    // The rest of the 50 bytes is cleared. The operator sits at byte 0, the field at 2, the
    // comparison at 6 and the value at 8; memcpy is used because a line may lie at an odd address.
    std::memset(line, 0, 50);
    line[0] = op;
    std::memcpy(line + 2, &field, 2);
    line[6] = comparison;
    std::memcpy(line + 8, &value, 4);
}

// The query lines follow directly after the block in memory, and the count in the block says how
// many. A count that the memory cannot hold must leave the selection as it was.
TEST_F(RecordSelectors, QueriesRunOnlyTheLinesTheirBlockHolds) {
    Make();
    Opened([](DatabaseOpenState& state) {
        constexpr int16_t kOrders = 2;
        const int32_t customer = SampleOrderRecord(1, kSampleTestRecords).customer;
        const int32_t expected = OrdersOf(customer);
        ASSERT_GT(expected, 0);
        // Selects all orders again before each query and returns their number, so a query that did
        // not run can be told by the size staying there.
        const auto all = [&] {
            SelectAllRecords(state.fData, kOrders);
            return Param1(6, kOrders);
        };
        // A query handle of two lines: customer = c, or customer = c.
        Handle h = NewHandleClear(static_cast<Size>(sizeof(EngineBlock)) + 2 * 50);
        // Locked because block and lines point into the handle's memory, which could move during
        // the calls otherwise.
        HLock(h);
        auto* block = reinterpret_cast<EngineBlock*>(*h);
        auto* lines = reinterpret_cast<uint8_t*>(*h) + sizeof(EngineBlock);
        PutLongLine(lines, 0, 2, 1, customer);
        // The operator 2 joins this line to the first with "or". Both lines ask for the same
        // customer, so one line and two have to find the same orders.
        PutLongLine(lines + 50, 2, 2, 1, customer);
        struct Row {
            int16_t count;
            bool runs;
        };
        // Counts 1 and 2 fit the handle. 3 is one line too many and -1 is no count, so neither
        // runs, yet neither sets an error.
        for (const Row& r : {Row{1, true}, Row{2, true}, Row{3, false}, Row{-1, false}}) {
            SCOPED_TRACE(r.count);
            const int32_t before = all();
            block->fTable = kOrders;
            block->fNbSearchLines = r.count;
            // Sent in place and not through Call, which would pass a copy of the block without the
            // lines that follow it.
            DispatchExternCall(-14, block);
            EXPECT_EQ(+block->fError, 0);
            EXPECT_EQ(Param1(6, kOrders), r.runs ? expected : before);
        }
        HUnlock(h);
        DisposeHandle(h);
        // A block on the stack holds its one line.
        for (const Row& r : {Row{1, true}, Row{2, false}}) {
            SCOPED_TRACE(r.count);
            const int32_t before = all();
            ParameterBlock stack{};
            // This sets the table number through the other view of the same memory: the engine
            // block used below lies at the start of the ParameterBlock.
            stack.fFileNumber = kOrders;
            auto* engine = reinterpret_cast<EngineBlock*>(&stack);
            // On the stack there is no handle whose size could be asked, so only the one line that
            // belongs to the ParameterBlock is accepted; a count of 2 runs nothing.
            engine->fNbSearchLines = r.count;
            PutLongLine(reinterpret_cast<uint8_t*>(&stack) + sizeof(EngineBlock), 0, 2, 1,
                        customer);
            DispatchExternCall(-14, engine);
            EXPECT_EQ(Param1(6, kOrders), r.runs ? expected : before);
        }
        EngineBlock bad = Table(99);
        bad.fNbSearchLines = 0;
        // An unknown table is an error even with no lines to run.
        EXPECT_EQ(+Call(14, bad).fError, 4001);
    });
}

// The orders' customer and number at each position of the selection, read as a plug-in does.
std::vector<std::pair<int32_t, int32_t>> OrdersInSelection(int16_t orders) {
    std::vector<std::pair<int32_t, int32_t>> seen;
    const int32_t size = Param1(6, orders);
    for (int32_t p = 0; p < size; ++p) {
        Call(5, Table(orders, p));
        seen.emplace_back(Call(17, Field(orders, 2)).fLongint, Call(17, Field(orders, 1)).fLongint);
    }
    return seen;
}

// Sorts once with refused counts and once with a good one. The list read before the sorts serves
// both as the unchanged order and as the source of the expected one.
TEST_F(RecordSelectors, ASortByTheLinesAfterTheBlockOrdersTheSelection) {
    Make();
    Opened([](DatabaseOpenState& state) {
        constexpr int16_t kOrders = 2;
        SelectAllRecords(state.fData, kOrders);
        const auto unsorted = OrdersInSelection(kOrders);
        ASSERT_GT(unsorted.size(), 2u);
        // Customer descending (comparison 5), then number ascending (3).
        Handle h = NewHandleClear(static_cast<Size>(sizeof(EngineBlock)) + 2 * 50);
        HLock(h);
        auto* block = reinterpret_cast<EngineBlock*>(*h);
        auto* lines = reinterpret_cast<uint8_t*>(*h) + sizeof(EngineBlock);
        // Earlier lines weigh more: field 2 decides first and field 1 only between orders of the
        // same customer. The value of a sort line is left at 0.
        PutLongLine(lines, 0, 2, 5, 0);
        PutLongLine(lines + 50, 0, 1, 3, 0);
        // A count past the lines the handle holds, or a negative one, sorts nothing.
        for (const int16_t count : {int16_t(3), int16_t(-1)}) {
            block->fTable = kOrders;
            block->fNbSearchLines = count;
            // Sent in place for the same reason as a query: the sort lines lie after the block in
            // the locked handle.
            DispatchExternCall(-13, block);
            EXPECT_EQ(+block->fError, 0) << count;
            EXPECT_EQ(OrdersInSelection(kOrders), unsorted) << count;
        }
        block->fTable = kOrders;
        block->fNbSearchLines = 2;
        DispatchExternCall(-13, block);
        EXPECT_EQ(+block->fError, 0);
        HUnlock(h);
        DisposeHandle(h);
        auto expected = unsorted;
        // Applies the same two keys to the copied pairs: customer descending, then number
        // ascending.
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        EXPECT_EQ(OrdersInSelection(kOrders), expected);
        EngineBlock bad = Table(99);
        EXPECT_EQ(+Call(13, bad).fError, 4001);
    });
}

// The answers have to be the addresses of the filters inside the current process record, not
// copies, so a plug-in works on the settings of the process that called it.
TEST_F(RecordSelectors, TheFiltersAreTheRunningProcesssOwnSettings) {
    Make();
    Opened([](DatabaseOpenState&) {
        ASSERT_NE(gCurrentProcessRecord, nullptr);
        const EngineBlock exported = Call(24, EngineBlock{});
        const EngineBlock imported = Call(25, EngineBlock{});
        EXPECT_EQ(reinterpret_cast<uint8_t*>(exported.fHandle),
                  gCurrentProcessRecord->exportFilter);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(imported.fHandle),
                  gCurrentProcessRecord->importFilter);
        EXPECT_EQ(+exported.fError, 0);
    });
}

// Selector 50 takes a text of the form [Table]Field in fName. It answers the two numbers and also
// the field part of the text in fString.
TEST_F(RecordSelectors, NamesGiveTheirTableAndFieldNumbers) {
    Make();
    Opened([](DatabaseOpenState&) {
        // The name of the customers' second field, as the structure has it.
        const EngineBlock second = Call(12, Field(kCustomers, 2));
        const std::string secondName(reinterpret_cast<const char*>(second.fName + 1),
                                     second.fName[0]);
        const EngineBlock order = Call(12, Field(2, 1));
        const std::string orderField(reinterpret_cast<const char*>(order.fName + 1),
                                     order.fName[0]);
        // An unknown table or field gives 0 for both numbers, even when the table part alone was
        // right. The field part is still returned.
        struct Row {
            std::string text;
            intptr_t mode;
            int16_t table, field;
            std::string fieldPart;
        };
        const Row rows[] = {
            {"[Customers]ID", 0, kCustomers, 1, "ID"},
            {"[Customers]" + secondName, 0, kCustomers, 2, secondName},
            {"[Orders]" + orderField, 911, 2, 1, orderField},
            {"[Nowhere]ID", 0, 0, 0, "ID"},
            {"[Customers]Nothing", 0, 0, 0, "Nothing"},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.text);
            EngineBlock b = Named(0, r.text.c_str());
            b.fParam4 = r.mode;
            b = Call(50, b);
            EXPECT_EQ(b.fTable, r.table);
            EXPECT_EQ(b.fField, r.field);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.fString + 1), b.fString[0]),
                      r.fieldPart);
        }
        // Numbered virtually without a virtual structure, an invisible table names nothing.
        uint8_t* invisible = TableEntryByte(kCustomers, 12);
        const uint8_t kept = *invisible;
        *invisible = 1;
        EngineBlock hidden = Named(0, "[Customers]ID");
        hidden.fParam4 = 911;
        hidden = Call(50, hidden);
        EXPECT_EQ(hidden.fTable, 0);
        hidden = Named(0, "[Customers]ID");
        EXPECT_EQ(Call(50, hidden).fTable, kCustomers);
        *invisible = kept;
    });
}

// The menus are answered by a script set before the call, so the test chooses an item without any
// user.
TEST_F(RecordSelectors, PopUpsOfFieldsAndTablesAnswerTheChoice) {
    Make();
    Opened([](DatabaseOpenState&) {
        const auto nameOf = [](const EngineBlock& b) {
            return std::string(reinterpret_cast<const char*>(b.fString + 1), b.fString[0]);
        };
        const EngineBlock second = Call(12, Field(kCustomers, 2));
        const std::string secondName(reinterpret_cast<const char*>(second.fName + 1),
                                     second.fName[0]);
        EngineBlock pop = Table(kCustomers);
        pop.fParam1 = 40;
        pop.fParam2 = 60;
        kzplat::ScriptPopUp(uint16_t{2});
        EngineBlock chosen = Call(48, pop);
        EXPECT_EQ(chosen.fField, 2);
        EXPECT_EQ(nameOf(chosen), secondName);
        // Dismissed: nothing chosen.
        kzplat::ScriptPopUp(uint16_t{0});
        chosen = Call(48, pop);
        EXPECT_EQ(chosen.fField, 0);
        EXPECT_EQ(nameOf(chosen), "");
        // A picture field is offered only when asked for.
        int16_t picture = 0;
        // Looks for the first of the 14 fields whose type is 3, the picture type, and stops as
        // soon as one is found.
        for (int16_t f = 1; f <= 14 && !picture; ++f)
            if (Call(12, Field(kCustomers, f)).fParam1 == 3) picture = f;
        ASSERT_GT(picture, 0);
        kzplat::ScriptPopUp(static_cast<uint16_t>(picture));
        // The script picks the picture field's item, but the menu does not offer it, so the answer
        // is no field.
        EXPECT_EQ(Call(48, pop).fField, 0);
        // This value in fField asks for picture fields as well, and the same scripted choice now
        // succeeds.
        pop.fField = 17272;
        kzplat::ScriptPopUp(static_cast<uint16_t>(picture));
        EXPECT_EQ(Call(48, pop).fField, picture);
        EXPECT_EQ(+Call(48, Table(99)).fError, 4001);

        // The tables' menu: the second table's submenu (the ids below 236 go top first), item 1.
        const EngineBlock orderField = Call(12, Field(2, 1));
        kzplat::PopUpChoice choice;
        // With four tables the submenus take the ids 232 to 235 from the top, so the second table,
        // the orders, has 233.
        choice.menu = 233;
        choice.item = 1;
        kzplat::ScriptPopUp(choice);
        chosen = Call(49, Table(0));
        EXPECT_EQ(chosen.fTable, 2);
        EXPECT_EQ(chosen.fField, 1);
        EXPECT_EQ(nameOf(chosen), std::string(reinterpret_cast<const char*>(orderField.fName + 1),
                                              orderField.fName[0]));
    });
}

constexpr int16_t kOrders = 2;
constexpr int16_t kLines = 4;

// Reads a long integer field of the table's current record. Errors are not looked at, so use it
// only where a record is known to be loaded.
int32_t LongField(int16_t table, int16_t field) {
    return Call(17, Field(table, field)).fLongint;
}

// The live sample records of a table whose value, as the generator gives it, passes the test.
int32_t CountSampleRecords(const std::function<bool(int32_t)>& matches) {
    int32_t n = 0;
    for (int32_t i = 1; i <= kSampleTestRecords; ++i)
        if (!IsSampleRecordDeleted(i) && matches(i)) ++n;
    return n;
}

// Every record of the table's selection holds the value in the long integer field.
void ExpectSelectionHolds(int16_t table, int16_t field, int32_t value) {
    // Moves through the selection and leaves its last record current. An empty selection checks
    // nothing, so callers compare the size on their own.
    const int32_t size = Param1(6, table);
    for (int32_t p = 0; p < size; ++p) {
        EngineBlock go = Table(table, p);
        ASSERT_EQ(+Call(5, go).fError, 0);
        EXPECT_EQ(LongField(table, field), value) << p;
    }
}

// Selector 43 goes from the current record of the given table to the records its relation fields
// point at, and changes the selections of those other tables.
TEST_F(RecordSelectors, RelateOneFollowsTheCurrentRecordsOwnValues) {
    Make();
    Opened([](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kOrders);
        // Selecting all orders also makes the first one current, so its fields can be read without
        // another move.
        const int32_t customer = LongField(kOrders, 2);
        ASSERT_GT(customer, 0);
        EXPECT_EQ(+Call(43, Table(kOrders)).fError, 0);
        EXPECT_EQ(Param1(6, kCustomers), 1);
        EXPECT_EQ(LongField(kCustomers, 1), customer);

        // A value changed and not saved leads the relation, and stays in the record.
        const int32_t other = customer == 1 ? 2 : 1;
        EngineBlock set = Field(kOrders, 2);
        set.fLongint = other;
        ASSERT_EQ(+Call(18, set).fError, 0);
        EXPECT_EQ(+Call(43, Table(kOrders)).fError, 0);
        // The new value is still in the order after the relation, so the record was not loaded
        // again from the file.
        EXPECT_EQ(LongField(kOrders, 2), other);
        EXPECT_EQ(LongField(kCustomers, 1), other);
        EXPECT_EQ(Param1(6, kCustomers), 1);

        // No customer of that ID: an empty selection and no current record.
        set.fLongint = 999999;
        Call(18, set);
        Call(43, Table(kOrders));
        EXPECT_EQ(Param1(6, kCustomers), 0);
        EXPECT_EQ(+Call(73, Table(kCustomers)).fRecord, -1);
        EXPECT_EQ(+Call(17, Field(kCustomers, 1)).fError, 4004);

        // A line leads to its order and to its product.
        SelectAllRecords(state.fData, kLines);
        const int32_t order = LongField(kLines, 1);
        const std::string product = [] {
            const EngineBlock b = Call(17, Field(kLines, 2));
            return std::string(reinterpret_cast<const char*>(b.fString + 1), b.fString[0]);
        }();
        Call(43, Table(kLines));
        EXPECT_EQ(LongField(kOrders, 1), order);
        const EngineBlock code = Call(17, Field(kProducts, 1));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.fString + 1), code.fString[0]),
                  product);
        // Without a loaded record nothing moves.
        UnloadCurrentRecord(state.fData, kLines);
        EXPECT_EQ(+Call(43, Table(kLines)).fError, 0);
        EXPECT_EQ(LongField(kOrders, 1), order);
        EXPECT_EQ(+Call(43, Table(99)).fError, 4001);

        // Going to a record with the many-to-one flag set loads its related records too.
        SelectAllRecords(state.fData, kOrders);
        EngineBlock next = Table(kOrders);
        // The flag makes selector 3 follow the relations itself, so no call of 43 is needed before
        // the customer is read.
        next.fManyToOne = 1;
        ASSERT_EQ(+Call(3, next).fError, 0);
        EXPECT_EQ(LongField(kCustomers, 1), LongField(kOrders, 2));
        EXPECT_EQ(Param1(6, kCustomers), 1);
    });
}

// Selector 44 goes the other way: from the current record of the given table to the records in
// other tables whose relation field holds its value.
TEST_F(RecordSelectors, RelateManySelectsTheRecordsThatPointAtTheCurrentOne) {
    Make();
    Opened([](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kOrders);
        // Makes the customer of the first order current, so at least one order is certain to point
        // at it.
        Call(43, Table(kOrders));
        const int32_t customer = LongField(kCustomers, 1);
        const int32_t number = LongField(kOrders, 1);
        EXPECT_EQ(+Call(44, Table(kCustomers)).fError, 0);
        // The expected count is taken from the generator; the size and then the value in every
        // selected order are both compared, so neither missing nor extra orders pass.
        const int32_t orders = CountSampleRecords([&](int32_t i) {
            return SampleOrderRecord(i, kSampleTestRecords).customer == customer;
        });
        ASSERT_GT(orders, 0);
        EXPECT_EQ(Param1(6, kOrders), orders);
        ExpectSelectionHolds(kOrders, 2, customer);
        // The customer stays the current record of its table.
        EXPECT_EQ(LongField(kCustomers, 1), customer);

        // The lines of an order, through the lines' own index.
        ASSERT_EQ(+Call(96, Table(kOrders, number - 1001)).fError, 0);
        ASSERT_EQ(LongField(kOrders, 1), number);
        Call(44, Table(kOrders));
        const int32_t lines = CountSampleRecords(
            [&](int32_t i) { return SampleLineRecord(i, kSampleTestRecords).order == number; });
        EXPECT_EQ(Param1(6, kLines), lines);
        ExpectSelectionHolds(kLines, 1, number);

        // A customer no order names: the orders' selection is empty.
        EngineBlock set = Field(kCustomers, 1);
        // Only the loaded record is changed, not the file. The relation has to use this value,
        // which no order holds.
        set.fLongint = 999999;
        Call(18, set);
        Call(44, Table(kCustomers));
        EXPECT_EQ(Param1(6, kOrders), 0);
        EXPECT_EQ(+Call(73, Table(kOrders)).fRecord, -1);
    });
}

// Selector 131 gives the name of the list that a field offers. It takes both an attribute bit that
// is set and a reference that leads to an existing list.
TEST_F(RecordSelectors, TheFieldListGivesTheNameOfTheFieldsChoiceList) {
    Make();
    Opened([](DatabaseOpenState& state) {
        Handle list = NewHandleClear(2);
        ASSERT_NE(list, nullptr);
        int16_t index = 0;
        AddListResource(list,
                        reinterpret_cast<const uint8_t*>("\x06"
                                                         "Cities"),
                        700, &index);
        ASSERT_GT(index, 0);
        int16_t id = 0;
        {
            // Looks the list up by its name to learn the id it was given, since the field has to
            // refer to it by that id.
            uint8_t name[256] = "\x06"
                                "Cities";
            bool flag = false;
            ASSERT_NE(GetListResource(name, &id, &flag), nullptr);
        }
        // The City field offers the list: the choice-list bit and its reference, as stored.
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        auto* city = reinterpret_cast<uint8_t*>(*d) + FieldDescriptorOffset(3);
        // The reference is stored with its high byte first whatever the machine's own order: an id
        // of 0x0102 is kept as 01 and then 02.
        city[kFdChoiceList] = static_cast<uint8_t>(uint16_t(id) >> 8);
        city[kFdChoiceList + 1] = static_cast<uint8_t>(id);
        auto name = [](const EngineBlock& b) {
            return std::string(reinterpret_cast<const char*>(b.fName + 1), b.fName[0]);
        };
        struct Row {
            uint8_t attributes;
            int16_t reference;
            const char* listName;
        };
        const uint8_t kept = city[kFdAttributes];
        // The first row has the bit and a valid reference, the second the reference without the
        // bit, the third the bit with an id that no list has. Only the first may give a name.
        for (const Row& r : {Row{uint8_t(kept | kFieldChoiceList), id, "Cities"},
                             Row{uint8_t(kept & ~kFieldChoiceList), id, ""},
                             Row{uint8_t(kept | kFieldChoiceList), int16_t(id + 1), ""}}) {
            SCOPED_TRACE(r.listName);
            // The descriptor's address is taken again in every round, since the calls made in
            // between may have moved its memory.
            d = TableDescriptorOf(state.fData, kCustomers);
            city = reinterpret_cast<uint8_t*>(*d) + FieldDescriptorOffset(3);
            city[kFdAttributes] = r.attributes;
            city[kFdChoiceList] = static_cast<uint8_t>(uint16_t(r.reference) >> 8);
            city[kFdChoiceList + 1] = static_cast<uint8_t>(r.reference);
            EngineBlock asked = Field(kCustomers, 3);
            // Primed with a length of 5, so the empty name expected in the last two rows has to be
            // written by the handler.
            asked.fName[0] = 5;
            const EngineBlock got = Call(131, asked);
            EXPECT_EQ(+got.fError, 0);
            EXPECT_EQ(name(got), r.listName);
            // The attribute in the answer follows the bit alone: the third row still shows it,
            // although no list is found.
            EXPECT_EQ(got.fParam4 & 0x1000, r.attributes & kFieldChoiceList ? 0x1000 : 0);
        }
        d = TableDescriptorOf(state.fData, kCustomers);
        reinterpret_cast<uint8_t*>(*d)[FieldDescriptorOffset(3) + kFdAttributes] = kept;
    });
}

} // namespace
