// A field of a record buffer as a value cell and back: every type with values, the inline
// string of alpha fields and the text without it, the alpha room, kinds that differ, and fields
// and buffers that are not there.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "TableDescriptorBytes.h"
#include "access/RecordBuffers.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/ValueCells.h"

namespace {

using K = ValueKind;

// Gives each test its own table descriptor and record buffer. Field numbers count from 1 in the
// order of the descriptor list, so alpha is 1, the text 9 and the picture 10.
class FieldValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // alpha(5) 0 (6 bytes), real 6, date 14, boolean 20, integer 22, long 24, time 28,
        // 64-bit 32, text, picture.
        table = kztest::MakeTableDescriptor({{FieldType::kAlpha, 5, 0},
                                             {FieldType::kReal, 0, 6},
                                             {FieldType::kDate, 0, 14},
                                             {FieldType::kBoolean, 0, 20},
                                             {FieldType::kInteger, 0, 22},
                                             {FieldType::kLongInteger, 0, 24},
                                             {FieldType::kTime, 0, 28},
                                             {FieldType::kInteger64, 0, 32},
                                             {FieldType::kText, 0, 0},
                                             {FieldType::kPicture, 0, 0}},
                                            40);
        NewRecordBuffer(table, &buffer, nullptr);
        ASSERT_NE(buffer, nullptr);
    }
    // The buffer goes first because DisposeRecordBuffer still needs the table descriptor.
    void TearDown() override {
        DisposeRecordBuffer(table, buffer);
        DisposeHandle(table);
    }
    // Reads a field into a zeroed cell. A text or picture that comes back belongs to the caller,
    // who has to release it with DisposeValue.
    ValueCell Read(int16_t field, bool keepInline = true) {
        ValueCell cell{};
        EXPECT_TRUE(FieldValueToCellOfItsKind(table, buffer, field, &cell, keepInline));
        return cell;
    }
    Handle table = nullptr;
    Handle buffer = nullptr;
};

ValueCell Cell(K kind) {
    ValueCell c{};
    c.fType = kind;
    return c;
}

TEST_F(FieldValuesTest, EveryTypeRoundTrips) {
    ValueCell real = Cell(K::kReal);
    real.uValue.fReal = -2.25;
    ValueCell date = Cell(K::kDate);
    date.uValue.fDate = CellDate{29, 12, 2026};
    ValueCell boolean = Cell(K::kBoolean);
    boolean.uValue.fBoolean = 1;
    ValueCell integer = Cell(K::kInteger);
    integer.uValue.fInteger = -7;
    ValueCell number = Cell(K::kLongint);
    number.uValue.fLongint = 123456789;
    ValueCell time = Cell(K::kTime);
    // 86399 needs more than 16 bits: a store that kept the low half would read back 20863.
    time.uValue.fTime = 86399;
    ValueCell big = Cell(K::kInteger64);
    // The minimum has a high half of 0x80000000 and a low half of 0, so halves swapped on the way
    // would show in the comparison.
    big.uValue.fInteger64 = Int64Halves(INT64_MIN);
    // Alpha, text and picture are left out: alpha may be cut, and the other two hold handles,
    // which differ after a copy even when the contents agree.
    const struct {
        int16_t field;
        const ValueCell* cell;
    } cases[] = {{2, &real},   {3, &date}, {4, &boolean}, {5, &integer},
                 {6, &number}, {7, &time}, {8, &big}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_EQ(StoreCellInFieldOfSameKind(table, buffer, c.field, *c.cell, nullptr), 0);
        ValueCell read = Read(c.field);
        EXPECT_EQ(read.fType, c.cell->fType);
        // Eight bytes are compared whatever the kind, so the bytes after a narrow value, such as
        // the six behind an integer, must agree too. Both cells start from {} for that reason.
        EXPECT_EQ(std::memcmp(&read.uValue, &c.cell->uValue, 8), 0);
    }
}

TEST_F(FieldValuesTest, AlphaIsCutToItsRoomAndReadInlineOrAsText) {
    ValueCell text = Cell(K::kString);
    text.uValue.fString.fSize = 255;
    // The literal is split because a to f are hex digits and would otherwise be taken into the \x
    // escape. Nine bytes are the length byte 8 and its eight characters.
    std::memcpy(text.uValue.fString.fString,
                "\x08"
                "abcdefgh",
                9);
    ASSERT_EQ(StoreCellInFieldOfSameKind(table, buffer, 1, text, nullptr), 0);
    ValueCell inline_ = Read(1, true);
    EXPECT_EQ(inline_.fType, K::kStringField);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inline_.uValue.fStringField.fString + 1),
                          inline_.uValue.fStringField.fString[0]),
              "abcde");
    // With keepInline false the same field comes as a text with its own handle. The handle holds
    // the five characters without a length byte, so its size is the text's length.
    ValueCell asText = Read(1, false);
    ASSERT_EQ(asText.fType, K::kText);
    Handle h = asText.uValue.fText.fHandle.get();
    EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), "abcde");
    DisposeValue(asText);
}

TEST_F(FieldValuesTest, TextsAndPicturesAreCopiedBothWays) {
    Handle mine = NewHandle(3);
    std::memcpy(*mine, "xyz", 3);
    ValueCell text = Cell(K::kText);
    text.uValue.fText.fSize = 3;
    text.uValue.fText.fHandle = mine;
    ASSERT_EQ(StoreCellInFieldOfSameKind(table, buffer, 9, text, nullptr), 0);
    ValueCell a = Read(9);
    ValueCell b = Read(9);
    ASSERT_EQ(a.fType, K::kText);
    // Neither storing nor reading hands over a handle: the field keeps a copy and each read makes
    // another. That is why a, b and mine are each disposed separately below.
    EXPECT_NE(a.uValue.fText.fHandle.get(), mine);
    EXPECT_NE(a.uValue.fText.fHandle.get(), b.uValue.fText.fHandle.get());
    EXPECT_EQ(std::string(*a.uValue.fText.fHandle.get(), 3), "xyz");
    DisposeValue(a);
    DisposeValue(b);
    DisposeHandle(mine);
    // Nothing was stored in field 10, yet the read succeeds and the cell has the picture kind.
    ValueCell picture = Read(10);
    EXPECT_EQ(picture.fType, K::kPicture);
    DisposeValue(picture);
}

TEST_F(FieldValuesTest, WhatCannotBeStoredChangesNothing) {
    ValueCell number = Cell(K::kLongint);
    number.uValue.fLongint = 5;
    ASSERT_EQ(StoreCellInFieldOfSameKind(table, buffer, 6, number, nullptr), 0);
    ValueCell real = Cell(K::kReal);
    real.uValue.fReal = 1;
    // A real is refused by a long integer field even though 1 would fit: this call does not
    // convert between kinds. The 5 stored before must survive.
    EXPECT_EQ(StoreCellInFieldOfSameKind(table, buffer, 6, real, nullptr), -1);
    EXPECT_EQ(+Read(6).uValue.fLongint, 5);
    // The table has ten fields, so 0 and 11 lie just outside the range and -3 is plainly negative.
    for (int16_t field : {int16_t(0), int16_t(11), int16_t(-3)}) {
        EXPECT_EQ(StoreCellInFieldOfSameKind(table, buffer, field, number, nullptr), -1);
        // The cell starts as a long integer so that kUndefined afterwards proves the failed read
        // reset it.
        ValueCell out = Cell(K::kLongint);
        EXPECT_FALSE(FieldValueToCellOfItsKind(table, buffer, field, &out, true));
        EXPECT_EQ(out.fType, K::kUndefined);
    }
    // Field 6 is valid, so the missing buffer, or below the missing table, is what makes these
    // calls fail.
    EXPECT_EQ(StoreCellInFieldOfSameKind(table, nullptr, 6, number, nullptr), -1);
    ValueCell out = Cell(K::kLongint);
    EXPECT_FALSE(FieldValueToCellOfItsKind(table, nullptr, 6, &out, true));
    EXPECT_FALSE(FieldValueToCellOfItsKind(nullptr, buffer, 6, &out, true));
}

// Alpha maps to the inline field string, not to kString. Types without a cell value, here subtable
// and none, map to kUndefined.
TEST(FieldValueKindsTest, EachFieldTypeHasItsKind) {
    EXPECT_EQ(ValueKindOfFieldType(FieldType::kAlpha), K::kStringField);
    EXPECT_EQ(ValueKindOfFieldType(FieldType::kTime), K::kTime);
    EXPECT_EQ(ValueKindOfFieldType(FieldType::kInteger64), K::kInteger64);
    EXPECT_EQ(ValueKindOfFieldType(FieldType::kBlob), K::kBlob);
    EXPECT_EQ(ValueKindOfFieldType(FieldType::kSubtable), K::kUndefined);
    EXPECT_EQ(ValueKindOfFieldType(FieldType::kNone), K::kUndefined);
}

} // namespace
