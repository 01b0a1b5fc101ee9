// The stored token format and its readers and writers: hand-written big-endian goldens over
// every kind and constant type, the older layout, the sizes of the two tables of the format,
// the ring of real constants, lines that lie about their sizes, and growing appends that fail.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "language/LineTokens.h"
#include "language/TokenFormat.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

class LineTokensTest : public kztest::LanguageTest {};

// A Pascal string: "abc" gives 03 61 62 63. The length is a single byte, so a text must not pass
// 255 characters.
Bytes Name(const std::string& text) {
    Bytes b(text.size() + 1, 0);
    b[0] = uint8_t(text.size());
    std::copy(text.begin(), text.end(), b.begin() + 1);
    return b;
}

// A line of header words 0 and the used count, these token bytes and 4 spare bytes.
Handle LineOf(const Bytes& tokens, int32_t usedOverride = -2) {
    // The token bytes start at offset 16, after the header, and the used count is the big-endian
    // word at bytes 2 and 3. An override of -2 stands for the real size of the tokens, any other
    // value is stored as given so that a line can lie about itself.
    Bytes b(16, 0);
    const int32_t used = usedOverride == -2 ? int32_t(tokens.size()) : usedOverride;
    b[2] = uint8_t(used >> 8);
    b[3] = uint8_t(used);
    b.insert(b.end(), tokens.begin(), tokens.end());
    b.insert(b.end(), 4, 0);
    return kztest::NewHandleWith(b);
}

// 16 header bytes with a used count of 0 and the 4 spare bytes, the same 20 bytes a finished line
// without tokens has.
Handle EmptyLine() {
    return kztest::NewHandleWith(Bytes(20, 0));
}

// The record as the Make functions build it, next to the bytes it must take in a line, without the
// line's header and spare bytes.
struct Golden {
    const char* what;
    MethodToken record;
    Bytes stored;
};

std::vector<Golden> Goldens() {
    // Builds a record inside the initializer list below, where the Make functions, which fill a
    // token passed to them, could not be called directly.
    auto rec = [](auto make) {
        MethodToken t;
        make(t);
        return t;
    };
    const std::string eighty(80, 'x');
    // Numbers are big-endian and each token ends on an even offset. "abc" takes 4 + 1 + 3 = 8
    // bytes and needs no pad, while the empty string takes 5 and gets one zero byte. The real 1.5
    // is stored as a ten-byte extended: 3F FF for sign and exponent, then the significand from C0.
    std::vector<Golden> g = {
        {"operator 5", rec([](MethodToken& t) { MakeOperatorToken(t, 5); }), Hex("00 00 05 00")},
        {"command 300", rec([](MethodToken& t) { MakeNumberToken(t, kTokenCommand, 300); }),
         Hex("01 00 01 2C")},
        {"string abc", rec([](MethodToken& t) { MakeStringConstant(t, Name("abc").data()); }),
         Hex("02 00 00 00 03 61 62 63")},
        {"string empty", rec([](MethodToken& t) { MakeStringConstant(t, Name("").data()); }),
         Hex("02 00 00 00 00 00")},
        {"string a", rec([](MethodToken& t) { MakeStringConstant(t, Name("a").data()); }),
         Hex("02 00 00 00 01 61")},
        {"real 1.5", rec([](MethodToken& t) { MakeRealConstant(t, 1.5); }),
         Hex("02 00 01 00 3F FF C0 00 00 00 00 00 00 00")},
        {"date 7.4.2004", rec([](MethodToken& t) { MakeDateConstant(t, 7, 4, 2004); }),
         Hex("02 00 04 00 00 07 00 04 07 D4")},
        {"long -2", rec([](MethodToken& t) { MakeLongConstant(t, kConstantLong, -2); }),
         Hex("02 00 09 00 FF FF FF FE")},
        {"time 3600", rec([](MethodToken& t) { MakeLongConstant(t, kConstantTime, 3600); }),
         Hex("02 00 0B 00 00 00 0E 10")},
        {"8-byte number",
         rec([](MethodToken& t) { MakeInteger64Constant(t, 0x01020304, 0x05060708); }),
         Hex("02 00 19 00 01 02 03 04 05 06 07 08")},
        {"table 2", rec([](MethodToken& t) { MakeFieldTokenValue(t, 0, 2, 0, nullptr); }),
         Hex("03 00 00 00 00 02 00 00")},
        {"path of 5", rec([](MethodToken& t) {
             const int16_t path[5] = {1, 2, 3, 4, 5};
             MakeFieldTokenValue(t, 7, 1, 5, path);
         }),
         Hex("03 00 00 07 00 01 00 05 00 01 00 02 00 03 00 04 00 05")},
        {"name of 5",
         rec([](MethodToken& t) { MakeNameToken(t, kTokenProcessVariable, Name("abcde").data()); }),
         Hex("09 00 05 61 62 63 64 65")},
        {"name of 6",
         rec([](MethodToken& t) { MakeNameToken(t, kTokenLocalVariable, Name("abcdef").data()); }),
         Hex("1A 00 06 61 62 63 64 65 66 00")},
        {"parameter -1", rec([](MethodToken& t) { MakeNumberToken(t, kTokenParameter, -1); }),
         Hex("0D 00 FF FF")},
        {"comment hi",
         rec([](MethodToken& t) { MakeNameToken(t, kTokenComment, Name("hi").data()); }),
         Hex("17 00 00 00 02 68 69 00")},
        {"unresolved x",
         rec([](MethodToken& t) { MakeNameToken(t, kTokenUnresolved, Name("x").data()); }),
         Hex("1B 00 00 00 01 78")},
        {"encoded routine", rec([](MethodToken& t) {
             uint8_t name[8];
             // The reference travels as a name of length 5: the byte 02, then 12000 as 2E E0 and 4
             // as 00 04. With the kind and the reserved byte that makes 8 bytes, so no pad
             // follows.
             WriteEncodedReference(name, 12000, 4);
             MakeNameToken(t, kTokenRoutine, name);
         }),
         Hex("16 00 05 02 2E E0 00 04")},
        {"encoded constant", rec([](MethodToken& t) {
             uint8_t name[8];
             WriteEncodedReference(name, 2001, 3);
             MakeNameToken(t, kTokenNamedConstant, name);
         }),
         Hex("24 00 05 02 07 D1 00 03")},
    };
    // Every kind without a payload.
    for (uint8_t kind :
         {4, 5, 6, 7, 12, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 28, 29, 30, 31, 32, 33, 34}) {
        MethodToken t;
        // Such a token is its kind and a zero byte, the smallest size a token can have.
        ClearToken(t, kind);
        g.push_back({"no payload", t, {kind, 0}});
    }
    // The other name kinds.
    for (uint8_t kind : {kTokenProjectMethod, kTokenInterprocessVariable}) {
        MethodToken t;
        MakeNameToken(t, kind, Name("ab").data());
        // 3 + 2 characters make 5 bytes, so a zero pads the token to 6.
        g.push_back({"name ab", t, {kind, 0, 2, 'a', 'b', 0}});
    }
    {
        MethodToken t;
        MakeStringConstant(t, Name(eighty).data());
        Bytes b = Hex("02 00 00 00 50");
        b.insert(b.end(), 80, 'x');
        // 5 + 80 characters make 85 bytes and the pad makes 86, the token size that the growing
        // tests further down count with.
        b.push_back(0);
        g.push_back({"string of 80", t, b});
    }
    for (size_t n : {30u, 31u}) {
        MethodToken t;
        MakeNameToken(t, kTokenProjectMethod, Name(std::string(n, 'm')).data());
        Bytes b = {kTokenProjectMethod, 0, uint8_t(n)};
        b.insert(b.end(), n, 'm');
        // 31 is the longest name that is read back. 30 characters give 33 bytes and a pad, 31 give
        // 34 and none, so both sides of the rounding are covered at the limit.
        if (b.size() % 2) b.push_back(0);
        g.push_back({"name of 30 or 31", t, b});
    }
    return g;
}

TEST_F(LineTokensTest, EveryKindAndConstantTypeIsStoredAsWrittenByHand) {
    for (const Golden& g : Goldens()) {
        SCOPED_TRACE(g.what);
        Handle line = EmptyLine();
        // Each golden gets a fresh line, so the append must write at offset 16, set the used count
        // and leave 4 zero bytes behind the token.
        ASSERT_TRUE(AppendTokenToLine(line, g.record));
        Bytes expected(16, 0);
        // One byte is enough for the count, as the longest golden has 86 bytes.
        expected[3] = uint8_t(g.stored.size());
        expected.insert(expected.end(), g.stored.begin(), g.stored.end());
        expected.insert(expected.end(), 4, 0);
        EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(line)), kztest::ToHex(expected));
        // The limit passed is exactly the token's size, so a token that fills the bytes left to it
        // must still be accepted.
        EXPECT_EQ(StoredTokenSize(g.stored.data(), int32_t(g.stored.size())),
                  int32_t(g.stored.size()));
        // Read back, it is the record again.
        int32_t position = 0;
        MethodToken back;
        CopyLineTokenHeader(line, &back, &position);
        EXPECT_EQ(position, int32_t(g.stored.size()));
        // Only the stored bytes are compared, the pad byte included: a Make function has to leave
        // a zero there. What the record holds beyond them is not part of the format.
        EXPECT_EQ(kztest::ToHex(back.bytes, g.stored.size()),
                  kztest::ToHex(g.record.bytes, g.stored.size()));
        // The position now equals the used count, so the next read answers the end of the line.
        CopyLineTokenHeader(line, &back, &position);
        EXPECT_EQ(TokenKindOf(back), kTokenEndOfLine);
        DisposeHandle(line);
    }
}

TEST_F(LineTokensTest, TheSizesOfTheAccessTableAgreeWithTheFormat) {
    // The access table gives: strings 5 + length rounded up to even, names 3 + length rounded
    // up, comments and unresolved names 5 + length rounded up, fields 8 + 2n; the format gives
    // 4 + even(length + 1), 2 + even(length + 1), 4 + even(length + 1), 8 + 2n.
    auto even = [](int n) { return (n + 1) / 2 * 2; };
    // Both formulas round the same way: a string of 3 takes 8 bytes (5 + 3, or 4 + 4), a string of
    // 4 takes 10 (9 rounded up, or 4 + 6). The limit of 100 is large enough not to decide any of
    // these sizes.
    for (int length = 0; length <= 31; ++length) {
        Bytes s = {kTokenConstant, 0, kConstantString, 0, uint8_t(length)};
        s.resize(100);
        EXPECT_EQ(StoredTokenSize(s.data(), 100), even(5 + length));
        for (uint8_t kind : {9, 11, 22, 26, 35, 36}) {
            Bytes n = {kind, 0, uint8_t(length)};
            n.resize(100);
            EXPECT_EQ(StoredTokenSize(n.data(), 100), even(3 + length));
        }
        for (uint8_t kind : {23, 27}) {
            Bytes n = {kind, 0, 0, 0, uint8_t(length)};
            n.resize(100);
            EXPECT_EQ(StoredTokenSize(n.data(), 100), even(5 + length));
        }
    }
    for (int16_t n = 0; n <= 5; ++n) {
        // The path count is the word at bytes 6 and 7, and each entry adds 2 bytes: 8 for no path,
        // 18 for the longest path of 5.
        Bytes f = {kTokenField, 0, 0, 1, 0, 1, 0, uint8_t(n)};
        f.resize(40);
        EXPECT_EQ(StoredTokenSize(f.data(), 40), 8 + 2 * n);
    }
    // Where the two differ the format holds: the operator code is byte 2, byte 3 is reserved.
    Handle line = LineOf(Hex("00 00 05 07 00 00 00 18"));
    int32_t position = 0;
    MethodToken t;
    CopyLineTokenHeader(line, &t, &position);
    // A reader that took bytes 2 and 3 as one number would get 0x0507 here instead of 5.
    EXPECT_EQ(TokenOperator(t), 5);
    CopyLineTokenHeader(line, &t, &position);
    // The second token has 0 in byte 2 and 0x18 in byte 3, so its operator is 0 whatever the
    // reserved byte holds.
    EXPECT_EQ(TokenOperator(t), 0);
    DisposeHandle(line);
}

TEST_F(LineTokensTest, AnEmptyLineIsTwentyBytesAndReadsAsItsEnd) {
    Handle line = NewHandle(0);
    // The value returned here must go back to FinishGrowingLine, which trims the block to the 16
    // header bytes, the used bytes and the 4 spare ones: 20 for a line without tokens.
    const int16_t kept = BeginGrowingLine(line);
    FinishGrowingLine(line, kept);
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(line)), kztest::ToHex(Bytes(20, 0)));
    int32_t position = 0;
    EXPECT_EQ(PeekLineToken(line, &position)[0], kTokenEndOfLine);
    EXPECT_EQ(position, 0);
    DisposeHandle(line);
}

TEST_F(LineTokensTest, InvalidKindsAreNotWrittenAndReadAsTheEnd) {
    Handle line = EmptyLine();
    for (uint8_t kind : {8, 10, 37, 255}) {
        MethodToken t;
        ClearToken(t, kind);
        // Both appends must refuse the kind. The size check below also shows that a refused token
        // does not leave the block enlarged.
        EXPECT_FALSE(AppendTokenToLine(line, t));
        EXPECT_FALSE(AppendTokenToLineGrowing(line, t));
    }
    MethodToken bad;
    ClearToken(bad, kTokenConstant);
    // The kind is valid but 7 is not a constant type, so the token has no known size and cannot be
    // written.
    bad.bytes[2] = 7;
    EXPECT_FALSE(AppendTokenToLine(line, bad));
    EXPECT_EQ(GetHandleSize(line), 20);
    DisposeHandle(line);
    // Kinds 10 and above 36 read as the end with the position moved by 2.
    Handle read = LineOf(Hex("0A 00 25 00 04 00"));
    int32_t position = 0;
    // An end answer alone does not say that the line is over: at an invalid kind the position
    // moves on by 2, and a reader that continues still finds the parenthesis at offset 4. At the
    // real end the position stays where it is.
    EXPECT_EQ(PeekLineToken(read, &position)[0], kTokenEndOfLine);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(PeekLineToken(read, &position)[0], kTokenEndOfLine);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(PeekLineToken(read, &position)[0], kTokenOpenParenthesis);
    EXPECT_EQ(position, 6);
    DisposeHandle(read);
}

// Lines whose sizes lie: every read stays inside the block and answers the end there.
TEST_F(LineTokensTest, SizesPastTheBlockReadAsTheEnd) {
    struct Case {
        const char* what;
        Bytes tokens;
        int32_t used;
    };
    const Case cases[] = {
        {"a string past the used bytes", Hex("02 00 00 00 50 61"), 6},
        {"a used count past the block", Hex("04 00"), 2000},
        {"a name longer than 31", Hex("09 00 40 61 62 63 64 65"), 8},
        {"an unresolved text longer than 81", Hex("1B 00 00 00 60 61"), 6},
        {"a path of 6", Hex("03 00 00 01 00 01 00 06 00 01 00 01 00 01 00 01 00 01 00 01"), 20},
        {"a path below 0", Hex("03 00 00 01 00 01 FF FF"), 8},
        {"constant type 7", Hex("02 00 07 00 00 00 00 00"), 8},
        {"a real cut short", Hex("02 00 01 00 3F FF"), 6},
        {"an odd byte at the end", Hex("04"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block holds exactly the header and the token bytes: the sanitizer tree catches
        // any read past it.
        Bytes b(16, 0);
        // The case's own count goes into the header, right or wrong. Only 2000 (07 D0) needs the
        // high byte.
        b[2] = uint8_t(c.used >> 8);
        b[3] = uint8_t(c.used);
        b.insert(b.end(), c.tokens.begin(), c.tokens.end());
        Handle line = kztest::NewHandleWith(b);
        int32_t position = 0;
        // With 2000 used bytes claimed and 18 in the block, the token at offset 0 is still whole
        // and must be read. The end is due at offset 2, where the block stops although the count
        // goes on.
        const bool first = c.used == 2000; // the one valid token is read first
        if (first) {
            EXPECT_EQ(PeekLineToken(line, &position)[0], kTokenOpenParenthesis);
            EXPECT_EQ(position, 2);
        }
        const int32_t at = position;
        EXPECT_EQ(PeekLineToken(line, &position)[0], kTokenEndOfLine);
        // A token that does not fit leaves the position alone, unlike an invalid kind, so repeated
        // reads keep answering the end.
        EXPECT_EQ(position, at);
        MethodToken t;
        CopyLineTokenHeader(line, &t, &position);
        EXPECT_EQ(TokenKindOf(t), kTokenEndOfLine);
        CopyLineToken(line, &t, &position);
        // CopyLineToken reads the older layout, where a path of 6 is legal: its 8 + 12 = 20 bytes
        // are all there. That case is therefore left out of the check for the end.
        if (std::string(c.what) != "a path of 6") {
            EXPECT_EQ(TokenKindOf(t), kTokenEndOfLine);
        }
        DisposeHandle(line);
    }
}

TEST_F(LineTokensTest, TheSeventeenthRealReusesTheFirstRingSlot) {
    Bytes tokens;
    for (int i = 0; i < 17; ++i) {
        const Bytes real = Hex("02 00 01 00 3F FF C0 00 00 00 00 00 00 00");
        tokens.insert(tokens.end(), real.begin(), real.end());
    }
    Handle line = LineOf(tokens);
    // The line is locked while pointers from PeekLineToken are held across further reads.
    HLock(line);
    int32_t position = 0;
    std::vector<const uint8_t*> answers;
    for (int i = 0; i < 17; ++i) {
        const uint8_t* t = PeekLineToken(line, &position);
        // The line stores ten bytes per real, but the answer is read as an eight-byte double at
        // offset 4: a peeked real is a converted copy in a ring slot, not a pointer into the line.
        EXPECT_EQ(LoadF64BE(t + 4), 1.5);
        answers.push_back(t);
    }
    // The position advances by the 14 stored bytes of each real, not by the size of the converted
    // copy.
    EXPECT_EQ(position, 17 * 14);
    for (int i = 1; i < 16; ++i)
        EXPECT_NE(answers[i], answers[0]);
    // With 16 slots the 17th answer overwrites the first, so a caller may hold no more than the
    // last 16 peeked reals.
    EXPECT_EQ(answers[16], answers[0]);
    HUnlock(line);
    DisposeHandle(line);
}

TEST_F(LineTokensTest, APeekedTokenStaysValidWhileItsLineIsLocked) {
    // With the scramble on, resized blocks move, which would show up a pointer that was valid only
    // by luck.
    kzplat::SetHeapScramble(true);
    Handle line = LineOf(Hex("09 00 03 61 62 63"));
    HLock(line);
    int32_t position = 0;
    const uint8_t* t = PeekLineToken(line, &position);
    // Other blocks come and go; the locked line stays where it is.
    for (int i = 0; i < 20; ++i) {
        Handle other = NewHandle(64);
        SetHandleSize(other, 4096);
        DisposeHandle(other);
    }
    // Apart from reals, a peeked token such as this name is a pointer straight into the block, 16
    // bytes past its start. It holds only as long as the block cannot move.
    EXPECT_EQ(t, reinterpret_cast<const uint8_t*>(*line) + 16);
    EXPECT_EQ(t[2], 3);
    EXPECT_EQ(t[3], 'a');
    HUnlock(line);
    DisposeHandle(line);
    kzplat::SetHeapScramble(false);
}

TEST_F(LineTokensTest, TheOlderLayoutIsReadAndConverted) {
    // Header words 4, 8 to 14 and byte 6, then: a variable of 3 characters (8 bytes), one of 8
    // characters (14), a method (18), a field with a path of 6 (cut to 5), an operator.
    Bytes old = Hex("00 00 00 00 00 2A 01 00 00 08 00 0A 00 0C 00 0E");
    const Bytes tokens = Hex("09 00 03 61 62 63 00 00"
                             "09 00 08 61 62 63 64 65 66 67 68 00 00 00"
                             "0B 00 04 6D 65 74 68 00 00 00 00 00 00 00 00 00 00 00"
                             "03 00 00 02 00 01 00 06 00 01 00 02 00 03 00 04 00 05 00 06"
                             "00 00 06 00");
    // The older tokens take 8 + 14 + 18 + 20 + 4 = 64 bytes. Converted they take 6 + 12 + 8 + 18 +
    // 4 = 48, the 30 in the expected header, whose other words are carried over unchanged.
    old[3] = uint8_t(tokens.size());
    old.insert(old.end(), tokens.begin(), tokens.end());
    old.insert(old.end(), 4, 0);
    Handle older = kztest::NewHandleWith(old);
    Handle line = nullptr;
    // The converted line is a block of its own and the older one stays alive, so both are disposed
    // below.
    ASSERT_EQ(ConvertOlderTokenLine(older, &line), noErr);
    const Bytes converted = Hex("00 00 00 30 00 2A 01 00 00 08 00 0A 00 0C 00 0E"
                                "09 00 03 61 62 63"
                                "09 00 08 61 62 63 64 65 66 67 68 00"
                                "0B 00 04 6D 65 74 68 00"
                                "03 00 00 02 00 01 00 05 00 01 00 02 00 03 00 04 00 05"
                                "00 00 06 00"
                                "00 00 00 00");
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(line)), kztest::ToHex(converted));
    DisposeHandle(line);
    DisposeHandle(older);
    // Kind 36 does not exist in the older layout.
    Handle named = LineOf(Hex("24 00 01 61 04 00"));
    int32_t position = 0;
    MethodToken t;
    // The same bytes would be a valid named constant in the current layout. CopyLineToken must
    // answer the end, since it reads by the older rules.
    CopyLineToken(named, &t, &position);
    EXPECT_EQ(TokenKindOf(t), kTokenEndOfLine);
    DisposeHandle(named);
}

TEST_F(LineTokensTest, ALineNeverPassesItsSixteenBitUsedCount) {
    Handle line = NewHandle(0);
    const int16_t kept = BeginGrowingLine(line);
    MethodToken t;
    MakeStringConstant(t, Name(std::string(80, 'z')).data());
    int appended = 0;
    // A line that lets its count wrap would take tokens for ever: 1000 is far past 32,767 bytes.
    while (appended < 1000 && AppendTokenToLineGrowing(line, t))
        ++appended;
    // 381 tokens of 86 bytes use 32,766 bytes. One more would make 32,852, which a signed 16-bit
    // count would show as a negative number.
    EXPECT_EQ(appended, 32767 / 86);
    EXPECT_EQ(LineUsedCount(line), appended * 86);
    // The capacity word is read unsigned while the line grows: it holds the block's size.
    EXPECT_EQ(LoadU16BE(*line), uint16_t(GetHandleSize(line)));
    FinishGrowingLine(line, kept);
    EXPECT_EQ(GetHandleSize(line), appended * 86 + 20);
    // The plain append keeps the same limit as the growing one.
    EXPECT_FALSE(AppendTokenToLine(line, t));
    DisposeHandle(line);
}

// Every growth of the line asks the heap for a new block (the heap moves every block that is
// resized while the appends run), so that whether a growth can fail does not depend on what
// earlier tests left next to the line; the shrink at the end stays in place.
TEST_F(LineTokensTest, AGrowingAppendThatFailsLeavesTheLineWhole) {
    MethodToken t;
    MakeStringConstant(t, Name(std::string(80, 'q')).data());
    kztest::FailEachStepSpec spec;
    int failedAppends = 0;
    // One run tries to append 40 tokens and answers true only when all of them went in. A run
    // whose first NewHandle fails ends early and does not count as a failed append.
    spec.operation = [&] {
        Handle line = NewHandle(0);
        if (!line) return false;
        const int16_t kept = BeginGrowingLine(line);
        int appended = 0;
        bool whole = true;
        OSErr failure = noErr;
        kzplat::SetHeapScramble(true);
        for (int i = 0; i < 40; ++i) {
            if (!AppendTokenToLineGrowing(line, t)) {
                whole = false;
                // Taken at once, before FinishGrowingLine and the reads below can touch the error.
                failure = gLastError;
                break;
            }
            ++appended;
        }
        // Turned off before the line is finished, so that the trim shrinks the block where it lies
        // and needs no new memory.
        kzplat::SetHeapScramble(false);
        FinishGrowingLine(line, kept);
        // Whatever failed, the line holds exactly the tokens that were appended.
        EXPECT_EQ(LineUsedCount(line), appended * 86);
        EXPECT_EQ(GetHandleSize(line), appended * 86 + 20);
        int32_t position = 0;
        // Reading every token back shows that the failed append left no half-written token and did
        // not damage the earlier ones.
        for (int i = 0; i < appended; ++i) {
            MethodToken back;
            CopyLineTokenHeader(line, &back, &position);
            EXPECT_EQ(TokenKindOf(back), kTokenConstant);
        }
        if (!whole) {
            EXPECT_EQ(failure, memFullErr);
            ++failedAppends;
        }
        DisposeHandle(line);
        return whole;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    // Without this count the test could pass on failures of NewHandle alone, with no append ever
    // failing.
    EXPECT_GT(failedAppends, 0) << "no growth of the line failed";
}

TEST_F(LineTokensTest, EncodedReferencesAreReadInBothFormsAndWrittenShort) {
    EncodedReference r;
    const Bytes five = Hex("05 02 2E E0 00 04");
    // Length 5, the byte 02, then 2E E0 = 12000 and 00 04 = 4. The longer form has length 7 and a
    // third word for the module, where FF FF reads as -1.
    ASSERT_TRUE(ReadEncodedReference(five.data(), &r));
    EXPECT_EQ(r.first, 12000);
    EXPECT_EQ(r.second, 4);
    EXPECT_FALSE(r.hasModule);
    const Bytes seven = Hex("07 02 2E E0 00 04 FF FF");
    ASSERT_TRUE(ReadEncodedReference(seven.data(), &r));
    EXPECT_TRUE(r.hasModule);
    EXPECT_EQ(r.module, -1);
    // A name is a reference only when length and second byte both fit: the first has length 5 but
    // 41 in place of 02, the second has the 02 but length 4, and the last is empty.
    for (const char* plain : {"05 41 42 43 44 45", "04 02 00 01 00", "00"})
        EXPECT_FALSE(ReadEncodedReference(Hex(plain).data(), &r)) << plain;
    uint8_t out[8] = {};
    WriteEncodedReference(out, 2001, 3);
    // The writer takes no module and gives the short form, 6 bytes with the length byte.
    EXPECT_EQ(kztest::ToHex(out, 6), "05 02 07 D1 00 03");
}

} // namespace
