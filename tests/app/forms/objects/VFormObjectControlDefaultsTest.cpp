// The default values of field objects: stored into the current record by the field's type while
// the field's change bit is set, and never into a loaded record's field, a picture field or a
// field that does not exist.
#include <gtest/gtest.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "FormObjectTestSupport.h"
#include "TableDescriptorBytes.h"
#include "access/RecordBuffers.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/ValueCells.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "toolbox/core/ValueCell.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;

// Byte offset, within an object's extended properties, of the default value's length byte; the
// characters follow from byte 37.
constexpr int32_t kLayoutDefaultValue = 36;

// Lends the objects the table and record buffer that the fixture owns. The tests may swap the
// buffer for null to play a form without a current record.
class TableContexts : public RecordingContexts {
public:
    Handle GetTableDescriptor(VFormContext*) override { return table; }
    Handle GetCurrentRecordBuffer(VFormContext*) override { return buffer; }
    Handle table = nullptr;
    Handle buffer = nullptr;
};

// Fields 1 to 10: alpha 20, real, text, date, integer, long, time, 64-bit, picture, boolean.
class FieldDefaultTest : public ::testing::Test {
protected:
    // The descriptor comes first because the buffer is laid out from it. The tests count on a new
    // buffer having its fields' change bits set, as they set none themselves before applying
    // defaults.
    void SetUp() override {
        fContexts.table = kztest::MakeTableDescriptor({{FieldType::kAlpha, 20, 0},
                                                       {FieldType::kReal, 0, 0},
                                                       {FieldType::kText, 0, 0},
                                                       {FieldType::kDate, 0, 0},
                                                       {FieldType::kInteger, 0, 0},
                                                       {FieldType::kLongInteger, 0, 0},
                                                       {FieldType::kTime, 0, 0},
                                                       {FieldType::kInteger64, 0, 0},
                                                       {FieldType::kPicture, 0, 0},
                                                       {FieldType::kBoolean, 0, 0}},
                                                      0);
        ASSERT_NE(fContexts.table, nullptr);
        NewRecordBuffer(fContexts.table, &fContexts.buffer, nullptr);
        ASSERT_NE(fContexts.buffer, nullptr);
    }
    // The buffer goes before the descriptor, since disposing of it still needs the descriptor.
    void TearDown() override {
        DisposeRecordBuffer(fContexts.table, fContexts.buffer);
        DisposeHandle(fContexts.table);
    }
    // Applies the default text to field n through a field object of the current table.
    void ApplyDefault(int16_t n, const char* text) {
        // Each call builds its own record and object, so no default is left over from the call
        // before. The object is declared after the holder and is therefore destroyed while the
        // record still exists.
        RecordHolder record(NewFieldRecord());
        RecordAs<FieldRecord>(record.record)->tableNumber = 0;
        RecordAs<FieldRecord>(record.record)->fieldNumber = n;
        VFormObject_Control object(nullptr, record.record, 1);
        Handle extras = object.GetExtendedProperties(true);
        // A failed assertion here leaves only this helper; the calling test would go on to its own
        // checks.
        ASSERT_NE(extras, nullptr);
        (*extras)[kLayoutDefaultValue] = char(std::strlen(text));
        // The text goes in without its terminating zero: for "Hello" byte 36 holds 5 and bytes 37
        // to 41 hold the characters.
        std::memcpy(*extras + kLayoutDefaultValue + 1, text, std::strlen(text));
        // This is the step under test: the object finds its default in the properties and stores
        // it through the contexts' table and buffer.
        object.UpdateFromValue(true);
    }
    // Text and picture cells come back with a handle that the caller disposes of with
    // DisposeValue. The check is an EXPECT because a fatal assertion cannot be used in a function
    // that returns a value.
    ValueCell Read(int16_t n) {
        ValueCell cell;
        cell.fType = ValueKind::kUndefined;
        EXPECT_TRUE(FieldValueToCellOfItsKind(fContexts.table, fContexts.buffer, n, &cell, false));
        return cell;
    }
    // A cell of another kind gives a marker text, so that it cannot pass for an empty string; a
    // missing or empty handle does give the empty string. The cell keeps its handle.
    static std::string TextOf(const ValueCell& cell) {
        if (cell.fType != ValueKind::kText) return "<not a text>";
        Handle h = cell.uValue.fText.fHandle;
        if (!h || !*h) return "";
        return std::string(*h, size_t(GetHandleSize(h)));
    }

    TableContexts fContexts;
};

TEST_F(FieldDefaultTest, ANewRecordsFieldsTakeTheirDefaultsByFieldType) {
    ApplyDefault(1, "Hello");
    ApplyDefault(2, "12.5");
    ApplyDefault(3, "some text");
    ApplyDefault(4, "#D");
    ApplyDefault(5, "42");
    ApplyDefault(6, "123456");
    ApplyDefault(7, "01:02:03");
    ApplyDefault(8, "9000000000");

    ValueCell alpha = Read(1);
    EXPECT_EQ(TextOf(alpha), "Hello");
    DisposeValue(alpha);
    ValueCell real = Read(2);
    ASSERT_EQ(real.fType, ValueKind::kReal);
    EXPECT_DOUBLE_EQ(double(real.uValue.fReal), 12.5);
    ValueCell text = Read(3);
    EXPECT_EQ(TextOf(text), "some text");
    DisposeValue(text);

    // The text "#D" given to the date field stands for the current date, so the expected day,
    // month and year are taken from the clock.
    uint32_t now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    ValueCell date = Read(4);
    ASSERT_EQ(date.fType, ValueKind::kDate);
    const CellDate d = date.uValue.fDate;
    EXPECT_EQ(d.fDay, today.day);
    EXPECT_EQ(d.fMonth, today.month);
    EXPECT_EQ(d.fYear, today.year);

    ValueCell integer = Read(5);
    ASSERT_EQ(integer.fType, ValueKind::kInteger);
    EXPECT_EQ(int16_t(integer.uValue.fInteger), 42);
    ValueCell longint = Read(6);
    ASSERT_EQ(longint.fType, ValueKind::kLongint);
    EXPECT_EQ(int32_t(longint.uValue.fLongint), 123456);
    ValueCell time = Read(7);
    ASSERT_EQ(time.fType, ValueKind::kTime);
    // Times are counted in seconds: 1 * 3600 + 2 * 60 + 3 = 3723.
    EXPECT_EQ(int32_t(time.uValue.fTime), 3723);
    ValueCell big = Read(8);
    ASSERT_EQ(big.fType, ValueKind::kInteger64);
    const CellInteger64 halves = big.uValue.fInteger64;
    // The value is larger than 32 bits can hold (at most 4294967295), so a store that kept only
    // one half would show here.
    EXPECT_EQ(Int64Value(halves), int64_t{9000000000});
}

TEST_F(FieldDefaultTest, ALoadedFieldAPictureAndAMissingFieldTakeNoDefault) {
    // The field's change bit cleared: the record was loaded, its value stays.
    ClearBufferBit(BufferHeader(fContexts.buffer)->fChangeBits, 2);
    // The same field and text as in the test above, where 12.5 was stored; only the cleared bit
    // differs, and the field keeps its 0.
    ApplyDefault(2, "12.5");
    ValueCell real = Read(2);
    ASSERT_EQ(real.fType, ValueKind::kReal);
    EXPECT_DOUBLE_EQ(double(real.uValue.fReal), 0.0);

    // A picture field takes no text.
    ApplyDefault(9, "picture");
    ValueCell picture = Read(9);
    EXPECT_EQ(picture.fType, ValueKind::kPicture);
    Handle pictureData = picture.uValue.fPicture.fHandle;
    // A null handle and a handle of no bytes both count as an empty picture.
    EXPECT_TRUE(!pictureData || GetHandleSize(pictureData) == 0);
    DisposeValue(picture);

    // Field 11 does not exist; field 0 is no field: nothing is stored anywhere, nothing crashes.
    ApplyDefault(11, "x");
    ApplyDefault(0, "x");
    // Field 1 is read to show that neither 0 nor 11 ended up in the first field.
    ValueCell alpha = Read(1);
    EXPECT_EQ(TextOf(alpha), "");
    DisposeValue(alpha);

    // Without a current record nothing happens.
    Handle buffer = fContexts.buffer;
    // The buffer is only set aside and then put back, because Read and TearDown still need it.
    fContexts.buffer = nullptr;
    ApplyDefault(1, "Hello");
    fContexts.buffer = buffer;
    ValueCell still = Read(1);
    EXPECT_EQ(TextOf(still), "");
    DisposeValue(still);
}

} // namespace

namespace {

// A field's format text is the record's, except for a text field, whose format text is empty
// whatever the record holds; a field of no table has the record's too.
TEST_F(FieldDefaultTest, ATextFieldsFormatTextIsEmpty) {
    const char format[] = "###,##0.00";
    const struct {
        const char* what;
        int16_t field;
        bool empty;
    } cases[] = {
        {"alpha", 1, false}, {"real", 2, false},           {"text", 3, true},
        {"date", 4, false},  {"no such field", 40, false},
    };
    for (const auto& c : cases) {
        // The field number is the only thing that changes between rows; the format stored is the
        // same, so a different answer comes from the field's type. Number 40 lies beyond the
        // table's ten fields.
        SCOPED_TRACE(c.what);
        RecordHolder record(NewFieldRecord(int32_t(std::strlen(format))));
        ASSERT_NE(record.record, nullptr);
        RecordAs<FieldRecord>(record.record)->tableNumber = 0;
        RecordAs<FieldRecord>(record.record)->fieldNumber = c.field;
        uint8_t* stored = RecordAs<FieldRecord>(record.record)->displayFormat;
        stored[0] = uint8_t(std::strlen(format));
        std::memcpy(stored + 1, format, stored[0]);
        VFormObject_Control object(nullptr, record.record, 1);
        Str255 out;
        // Filled with 0xAA so that an output left untouched reads as a text of 170 characters and
        // fails, instead of looking like the expected empty one.
        std::memset(out, 0xAA, sizeof out);
        object.GetFormatText(out);
        const std::string got(reinterpret_cast<const char*>(out + 1), out[0]);
        EXPECT_EQ(got, c.empty ? std::string() : std::string(format));
    }
}

} // namespace
