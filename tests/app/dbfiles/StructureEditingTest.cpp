// The structure editing calls over real structure files: tables made (and refused past 255),
// names cut to their slot, relations set or refused, where relations lead, and the arrangement
// of the table boxes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/StructureEditing.h"
#include "storage/internal/file/SwapTemplates.h"

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

// 'PRKz' 0 is the table list, 'WNKz' 0 the table names, a 'FIKz' the definition of one table, a
// 'TFKz' a resource that a new definition names at offset 4, and 'xfon' 0 carries a font size at
// offset 2.
constexpr ResType kFIKz = Code("FIKz");
constexpr ResType kTFKz = Code("TFKz");
constexpr ResType kPRKz = Code("PRKz");
constexpr ResType kWNKz = Code("WNKz");
constexpr ResType kXfon = Code("xfon");

// Big-endian. Negative values keep their two low bytes: -1 is stored as FF FF.
void Put16(Bytes& b, size_t at, int32_t v) {
    b[at] = uint8_t(uint32_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}

// Resources in memory are read as big-endian, whatever the file's own order. The cast brings the
// sign back: FF FF gives -1.
int16_t Get16(Handle h, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return int16_t(p[at] << 8 | p[at + 1]);
}

std::vector<uint8_t> PString(const std::string& s) {
    std::vector<uint8_t> p(s.size() + 1);
    p[0] = uint8_t(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        p[i + 1] = uint8_t(s[i]);
    return p;
}

// 'PRKz' 0 of count tables whose entries name the given 'FIKz' ids (the rest zero).
Bytes TableList(int32_t count, const std::vector<int16_t>& ids = {}) {
    // The header takes 78 bytes and an entry 14, with the definition's id in its first two. The
    // loop's 64 + 14 x (t + 1) gives 78 for the first table and 92 for the second.
    Bytes b(size_t(78 + 14 * count), 0);
    Put16(b, 0, count);
    for (size_t t = 0; t < ids.size(); ++t)
        Put16(b, 64 + 14 * (t + 1), ids[t]);
    return b;
}

// One field of a definition, as far as these tests need it. A field of type 7 uses subtable, the
// id of the definition it leads to; the other types use table, field, flags and path. The defaults
// give an unrelated field of type 9.
struct Field {
    uint8_t type = 9;
    int16_t table = 0, field = 0;
    uint8_t relationFlags = 0;
    std::vector<int16_t> path;
    int16_t subtable = 0;
};

// A stored 'FIKz': the header with its box, then 66-byte fields.
Bytes Definition(const std::vector<Field>& fields, int16_t top = 0, int16_t left = 0,
                 int16_t bottom = 55, int16_t right = 100) {
    Bytes b(30 + 66 * fields.size(), 0);
    Put16(b, 0, int32_t(fields.size()));
    Put16(b, 14, top);
    Put16(b, 16, left);
    Put16(b, 18, bottom);
    Put16(b, 20, right);
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const size_t at = 30 + 66 * i;
        b[at + 32] = f.type;
        // The two kinds of field overlap in the stored record: the subtable id lies at 48 and 49,
        // and 49 is the flags byte of the others. Hence the early end for type 7.
        if (f.type == 7) {
            Put16(b, at + 48, f.subtable);
            continue;
        }
        Put16(b, at + 40, f.table);
        Put16(b, at + 42, f.field);
        b[at + 49] = f.relationFlags;
        // The path is its length at 50 and then its field numbers from 52 on; seven of them reach
        // the end of the 66 bytes.
        Put16(b, at + 50, int16_t(f.path.size()));
        for (size_t k = 0; k < f.path.size(); ++k)
            Put16(b, at + 52 + 2 * k, f.path[k]);
    }
    return b;
}

class StructureEditingTest : public PseudoTest {
protected:
    // Writes the resources as a big-endian structure file and opens it; answers its number.
    int16_t Open(const std::string& name, const std::vector<HandResource>& resources) {
        EXPECT_TRUE(kztest::WriteFileBytes(Path(name), BuildStructureFile(resources, true)));
        CPseudoResFile* file = OpenFile(name);
        EXPECT_NE(nullptr, file);
        return file ? file->GetFileRef() : 0;
    }
    // Closes the file and opens it again, so that the checks that follow read what reached the
    // disk and not what is still in memory. The file may get another number: callers go on with
    // the one answered here and fetch their handles anew.
    int16_t Reopen(int16_t ref, const std::string& name) {
        PseudoCloseResFile(ref, true);
        CPseudoResFile* file = OpenFile(name);
        EXPECT_NE(nullptr, file);
        if (file) PseudoUseResFile(file->GetFileRef());
        return file ? file->GetFileRef() : 0;
    }
    // Looks in the current file, so that must be the one under test. A missing resource is
    // recorded as a failure, yet the null handle is still returned.
    Handle Get(ResType type, int16_t id) {
        Handle h = PseudoGet1Resource(type, id);
        EXPECT_NE(nullptr, h);
        return h;
    }
};

// --- CreateTable ---

TEST_F(StructureEditingTest, ATableIsListedNamedAndDefined) {
    // The file starts with an empty list and no names; the table adds one 14-byte entry (78 + 14 =
    // 92) and one 32-byte name slot.
    int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(0)}, {kWNKz, 0, 0, 1, {}}});
    const auto name = PString("Customers");
    int16_t number = 0;
    ASSERT_EQ(noErr, CreateTable(ref, name.data(), false, 0, 100, 40, &number));
    EXPECT_EQ(1, number);
    ref = Reopen(ref, "S");

    Handle list = Get(kPRKz, 0);
    ASSERT_EQ(92, GetHandleSize(list));
    EXPECT_EQ(1, Get16(list, 0));
    const int16_t id = Get16(list, 78);
    // The rest of the entry after the id. Its 01 is at offset 12 of the entry, the byte that is 0
    // for a table hidden by the flag.
    const Bytes entry =
        Bytes(reinterpret_cast<uint8_t*>(*list) + 80, reinterpret_cast<uint8_t*>(*list) + 92);
    EXPECT_EQ("00 00 00 00 00 00 00 00 00 00 01 00", kztest::ToHex(entry));

    Handle names = Get(kWNKz, 0);
    ASSERT_EQ(32, GetHandleSize(names));
    Bytes slot(32, 0);
    slot[0] = 9;
    for (int i = 0; i < 9; ++i)
        slot[size_t(1 + i)] = uint8_t("Customers"[i]);
    EXPECT_EQ(kztest::ToHex(slot), kztest::ToHex(kztest::HandleBytes(names)));

    // Written by hand: the 'TFKz' id, table number 1, box 40, 100, 95, 100 + 9 x 6 + 35 = 189
    // (nine characters of the application font at 9 points, 6 each).
    Handle d = Get(kFIKz, id);
    ASSERT_EQ(30, GetHandleSize(d));
    // The id of the 'TFKz' is chosen by CreateTable and not known here, so it is read out and put
    // into the expected bytes; the last check shows that it names a real resource.
    const int16_t info = Get16(d, 4);
    Bytes golden = kztest::Hex("0000 0000 0000 0001 0000 00000000 0028 0064 005F 00BD 0000 "
                               "00000000 0000");
    Put16(golden, 4, info);
    EXPECT_EQ(kztest::ToHex(golden), kztest::ToHex(kztest::HandleBytes(d)));
    EXPECT_EQ("00 00 00 00 00 00", kztest::ToHex(kztest::HandleBytes(Get(kTFKz, info))));
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, WhatIsMadeReadsBackInBothByteOrders) {
    ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
    const std::string text =
        kztest::ReadFileText(std::string(KZ_APP_BUNDLE) + "/Contents/Kz Extensions/ByteSwap.txt");
    // The templates serve the byte swapping that the little-endian file needs; they are loaded
    // once for both rounds and disposed of at the end.
    ASSERT_EQ(noErr, LoadSwapTemplatesFromText(text.data(), text.size()));
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        const std::string file = bigEndian ? "BE" : "LE";
        // An empty table list reads alike in both orders.
        EXPECT_TRUE(kztest::WriteFileBytes(
            Path(file),
            BuildStructureFile({{kPRKz, 0, 0, 1, TableList(0)}, {kWNKz, 0, 0, 1, {}}}, bigEndian)));
        CPseudoResFile* opened = OpenFile(file);
        ASSERT_NE(nullptr, opened);
        int16_t ref = opened->GetFileRef();
        const auto name = PString("Orders");
        int16_t number = 0;
        ASSERT_EQ(noErr, CreateTable(ref, name.data(), false, 0, 300, 40, &number));
        ref = Reopen(ref, file);
        Handle list = Get(kPRKz, 0);
        ASSERT_EQ(92, GetHandleSize(list));
        EXPECT_EQ(1, Get16(list, 0));
        Handle d = Get(kFIKz, Get16(list, 78));
        EXPECT_EQ(1, Get16(d, 6));
        EXPECT_EQ(40, Get16(d, 14));
        EXPECT_EQ(300, Get16(d, 16));
        EXPECT_EQ(95, Get16(d, 18));
        EXPECT_EQ(300 + 6 * 6 + 35, Get16(d, 20));
        EXPECT_EQ(6, kztest::HandleBytes(Get(kWNKz, 0))[0]);
        PseudoCloseResFile(ref, false);
    }
    DisposeSwapTemplates();
}

TEST_F(StructureEditingTest, TheFlagHidesTheTableAndTheStructureFontMeasuresTheName) {
    // Two values of the font resource are set; the 12 at offset 2 is the size by which the name is
    // measured.
    Bytes fonts(30, 0);
    Put16(fonts, 0, 4);
    Put16(fonts, 2, 12);
    const int16_t ref =
        Open("S", {{kPRKz, 0, 0, 1, TableList(0)}, {kWNKz, 0, 0, 1, {}}, {kXfon, 0, 0, 1, fonts}});
    const auto name = PString("Ab");
    int16_t number = 0;
    ASSERT_EQ(noErr, CreateTable(ref, name.data(), false, 1, 0, 0, &number));
    Handle list = Get(kPRKz, 0);
    EXPECT_EQ(0, reinterpret_cast<uint8_t*>(*list)[78 + 12]);
    // Two characters at 12 points, 8 each: 16 + 35.
    EXPECT_EQ(51, Get16(Get(kFIKz, Get16(list, 78)), 20));
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, ADefinitionAloneIsNotListed) {
    const int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(0)}, {kWNKz, 0, 0, 1, {}}});
    const auto name = PString("Lines");
    int16_t id = 0;
    // With true as the third argument the number answered is the id of the new 'FIKz', not a table
    // number, and list and names stay as they were: 78 and 0 bytes.
    ASSERT_EQ(noErr, CreateTable(ref, name.data(), true, 0, 10, 20, &id));
    Handle d = Get(kFIKz, id);
    EXPECT_EQ(1, Get16(d, 6));
    EXPECT_EQ(20, Get16(d, 14));
    EXPECT_EQ(10, Get16(d, 16));
    EXPECT_EQ(78, GetHandleSize(Get(kPRKz, 0)));
    EXPECT_EQ(0, GetHandleSize(Get(kWNKz, 0)));
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, Table255IsMadeAndA256thIsRefused) {
    // The 254 tables exist just as entries with id 0 and empty name slots, which is enough to
    // reach the limit: the next one is 255.
    const int16_t ref =
        Open("S", {{kPRKz, 0, 0, 1, TableList(254)}, {kWNKz, 0, 0, 1, Bytes(254 * 32, 0)}});
    const auto name = PString("Last");
    int16_t number = 0;
    ASSERT_EQ(noErr, CreateTable(ref, name.data(), false, 0, 0, 0, &number));
    EXPECT_EQ(255, number);
    // Counted before the refused call, to show that it leaves no unlisted definition behind.
    const int16_t definitions = PseudoCount1Resources(kFIKz, true);
    EXPECT_EQ(kErrBadTableNumber, CreateTable(ref, name.data(), false, 0, 0, 0, &number));
    EXPECT_EQ(0, number);
    EXPECT_EQ(definitions, PseudoCount1Resources(kFIKz, true));
    EXPECT_EQ(255, Get16(Get(kPRKz, 0), 0));
    EXPECT_EQ(255 * 32, GetHandleSize(Get(kWNKz, 0)));
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, ALongNameIsCutToItsSlot) {
    const int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(0)}, {kWNKz, 0, 0, 1, {}}});
    const auto first = PString(std::string(40, 'a'));
    // 255 characters are the longest a Pascal string can hold. A slot of 32 bytes keeps the length
    // byte and 31 characters, so the second name starts at 32.
    const auto second = PString(std::string(255, 'b'));
    int16_t number = 0;
    ASSERT_EQ(noErr, CreateTable(ref, first.data(), false, 0, 0, 0, &number));
    ASSERT_EQ(noErr, CreateTable(ref, second.data(), false, 0, 0, 0, &number));
    const Bytes names = kztest::HandleBytes(Get(kWNKz, 0));
    ASSERT_EQ(64u, names.size());
    EXPECT_EQ(31, names[0]);
    EXPECT_EQ(std::string(31, 'a'), std::string(names.begin() + 1, names.begin() + 32));
    EXPECT_EQ(31, names[32]);
    EXPECT_EQ(std::string(31, 'b'), std::string(names.begin() + 33, names.end()));
    // The box is measured on the name as kept: 31 x 6 + 35.
    Handle list = Get(kPRKz, 0);
    EXPECT_EQ(31 * 6 + 35, Get16(Get(kFIKz, Get16(list, 78)), 20));
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, ADamagedTableListAddsNothing) {
    Bytes shortList = TableList(0);
    // The list claims 5 tables, which need 78 + 5 x 14 = 148 bytes, but has 78.
    Put16(shortList, 0, 5);
    Bytes negative = TableList(0);
    Put16(negative, 0, -1);
    // The last case is a single byte, too short even for the count.
    const Bytes cases[] = {shortList, negative, Bytes{0}};
    int n = 0;
    for (const Bytes& list : cases) {
        SCOPED_TRACE(n);
        const int16_t ref =
            Open("S" + std::to_string(n++), {{kPRKz, 0, 0, 1, list}, {kWNKz, 0, 0, 1, {}}});
        const auto name = PString("T");
        // Starts at 7 so that the 0 below must come from the call.
        int16_t number = 7;
        EXPECT_EQ(paramErr, CreateTable(ref, name.data(), false, 0, 0, 0, &number));
        EXPECT_EQ(0, number);
        EXPECT_EQ(0, PseudoCount1Resources(kFIKz, true));
        EXPECT_EQ(0, PseudoCount1Resources(kTFKz, true));
        PseudoCloseResFile(ref, false);
    }
}

TEST_F(StructureEditingTest, TheCurrentFileIsPutBack) {
    const int16_t other = Open("O", {{kPRKz, 0, 0, 1, TableList(0)}});
    const int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(0)}, {kWNKz, 0, 0, 1, {}}});
    // Another file is made current, so the three calls must find their own file by ref and then
    // put this one back, on failure as well as on success.
    PseudoUseResFile(other);
    const auto name = PString("T");
    int16_t number = 0;
    ASSERT_EQ(noErr, CreateTable(ref, name.data(), false, 0, 0, 0, &number));
    EXPECT_EQ(other, PseudoCurResFile());
    // The new table has no fields, so field 1 is out of range.
    EXPECT_EQ(kErrBadFieldNumber, SetRelation(ref, 1, 1, 1, 1));
    EXPECT_EQ(other, PseudoCurResFile());
    EXPECT_EQ(noErr, ArrangeTables(ref));
    EXPECT_EQ(other, PseudoCurResFile());
    // The current file is still O: the new definition must not have gone there.
    EXPECT_EQ(0, PseudoCount1Resources(kFIKz, true));
    PseudoCloseResFile(ref, false);
    PseudoCloseResFile(other, false);
}

TEST_F(StructureEditingTest, CreateFieldChangesNothing) {
    EXPECT_EQ(noErr, CreateField());
}

// --- SetRelation ---

TEST_F(StructureEditingTest, RelationsAreSetOrRefused) {
    // Table and field numbers are tried at 0 and at one past the last of two, then the type of
    // field 1 is varied. Types 2, 3, 5, 7, 10, 12, 24, 25 and 30 are refused; 0, 1, 4, 6, 8, 9 and
    // 11 are accepted. In the last row field 2 is related to field 1 of its own table, which is
    // allowed.
    struct Case {
        int16_t table, field, targetTable, targetField;
        uint8_t type;
        OSErr err;
    } const cases[] = {
        {0, 1, 2, 1, 9, kErrBadTableNumber},
        {3, 1, 2, 1, 9, kErrBadTableNumber},
        {1, 1, 0, 1, 9, kErrBadTableNumber},
        {1, 1, 3, 1, 9, kErrBadTableNumber},
        {1, 0, 2, 1, 9, kErrBadFieldNumber},
        {1, 3, 2, 1, 9, kErrBadFieldNumber},
        {1, 1, 2, 3, 9, kErrBadFieldNumber},
        {1, 1, 2, 0, 9, kErrBadFieldNumber},
        {1, 1, 2, 1, 2, kErrBadFieldNumber},
        {1, 1, 2, 1, 3, kErrBadFieldNumber},
        {1, 1, 2, 1, 5, kErrBadFieldNumber},
        {1, 1, 2, 1, 7, kErrBadFieldNumber},
        {1, 1, 2, 1, 10, kErrBadFieldNumber},
        {1, 1, 2, 1, 12, kErrBadFieldNumber},
        {1, 1, 2, 1, 24, kErrBadFieldNumber},
        {1, 1, 2, 1, 25, kErrBadFieldNumber},
        {1, 1, 2, 1, 30, kErrBadFieldNumber},
        {1, 1, 2, 1, 0, noErr},
        {1, 1, 2, 1, 1, noErr},
        {1, 1, 2, 2, 4, noErr},
        {1, 1, 2, 1, 6, noErr},
        {1, 1, 2, 1, 8, noErr},
        {1, 1, 2, 2, 9, noErr},
        {1, 2, 1, 1, 11, noErr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        Field first;
        first.type = c.type;
        // Existing bits must survive: 0x05 | 0x82 gives 0x87 for field 1, while field 2 starts at
        // 0 and gets 0x82.
        first.relationFlags = 0x05;
        first.path = {3}; // a path the relation empties
        Field second;
        second.type = 11;
        const std::string name = "S" + std::to_string(n++);
        int16_t ref = Open(name, {{kPRKz, 0, 0, 1, TableList(2, {10, 20})},
                                  {kFIKz, 10, 0, 1, Definition({first, second})},
                                  {kFIKz, 20, 0, 1, Definition({{}, {}})}});
        const Bytes before = kztest::HandleBytes(Get(kFIKz, 10));
        EXPECT_EQ(c.err, SetRelation(ref, c.table, c.field, c.targetTable, c.targetField));
        ref = Reopen(ref, name);
        const Bytes after = kztest::HandleBytes(Get(kFIKz, 10));
        if (c.err != noErr) {
            EXPECT_EQ(kztest::ToHex(before), kztest::ToHex(after));
        } else {
            const size_t at = 30 + 66 * size_t(c.field - 1);
            Bytes expected = before;
            Put16(expected, at + 40, c.targetTable);
            Put16(expected, at + 42, c.targetField);
            expected[at + 49] = uint8_t(before[at + 49] | 0x82);
            // The path is emptied by its length alone; in field 1 the old field number 3 stays
            // behind it at 52.
            Put16(expected, at + 50, 0);
            EXPECT_EQ(kztest::ToHex(expected), kztest::ToHex(after));
        }
        PseudoCloseResFile(ref, false);
    }
}

TEST_F(StructureEditingTest, ALongIntegerRelationSetsTheFlagBits0x82) {
    Field f;
    f.type = 9;
    const int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(2, {10, 20})},
                                   {kFIKz, 10, 0, 1, Definition({f})},
                                   {kFIKz, 20, 0, 1, Definition({{}})}});
    ASSERT_EQ(noErr, SetRelation(ref, 1, 1, 2, 1));
    const Bytes d = kztest::HandleBytes(Get(kFIKz, 10));
    EXPECT_EQ("00 02 00 01 82", kztest::ToHex(d.data() + 30 + 40, 2) + " " +
                                    kztest::ToHex(d.data() + 30 + 42, 2) + " " +
                                    kztest::ToHex(d.data() + 30 + 49, 1));
    PseudoCloseResFile(ref, false);
}

// --- GetFieldRelationTarget ---

TEST_F(StructureEditingTest, WhereFieldsLead) {
    // A subtable field leads to its definition as a whole, so the field answered is 0.
    Field sub;
    sub.type = 7;
    sub.subtable = 30;
    Field text;
    // A field of type 2 leads nowhere even with a target stored in it.
    text.type = 2;
    text.table = 2;
    text.field = 1;
    Field plain;
    plain.table = 2;
    plain.field = 3;
    Field deep; // through table 2's subtable field 2 to field 1 of definition 30
    deep.table = 2;
    deep.field = 2;
    deep.path = {1};
    // Field 1 of table 2 is of type 9, so a path cannot go on from there.
    Field notSubtable = deep;
    notSubtable.field = 1;
    Field tooDeep = deep;
    // A path of five steps is refused; the single step of the field above is followed.
    tooDeep.path = {1, 1, 1, 1, 1};
    Field outside;
    outside.table = 3;
    outside.field = 1;
    Field none;
    const int16_t ref =
        Open("S", {{kPRKz, 0, 0, 1, TableList(2, {10, 20})},
                   {kFIKz, 10, 0, 1,
                    Definition({sub, text, plain, deep, notSubtable, tooDeep, outside, none})},
                   {kFIKz, 20, 0, 1, Definition({{}, sub, {}})},
                   {kFIKz, 30, 0, 1, Definition({{}})}});
    // GetFieldRelationTarget is given a handle and no file number, so the file whose table list it
    // needs is made current first.
    PseudoUseResFile(ref);
    Handle d = Get(kFIKz, 10);
    struct Case {
        int32_t field;
        bool leads;
        int16_t id, to;
    } const cases[] = {{1, true, 30, 0}, {2, false, 0, 0}, {3, true, 20, 3}, {4, true, 30, 1},
                       {5, false, 0, 0}, {6, false, 0, 0}, {7, false, 0, 0}, {8, false, 0, 0},
                       {9, false, 0, 0}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Starting at -1 shows that both outputs are set to 0 when the field leads nowhere, also
        // for the numbers 9 and 0, which lie outside the eight fields.
        int16_t id = -1, to = -1;
        EXPECT_EQ(c.leads, GetFieldRelationTarget(d, c.field, &id, &to));
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.to, to);
    }
    PseudoCloseResFile(ref, false);
}

// --- ArrangeTables ---

struct StoredBox {
    int16_t top, left, bottom, right;
    bool operator==(const StoredBox&) const = default;
};

// GoogleTest finds this by the argument's type and prints the four edges when a comparison fails,
// instead of the raw bytes.
void PrintTo(const StoredBox& b, std::ostream* os) {
    *os << b.top << "," << b.left << "," << b.bottom << "," << b.right;
}

StoredBox BoxOf(Handle d) {
    return {Get16(d, 14), Get16(d, 16), Get16(d, 18), Get16(d, 20)};
}

TEST_F(StructureEditingTest, OneTableGoesTo50And50WithItsSize) {
    // The box is 80 high and 120 wide, hence 50 + 80 = 130 and 50 + 120 = 170.
    int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(1, {10})},
                             {kFIKz, 10, 0, 1, Definition({{}, {}}, 300, 700, 380, 820)}});
    ASSERT_EQ(noErr, ArrangeTables(ref));
    ref = Reopen(ref, "S");
    EXPECT_EQ((StoredBox{50, 50, 130, 170}), BoxOf(Get(kFIKz, 10)));
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, TwoRelatedTablesLieMoreThan20Apart) {
    // Table 1 (two fields, the first related to table 2's field) is placed first, at the middle
    // of the area; table 2's best positions are 50 to the left or right of it (a line of 50,
    // no box crossed), and the spiral meets the left one first.
    Field related;
    related.table = 2;
    related.field = 1;
    int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(2, {10, 20})},
                             {kFIKz, 10, 0, 1, Definition({related, {}}, 0, 0, 55, 100)},
                             {kFIKz, 20, 0, 1, Definition({{}}, 500, 500, 555, 600)}});
    ASSERT_EQ(noErr, ArrangeTables(ref));
    ref = Reopen(ref, "S");
    const StoredBox a = BoxOf(Get(kFIKz, 10));
    const StoredBox b = BoxOf(Get(kFIKz, 20));
    EXPECT_EQ((StoredBox{50, 200, 105, 300}), a);
    EXPECT_EQ((StoredBox{50, 50, 105, 150}), b);
    EXPECT_GT(a.left - b.right, 20);
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, ATableWithNoRoomGoesBelowTheLowestBox) {
    // Without fields there is no relation to pull the two together; the second is 2100 wide, too
    // wide for a place beside the first.
    int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(2, {10, 20})},
                             {kFIKz, 10, 0, 1, Definition({}, 0, 0, 55, 100)},
                             {kFIKz, 20, 0, 1, Definition({}, 0, 0, 55, 2100)}});
    ASSERT_EQ(noErr, ArrangeTables(ref));
    ref = Reopen(ref, "S");
    // The first at the middle (1000, 1000); the second at x 50 and 20 below its bottom (1075);
    // then both shifted up by 950.
    EXPECT_EQ((StoredBox{50, 1000, 105, 1100}), BoxOf(Get(kFIKz, 10)));
    // 1000 + 55 + 20 = 1075, less 950 is 125. The leftmost edge is already 50, so nothing is
    // shifted sideways.
    EXPECT_EQ((StoredBox{125, 50, 180, 2150}), BoxOf(Get(kFIKz, 20)));
    PseudoCloseResFile(ref, false);
}

// Records the progress window of an arrangement.
class ProgressRecorder final : public IStorageProgressServices {
public:
    // The object installs itself here and withdraws in its destructor, so it must live through the
    // whole ArrangeTables call and is declared before it.
    ProgressRecorder() { SetStorageProgressServices(this); }
    ~ProgressRecorder() { SetStorageProgressServices(nullptr); }
    void ProgressOpen(ConstStr255Param) override { ++opened; }
    void ProgressSetValue(int32_t value, int32_t maximum, bool) override {
        values.push_back(value);
        maxima.push_back(maximum);
    }
    void ProgressClose() override { ++closed; }
    int opened = 0, closed = 0;
    std::vector<int32_t> values, maxima;
};

TEST_F(StructureEditingTest, TheProgressAdvances40000UnitsPerTable) {
    ProgressRecorder progress;
    Field related;
    related.table = 2;
    related.field = 1;
    const int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(3, {10, 20, 30})},
                                   {kFIKz, 10, 0, 1, Definition({related})},
                                   {kFIKz, 20, 0, 1, Definition({{}})},
                                   {kFIKz, 30, 0, 1, Definition({})}});
    ASSERT_EQ(noErr, ArrangeTables(ref));
    EXPECT_EQ(1, progress.opened);
    EXPECT_EQ(1, progress.closed);
    // Three tables of 40000 make the maximum 120000. There is one call per table, and the last one
    // reaches the maximum; the unrelated third table counts like the other two.
    EXPECT_EQ((std::vector<int32_t>{40000, 80000, 120000}), progress.values);
    EXPECT_EQ((std::vector<int32_t>{120000, 120000, 120000}), progress.maxima);
    PseudoCloseResFile(ref, false);
}

TEST_F(StructureEditingTest, ARelationToAMissingDefinitionChangesNothing) {
    Field sub;
    sub.type = 7;
    sub.subtable = 99;
    int16_t ref = Open("S", {{kPRKz, 0, 0, 1, TableList(1, {10})},
                             {kFIKz, 10, 0, 1, Definition({sub}, 300, 700, 380, 820)}});
    // The file has no 'FIKz' 99. The call still answers noErr, but the box stays where it was; a
    // lone table without this field would have gone to 50, 50.
    ASSERT_EQ(noErr, ArrangeTables(ref));
    ref = Reopen(ref, "S");
    EXPECT_EQ((StoredBox{300, 700, 380, 820}), BoxOf(Get(kFIKz, 10)));
    PseudoCloseResFile(ref, false);
}

} // namespace
