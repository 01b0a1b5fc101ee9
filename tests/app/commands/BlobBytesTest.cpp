// The BLOB byte commands run by number: integers, reals and texts in each layout and byte order
// at an offset, appended with `*` or as the whole BLOB; the reader's bounds and its alert; sizes
// set and reported; byte ranges copied, inserted and deleted; and the sums of offsets and
// counts that pass 32 bits refused with the BLOB unchanged.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BlobCommandsSupport.h"
#include "commands/BlobBytes.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::Hex;
using kztest::ShownAlert;

// Adds nothing to the shared fixture. gtest builds a new object for each test, so the recorded
// alerts, parameter records and cells start empty, while the process-wide state is set up and
// undone by the base class.
class BlobBytesTest : public kztest::BlobCommandsTest {};

// Each row compares the whole BLOB, so a stray byte fails as well as a wrong one. Order 1 puts the
// high byte first and order 2 the low byte. An offset past the end leaves zeros in between:
// writing 4 bytes at 6 into a 2-byte BLOB zeroes bytes 2 to 5, and the offset becomes 6 + 4 = 10.
TEST_F(BlobBytesTest, IntegersGoInInEitherByteOrderAtTheEndAtAnOffsetOrAsTheWholeBlob) {
    const struct {
        const char* name;
        int16_t command;
        int32_t value;
        int32_t order;
        Bytes before;
        int32_t offset; // -1: no offset parameter; -2: `*` in place of the offset
        Bytes after;
        // Compared only in rows that pass an offset; the zeros in the other rows are filler.
        int32_t offsetAfter;
    } rows[] = {
        {"548 order 2", kIntegerToBlob, 0x1234, 2, {}, -1, Hex("34 12"), 0},
        {"548 order 1", kIntegerToBlob, 0x1234, 1, {}, -1, Hex("12 34"), 0},
        {"548 replaces", kIntegerToBlob, 0x1234, 1, Hex("AA BB CC"), -1, Hex("12 34"), 0},
        {"548 appends with *", kIntegerToBlob, -2, 1, Hex("AA"), -2, Hex("AA FF FE"), 0},
        {"548 cuts to 16 bits", kIntegerToBlob, 0x12345678, 1, {}, -1, Hex("56 78"), 0},
        {"550 at 6 of 2", kLongintToBlob, 0x01020304, 1, Hex("AA BB"), 6,
         Hex("AA BB 00 00 00 00 01 02 03 04"), 10},
        {"550 order 2 inside", kLongintToBlob, 0x01020304, 2, Hex("00 00 00 00 00 00"), 1,
         Hex("00 04 03 02 01 00"), 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetBlob("b", r.before);
        // Set in each row, but handed to the command only when the row's offset is 0 or more. It
        // goes in as a variable, not a value, so that the command can write the new offset back.
        SetLong("at", r.offset);
        std::vector<void*> slots = {Long(r.value), Var("b"), Long(r.order)};
        if (r.offset == -2) slots.push_back(Star());
        if (r.offset >= 0) slots.push_back(Var("at"));
        Run(r.command, slots);
        EXPECT_EQ(OK(), 1);
        EXPECT_EQ(BlobOf("b"), r.after);
        if (r.offset >= 0) {
            EXPECT_EQ(LongOf("at"), r.offsetAfter);
        }
    }
    // `*` in the byte order's place appends too.
    SetBlob("b", Hex("01"));
    // With no order given the high byte comes first, so 7 goes in as 00 07 behind the 01.
    Run(kIntegerToBlob, {Long(7), Var("b"), Star()});
    EXPECT_EQ(BlobOf("b"), Hex("01 00 07"));
    // The list is not cleared between rows, so this covers all the runs above.
    EXPECT_TRUE(fAlerts.shown.empty());
}

// Both optional parameters are left out as well: the high byte goes first and the four bytes
// become the whole BLOB.
TEST_F(BlobBytesTest, ANewBlobIsMadeForAVariableWithoutAHandle) {
    SetEmptyBlob("b");
    Run(kLongintToBlob, {Long(5), Var("b")});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), Hex("00 00 00 05"));
}

TEST_F(BlobBytesTest, AnElementOfABlobArrayIsWrittenInPlace) {
    ValueCell array{};
    // A BLOB array holds its elements' handles as a picture array does.
    ASSERT_TRUE(InitEmptyPictureArray(array));
    // The type is changed before the cell is stored, so the commands find a BLOB array under the
    // name.
    array.fType = K::kArrayBlob;
    SetValue("arr", array);
    Run(kIntegerToBlob, {Long(0x102), Var("arr", 0)});
    EXPECT_EQ(OK(), 1);
    // The first write replaced the whole element; `*` makes this one append, so the two together
    // must give four bytes in element 0.
    Run(kIntegerToBlob, {Long(0x304), Var("arr", 0), Star()});
    EXPECT_EQ(OK(), 1);
    // The local cell dates from before the writes, so the variable is read again.
    ValueCell whole = Get("arr");
    ASSERT_EQ(whole.fType, K::kArrayBlob);
    ValueCell element{};
    GetArrayElement(whole, 0, -1, false, &element);
    ASSERT_EQ(element.fType, K::kBlob);
    EXPECT_EQ(kztest::HandleBytes(element.uValue.fBlob.fHandle), Hex("01 02 03 04"));
}

// The same two bytes show both orders and the sign: FF FE is 0xFFFE, or -2, high byte first, and
// 0xFEFF, or -257, low byte first. The BLOB has 6 bytes, so a 2-byte read at 5 would need byte 6
// and is refused. A refused read gives 0, clears OK and leaves the offset where it was.
TEST_F(BlobBytesTest, IntegersComeBackSignExtendedAndTheReaderChecksItsBounds) {
    SetBlob("b", Hex("FF FE 00 00 00 07"));
    const struct {
        const char* name;
        int16_t command;
        int32_t order;
        int32_t offset;
        int32_t value;
        int16_t ok;
        int32_t offsetAfter;
    } rows[] = {
        {"549 big-endian", kBlobToInteger, 1, 0, -2, 1, 2},
        {"549 little-endian", kBlobToInteger, 2, 0, -257, 1, 2},
        {"551 at 2", kBlobToLongint, 1, 2, 7, 1, 6},
        {"551 little-endian", kBlobToLongint, 2, 2, 0x07000000, 1, 6},
        {"549 at size - 1", kBlobToInteger, 1, 5, 0, 0, 5},
        {"551 negative offset", kBlobToLongint, 1, -1, 0, 0, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row compares the complete list of alerts, so those of the row before must go.
        fAlerts.shown.clear();
        SetLong("at", r.offset);
        const ValueCell result = Run(r.command, {Var("b"), Long(r.order), Var("at")}, K::kLongint);
        // The unary plus turns the cell's field into a plain value, because the EXPECT macros bind
        // their arguments by reference.
        EXPECT_EQ(+result.uValue.fLongint, r.value);
        EXPECT_EQ(OK(), r.ok);
        EXPECT_EQ(LongOf("at"), r.offsetAfter);
        const std::vector<ShownAlert> shown =
            r.ok ? std::vector<ShownAlert>{} : std::vector<ShownAlert>{{kBlobReadAlert, -111}};
        EXPECT_EQ(fAlerts.shown, shown);
    }
}

TEST_F(BlobBytesTest, AGoodReadShowsNoErrorAnEarlierCommandLeft) {
    SetBlob("b", Hex("00 01"));
    // SetUp clears this global, so an old error has to be planted here. The read must judge only
    // its own outcome: OK is 1 and no alert appears.
    gLastError = -108;
    const ValueCell result = Run(kBlobToInteger, {Var("b")});
    // Run presets a real result unless told otherwise, so the integer 1 comes back as 1.0.
    EXPECT_EQ(+result.uValue.fReal, 1.0);
    EXPECT_EQ(OK(), 1);
    EXPECT_TRUE(fAlerts.shown.empty());
}

// Format 1 takes ten bytes, sign and exponent first, then a mantissa with its leading 1 stored.
// -2.5 is -1.25 * 2, so the exponent is 0x3FFF + 1 = 0x4000, C0 00 with the sign, and 1.25 is A0
// followed by zeros. Formats 0 and 3 are the same eight bytes in opposite orders.
TEST_F(BlobBytesTest, RealsGoInAndComeBackInEachFormat) {
    const struct {
        int32_t format;
        double value;
        Bytes bytes;
    } rows[] = {
        {1, 1.0, Hex("3F FF 80 00 00 00 00 00 00 00")},
        {1, -2.5, Hex("C0 00 A0 00 00 00 00 00 00 00")},
        {3, 1.0, Hex("00 00 00 00 00 00 F0 3F")},
        {0, 1.0, Hex("3F F0 00 00 00 00 00 00")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.format);
        SetBlob("b", {});
        Run(kRealToBlob, {Real(r.value), Var("b"), Long(r.format)});
        EXPECT_EQ(BlobOf("b"), r.bytes);
        const ValueCell back = Run(kBlobToReal, {Var("b"), Long(r.format)});
        EXPECT_EQ(+back.uValue.fReal, r.value);
        // A long result is cut toward zero.
        SetBlob("b", r.bytes);
        // -2.5 must give -2, not -3; the cast on the expected side cuts the same way.
        EXPECT_EQ(+Run(kBlobToReal, {Var("b"), Long(r.format)}, K::kLongint).uValue.fLongint,
                  static_cast<int32_t>(r.value));
    }
    // A failed read gives 0.
    SetBlob("b", Hex("01 02"));
    // Two bytes are too few for any of the formats above.
    EXPECT_EQ(+Run(kBlobToReal, {Var("b")}).uValue.fReal, 0.0);
    EXPECT_EQ(OK(), 0);
}

// Format 0 ends the text with a zero byte, 1 puts a length byte in front and 2 a length word with
// the high byte first. Format 3 writes the characters alone, and so does the unlisted 9.
TEST_F(BlobBytesTest, TextsGoInInEachLayout) {
    const std::string long300(300, 'x');
    const struct {
        int32_t format;
        std::string text;
        Bytes bytes;
    } rows[] = {
        {0, "ab", Hex("61 62 00")}, {1, "ab", Hex("02 61 62")}, {2, "ab", Hex("00 02 61 62")},
        {3, "ab", Hex("61 62")},    {9, "ab", Hex("61 62")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.format);
        SetBlob("b", {});
        Run(kTextToBlob, {Text(r.text), Var("b"), Long(r.format)});
        EXPECT_EQ(OK(), 1);
        EXPECT_EQ(BlobOf("b"), r.bytes);
    }
    SetBlob("b", {});
    Run(kTextToBlob, {Text(long300), Var("b"), Long(1)});
    const Bytes written = BlobOf("b");
    // A length byte counts to 255 at most, so the 300 characters are cut to 255, which makes 256
    // bytes with the length itself.
    ASSERT_EQ(written.size(), 256u);
    EXPECT_EQ(written[0], 255);
    // A value that is no text changes nothing, not even OK.
    SetCommandOK(1);
    Run(kTextToBlob, {Long(3), Var("b"), Long(1)});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b").size(), 256u);
}

// A text without its zero byte ends with the BLOB: from 3 in a 5-byte BLOB, "cd" moves the offset
// to 5. A length byte of 5 with two bytes left gives just those two. The length word FF FF counts
// as negative and gives no text, yet the offset passes its two bytes; half a length word moves
// nothing. In these rows OK falls to 0 only when the offset itself lies outside the BLOB.
TEST_F(BlobBytesTest, TextsComeBackWithTheOffsetMovedPastThem) {
    const struct {
        const char* name;
        Bytes bytes;
        int32_t format;
        int32_t offset;
        int32_t count; // -1: no count parameter
        std::string text;
        int32_t offsetAfter;
        int16_t ok;
    } rows[] = {
        {"zero-ended first", Hex("61 62 00 63 64"), 0, 0, -1, "ab", 3, 1},
        {"zero-ended second", Hex("61 62 00 63 64"), 0, 3, -1, "cd", 5, 1},
        {"length byte cut at the end", Hex("05 61 62"), 1, 0, -1, "ab", 3, 1},
        {"length word", Hex("00 02 61 62 63"), 2, 0, -1, "ab", 4, 1},
        {"negative length word", Hex("FF FF 61 62"), 2, 0, -1, "", 2, 1},
        {"length word past the end", Hex("00"), 2, 0, -1, "", 0, 1},
        {"counted", Hex("61 62 63"), 3, 1, 1, "b", 2, 1},
        {"counted to the end", Hex("61 62 63"), 3, 1, -1, "bc", 3, 1},
        {"other format", Hex("61 62 63"), 7, 0, -1, "", 0, 1},
        {"offset past the end", Hex("61"), 0, 2, -1, "", 2, 0},
        {"negative offset", Hex("61"), 0, -1, -1, "", -1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetBlob("b", r.bytes);
        SetLong("at", r.offset);
        std::vector<void*> slots = {Var("b"), Long(r.format), Var("at")};
        if (r.count >= 0) slots.push_back(Long(r.count));
        // The result must be preset to text, since ResultText gives an empty string for any other
        // type.
        Run(kBlobToText, slots, K::kText);
        EXPECT_EQ(ResultText(), r.text);
        EXPECT_EQ(LongOf("at"), r.offsetAfter);
        EXPECT_EQ(OK(), r.ok);
        // Run overwrites the result cell without disposing of its handle, so the text is freed
        // before the next row.
        FreeResult();
    }
    // Refused offsets clear OK here without an alert, unlike those of the integer reads.
    EXPECT_TRUE(fAlerts.shown.empty());
}

// A variable without a handle reports size 0. Growing keeps the old bytes and fills the new ones,
// with 0 if no filler is given; shrinking keeps the front.
TEST_F(BlobBytesTest, SizesAreReportedAndSet) {
    SetEmptyBlob("e");
    EXPECT_EQ(+Run(kBlobSize, {Var("e")}).uValue.fReal, 0.0);
    SetBlob("b", Hex("01 02"));
    EXPECT_EQ(+Run(kBlobSize, {Var("b")}, K::kLongint).uValue.fLongint, 2);
    // Only the low byte of the filler counts: 0x1FF fills with FF.
    Run(kSetBlobSize, {Var("b"), Long(5), Long(0x1FF)});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), Hex("01 02 FF FF FF"));
    Run(kSetBlobSize, {Var("b"), Long(1)});
    EXPECT_EQ(BlobOf("b"), Hex("01"));
    Run(kSetBlobSize, {Var("b"), Long(3)});
    EXPECT_EQ(BlobOf("b"), Hex("01 00 00"));
    Run(kSetBlobSize, {Var("e"), Long(2), Long(9)});
    EXPECT_EQ(BlobOf("e"), Hex("09 09"));
    // A negative size is refused; the BLOB stays, with or without a handle.
    EXPECT_TRUE(fAlerts.shown.empty());
    SetEmptyBlob("n");
    for (const char* name : {"b", "n"}) {
        fAlerts.shown.clear();
        Run(kSetBlobSize, {Var(name), Long(-1)});
        EXPECT_EQ(OK(), 0);
        EXPECT_EQ(fAlerts.shown, (std::vector<ShownAlert>{{kBlobWriteAlert, paramErr}}));
    }
    EXPECT_EQ(BlobOf("b"), Hex("01 00 00"));
    // A refused size must not leave a new, empty handle behind.
    EXPECT_FALSE(HoldsHandle("n"));
}

TEST_F(BlobBytesTest, ByteRangesAreCopiedInsertedAndDeleted) {
    SetBlob("s", Hex("01 02 03 04"));
    SetBlob("d", Hex("AA"));
    // The numbers are source offset, destination offset and count. Bytes 02 03 land at 3 in a
    // 1-byte BLOB, so bytes 1 and 2 become zeros and the size 3 + 2 = 5.
    Run(kCopyBlob, {Var("s"), Var("d"), Long(1), Long(3), Long(2)});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("d"), Hex("AA 00 00 02 03"));
    // One BLOB, overlapping ranges.
    Run(kCopyBlob, {Var("s"), Var("s"), Long(0), Long(1), Long(3)});
    // Copying byte by byte from the front would read what it had just written and give 01 01 01
    // 01.
    EXPECT_EQ(BlobOf("s"), Hex("01 01 02 03"));
    // Bounds not met: nothing happens.
    Run(kCopyBlob, {Var("s"), Var("d"), Long(2), Long(0), Long(3)});
    // 2 + 3 = 5 passes the source's 4 bytes. The copy is refused as a whole, not shortened.
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("d"), Hex("AA 00 00 02 03"));

    SetBlob("b", Hex("01 02 03 04"));
    // Here the gap takes the filler too: 10 + 2 = 12 bytes, of which 4 to 11 are 07.
    Run(kInsertInBlob, {Var("b"), Long(10), Long(2), Long(7)});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), Hex("01 02 03 04 07 07 07 07 07 07 07 07"));
    SetBlob("b", Hex("01 02 03"));
    Run(kInsertInBlob, {Var("b"), Long(1), Long(2)});
    EXPECT_EQ(BlobOf("b"), Hex("01 00 00 02 03"));

    // A count past the end is cut to what is left, so everything from byte 1 goes.
    Run(kDeleteFromBlob, {Var("b"), Long(1), Long(100)});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), Hex("01"));
    // An offset equal to the size is accepted and deletes nothing; one past it, as in the next
    // call, clears OK.
    Run(kDeleteFromBlob, {Var("b"), Long(1), Long(1)});
    EXPECT_EQ(OK(), 1);
    Run(kDeleteFromBlob, {Var("b"), Long(2), Long(1)});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), Hex("01"));
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(BlobBytesTest, SumsPastThirtyTwoBitsAreRefusedWithTheBlobUnchanged) {
    const Bytes start = Hex("01 02 03 04");
    SetBlob("b", start);
    SetBlob("d", start);
    // 2147483646 + 4 passes INT32_MAX. A sum wrapped to 32 bits would be negative and slip under a
    // check against the size.
    const int32_t big = INT32_MAX - 1;
    SetLong("at", big);
    Run(kLongintToBlob, {Long(1), Var("b"), Long(1), Var("at")});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), start);
    EXPECT_EQ(fAlerts.shown, (std::vector<ShownAlert>{{kBlobWriteAlert, memFullErr}}));
    // The offset moves only after a write that succeeded.
    EXPECT_EQ(LongOf("at"), big);
    fAlerts.shown.clear();
    SetLong("at", big);
    Run(kBlobToLongint, {Var("b"), Long(1), Var("at")});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(fAlerts.shown, (std::vector<ShownAlert>{{kBlobReadAlert, -111}}));
    Run(kCopyBlob, {Var("b"), Var("d"), Long(0), Long(big), Long(4)});
    EXPECT_EQ(OK(), 0);
    Run(kCopyBlob, {Var("b"), Var("d"), Long(big), Long(0), Long(4)});
    EXPECT_EQ(OK(), 0);
    Run(kInsertInBlob, {Var("b"), Long(big), Long(4)});
    EXPECT_EQ(OK(), 0);
    // Here the count is the large part: even 1 + INT32_MAX no longer fits in 32 bits.
    Run(kInsertInBlob, {Var("b"), Long(1), Long(INT32_MAX)});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), start);
    EXPECT_EQ(BlobOf("d"), start);
}

// The error is -111, as for a refused read, whereas an offset too large to write at gives
// memFullErr. The offset variable keeps its -1.
TEST_F(BlobBytesTest, ANegativeOffsetIsRefusedWithAlert105) {
    SetBlob("b", Hex("01"));
    SetLong("at", -1);
    Run(kIntegerToBlob, {Long(1), Var("b"), Long(1), Var("at")});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), Hex("01"));
    EXPECT_EQ(LongOf("at"), -1);
    EXPECT_EQ(fAlerts.shown, (std::vector<ShownAlert>{{kBlobWriteAlert, -111}}));
}

} // namespace
