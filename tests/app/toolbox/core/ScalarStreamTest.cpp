// Raw and stream forms of the scalars against bytes written out by hand.
#include <bit>
#include <cmath>
#include <functional>
#include <memory>

#include "ScalarSupport.h"

using namespace scalartest;

namespace {

// One value, the order of the stream's side and the bytes that must come out. The tagged bytes
// serve both forms, as the untagged form is the same without its first four bytes.
struct StreamCase {
    const char* name;
    // Answers a new object that the caller owns, so that no test sees a value another one has
    // changed.
    std::function<VValue*()> make;
    int16_t order;
    Bytes tagged; // the 32-bit kind, then the data
};

// The kind in front follows the stream's order too: a word's 2 is 0, 0, 0, 2 big-endian and 2, 0,
// 0, 0 little-endian. A boolean fills a 16-bit word. The older form keeps the big-endian kind but
// widens a real from 8 to 10 bytes: 1.5 has exponent 3F FF and then C0, because the leading one of
// the mantissa is stored there, while the 8-byte form leaves it out and gives 3F F8.
const StreamCase kStreamCases[] = {
    {"empty", [] { return new VEmpty(); }, kByteOrderBigEndian, {0, 0, 0, 0}},
    {"bool true", [] { return new VBoolean(true); }, kByteOrderBigEndian, {0, 0, 0, 1, 0, 1}},
    {"bool false", [] { return new VBoolean(false); }, kByteOrderBigEndian, {0, 0, 0, 1, 0, 0}},
    {"bool true little",
     [] { return new VBoolean(true); },
     kByteOrderLittleEndian,
     {1, 0, 0, 0, 1, 0}},
    {"word -2", [] { return new VWord(-2); }, kByteOrderBigEndian, {0, 0, 0, 2, 0xFF, 0xFE}},
    {"word 0x1234 little",
     [] { return new VWord(0x1234); },
     kByteOrderLittleEndian,
     {2, 0, 0, 0, 0x34, 0x12}},
    {"long big",
     [] { return new VLong(0x12345678); },
     kByteOrderBigEndian,
     {0, 0, 0, 3, 0x12, 0x34, 0x56, 0x78}},
    {"long little",
     [] { return new VLong(0x12345678); },
     kByteOrderLittleEndian,
     {3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}},
    {"long -2 big",
     [] { return new VLong(-2); },
     kByteOrderBigEndian,
     {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFE}},
    {"real big",
     [] { return new VReal(1.5); },
     kByteOrderBigEndian,
     {0, 0, 0, 5, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
    {"real little",
     [] { return new VReal(1.5); },
     kByteOrderLittleEndian,
     {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
    {"real -2 big",
     [] { return new VReal(-2.0); },
     kByteOrderBigEndian,
     {0, 0, 0, 5, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
    {"real 1.5 older form",
     [] { return new VReal(1.5); },
     kByteOrderOldExtended,
     {0, 0, 0, 5, 0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
    {"hour 3725",
     [] { return new VHour(3725); },
     kByteOrderBigEndian,
     {0, 0, 0, 6, 0, 0, 0x0E, 0x8D}},
    {"hour little",
     [] { return new VHour(3725); },
     kByteOrderLittleEndian,
     {6, 0, 0, 0, 0x8D, 0x0E, 0, 0}},
    // Year, month, day: 3/2/2001.
    {"date big",
     [] {
         // The braces take day, month, year, the reverse of the order in the stream; 2001 is
         // 0x07D1.
         return new VDate({3, 2, 2001});
     },
     kByteOrderBigEndian,
     {0, 0, 0, 7, 0x07, 0xD1, 0, 2, 0, 3}},
    {"date little",
     [] {
         return new VDate({3, 2, 2001});
     },
     kByteOrderLittleEndian,
     {7, 0, 0, 0, 0xD1, 0x07, 2, 0, 3, 0}},
};

TEST(ScalarStream, GoldenBytesTaggedAndUntagged) {
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VValue> v(c.make());
        EXPECT_EQ(Saved(*v, kStreamTagValue, c.order), c.tagged);
        // For the empty value nothing is left after the kind, so its untagged form has no bytes at
        // all.
        Bytes untagged(c.tagged.begin() + 4, c.tagged.end());
        EXPECT_EQ(Saved(*v, 0, c.order), untagged);
    }
}

TEST(ScalarStream, LoadsGiveBackTheValueAndLeaveTheNullFlag) {
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VValue> source(c.make());
        std::unique_ptr<VValue> v(Make(source->GetValueKind()));
        // The stored bytes carry no null flag and a load does not touch the one in the object, so
        // a value that was null before is still null afterwards.
        v->SetNull(true, -1);
        Bytes data(c.tagged.begin() + 4, c.tagged.end());
        int32_t position = -1;
        EXPECT_EQ(Loaded(*v, data, c.order, &position), 0);
        // A load stops exactly at the end of its own data: after ten bytes for a real in the older
        // form, after none for the empty value.
        EXPECT_EQ(position, static_cast<int32_t>(data.size()));
        EXPECT_TRUE(v->IsNull(-1));
        // An empty value answers the not-comparable code even against itself, so it is left out.
        // For the others the order is 0 although one side is null: CompareTo looks at the values
        // and not at the flag.
        if (source->IsComparable()) {
            EXPECT_EQ(v->CompareTo(source.get(), false, -1), 0);
        }
        EXPECT_EQ(v->GetLong8(-1), source->GetLong8(-1));
    }
}

TEST(ScalarStream, BooleanLoadStoresOneForAnyNonZeroWord) {
    VBoolean b;
    // The word is 0x0100, whose low byte is zero. A load that kept only that byte would read
    // false.
    EXPECT_EQ(Loaded(b, {0x01, 0x00}, kByteOrderBigEndian, nullptr), 0);
    EXPECT_TRUE(b.GetBoolean(-1));
    char raw = 0;
    b.SaveRaw(&raw, -1);
    // The raw form shows the byte that is held: the load stored 1 and no part of the word it read.
    EXPECT_EQ(raw, 1);
    EXPECT_EQ(Loaded(b, {0x00, 0x00}, kByteOrderBigEndian, nullptr), 0);
    EXPECT_FALSE(b.GetBoolean(-1));
}

struct ShortCase {
    const char* name;
    VValueKind kind;
    int16_t order;
    Bytes data;
};

// Each row ends before its kind has all its bytes. The date of 4 bytes holds a whole year, 2000,
// and a whole month, 1, so a load that stored each field as it came would turn 5/6/2000 into
// 5/1/2000 before it failed.
const ShortCase kShortCases[] = {
    {"bool of 1 byte", VValueKind::Boolean, kByteOrderBigEndian, {1}},
    {"word of 1 byte", VValueKind::Word, kByteOrderBigEndian, {1}},
    {"long of 3 bytes", VValueKind::Long, kByteOrderBigEndian, {1, 2, 3}},
    {"real of 7 bytes", VValueKind::Real, kByteOrderBigEndian, {0x3F, 0xF0, 0, 0, 0, 0, 0}},
    {"older real of 8 bytes",
     VValueKind::Real,
     kByteOrderOldExtended,
     {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0}},
    {"hour of 2 bytes", VValueKind::Hour, kByteOrderBigEndian, {0, 1}},
    {"date of 4 bytes", VValueKind::Date, kByteOrderBigEndian, {0x07, 0xD0, 0, 1}},
    {"date of nothing", VValueKind::Date, kByteOrderBigEndian, {}},
};

TEST(ScalarStream, ShortDataFailsAndKeepsTheValue) {
    for (const ShortCase& c : kShortCases) {
        SCOPED_TRACE(c.name);
        auto v = Make(c.kind);
        // A date ignores FromLong, so FromDate is needed to give it something other than zeros.
        // The clone is taken after both calls and is right whatever each of them did.
        v->FromLong(9, -1);
        v->FromDate({5, 6, 2000}, -1);
        std::unique_ptr<VValue> before(v->Clone());
        // The caller's side of an older-form read is big-endian.
        VPtrStream stream(c.data.data(), static_cast<int32_t>(c.data.size()));
        // Opening must succeed even over no bytes at all; the error belongs to the load.
        ASSERT_EQ(stream.OpenReading(), 0);
        stream.SetByteOrders(c.order, kByteOrderBigEndian);
        EXPECT_EQ(v->LoadFromStream(&stream, kStreamTagValue), kErrEndOfFile);
        EXPECT_EQ(stream.GetError(), kErrEndOfFile);
        EXPECT_EQ(v->CompareTo(before.get(), false, -1), 0);
        // Nothing more is read once the code is set.
        EXPECT_EQ(v->LoadFromStream(&stream, 0), kErrEndOfFile);
    }
}

TEST(ScalarStream, OlderFormRealRoundTrip) {
    VReal source(-1234.5625);
    Bytes data = Saved(source, 0, kByteOrderOldExtended);
    // Ten bytes show that the older form was really used. The number is a sum of powers of two,
    // 1234 and 9/16, so both forms hold it exactly and the comparison below needs no tolerance.
    ASSERT_EQ(data.size(), 10u);
    VReal back;
    EXPECT_EQ(Loaded(back, data, kByteOrderOldExtended, nullptr), 0);
    EXPECT_EQ(back.GetReal(-1), -1234.5625);
}

// A boolean view over storage written by someone else: the conversions read it as true, the
// wide read, the raw form and the stream take the byte itself, and stores write 1 or 0.
TEST(ScalarStream, BooleanViewKeepsAForeignByte) {
    // Not zero and not 1, so each check below can tell the byte itself from a plain true.
    uint8_t byte = 2;
    // The view reads and writes through this pointer, so the byte has to outlive it.
    VBoolInMem view(&byte);
    EXPECT_TRUE(view.GetBoolean(-1));
    EXPECT_EQ(view.GetWord(-1), 1);
    EXPECT_EQ(view.GetLong(-1), 1);
    EXPECT_EQ(view.GetHour(-1), 1);
    EXPECT_EQ(view.GetReal(-1), 1.0);
    EXPECT_EQ(view.GetLong8(-1), 2);
    char raw[1] = {0};
    EXPECT_EQ(view.SaveRaw(raw, -1), raw + 1);
    EXPECT_EQ(raw[0], 2);
    // The byte is widened to a word as it stands. Loading these bytes into a VBoolean would give
    // 1, so the 2 does not survive that trip.
    EXPECT_EQ(Saved(view, 0, kByteOrderBigEndian), (Bytes{0x00, 0x02}));
    std::unique_ptr<VValue> copy(view.Clone());
    ASSERT_NE(copy, nullptr);
    // The clone holds a plain true: its wide read gives 1 where the view's gives 2.
    EXPECT_EQ(copy->GetLong8(-1), 1);
    VLong target;
    view.CopyToValue(&target, -1);
    EXPECT_EQ(target.GetLong(-1), 1);
    const char loaded[1] = {5};
    view.LoadRaw(loaded, -1);
    EXPECT_EQ(byte, 5);
    view.FromLong(7, -1);
    // FromLong goes through the truth of the number, so 7 is stored as 1, while LoadRaw just above
    // put its 5 in unchanged.
    EXPECT_EQ(byte, 1);
}

// A view made over a null pointer still keeps its place in a stream or a raw buffer: it writes
// zeros of its usual length and steps over the same length when loading, so that what follows
// stays aligned.
TEST(ScalarStream, ViewsWithoutStorageSkipOnLoadAndWriteZeros) {
    VLongInMem noLong(nullptr);
    VDateInMem noDate(nullptr);
    VRealInMem noReal(nullptr);
    VBoolInMem noBool(nullptr);
    VWordInMem noWord(nullptr);
    VHourInMem noHour(nullptr);
    struct Row {
        VValue* value;
        Bytes zeros;
    };
    const Row rows[] = {
        {&noLong, Bytes(4, 0)}, {&noDate, Bytes(6, 0)}, {&noReal, Bytes(8, 0)},
        {&noBool, Bytes(2, 0)}, {&noWord, Bytes(2, 0)}, {&noHour, Bytes(4, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.value->GetValueKind()));
        EXPECT_EQ(Saved(*row.value, 0, kByteOrderBigEndian), row.zeros);
        // One byte more than needed, so the position shows that the skip ends with the value and
        // not with the data.
        Bytes data(row.zeros.size() + 1, 0x55);
        int32_t position = 0;
        EXPECT_EQ(Loaded(*row.value, data, kByteOrderBigEndian, &position), 0);
        EXPECT_EQ(position, static_cast<int32_t>(row.zeros.size()));
        // Running out of data is an error even when there is nowhere to store it.
        Bytes shortData(row.zeros.size() - 1, 0x55);
        EXPECT_EQ(Loaded(*row.value, shortData, kByteOrderBigEndian, nullptr), kErrEndOfFile);
        EXPECT_EQ(row.value->GetLong8(-1), 0);
        char raw[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        // The raw size is not always the stream's length: a boolean steps over one byte here but
        // two in the stream.
        EXPECT_EQ(row.value->LoadRaw(raw, -1), raw + row.value->GetRawSize());
    }
}

// The missing stream is answered with a code, with the tag asked for or not.
TEST(ScalarStream, NullStreamAnswersNotOpen) {
    VLong l(1);
    EXPECT_EQ(l.SaveToStream(nullptr, 0), kErrNotOpen);
    EXPECT_EQ(l.LoadFromStream(nullptr, 0), kErrNotOpen);
    VDate d;
    EXPECT_EQ(d.SaveToStream(nullptr, kStreamTagValue), kErrNotOpen);
}

// ---- raw form ----

struct RawCase {
    const char* name;
    std::function<VValue*()> make;
    Bytes little; // the host's order on a little-endian host
    // What a big-endian host holds. The raw form takes no order from the caller, so one table
    // needs both.
    Bytes big;
};

const RawCase kRawCases[] = {
    {"bool", [] { return new VBoolean(true); }, {1}, {1}},
    {"word", [] { return new VWord(0x1234); }, {0x34, 0x12}, {0x12, 0x34}},
    {"long", [] { return new VLong(0x01020304); }, {4, 3, 2, 1}, {1, 2, 3, 4}},
    {"real",
     [] { return new VReal(1.5); },
     {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
     {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
    {"hour", [] { return new VHour(3725); }, {0x8D, 0x0E, 0, 0}, {0, 0, 0x0E, 0x8D}},
    // Day, month, year: 3/2/2001, unlike the stream form.
    {"date",
     [] {
         return new VDate({3, 2, 2001});
     },
     {3, 0, 2, 0, 0xD1, 0x07},
     {0, 3, 0, 2, 0x07, 0xD1}},
};

TEST(ScalarRaw, GoldenBytesAndRoundTrip) {
    for (const RawCase& c : kRawCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VValue> v(c.make());
        const Bytes& golden = std::endian::native == std::endian::little ? c.little : c.big;
        ASSERT_EQ(v->GetRawSize(), static_cast<int32_t>(golden.size()));
        char buffer[16] = {};
        char* end = v->SaveRaw(buffer, -1);
        // This has to stop the test on failure, since the next check copies everything from buffer
        // up to end.
        ASSERT_EQ(end, buffer + golden.size());
        EXPECT_EQ(Bytes(buffer, end), golden);
        auto back = Make(v->GetValueKind());
        back->SetNull(true, -1);
        const char* stop = back->LoadRaw(reinterpret_cast<const char*>(golden.data()), -1);
        EXPECT_EQ(stop, reinterpret_cast<const char*>(golden.data()) + golden.size());
        // A raw load lifts the null flag, whereas a load from a stream leaves it as it was.
        EXPECT_FALSE(back->IsNull(-1));
        EXPECT_EQ(back->CompareTo(v.get(), false, -1), 0);
    }
    VEmpty e;
    char byte = 7;
    // An empty value has a raw size of 0: the pointer comes back unmoved and the byte keeps its 7.
    EXPECT_EQ(e.SaveRaw(&byte, -1), &byte);
    EXPECT_EQ(byte, 7);
}

} // namespace
