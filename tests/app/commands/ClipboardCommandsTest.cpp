// The clipboard commands run from method lines through the syntax table and the dispatcher, over
// the platform's scrap: each command's answers and its failures as rows (an empty clipboard, a
// kind not held, a kind of three characters, a picture where a BLOB goes and a BLOB where a
// picture goes, a text past 32,000 bytes), data replaced under a held kind and added under a new
// one, a round trip of every kind the commands put, the picture read back whole or empty when
// memory runs short at any point, and what is read refused by a declared variable of another kind.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Scrap.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CommandLineRun.h"
#include "PascalStrings.h"
#include "commands/BlobParameters.h"
#include "commands/ClipboardCommands.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/system/VClipScrap.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::LiteralCell;
using kztest::LongCell;
using kztest::PStr;
using kztest::RealCell;
using kztest::TextCell;
using kztest::UndefinedCell;

constexpr FourCharCode kKindXYZW = 0x58595A57; // 'XYZW'
// The name "NEWKind" used below stands for this kind, as only its first four characters count.
constexpr FourCharCode kKindNEWK = 0x4E45574B; // 'NEWK'
// Held while a line asks for "ABC", so that a match on the three given characters would show.
constexpr FourCharCode kKindABCD = 0x41424344; // 'ABCD'

// What the clipboard holds: kind to bytes.
using Held = std::map<FourCharCode, Bytes>;

// A BLOB is filled through the picture member too, and HandleOf reads both kinds the same way, so
// the two members have to keep handle and size in the same places. Empty bytes still give a cell
// with a handle, unlike the cell named n in the BLOB test, which has none.
ValueCell HandleCell(K kind, const Bytes& bytes) {
    ValueCell c{};
    c.fType = kind;
    Handle h = kztest::NewHandleWith(bytes);
    c.uValue.fPicture.fHandle = h;
    c.uValue.fPicture.fSize = static_cast<int32_t>(bytes.size());
    return c;
}

// A picture value: the data, then its trailer (a point and a mode, here not zero).
Bytes PictureValue(const Bytes& data) {
    Bytes value = data;
    // Bytes that are not all zero let a test tell a trailer cleared on the way back from one
    // carried along. An empty data argument gives these six bytes alone.
    for (uint8_t b : {0, 4, 0, 9, 0, 1})
        value.push_back(b);
    return value;
}

// The bytes run 1, 8, 15 and so on, wrapping at 256 (index 37 gives 260, stored as 4), and repeat
// only after 256 of them, so a shifted copy shows. A shorter pattern is the beginning of a longer
// one, so it is the length that tells Pattern(3) from Pattern(5).
Bytes Pattern(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// The scrap outlives a single command line, so it is emptied on both sides of each test. Tests set
// it with Hold, run a line with Line, and compare variables and the whole scrap afterwards.
class ClipboardCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        ClearCurrentScrap();
    }
    void TearDown() override {
        // The budget is lifted first, so that clearing the scrap and the base class's teardown are
        // not short of memory.
        kzplat::SetMemoryBudget(0);
        ClearCurrentScrap();
        CommandLineTest::TearDown();
    }

    // Replaces the whole clipboard. A failed ASSERT leaves only this helper: the test is marked
    // failed but goes on.
    void Hold(const Held& held) {
        ClearCurrentScrap();
        ScrapRef scrap = nullptr;
        // Taken after the clear, because emptying the scrap makes earlier references to it stale.
        ASSERT_EQ(noErr, GetCurrentScrap(&scrap));
        for (const auto& [kind, bytes] : held)
            ASSERT_EQ(noErr, PutScrapFlavor(scrap, kind, kScrapFlavorMaskNone,
                                            static_cast<Size>(bytes.size()), bytes.data()));
    }
    // Answers a map, so that comparing with == checks every kind and byte without regard to the
    // order in which the kinds were put. An empty map also stands for a scrap that could not be
    // listed.
    static Held Holds() {
        Held held;
        ScrapRef scrap = nullptr;
        uint32_t count = 0;
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorCount(scrap, &count) != noErr)
            return held;
        std::vector<ScrapFlavorInfo> info(count);
        if (GetScrapFlavorInfoList(scrap, &count, info.data()) != noErr) return held;
        for (const ScrapFlavorInfo& f : info) {
            Size size = 0;
            GetScrapFlavorSize(scrap, f.flavorType, &size);
            Bytes bytes(static_cast<size_t>(size));
            // The size goes in as the room in the buffer and comes out as the bytes there are.
            GetScrapFlavorData(scrap, f.flavorType, &size, bytes.data());
            held[f.flavorType] = bytes;
        }
        return held;
    }

    // Runs the line; the OK variable is set to -1 first, so that a command that publishes
    // nothing shows.
    kztest::LineOutcome Line(const std::string& text, const ValueCell& preset = UndefinedCell()) {
        PutVariable("OK", LongCell(-1));
        return Run(text, preset);
    }
    static ValueCell Variable(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    static int32_t OK() { return ValueToLong(Variable("OK")); }
    // The bytes of a picture or BLOB variable; "none" when it holds no handle or another kind.
    static std::string HandleOf(const char* name, K kind) {
        const ValueCell cell = Variable(name);
        // A wrong kind is answered as text that no row expects, so the failure message names the
        // kind found.
        if (cell.fType != kind) return "kind " + std::to_string(int(cell.fType));
        Handle h = cell.uValue.fPicture.fHandle;
        if (!h) return "none";
        // The unary plus copies the number out of the packed cell, since EXPECT_EQ binds its
        // arguments by reference. An existing handle of no bytes goes on to give "", which keeps
        // it apart from "none".
        EXPECT_EQ(+cell.uValue.fPicture.fSize, GetHandleSize(h)) << name << "'s size";
        return kztest::ToHex(kztest::HandleBytes(h));
    }
    static std::string Hex(const Bytes& bytes) { return kztest::ToHex(bytes); }
    static std::string ResultText(const ValueCell& cell) {
        // An inline string is a Pascal string: the first byte is the length and the characters
        // follow it.
        if (cell.fType == K::kString)
            return std::string(reinterpret_cast<const char*>(cell.uValue.fString.fString + 1),
                               cell.uValue.fString.fString[0]);
        if (cell.fType != K::kText) return "kind " + std::to_string(int(cell.fType));
        // A text without a handle counts as empty. The caller still owns the cell and disposes of
        // it.
        return cell.uValue.fText.fHandle ? kztest::HandleText(cell.uValue.fText.fHandle) : "";
    }
};

TEST_F(ClipboardCommandsTest, TheSizeOfAKindIsItsBytesOrTheSystemErrorAndOKIsLeftAlone) {
    const struct {
        const char* name;
        Held held;
        const char* line;
        // The kind of the cell before the call decides the kind of the answer: a long stays a
        // long, while an undefined or a real cell gets a real.
        ValueCell preset;
        K kind;
        // A double holds sizes and the negative noTypeErr alike. A kind that is not held answers
        // that error as its size, while a name of three characters answers 0.
        double value;
    } rows[] = {
        {"held, into a long",
         {{kKindXYZW, Pattern(17)}},
         "Clipboard Data Size(\"XYZW\")",
         LongCell(5),
         K::kLongint,
         17},
        {"held, into an undefined cell",
         {{kKindXYZW, Pattern(17)}},
         "Clipboard Data Size(\"XYZWmore\")",
         UndefinedCell(),
         K::kReal,
         17},
        {"held empty",
         {{kKindXYZW, {}}},
         "Clipboard Data Size(\"XYZW\")",
         LongCell(5),
         K::kLongint,
         0},
        {"an empty clipboard",
         {},
         "Clipboard Data Size(\"TEXT\")",
         RealCell(3),
         K::kReal,
         noTypeErr},
        {"a kind not held",
         {{kFlavorMacText, Pattern(3)}},
         "Clipboard Data Size(\"PICT\")",
         LongCell(5),
         K::kLongint,
         noTypeErr},
        {"three characters",
         {{kKindABCD, Pattern(3)}},
         "Clipboard Data Size(\"ABC\")",
         LongCell(5),
         K::kLongint,
         0},
        {"three characters into a real",
         {{kKindABCD, Pattern(3)}},
         "Clipboard Data Size(\"ABC\")",
         RealCell(3),
         K::kReal,
         0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Hold(r.held);
        const kztest::LineOutcome out = Line(r.line, r.preset);
        EXPECT_EQ(0, out.error);
        // Stops the row on a wrong kind, as the lines below would read the wrong member of the
        // value.
        ASSERT_EQ(r.kind, out.result.fType);
        if (r.kind == K::kLongint)
            EXPECT_EQ(r.value, +out.result.uValue.fLongint);
        else
            EXPECT_EQ(r.value, +out.result.uValue.fReal);
        EXPECT_EQ(-1, OK());
        // Asking for a size must not change what is held.
        EXPECT_EQ(r.held, Holds());
    }
}

// A kind held with no bytes and a kind not held both leave the BLOB empty. Only OK tells them
// apart, 1 for the first and 0 for the second.
TEST_F(ClipboardCommandsTest, DataOfAKindIsReadIntoABlobOrLeavesItEmpty) {
    const struct {
        const char* name;
        Held held;
        const char* line;
        std::string blob;
        int32_t ok;
    } rows[] = {
        {"held",
         {{kKindXYZW, Pattern(5)}, {kFlavorMacText, Pattern(2)}},
         "Read Clipboard Data(\"XYZW\";b)",
         Hex(Pattern(5)),
         1},
        {"held empty", {{kKindXYZW, {}}}, "Read Clipboard Data(\"XYZW\";b)", "", 1},
        {"an empty clipboard", {}, "Read Clipboard Data(\"XYZW\";b)", "", 0},
        {"a kind not held",
         {{kFlavorMacText, Pattern(2)}},
         "Read Clipboard Data(\"XYZW\";b)",
         "",
         0},
        {"three characters", {{kKindABCD, Pattern(2)}}, "Read Clipboard Data(\"ABC\";b)", "", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Hold(r.held);
        // Nine bytes to begin with, so an empty b afterwards proves that the command emptied it
        // instead of leaving it alone.
        PutVariable("b", HandleCell(K::kBlob, Pattern(9)));
        EXPECT_EQ(0, Line(r.line).error);
        EXPECT_EQ(r.blob, HandleOf("b", K::kBlob));
        EXPECT_EQ(r.ok, OK());
        EXPECT_EQ(r.held, Holds());
    }
}

TEST_F(ClipboardCommandsTest, ABlobReplacesAHeldKindAndJoinsBesideANewOne) {
    const Bytes blob = Pattern(40);
    const struct {
        const char* name;
        Held held;
        const char* line;
        const char* variable;
        // The whole clipboard is compared, so a kind wrongly kept or wrongly dropped fails the
        // row.
        Held after;
        int32_t ok;
    } rows[] = {
        // A held kind is replaced by emptying the clipboard: its other kinds go too.
        {"a held kind",
         {{kKindXYZW, Pattern(3)}, {kFlavorMacText, Pattern(2)}},
         "Put Clipboard Data(\"XYZW\";b)",
         "b",
         {{kKindXYZW, blob}},
         1},
        {"a new kind",
         {{kFlavorMacText, Pattern(2)}},
         "Put Clipboard Data(\"NEWKind\";b)",
         "b",
         {{kFlavorMacText, Pattern(2)}, {kKindNEWK, blob}},
         1},
        {"an empty clipboard", {}, "Put Clipboard Data(\"XYZW\";b)", "b", {{kKindXYZW, blob}}, 1},
        {"an empty BLOB", {}, "Put Clipboard Data(\"XYZW\";e)", "e", {{kKindXYZW, {}}}, 1},
        {"three characters",
         {{kKindXYZW, Pattern(3)}},
         "Put Clipboard Data(\"XYZ\";b)",
         "b",
         {{kKindXYZW, Pattern(3)}},
         0},
        // Nothing to put: the held kind stays with the others.
        {"a picture under a held kind",
         {{kKindXYZW, Pattern(3)}, {kFlavorMacText, Pattern(2)}},
         "Put Clipboard Data(\"XYZW\";p)",
         "p",
         {{kKindXYZW, Pattern(3)}, {kFlavorMacText, Pattern(2)}},
         0},
        {"a BLOB without a handle under a held kind",
         {{kKindXYZW, Pattern(3)}},
         "Put Clipboard Data(\"XYZW\";n)",
         "n",
         {{kKindXYZW, Pattern(3)}},
         0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Hold(r.held);
        PutVariable("b", HandleCell(K::kBlob, blob));
        // This BLOB has a handle with no bytes, and putting it succeeds and leaves the kind held
        // empty. The one named n has no handle at all and is refused.
        PutVariable("e", HandleCell(K::kBlob, {}));
        // Its bytes could be put as they are; it is the kind, a picture where a BLOB is asked for,
        // that is refused.
        PutVariable("p", HandleCell(K::kPicture, PictureValue(Pattern(8))));
        ValueCell none{};
        none.fType = K::kBlob;
        PutVariable("n", none);
        // A refusal shows only in OK: the line itself raises no runtime error.
        EXPECT_EQ(0, Line(r.line).error);
        EXPECT_EQ(r.after, Holds());
        EXPECT_EQ(r.ok, OK());
    }
}

TEST_F(ClipboardCommandsTest, APictureGoesWithoutItsTrailerAndComesBackWithAClearedOne) {
    const Bytes data = Pattern(30);
    // Text is held beforehand, so the comparison after the put also shows that the clipboard was
    // emptied.
    Hold({{kFlavorMacText, Pattern(2)}});
    PutVariable("p", HandleCell(K::kPicture, PictureValue(data)));
    EXPECT_EQ(0, Line("Put Clipboard Picture(p)").error);
    EXPECT_EQ(1, OK());
    // Only the 30 bytes of data went out; the six of the trailer stayed behind.
    EXPECT_EQ((Held{{kFlavorPicture, data}}), Holds());

    // Starts with other bytes, so the expected value can only come from the read.
    PutVariable("q", HandleCell(K::kPicture, Pattern(4)));
    EXPECT_EQ(0, Line("Read Clipboard Picture(q)").error);
    EXPECT_EQ(1, OK());
    Bytes expected = data;
    // Growing the vector fills with zeros, which is the cleared trailer: 30 bytes of data and then
    // six of 0.
    expected.resize(data.size() + kPictureValueTrailer, 0);
    EXPECT_EQ(Hex(expected), HandleOf("q", K::kPicture));
}

// A picture held with no bytes counts as a failure here, whereas Read Clipboard Data answers 1 for
// a kind held empty.
TEST_F(ClipboardCommandsTest, PicturesThatCannotBePutOrReadLeaveOKZero) {
    const struct {
        const char* name;
        Held held;
        const char* line;
        Held after;
        std::string variable; // what q holds after, for 522
    } rows[] = {
        // 521 empties the clipboard whatever it then puts.
        {"521 of a trailer alone",
         {{kFlavorPicture, Pattern(3)}},
         "Put Clipboard Picture(t)",
         {},
         ""},
        {"521 of a BLOB", {{kFlavorPicture, Pattern(3)}}, "Put Clipboard Picture(b)", {}, ""},
        {"522 from an empty clipboard", {}, "Read Clipboard Picture(q)", {}, ""},
        {"522 of an empty picture",
         {{kFlavorPicture, {}}},
         "Read Clipboard Picture(q)",
         {{kFlavorPicture, {}}},
         ""},
        {"522 beside text only",
         {{kFlavorMacText, Pattern(3)}},
         "Read Clipboard Picture(q)",
         {{kFlavorMacText, Pattern(3)}},
         ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Hold(r.held);
        PutVariable("t", HandleCell(K::kPicture, PictureValue({})));
        // These bytes would make a good picture value, so only the kind BLOB can be the reason for
        // the refusal.
        PutVariable("b", HandleCell(K::kBlob, PictureValue(Pattern(8))));
        // A failed read has to empty q: four bytes still there would fail the row.
        PutVariable("q", HandleCell(K::kPicture, Pattern(4)));
        EXPECT_EQ(0, Line(r.line).error);
        EXPECT_EQ(0, OK());
        EXPECT_EQ(r.after, Holds());
        // Only the lines that begin with "Read" touch q. After a "Put" line it still holds its
        // four bytes, so there is nothing to compare.
        if (r.line[0] == 'R') {
            EXPECT_EQ(r.variable, HandleOf("q", K::kPicture));
        }
    }
}

TEST_F(ClipboardCommandsTest, TextIsPutAloneAndReadBackUpTo32000Bytes) {
    const std::string big(32000, 'x');
    const struct {
        const char* name;
        Held held;
        // With an undefined cell the text comes back whole. An inline string takes 80 characters,
        // so 100 bytes are cut to 80 and OK is still 1.
        ValueCell preset;
        // At 32,001 bytes the text is refused outright, not cut to 32,000.
        std::string text;
        int32_t ok;
    } rows[] = {
        {"three bytes", {{kFlavorMacText, kztest::BytesOf("abc")}}, UndefinedCell(), "abc", 1},
        {"32,000 bytes", {{kFlavorMacText, kztest::BytesOf(big)}}, UndefinedCell(), big, 1},
        {"32,001 bytes", {{kFlavorMacText, kztest::BytesOf(big + "y")}}, UndefinedCell(), "", 0},
        {"40,000 bytes", {{kFlavorMacText, Bytes(40000, 'z')}}, UndefinedCell(), "", 0},
        {"no bytes", {{kFlavorMacText, {}}}, UndefinedCell(), "", 0},
        {"an empty clipboard", {}, UndefinedCell(), "", 0},
        {"a picture only", {{kFlavorPicture, Pattern(9)}}, UndefinedCell(), "", 0},
        {"into an inline string",
         {{kFlavorMacText, Bytes(100, 'w')}},
         LiteralCell(""),
         std::string(80, 'w'),
         1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Hold(r.held);
        kztest::LineOutcome out = Line("Clipboard Text", r.preset);
        EXPECT_EQ(0, out.error);
        EXPECT_EQ(r.text, ResultText(out.result));
        EXPECT_EQ(r.ok, OK());
        EXPECT_EQ(r.held, Holds());
        // The result may own a text handle, which each row has to release itself.
        DisposeValue(out.result);
    }

    // 523 empties the clipboard and puts the whole text, past what 524 gives back.
    const std::string over(32500, 'v');
    Hold({{kFlavorPicture, Pattern(9)}});
    // 32,500 bytes lie past the limit, which holds for reading only: the put succeeds with OK 1
    // and the read that follows gives nothing with OK 0.
    PutVariable("long", TextCell(over));
    EXPECT_EQ(0, Line("Put Clipboard Text(long)").error);
    EXPECT_EQ(1, OK());
    EXPECT_EQ((Held{{kFlavorMacText, kztest::BytesOf(over)}}), Holds());
    kztest::LineOutcome out = Line("Clipboard Text");
    EXPECT_EQ("", ResultText(out.result));
    EXPECT_EQ(0, OK());
    DisposeValue(out.result);
}

TEST_F(ClipboardCommandsTest, EveryKindTheCommandsPutComesBackUnchanged) {
    // Every byte value, a zero byte first.
    Bytes all(256);
    // With 0 as the first byte, a copy that stopped at a zero would come back empty.
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = static_cast<uint8_t>(i);
    PutVariable("b", HandleCell(K::kBlob, all));
    EXPECT_EQ(0, Line("Put Clipboard Data(\"XYZW\";b)").error);
    EXPECT_EQ(1, OK());
    // Nothing in this test sets c beforehand, so the read also has to give the variable its value.
    EXPECT_EQ(0, Line("Read Clipboard Data(\"XYZW\";c)").error);
    EXPECT_EQ(1, OK());
    EXPECT_EQ(Hex(all), HandleOf("c", K::kBlob));

    // A picture keeps its data; its trailer comes back cleared.
    const Bytes picture = Pattern(301);
    PutVariable("p", HandleCell(K::kPicture, PictureValue(picture)));
    EXPECT_EQ(0, Line("Put Clipboard Picture(p)").error);
    EXPECT_EQ(0, Line("Read Clipboard Picture(q)").error);
    EXPECT_EQ(1, OK());
    Bytes back = picture;
    back.resize(picture.size() + kPictureValueTrailer, 0);
    EXPECT_EQ(Hex(back), HandleOf("q", K::kPicture));
    // Putting the picture that was read strips its cleared trailer in turn, so going round again
    // does not make the data grow.
    EXPECT_EQ(0, Line("Put Clipboard Picture(q)").error);
    EXPECT_EQ((Held{{kFlavorPicture, picture}}), Holds());

    // Text from a literal and from a text variable, two-byte characters included.
    for (const std::string& text :
         {std::string("abc"), std::string("\x82\xa0\x82\xa2 mixed"), std::string(20000, 't')}) {
        SCOPED_TRACE(text.substr(0, 10));
        PutVariable("t", TextCell(text));
        EXPECT_EQ(0, Line("Put Clipboard Text(t)").error);
        EXPECT_EQ(1, OK());
        kztest::LineOutcome out = Line("Clipboard Text");
        EXPECT_EQ(text, ResultText(out.result));
        EXPECT_EQ(1, OK());
        DisposeValue(out.result);
    }
    // A literal has no variable behind it, so this takes the parameter by another way than the
    // rows above.
    EXPECT_EQ(0, Line("Put Clipboard Text(\"lit\")").error);
    kztest::LineOutcome out = Line("Clipboard Text");
    EXPECT_EQ("lit", ResultText(out.result));
    DisposeValue(out.result);
}

TEST_F(ClipboardCommandsTest, APictureReadWhileMemoryRunsShortIsWholeOrEmpty) {
    const Bytes data = Pattern(1024);
    Bytes whole = data;
    whole.resize(data.size() + kPictureValueTrailer, 0);
    // Every budget from none to more than the command needs: some runs read nothing, some read
    // the data but cannot add the trailer, the last ones read the whole picture.
    // Once unbudgeted, so that what the first command line loads for good is there.
    Hold({{kFlavorPicture, data}});
    EXPECT_EQ(0, Run("Read Clipboard Picture(q)", UndefinedCell()).error);
    int whole_runs = 0;
    int failed_runs = 0;
    // Runs from 0 to 1280 spare bytes one at a time, so each point at which an allocation can fail
    // within that range is met.
    for (size_t extra = 0; extra <= data.size() + 256; ++extra) {
        SCOPED_TRACE("bytes to spare " + std::to_string(extra));
        Hold({{kFlavorPicture, data}});
        ValueCell empty{};
        empty.fType = K::kPicture;
        // With no handle to begin with, q may end as "none" when nothing reached it or as "" when
        // it was emptied.
        PutVariable("q", empty);
        // Clears the process's flag, so that a success of the previous run cannot be counted for
        // this one.
        SetCommandOK(0);
        // The budget is worked out when the callback runs: what is in use at that moment plus the
        // spare bytes. The error of the line is not checked, since running short may raise one.
        Run("Read Clipboard Picture(q)", UndefinedCell(),
            [extra] { kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + extra); });
        // Lifted before the variable is looked at, so that the checks do not run under the budget.
        kzplat::SetMemoryBudget(0);
        const std::string held = HandleOf("q", K::kPicture);
        // The process's flag: the copy into the variable may be what runs short.
        if (CommandOK() == 1) {
            EXPECT_EQ(Hex(whole), held);
            ++whole_runs;
        } else {
            // Data without its trailer would give a long run of hex digits and fail here, so a
            // half-read picture cannot pass.
            EXPECT_TRUE(held == "" || held == "none") << held;
            ++failed_runs;
        }
    }
    // Both counts must be above zero, or the range of budgets never crossed the point where the
    // read begins to succeed.
    EXPECT_GT(whole_runs, 0);
    EXPECT_GT(failed_runs, 0);
}

TEST_F(ClipboardCommandsTest, WhatIsReadGoesIntoAVariableOfAnotherKindOnlyWhenItIsNotDeclared) {
    const Held held = {{kKindXYZW, Pattern(5)}, {kFlavorPicture, Pattern(7)}};
    Bytes picture = Pattern(7);
    picture.resize(7 + kPictureValueTrailer, 0);
    const struct {
        const char* name;
        const char* line;
        // Each row has a variable of its own, so that a declaration made for one cannot affect
        // another.
        const char* variable;
        K before;
        bool declared;
        int16_t error;
        int32_t ok;
        // An undeclared variable takes the kind of what was read; a declared one keeps its kind
        // and its bytes.
        K after;
        std::string bytes;
    } rows[] = {
        {"401 into a picture", "Read Clipboard Data(\"XYZW\";v1)", "v1", K::kPicture, false, 0, 1,
         K::kBlob, Hex(Pattern(5))},
        {"401 into a declared picture", "Read Clipboard Data(\"XYZW\";v2)", "v2", K::kPicture, true,
         kErrorCannotTakeHandle, 0, K::kPicture, Hex(Pattern(3))},
        {"522 into a BLOB", "Read Clipboard Picture(v3)", "v3", K::kBlob, false, 0, 1, K::kPicture,
         Hex(picture)},
        {"522 into a declared BLOB", "Read Clipboard Picture(v4)", "v4", K::kBlob, true,
         kErrorCannotTakeHandle, 0, K::kBlob, Hex(Pattern(3))},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Hold(held);
        // Three bytes, unlike the five or thirteen a read would bring, so a variable left alone is
        // easy to tell.
        PutVariable(r.variable, HandleCell(r.before, Pattern(3)));
        if (r.declared) {
            ASSERT_TRUE(
                MarkVariableDeclared(*gCurrentProcessRecord->processVariables, PStr(r.variable)));
        }
        EXPECT_EQ(r.error, Line(r.line).error);
        // The data is on the clipboard in each row, so OK 0 here means that the variable refused
        // it, not that it was missing.
        EXPECT_EQ(r.ok, OK());
        EXPECT_EQ(r.bytes, HandleOf(r.variable, r.after));
        EXPECT_EQ(held, Holds());
        // The refused handle is kept nowhere: a second refusal takes nothing (the first may load
        // what the error's report keeps for the run).
        if (r.declared) {
            // Measured after the first refusal and compared after the second: a handle left over
            // from the refused read would raise the count.
            const size_t before = kzplat::ArenaBytesInUse();
            EXPECT_EQ(r.error, Line(r.line).error);
            EXPECT_EQ(before, kzplat::ArenaBytesInUse());
        }
    }
}

} // namespace
