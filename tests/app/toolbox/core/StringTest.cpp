/*
 * Checks the string kinds across their three forms of storage: fixed strings, texts that grow in a
 * handle, and wrappers over a caller's buffer. Most tests fill a string through Set or Append,
 * which use its own character set, then read it back with Chars and look at the terminator with
 * UnitAfterEnd. The kKinds table drives the tests that hold for several kinds alike, and others
 * bring their own case tables. Edits between character sets are expected to fail, as no converter
 * is supplied. The memory budget and heap scrambling are settings outside the strings, so a test
 * that changes one has to put it back before it ends.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"

namespace {

using StringPtr = std::unique_ptr<VString>;

// Stores ASCII text in any kind of string through its own character set.
bool Append(VString& s, const char* text) {
    if (s.IsUnicode()) {
        // The length comes from strlen, and the zero added below marks the end for the append,
        // which gets no count.
        std::vector<UniChar> units(text, text + std::strlen(text));
        units.push_back(0);
        return s.AppendUniCString(units.data());
    }
    // kCharSetOwn stands for whatever set the string has, so the same call works for Mac and ANSI
    // strings.
    return s.AppendCString(text, kCharSetOwn, nullptr);
}

// Clearing first makes the whole maximum available again. For a fixed string, text beyond that
// maximum is clipped and the answer is still true.
bool Set(VString& s, const char* text) {
    s.ClearChars(false);
    return Append(s, text);
}

// The characters as ASCII, read through the buffer.
std::string Chars(VString& s) {
    std::string out;
    const void* p = s.LockBuffer();
    // The pointer is tested in the loop condition, so a string without storage reads as empty.
    for (int32_t i = 0; p && i < s.GetLength(); ++i)
        out += s.IsUnicode() ? static_cast<char>(static_cast<const UniChar*>(p)[i])
                             : static_cast<char>(static_cast<const uint8_t*>(p)[i]);
    s.UnlockBuffer();
    return out;
}

// The unit after the last character.
uint32_t UnitAfterEnd(VString& s) {
    // The buffer pointer aims at the first character and not at the length unit, so index
    // GetLength() is the terminator. There is no test for null here: the string must have storage.
    const void* p = s.LockBuffer();
    uint32_t unit = s.IsUnicode() ? static_cast<const UniChar*>(p)[s.GetLength()]
                                  : static_cast<const uint8_t*>(p)[s.GetLength()];
    s.UnlockBuffer();
    return unit;
}

// One row holds a way to make a string and the answers expected from it.
struct KindCase {
    const char* name;
    std::function<VString*()> make;
    CharSetCode charSet;
    // Several rows can share a kind: it tells character set and storage, not the maximum or the
    // exact class.
    StringKind kind;
    // For texts this is kMaxTextLength, a length that SetLength itself refuses.
    int32_t maxLength;
    bool text;
};

// The small maxima of 4 and 8 bring clipping within reach of short test texts. VTextPath has the
// same kind as VText.
const KindCase kKinds[] = {
    {"VStr<8>", [] { return new VStr<8>; }, kCharSetUnicode, StringKind::UniBuffer, 8, false},
    {"VStr<255>", [] { return new VStr<255>; }, kCharSetUnicode, StringKind::UniBuffer, 255, false},
    {"VText", [] { return new VText; }, kCharSetUnicode, StringKind::UniText, kMaxTextLength, true},
    {"VTextPath", [] { return new VTextPath; }, kCharSetUnicode, StringKind::UniText,
     kMaxTextLength, true},
    {"VMacStr<4>", [] { return new VMacStr<4>; }, kCharSetMac, StringKind::MacBuffer, 4, false},
    {"VMacStr<82>", [] { return new VMacStr<82>; }, kCharSetMac, StringKind::MacBuffer, 82, false},
    {"VMacText", [] { return new VMacText; }, kCharSetMac, StringKind::MacText, kMaxTextLength,
     true},
    {"VAnsiStr<31>", [] { return new VAnsiStr<31>; }, kCharSetAnsi, StringKind::AnsiBuffer, 31,
     false},
    {"VAnsiText", [] { return new VAnsiText; }, kCharSetAnsi, StringKind::AnsiText, kMaxTextLength,
     true},
};

TEST(StringKinds, AnswerTheirSetKindAndMaximum) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        StringPtr s(c.make());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetCharSet(), c.charSet);
        // The size is in bytes: 2 for a UTF-16 unit and 1 for both byte sets.
        EXPECT_EQ(s->GetCharSize(), c.charSet == kCharSetUnicode ? 2 : 1);
        EXPECT_EQ(s->GetStringKind(), c.kind);
        EXPECT_EQ(s->GetMaxLength(), c.maxLength);
        EXPECT_EQ(s->IsUnicode(), c.charSet == kCharSetUnicode);
        EXPECT_EQ(s->IsMac(), c.charSet == kCharSetMac);
        EXPECT_EQ(s->IsAnsi(), c.charSet == kCharSetAnsi);
        EXPECT_EQ(s->IsText(), c.text);
        EXPECT_EQ(s->GetValueKind(), VValueKind::String);
        EXPECT_TRUE(s->IsComparable());
        EXPECT_TRUE(s->Slot54());
        EXPECT_FALSE(s->IsNull(kCurrentElement));
        EXPECT_EQ(s->GetLength(), 0);
        // Even a new string reads as a zero-terminated one.
        EXPECT_EQ(UnitAfterEnd(*s), 0u);
    }
}

TEST(StringKinds, NewStringOfKind) {
    for (const KindCase& c : kKinds) {
        // Fixed rows with other maxima are left out. VStr<8> and VStr<255> share one kind code, so
        // a code alone could not bring back the 8.
        if (c.maxLength != 255 && !c.text) continue;
        SCOPED_TRACE(c.name);
        StringPtr s(VString::NewStringOfKind(static_cast<int32_t>(c.kind)));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetStringKind(), c.kind);
        EXPECT_EQ(s->GetCharSet(), c.charSet);
        EXPECT_FALSE(s->IsNull(kCurrentElement));
        EXPECT_EQ(s->GetLength(), 0);
    }
    StringPtr mac(VString::NewStringOfKind(3));
    EXPECT_EQ(mac->GetMaxLength(), 255);
    // An unknown code gives null and not some default kind, so a caller must test the result. 0
    // and 7 are refused just like the far-off values.
    for (int32_t bad : {0, 7, -1, 0x7FFFFFFF}) {
        EXPECT_EQ(VString::NewStringOfKind(bad), nullptr) << bad;
    }
}

// Appending to a fixed string at and past its maximum clips silently.
TEST(StringKinds, AppendClipsToTheMaximum) {
    struct Case {
        const char* name;
        std::function<VString*()> make;
        const char* start;
        const char* added;
        const char* expected;
    };
    // In the first case 5 of 8 places are taken, so 3 of the 10 added characters go in: "abcde" +
    // "012". In the ANSI case 30 of 31 are taken and only the "4" fits.
    const Case cases[] = {
        {"VStr<8> 5+10", [] { return new VStr<8>; }, "abcde", "0123456789", "abcde012"},
        {"VStr<8> full", [] { return new VStr<8>; }, "abcdefgh", "xy", "abcdefgh"},
        {"VStr<8> to max", [] { return new VStr<8>; }, "abc", "defgh", "abcdefgh"},
        {"VStr<4> empty", [] { return new VStr<4>; }, "", "abcdefgh", "abcd"},
        {"VMacStr<4> 2+3", [] { return new VMacStr<4>; }, "ab", "cde", "abcd"},
        {"VMacStr<4> full", [] { return new VMacStr<4>; }, "abcd", "e", "abcd"},
        {"VAnsiStr<31> 30+5", [] { return new VAnsiStr<31>; }, "abcdefghijklmnopqrstuvwxyz0123",
         "45678", "abcdefghijklmnopqrstuvwxyz01234"},
        {"VText", [] { return new VText; }, "abc", "defgh", "abcdefgh"},
        {"VMacText", [] { return new VMacText; }, "abc", "defgh", "abcdefgh"},
        {"VAnsiText", [] { return new VAnsiText; }, "", "defgh", "defgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringPtr s(c.make());
        ASSERT_TRUE(Append(*s, c.start));
        // True is expected even when the string was full and nothing went in, so the answer cannot
        // be used to detect clipping.
        EXPECT_TRUE(Append(*s, c.added));
        EXPECT_EQ(Chars(*s), c.expected);
        // At full length the terminator stands behind the last allowed character, so storage must
        // have a place for it beyond the maximum.
        EXPECT_EQ(UnitAfterEnd(*s), 0u);
    }
}

TEST(StringKinds, SetLengthRefusesBadLengths) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        StringPtr s(c.make());
        ASSERT_TRUE(Set(*s, "abc"));
        // The limits differ by one: a text refuses kMaxTextLength itself, while a fixed string
        // accepts its maximum and refuses the next length up.
        const int32_t bad[] = {-1, -1000, c.text ? kMaxTextLength : c.maxLength + 1};
        for (int32_t n : bad) {
            EXPECT_FALSE(s->SetLength(n)) << n;
            EXPECT_EQ(Chars(*s), "abc");
        }
        if (!c.text) {
            // Growing from 3 characters to the maximum is checked by length and terminator alone;
            // what the added places hold is left open.
            EXPECT_TRUE(s->SetLength(c.maxLength));
            EXPECT_EQ(s->GetLength(), c.maxLength);
            EXPECT_EQ(UnitAfterEnd(*s), 0u);
        }
        // Shortening keeps the front of the text and must set a new terminator behind it, here
        // where the "c" was.
        EXPECT_TRUE(s->SetLength(2));
        EXPECT_EQ(Chars(*s), "ab");
        EXPECT_EQ(UnitAfterEnd(*s), 0u);
    }
}

// A test-only view of a text's storage.
template <typename Text> class ProbeText : public Text {
public:
    using Text::fText;
    using Text::SetIntlMgrRef;
};

// Answers the size in bytes, so a UTF-16 text counts 2 for each unit.
template <typename Text> int32_t HandleSize(ProbeText<Text>& t) {
    return ::GetHandleSize(t.fText.GetHandle());
}

TEST(TextKinds, HandleHoldsExactlyLengthPlusTerminator) {
    ProbeText<VText> uni;
    ProbeText<VMacText> mac;
    ProbeText<VAnsiText> ansi;
    // A new text: 4 bytes, 2 bytes, and one terminating byte for ANSI.
    EXPECT_EQ(HandleSize(uni), 4);
    EXPECT_EQ(HandleSize(mac), 2);
    EXPECT_EQ(HandleSize(ansi), 1);
    // The single byte of a new ANSI text is its terminator.
    EXPECT_EQ(**ansi.fText.GetHandle(), 0);
    // The size follows the length exactly, with no spare room. For 300 characters that is 602
    // bytes in UTF-16 and 301 in the byte sets. At length 0 the UTF-16 text has 2 bytes, fewer
    // than the 4 it was made with.
    for (int32_t n : {0, 1, 7, 300}) {
        ASSERT_TRUE(uni.SetLength(n));
        ASSERT_TRUE(mac.SetLength(n));
        ASSERT_TRUE(ansi.SetLength(n));
        EXPECT_EQ(HandleSize(uni), (n + 1) * 2);
        EXPECT_EQ(HandleSize(mac), n + 1);
        EXPECT_EQ(HandleSize(ansi), n + 1);
    }
    // Clearing with true brings back the storage of a new text, which for UTF-16 and Mac is larger
    // than what a length of 0 needs.
    uni.ClearChars(true);
    mac.ClearChars(true);
    ansi.ClearChars(true);
    EXPECT_EQ(HandleSize(uni), 4);
    EXPECT_EQ(HandleSize(mac), 2);
    EXPECT_EQ(HandleSize(ansi), 1);
    EXPECT_EQ(uni.GetLength(), 0);
}

// A text whose handle cannot grow keeps its characters and reports the memory error.
TEST(TextKinds, GrowthFailureLeavesTheTextAsItWas) {
    std::string big(4000, 'x');
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // The casts give the branches a common type. VText* and VMacText* have none of their own,
        // so the expression would not compile without them.
        StringPtr s(kind == 0   ? static_cast<VString*>(new VText)
                    : kind == 1 ? static_cast<VString*>(new VMacText)
                                : new VAnsiText);
        ASSERT_TRUE(Set(*s, "keep"));
        // 256 bytes are left, too few for 4000 characters in any of the three sets.
        kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 256);
        EXPECT_FALSE(Append(*s, big.c_str()));
        // The answer says only that the append failed; the reason is kept by the memory manager.
        EXPECT_NE(gMemoryMgr->GetLastError(), 0);
        EXPECT_FALSE(s->SetLength(100000));
        EXPECT_NE(gMemoryMgr->GetLastError(), 0);
        VMacStr<255> source;
        source.AppendCString("replacement", kCharSetOwn, nullptr);
        // The limit goes before the text is read and extended again.
        kzplat::SetMemoryBudget(0);
        EXPECT_EQ(Chars(*s), "keep");
        EXPECT_EQ(UnitAfterEnd(*s), 0u);
        // A short append that works afterwards shows that the failed growth left the text usable
        // and not merely readable.
        EXPECT_TRUE(Append(*s, "!"));
        EXPECT_EQ(Chars(*s), "keep!");
    }
}

// FromString replaces the whole text, so it must have the new storage before it gives up the old
// characters. Clearing first would lose "old" when the 3000 units do not fit.
TEST(TextKinds, FromStringFailureLeavesTheTextAsItWas) {
    VText target;
    ASSERT_TRUE(Set(target, "old"));
    VText source;
    ASSERT_TRUE(Set(source, std::string(3000, 'n').c_str()));
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 256);
    EXPECT_FALSE(target.FromString(source));
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(Chars(target), "old");
}

// Caller buffers: wrapped as they are, never written past their maximum.
TEST(CallerBuffers, WrapWithoutChangingAndStayInside) {
    // Index 0 is the length, 1 to 8 are the characters, 9 is the terminator, and the guards start
    // at 10.
    UniChar uni[8 + 2 + 4] = {3, 'a', 'b', 'c', 0};
    for (int i = 10; i < 14; ++i)
        uni[i] = 0xBEEF;
    // Wrapping takes the length found in the first unit, so the 3 characters already there count
    // as the string's text.
    VStrInMem u(uni, 8);
    EXPECT_EQ(u.GetLength(), 3);
    EXPECT_EQ(Chars(u), "abc");
    EXPECT_TRUE(Append(u, "defghijklmnop"));
    EXPECT_EQ(Chars(u), "abcdefgh");
    // With all 8 places filled the terminator falls on index 9, the last unit that belongs to the
    // string.
    EXPECT_EQ(uni[9], 0);
    for (int i = 10; i < 14; ++i)
        EXPECT_EQ(uni[i], 0xBEEF);

    // The same layout in bytes: with a maximum of 4 the string owns indexes 0 to 5, and the guards
    // start at 6.
    uint8_t bytes[4 + 2 + 4] = {2, 'x', 'y', 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    VMacStrInMem m(bytes, 4);
    EXPECT_EQ(Chars(m), "xy");
    EXPECT_TRUE(m.AppendCString("zzzzzzzz", kCharSetMac, nullptr));
    // SetLength refuses a length over the maximum, where the append above clips and answers true.
    EXPECT_FALSE(m.SetLength(5));
    for (int i = 6; i < 10; ++i)
        EXPECT_EQ(bytes[i], 0xEE);
}

TEST(CallerBuffers, BadMaximumsAndLengthsAreTamed) {
    // A length unit beyond the maximum reads as the maximum; nothing is written on wrapping.
    uint8_t over[4 + 2] = {200, 'a', 'b', 'c', 'd', 0};
    VAnsiStrInMem a(over, 4);
    EXPECT_EQ(a.GetLength(), 4);
    // The length of 4 is worked out on reading; the caller's byte is not corrected.
    EXPECT_EQ(over[0], 200);
    // Position 5 is within the stored length of 200 but beyond the limited one of 4, and the
    // limited one decides.
    EXPECT_EQ(a.GetUniChar(5), 0);

    // Two bytes, for length and terminator, are all that a maximum of 0 needs.
    uint8_t small[2] = {0, 0};
    VMacStrInMem negative(small, -5);
    EXPECT_EQ(negative.GetMaxLength(), 0);
    EXPECT_TRUE(negative.AppendCString("abc", kCharSetOwn, nullptr));
    EXPECT_EQ(negative.GetLength(), 0);

    // The array has room for the largest string a length byte can describe: 1 + 255 + 1 bytes.
    static uint8_t huge[256 + 2];
    VMacStrInMem clamped(huge, 100000);
    EXPECT_EQ(clamped.GetMaxLength(), 255);
    UniChar wide[2] = {0, 0};
    // A length unit of 16 bits counts up to 65535. The array behind it is far smaller, which does
    // no harm here because only the maximum is asked for and nothing is written.
    EXPECT_EQ(VStrInMem(wide, 1 << 20).GetMaxLength(), 65535);

    // A null buffer forces the maximum to 0 whatever was passed. Appends then clip everything away
    // and answer true, so no write goes through the pointer.
    VStrInMem none(nullptr, 50);
    EXPECT_EQ(none.GetMaxLength(), 0);
    EXPECT_TRUE(Append(none, "abc"));
    EXPECT_EQ(none.GetLength(), 0);
    // Position 1 lies outside a string of length 0, so the call is ignored.
    none.SetUniChar(1, 'q');
    EXPECT_EQ(none.GetUniChar(1), 0);
    VMacStrInMem noBytes(nullptr, 50);
    EXPECT_TRUE(noBytes.AppendCString("abc", kCharSetOwn, nullptr));
    EXPECT_EQ(noBytes.GetLength(), 0);
}

// The caller-buffer layouts, byte for byte: length, characters, terminator.
TEST(CallerBuffers, GoldenLayout) {
    uint8_t bytes[8];
    // The filler makes every written byte visible: anything not still 0xAA has been touched.
    std::memset(bytes, 0xAA, sizeof bytes);
    bytes[0] = 0;
    // A maximum of 6 accounts for all 8 bytes. "Hi!" uses the length byte, 3 characters and the
    // terminator, and the 3 bytes behind them must keep the filler.
    VAnsiStrInMem a(bytes, 6);
    ASSERT_TRUE(a.AppendCString("Hi!", kCharSetAnsi, nullptr));
    const uint8_t expectedBytes[8] = {0x03, 0x48, 0x69, 0x21, 0x00, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(bytes, expectedBytes, sizeof bytes), 0);

    UniChar units[6];
    for (UniChar& u : units)
        u = 0xAAAA;
    units[0] = 0;
    VStrInMem u(units, 4);
    const UniChar hi[] = {0x48, 0x2202, 0};
    ASSERT_TRUE(u.AppendUniCString(hi));
    // The values are compared as whole units, so the expectation does not depend on the byte order
    // of the machine.
    const UniChar expectedUnits[6] = {0x0002, 0x0048, 0x2202, 0x0000, 0xAAAA, 0xAAAA};
    EXPECT_EQ(std::memcmp(units, expectedUnits, sizeof units), 0);

    // Read back through a second wrapper.
    VStrInMem again(units, 4);
    EXPECT_EQ(again.GetLength(), 2);
    EXPECT_EQ(again.GetUniChar(2), 0x2202);
}

// The null flag and the characters are separate state. Setting the flag empties the string, but a
// later append stores characters and leaves the flag set, so a null string can have a length above
// 0.
TEST(NullState, SetNullEmptiesAndClearRestores) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        StringPtr s(c.make());
        ASSERT_TRUE(Set(*s, "abc"));
        s->SetNull(true, kCurrentElement);
        EXPECT_TRUE(s->IsNull(kCurrentElement));
        EXPECT_EQ(s->GetLength(), 0);
        // Appends and edits leave the flag alone.
        EXPECT_TRUE(Append(*s, "x"));
        EXPECT_TRUE(s->IsNull(kCurrentElement));
        s->Clear(kCurrentElement);
        EXPECT_FALSE(s->IsNull(kCurrentElement));
        EXPECT_EQ(s->GetLength(), 0);

        StringPtr nullSource(c.make());
        nullSource->SetNull(true, kCurrentElement);
        ASSERT_TRUE(Set(*s, "abc"));
        // FromString takes over the source's null state along with its empty text, so "abc" is
        // gone.
        EXPECT_TRUE(s->FromString(*nullSource));
        EXPECT_TRUE(s->IsNull(kCurrentElement));
        EXPECT_EQ(s->GetLength(), 0);
        // The call has to stand on the left of the or: it must run for byte strings too, since the
        // next check expects the flag to be cleared. Only its answer is excused for them, as they
        // cannot take a UTF-16 unit without a converter.
        EXPECT_TRUE(s->FromUniChar('z') || !s->IsUnicode());
        EXPECT_FALSE(s->IsNull(kCurrentElement));
    }
}

TEST(Copying, FromStringBetweenKindsOfTheSameSet) {
    for (const KindCase& to : kKinds) {
        for (const KindCase& from : kKinds) {
            if (to.charSet != from.charSet) continue;
            SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
            StringPtr source(from.make());
            StringPtr target(to.make());
            ASSERT_TRUE(Set(*source, "copy"));
            // The old text is longer than the new one where the maximum allows, so a copy that
            // failed to reset the length would show.
            ASSERT_TRUE(Set(*target, "previous text"));
            target->SetNull(true, kCurrentElement);
            EXPECT_TRUE(target->FromString(*source));
            EXPECT_FALSE(target->IsNull(kCurrentElement));
            // The smallest maximum in the table is 4, so "copy" fits every target. The append that
            // follows then adds nothing to VMacStr<4> and exactly fills VStr<8>.
            std::string expected = std::string("copy").substr(0, to.maxLength);
            EXPECT_EQ(Chars(*target), expected);
            EXPECT_EQ(UnitAfterEnd(*target), 0u);
            EXPECT_TRUE(target->AppendString(*source));
            EXPECT_EQ(Chars(*target), (expected + "copy").substr(0, to.maxLength));
        }
    }
}

// The target must not be cleared until it is known that the copy can be made; otherwise a refused
// FromString would leave it empty.
TEST(Copying, AcrossSetsNeedsAConverterAndChangesNothing) {
    VStr<31> uni;
    VMacStr<31> mac;
    VAnsiText ansi;
    ASSERT_TRUE(Set(uni, "u"));
    ASSERT_TRUE(Set(mac, "m"));
    ASSERT_TRUE(Set(ansi, "a"));
    EXPECT_FALSE(uni.FromString(mac));
    EXPECT_FALSE(mac.FromString(ansi));
    EXPECT_FALSE(ansi.AppendString(uni));
    EXPECT_EQ(Chars(uni), "u");
    EXPECT_EQ(Chars(mac), "m");
    EXPECT_EQ(Chars(ansi), "a");
}

TEST(Copying, StopsAtAZeroUnitInside) {
    VText source;
    ASSERT_TRUE(Set(source, "abcdef"));
    // A zero can be stored inside the length, and the source still counts 6 characters. The copy
    // ends at the zero, so only "ab" arrives.
    source.SetUniChar(3, 0);
    VText target;
    EXPECT_TRUE(target.FromString(source));
    EXPECT_EQ(Chars(target), "ab");
    VMacText macSource;
    ASSERT_TRUE(Set(macSource, "abc"));
    // The buffer pointer can be written through. Index 1 is the second character, so one character
    // is left in front of the zero.
    static_cast<uint8_t*>(macSource.LockBuffer())[1] = 0;
    macSource.UnlockBuffer();
    VMacStr<8> mac;
    EXPECT_TRUE(mac.FromString(macSource));
    EXPECT_EQ(Chars(mac), "a");
}

// Copying a string onto itself, or onto a clone that shares its buffer, keeps it.
TEST(Copying, SelfAndSharedBufferCopies) {
    // Growing a handle can move its block, and with it the characters that the text is copying
    // from itself. Scrambling stays on for the whole test.
    kzplat::SetHeapScramble(true);
    VText text;
    ASSERT_TRUE(Set(text, "self"));
    EXPECT_TRUE(text.FromString(text));
    EXPECT_EQ(Chars(text), "self");
    EXPECT_TRUE(text.AppendString(text));
    EXPECT_EQ(Chars(text), "selfself");
    // This pointer aims into the text's own characters. The append has to grow the text first, so
    // the source must still be found if the block moves: "selfself" is doubled to 16 characters.
    const void* own = text.LockBuffer();
    text.UnlockBuffer();
    EXPECT_TRUE(text.AppendUniCString(static_cast<const UniChar*>(own)));
    EXPECT_EQ(Chars(text), "selfselfselfself");

    VMacText macText;
    ASSERT_TRUE(Set(macText, "ab"));
    EXPECT_TRUE(macText.AppendString(macText));
    EXPECT_EQ(Chars(macText), "abab");

    uint8_t bytes[10 + 2] = {0};
    VMacStrInMem original(bytes, 10);
    ASSERT_TRUE(Set(original, "shared"));
    std::unique_ptr<VValue> clone(original.Clone());
    auto* sharing = static_cast<VString*>(clone.get());
    // Source and target are different objects over one buffer, so emptying the target first would
    // empty the source as well.
    EXPECT_TRUE(sharing->FromString(original));
    EXPECT_EQ(Chars(original), "shared");
    EXPECT_TRUE(sharing->AppendString(original));
    // 6 of the 10 places are taken, so 4 more characters fit: "shared" + "shar". The original
    // shows them because the length unit is shared too.
    EXPECT_EQ(Chars(original), "sharedshar");
    kzplat::SetHeapScramble(false);
}

TEST(Copying, CloneOfEachKind) {
    // A caller-buffer clone shares the characters.
    UniChar units[31 + 2] = {0};
    VStrInMem inMem(units, 31);
    ASSERT_TRUE(Set(inMem, "one"));
    std::unique_ptr<VValue> inMemClone(inMem.Clone());
    auto& shared = static_cast<VString&>(*inMemClone);
    EXPECT_EQ(shared.GetStringKind(), StringKind::UniBuffer);
    EXPECT_EQ(shared.GetMaxLength(), 31);
    // The clone sees the new characters and also the new length, since both are in the caller's
    // buffer.
    ASSERT_TRUE(Append(inMem, "two"));
    EXPECT_EQ(Chars(shared), "onetwo");

    // Fixed and text clones are independent, and copy the null flag only for fixed kinds.
    struct Case {
        const char* name;
        std::function<VString*()> make;
        // True for texts, whose clones come back not null even when the text they were made from
        // is null.
        bool text;
    };
    const Case cases[] = {
        {"VStr<31>", [] { return new VStr<31>; }, false},
        {"VMacStr<40>", [] { return new VMacStr<40>; }, false},
        {"VAnsiStr<255>", [] { return new VAnsiStr<255>; }, false},
        {"VText", [] { return new VText; }, true},
        {"VMacText", [] { return new VMacText; }, true},
        {"VAnsiText", [] { return new VAnsiText; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringPtr s(c.make());
        ASSERT_TRUE(Set(*s, "one"));
        std::unique_ptr<VValue> cloned(s->Clone());
        ASSERT_TRUE(cloned);
        // Clone answers a VValue, so it has to be cast back before the string methods can be used.
        auto& copy = static_cast<VString&>(*cloned);
        EXPECT_EQ(copy.GetStringKind(), s->GetStringKind());
        EXPECT_EQ(copy.GetMaxLength(), s->GetMaxLength());
        ASSERT_TRUE(Append(*s, "two"));
        // The original was extended after cloning, so a clone sharing its storage would read
        // "onetwo".
        EXPECT_EQ(Chars(copy), "one");
        s->SetNull(true, kCurrentElement);
        std::unique_ptr<VValue> nullClone(s->Clone());
        EXPECT_EQ(nullClone->IsNull(kCurrentElement), !c.text);
    }

    // A path clones as a plain text.
    VTextPath path;
    ASSERT_TRUE(Set(path, "Disk:a"));
    std::unique_ptr<VValue> pathClone(path.Clone());
    // The clone is a VText and not a VTextPath, so code that needs a path must not rely on Clone
    // to keep the type.
    EXPECT_EQ(dynamic_cast<VTextPath*>(pathClone.get()), nullptr);
    ASSERT_NE(dynamic_cast<VText*>(pathClone.get()), nullptr);
    EXPECT_EQ(Chars(static_cast<VText&>(*pathClone)), "Disk:a");
}

TEST(Copying, ConstructorsAndAssignment) {
    VMacStr<255> source;
    ASSERT_TRUE(Set(source, "seed"));
    // The source is a fixed string and the new one a text; both are Mac strings, so no conversion
    // is needed.
    VMacText fromString(source);
    EXPECT_EQ(Chars(fromString), "seed");
    VMacText copied(fromString);
    EXPECT_EQ(Chars(copied), "seed");

    VStr<8> a;
    ASSERT_TRUE(Set(a, "fixed"));
    VStr<8> b(a);
    // Changing a after the copy shows that b has characters of its own. The later assignment must
    // then replace them.
    ASSERT_TRUE(Append(a, "!"));
    EXPECT_EQ(Chars(b), "fixed");
    b = a;
    EXPECT_EQ(Chars(b), "fixed!");

    // Assignment of texts takes the characters and leaves the null flag alone.
    VText t1;
    VText t2;
    ASSERT_TRUE(Set(t1, "first"));
    t2.SetNull(true, kCurrentElement);
    // Assignment differs here from FromString, which would also have taken over the source's null
    // state and cleared the flag.
    t2 = t1;
    EXPECT_EQ(Chars(t2), "first");
    EXPECT_TRUE(t2.IsNull(kCurrentElement));
    ASSERT_TRUE(Append(t1, "+"));
    EXPECT_EQ(Chars(t2), "first");
}

TEST(TextKinds, NotOwnedFlag) {
    ProbeText<VText> t;
    ProbeText<VText> source;
    ASSERT_TRUE(Set(source, "new"));
    ASSERT_TRUE(Set(t, "old"));
    // Kept so that the handle can still be asked about once the text has let go of it.
    Handle original = t.fText.GetHandle();

    // An owned handle goes when the text takes another.
    t = source;
    EXPECT_FALSE(kzplat::IsLiveHandle(original));
    EXPECT_FALSE(t.fText.IsNotOwned());

    // A handle that is not owned stays with its owner, across assignment and destruction.
    Handle kept = t.fText.GetHandle();
    // From here on the text may use the handle but must not dispose of it. Assignment gives the
    // text a new handle of its own, so the flag has to be cleared again, or that one would never
    // be freed.
    t.fText.SetNotOwned(true);
    t = source;
    EXPECT_TRUE(kzplat::IsLiveHandle(kept));
    EXPECT_FALSE(t.fText.IsNotOwned());
    EXPECT_EQ(Chars(t), "new");
    {
        ProbeText<VMacText> borrowed;
        ASSERT_TRUE(Set(borrowed, "x"));
        // The test becomes the owner of this handle and disposes of it after the text is gone.
        Handle theirs = borrowed.fText.GetHandle();
        borrowed.fText.SetNotOwned(true);
        // The destructor is called by hand to see what it does to the handle while the test can
        // still check it.
        borrowed.~ProbeText<VMacText>();
        EXPECT_TRUE(kzplat::IsLiveHandle(theirs));
        ::DisposeHandle(theirs);
        // A new object is built in the same place because the destructor runs again at the end of
        // the block and needs a live object.
        new (&borrowed) ProbeText<VMacText>;
    }
    ::DisposeHandle(kept);
}

TEST(TextKinds, FailedAssignmentKeepsTheText) {
    VAnsiText source;
    ASSERT_TRUE(Set(source, std::string(5000, 's').c_str()));
    VAnsiText t;
    ASSERT_TRUE(Set(t, "mine"));
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 256);
    // Assignment gives no answer, so a failure shows only in the text having kept its old
    // characters.
    t = source;
    std::unique_ptr<VValue> clone(source.Clone());
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(Chars(t), "mine");
    // A clone that cannot get its memory is null and not an empty string, so callers have to test
    // for it.
    EXPECT_EQ(clone, nullptr);
}

TEST(Appending, ByteSetsAreCopiedOnlyWithinTheirSet) {
    struct Case {
        CharSetCode set;
        bool mac;   // answer of a Mac string
        bool ansiP; // answer of an ANSI string, length-byte string and single byte
        bool ansiC; // answer of an ANSI string, zero-terminated string
    };
    // A Mac string takes its own set and Mac only. An ANSI string refuses Mac bytes in every form
    // and UTF-8 only as a zero-terminated string; other codes, even 9, are taken as they are.
    const Case cases[] = {
        {kCharSetOwn, true, true, true},      {kCharSetMac, true, false, false},
        {kCharSetAnsi, false, true, true},    {kCharSetUtf8, false, true, false},
        {kCharSetUnicode, false, true, true}, {static_cast<CharSetCode>(9), false, true, true},
    };
    // The first byte is the length, and no terminator follows.
    const uint8_t pascal[] = {2, 'p', 'q'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        VMacStr<31> mac;
        VAnsiText ansi;
        EXPECT_EQ(mac.AppendPString(pascal, c.set), c.mac);
        EXPECT_EQ(mac.AppendCString("c", c.set, nullptr), c.mac);
        EXPECT_EQ(mac.AppendChar('h', c.set), c.mac);
        EXPECT_EQ(Chars(mac), c.mac ? "pqch" : "");
        EXPECT_EQ(ansi.AppendPString(pascal, c.set), c.ansiP);
        EXPECT_EQ(ansi.AppendCString("c", c.set, nullptr), c.ansiC);
        EXPECT_EQ(ansi.AppendChar('h', c.set), c.ansiP);
        // The three appends are judged one by one, so for UTF-8 the middle one drops out and the
        // text is "pqh".
        EXPECT_EQ(Chars(ansi),
                  std::string(c.ansiP ? "pq" : "") + (c.ansiC ? "c" : "") + (c.ansiP ? "h" : ""));
        // UTF-16 strings take bytes only through a converter.
        VStr<31> uni;
        EXPECT_FALSE(uni.AppendPString(pascal, c.set));
        EXPECT_FALSE(uni.AppendCString("c", c.set, nullptr));
        EXPECT_FALSE(uni.AppendChar('h', c.set));
        EXPECT_EQ(uni.GetLength(), 0);
    }
}

TEST(Appending, UnitsAndNullPointers) {
    VText t;
    // The first unit counts the 3 characters behind it.
    const UniChar pstr[] = {3, 'a', 0x00E9, 'c'};
    EXPECT_TRUE(t.AppendUniPString(pstr));
    EXPECT_TRUE(t.AppendUniChar(0x3042));
    EXPECT_EQ(t.GetLength(), 4);
    EXPECT_EQ(t.GetUniChar(2), 0x00E9);
    EXPECT_EQ(t.GetUniChar(4), 0x3042);
    const UniChar empty[] = {0};
    EXPECT_TRUE(t.AppendUniPString(empty));
    // A null pointer counts as nothing to add and answers true. That holds even for the byte
    // appends below, which a UTF-16 string would refuse for real text.
    EXPECT_TRUE(t.AppendUniCString(nullptr));
    EXPECT_TRUE(t.AppendUniPString(nullptr));
    EXPECT_TRUE(t.AppendPString(nullptr, kCharSetMac));
    EXPECT_TRUE(t.AppendCString(nullptr, kCharSetMac, nullptr));
    EXPECT_EQ(t.GetLength(), 4);

    VMacText m;
    EXPECT_TRUE(m.AppendCString(nullptr, kCharSetMac, nullptr));
    EXPECT_TRUE(m.AppendPString(nullptr, kCharSetMac));
    EXPECT_TRUE(m.AppendUniCString(nullptr));
    // UTF-16 reaches byte strings only through a converter.
    EXPECT_FALSE(m.AppendUniChar('a'));
    const UniChar cstr[] = {'a', 0x00E9, 0};
    // The "a" is not stored either: the refusal covers the whole string, so the length stays 0.
    EXPECT_FALSE(m.AppendUniCString(cstr));
    EXPECT_EQ(m.GetLength(), 0);

    VMacStr<8> c;
    EXPECT_TRUE(c.SetToCharacter('Q', kCharSetMac));
    EXPECT_EQ(Chars(c), "Q");
    VStr<8> u;
    ASSERT_TRUE(Set(u, "zz"));
    // The character replaces the whole text and is not added to "zz".
    EXPECT_TRUE(u.FromUniChar('R'));
    EXPECT_EQ(Chars(u), "R");
}

TEST(Reading, ByCharacterInsideTheLengthOnly) {
    for (const KindCase& c : kKinds) {
        if (c.charSet != kCharSetUnicode) continue;
        SCOPED_TRACE(c.name);
        StringPtr s(c.make());
        ASSERT_TRUE(Set(*s, "xyz"));
        // Positions count from 1, and any position outside the text reads as 0. A caller cannot
        // tell this from a zero unit stored inside the text.
        const struct {
            int32_t position;
            UniChar unit;
        } reads[] = {{-1, 0}, {0, 0}, {1, 'x'}, {3, 'z'}, {4, 0}, {0x7FFFFFFF, 0}};
        for (const auto& r : reads)
            EXPECT_EQ(s->GetUniChar(r.position), r.unit) << r.position;
        // Position 4 is the important one: the terminator stands there, and a write would leave
        // the string without its end.
        for (int32_t p : {-5, 0, 4, 9}) {
            s->SetUniChar(p, 'Q');
            EXPECT_EQ(Chars(*s), "xyz");
            EXPECT_EQ(UnitAfterEnd(*s), 0u);
        }
        s->SetUniChar(2, 0x2603);
        EXPECT_EQ(s->GetUniChar(2), 0x2603);
    }
}

// Reports its own destruction through a counter that outlives it, so the test can see when the
// last reference goes.
class CountedThing : public IRefCountable {
public:
    ~CountedThing() override { ++*destroyed; }
    // Must be set before the last Release, because the destructor writes through it without a
    // test.
    int* destroyed = nullptr;
};

// The creator holds the first reference and the text adds a second. Neither the clone nor the copy
// takes the manager over, so the count stays at 2 while they exist.
TEST(Manager, RetainedUntilDestructionAndNeverCopied) {
    int destroyed = 0;
    auto* mgr = new CountedThing;
    mgr->destroyed = &destroyed;
    {
        ProbeText<VText> t;
        t.SetIntlMgrRef(mgr);
        EXPECT_EQ(mgr->GetRefCount(), 2);
        std::unique_ptr<VValue> clone(t.Clone());
        VText copy(t);
        EXPECT_EQ(mgr->GetRefCount(), 2);
        // Setting the manager it already has must leave the count as it is; retaining without
        // releasing would make it 3.
        t.SetIntlMgrRef(mgr);
        EXPECT_EQ(mgr->GetRefCount(), 2);
    }
    EXPECT_EQ(mgr->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    // This gives up the creator's reference, the last one, so mgr must not be used afterwards.
    mgr->Release();
    EXPECT_EQ(destroyed, 1);
}

// Single-byte text: every byte ends a character.
TEST(ByteBoundary, SingleByteClip) {
    const uint8_t text[] = {0x81, 0x40, 'a', 0x9F, 0xFC};
    const struct {
        const uint8_t* bytes;
        int32_t count;
        int32_t limit;
        int32_t expected;
    } cases[] = {
        {text, 5, 10, 5}, {text, 5, 5, 5},  {text, 5, 1, 1},    {text, 5, 4, 4}, {text, 5, 0, 0},
        {text, 5, -3, 0}, {text, -1, 5, 0}, {nullptr, 5, 5, 0}, {text, 0, 5, 0}, {text, 3, 2, 2},
    };
    // With null as the first argument the answer is the smaller of count and limit. A negative
    // count or limit, or null bytes, gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(ClipByteTextToCharBoundary(nullptr, c.bytes, c.count, c.limit), c.expected);
}

// Overrides only what the protocol leaves pure.
class PlainValue : public VValueSingle {
public:
    VValue* Clone() const override { return new PlainValue; }
    bool IsComparable() const override { return false; }
    VValueKind GetValueKind() const override { return VValueKind::Long; }
    int32_t CompareTo(const VValue*, bool, int32_t) const override { return kCompareNotComparable; }
};

TEST(ValueProtocol, FormattedStringDefaultClearsTheTarget) {
    PlainValue value;
    VStr<31> target;
    ASSERT_TRUE(Set(target, "stale"));
    target.SetNull(true, kCurrentElement);
    // SetNull emptied the string, so the text is stored a second time. The call then has to remove
    // the characters as well as leave the string not null.
    ASSERT_TRUE(Set(target, "stale"));
    value.GetFormattedString(&target, nullptr, kCurrentElement);
    EXPECT_EQ(target.GetLength(), 0);
    EXPECT_FALSE(target.IsNull(kCurrentElement));
    // There is no target to clear here, and the call must simply return.
    value.GetFormattedString(nullptr, nullptr, kCurrentElement);
}

} // namespace
