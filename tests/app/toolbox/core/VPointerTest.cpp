/*
 * Checks the 42-byte PointerBlock record, the VPointer value around it, and EqualPointerRecords,
 * which compares two such records. Field and Variable build cleared blocks of the two classes, and
 * WithStep patches one subtable step by byte offset, so a test can reach steps beyond the named
 * array. The comparison runs in two settings: without an engine, where names are compared
 * directly, and with EngineInstalled alive, where a fake engine decides about names and records
 * what it was asked. The last test covers cloning, handles and the null flag.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "ScalarSupport.h"
#include "toolbox/core/VPointer.h"

using namespace scalartest;

namespace {

// Clears the whole block first, so bytes that no field sets compare equal. The subtables are
// filled up to kPointerMaxSubTables whatever count says: Field(2, 3, 0, 9) has a count of 0 but
// still stores 9, 10 and so on, which lets a test show that uncounted entries are ignored.
PointerBlock Field(int16_t table, int16_t field, int16_t count, int16_t first = 0) {
    PointerBlock b;
    std::memset(&b, 0, sizeof b);
    b.fClass = kPointerClassTableOrField;
    b.uValue.fTableField.fTable = table;
    b.uValue.fTableField.fField = field;
    b.uValue.fTableField.fNbSubTables = count;
    for (int i = 0; i < kPointerMaxSubTables; ++i)
        b.uValue.fTableField.fSubTables[i] = static_cast<int16_t>(first + i);
    return b;
}

// A field pointer whose step i (from 0, up to the 17 the record holds) is value.
PointerBlock WithStep(PointerBlock b, int32_t i, int16_t value) {
    // Goes through the bytes because steps may lie past the end of fSubTables. With the first step
    // at byte 8, step 16 fills bytes 40 and 41, the last two of the 42-byte record, so i must not
    // exceed 16.
    std::memcpy(reinterpret_cast<uint8_t*>(&b) + kPointerFirstStepOffset + 2 * i, &value, 2);
    return b;
}

// The name is stored as a length byte followed by its characters, with no terminator, so name may
// have at most kPointerNameSize - 1 characters; nothing here checks that.
PointerBlock Variable(uint8_t scope, const char* name, int32_t indice, int32_t tag = 0) {
    PointerBlock b;
    std::memset(&b, 0, sizeof b);
    b.fClass = kPointerClassVariable;
    b.fScope = scope;
    b.uValue.fVariable.fName[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(b.uValue.fVariable.fName + 1, name, std::strlen(name));
    b.uValue.fVariable.fIndice = indice;
    b.uValue.fVariable.fTag = tag;
    return b;
}

TEST(VPointer, BlockLayoutIsTheExchangedOne) {
    EXPECT_EQ(sizeof(PointerBlock), 42u);
    EXPECT_EQ(offsetof(PointerBlock, fScope), 1u);
    EXPECT_EQ(offsetof(PointerBlock, uValue), 2u);
    // Every byte of the two longs differs, so a shifted or overlapping field would show up in the
    // comparison.
    PointerBlock b = Variable(2, "ab", 0x01020304, 0x0A0B0C0D);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&b);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[3], 'a');
    int32_t indice = 0, tag = 0;
    // Bytes 34 and 38 are not multiples of four, so the longs are copied out instead of being read
    // through an int32_t pointer.
    std::memcpy(&indice, bytes + 34, 4);
    std::memcpy(&tag, bytes + 38, 4);
    EXPECT_EQ(indice, 0x01020304);
    EXPECT_EQ(tag, 0x0A0B0C0D);
    PointerBlock f = Field(7, 3, 2, 10);
    bytes = reinterpret_cast<const uint8_t*>(&f);
    int16_t word = 0;
    std::memcpy(&word, bytes + 2, 2);
    // The field number comes before the table number in memory, the reverse of the argument order
    // of Field.
    EXPECT_EQ(word, 3); // fField
    std::memcpy(&word, bytes + 4, 2);
    EXPECT_EQ(word, 7); // fTable
    std::memcpy(&word, bytes + 6, 2);
    EXPECT_EQ(word, 2); // fNbSubTables
    std::memcpy(&word, bytes + 8, 2);
    EXPECT_EQ(word, 10); // fSubTables[0]
}

TEST(VPointer, PointerKinds) {
    struct Row {
        PointerBlock block;
        int32_t kind;
    };
    // The table number decides first: with table 0 the kind is none even when a field number such
    // as 5 is present.
    const Row rows[] = {
        {Field(0, 0, 0), kPointerKindNone},           {Field(0, 5, 0), kPointerKindNone},
        {Field(3, 0, 0), kPointerKindTable},          {Field(3, 2, 0), kPointerKindField},
        {Variable(1, "v", -1), kPointerKindVariable},
    };
    for (const Row& row : rows) {
        VPointer p(row.block);
        EXPECT_EQ(p.GetPointerKind(), row.kind);
    }
    PointerBlock odd = Field(3, 2, 0);
    odd.fClass = 7; // any non-zero class is a variable
    EXPECT_EQ(VPointer(odd).GetPointerKind(), kPointerKindVariable);
}

TEST(VPointer, NewPointerIsClearedAndNotNull) {
    VPointer p;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&p.GetBlock());
    for (int i = 0; i < kPointerBlockSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // A cleared block and the null flag are separate states: the new pointer has kind none and yet
    // is not null.
    EXPECT_FALSE(p.IsNull(-1));
    EXPECT_EQ(p.GetPointerKind(), kPointerKindNone);
}

// One comparison: two records and whether they count as equal. The variable rows hold without an
// engine, where scope, element and name must match, while the tag is ignored (5 against 9 is still
// equal). A count of 300 is followed only as far as the 17 steps of the record, so a difference in
// step 16 still matters.
struct EqualCase {
    const char* name;
    PointerBlock a;
    PointerBlock b;
    bool equal;
};

const EqualCase kEqualCases[] = {
    {"same field", Field(2, 3, 2, 1), Field(2, 3, 2, 1), true},
    {"other field", Field(2, 3, 0), Field(2, 4, 0), false},
    {"other table", Field(2, 3, 0), Field(5, 3, 0), false},
    {"subtable counts differ", Field(2, 3, 1), Field(2, 3, 2), false},
    {"counted subtables differ", Field(2, 3, 2, 1), Field(2, 3, 2, 2), false},
    {"uncounted subtables ignored", Field(2, 3, 0, 1), Field(2, 3, 0, 9), true},
    {"count beyond five", Field(2, 3, 300, 1), Field(2, 3, 300, 1), true},
    // The record holds 17 steps: those past the fifth count too, as far as the count goes.
    {"sixth step differs", Field(2, 3, 6, 1), WithStep(Field(2, 3, 6, 1), 5, 99), false},
    {"last step differs", Field(2, 3, 17, 1), WithStep(Field(2, 3, 17, 1), 16, 99), false},
    {"step past the count", Field(2, 3, 6, 1), WithStep(Field(2, 3, 6, 1), 6, 99), true},
    {"count past the record", WithStep(Field(2, 3, 300, 1), 16, 7),
     WithStep(Field(2, 3, 300, 1), 16, 8), false},
    {"variable and field", Variable(1, "v", -1), Field(2, 3, 0), false},
    {"field and variable", Field(2, 3, 0), Variable(1, "v", -1), false},
    {"same variable", Variable(1, "count", 2, 5), Variable(1, "count", 2, 9), true},
    {"other element", Variable(1, "count", 2), Variable(1, "count", 3), false},
    {"other scope", Variable(1, "count", 2), Variable(2, "count", 2), false},
    {"other name", Variable(1, "count", 2), Variable(1, "counts", 2), false},
};

TEST(VPointer, EqualPointerRecordsWithoutAnEngine) {
    for (const EqualCase& c : kEqualCases) {
        EXPECT_EQ(EqualPointerRecords(c.a, c.b), c.equal) << c.name;
    }
}

TEST(VPointer, VariableNamesAreComparedByTheEngine) {
    // The fake engine answers for names as long as this object lives. With sameAnswer true, even a
    // different scope and spelling compare equal, so the decision about both is left to the
    // engine.
    EngineInstalled installed;
    installed.engine.sameAnswer = true;
    PointerBlock a = Variable(1, "alpha", -1);
    PointerBlock b = Variable(2, "ALPHA", -1);
    EXPECT_TRUE(EqualPointerRecords(a, b));
    EXPECT_EQ(installed.engine.nameCalls, 1);
    EXPECT_EQ(installed.engine.lastScopes[0], 1);
    EXPECT_EQ(installed.engine.lastScopes[1], 2);
    installed.engine.sameAnswer = false;
    // A record compared with itself is still handed to the engine, so there is no shortcut for
    // identical records. This is the second name call, the count that the checks below expect to
    // stay unchanged.
    EXPECT_FALSE(EqualPointerRecords(a, a));
    // Elements are compared before the engine is asked.
    PointerBlock c = Variable(1, "alpha", 4);
    EXPECT_FALSE(EqualPointerRecords(a, c));
    EXPECT_EQ(installed.engine.nameCalls, 2);
    // Table and field pointers never reach the engine.
    EXPECT_TRUE(EqualPointerRecords(Field(1, 1, 0), Field(1, 1, 0)));
    EXPECT_EQ(installed.engine.nameCalls, 2);
}

TEST(VPointer, NameLengthByteCannotReachPastTheName) {
    EngineInstalled installed;
    PointerBlock a = Variable(1, "x", 0);
    // The length byte claims 200 characters, more than the name field holds; the engine must be
    // given the capped length.
    a.uValue.fVariable.fName[0] = 200;
    EqualPointerRecords(a, a);
    EXPECT_EQ(installed.engine.lastLengths[0], kPointerNameSize - 1);
    EXPECT_EQ(installed.engine.lastLengths[1], kPointerNameSize - 1);
}

TEST(VPointer, CloneHandleAndProtocol) {
    PointerBlock block = Variable(2, "name", 3);
    VKzPointer kz(block);
    std::unique_ptr<VValue> clone(kz.Clone());
    ASSERT_TRUE(clone);
    // Cloning a VKzPointer gives a plain VPointer with the same block, not another VKzPointer.
    EXPECT_EQ(dynamic_cast<VKzPointer*>(clone.get()), nullptr);
    auto* copy = dynamic_cast<VPointer*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(&copy->GetBlock(), &block, sizeof block), 0);
    EXPECT_EQ(kz.GetValueKind(), VValueKind::Pointer);
    EXPECT_FALSE(kz.IsComparable());
    EXPECT_EQ(kz.CompareTo(copy, false, -1), kCompareNotComparable);
    EXPECT_EQ(kz.GetRawSize(), 0);
    // The new handle belongs to the caller, who must dispose of it.
    Handle h = kz.NewBlockHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), kPointerBlockSize);
    EXPECT_EQ(std::memcmp(*h, &block, sizeof block), 0);
    DisposeHandle(h);
    Handle stream = nullptr;
    EXPECT_EQ(kz.SaveToHandle(&stream, kStreamTagValue), kErrNotSupported);
    // Saving is refused, but a handle may have been made before the refusal, so it is released if
    // present.
    if (stream) DisposeHandle(stream);
    VPointer p;
    p.SetNull(true, -1);
    // Storing a block also clears the null flag set just before.
    p.VPointerFromBlock(block);
    EXPECT_FALSE(p.IsNull(-1));
    p.ClearBlock();
    EXPECT_EQ(p.GetPointerKind(), kPointerKindNone);
}

} // namespace
