// Table and field descriptors against the hand-written 'FIKz' fixtures (tests/fixtures/
// descriptors: every field type, a subtable within a subtable, a relation through a subtable
// path, one with deletion control), their rules, the relation answers, the walk through
// subtables, titles, sort criteria, field lists and the structure writes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "PascalStrings.h"
#include "RecordTestSupport.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "storage/internal/descriptors/FieldLists.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::FixtureDescriptors;
using kzstoragetest::TableStates;

namespace {

// Takes a Pascal string, a length byte followed by that many characters, and makes a C++ string
// that can be compared.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// 32 bytes hold the longest name a descriptor has room for: the length byte and 31 characters.
std::string NameOf(Handle d, int32_t n) {
    uint8_t name[32];
    GetFieldName(d, n, name);
    return Text(name);
}

TEST(TableDescriptors, TheHeaderIsReadAtItsOffsets) {
    FixtureDescriptors f;
    EXPECT_EQ(13, DescriptorFieldCount(f.table));
    EXPECT_EQ(128, TableDisplayInfoId(f.table));
    EXPECT_EQ(1, DescriptorTableNumber(f.table));
    EXPECT_TRUE(DescriptorHasVariableData(f.table));
    EXPECT_TRUE(DescriptorHasSubtables(f.table));
    // The definition holds the id 128, while the handle word is still empty. The handle is a value
    // of the running process and is set further down.
    EXPECT_EQ(nullptr, TableDisplayInfoHandle(f.table));
    int16_t box[4];
    GetTableBox(f.table, box);
    EXPECT_EQ((std::vector<int16_t>{10, 20, 200, 300}), std::vector<int16_t>(box, box + 4));
    EXPECT_EQ(70, DescriptorFixedDataSize(f.table));
    EXPECT_TRUE(DescriptorLoadBeforeDelete(f.table));
    EXPECT_EQ(0, DescriptorTableNumber(f.sub1));
    EXPECT_FALSE(DescriptorHasVariableData(f.sub1));
    EXPECT_TRUE(DescriptorHasSubtables(f.sub1));
    EXPECT_FALSE(DescriptorHasSubtables(f.sub2));

    // The loader's writes land at their offsets, big-endian.
    SetDescriptorTableNumber(f.table, 0x0102);
    SetTableDisplayInfoHandle(f.table, f.sub2);
    const auto* p = reinterpret_cast<const uint8_t*>(*f.table);
    // Read byte by byte as big-endian, so a setter that stored the number in host order would give
    // 0x0201 here.
    EXPECT_EQ(0x0102, LoadU16BE(p + 6));
    EXPECT_EQ(ToRef32(f.sub2), LoadU32BE(p + 10));
    EXPECT_EQ(f.sub2, TableDisplayInfoHandle(f.table));
    // The header takes 30 bytes and a field descriptor 66, so field 7 starts at 30 + 66 * 6 = 426
    // and its subtable word stands at 466. It holds the handle as a 32-bit reference.
    EXPECT_EQ(ToRef32(f.sub1), LoadU32BE(p + 30 + 66 * 6 + 40));
}

// A table definition as it is stored holds no handle of this process: the display-information
// word and every subtable field's descriptor word are 0 (the last field's too), every other byte
// is the definition's own.
TEST(TableDescriptors, TheStoredCopyHoldsNoHandle) {
    FixtureDescriptors f;
    // Both descriptors get a display handle first; otherwise the word might already be 0 and
    // clearing it would prove nothing.
    SetTableDisplayInfoHandle(f.table, f.sub2);
    SetTableDisplayInfoHandle(f.sub1, f.sub2);
    // Subtable 1's subtable field is its last one.
    ASSERT_EQ(2, DescriptorFieldCount(f.sub1));
    for (Handle d : {f.table, f.sub1}) {
        const auto* held = reinterpret_cast<const uint8_t*>(*d);
        // The clearing runs on a copy of the bytes, so the descriptor in memory keeps the handles
        // it needs.
        std::vector<uint8_t> bytes(held, held + GetHandleSize(d));
        // Starts as the same bytes and has just the reference words set to 0, so the comparison
        // also finds a byte that was cleared by mistake.
        std::vector<uint8_t> expected = bytes;
        Store32BE(expected.data() + kTdDisplayInfoHandle, 0);
        int32_t subtables = 0;
        for (int32_t n = 1; n <= DescriptorFieldCount(d); ++n)
            if (GetFieldType(d, n) == FieldType::kSubtable) {
                // The word has to be in use before the clearing, for the same reason as the
                // display handle.
                ASSERT_NE(0u, LoadU32BE(held + FieldDescriptorOffset(n) + kFdSubtable));
                Store32BE(expected.data() + FieldDescriptorOffset(n) + kFdSubtable, 0);
                ++subtables;
            }
        // Makes sure the loop met the subtable field. Without it, a wrong type answer would skip
        // the check unnoticed.
        EXPECT_EQ(1, subtables);
        ClearStoredDescriptorReferences(bytes.data(), int32_t(bytes.size()));
        EXPECT_EQ(expected, bytes);
    }
}

// The expected answers for one field, one member per accessor. path0 is the first step of the
// relation path and is 0 where the depth is 0.
struct FieldRow {
    int n;
    const char* name;
    FieldType type;
    int16_t alphaLength, offset, relatedTable, relatedField, index;
    uint8_t attributes, relationFlags;
    bool hidden;
    int16_t depth, path0;
    uint16_t flags;
};

const FieldRow kFields[] = {
    {1, "Name", FieldType::kAlpha, 20, 0, 0, 0, 1, 0x80, 0, false, 0, 0, 0x0102},
    {2, "Price", FieldType::kReal, 0, 22, 0, 0, 0, 0, 0, false, 0, 0, 0},
    {3, "Notes", FieldType::kText, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0},
    {4, "Photo", FieldType::kPicture, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0},
    {5, "Born", FieldType::kDate, 0, 32, 0, 0, 2, 0x82, 0, false, 0, 0, 0},
    {6, "Paid", FieldType::kBoolean, 0, 38, 0, 0, 0, 0, 0, false, 0, 0, 0},
    {7, "Lines", FieldType::kSubtable, 0, 40, 0, 0, 0, 0, 0, true, 0, 0, 0},
    {8, "Count", FieldType::kInteger, 0, 48, 0, 0, 3, 0xC0, 0, false, 0, 0, 0},
    {9, "Total", FieldType::kLongInteger, 0, 50, 2, 1, 0, 0, 0x46, false, 0, 0, 0},
    {10, "At", FieldType::kTime, 0, 54, 0, 0, 0, 0x01, 0x10, true, 0, 0, 0},
    {11, "Big", FieldType::kInteger64, 0, 58, 0, 0, 0, 0, 0, false, 0, 0, 0},
    {12, "Data", FieldType::kBlob, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0},
    {13, "Link", FieldType::kLongInteger, 0, 66, 2, 3, 0, 0, 0x20, false, 1, 2, 0},
};

TEST(TableDescriptors, EachFieldIsReadAtItsOffset) {
    FixtureDescriptors f;
    for (const FieldRow& row : kFields) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.name, NameOf(f.table, row.n));
        EXPECT_EQ(row.type, GetFieldType(f.table, row.n));
        EXPECT_EQ(row.alphaLength, FieldAlphaLength(f.table, row.n));
        EXPECT_EQ(row.offset, FieldDataOffset(f.table, row.n));
        EXPECT_EQ(row.relatedTable, FieldRelatedTable(f.table, row.n));
        EXPECT_EQ(row.relatedField, FieldRelatedField(f.table, row.n));
        EXPECT_EQ(row.index, FieldIndexNumber(f.table, row.n));
        EXPECT_EQ(row.attributes, FieldAttributes(f.table, row.n));
        EXPECT_EQ(row.relationFlags, FieldRelationFlags(f.table, row.n));
        EXPECT_EQ(row.hidden, FieldHidden(f.table, row.n));
        int16_t path[kMaxRelationPathDepth];
        // The depth is the return value and the steps go to the array. path[0] is compared for
        // fields without a path too, so the function has to write it even then.
        EXPECT_EQ(row.depth, FieldRelationPath(f.table, row.n, path));
        EXPECT_EQ(row.path0, path[0]);
        EXPECT_EQ(row.flags, FieldFlags(f.table, row.n));
    }
    // A subtable field: no relation numbers, the subtable's descriptor and definition id.
    EXPECT_EQ(f.sub1, SubtableDescriptor(f.table, 7));
    EXPECT_EQ(129, SubtableDefinitionId(f.table, 7));
    // Field 9 is a long integer, and the bytes where a subtable field keeps its descriptor hold
    // its related table 2 and field 1. The type has to be checked first, or those numbers would be
    // answered as a handle.
    EXPECT_EQ(nullptr, SubtableDescriptor(f.table, 9));
    EXPECT_EQ(130, SubtableDefinitionId(f.sub1, 2));
    EXPECT_EQ(f.sub2, SubtableDescriptor(f.sub1, 2));
    EXPECT_EQ("Part", NameOf(f.sub2, 1));
    EXPECT_EQ(10, FieldAlphaLength(f.sub2, 1));
}

// Field numbers start at 1 and the table has 13 fields, so 0 and 14 are the nearest numbers
// outside. Callers get an undefined type, an empty name, 0 or null and need not check the range
// themselves.
TEST(TableDescriptors, FieldNumbersOutsideTheFieldsAnswerNeutralValues) {
    FixtureDescriptors f;
    for (int32_t n : {0, -1, 14, 600}) {
        EXPECT_EQ(FieldType::kUndefined, GetFieldType(f.table, n));
        EXPECT_EQ("", NameOf(f.table, n));
        EXPECT_EQ(0, FieldDataOffset(f.table, n));
        EXPECT_EQ(nullptr, SubtableDescriptor(f.table, n));
    }
    EXPECT_EQ(0, DescriptorFieldCount(nullptr));
    EXPECT_EQ(FieldType::kUndefined, GetFieldType(nullptr, 1));
    // A count past what the handle holds is cut to the whole descriptors it holds.
    Handle shortened = kztest::NewHandleWith(kztest::HandleBytes(f.table));
    // Leaves the header, two whole descriptors and 10 bytes of the third, 172 bytes in all, while
    // the header still says 13 fields. The count answered is 2 and field 3 is treated as outside.
    SetHandleSize(shortened, 30 + 66 * 2 + 10);
    EXPECT_EQ(2, DescriptorFieldCount(shortened));
    EXPECT_EQ(FieldType::kUndefined, GetFieldType(shortened, 3));
    DisposeHandle(shortened);
}

// One deliberate break: bytes written over a sound descriptor at a given offset, and the rule that
// the check has to name for it.
struct Crafted {
    const char* name;
    const char* rule;
    int32_t at; // offset of the bytes to write
    std::vector<uint8_t> bytes;
};

TEST(TableDescriptors, CraftedDescriptorsBreakTheirRule) {
    // The values lie just outside a rule or well beyond it. The count 0x0E is 14 where 13 are
    // held. A real at 0x40 = 64 needs 10 bytes and ends at 74, past the fixed size of 70. An alpha
    // of 0x60 = 96 characters needs 98 bytes. The offset 0xFFFE is -2, and a name of 40 does not
    // fit in 31 characters.
    const Crafted cases[] = {
        {"a count past the handle", "F1", 0, {0x00, 0x0E}},
        {"a count of 512", "F1", 0, {0x02, 0x00}},
        {"a negative count", "F1", 0, {0xFF, 0xFF}},
        {"a negative fixed size", "F2", 22, {0xFF, 0xF0}},
        {"a real past the fixed data", "F2", 30 + 66 * 1 + 36, {0x00, 0x40}},
        {"an alpha whose room passes the fixed data", "F2", 30 + 34, {0x00, 0x60}},
        {"a negative offset", "F2", 30 + 66 * 7 + 36, {0xFF, 0xFE}},
        {"a name of 40 characters", "F3", 30 + 66 * 2, {40}},
        {"a relation path deeper than 4", "F4", 30 + 66 * 12 + 50, {0x00, 0x05}},
        {"a negative relation path", "F4", 30 + 66 * 8 + 50, {0xFF, 0xFF}},
    };
    for (const Crafted& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so a break does not carry over into the next one.
        FixtureDescriptors f;
        DescriptorRuleBreak found;
        // The descriptor must pass before the bytes are changed; only then does the failure below
        // come from the change.
        ASSERT_TRUE(CheckTableDescriptor(f.table, &found)) << found.fRule << found.fWhere;
        std::memcpy(*f.table + c.at, c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(CheckTableDescriptor(f.table, &found));
        EXPECT_EQ(c.rule, found.fRule) << found.fWhere;
    }
    // The broken path is answered as broken, never read past offset 59.
    FixtureDescriptors f;
    Store16BE(*f.table + 30 + 66 * 12 + 50, 5);
    // The array is filled with 7 so that the 0 expected in path[0] must have been written by the
    // call. A caller that ignores the -1 then finds no step in the first place instead of old
    // contents.
    int16_t path[kMaxRelationPathDepth] = {7, 7, 7, 7};
    EXPECT_EQ(-1, FieldRelationPath(f.table, 13, path));
    EXPECT_EQ(0, path[0]);
    // A subtable that holds its owner, and one nested too deep.
    FixtureDescriptors g;
    // Makes a circle: the table holds subtable 1, whose subtable field now leads back to the
    // table. The check follows these references, so it has to notice the circle to come to an end.
    SetSubtableDescriptor(g.sub1, 2, g.table);
    DescriptorRuleBreak found;
    EXPECT_FALSE(CheckTableDescriptor(g.table, &found));
    EXPECT_EQ("F5", found.fRule);
    // The shorter circle, a subtable that holds itself. Nothing leads back to the table here, so
    // comparing with the outermost descriptor alone would not find it.
    SetSubtableDescriptor(g.sub1, 2, g.sub1);
    EXPECT_FALSE(CheckTableDescriptor(g.table, &found));
    EXPECT_EQ("F5", found.fRule);
}

// Size 0 means that a type takes no room in the fixed data. It does not settle whether the type
// can be indexed: kIndexableNoData has no size and is indexable, while a subtable takes 8 bytes
// and is not.
TEST(TableDescriptors, FieldTypesKnowTheirSizesAndIndexability) {
    struct Row {
        FieldType type;
        int32_t size;
        bool indexable;
    } rows[] = {
        {FieldType::kAlpha, 22, true},
        {FieldType::kReal, 10, true},
        {FieldType::kText, 0, false},
        {FieldType::kPicture, 0, false},
        {FieldType::kDate, 6, true},
        {FieldType::kUndefined, 0, false},
        {FieldType::kBoolean, 2, true},
        {FieldType::kSubtable, 8, false},
        {FieldType::kInteger, 2, true},
        {FieldType::kLongInteger, 4, true},
        {FieldType::kNone, 0, false},
        {FieldType::kTime, 4, true},
        {FieldType::kIndexableNoData, 0, true},
        {FieldType::kInteger64, 8, true},
        {FieldType::kBlob, 0, false},
    };
    for (const Row& r : rows) {
        // The 20 is the alpha length and matters for the alpha alone, which gives 22; the other
        // types have the same size whatever is passed.
        EXPECT_EQ(r.size, FixedFieldSize(r.type, 20)) << int(r.type);
        EXPECT_EQ(r.indexable, IsIndexableFieldType(r.type)) << int(r.type);
    }
    // One alpha size: the length byte and the characters, rounded down to even.
    EXPECT_EQ(2, AlphaRoom(0));
    // One character and the length byte fill 2 bytes. Two characters need 3 and get 4, three fill
    // the 4 exactly, and 80 need 81 and get 82, so the next field starts at an even offset.
    EXPECT_EQ(2, AlphaRoom(1));
    EXPECT_EQ(4, AlphaRoom(2));
    EXPECT_EQ(4, AlphaRoom(3));
    EXPECT_EQ(82, AlphaRoom(80));
}

// --- the per-process parts ---

class SwitchableScheduler final : public IStorageProcessServices {
public:
    // Registers itself for as long as it lives, so a fixture that has it as a member needs no
    // set-up step for it and the pointer is withdrawn when the fixture goes.
    SwitchableScheduler() { SetStorageProcessServices(this); }
    ~SwitchableScheduler() { SetStorageProcessServices(nullptr); }
    // Reads the public switches at the time of the call, so a test can turn them on between two
    // questions.
    bool AllRelationsManyToOne() override { return manyToOne; }
    bool AllRelationsOneToMany() override { return oneToMany; }
    bool manyToOne = false;
    bool oneToMany = false;
};

// Table 1 is the fixture table; table 2 is related to it: its field 1 ("Id") is where the
// relation of the table's field 9 ends (bit 4 set), its field 2 is no target, its field 3 the
// subtable field that the table's field 13 reaches through.
class DescriptorsWithStates : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        // The first word is the field count, 3, and the word at offset 6 the table number, 2. In a
        // field descriptor the name takes 32 bytes, and the type byte, the lengths and offsets and
        // the flags follow, 66 bytes in all. The zero strings fill up the name: "Id" uses 3 bytes
        // and needs 29 more.
        related = kztest::NewHandleWith(kztest::Hex(
            "0003 0000 0000 0002 0001 00000000 0000 0000 0000 0000 000C 0000 00 000000"
            // field 1 "Id": long integer at 0, relation target (bit 4)
            "02 49 64" +
            std::string(29 * 2, '0') +
            "09 00 0000 0000 0000 0000 0000 0000 0000 00 10 0000 0000 0000 0000 0000 0000 00000000"
            // field 2 "Code": alpha of 2 at 4
            "04 43 6F 64 65" +
            std::string(27 * 2, '0') +
            "00 00 0002 0004 0000 0000 0000 0000 0000 00 00 0000 0000 0000 0000 0000 0000 00000000"
            // field 3 "Rows": subtable at 8, definition id 129
            "04 52 6F 77 73" +
            std::string(27 * 2, '0') +
            "07 00 0000 0008 0000 0000 0000 0000 0000 0081 00 00 0000 0000 0000 0000 0000 "
            "00000000"));
        // Catches a slip in the hex text. The count is cut to the descriptors the handle really
        // holds, so a missing byte would give 2.
        ASSERT_EQ(3, DescriptorFieldCount(related));
        kzstoragetest::GiveTables(db, {f.table, related}, {"Invoices", "Customers"});
        // The states are made from the tables in db, so the tables have to be given first.
        states.Make(db);
    }
    void TearDown() override {
        kzstoragetest::DisposeTables(db);
        // This handle was made in SetUp and is disposed of here, after the tables in db that refer
        // to it.
        DisposeHandle(related);
    }
    // The state keeps the field information as a 32-bit reference, which is turned back into a
    // handle.
    Handle InfoOf(int16_t t) { return FromRef32As<char*>(states.Of(t).fieldInfo); }

    FixtureDescriptors f;
    Handle related = nullptr;
    DataFileContext db;
    TableStates states;
    SwitchableScheduler scheduler;
};

// Three sources decide whether a relation is automatic: the structure, the overrides set for this
// process, and the switches of the scheduler. The test changes them one after another and asks the
// same questions after each change.
TEST_F(DescriptorsWithStates, RelationAnswersFollowSwitchesOverridesAndFlags) {
    Handle info = InfoOf(1);
    // The changes add up, since act works on the same tables in every step and nothing is reset
    // between them. In the names of the expected answers, autoTo21 stands for table 2, field 1.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool manyToOne9, oneToMany9, autoTo21, autoTo22, autoTo0, autoTo3;
    };
    // The override arguments are many-to-one, then one-to-many: 0 leaves the setting, 1 goes back
    // to the structure, 2 is manual and 3 automatic. The third step passes 0 first, so many-to-one
    // stays manual from the step before. autoTo21 follows the one-to-many answer of field 9, which
    // ends at that field. For table 0 and table 3, neither of them in this file, the answer is
    // true throughout.
    const Step steps[] = {
        {"as the structure says", [] {}, true, false, false, false, true, true},
        {"many-to-one made manual for this process",
         [&] { EXPECT_TRUE(SetFieldRelationOverrides(info, 9, 2, 0)); }, false, false, false, false,
         true, true},
        {"one-to-many made automatic: the target's answer follows",
         [&] { EXPECT_TRUE(SetFieldRelationOverrides(info, 9, 0, 3)); }, false, true, true, false,
         true, true},
        {"back to the structure: the target's answer is asked again",
         [&] { EXPECT_TRUE(SetFieldRelationOverrides(info, 9, 1, 1)); }, true, false, false, false,
         true, true},
        {"the process's switches on", [&] { scheduler.manyToOne = scheduler.oneToMany = true; },
         true, true, true, false, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(s.manyToOne9, IsRelationAutoManyToOne(db, f.table, 9));
        EXPECT_EQ(s.oneToMany9, IsRelationAutoOneToMany(db, f.table, 9));
        EXPECT_EQ(s.autoTo21, HasAutoRelationTo(db, 2, 1));
        EXPECT_EQ(s.autoTo22, HasAutoRelationTo(db, 2, 2)); // bit 4 clear
        EXPECT_EQ(s.autoTo0, HasAutoRelationTo(db, 0, 1));
        EXPECT_EQ(s.autoTo3, HasAutoRelationTo(db, 3, 1));
    }
    // The answer of a search is cached in the target's entry.
    scheduler.oneToMany = false;
    // Forgets the stored answer so that the next question searches again. The switch has just been
    // turned off, and the earlier answer was given while it was on.
    GetFieldInfoEntry(InfoOf(2), 1)->fTargetAnswer = kTargetUnknown;
    EXPECT_FALSE(HasAutoRelationTo(db, 2, 1));
    EXPECT_EQ(kTargetNoAutomatic, GetFieldInfoEntry(InfoOf(2), 1)->fTargetAnswer);
    // Overrides go only to fields with a relation, not to pictures or subtables.
    EXPECT_FALSE(SetFieldRelationOverrides(info, 4, 3, 3));
    EXPECT_FALSE(SetFieldRelationOverrides(info, 7, 3, 3));
    // Field 1 has no relation and field 99 does not exist. Both are refused with false, like the
    // picture and the subtable.
    EXPECT_FALSE(SetFieldRelationOverrides(info, 1, 3, 3));
    EXPECT_FALSE(SetFieldRelationOverrides(info, 99, 3, 3));
    // Sets the whole table at once but reaches just the fields with a relation: 9 and 13 become
    // automatic, and field 1 stays as the structure says. The 0 leaves the one-to-many settings
    // alone.
    SetTableRelationOverrides(info, 3, 0);
    EXPECT_EQ(kOverrideAutomatic, GetFieldInfoEntry(info, 9)->fManyToOne);
    EXPECT_EQ(kOverrideAutomatic, GetFieldInfoEntry(info, 13)->fManyToOne);
    EXPECT_EQ(kOverrideAsStructure, GetFieldInfoEntry(info, 1)->fManyToOne);
    FieldInfoRuleBreak broken;
    // The overrides were written straight into the information block, so its own rules are checked
    // once more at the end.
    EXPECT_TRUE(CheckTableFieldInfo(info, &broken)) << broken.fRule << broken.fWhere;
}

TEST_F(DescriptorsWithStates, SubtableBlocksAreFoundDepthFirst) {
    Handle info = InfoOf(1);
    FieldInfoRuleBreak broken;
    ASSERT_TRUE(CheckTableFieldInfo(info, &broken)) << broken.fRule << broken.fWhere;
    // The blocks nest as the descriptors do: the entry of field 7 leads to the block of subtable
    // 1, and the entry of its field 2 to that of subtable 2. Walking there by hand gives the
    // expected values for the search.
    Handle sub1Info = FromRef32As<char*>(GetFieldInfoEntry(info, 7)->fSubtableInfo);
    Handle sub2Info = FromRef32As<char*>(GetFieldInfoEntry(sub1Info, 2)->fSubtableInfo);
    ASSERT_NE(nullptr, sub2Info);
    // d and dInfo are where the search starts and must belong together; s is the subtable
    // descriptor to find. The search goes downwards only, so from subtable 2 it does not find
    // subtable 1, which encloses it.
    struct Row {
        const char* what;
        Handle d, dInfo, s, expected;
    } rows[] = {
        {"the table's own subtable", f.table, info, f.sub1, sub1Info},
        {"a subtable within the subtable", f.table, info, f.sub2, sub2Info},
        {"from the subtable down", f.sub1, sub1Info, f.sub2, sub2Info},
        {"a descriptor with no subtable fields", f.sub2, sub2Info, f.sub1, nullptr},
        {"a table that holds no such subtable", f.table, info, related, nullptr},
        {"no block", f.table, nullptr, f.sub1, nullptr},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, FindSubtableFieldInfo(r.d, r.dInfo, r.s)) << r.what;
    // Here the starting block is not given: the function finds it from the descriptor, for the
    // table itself, for a subtable two levels down and for the second table.
    EXPECT_EQ(info, GetTableFieldInfo(db, f.table));
    EXPECT_EQ(sub2Info, GetTableFieldInfo(db, f.sub2));
    EXPECT_EQ(InfoOf(2), GetTableFieldInfo(db, related));

    // Resetting reaches every depth.
    GetFieldInfoEntry(info, 7)->fCurrentSubrecord = 0x1234;
    // Both depths get a nonzero subrecord, so a reset that stopped at the first level would leave
    // 0x5678 here.
    GetFieldInfoEntry(sub1Info, 2)->fCurrentSubrecord = 0x5678;
    ResetSubtableStates(db, f.table);
    EXPECT_EQ(0u, kztest::ByValue(GetFieldInfoEntry(info, 7)->fCurrentSubrecord));
    EXPECT_EQ(0u, kztest::ByValue(GetFieldInfoEntry(sub1Info, 2)->fCurrentSubrecord));
    // A reset also raises the change counters by one, checked for one counter at each depth. Field
    // 6 is no subtable field and its counter stays 0.
    EXPECT_EQ(1, kztest::ByValue(GetFieldInfoEntry(info, 7)->fChangeCounters[0]));
    EXPECT_EQ(1, kztest::ByValue(GetFieldInfoEntry(sub1Info, 2)->fChangeCounters[1]));
    EXPECT_EQ(0, kztest::ByValue(GetFieldInfoEntry(info, 6)->fChangeCounters[0]));
}

// A title entry belongs to one descriptor and one mode, and the names in the structure stand in
// where there is none. The rows go through the combinations of listed, unlisted and missing.
TEST_F(DescriptorsWithStates, TitlesComeFromTheEntryOfTheMode) {
    ASSERT_TRUE(InitTitleLists(db));
    // Mode 0: the table titled field by field, with no table title of its own; field 5 listed
    // with an empty title.
    Handle titled = NewTitleEntry(f.table, nullptr, 2);
    // The first number is the place in the entry and the second the field, so the two places hold
    // fields 1 and 5. A null title is stored as an empty one.
    SetTitleEntryField(titled, 1, 1, kztest::PStr("Full name"));
    SetTitleEntryField(titled, 2, 5, nullptr);
    ASSERT_TRUE(AddTitleEntry(db, 0, titled));
    // Mode 1: a table title only (-1 fields), and one for the subtable.
    ASSERT_TRUE(AddTitleEntry(db, 1, NewTitleEntry(f.table, kztest::PStr("Orders"), -1)));
    ASSERT_TRUE(AddTitleEntry(db, 1, NewTitleEntry(f.sub1, kztest::PStr("Lines of order"), 0)));
    // With an entry that lists fields, an unlisted field such as 2 gives an empty title and not
    // its own name, which is how a field is hidden. An entry with -1 fields leaves the field names
    // alone, giving "Price", while one with 0 fields lists nothing and gives "". An entry without
    // a table title falls back to "Invoices".
    struct Row {
        const char* what;
        Handle d;
        int32_t n;
        int16_t mode;
        const char* field;
        const char* table;
    } rows[] = {
        {"a listed field", f.table, 1, 0, "Full name", "Invoices"},
        {"a field listed with no title", f.table, 5, 0, "", "Invoices"},
        {"an unlisted field is not shown", f.table, 2, 0, "", "Invoices"},
        {"-1 fields: the fields keep their names", f.table, 2, 1, "Price", "Orders"},
        {"a subtable entry of no fields", f.sub1, 1, 1, "", "Lines of order"},
        {"no entry: the field's name; a subtable has no table name", f.sub1, 1, 0, "Qty", ""},
        {"no entry for a table: its name", related, 2, 0, "Code", "Customers"},
        {"a mode outside the lists", f.table, 1, 7, "Name", "Invoices"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        uint8_t out[32];
        GetFieldTitle(db, r.d, r.n, out, r.mode);
        EXPECT_EQ(r.field, Text(out));
        GetTableTitle(db, r.d, out, r.mode);
        EXPECT_EQ(r.table, Text(out));
    }
    // Places count from 0 within a mode, and -1 means that the mode has no entry for the
    // descriptor.
    EXPECT_EQ(0, FindTitleEntryIndex(db, f.table, 0));
    EXPECT_EQ(1, FindTitleEntryIndex(db, f.sub1, 1));
    EXPECT_EQ(-1, FindTitleEntryIndex(db, related, 1));
    EXPECT_EQ(titled, FindTableTitleEntry(db, f.table, 0));
    EXPECT_EQ(nullptr, FindTableTitleEntry(db, f.sub2, 0));
    // There are lists for modes 0 and 1 alone, so mode 2 is refused and the entry stays where it
    // was.
    EXPECT_FALSE(AddTitleEntry(db, 2, titled));
    // The lists hold entries for this fixture's descriptors, so they go before TearDown disposes
    // of the tables.
    DisposeTitleLists(db);
}

TEST_F(DescriptorsWithStates, SortCriteriaSkipLargeFieldsAndReplaceOnNext) {
    // Taken before any criterion exists, so that the comparison at the end shows whether the
    // entries and the formula were released.
    const size_t before = kzplat::ArenaBytesInUse();
    TableSortCriteria& sort = states.Of(1).sort;
    // True does not mean that a criterion was added: a field that cannot be sorted by is passed
    // over without an error. The count is what shows the difference.
    EXPECT_TRUE(AddSortCriterion(db, 1, 1, kSortKindField, 3, 1, nullptr)); // a text: ignored
    EXPECT_EQ(0, kztest::ByValue(sort.fCount));
    EXPECT_TRUE(AddSortCriterion(db, 1, 1, kSortKindField, 7, 0, nullptr));  // a subtable
    EXPECT_TRUE(AddSortCriterion(db, 1, 0, kSortKindField, 12, 1, nullptr)); // a BLOB
    EXPECT_EQ(0, kztest::ByValue(sort.fCount));
    EXPECT_TRUE(AddSortCriterion(db, 1, 1, kSortKindField, 1, 1, nullptr));
    EXPECT_TRUE(AddSortCriterion(db, 1, 0, kSortKindField, 2, 2, nullptr)); // table 2's alpha
    // The criteria take over this handle when they accept it, so the test does not dispose of it.
    Handle formula = NewHandle(40);
    EXPECT_TRUE(AddSortCriterion(db, 1, 1, kSortKindFormula, 0, 0, formula));
    ASSERT_EQ(3, kztest::ByValue(sort.fCount));
    // The first entry, byte by byte: 01 direction, 01 kind, then field 1 and table 1 as words with
    // the low byte first. Unlike a descriptor, this list is kept in host order.
    EXPECT_EQ(kztest::Hex("01 01 0100 0100"),
              kztest::Bytes(reinterpret_cast<uint8_t*>(*FromRef32As<char*>(sort.fEntries)),
                            reinterpret_cast<uint8_t*>(*FromRef32As<char*>(sort.fEntries)) + 6))
        << "direction, kind, field 1, table 1 (host order)";
    // The next criterion starts a new list instead of joining the old one, so the count falls from
    // 3 to 1. The flag clears itself, and a further criterion would be added as usual.
    sort.fReplaceOnNext = 1;
    EXPECT_TRUE(AddSortCriterion(db, 1, 1, kSortKindField, 8, 1, nullptr));
    EXPECT_EQ(1, kztest::ByValue(sort.fCount));
    EXPECT_EQ(0, sort.fReplaceOnNext);
    // By now the formula has already been replaced; this call releases what is left, the list with
    // one field.
    DisposeTableCachedItems(1);
    EXPECT_EQ(0, kztest::ByValue(sort.fCount));
    EXPECT_EQ(before, kzplat::ArenaBytesInUse()) << "the formula went with the criteria";
    // A table without a state is a failure, unlike a field that is passed over.
    EXPECT_FALSE(AddSortCriterion(db, 9, 1, kSortKindField, 1, 1, nullptr)); // no table state
}

// Builds lists of field names and compares the lines. Two leading spaces stand for one level of
// depth, so "    Part" lies two levels down.
TEST_F(DescriptorsWithStates, FieldListsFollowTheirOptions) {
    kzstoragetest::RecordingLists lists;
    // The last option is a mask of excluded field types in which the bit number is the type
    // number: 2 is text, 3 picture and 30 BLOB. The third row adds 1 and 25, which removes Price
    // and Big. It follows the relation of Total into table 2, but not that of Link, whose relation
    // goes through a subtable path.
    struct Row {
        const char* what;
        FieldListOptions options;
        std::vector<std::string> lines;
    } rows[] = {
        {"the fields, hidden ones left out",
         {},
         {"Name", "Price", "Notes", "Photo", "Born", "Paid", "Count", "Total", "Big", "Data",
          "Link"}},
        {"pictures, texts and BLOBs excluded",
         {0, false, false, false, (1u << 2) | (1u << 3) | (1u << 30)},
         {"Name", "Price", "Born", "Paid", "Count", "Total", "Big", "Link"}},
        {"relations followed once, not through a subtable path",
         {0, false, true, false, (1u << 2) | (1u << 3) | (1u << 30) | (1u << 1) | (1u << 25)},
         {"Name", "Born", "Paid", "Count", "Total", "  Id", "  Code", "  Rows", "Link"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int32_t list = BuildFieldList(db, f.table, r.options);
        ASSERT_NE(0, list);
        EXPECT_EQ(r.lines, lists.Lines(list));
        // Each row makes its own list, which belongs to the caller and is disposed of here.
        lists.HListDispose(list);
    }
    // The subtable field is hidden in the fixture: shown once it is not.
    *(*f.table + 30 + 66 * 6 + 50) = 0;
    FieldListOptions options;
    options.fSubtables = true;
    options.fIcons = true;
    // The inverted mask keeps three types: alpha (0), subtable (7) and integer (8). That is why
    // Price, Paid and Total are missing from the expected lines.
    options.fExcludedTypes = ~((1u << 7) | (1u << 8) | (1u << 0));
    const int32_t list = BuildFieldList(db, f.table, options);
    EXPECT_EQ((std::vector<std::string>{"Name", "Lines", "  Qty", "  Parts", "    Part", "Count"}),
              lists.Lines(list));
    EXPECT_EQ(kFieldIconBase + 7, lists.lists[list][1].second.icon);
    EXPECT_EQ(FieldListReference(1, 7), lists.lists[list][1].second.reference);
    EXPECT_EQ(FieldListReference(0, 1), lists.lists[list][2].second.reference);
    EXPECT_EQ(24 + kFieldIconColumnMargin, lists.widths[list]) << "the widest of 1150 to 1180";
    // A failing append gives no list.
    lists.failAfter = 2;
    // The services fail after two appends, and the answer is 0 rather than a list with some of its
    // lines.
    EXPECT_EQ(0, BuildFieldList(db, f.table, FieldListOptions{}));
    // Without list services there is no list.
    SetStorageListServices(nullptr);
    EXPECT_EQ(0, BuildFieldList(db, f.table, FieldListOptions{}));
    // Puts the recording services back, since they were taken away for the check above.
    SetStorageListServices(&lists);
}

TEST_F(DescriptorsWithStates, TheSameTableIsNeverTwiceOnOnePath) {
    kzstoragetest::RecordingLists lists;
    // Table 2's field 1 relates back to table 1.
    Store16BE(*related + 30 + 40, 1);
    // The related table stands at offset 40 of the field descriptor and the related field at 42,
    // so field 1 of table 2 now leads to field 8 of table 1.
    Store16BE(*related + 30 + 42, 8);
    FieldListOptions options;
    options.fRelations = true;
    // Keeps integers and long integers, the types of the fields that carry the relations, so the
    // expected list stays short.
    options.fExcludedTypes = ~((1u << 9) | (1u << 8));
    const int32_t list = BuildFieldList(db, f.table, options);
    // Total opens table 2 and shows "  Id", but the relation of Id back to table 1 is not opened,
    // because table 1 is already on the path. Without that rule Total would appear below Id, open
    // table 2 again, and so on without end.
    EXPECT_EQ((std::vector<std::string>{"Count", "Total", "  Id", "Link"}), lists.Lines(list));
}

// --- structure writes ---

class RecordingStructure final : public IStorageStructureServices {
public:
    RecordingStructure() { SetStorageStructureServices(this); }
    ~RecordingStructure() { SetStorageStructureServices(nullptr); }
    // Hands back whatever error the test has set, so a failure can be placed at the marking step.
    OSErr ChangedResource(Handle) override { return Note("changed", changedErr); }
    OSErr UpdateResourceFile(Handle) override { return Note("update", noErr); }
    // The return value is the file that was in use before. The number 7 is arbitrary but easy to
    // find again in the calls, where "use 7" shows that the file was restored.
    int16_t UseStructureFile(OSErr* err) override {
        Note("use structure", noErr);
        *err = useErr;
        return 7;
    }
    void UseResourceFile(int16_t file) override { Note("use " + std::to_string(file), noErr); }
    Handle GetCurrentFileResource(ResType, int16_t) override {
        Note("get", noErr);
        // Null unless a test sets it, which makes the save add a new resource.
        return existing;
    }
    OSErr AddCurrentFileResource(Handle data, ResType, int16_t id) override {
        // The id and the size go into the recorded text, so one string comparison checks both.
        Note("add " + std::to_string(id) + " of " + std::to_string(GetHandleSize(data)), noErr);
        // Keeps the handle so that the test can dispose of it; nothing here copies it.
        added = data;
        return noErr;
    }
    // Records the call and passes the error through, so an override can do both in one statement.
    OSErr Note(const std::string& what, OSErr err) {
        calls.push_back(what);
        return err;
    }
    std::vector<std::string> calls;
    OSErr changedErr = noErr;
    OSErr useErr = noErr;
    Handle existing = nullptr;
    Handle added = nullptr;
};

TEST(StructureWrites, AResourceIsMarkedThenWrittenWithItsMap) {
    {
        // Each block has its own recorder, whose destructor unregisters it at the closing brace.
        // After the last block no services are left, which the final checks need.
        RecordingStructure s;
        Handle h = NewHandle(4);
        EXPECT_EQ(noErr, WriteStructureResource(h, true));
        EXPECT_EQ((std::vector<std::string>{"changed", "update"}), s.calls);
        s.calls.clear();
        // With false the resource is marked as changed but the file is not written, so several
        // resources can be marked before one write.
        EXPECT_EQ(noErr, WriteStructureResource(h, false));
        EXPECT_EQ((std::vector<std::string>{"changed"}), s.calls);
        s.calls.clear();
        s.changedErr = -3;
        // The error of the marking step stops the work, comes back as the result and is also left
        // in gLastError.
        EXPECT_EQ(-3, WriteStructureResource(h, true));
        EXPECT_EQ((std::vector<std::string>{"changed"}), s.calls) << "no write after a failure";
        EXPECT_EQ(-3, gLastError);
        DisposeHandle(h);
    }
    {
        RecordingStructure s;
        EXPECT_EQ(noErr, SaveTableDefinitions());
        // The order matters: the structure file has to be current before the resource is looked
        // for and added, and the former file comes back last. As "get" finds nothing, a resource
        // with id 1 and one byte is added before the marking and the write.
        EXPECT_EQ((std::vector<std::string>{"use structure", "get", "add 1 of 1", "changed",
                                            "update", "use 7"}),
                  s.calls);
        DisposeHandle(s.added);
    }
    {
        RecordingStructure s;
        s.useErr = -3;
        EXPECT_EQ(-3, SaveTableDefinitions());
        // When the structure file cannot be made current, nothing else is tried. There is no "use
        // 7" either, so the former file is not set again.
        EXPECT_EQ((std::vector<std::string>{"use structure"}), s.calls);
    }
    // Without a structure file's services nothing is written.
    EXPECT_EQ(kNoStructureFile, WriteStructureResource(nullptr, true));
    // The last recorder is gone at this point, so the save answers kNoStructureFile instead of
    // making a call.
    EXPECT_EQ(kNoStructureFile, SaveTableDefinitions());
}

} // namespace
