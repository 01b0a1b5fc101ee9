// Records of variables in BLOBs: the bytes written on this host, records written in either
// order read back, records walked with an offset variable, a value the variable cannot take,
// records cut short, offsets outside the BLOB and kinds without a stored layout refused, and a
// write failing at each allocation leaving the BLOB as it was.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <bit>
#include <string>
#include <vector>

#include "BlobCommandsSupport.h"
#include "FailEachStep.h"
#include "commands/BlobBytes.h"
#include "commands/BlobRecords.h"
#include "language/RuntimeErrors.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::Hex;
using kztest::ShownAlert;

// The expected records below spell the tag as 52 56 4C 42 and a long 5 as 05 00 00 00, which is
// right only where the low byte comes first. On a big-endian host the build stops here rather than
// the tests failing.
static_assert(std::endian::native == std::endian::little, "the fixtures are this host's");

class BlobRecordsTest : public kztest::BlobCommandsTest {};

// A long's record is nine bytes: four of tag, one of kind (09) and four of value.
TEST_F(BlobRecordsTest, ALongIsWrittenInTheWritersOrderAfterItsTag) {
    SetLong("v", 5);
    SetEmptyBlob("b");
    Run(kVariableToBlob, {Var("v"), Var("b")});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), Hex("52 56 4C 42  09  05 00 00 00")); // "RVLB"
    // Without an offset parameter the BLOB becomes the record.
    SetBlob("c", Hex("01 02 03 04 05 06 07 08 09 0A 0B"));
    // Eleven bytes go in and nine come out, so a write that only covered the front would leave 0A
    // 0B behind and fail.
    Run(kVariableToBlob, {Var("v"), Var("c")});
    EXPECT_EQ(BlobOf("c"), Hex("52 56 4C 42 09 05 00 00 00"));
    EXPECT_TRUE(fAlerts.shown.empty());
}

// The tag tells the reader which order follows: 42 4C 56 52 is the host's tag reversed, and its
// value then has the high byte first.
TEST_F(BlobRecordsTest, RecordsOfEitherOrderReadBack) {
    const struct {
        const char* name;
        Bytes bytes;
    } rows[] = {
        {"this host's", Hex("52 56 4C 42  09  05 00 00 00")},
        {"big-endian", Hex("42 4C 56 52  09  00 00 00 05")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetBlob("b", r.bytes);
        // Back to 0, so that the second row cannot pass on the 5 the first one read.
        SetLong("v", 0);
        Run(kBlobToVariable, {Var("b"), Var("v")});
        EXPECT_EQ(OK(), 1);
        EXPECT_EQ(LongOf("v"), 5);
    }
}

TEST_F(BlobRecordsTest, AnOffsetVariableWalksTwoRecords) {
    SetEmptyBlob("b");
    SetLong("one", 1);
    ValueCell text{};
    ValueParamToText(kztest::PStr("two"), text);
    SetValue("two", text);
    Run(kVariableToBlob, {Var("one"), Var("b"), Star()});
    Run(kVariableToBlob, {Var("two"), Var("b"), Star()});
    // The text's record is ten bytes: the tag, kind 02, a two-byte length 03 00 and three
    // characters.
    EXPECT_EQ(BlobOf("b"), Hex("52 56 4C 42 09 01 00 00 00  52 56 4C 42 02 03 00 74 77 6F"));
    SetLong("at", 0);
    SetLong("x", 0);
    // y starts as a long and ends as a text: a read may change the kind of a variable that is not
    // marked declared.
    SetLong("y", 0);
    Run(kBlobToVariable, {Var("b"), Var("x"), Var("at")});
    // A read moves the offset past the record it took, 0 + 9 here and 9 + 10 = 19 after the text.
    EXPECT_EQ(LongOf("at"), 9);
    Run(kBlobToVariable, {Var("b"), Var("y"), Var("at")});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(LongOf("x"), 1);
    const ValueCell y = Get("y");
    ASSERT_EQ(y.fType, K::kText);
    EXPECT_EQ(kztest::HandleText(y.uValue.fText.fHandle), "two");
    EXPECT_EQ(LongOf("at"), 19);
    // An offset variable inside the BLOB overwrites there and keeps the bytes after the record.
    SetLong("three", 3);
    SetLong("at", 0);
    // The new record is as long as the one it covers, nine bytes, so the text's record still
    // starts at 9.
    Run(kVariableToBlob, {Var("three"), Var("b"), Var("at")});
    EXPECT_EQ(LongOf("at"), 9);
    EXPECT_EQ(BlobOf("b"), Hex("52 56 4C 42 09 03 00 00 00  52 56 4C 42 02 03 00 74 77 6F"));
}

TEST_F(BlobRecordsTest, AValueTheVariableCannotTakeRaisesError61) {
    SetBlob("b", Hex("52 56 4C 42 09 05 00 00 00"));
    ValueCell date{};
    date.fType = K::kDate;
    date.uValue.fDate = CellDate{1, 2, 2003};
    SetValue("d", date);
    // The mark is what fixes the kind. Without it the read could turn the date into a long, as it
    // turns y into a text in the walk above.
    ASSERT_TRUE(MarkVariableDeclared(Table(), kztest::PStr("d")));
    Run(kBlobToVariable, {Var("b"), Var("d")});
    EXPECT_EQ(gLanguageRuntimeError, kErrorArrayTypeMismatch);
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(Get("d").fType, K::kDate);
}

TEST_F(BlobRecordsTest, AMissingOrShortRecordLeavesTheVariableWithoutAnAlert) {
    const struct {
        const char* name;
        Bytes bytes;
        int32_t offset;
        // Expected gLastError: -1 where the bytes run out or the offset is outside, noErr where a
        // whole record merely has another tag.
        OSErr error;
    } rows[] = {
        {"cut short", Hex("52 56 4C 42 09 05 00"), 0, -1},
        {"no tag", Hex("52 56"), 0, -1},
        {"another tag", Hex("42 4C 4C 53 09 05 00 00 00"), 0, noErr},
        {"negative offset", Hex("52 56 4C 42 09 05 00 00 00"), -1, -1},
        {"offset past the end", Hex("52 56 4C 42 09 05 00 00 00"), 10, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetBlob("b", r.bytes);
        SetLong("v", 77);
        SetLong("at", r.offset);
        // A -1 left by an earlier row would otherwise fail the row that expects noErr.
        gLastError = noErr;
        Run(kBlobToVariable, {Var("b"), Var("v"), Var("at")});
        EXPECT_EQ(OK(), 0);
        EXPECT_EQ(LongOf("v"), 77);
        // A failed read does not advance the offset, so the caller still knows where it stood.
        EXPECT_EQ(LongOf("at"), r.offset);
        EXPECT_EQ(gLastError, r.error);
    }
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(BlobRecordsTest, OffsetsOutsideTheBlobAndKindsWithoutALayoutAreRefused) {
    const Bytes start = Hex("01 02 03");
    SetLong("v", 5);
    // The BLOB has three bytes: -1 lies before it and 4 is one past its end. Offset 3, the end
    // itself, is accepted further down.
    for (int32_t offset : {-1, 4}) {
        SCOPED_TRACE(offset);
        fAlerts.shown.clear();
        SetBlob("b", start);
        SetLong("at", offset);
        Run(kVariableToBlob, {Var("v"), Var("b"), Var("at")});
        EXPECT_EQ(OK(), 0);
        EXPECT_EQ(BlobOf("b"), start);
        EXPECT_EQ(LongOf("at"), offset);
        EXPECT_EQ(fAlerts.shown, (std::vector<ShownAlert>{{kBlobWriteAlert, kBlobOffsetOutside}}));
    }
    // A write at the end appends.
    SetLong("at", 3);
    // The refused writes left b at 01 02 03, so offset 3 is its end and the nine bytes of the
    // record make twelve.
    Run(kVariableToBlob, {Var("v"), Var("b"), Var("at")});
    EXPECT_EQ(BlobOf("b"), Hex("01 02 03 52 56 4C 42 09 05 00 00 00"));
    for (K kind : {K::kInteger, K::kStringField}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fAlerts.shown.clear();
        ValueCell odd{};
        odd.fType = kind;
        SetValue("odd", odd);
        SetBlob("b", start);
        Run(kVariableToBlob, {Var("odd"), Var("b"), Star()});
        EXPECT_EQ(OK(), 0);
        EXPECT_EQ(BlobOf("b"), start);
        // A kind without a layout raises the same alert as a bad offset, but with memFullErr as
        // its code.
        EXPECT_EQ(fAlerts.shown, (std::vector<ShownAlert>{{kBlobWriteAlert, memFullErr}}));
    }
}

TEST_F(BlobRecordsTest, AWriteFailingAtEachAllocationLeavesTheBlobAsItWas) {
    const Bytes start = Hex("AA BB CC");
    const std::string text(200, 't');
    // Appended with `*`, and replacing the BLOB.
    for (bool append : {true, false}) {
        SCOPED_TRACE(append);
        kztest::FailEachStepSpec spec;
        // Both variables are deleted and made again, so that a run does not start from what an
        // earlier one left.
        spec.prepare = [&] {
            DeleteVariable(Table(), kztest::PStr("b"));
            DeleteVariable(Table(), kztest::PStr("v"));
            ValueCell value{};
            ValueParamToText(kztest::PStr(text), value);
            SetValue("v", value);
            SetBlob("b", start);
            fAlerts.shown.clear();
        };
        spec.operation = [&] {
            std::vector<void*> slots = {Var("v"), Var("b")};
            if (append) slots.push_back(Star());
            Run(kVariableToBlob, slots);
            const bool ok = OK() == 1;
            const Bytes after = BlobOf("b");
            if (!ok) {
                // A failed write must not leave half a record or a BLOB already grown for it.
                EXPECT_EQ(after, start);
                return false;
            }
            // Tag, kind, length and text make 4 + 1 + 2 + 200 = 207 bytes, or 210 when appended to
            // the three of start.
            EXPECT_EQ(after.size(), (append ? start.size() : 0) + 4 + 1 + 2 + text.size());
            // The BLOB back to its size, so that the run's memory can be compared.
            SetHandleSize(Get("b").uValue.fBlob.fHandle, static_cast<Size>(start.size()));
            return true;
        };
        EXPECT_GT(kztest::FailEachStep(spec), 0);
    }
}

} // namespace
