// The structure, pointer and relation commands over the sample: table and field pointers and
// back, counts and names (an inline string result cut to its capacity), pointers kept past the
// structure or forged, field properties, the visible tables and fields, the records of a table
// in and out of a transaction, the change bit of a field, and the relation overrides.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <cstring>
#include <string>
#include <vector>

#include "OperatorCells.h"
#include "PascalStrings.h"
#include "SampleCommandRun.h"
#include "access/CurrentRecords.h"
#include "access/PasswordTables.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResRegistry.h"
#include "dbfiles/StructureOpen.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/VKzVariables.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "storage/Transactions.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::LiteralCell;
using kztest::LongCell;
using kztest::PStr;
using kztest::UndefinedCell;

// Table numbers count from 1: the rows below give Customers, Orders, Products and Lines for 1 to
// 4, so 0 and 5 are the nearest numbers outside the structure.
constexpr int16_t kCustomers = 1, kOrders = 2;
// Customers' Contacts subtable field, and Orders' relation to Customers.
constexpr int16_t kContacts = 14, kCustomerOfOrder = 2;

// Presets or replaces a variable of the current process before a line runs. The ASSERT leaves only
// this helper when it fails; the calling test carries on, with the failure recorded.
void Put(const char* name, const ValueCell& cell) {
    ASSERT_TRUE(FindOrCreateVariable(*gCurrentProcessRecord->processVariables, PStr(name), &cell));
}

// Reads back what a command left in a variable. The kind is not checked here, so a caller that
// reads a union member directly has to know which kind the variable holds.
ValueCell Get(const char* name) {
    ValueCell cell{};
    GetVariableValueByName(1, PStr(name), &cell);
    return cell;
}

// Converts through a Pascal string: byte 0 is the length and the characters start at byte 1, hence
// text + 1 with text[0] as the count.
std::string TextOf(const ValueCell& cell) {
    Str255 text;
    ValueToString80(cell, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

int32_t LongOf(const char* name) {
    return ValueToLong(Get(name));
}

// A pointer of a record of `size` bytes: the table or field (table, field), the rest zero.
ValueCell TableFieldPointer(int16_t table, int16_t field, Size size = kPointerBlockSize) {
    // The block is filled by hand, so the numbers skip the range checks of Table Pointer and Field
    // Pointer and can name tables or fields that do not exist.
    PointerBlock block{};
    block.fClass = kPointerClassTableOrField;
    block.uValue.fTableField.fTable = table;
    block.uValue.fTableField.fField = field;
    Handle h = NewHandle(size);
    // Copies only `size` bytes, so a small size yields a truncated pointer record. The size must
    // not exceed that of PointerBlock, or the copy would read past the local block.
    std::memcpy(*h, &block, static_cast<size_t>(size));
    ValueCell cell{};
    cell.fType = K::kPointer;
    cell.uValue.fPointer = h;
    return cell;
}

ValueCell Int64Cell(int64_t v) {
    return kztest::Int64Cell(v);
}

// One line, its result preset, and what it should give: a runtime error, a number or a text.
struct Row {
    // The command text is also printed with a failed check, which is how a bad row is found in a
    // long table.
    std::string line;
    // The preset steers the kind of the result: the same sort of numeric command gives a longint
    // over LongCell(0) and a real over UndefinedCell(), and a name comes back as a string or a
    // text likewise.
    ValueCell preset;
    // With a nonzero value here, only the error is compared; kind, number and text are then
    // placeholders.
    int16_t error;
    K kind;
    // Held as a double so that one column serves both real and longint results.
    double number;
    std::string text;
};

class TableFieldInfoSampleTest : public kztest::SampleCommandTest {
protected:
    // Runs the rows in order on one open database. The checks are EXPECTs, so a failing row does
    // not hide the ones after it. The value is read by the expected kind, which means that after a
    // kind mismatch the value check that follows says little.
    void ExpectRows(DatabaseOpenState& state, const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            const kztest::LineOutcome o = Run(state, row.line, row.preset);
            EXPECT_EQ(o.error, row.error) << row.line;
            if (row.error != 0) continue;
            EXPECT_EQ(o.result.fType, row.kind) << row.line;
            if (row.kind == K::kString || row.kind == K::kText) {
                EXPECT_EQ(TextOf(o.result), row.text) << row.line;
            } else if (row.kind == K::kReal) {
                EXPECT_EQ(double{o.result.uValue.fReal}, row.number) << row.line;
            } else if (row.kind == K::kLongint) {
                EXPECT_EQ(int32_t{o.result.uValue.fLongint}, row.number) << row.line;
            }
        }
    }
};

TEST_F(TableFieldInfoSampleTest, PointersNumbersCountsAndNames) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        // 65537 is 65536 + 1, so its low 16 bits are 1. The row that uses lWide expects table 1
        // back, showing that the table number is taken as 16 bits before it is checked.
        Put("lWide", LongCell(65537));
        // Nested calls go there and back: the inner one turns a number into a pointer, the outer
        // one turns that pointer into a number. A third number picks a subfield: 1;14;2 is Phone,
        // 1;14;3 is past the last one, and 1;2;1 fails because field 2 has no subfields. Field
        // Count of a subfield pointer still counts the table's 14 fields.
        ExpectRows(
            state,
            {
                {"Table Pointer(0)", UndefinedCell(), 53, K::kReal, 0, ""},
                {"Table Pointer(5)", UndefinedCell(), 53, K::kReal, 0, ""},
                {"Table Pointer(Table Pointer(lWide))", LongCell(0), 0, K::kLongint, 1, ""},
                {"Table Pointer(Table Pointer(3))", UndefinedCell(), 0, K::kReal, 3, ""},
                {"Field Pointer(Field Pointer(3;2))", LongCell(0), 0, K::kLongint, 2, ""},
                {"Field Pointer(1;15)", UndefinedCell(), 53, K::kReal, 0, ""},
                {"Field Pointer(1;2;1)", UndefinedCell(), 53, K::kReal, 0, ""},
                {"Field Pointer(1;14;3)", UndefinedCell(), 53, K::kReal, 0, ""},
                {"Field Count(1)", LongCell(0), 0, K::kLongint, 14, ""},
                {"Field Count(Field Pointer(1;14;2))", UndefinedCell(), 0, K::kReal, 14, ""},
                {"Name Of Table(2)", UndefinedCell(), 0, K::kText, 0, "Orders"},
                {"Name Of Table(Field Pointer(4;1))", UndefinedCell(), 0, K::kText, 0, "Lines"},
                {"Name Of Field(1;14)", LiteralCell(""), 0, K::kString, 0, "Contacts"},
                {"Name Of Field(1;14;2)", UndefinedCell(), 0, K::kText, 0, "Phone"},
                {"Name Of Field(Field Pointer(2;4))", UndefinedCell(), 0, K::kText, 0, "Total"},
                {"Name Of Field(0;1)", UndefinedCell(), 53, K::kText, 0, ""},
            });
        // Into an inline string of capacity 5: the name's first five, the name kept whole.
        ValueCell five = LiteralCell("");
        // fSize is the capacity of the inline string, so the eight letters of Contacts must be cut
        // to "Conta" when stored.
        five.uValue.fString.fSize = 5;
        kztest::LineOutcome o = Run(state, "Name Of Field(1;14)", five);
        EXPECT_EQ(TextOf(o.result), "Conta");
        o = Run(state, "Name Of Field(1;14)", UndefinedCell());
        EXPECT_EQ(TextOf(o.result), "Contacts");
        // Reads the name straight from the table descriptor, to show that the cut touched the
        // result and not the structure. The buffer holds the length byte and up to 31 characters;
        // length 8 is the whole of Contacts.
        uint8_t name[32];
        GetFieldName(TableDescriptorOf(state.fData, kCustomers), kContacts, name);
        EXPECT_EQ(name[0], 8);
    });
}

// Two outcomes are kept apart: a pointer with a bad table number stops the line with error 17,
// while a bad field number in a real table gives an empty name and no error.
TEST_F(TableFieldInfoSampleTest, AStaleOrForgedPointerReadsNothingOutsideTheStructure) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        // These variables are set directly because Table Pointer and Field Pointer would refuse
        // such numbers with error 53 and produce no pointer to test.
        Put("pTable9", TableFieldPointer(9, 1));
        Put("pTableMinus", TableFieldPointer(-1, 0));
        Put("pField40", TableFieldPointer(1, 40));
        Put("pField0", TableFieldPointer(1, 0));
        Put("pFieldMinus", TableFieldPointer(1, -3));
        // Only the first 6 bytes of the record exist. Field Pointer(pShort) must then give 0, and
        // its preset of 9 shows that the 0 was really written.
        Put("pShort", TableFieldPointer(1, 2, 6));
        // A field deleted from the structure whose bytes are still behind the last field.
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        // The original size is kept because the descriptor is enlarged for this test and must be
        // put back at the end.
        const Size size = GetHandleSize(customers);
        // The offset of field 16 is the end of field 15, so the descriptor now has room for one
        // complete field beyond the 14 that the table counts.
        SetHandleSize(customers, FieldDescriptorOffset(kContacts + 2));
        ASSERT_EQ(noErr, MemError());
        // Taken after the resize, since SetHandleSize may move the block and leave an earlier
        // pointer into it dangling.
        uint8_t* ghost =
            reinterpret_cast<uint8_t*>(*customers) + FieldDescriptorOffset(kContacts + 1);
        // Six bytes: the length 5 and the letters of Ghost. The hex escape ends at G, which is not
        // a hex digit.
        std::memcpy(ghost, "\x05Ghost", 6);
        Put("pGhost", TableFieldPointer(1, kContacts + 1));
        // pField40 still gives back its stored 40, because turning a pointer into a number needs
        // no field descriptor. pGhost points at bytes that do lie inside the handle, so a lookup
        // bounded by the handle's size alone would answer "Ghost" instead of an empty name.
        ExpectRows(state, {
                              {"Table Pointer(pTable9)", LongCell(0), 17, K::kLongint, 0, ""},
                              {"Field Count(pTableMinus)", LongCell(0), 17, K::kLongint, 0, ""},
                              {"Name Of Table(pTable9)", UndefinedCell(), 17, K::kText, 0, ""},
                              {"Field Pointer(pTable9)", LongCell(0), 17, K::kLongint, 0, ""},
                              {"Name Of Field(pTable9)", UndefinedCell(), 17, K::kText, 0, ""},
                              {"Name Of Field(pTableMinus)", UndefinedCell(), 17, K::kText, 0, ""},
                              {"Field Pointer(pField40)", LongCell(0), 0, K::kLongint, 40, ""},
                              {"Name Of Field(pField40)", LiteralCell("x"), 0, K::kString, 0, ""},
                              {"Name Of Field(pField0)", UndefinedCell(), 0, K::kText, 0, ""},
                              {"Name Of Field(pFieldMinus)", UndefinedCell(), 0, K::kText, 0, ""},
                              {"Name Of Field(pShort)", UndefinedCell(), 0, K::kText, 0, ""},
                              {"Field Pointer(pShort)", LongCell(9), 0, K::kLongint, 0, ""},
                              {"Name Of Field(pGhost)", UndefinedCell(), 0, K::kText, 0, ""},
                          });
        // Cuts the ghost field off again before the structure is used any further.
        SetHandleSize(customers, size);
    });
}

TEST_F(TableFieldInfoSampleTest, FieldPropertiesOfPlainAndSubtableFields) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        struct Properties {
            std::string line;
            // The kind vType is preset with, and also the kind expected afterwards: the command
            // writes the type number into the variable without changing an Integer64 to a longint.
            K typeKind;
            int32_t type, length;
            bool indexed, unique, invisible;
        };
        const Properties rows[] = {
            {"Field Properties(1;1;vType;vLength;vIndexed;vUnique;vInvisible)", K::kLongint, 9, 0,
             true, true, false},
            {"Field Properties(1;2;vType;vLength;vIndexed;vUnique;vInvisible)", K::kLongint, 0, 40,
             true, false, false},
            {"Field Properties(1;14;vType;vLength;vIndexed;vUnique;vInvisible)", K::kLongint, 7, 0,
             false, false, false},
            {"Field Properties(Field Pointer(3;3);vType;vLength;vIndexed;vUnique;vInvisible)",
             K::kInteger64, 1, 0, false, false, false},
        };
        for (const Properties& row : rows) {
            // 77 matches none of the expected types or lengths, so an output the command failed to
            // write shows up as a wrong number.
            Put("vType", row.typeKind == K::kInteger64 ? Int64Cell(77) : LongCell(77));
            Put("vLength", LongCell(77));
            for (const char* b : {"vIndexed", "vUnique", "vInvisible"})
                Put(b, LongCell(77));
            const kztest::LineOutcome o = Run(state, row.line, UndefinedCell());
            EXPECT_EQ(o.error, 0) << row.line;
            const ValueCell type = Get("vType");
            // An ASSERT because the number that follows means nothing in the wrong kind. It leaves
            // the lambda, so the remaining rows are skipped too.
            ASSERT_EQ(type.fType, row.typeKind) << row.line;
            EXPECT_EQ(ValueToLong(type), row.type) << row.line;
            EXPECT_EQ(LongOf("vLength"), row.length) << row.line;
            EXPECT_EQ(Get("vIndexed").uValue.fBoolean != 0, row.indexed) << row.line;
            EXPECT_EQ(Get("vUnique").uValue.fBoolean != 0, row.unique) << row.line;
            EXPECT_EQ(Get("vInvisible").uValue.fBoolean != 0, row.invisible) << row.line;
        }
        // A boolean output that is not a variable.
        const kztest::LineOutcome o =
            Run(state, "Field Properties(1;1;vType;vLength;[Orders]Total)", UndefinedCell());
        EXPECT_EQ(o.error, 30);
    });
}

// Marks table t invisible in the open structure's table list.
void SetTableInvisible(int16_t t, bool invisible) {
    // Changes the loaded structure resource in place, so the setting lasts until it is reversed; a
    // caller that hides a table has to show it again.
    CPseudoResFile* file = GetPseudoStructureFile();
    Handle list = file ? file->Get1Resource(kStructurePrefsType, 0, true) : nullptr;
    // Tests the handle and its master pointer, as a purged handle is not null itself but points to
    // null. A missing structure file also ends here, through the null list.
    ASSERT_TRUE(list && *list);
    // The flag is byte 12 of the table's entry, so the handle must reach at least 13 bytes past
    // the entry's start.
    ASSERT_GE(GetHandleSize(list), PrefsTableEntryAt(t) + 13);
    (*list)[PrefsTableEntryAt(t) + 12] = invisible ? 1 : 0;
}

// Elements are read from 1 to the count. The cell is taken to be an array without a check, so the
// command that fills it must have run first.
std::vector<std::string> Names(const char* array) {
    const ValueCell cell = Get(array);
    std::vector<std::string> names;
    for (int32_t i = 1; i <= cell.uValue.fArray.fNbElements; ++i) {
        // One length byte plus the 255 characters allowed in the call below fill these 256 bytes
        // exactly.
        uint8_t text[256];
        GetTextArrayElement(cell, i, text, 255);
        names.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    return names;
}

// The number counterpart of Names, with the same 1-based range and the same need for an array that
// is already filled.
std::vector<int32_t> Numbers(const char* array) {
    const ValueCell cell = Get(array);
    std::vector<int32_t> numbers;
    for (int32_t i = 1; i <= cell.uValue.fArray.fNbElements; ++i)
        numbers.push_back(GetNumberArrayElement(cell, i));
    return numbers;
}

TEST_F(TableFieldInfoSampleTest, TheVisibleTablesAndFields) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        // With table 2 hidden the numbers must come out as 1, 3, 4: they are table numbers, not
        // positions in the list, and stay paired with the names.
        SetTableInvisible(kOrders, true);
        // 9 is neither of the values the command gives OK, so the 1 found later must have been
        // written by it.
        Put("OK", LongCell(9));
        kztest::LineOutcome o = Run(state, "Visible Tables(aNames;aNumbers)", UndefinedCell());
        EXPECT_EQ(o.error, 0);
        EXPECT_EQ(Names("aNames"), (std::vector<std::string>{"Customers", "Products", "Lines"}));
        EXPECT_EQ(Numbers("aNumbers"), (std::vector<int32_t>{1, 3, 4}));
        EXPECT_EQ(LongOf("OK"), 1);
        // With the marker and an empty list 1: the tables' own names.
        o = Run(state, "Visible Tables(aNames;aNumbers;*)", UndefinedCell());
        EXPECT_EQ(o.error, 0);
        EXPECT_EQ(Names("aNames"), (std::vector<std::string>{"Customers", "Products", "Lines"}));
        SetTableInvisible(kOrders, false);

        // A subtable field as the argument lists its subfields, numbered from 1 within the
        // subtable.
        o = Run(state, "Visible Fields([Customers]Contacts;aNames;aNumbers)", UndefinedCell());
        EXPECT_EQ(o.error, 0);
        EXPECT_EQ(Names("aNames"), (std::vector<std::string>{"Kind", "Phone"}));
        EXPECT_EQ(Numbers("aNumbers"), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(LongOf("OK"), 1);
        Handle orders = TableDescriptorOf(state.fData, kOrders);
        // Adds the hidden bit to the field's other attributes instead of replacing them. Field 3
        // then drops out and Total keeps its number 4.
        SetFieldAttributes(orders, 3, uint8_t(FieldAttributes(orders, 3) | kFieldHidden));
        o = Run(state, "Visible Fields([Orders];aNames;aNumbers)", UndefinedCell());
        EXPECT_EQ(Names("aNames"), (std::vector<std::string>{"Number", "Customer", "Total"}));
        EXPECT_EQ(Numbers("aNumbers"), (std::vector<int32_t>{1, 2, 4}));
        // A plain field: 6 and OK 0, the arrays untouched.
        o = Run(state, "Visible Fields([Customers]Name;aNames;aNumbers)", UndefinedCell());
        EXPECT_EQ(o.error, 6);
        EXPECT_EQ(LongOf("OK"), 0);
        EXPECT_EQ(Numbers("aNumbers"), (std::vector<int32_t>{1, 2, 4}));
    });
}

TEST_F(TableFieldInfoSampleTest, RecordsInTableCountsWhatATransactionHolds) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        // The baseline, counted before the transaction starts; the later counts are expected
        // relative to it.
        const int32_t live = CountTableRecords(state.fData, kCustomers);
        ASSERT_GT(live, 0);
        // A field argument stands for its table, so [Orders]Total counts the records of Orders.
        // With no argument and no default table the line fails with error 5.
        ExpectRows(state, {
                              {"Records In Table([Customers])", LongCell(0), 0, K::kLongint,
                               double(live), ""},
                              {"Records In Table([Orders]Total)", UndefinedCell(), 0, K::kReal,
                               double(CountTableRecords(state.fData, kOrders)), ""},
                              {"Records In Table", UndefinedCell(), 5, K::kReal, 0, ""},
                          });
        // The extra descriptor serves as the default table, so the very line that failed above now
        // counts Customers.
        kztest::LineOutcome o = Run(state, "Records In Table", UndefinedCell(),
                                    TableDescriptorOf(state.fData, kCustomers));
        EXPECT_EQ(double{o.result.uValue.fReal}, live);
        StartTransaction(state.fData, true, false);
        ASSERT_EQ(0, gLastError);
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        // Field 1 of Customers is unique, as its field properties show, so the two records need
        // different values.
        for (int32_t id : {800001, 800002}) {
            // Loading kNewRecordNumber sets up a new record as the current one. The order matters:
            // load, fill its buffer, then save, which adds it inside the open transaction.
            LoadCurrentRecord(state.fData, kNewRecordNumber, kCustomers, false, false);
            // Looked up again after the load in each pass, so that the value goes into the buffer
            // of the record just set up.
            const ProcessTableState* table = GetCurrentTableState(kCustomers);
            SetFieldValue(customers, FromRef32As<char*>(table->fRecord.fBuffer), 1, &id);
            SaveCurrentRecord(state.fData, kCustomers, 0, false);
        }
        o = Run(state, "Records In Table([Customers])", LongCell(0));
        // The two saved records count while the transaction is still open; cancelling it must
        // bring the count back to the baseline.
        EXPECT_EQ(int32_t{o.result.uValue.fLongint}, live + 2);
        CancelTransaction(state.fData, false);
        o = Run(state, "Records In Table([Customers])", LongCell(0));
        EXPECT_EQ(int32_t{o.result.uValue.fLongint}, live);
    });
}

TEST_F(TableFieldInfoSampleTest, FieldChangedReadsTheCurrentRecordsChangeBit) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        kztest::LineOutcome o = Run(state, "Field Changed([Customers]City)", UndefinedCell());
        // The kind is settled first because the checks below read the boolean member of the union
        // directly.
        ASSERT_EQ(o.result.fType, K::kBoolean);
        EXPECT_EQ(o.result.uValue.fBoolean, 0) << "no current record";
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        const ProcessTableState* table = GetCurrentTableState(kCustomers);
        Handle buffer = FromRef32As<char*>(table->fRecord.fBuffer);
        ASSERT_NE(buffer, nullptr);
        // A field's bit is found by its number, without subtracting 1: City is field 3, so byte 3
        // / 8 = 0 and mask 1 << 3 = 8.
        BufferHeader(buffer)->fChangeBits[3 / 8] |= uint8_t(1 << (3 % 8));
        // Name is field 2, mask 4 in the same byte. Clearing it beside a set neighbour shows that
        // the command tests one bit and not the whole byte.
        BufferHeader(buffer)->fChangeBits[2 / 8] &= uint8_t(~(1 << (2 % 8)));
        o = Run(state, "Field Changed([Customers]City)", UndefinedCell());
        EXPECT_EQ(o.result.uValue.fBoolean, 1);
        o = Run(state, "Field Changed([Customers]Name)", UndefinedCell());
        EXPECT_EQ(o.result.uValue.fBoolean, 0);
    });
}

TEST_F(TableFieldInfoSampleTest, RelationOverridesSetAndRead) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        Handle orders = TableDescriptorOf(state.fData, kOrders);
        // Makes the relation automatic both ways in the structure. The steps depend on it: a
        // direction without an override reads as 1, and as 3 when the `*` asks for the setting in
        // effect.
        SetFieldRelationFlags(orders, kCustomerOfOrder,
                              uint8_t(FieldRelationFlags(orders, kCustomerOfOrder) |
                                      kRelationAutoManyToOne | kRelationAutoOneToMany));
        struct Step {
            std::string line;
            int16_t error;
            // The value expected in OK afterwards. It can be 0 without an error: setting 0;0
            // changes neither direction.
            int32_t ok;
            int32_t manyToOne, oneToMany; // -1: not read
        };
        // The order matters, as overrides left by one step are read by the next. In a set, 0
        // leaves a direction alone, 1 returns it to the structure's setting, and 4 or -1 gives
        // error 48. After 2;0 the plain read gives 2 and 1, and with `*` 2 and 3; after 1;2 the
        // read with `*` gives 3 and 2.
        const Step steps[] = {
            {"Read Relation Overrides([Orders]Customer;vMany;vOne;*)", 0, 1, 3, 3},
            {"Read Relation Overrides([Orders]Customer;vMany;vOne)", 0, 1, 1, 1},
            {"Set Relation Overrides([Orders]Customer;0;0)", 0, 0, -1, -1},
            {"Set Relation Overrides([Orders]Customer;4;0)", 48, 0, -1, -1},
            {"Set Relation Overrides([Orders]Customer;0;-1)", 48, 0, -1, -1},
            {"Set Relation Overrides([Orders]Customer;2;0)", 0, 1, -1, -1},
            {"Read Relation Overrides([Orders]Customer;vMany;vOne)", 0, 1, 2, 1},
            {"Read Relation Overrides([Orders]Customer;vMany;vOne;*)", 0, 1, 2, 3},
            {"Set Relation Overrides([Orders];3;0)", 0, 1, -1, -1},
            {"Read Relation Overrides([Orders]Customer;vMany;vOne)", 0, 1, 3, 1},
            {"Set Relation Overrides([Orders]Customer;1;2)", 0, 1, -1, -1},
            {"Read Relation Overrides([Orders]Customer;vMany;vOne;*)", 0, 1, 3, 2},
            {"Set Relation Overrides([Orders]Number;1;1)", 16, 0, -1, -1},
            {"Read Relation Overrides([Orders]Number;vMany;vOne)", 16, 0, -1, -1},
            {"Read Relation Overrides([Orders];vMany;vOne)", 2, 0, -1, -1},
        };
        for (const Step& step : steps) {
            // -9 is not a value the read command gives, so finding it again proves that a failing
            // read, or a set, left the variable alone.
            Put("vMany", LongCell(-9));
            Put("vOne", LongCell(-9));
            Put("OK", LongCell(9));
            const kztest::LineOutcome o = Run(state, step.line, UndefinedCell());
            EXPECT_EQ(o.error, step.error) << step.line;
            EXPECT_EQ(LongOf("OK"), step.ok) << step.line;
            // -1 in the step table means the variable must still hold its preset of -9.
            EXPECT_EQ(LongOf("vMany"), step.manyToOne == -1 ? -9 : step.manyToOne) << step.line;
            EXPECT_EQ(LongOf("vOne"), step.oneToMany == -1 ? -9 : step.oneToMany) << step.line;
        }
        // A table: the many-to-one direction of each of its relations, the other left.
        Put("OK", LongCell(9));
        EXPECT_EQ(Run(state, "Set Relation Overrides([Lines];3;0)", UndefinedCell()).error, 0);
        EXPECT_EQ(LongOf("OK"), 1);
        for (const char* field : {"[Lines]Order", "[Lines]Product"}) {
            const std::string line =
                std::string("Read Relation Overrides(") + field + ";vMany;vOne)";
            EXPECT_EQ(Run(state, line, UndefinedCell()).error, 0) << field;
            EXPECT_EQ(LongOf("vMany"), 3) << field;
            // The 0 passed for this direction left it without an override, so the plain read
            // answers 1.
            EXPECT_EQ(LongOf("vOne"), 1) << field;
        }
        // The switches: both off in a process that set none.
        Put("vMany", LongCell(0));
        Put("vOne", LongCell(0));
        Run(state, "Read Relation Switches(vMany;vOne)", UndefinedCell());
        // vMany was preset as a longint, so a boolean kind shows that the command wrote it.
        EXPECT_EQ(Get("vMany").fType, K::kBoolean);
        EXPECT_EQ(Get("vOne").uValue.fBoolean, 0);
    });
}

} // namespace

namespace {

// One segment that cannot be written is enough to make the whole data file count as locked.
TEST_F(TableFieldInfoSampleTest, DataFileLockedWhenASegmentCannotBeWritten) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        kztest::LineOutcome o = Run(state, "Data File Locked", UndefinedCell());
        ASSERT_EQ(o.result.fType, K::kBoolean);
        EXPECT_EQ(o.result.uValue.fBoolean, 0);
        // Sets the flag in the open state directly, so the test needs no file that is really
        // locked on disk.
        state.fData.fSegments[1].fReadOnly = true;
        o = Run(state, "Data File Locked", UndefinedCell());
        EXPECT_EQ(o.result.uValue.fBoolean, 1);
        // Restores the flag so that whatever runs after the lambda finds the segment writable
        // again.
        state.fData.fSegments[1].fReadOnly = false;
    });
}

} // namespace
