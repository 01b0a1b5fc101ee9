// Record buffers: making and freeing them, values by type with the conversions of a changed
// structure (one table of every source and desired type), the alpha rooms, buffers written
// before fields were added, sub-record chains, copies and change stamps.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "../storage/CacheRegion.h"
#include "../storage/RecordTestSupport.h"
#include "AccessTestSupport.h"
#include "ByValue.h"
#include "Bytes.h"
#include "access/AccessProcessState.h"
#include "access/RecordBuffers.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kzaccesstest::FieldSpec;
using kzaccesstest::MakeDescriptor;

// One field at offset 0 whose data size is exactly that field's fixed size. The alpha length
// defaults to 20 and is passed for the other types as well. The descriptor is a new handle that
// the caller must dispose.
Handle OneField(FieldType type, int16_t alphaLength = 20) {
    return MakeDescriptor({{type, alphaLength, 0}}, int16_t(FixedFieldSize(type, alphaLength)));
}

// --- value blocks ---

struct Block {
    // A block as a caller of GetFieldValue and SetFieldValue hands it over. The 0xEE filling makes
    // a read that writes nothing visible: byte 0 then still holds 0xEE, while an empty value would
    // have put a zero length or number there.
    uint8_t bytes[kFieldValueBlockSize];
    Block() { std::memset(bytes, 0xEE, sizeof bytes); }
};

// A length byte, then the characters with no terminator. The length must fit in one byte and the
// characters in the rest of the block; the longest one used here has 100.
Block Alpha(const std::string& s) {
    Block v;
    v.bytes[0] = uint8_t(s.size());
    std::memcpy(v.bytes + 1, s.data(), s.size());
    return v;
}
Block Real(double x) {
    Block v;
    StoreF64Native(v.bytes, x);
    return v;
}
// Serves for booleans as well, which travel as a 16-bit word of 0 or 1.
Block Word(int16_t x) {
    Block v;
    Store16Native(v.bytes, uint16_t(x));
    return v;
}
// Serves for times as well, which travel as a count of seconds: 3723 is 1 * 3600 + 2 * 60 + 3,
// shown as 01:02:03.
Block Long(int32_t x) {
    Block v;
    Store32Native(v.bytes, uint32_t(x));
    return v;
}
// Three 16-bit words in the order day, month, year, six bytes in all.
Block Date(int16_t d, int16_t m, int16_t y) {
    Block v;
    Store16Native(v.bytes, uint16_t(d));
    Store16Native(v.bytes + 2, uint16_t(m));
    Store16Native(v.bytes + 4, uint16_t(y));
    return v;
}
// The high half comes first, whatever the byte order within each half. Wide(1, 0) is 2^32, whose
// low half is zero, so a conversion to boolean that looked at the low half alone would answer 0
// for it.
Block Wide(uint32_t high, uint32_t low) {
    Block v;
    Store32Native(v.bytes, high);
    Store32Native(v.bytes + 4, low);
    return v;
}
// A text, picture or BLOB: a new handle of the bytes (passes to the buffer when stored).
Block Large(const std::string& s, bool cache) {
    // The length word holds only the low 16 bits of the size, with the reference to the handle
    // behind it at byte 2. For 40000 bytes the word is 0x9C40, negative as a signed number, so the
    // real size has to come from the handle. With cache set the handle comes from the cache, as
    // texts need; pictures and BLOBs use the heap.
    Block v;
    Handle h =
        cache ? CacheNewHandle(int32_t(s.size()), kCacheKindFieldValue) : NewHandle(Size(s.size()));
    std::memcpy(*h, s.data(), s.size());
    Store16Native(v.bytes, uint16_t(s.size()));
    Store32Native(v.bytes + 2, ToRef32(h));
    return v;
}

std::string AlphaOf(const Block& v) {
    return std::string(reinterpret_cast<const char*>(v.bytes + 1), v.bytes[0]);
}
// The handle is only looked at. After a read it still belongs to the buffer, so a caller must not
// dispose it.
Handle HandleOf(const Block& v) {
    return FromRef32As<char*>(LoadU32Native(v.bytes + 2));
}
// Takes the size from the handle and not from the length word, so it also works for a text too
// long for that word. It is called for heap handles of pictures and BLOBs as well as for cache
// handles.
std::string LargeOf(const Block& v) {
    Handle h = HandleOf(v);
    return h ? std::string(*h, size_t(CacheGetHandleSize(h))) : std::string();
}

// What a read answers, as text for the comparisons of the table.
std::string Show(FieldType type, const Block& v) {
    // Large values show the length word and the content side by side, as in 5:'first', so a word
    // that disagrees with the handle fails the comparison. A real has the six decimals of
    // std::to_string (3.25 becomes 3.250000), and a 64-bit integer appears as its high half, a
    // comma and its low half.
    switch (type) {
    case FieldType::kAlpha:
        return "'" + AlphaOf(v) + "'";
    case FieldType::kReal:
        return std::to_string(LoadF64Native(v.bytes));
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob:
        return std::to_string(LoadS16Native(v.bytes)) + ":'" + LargeOf(v) + "'";
    case FieldType::kDate:
        return std::to_string(LoadS16Native(v.bytes)) + "/" +
               std::to_string(LoadS16Native(v.bytes + 2)) + "/" +
               std::to_string(LoadS16Native(v.bytes + 4));
    case FieldType::kBoolean:
    case FieldType::kInteger:
        return std::to_string(LoadS16Native(v.bytes));
    case FieldType::kLongInteger:
    case FieldType::kTime:
    case FieldType::kSubtable:
        return std::to_string(LoadS32Native(v.bytes));
    case FieldType::kInteger64:
        return std::to_string(LoadU32Native(v.bytes)) + "," +
               std::to_string(LoadU32Native(v.bytes + 4));
    default:
        return "?";
    }
}

// Gives each test a fresh platform state, its own cache region and the storage services. Tests
// free what they make, since several compare handle counts before and after.
class RecordBuffers : public ::testing::Test {
protected:
    // The region is a member and so exists before this runs. A failed ASSERT here ends the set-up
    // and keeps the test body from running on a half-built state. The last error is cleared at the
    // end so that an error seen later was raised by the test itself.
    void SetUp() override {
        kzplat::ResetForTest();
        ASSERT_TRUE(region.Ok());
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        InstallAccessStorageServices();
        gLastError = 0;
    }
    // The cache zone is checked after the test has disposed its buffers, so damage done by a store
    // or a disposal fails the test even when the values it read were right.
    void TearDown() override {
        RemoveAccessStorageServices();
        CacheZoneRuleBreak broken;
        EXPECT_TRUE(CheckCacheZone(&broken)) << broken.fRule << broken.fWhere;
    }
    // Wraps CheckRecordBuffer so that a failure names the broken rule and its place instead of a
    // bare false.
    static ::testing::AssertionResult Holds(Handle b) {
        BufferRuleBreak broken;
        if (CheckRecordBuffer(b, &broken)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << broken.fRule << ": " << broken.fWhere;
    }
    kzstoragetest::CacheRegion region{4 << 20};
};

TEST_F(RecordBuffers, ANewBufferHoldsEveryFieldEmptyAndChanged) {
    // The alpha takes 1 length byte and 20 characters, rounded up to 22, so the long starts at 22
    // and the subtable at 26; its 8 bytes end the data at 34. The text has no place in the fixed
    // data and carries offset 0.
    Handle d = MakeDescriptor({{FieldType::kAlpha, 20, 0},
                               {FieldType::kLongInteger, 0, 22},
                               {FieldType::kText, 0, 0},
                               {FieldType::kSubtable, 0, 26}},
                              34, 0, true, true);
    // Taken before the first buffer is made and compared after both are disposed, which shows that
    // a disposal gives back the blocks its buffer took.
    const int32_t handles = kzstoragetest::CacheHandleCount();
    Handle b = nullptr;
    NewRecordBuffer(d, &b, nullptr);
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(Holds(b));
    EXPECT_EQ(kCacheKindRecordBuffer, CacheGetBlockKind(b));
    EXPECT_EQ(256, CacheGetHandleSize(b)) << "the smallest multiple of 256 for 156 + 34 + 2";
    const RecordBufferHeader h = *BufferHeader(b);
    EXPECT_EQ(4, kztest::ByValue(h.fFieldCount));
    EXPECT_EQ(34, kztest::ByValue(h.fDataSize));
    EXPECT_EQ(34, kztest::ByValue(h.fPackedSize));
    EXPECT_EQ(1, h.fVariableData);
    EXPECT_EQ(1, h.fHasSubtables);
    EXPECT_EQ(0, h.fLayoutChanged);
    // Bit 0 belongs to the record as a whole and bits 1 to 4 to the fields, hence five bits for
    // four fields.
    for (int n = 0; n <= 4; ++n)
        EXPECT_TRUE(TestBufferBit(h.fChangeBits, n)) << n;
    // Unlike the change bits, the modified bits of a new buffer have only the record's bit 0 set;
    // field 1 does not count as modified until something is stored.
    EXPECT_TRUE(TestBufferBit(h.fModifiedBits, 0));
    EXPECT_FALSE(TestBufferBit(h.fModifiedBits, 1));
    EXPECT_EQ(22, kztest::ByValue(BufferSlot(b, 2)->fOffset));
    EXPECT_EQ(0, kztest::ByValue(BufferSlot(b, 3)->fOffset));
    Block v;
    GetFieldValue(d, b, 1, v.bytes);
    EXPECT_EQ("''", Show(FieldType::kAlpha, v));
    GetFieldValue(d, b, 3, v.bytes);
    EXPECT_EQ("0:''", Show(FieldType::kText, v));
    // A second buffer has another serial.
    Handle other = nullptr;
    // The serial is what tells two buffers of the same descriptor apart, and change stamps rely on
    // that difference.
    NewRecordBuffer(d, &other, nullptr);
    EXPECT_NE(kztest::ByValue(BufferHeader(b)->fSerial),
              kztest::ByValue(BufferHeader(other)->fSerial));
    DisposeRecordBuffer(d, other);
    DisposeRecordBuffer(d, b);
    EXPECT_EQ(handles, kzstoragetest::CacheHandleCount());
    // A null buffer is accepted. There is nothing to compare here: the call passes by returning.
    DisposeRecordBuffer(d, nullptr);
    DisposeHandle(d);
}

// One table of every conversion: a field stored with one type and read after the structure
// gave it another.
struct Conversion {
    FieldType from;
    // For a text this block refers to a handle that the buffer takes over at the store, so a case
    // may be stored only once.
    Block value;
    FieldType to;
    // In the form that Show gives for the type read.
    std::string expected;
};

// Names the two types in the trace of a failing case, since the loop below runs the whole table
// under one test.
std::string Name(FieldType t) {
    switch (t) {
    case FieldType::kAlpha:
        return "alpha";
    case FieldType::kReal:
        return "real";
    case FieldType::kText:
        return "text";
    case FieldType::kPicture:
        return "picture";
    case FieldType::kDate:
        return "date";
    case FieldType::kBoolean:
        return "boolean";
    case FieldType::kSubtable:
        return "subtable";
    case FieldType::kInteger:
        return "integer";
    case FieldType::kLongInteger:
        return "long";
    case FieldType::kTime:
        return "time";
    case FieldType::kInteger64:
        return "int64";
    case FieldType::kBlob:
        return "BLOB";
    default:
        return "other";
    }
}

// The conversion is reached by storing field 1 through one descriptor and reading the same buffer
// through another that gives field 1 a different type. Nothing is rewritten in between, just as
// when a structure is edited after its records were saved.
TEST_F(RecordBuffers, ValuesOfAChangedTypeAreConverted) {
    using T = FieldType;
    // Built inside the test body, thus after SetUp, because the Large values allocate cache
    // handles. Worked cases: 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and the real
    // 70000.4 is first rounded to 70000 and then cut the same way. The long 40000 is not cut but
    // answers 0, as does -32768, which lies one below the accepted range. The time 59.7 rounds to
    // 60.
    const Conversion cases[] = {
        // to alpha: the rendered text; a 64-bit integer and other sources give an empty text
        {T::kText, Large("Hello", true), T::kAlpha, "'Hello'"},
        {T::kReal, Real(2.5), T::kAlpha, "'2.5'"},
        {T::kBoolean, Word(1), T::kAlpha, "'True'"},
        {T::kInteger, Word(-42), T::kAlpha, "'-42'"},
        {T::kLongInteger, Long(40000), T::kAlpha, "'40000'"},
        {T::kTime, Long(3723), T::kAlpha, "'01:02:03'"},
        {T::kInteger64, Wide(0, 5), T::kAlpha, "''"},
        {T::kDate, Date(25, 12, 2004), T::kAlpha, "''"},
        // to real
        {T::kAlpha, Alpha("3.25"), T::kReal, "3.250000"},
        {T::kText, Large("12", true), T::kReal, "12.000000"},
        {T::kBoolean, Word(1), T::kReal, "1.000000"},
        {T::kInteger, Word(7), T::kReal, "7.000000"},
        {T::kLongInteger, Long(40000), T::kReal, "40000.000000"},
        {T::kTime, Long(60), T::kReal, "60.000000"},
        {T::kInteger64, Wide(0, 5), T::kReal, "0.000000"},
        {T::kDate, Date(1, 2, 2003), T::kReal, "0.000000"},
        // to date: only a text is read as a date
        {T::kAlpha, Alpha("12/25/2004"), T::kDate, "25/12/2004"},
        {T::kReal, Real(3), T::kDate, "0/0/0"},
        {T::kLongInteger, Long(3), T::kDate, "0/0/0"},
        // to boolean
        {T::kAlpha, Alpha("True"), T::kBoolean, "1"},
        {T::kAlpha, Alpha("False"), T::kBoolean, "0"},
        {T::kReal, Real(0.5), T::kBoolean, "1"},
        {T::kReal, Real(0), T::kBoolean, "0"},
        {T::kInteger, Word(0), T::kBoolean, "0"},
        {T::kLongInteger, Long(-5), T::kBoolean, "1"},
        {T::kTime, Long(1), T::kBoolean, "1"},
        {T::kInteger64, Wide(1, 0), T::kBoolean, "1"},
        {T::kInteger64, Wide(0, 0), T::kBoolean, "0"},
        {T::kDate, Date(1, 1, 2000), T::kBoolean, "0"},
        // to integer: the low 16 bits of a text or a rounded real; long values only within
        // -32767 to 32767
        {T::kAlpha, Alpha("123"), T::kInteger, "123"},
        {T::kAlpha, Alpha("70000"), T::kInteger, "4464"},
        {T::kReal, Real(2.6), T::kInteger, "3"},
        {T::kReal, Real(70000.4), T::kInteger, "4464"},
        {T::kBoolean, Word(1), T::kInteger, "1"},
        {T::kLongInteger, Long(40000), T::kInteger, "0"},
        {T::kLongInteger, Long(-32767), T::kInteger, "-32767"},
        {T::kLongInteger, Long(-32768), T::kInteger, "0"},
        {T::kTime, Long(100), T::kInteger, "100"},
        {T::kInteger64, Wide(0, 9), T::kInteger, "0"},
        // to long integer
        {T::kAlpha, Alpha("-12"), T::kLongInteger, "-12"},
        {T::kReal, Real(2.6), T::kLongInteger, "3"},
        {T::kBoolean, Word(1), T::kLongInteger, "1"},
        {T::kInteger, Word(-5), T::kLongInteger, "-5"},
        {T::kTime, Long(86399), T::kLongInteger, "86399"},
        {T::kInteger64, Wide(0, 9), T::kLongInteger, "0"},
        // to time: a boolean gives 0
        {T::kAlpha, Alpha("01:00:00"), T::kTime, "3600"},
        {T::kReal, Real(59.7), T::kTime, "60"},
        {T::kBoolean, Word(1), T::kTime, "0"},
        {T::kInteger, Word(30), T::kTime, "30"},
        {T::kLongInteger, Long(45), T::kTime, "45"},
        // to text: the rendered text in a new handle; a date through its text of format 4
        {T::kLongInteger, Long(123), T::kText, "3:'123'"},
        {T::kInteger64, Wide(0, 1), T::kText, "0:''"},
        // to picture and BLOB: nothing; to subtable and 64-bit integer: none, 0
        {T::kAlpha, Alpha("x"), T::kPicture, "0:''"},
        {T::kAlpha, Alpha("x"), T::kBlob, "0:''"},
        {T::kAlpha, Alpha("x"), T::kSubtable, "0"},
        {T::kLongInteger, Long(4), T::kInteger64, "0,0"},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(Name(c.from) + " to " + Name(c.to));
        // Both descriptors are made anew for each case, so a slot that one conversion changed
        // cannot influence the next case.
        Handle stored = OneField(c.from);
        Handle read = OneField(c.to);
        Handle b = nullptr;
        NewRecordBuffer(stored, &b, nullptr);
        ASSERT_NE(nullptr, b);
        // The store uses the descriptor that matches the value, so no conversion takes part yet.
        SetFieldValue(stored, b, 1, c.value.bytes);
        Block out;
        // The conversion happens here: the slot says what was stored, the descriptor says what is
        // wanted.
        GetFieldValue(read, b, 1, out.bytes);
        EXPECT_EQ(c.expected, Show(c.to, out));
        EXPECT_TRUE(Holds(b));
        // Disposed through the descriptor of the read. After a case read as text the slot has
        // become a text slot, which this descriptor describes and the stored one no longer does.
        DisposeRecordBuffer(read, b);
        DisposeHandle(stored);
        DisposeHandle(read);
    }
}

// A converted alpha fits into the caller's block, but a converted text needs a handle, and that
// handle needs an owner. The read therefore puts the text into the buffer and changes the slot to
// match, so a read can alter a buffer.
TEST_F(RecordBuffers, ReadingAsTextTurnsTheSlotIntoATextSlot) {
    Handle asLong = OneField(FieldType::kLongInteger);
    Handle asText = OneField(FieldType::kText);
    Handle asAlpha = OneField(FieldType::kAlpha);
    Handle b = nullptr;
    NewRecordBuffer(asLong, &b, nullptr);
    SetFieldValue(asLong, b, 1, Long(-7).bytes);
    Block v;
    GetFieldValue(asAlpha, b, 1, v.bytes);
    EXPECT_EQ("-7", AlphaOf(v)) << "long to alpha: the decimal text";
    // The read as alpha went to the caller's block alone and left the slot a long.
    EXPECT_EQ(uint8_t(FieldType::kLongInteger), BufferSlot(b, 1)->fType);
    GetFieldValue(asText, b, 1, v.bytes);
    EXPECT_EQ("-7", LargeOf(v));
    EXPECT_EQ(uint8_t(FieldType::kText), BufferSlot(b, 1)->fType);
    EXPECT_EQ(1, BufferSlot(b, 1)->fOwned);
    // The slot no longer matches the layout the buffer was made with, and the header has to say
    // so.
    EXPECT_EQ(1, BufferHeader(b)->fLayoutChanged);
    // The reference handed out is the one in the slot. Disposing it as a caller would leave the
    // buffer holding a dead handle.
    EXPECT_EQ(HandleOf(v), FromRef32As<char*>(kztest::ByValue(BufferSlot(b, 1)->fValue)))
        << "the buffer's own";
    // A date read as text goes through its text of format 4.
    Handle asDate = OneField(FieldType::kDate);
    Handle dated = nullptr;
    NewRecordBuffer(asDate, &dated, nullptr);
    SetFieldValue(asDate, dated, 1, Date(5, 6, 2007).bytes);
    GetFieldValue(asText, dated, 1, v.bytes);
    // Only a text that is not empty is asked for; its exact form is left open.
    EXPECT_NE("", LargeOf(v));
    EXPECT_TRUE(Holds(b));
    // Both buffers now have a text in slot 1, whatever they were made with, so both are freed
    // through the text descriptor.
    for (Handle h : {b, dated})
        DisposeRecordBuffer(asText, h);
    for (Handle h : {asLong, asText, asAlpha, asDate})
        DisposeHandle(h);
}

TEST_F(RecordBuffers, EdgeValuesOfReading) {
    // The field is declared with 100 characters so that the limit of 80 met below comes from the
    // read and not from the field's own length.
    Handle alpha = OneField(FieldType::kAlpha, 100);
    Handle text = OneField(FieldType::kText);
    Handle picture = OneField(FieldType::kPicture);
    Handle b = nullptr;
    NewRecordBuffer(alpha, &b, nullptr);
    const std::string hundred(100, 'x');
    SetFieldValue(alpha, b, 1, Alpha(hundred).bytes);
    Block v;
    GetFieldValue(alpha, b, 1, v.bytes);
    EXPECT_EQ(std::string(80, 'x'), AlphaOf(v)) << "an alpha is read as its first 80";
    DisposeRecordBuffer(alpha, b);

    NewRecordBuffer(text, &b, nullptr);
    SetFieldValue(text, b, 1, Large(std::string(40000, 't'), true).bytes);
    GetFieldValue(text, b, 1, v.bytes);
    // The length word is signed and 40000 does not fit, so the read answers -1 in its place. The
    // size of the handle stays right.
    EXPECT_EQ(-1, LoadS16Native(v.bytes)) << "a text above 32767 bytes";
    EXPECT_EQ(40000, CacheGetHandleSize(HandleOf(v)));
    DisposeRecordBuffer(text, b);

    NewRecordBuffer(picture, &b, nullptr);
    SetFieldValue(picture, b, 1, Large("PICT", false).bytes);
    // Puts the mark of an unreadable picture into the slot by hand; the handle stored before stays
    // in place behind it.
    BufferSlot(b, 1)->fOffset = -30001;
    gLastError = 0;
    GetFieldValue(picture, b, 1, v.bytes);
    // The failure is reported through the last error while the value reads as empty, so a caller
    // that looks only at the value cannot tell it from a missing picture.
    EXPECT_EQ(kErrUnreadablePicture, gLastError);
    EXPECT_EQ(0, LoadS16Native(v.bytes));
    // Storing a new picture into it frees the unreadable one.
    SetFieldValue(picture, b, 1, Large("NEW!", false).bytes);
    // The new picture reads normally, which shows that the store also replaced the planted offset.
    GetFieldValue(picture, b, 1, v.bytes);
    EXPECT_EQ("NEW!", LargeOf(v));
    DisposeRecordBuffer(picture, b);

    // No buffer, field 0 or a field beyond the slots: the empty value of the type.
    GetFieldValue(alpha, nullptr, 1, v.bytes);
    EXPECT_EQ("", AlphaOf(v));
    NewRecordBuffer(alpha, &b, nullptr);
    // A fresh block is needed here, because only the 0xEE filling can show that the read left it
    // alone.
    Block untouched;
    GetFieldValue(alpha, b, 0, untouched.bytes);
    EXPECT_EQ(0xEE, untouched.bytes[0]) << "field 0 has no type: nothing is written";
    DisposeRecordBuffer(alpha, b);
    for (Handle h : {alpha, text, picture})
        DisposeHandle(h);
}

// The buffer owns a text, picture or BLOB value: a store that replaces it or empties the field
// disposes the handle the field held; the very handle stored again stays.
TEST_F(RecordBuffers, AStoreDisposesTheLargeValueItReplaces) {
    for (FieldType type : {FieldType::kText, FieldType::kPicture, FieldType::kBlob}) {
        SCOPED_TRACE(int(type));
        // A text lives in the cache, a picture or BLOB in the heap.
        const bool cache = type == FieldType::kText;
        // Counts in the place where the type's handles live: the cache for a text, the heap for a
        // picture or BLOB. The wrong counter would never move and would hide a leak.
        const auto handles = [cache] {
            return cache ? int64_t{kzstoragetest::CacheHandleCount()}
                         : int64_t(kzplat::ArenaBlocksInUse());
        };
        Handle d = OneField(type);
        Handle b = nullptr;
        NewRecordBuffer(d, &b, nullptr);
        ASSERT_NE(nullptr, b);
        // Taken once the descriptor and the buffer exist, so the difference from here on is the
        // field's value alone.
        const int64_t empty = handles();
        // Kept in a variable so that the second store passes the very same handle and not an equal
        // copy.
        const Block first = Large("first", cache);
        SetFieldValue(d, b, 1, first.bytes);
        const int64_t one = handles();
        EXPECT_LT(empty, one);
        // A store that freed the held handle before comparing it with the new one would free the
        // value it was given. The read below shows that the content survived.
        SetFieldValue(d, b, 1, first.bytes);
        EXPECT_EQ(one, handles()) << "stored again, kept";
        Block v;
        GetFieldValue(d, b, 1, v.bytes);
        EXPECT_EQ("5:'first'", Show(type, v));
        // The new handle exists before the store, so for a moment there are two; the count returns
        // to that of one value only if the store disposes the old one.
        SetFieldValue(d, b, 1, Large("second", cache).bytes);
        EXPECT_EQ(one, handles()) << "replaced, disposed";
        GetFieldValue(d, b, 1, v.bytes);
        EXPECT_EQ("6:'second'", Show(type, v));
        // The empty value is a zero length and a null reference. Both must be written, since a
        // fresh block is filled with 0xEE.
        Block none;
        Store16Native(none.bytes, 0);
        Store32Native(none.bytes + 2, 0);
        SetFieldValue(d, b, 1, none.bytes);
        EXPECT_EQ(empty, handles()) << "emptied, disposed";
        EXPECT_TRUE(Holds(b));
        DisposeRecordBuffer(d, b);
        DisposeHandle(d);
    }
}

TEST_F(RecordBuffers, AnAlphaStaysInPlaceOnlyWhenItFillsItsRoom) {
    // A buffer of an image packed to its values: "ABCD" has a room of 6 before the long.
    Handle d = MakeDescriptor({{FieldType::kAlpha, 4, 0}, {FieldType::kLongInteger, 0, 6}}, 10);
    Handle b = nullptr;
    NewRecordBuffer(d, &b, nullptr);
    // Stored first, so that an alpha written beyond its room would damage this value and show up
    // when it is read below.
    SetFieldValue(d, b, 2, Long(99).bytes);
    // One more character than the field declares, yet 1 + 5 = 6 bytes fill the room exactly.
    SetFieldValue(d, b, 1, Alpha("ABCDE").bytes);
    EXPECT_EQ(0, BufferSlot(b, 1)->fOwned) << "5 characters fill the room of 6";
    EXPECT_EQ(0, BufferHeader(b)->fLayoutChanged);
    // 1 + 4 = 5 bytes round up to the same room of 6.
    SetFieldValue(d, b, 1, Alpha("ABCD").bytes);
    EXPECT_EQ(0, BufferSlot(b, 1)->fOwned) << "the same room";
    // 1 + 3 = 4 bytes no longer match the room of 6. A shorter text would fit, but in a packed
    // image the next value must follow directly, so the alpha leaves the data and the layout
    // counts as changed.
    SetFieldValue(d, b, 1, Alpha("ABC").bytes);
    EXPECT_EQ(1, BufferSlot(b, 1)->fOwned) << "one character shorter moves it into a handle";
    EXPECT_EQ(1, BufferHeader(b)->fLayoutChanged);
    Block v;
    GetFieldValue(d, b, 1, v.bytes);
    EXPECT_EQ("ABC", AlphaOf(v));
    GetFieldValue(d, b, 2, v.bytes);
    EXPECT_EQ(99, LoadS32Native(v.bytes));
    // Once the alpha is in a handle its length is no longer bound to the room, so 11 characters
    // are kept whole.
    SetFieldValue(d, b, 1, Alpha("LONGER TEXT").bytes);
    GetFieldValue(d, b, 1, v.bytes);
    EXPECT_EQ("LONGER TEXT", AlphaOf(v));
    EXPECT_TRUE(Holds(b));
    DisposeRecordBuffer(d, b);
    DisposeHandle(d);
}

// The text is chosen to expose a wrong measure: 1 + 11 characters make 12 bytes. Measured up to
// slot 2, now at 12, the room would be 12, and the alpha would be written in place over the long
// at 8 to 11. The nearest higher offset is 8, that of slot 3, so the text does not fit and has to
// go elsewhere.
TEST_F(RecordBuffers, AnAlphasRoomEndsAtTheNearestHigherOffset) {
    // Field 2 is retyped to a real and moves to the data's end; the next slot's offset then
    // lies past field 3, whose value the alpha's room must not take in.
    Handle before = MakeDescriptor(
        {{FieldType::kAlpha, 4, 0}, {FieldType::kInteger, 0, 6}, {FieldType::kLongInteger, 0, 8}},
        12);
    Handle after = MakeDescriptor(
        {{FieldType::kAlpha, 4, 0}, {FieldType::kReal, 0, 6}, {FieldType::kLongInteger, 0, 8}}, 12);
    Handle b = nullptr;
    NewRecordBuffer(before, &b, nullptr);
    SetFieldValue(before, b, 3, Long(0x12345678).bytes);
    // The integer's slot has 2 bytes and a real needs 8, so the value cannot stay at offset 6 and
    // is placed behind the existing 12 bytes of data.
    SetFieldValue(after, b, 2, Real(1.5).bytes);
    // An ASSERT, because without the move the rest of the test would prove nothing about the room.
    ASSERT_EQ(12, kztest::ByValue(BufferSlot(b, 2)->fOffset)) << "the real moved to the end";
    SetFieldValue(after, b, 1, Alpha("ELEVEN CHAR").bytes);
    Block v;
    GetFieldValue(after, b, 3, v.bytes);
    EXPECT_EQ(0x12345678, LoadS32Native(v.bytes)) << "field 3 is intact";
    GetFieldValue(after, b, 1, v.bytes);
    EXPECT_EQ("ELEVEN CHAR", AlphaOf(v));
    GetFieldValue(after, b, 2, v.bytes);
    EXPECT_EQ(1.5, LoadF64Native(v.bytes));
    EXPECT_TRUE(Holds(b));
    DisposeRecordBuffer(after, b);
    DisposeHandle(before);
    DisposeHandle(after);
}

TEST_F(RecordBuffers, AFieldPastTheDescriptorsCountIsEmptyAndTakesNothing) {
    Handle d = MakeDescriptor({{FieldType::kLongInteger, 0, 0}, {FieldType::kInteger, 0, 4}}, 6);
    Handle b = nullptr;
    NewRecordBuffer(d, &b, nullptr);
    ClearRecordChangeBits(d, b);
    // A copy of the whole header, taken after the bits were cleared, so that a stray bit or count
    // written for a field that does not exist shows up in the comparison at the end.
    const std::vector<uint8_t> header(reinterpret_cast<uint8_t*>(*b),
                                      reinterpret_cast<uint8_t*>(*b) + kRecordBufferHeaderSize);
    // 3 is the first number past the two fields. 200 still falls inside the 64 bytes of change
    // bits (200 / 8 = 25), so a stray bit there would damage nothing else and only the header
    // comparison finds it. 600 lies beyond their 512 bits, 4000 far beyond, and -4000 before the
    // start of the buffer.
    for (int32_t n : {3, 200, 600, 4000, -4000}) {
        SCOPED_TRACE(n);
        SetFieldValue(d, b, n, Long(5).bytes);
        Block v;
        GetFieldValue(d, b, n, v.bytes);
        EXPECT_EQ(0xEE, v.bytes[0]) << "nothing is written";
        // The upper half of the stamp belongs to the buffer and may be set; only the lower half,
        // the field's own part, has to be 0.
        EXPECT_EQ(0u, FieldChangeStamp(b, n) & 0xFFFF);
    }
    EXPECT_EQ(header,
              std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*b),
                                   reinterpret_cast<uint8_t*>(*b) + kRecordBufferHeaderSize));
    EXPECT_EQ(2, kztest::ByValue(BufferHeader(b)->fFieldCount));
    DisposeRecordBuffer(d, b);
    DisposeHandle(d);
}

TEST_F(RecordBuffers, ARecordWrittenBeforeFieldsWereAddedIsExtended) {
    // The old structure has the first field alone; the new one keeps it at offset 0 and adds three
    // behind it, at 2, 6 and 18, for a data size of 24 instead of 2.
    Handle old = MakeDescriptor({{FieldType::kInteger, 0, 0}}, 2);
    Handle now = MakeDescriptor({{FieldType::kInteger, 0, 0},
                                 {FieldType::kLongInteger, 0, 2},
                                 {FieldType::kAlpha, 10, 6},
                                 {FieldType::kDate, 0, 18}},
                                24);
    Handle b = nullptr;
    NewRecordBuffer(old, &b, nullptr);
    SetFieldValue(old, b, 1, Word(11).bytes);
    ClearRecordChangeBits(old, b);
    // ClearRecordChangeBits leaves these bits as they are, and a new buffer has them set. They are
    // wiped by hand so that the bit of the field stored below can be told from its neighbours.
    std::memset(BufferHeader(b)->fChangeBits, 0, 64);
    Block v;
    GetFieldValue(now, b, 3, v.bytes);
    EXPECT_EQ("", AlphaOf(v)) << "a field the record does not have is empty";
    // A store into field 4 of a one-field record has to create slots 2 and 3 as well, because
    // slots are found by field number. Those two become empty but stay unmarked, as nobody stored
    // into them.
    SetFieldValue(now, b, 4, Date(1, 2, 2003).bytes);
    EXPECT_EQ(4, kztest::ByValue(BufferHeader(b)->fFieldCount));
    EXPECT_TRUE(TestBufferBit(BufferHeader(b)->fChangeBits, 4));
    EXPECT_FALSE(TestBufferBit(BufferHeader(b)->fChangeBits, 2));
    GetFieldValue(now, b, 4, v.bytes);
    EXPECT_EQ("1/2/2003", Show(FieldType::kDate, v));
    GetFieldValue(now, b, 2, v.bytes);
    EXPECT_EQ(0, LoadS32Native(v.bytes)) << "the fields between are zero";
    GetFieldValue(now, b, 3, v.bytes);
    EXPECT_EQ("", AlphaOf(v));
    GetFieldValue(now, b, 1, v.bytes);
    EXPECT_EQ(11, LoadS16Native(v.bytes));
    // Field 3 came into being only as filler between the others; it must still take a value like a
    // field the record was made with.
    SetFieldValue(now, b, 3, Alpha("later").bytes);
    GetFieldValue(now, b, 3, v.bytes);
    EXPECT_EQ("later", AlphaOf(v));
    EXPECT_TRUE(Holds(b));
    DisposeRecordBuffer(now, b);
    DisposeHandle(old);
    DisposeHandle(now);
}

// A stamp lets a caller see that a field was stored again without comparing values. The upper 16
// bits tell the buffer, the lower 16 the state of the field.
TEST_F(RecordBuffers, ChangeStampsDifferAfterEveryStoreAndBetweenBuffers) {
    Handle d = OneField(FieldType::kInteger);
    Handle a = nullptr;
    Handle b = nullptr;
    NewRecordBuffer(d, &a, nullptr);
    NewRecordBuffer(d, &b, nullptr);
    const uint32_t first = FieldChangeStamp(a, 1);
    SetFieldValue(d, a, 1, Word(1).bytes);
    const uint32_t second = FieldChangeStamp(a, 1);
    // The same value as before still gives a new stamp, since the stamp follows the stores and not
    // the content.
    SetFieldValue(d, a, 1, Word(1).bytes);
    EXPECT_NE(first, second);
    EXPECT_NE(second, FieldChangeStamp(a, 1));
    // Two stores, as many as buffer a had, so that it falls to the upper halves to keep the two
    // buffers apart.
    SetFieldValue(d, b, 1, Word(1).bytes);
    SetFieldValue(d, b, 1, Word(1).bytes);
    EXPECT_NE(FieldChangeStamp(a, 1) >> 16, FieldChangeStamp(b, 1) >> 16);
    EXPECT_EQ(0u, FieldChangeStamp(nullptr, 1));
    // Field 0 has no state of its own: it gives the buffer's half and a lower half of 0.
    EXPECT_EQ(FieldChangeStamp(a, 0) >> 16, FieldChangeStamp(a, 1) >> 16);
    EXPECT_EQ(0u, FieldChangeStamp(a, 0) & 0xFFFF);
    // The modified bits are cleared at each data-entry cycle, keeping bit 0.
    ClearRecordChangeBits(d, a);
    EXPECT_FALSE(TestBufferBit(BufferHeader(a)->fModifiedBits, 1));
    EXPECT_TRUE(TestBufferBit(BufferHeader(a)->fModifiedBits, 0));
    // The modified bits are cleared by now, but the record still counts as changed, since this
    // answer comes from the change bits. It turns false only once those are wiped too.
    EXPECT_TRUE(RecordBufferHasChanges(d, a));
    std::memset(BufferHeader(a)->fChangeBits, 0, 64);
    EXPECT_FALSE(RecordBufferHasChanges(d, a));
    DisposeRecordBuffer(d, a);
    DisposeRecordBuffer(d, b);
    DisposeHandle(d);
}

// A table with a subtable field, in an open database whose process has table states.
class SubrecordBuffers : public RecordBuffers {
protected:
    // The base set-up runs first because the descriptors, table list and states below are built on
    // its cache and services. The table is number 1, and its state is the first in the array.
    void SetUp() override {
        RecordBuffers::SetUp();
        sub = MakeDescriptor({{FieldType::kAlpha, 10, 0}, {FieldType::kText, 0, 0}}, 12, 0, true);
        table = MakeDescriptor({{FieldType::kLongInteger, 0, 0},
                                {FieldType::kSubtable, 0, 4, 129},
                                {FieldType::kText, 0, 0}},
                               12, 1, true, true);
        // Links field 2 to the sub-record's descriptor, which is how work on a parent gets to know
        // the fields of its sub-records.
        SetSubtableDescriptor(table, 2, sub);
        db.fTableList = NewTableList(1);
        GetTableEntry(db.fTableList, 1)->fDescriptor = ToRef32(table);
        SetOpenDataFile(&db);
        states = NewProcessTableStateArray();
        states[0].set(NewProcessTableState(&db, 1));
        gCurrentTableStates = states;
    }
    // Goes backwards: the global pointer is cleared before the states it refers to are disposed,
    // and the data file is closed before its table list goes. The base runs last, so its cache
    // check also covers these disposals.
    void TearDown() override {
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(states);
        SetOpenDataFile(nullptr);
        DisposeHandle(db.fTableList);
        DisposeHandle(table);
        DisposeHandle(sub);
        RecordBuffers::TearDown();
    }
    // A parent with count sub-records "r1", "r2", …, each stored before (new bit clear) unless
    // fresh; all of them in the sub-selection.
    Handle Parent(int count, bool fresh = false) {
        Handle parent = nullptr;
        NewRecordBuffer(table, &parent, nullptr);
        Handle first = nullptr;
        Handle last = nullptr;
        for (int i = 1; i <= count; ++i) {
            Handle r = nullptr;
            NewRecordBuffer(sub, &r, nullptr);
            SetFieldValue(sub, r, 1, Alpha("r" + std::to_string(i)).bytes);
            // Bit 0 of a new buffer marks it as never stored. DeleteSubrecord goes by it: with the
            // bit set the sub-record is freed, with it clear it moves to the deleted chain.
            if (!fresh) ClearBufferBit(BufferHeader(r)->fChangeBits, 0);
            if (!first) first = r;
            if (last) {
                BufferHeader(last)->fAllLink = ToRef32(r);
                BufferHeader(last)->fSubselectionLink = ToRef32(r);
            }
            last = r;
        }
        // The value of a subtable field is the 4-byte reference to the first sub-record of the
        // full chain. The head of the sub-selection is kept apart from it and set by the next
        // call.
        uint8_t head[4];
        Store32Native(head, ToRef32(first));
        SetFieldValue(table, parent, 2, head);
        SetSubrecordChain(table, parent, 2, first);
        return parent;
    }
    // Follows one of the two links from the head given and lists field 1 of each sub-record, so
    // order and membership are compared at once. The deleted chain runs over the all link, so it
    // is listed with selected false.
    std::vector<std::string> Names(Handle head, bool selected) {
        std::vector<std::string> out;
        for (Handle r = head; r;
             r = FromRef32As<char*>(selected ? BufferHeader(r)->fSubselectionLink
                                             : BufferHeader(r)->fAllLink)) {
            Block v;
            GetFieldValue(sub, r, 1, v.bytes);
            out.push_back(AlphaOf(v));
        }
        return out;
    }
    Handle AllHead(Handle parent) {
        Block v;
        GetFieldValue(table, parent, 2, v.bytes);
        return FromRef32As<char*>(LoadU32Native(v.bytes));
    }
    // Counts from 1 and does not check for the end of the chain, so n must not exceed the number
    // of sub-records.
    Handle Nth(Handle parent, int n) {
        Handle r = AllHead(parent);
        while (--n > 0)
            r = FromRef32As<char*>(BufferHeader(r)->fAllLink);
        return r;
    }
    // The field info of field 2 in the state of table 1. It holds the current sub-record, which is
    // how a deletion learns what to delete.
    FieldInfoEntry* Entry() {
        return GetFieldInfoEntry(FromRef32As<char*>(states[0].get()->fFieldInfo), 2);
    }
    Handle sub = nullptr;
    Handle table = nullptr;
    DataFileContext db;
    ProcessTableStateArray* states = nullptr;
};

TEST_F(SubrecordBuffers, DeletingASubrecordFreesANewOneAndKeepsAStoredOne) {
    Handle parent = Parent(3);
    Handle second = Nth(parent, 2);
    Entry()->fCurrentSubrecord = ToRef32(second);
    // Both marks are cleared first, so that finding them set below is the work of the deletion and
    // not of building the parent.
    states[0].get()->fRecord.fChanged = 0;
    std::memset(BufferHeader(parent)->fChangeBits, 0, 64);
    // The last argument false keeps the sub-selection, so r2 has to be taken out of both chains.
    DeleteSubrecord(db, table, parent, 2, false);
    EXPECT_EQ((std::vector<std::string>{"r1", "r3"}), Names(AllHead(parent), false));
    EXPECT_EQ((std::vector<std::string>{"r1", "r3"}),
              Names(GetSubrecordChain(table, parent, 2), true));
    EXPECT_EQ((std::vector<std::string>{"r2"}),
              Names(GetDeletedSubrecordChain(table, parent, 2), false));
    EXPECT_TRUE(TestBufferBit(BufferHeader(parent)->fChangeBits, 2));
    EXPECT_EQ(1, states[0].get()->fRecord.fChanged) << "the table's record changed";
    // The current sub-record is gone from the chain, so the reference to it must be dropped as
    // well.
    EXPECT_EQ(0u, kztest::ByValue(Entry()->fCurrentSubrecord));
    EXPECT_EQ(1, kztest::ByValue(Entry()->fChangeCounters[0]));
    // The head, with the sub-selection dropped.
    Entry()->fCurrentSubrecord = ToRef32(Nth(parent, 1));
    DeleteSubrecord(db, table, parent, 2, true);
    EXPECT_EQ((std::vector<std::string>{"r3"}), Names(AllHead(parent), false));
    EXPECT_EQ(nullptr, GetSubrecordChain(table, parent, 2));
    EXPECT_EQ((std::vector<std::string>{"r1", "r2"}),
              Names(GetDeletedSubrecordChain(table, parent, 2), false));
    // A reference that is no member of the chain is not followed.
    Handle stranger = nullptr;
    // A valid buffer that is linked nowhere. The deletion must look for the current reference in
    // the chain before acting on it; the test then frees the buffer itself.
    NewRecordBuffer(sub, &stranger, nullptr);
    Entry()->fCurrentSubrecord = ToRef32(stranger);
    DeleteSubrecord(db, table, parent, 2, false);
    EXPECT_EQ((std::vector<std::string>{"r3"}), Names(AllHead(parent), false));
    DisposeRecordBuffer(sub, stranger);
    EXPECT_TRUE(Holds(parent));
    DisposeRecordBuffer(table, parent);

    // A sub-record that was never stored is freed at once.
    const int32_t handles = kzstoragetest::CacheHandleCount();
    parent = Parent(2, true);
    Entry()->fCurrentSubrecord = ToRef32(Nth(parent, 2));
    DeleteSubrecord(db, table, parent, 2, false);
    EXPECT_EQ(nullptr, GetDeletedSubrecordChain(table, parent, 2));
    EXPECT_EQ((std::vector<std::string>{"r1"}), Names(AllHead(parent), false));
    DisposeRecordBuffer(table, parent);
    EXPECT_EQ(handles, kzstoragetest::CacheHandleCount());
}

TEST_F(SubrecordBuffers, CopiesKeepTheSubselectionAndLeaveLargeValuesOut) {
    Handle parent = Parent(3);
    SetFieldValue(table, parent, 1, Long(77).bytes);
    SetFieldValue(table, parent, 3, Large("notes", true).bytes);
    SetFieldValue(sub, Nth(parent, 3), 2, Large("sub text", true).bytes);
    // The sub-selection holds r1 and r3; r3 is the current sub-record.
    BufferHeader(Nth(parent, 1))->fSubselectionLink = ToRef32(Nth(parent, 3));
    Entry()->fCurrentSubrecord = ToRef32(Nth(parent, 3));

    Handle plain = nullptr;
    // The two flags are tried only together, both off here and both on below. With both off the
    // fixed values are copied, while texts and sub-records stay behind.
    CopyRecordBuffer(db, table, parent, &plain, false, false);
    ASSERT_NE(nullptr, plain);
    Block v;
    GetFieldValue(table, plain, 1, v.bytes);
    EXPECT_EQ(77, LoadS32Native(v.bytes));
    GetFieldValue(table, plain, 3, v.bytes);
    EXPECT_EQ(0, LoadS16Native(v.bytes)) << "no large values";
    EXPECT_EQ(nullptr, AllHead(plain)) << "no sub-records";
    DisposeRecordBuffer(table, plain);

    Handle full = nullptr;
    CopyRecordBuffer(db, table, parent, &full, true, true);
    ASSERT_NE(nullptr, full);
    GetFieldValue(table, full, 3, v.bytes);
    EXPECT_EQ("notes", LargeOf(v));
    // The copy must have its own text handle, since both buffers are disposed at the end and a
    // shared handle would be freed twice.
    EXPECT_NE(HandleOf(v), [&] {
        Block w;
        GetFieldValue(table, parent, 3, w.bytes);
        return HandleOf(w);
    }()) << "a copy of the text";
    EXPECT_EQ((std::vector<std::string>{"r1", "r2", "r3"}), Names(AllHead(full), false));
    EXPECT_EQ((std::vector<std::string>{"r1", "r3"}),
              Names(GetSubrecordChain(table, full, 2), true));
    Handle copied3 = Nth(full, 3);
    // The table state refers to the parent's r3, which says nothing about the copy. The copy
    // therefore carries the mark of the current sub-record itself, in the last byte of its change
    // bits.
    EXPECT_TRUE(BufferHeader(copied3)->fChangeBits[63] & kCurrentSubrecordMark);
    GetFieldValue(sub, copied3, 2, v.bytes);
    EXPECT_EQ("sub text", LargeOf(v));
    EXPECT_TRUE(Holds(full));
    DisposeRecordBuffer(table, full);
    DisposeRecordBuffer(table, parent);
}

TEST_F(SubrecordBuffers, APlaceholderIsCopiedAndFreedAsItsBlockAlone) {
    // Only a header and two more bytes, told from a real record by its block kind and the mark in
    // its loaded values.
    Handle placeholder = CacheNewHandle(kRecordBufferHeaderSize + 2, kCacheKindPlaceholder);
    std::memset(*placeholder, 0, kRecordBufferHeaderSize + 2);
    BufferHeader(placeholder)->fLoadedValues = kPlaceholderMark4;
    // Not a handle at all. A copy or disposal that followed the link as it does for a real
    // sub-record would run into it, so the value has to come through untouched.
    BufferHeader(placeholder)->fAllLink = 0x1230;
    Handle copy = nullptr;
    CopyRecordBuffer(db, table, placeholder, &copy, true, true);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(kPlaceholderMark4, kztest::ByValue(BufferHeader(copy)->fLoadedValues));
    EXPECT_EQ(0x1230u, kztest::ByValue(BufferHeader(copy)->fAllLink));
    EXPECT_EQ(kCacheKindPlaceholder, CacheGetBlockKind(copy));
    const int32_t handles = kzstoragetest::CacheHandleCount();
    // One block each for the copy and the original, hence two fewer. The original is freed with a
    // null descriptor, so a placeholder needs none.
    DisposeRecordBuffer(table, copy);
    DisposeRecordBuffer(nullptr, placeholder);
    EXPECT_EQ(handles - 2, kzstoragetest::CacheHandleCount());
}

TEST_F(SubrecordBuffers, StoringMarksTheTableStatesRecordChanged) {
    Handle b = nullptr;
    NewRecordBuffer(table, &b, nullptr);
    // Cleared after the buffer was made, so that only the stores below can set it.
    states[0].get()->fRecord.fChanged = 0;
    SetFieldValue(sub, b, 1, Long(1).bytes); // a subtable's descriptor: no table state
    EXPECT_EQ(0, states[0].get()->fRecord.fChanged);
    SetFieldValue(table, b, 1, Long(1).bytes);
    EXPECT_EQ(1, states[0].get()->fRecord.fChanged);
    // The drawn sequence number is given up once it was consumed.
    states[0].get()->fSequenceDrawn = 1;
    states[0].get()->fSequenceConsumed = 1;
    Handle next = nullptr;
    NewRecordBuffer(table, &next, nullptr);
    EXPECT_EQ(0, states[0].get()->fSequenceDrawn);
    EXPECT_EQ(0, states[0].get()->fSequenceConsumed);
    DisposeRecordBuffer(table, next);
    DisposeRecordBuffer(table, b);
}

} // namespace
