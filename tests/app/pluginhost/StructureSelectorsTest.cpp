// The structure editing, selection-to-array and array sort selectors through the dispatcher: a
// table and a relation added to a hand-built structure file (the resources after them equal
// goldens written from the layout), the refusals that leave the file's bytes as they were, and
// arrays of process variables sorted by the lines after the block.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginDialogServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/VKzVariables.h"
#include "storage/StructureEditing.h"

namespace {

using kztest::Bytes;
using kztest::PStr;
using namespace kzpseudotest;
using K = ValueKind;

// How the four types hang together here: 'PRKz' 0 lists the tables by the id of their 'FIKz',
// 'WNKz' 0 holds their names in the same order, and bytes 4 and 5 of a 'FIKz' made by selector 349
// name its 'TFKz'.
constexpr ResType kFIKz = Code("FIKz");
constexpr ResType kTFKz = Code("TFKz");
constexpr ResType kPRKz = Code("PRKz");
constexpr ResType kWNKz = Code("WNKz");

// Writes the low 16 bits high byte first, whatever the machine's own order: 165 goes in as 00 A5.
// The step through uint32_t keeps the shift of a negative number well defined.
void Put16(Bytes& b, size_t at, int32_t v) {
    b[at] = uint8_t(uint32_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}

// The bytes are joined as an int and then narrowed, so FF FF reads back as -1 and an id keeps its
// sign.
int16_t Get16(const Bytes& b, size_t at) {
    return int16_t(b[at] << 8 | b[at + 1]);
}

// 'PRKz' 0 of tables whose entries name the given 'FIKz' ids.
Bytes TableList(int32_t count, const std::vector<int16_t>& ids = {}) {
    // Table n, counted from 1, has its id at 64 + 14 * n, so two tables have theirs at 78 and 92
    // and the list ends at 106. Tables without an id in the vector keep 0; there must not be more
    // ids than tables.
    Bytes b(size_t(78 + 14 * count), 0);
    Put16(b, 0, count);
    for (size_t t = 0; t < ids.size(); ++t)
        Put16(b, 64 + 14 * (t + 1), ids[t]);
    return b;
}

// 'WNKz' 0 of the names, 32 bytes each.
Bytes TableNames(const std::vector<std::string>& names) {
    // Each slot is a length byte and up to 31 characters, the rest zero. A longer name would run
    // into the next slot, or past the end for the last one.
    Bytes b(32 * names.size(), 0);
    for (size_t t = 0; t < names.size(); ++t) {
        b[32 * t] = uint8_t(names[t].size());
        std::memcpy(&b[32 * t + 1], names[t].data(), names[t].size());
    }
    return b;
}

// A table definition of fields of the given kinds, its box 10, 20, 65, 120.
Bytes Definition(int16_t number, const std::vector<uint8_t>& kinds) {
    // A header of 30 bytes, then 66 for each field. Byte 32 of a field's record is its kind, so
    // the kinds of the first two fields stand at 62 and 128; the rest of the record stays zero,
    // which is a field without a relation.
    Bytes b(30 + 66 * kinds.size(), 0);
    Put16(b, 0, int32_t(kinds.size()));
    Put16(b, 6, number);
    Put16(b, 14, 10);
    Put16(b, 16, 20);
    Put16(b, 18, 65);
    Put16(b, 20, 120);
    for (size_t i = 0; i < kinds.size(); ++i)
        b[30 + 66 * i + 32] = kinds[i];
    return b;
}

// Each test writes its structure to the file S, opens it and keeps the reference in fFile for the
// helpers. A reference of 0 means that nothing is open, so a test that closes the file itself sets
// fFile to 0 or opens the file again.
class StructureSelectorsTest : public PseudoTest {
protected:
    // Customers (ID long integer, Notes text) and Orders (Number long integer, Customer long
    // integer), neither related.
    int16_t OpenSample() {
        const std::vector<HandResource> resources = {
            {kPRKz, 0, 0, 1, TableList(2, {128, 129})},
            {kWNKz, 0, 0, 1, TableNames({"Customers", "Orders"})},
            {kFIKz, 128, 0, 1, Definition(1, {9, 2})},
            {kFIKz, 129, 0, 1, Definition(2, {9, 9})},
        };
        EXPECT_TRUE(kztest::WriteFileBytes(Path("S"), BuildStructureFile(resources, true)));
        return Open();
    }
    int16_t Open() {
        CPseudoResFile* file = OpenFile("S");
        // A fatal assertion cannot be used in a function that returns a value, so a failed open is
        // recorded and fFile becomes 0, which keeps TearDown from closing anything.
        EXPECT_NE(nullptr, file);
        fFile = file ? file->GetFileRef() : 0;
        return fFile;
    }
    void Reopen() {
        // The file is closed and opened again so that the checks that follow read what reached it,
        // not what the selectors left in memory. It is then made the current file, because
        // Resource() names no file in its lookup.
        PseudoCloseResFile(fFile, true);
        Open();
        PseudoUseResFile(fFile);
    }
    void TearDown() override {
        // The structure file is closed before the base class takes down what it set up.
        if (fFile) PseudoCloseResFile(fFile, false);
        PseudoTest::TearDown();
    }
    Bytes Resource(ResType type, int16_t id) {
        Handle h = PseudoGet1Resource(type, id);
        EXPECT_NE(nullptr, h);
        return kztest::HandleBytes(h);
    }
    // Selector 349 takes the file's reference in fTable and answers in the same field: the new
    // table's number for a listed table, the id of its 'FIKz' for a subtable, 0 when refused.
    EngineBlock AddTable(const char* name, uint8_t subtable, uint8_t visible) {
        EngineBlock block{};
        block.fTable = fFile;
        kztest::SetPascal(block.fName, name);
        block.fManyToOne = subtable;
        block.fOneToMany = visible;
        block.fParam1 = 100; // left
        block.fParam2 = 40;  // top
        DispatchExternCall(-349, &block);
        return block;
    }
    // The numbers are passed at full pointer width, so that one past 16 bits reaches the selector
    // as the caller wrote it.
    int16_t Relate(intptr_t table, intptr_t field, intptr_t target, intptr_t targetField) {
        EngineBlock block{};
        block.fTable = fFile;
        block.fParam1 = table;
        block.fParam2 = field;
        block.fParam3 = target;
        block.fParam4 = targetField;
        DispatchExternCall(-351, &block);
        return block.fError;
    }

    int16_t fFile = 0;
};

TEST_F(StructureSelectorsTest, ATableAndARelationLeaveTheResourcesOfTheGoldens) {
    OpenSample();
    const EngineBlock added = AddTable("Lines", 0, 1);
    // The unary plus gives gtest a promoted copy of the block's field in place of a reference to
    // it.
    ASSERT_EQ(+added.fError, 0);
    EXPECT_EQ(+added.fTable, 3);
    // Orders' Customer leads to Customers' ID.
    ASSERT_EQ(Relate(2, 2, 1, 1), 0);
    Reopen();

    const Bytes list = Resource(kPRKz, 0);
    // The host picks the new definition's id, so it is read from the third entry, at 64 + 42 =
    // 106, and put into the golden. The comparison then covers the count, the two old ids and the
    // list's length of 78 + 42 = 120 bytes.
    const int16_t id = Get16(list, 64 + 14 * 3);
    Bytes listGolden = TableList(3, {128, 129, id});
    EXPECT_EQ(kztest::ToHex(list), kztest::ToHex(listGolden));
    EXPECT_EQ(kztest::ToHex(Resource(kWNKz, 0)),
              kztest::ToHex(TableNames({"Customers", "Orders", "Lines"})));

    // The related field gets the target, the indexed and reindex flags and an empty path.
    Bytes orders = Definition(2, {9, 9});
    // Orders' second field starts at 30 + 66 = 96, so its target table is at 136, its target field
    // at 138 and its flags at 145. Every other byte must be as OpenSample() wrote it.
    Put16(orders, 30 + 66 + 40, 1);
    Put16(orders, 30 + 66 + 42, 1);
    orders[30 + 66 + 49] = 0x82;
    EXPECT_EQ(kztest::ToHex(Resource(kFIKz, 129)), kztest::ToHex(orders));
    // The relation is recorded in the field it starts from only: the definition it leads to keeps
    // its bytes.
    EXPECT_EQ(kztest::ToHex(Resource(kFIKz, 128)), kztest::ToHex(Definition(1, {9, 2})));

    // The new table: its 'TFKz', number 3, box 40, 100, 95, 100 + 5 x 6 + 35 = 165.
    const Bytes lines = Resource(kFIKz, id);
    // A definition without fields is just the 30 header bytes. The box starts at byte 14: 0x28 is
    // the top of 40 sent in fParam2 and 0x64 the left of 100 sent in fParam1.
    Bytes linesGolden = kztest::Hex("0000 0000 0000 0003 0000 00000000 0028 0064 005F 00A5 0000 "
                                    "00000000 0000");
    // The id of the 'TFKz' is the host's choice too; it is copied from the answer here and proved
    // by the lookup below, which must find that resource.
    Put16(linesGolden, 4, Get16(lines, 4));
    EXPECT_EQ(kztest::ToHex(lines), kztest::ToHex(linesGolden));
    EXPECT_EQ(kztest::ToHex(Resource(kTFKz, Get16(lines, 4))), "00 00 00 00 00 00");
}

TEST_F(StructureSelectorsTest, ASubtableDefinitionAnswersItsIdAndIsNotListed) {
    OpenSample();
    const EngineBlock added = AddTable("Contacts", 1, 0);
    ASSERT_EQ(+added.fError, 0);
    // The subtable's definition carries number 1, although Customers has that number already, and
    // the list still counts two tables.
    EXPECT_EQ(Get16(Resource(kFIKz, added.fTable), 6), 1);
    EXPECT_EQ(Get16(Resource(kPRKz, 0), 0), 2);
}

TEST_F(StructureSelectorsTest, TheTwoHundredAndFiftyFifthTableIsTheLast) {
    // With 254 tables one more fits and becomes number 255; with 255 the call is refused and
    // answers table 0.
    for (int32_t tables : {254, 255}) {
        SCOPED_TRACE(tables);
        const std::vector<HandResource> resources = {
            {kPRKz, 0, 0, 1, TableList(tables)},
            {kWNKz, 0, 0, 1, Bytes(size_t(32 * tables), 0)},
        };
        ASSERT_TRUE(kztest::WriteFileBytes(Path("S"), BuildStructureFile(resources, true)));
        Open();
        const EngineBlock added = AddTable("Last", 0, 1);
        EXPECT_EQ(+added.fError, tables == 254 ? 0 : kErrBadTableNumber);
        EXPECT_EQ(+added.fTable, tables == 254 ? 255 : 0);
        // Closed here because the next round writes S anew; the zero keeps TearDown from closing
        // the same reference again.
        PseudoCloseResFile(fFile, false);
        fFile = 0;
    }
}

TEST_F(StructureSelectorsTest, RefusedRelationsLeaveTheFileAsItWas) {
    OpenSample();
    // The bytes to compare with are read after an open and a close, the same steps that come
    // before the second reading, so that a difference can come only from the calls between.
    PseudoCloseResFile(fFile, true);
    const Bytes before = kztest::ReadFileBytes(Path("S"));
    Open();
    struct Row {
        intptr_t table, field, target, targetField;
        int16_t error;
    };
    // Each row has one number wrong. 65537 is 0x10001 and would become 1 if cut to 16 bits, which
    // makes a relation between two long integer fields that could be accepted; only a check at
    // full width refuses it.
    const Row rows[] = {
        {1, 2, 2, 1, kErrBadFieldNumber},     // Customers' Notes is a text field
        {1, 3, 2, 1, kErrBadFieldNumber},     // no third field
        {1, 1, 2, 3, kErrBadFieldNumber},     // no third target field
        {3, 1, 1, 1, kErrBadTableNumber},     // no third table
        {1, 1, 0, 1, kErrBadTableNumber},     // no target table
        {65537, 1, 2, 1, kErrBadTableNumber}, // a number past 16 bits is not cut to 1
        {2, 65537, 1, 1, kErrBadFieldNumber}, // nor is a field number
        {2, 1, 65537, 1, kErrBadTableNumber}, // nor the target table
        {2, 1, 1, 65537, kErrBadFieldNumber}, // nor the target field
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Relate(row.table, row.field, row.target, row.targetField), row.error)
            << row.table << " " << row.field << " " << row.target << " " << row.targetField;
    }
    // Closed before the reading, so that whatever the refused calls might have left to be written
    // is in the file by then.
    PseudoCloseResFile(fFile, true);
    fFile = 0;
    EXPECT_EQ(kztest::ToHex(kztest::ReadFileBytes(Path("S"))), kztest::ToHex(before));
}

TEST_F(StructureSelectorsTest, AFileThatIsNotOpenTakesNothing) {
    OpenSample();
    EngineBlock block{};
    // A reference that belongs to no open file, while the sample stays open as the current one.
    // The count of 2 further down shows that the table was not added there instead.
    block.fTable = 31000;
    kztest::SetPascal(block.fName, "Lost");
    DispatchExternCall(-349, &block);
    EXPECT_NE(+block.fError, 0);
    EXPECT_EQ(+block.fTable, 0);
    block = EngineBlock{};
    block.fTable = 31000;
    // The same relation that the first test makes with success, so that the file's reference is
    // the only reason for a refusal.
    block.fParam1 = 2;
    block.fParam2 = 2;
    block.fParam3 = 1;
    block.fParam4 = 1;
    DispatchExternCall(-351, &block);
    EXPECT_NE(+block.fError, 0);
    EXPECT_EQ(Get16(Resource(kPRKz, 0), 0), 2);
    // Fields are made by editing the definitions: 350 does nothing.
    block = EngineBlock{};
    DispatchExternCall(-350, &block);
    EXPECT_EQ(+block.fError, 0);
}

// ---- Array sorts ----

ValueCell LongArray(const std::vector<int32_t>& values) {
    // Appending to an empty array makes the first value element 1.
    ValueCell c{};
    EXPECT_TRUE(InitEmptyLongArray(c));
    for (int32_t v : values)
        EXPECT_TRUE(AppendNumberArrayElement(c, v));
    return c;
}

ValueCell TextArray(const std::vector<std::string>& values) {
    ValueCell c{};
    EXPECT_TRUE(InitEmptyTextArray(c));
    for (const std::string& v : values)
        EXPECT_TRUE(AppendTextArrayElement(c, PStr(v.c_str())));
    return c;
}

std::vector<int32_t> LongsOf(const ValueCell& c) {
    std::vector<int32_t> out;
    // Elements are read from 1 to the array's size; element 0 is not among them.
    for (int32_t i = 1; i <= GetArraySize(c); ++i)
        out.push_back(GetNumberArrayElement(c, i));
    return out;
}

std::vector<std::string> TextsOf(const ValueCell& c) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= GetArraySize(c); ++i) {
        // Room for the length byte and 255 characters, the longest Pascal string.
        uint8_t s[256] = {0};
        GetTextArrayElement(c, i, s, 255);
        out.push_back(kztest::PascalText(s));
    }
    return out;
}

// A block followed by its lines, as the library sends it.
class SortRequest {
public:
    // The buffer has zeroed room for eight lines whatever count the block announces, so a test can
    // send a count of -3 and still have a real line behind it. Lines are numbered from 0 to 7.
    explicit SortRequest(int16_t lineCount) : fBytes(sizeof(EngineBlock) + 8 * sizeof(LineBlock)) {
        Block().fNbSearchLines = lineCount;
    }
    EngineBlock& Block() { return *reinterpret_cast<EngineBlock*>(fBytes.data()); }
    // Scope 1 names the process variables. As the tests below show, comparison 1 sorts ascending,
    // 5 descending, and 0 marks an array that is only carried along.
    void SetLine(int k, int16_t scope, const char* name, uint8_t comparison) {
        LineBlock line{};
        line.fField = scope;
        line.fTable = -1;
        line.fComparison = comparison;
        kztest::SetPascal(line.uValue.fString, name);
        Put(k, line);
    }
    // An index line has -1 for its scope and the handle itself, not a name, in the bytes of its
    // value. The handle stays the caller's to dispose.
    void SetIndexLine(int k, PA_Handle h) {
        LineBlock line{};
        line.fField = -1;
        std::memcpy(line.uValue.fBytes, &h, sizeof h);
        Put(k, line);
    }

private:
    void Put(int k, const LineBlock& line) {
        std::memcpy(fBytes.data() + sizeof(EngineBlock) + size_t(k) * sizeof(LineBlock), &line,
                    sizeof line);
    }
    std::vector<uint8_t> fBytes;
};

// Gives the selectors a current process of the test's own, with its variables in a fresh table for
// each test.
class ArraySortSelectorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fRecord = new taskuser;
        fRecord->free = 0;
        fRecord->inUse = 1;
        fRecord->processVariables = new VKzVariables;
        // The global is saved before it is replaced; TearDown puts it back before the record is
        // deleted, so it does not point at freed memory.
        fSaved = gCurrentProcessRecord;
        gCurrentProcessRecord = fRecord;
        // The two arrays are paired: key n stands beside the n-th letter (5 with e, 3 with c), so
        // a sort by keys that carries the names must leave both in order.
        Put("keys", LongArray({5, 3, 9, 1, 7, 10, 2, 8, 4, 6}));
        Put("names", TextArray({"e", "c", "i", "a", "g", "j", "b", "h", "d", "f"}));
        ValueCell text{};
        text.fType = K::kText;
        text.uValue.fText.fSize = 4;
        text.uValue.fText.fHandle = NewHandle(4);
        std::memcpy(*text.uValue.fText.fHandle.get(), "word", 4);
        Put("word", text);
    }
    void TearDown() override {
        gCurrentProcessRecord = fSaved;
        fRecord->processVariables->Release();
        delete fRecord;
    }
    void Put(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, PStr(name), &cell));
    }
    ValueCell Get(const char* name) {
        ValueCell c{};
        GetTableVariableValue(*fRecord->processVariables, PStr(name), &c);
        return c;
    }

    taskuser* fRecord = nullptr;
    taskuser* fSaved = nullptr;
};

// The keys as SetUp() stores them, for checking that a refused sort moved nothing; the two lists
// must stay equal.
const std::vector<int32_t> kKeysAsGiven = {5, 3, 9, 1, 7, 10, 2, 8, 4, 6};
const std::vector<std::string> kNamesAsGiven = {"e", "c", "i", "a", "g", "j", "b", "h", "d", "f"};

TEST_F(ArraySortSelectorsTest, AnIndexLineAfterTheKeyGetsZeroToTenInTheKeysOrder) {
    // Three bytes are too few for even one position, so the size of 44 checked below shows that
    // the selector resizes the handle.
    Handle index = NewHandle(3);
    SortRequest request(3);
    request.SetLine(0, 1, "keys", 1);
    request.SetLine(1, 1, "names", 0);
    request.SetIndexLine(2, reinterpret_cast<PA_Handle>(index));
    DispatchExternCall(-518, &request.Block());
    EXPECT_EQ(+request.Block().fError, 0);
    EXPECT_EQ(LongsOf(Get("keys")), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(TextsOf(Get("names")),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    ASSERT_EQ(GetHandleSize(index), 11 * 4);
    std::vector<int32_t> positions(11);
    // Key 1 stood fourth, so position 1 is 4; key 2 stood seventh, so position 2 is 7.
    std::memcpy(positions.data(), *index, 44);
    // Element 0 stays 0; element i names where the i-th smallest key stood.
    EXPECT_EQ(positions, (std::vector<int32_t>{0, 4, 7, 2, 9, 1, 10, 5, 8, 3, 6}));
    DisposeHandle(index);
}

TEST_F(ArraySortSelectorsTest, ADescendingKeyAndACarriedArray) {
    SortRequest request(2);
    // The carried array comes before the key here: unlike an index line, it need not follow one.
    request.SetLine(0, 1, "names", 0);
    request.SetLine(1, 1, "keys", 5);
    DispatchExternCall(-518, &request.Block());
    EXPECT_EQ(+request.Block().fError, 0);
    EXPECT_EQ(LongsOf(Get("keys")), (std::vector<int32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(TextsOf(Get("names")),
              (std::vector<std::string>{"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"}));
}

TEST_F(ArraySortSelectorsTest, LinesThatNameNoArraySortNothing) {
    Handle live = NewHandle(4);
    int32_t onStack = 0;
    struct Row {
        const char* what;
        int16_t lineCount;
        int16_t error;
        std::function<void(SortRequest&)> lines;
    };
    // The rows that mix a good key line with a bad line show that one bad line stops the whole
    // sort. The negative count is no error, but its line is not used either.
    const Row rows[] = {
        {"a text variable", 2, 52,
         [](SortRequest& r) {
             r.SetLine(0, 1, "keys", 1);
             r.SetLine(1, 1, "word", 0);
         }},
        {"an undefined variable", 1, 52, [](SortRequest& r) { r.SetLine(0, 1, "nothing", 1); }},
        {"an index line first", 2, 52,
         [&](SortRequest& r) {
             r.SetIndexLine(0, reinterpret_cast<PA_Handle>(live));
             r.SetLine(1, 1, "keys", 1);
         }},
        {"a forged index handle", 2, 52,
         [&](SortRequest& r) {
             r.SetLine(0, 1, "keys", 1);
             r.SetIndexLine(1, reinterpret_cast<PA_Handle>(&onStack));
         }},
        {"a scope that names no table", 1, 52, [](SortRequest& r) { r.SetLine(0, 9, "keys", 1); }},
        {"a negative line count", -3, 0, [](SortRequest& r) { r.SetLine(0, 1, "keys", 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SortRequest request(row.lineCount);
        row.lines(request);
        DispatchExternCall(-518, &request.Block());
        EXPECT_EQ(+request.Block().fError, row.error);
        EXPECT_EQ(LongsOf(Get("keys")), kKeysAsGiven);
        // Neither the live handle nor the stack address passed as a handle may be changed by a
        // refused request.
        EXPECT_EQ(GetHandleSize(live), 4);
        EXPECT_EQ(onStack, 0);
    }
    DisposeHandle(live);
}

// A dialog engine of one live dialog, 7, whose save record is 70.
class OneDialog final : public IPluginDialogServices {
public:
    bool Available() override { return true; }
    PluginDialogRef SaveVariables(PluginDialogRef dialog) override { return dialog == 7 ? 70 : 0; }
    void RestoreVariables(PluginDialogRef dialog, PluginDialogRef save) override {
        // Both numbers in one value: dialog 7 with save record 70 gives 770.
        restored.push_back(dialog * 100 + save);
    }
    std::vector<intptr_t> restored;
};

TEST_F(ArraySortSelectorsTest, TheDialogsSortRunsWithItsVariablesCurrent) {
    struct Row {
        bool engine;
        intptr_t dialog;
        int16_t error;
        bool sorted;
    };
    // Without an engine the answer is -1; an engine that does not know dialog 9 gives no error but
    // no sort; dialog 7 is sorted and its variables restored once.
    for (const Row& row :
         {Row{false, 7, -1, false}, Row{true, 9, 0, false}, Row{true, 7, 0, true}}) {
        SCOPED_TRACE(row.dialog);
        Put("keys", LongArray(kKeysAsGiven));
        OneDialog dialogs;
        if (row.engine) SetPluginDialogServices(&dialogs);
        SortRequest request(1);
        request.Block().fParam1 = row.dialog;
        request.SetLine(0, 1, "keys", 1);
        DispatchExternCall(-553, &request.Block());
        // The engine is a local of this round, so its registration ends before it does.
        SetPluginDialogServices(nullptr);
        EXPECT_EQ(+request.Block().fError, row.error);
        // The first key tells the cases apart: 1 after a sort, 5 as given.
        EXPECT_EQ(LongsOf(Get("keys"))[0], row.sorted ? 1 : 5);
        EXPECT_EQ(dialogs.restored,
                  row.sorted ? std::vector<intptr_t>{770} : std::vector<intptr_t>{});
    }
}

} // namespace
