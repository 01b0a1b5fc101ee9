// The strings' conversions and order through the real international managers and tables.
#include <gtest/gtest.h>
#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using kzcharset::CharsetTest;
using kztest::Bytes;
using Units = std::vector<UniChar>;

// The manager handed out by MgrForLanguage. It stays null except in the test that sets it, and
// TearDown clears it because a static outlives the fixture.
VIntlMgr* sLanguageMgr = nullptr;
int32_t sAskedLanguage = 0;

// Notes the language asked for and returns the manager with an added reference, which the string
// that asked gives up when it is destroyed. Without the Retain that release would take away a
// reference belonging to someone else.
VIntlMgr* MgrForLanguage(int32_t languageId) {
    sAskedLanguage = languageId;
    if (sLanguageMgr) sLanguageMgr->Retain();
    return sLanguageMgr;
}

class StringConversionTest : public CharsetTest {
protected:
    // The base class is set up first, then the western manager becomes the default that strings
    // without a language of their own convert and compare with.
    void SetUp() override {
        CharsetTest::SetUp();
        fWestern = Manager(ConverterFromResources(0), 1033);
        gDefaultIntlMgr = fWestern;
        SetStringServices(&fServices);
    }
    void TearDown() override {
        // fServices is a member of the fixture, so the global pointer to it must be withdrawn
        // before the fixture is destroyed.
        SetStringServices(nullptr);
        sLanguageMgr = nullptr;
        CharsetTest::TearDown();
    }
    VIntlMgr* Japanese() {
        return Manager(ConverterFromImage(1, kzcharset::LoadHexFixture("ucvt-kind2.hex")), 1041);
    }

    VIntlMgr* fWestern = nullptr;
    VIntlStringServices fServices{MgrForLanguage};
};

// Reads any kind of string as UTF-16. The buffer has one unit more than the length for the
// terminator, which is then dropped so that results compare directly with lists of characters.
Units UnitsOf(VString& s) {
    Units out(static_cast<size_t>(s.GetLength()) + 1);
    s.ToUniCString(out.data(), static_cast<int32_t>(out.size()));
    out.pop_back();
    return out;
}

// Copies the stored bytes without conversion. GetLength counts characters of the string's own
// unit, so this fits only the byte strings; for a Unicode string it would copy half of the data.
// Each LockBuffer is paired with an UnlockBuffer, even when there is nothing to copy.
Bytes BytesOf(VString& s) {
    Bytes out(static_cast<size_t>(s.GetLength()));
    auto* chars = static_cast<const uint8_t*>(s.LockBuffer());
    if (chars && !out.empty()) std::memcpy(out.data(), chars, out.size());
    s.UnlockBuffer();
    return out;
}

std::string CString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// A label for failure messages and a factory, so that one test body can run over every string
// class. The caller owns the new string.
struct Kind {
    const char* name;
    std::function<VString*()> make;
};
const Kind kKinds[] = {
    {"VStr", [] { return new VStr<255>; }},         {"VText", [] { return new VText; }},
    {"VMacStr", [] { return new VMacStr<255>; }},   {"VMacText", [] { return new VMacText; }},
    {"VAnsiStr", [] { return new VAnsiStr<255>; }}, {"VAnsiText", [] { return new VAnsiText; }},
};

// The same text in the three sets: e acute, the euro sign, 'a'.
const Bytes kMac = {0x8E, 0xDB, 'a'};
const Bytes kAnsi = {0xE9, 0x80, 'a'};
// Six bytes for three characters: two for the accent, three for the euro sign and one for 'a'.
// Code that confuses byte counts with character counts therefore fails on this text.
const Bytes kUtf8 = {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 'a'};
const Units kUni = {0x00E9, 0x20AC, 'a'};

TEST_F(StringConversionTest, EveryKindTakesEverySet) {
    struct Source {
        const Bytes& bytes;
        CharSetCode set;
    };
    const Source sources[] = {{kMac, kCharSetMac}, {kAnsi, kCharSetAnsi}, {kUtf8, kCharSetUtf8}};
    for (const Kind& k : kKinds) {
        for (const Source& src : sources) {
            SCOPED_TRACE(testing::Message() << k.name << " from set " << src.set);
            std::unique_ptr<VString> s(k.make());
            // The string starts as null so that the check after FromCString proves that taking
            // text also clears the null state.
            s->SetNull(true, -1);
            ASSERT_TRUE(s->FromCString(CString(src.bytes).c_str(), src.set));
            EXPECT_FALSE(s->IsNull(-1));
            EXPECT_EQ(UnitsOf(*s), kUni);
            // Strings that store bytes must hold them in their own set, whichever set the source
            // used. The Unicode kinds are checked through UnitsOf alone.
            if (s->IsMac()) {
                EXPECT_EQ(BytesOf(*s), kMac);
            }
            if (s->IsAnsi()) {
                EXPECT_EQ(BytesOf(*s), kAnsi);
            }
            // Length-byte strings of the byte sets (UTF-8 is taken as ANSI there).
            if (src.set != kCharSetUtf8) {
                // Puts the length in front of the characters, as a Pascal string needs: kMac
                // becomes 3, 0x8E, 0xDB, 'a'.
                Bytes pstr = {static_cast<uint8_t>(src.bytes.size())};
                pstr.insert(pstr.end(), src.bytes.begin(), src.bytes.end());
                ASSERT_TRUE(s->FromPString(pstr.data(), src.set));
                EXPECT_EQ(UnitsOf(*s), kUni);
            }
            ASSERT_TRUE(s->SetFromBlock(src.bytes.data(), 0, static_cast<int32_t>(src.bytes.size()),
                                        src.set, nullptr));
            EXPECT_EQ(UnitsOf(*s), kUni);
        }
    }
}

TEST_F(StringConversionTest, EveryKindWritesEverySet) {
    struct Target {
        CharSetCode set;
        const Bytes& bytes;
    };
    const Target targets[] = {{kCharSetMac, kMac}, {kCharSetAnsi, kAnsi}, {kCharSetUtf8, kUtf8}};
    for (const Kind& k : kKinds) {
        std::unique_ptr<VString> s(k.make());
        // kUni has no terminator, and FromUniCString reads up to one, so a copy is ended with
        // zero.
        Units source = kUni;
        source.push_back(0);
        ASSERT_TRUE(s->FromUniCString(source.data()));
        for (const Target& t : targets) {
            SCOPED_TRACE(testing::Message() << k.name << " to set " << t.set);
            char c[32];
            // The nonzero filling makes a missing terminator visible: the text read back would run
            // on into it.
            std::memset(c, 0x55, sizeof c);
            s->ToCString(c, sizeof c, t.set, nullptr);
            EXPECT_EQ(std::string(c), CString(t.bytes));
            uint8_t block[32];
            EXPECT_EQ(s->ToBlock(block, sizeof block, t.set), static_cast<int32_t>(t.bytes.size()));
            EXPECT_EQ(Bytes(block, block + t.bytes.size()), t.bytes);
            if (t.set != kCharSetUtf8) {
                // UTF-8 is left out for length-byte strings here, as it is on the reading side.
                uint8_t p[32];
                s->ToPString(p, 31, t.set);
                EXPECT_EQ(Bytes(p + 1, p + 1 + p[0]), t.bytes);
            }
        }
        UniChar u[8];
        s->ToUniPString(u, 7);
        // The first unit of a Unicode Pascal string is its length in units, so the text begins at
        // index 1.
        EXPECT_EQ(Units(u + 1, u + 1 + u[0]), kUni);
        UniChar block[8] = {};
        // The second argument is the index at which writing starts, so the three units land in
        // elements 1 to 3. The result counts units, not bytes.
        EXPECT_EQ(s->ToUniBlock(block, 1, 7, nullptr), 3);
        EXPECT_EQ(Units(block + 1, block + 4), kUni);
    }
}

// Covers how many characters ToPString keeps for a given maximum. Text copied in its own set fills
// the maximum, up to the 255 a length byte can express. Converted text stops one short of it: a
// maximum of 10 gives 9 characters, and 255 gives 254. Zero and negative maximums give an empty
// string.
TEST_F(StringConversionTest, OutputClipsToTheGivenSize) {
    VText uni;
    VMacText mac;
    // With 300 characters the source is longer than every limit in the table, so each result comes
    // from the clipping and not from the end of the text.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(uni.AppendUniChar('x'));
        ASSERT_TRUE(mac.AppendChar('x', kCharSetMac));
    }
    struct Case {
        const char* name;
        const VString& s;
        int32_t max;
        CharSetCode set;
        int32_t written;
    };
    const Case cases[] = {
        {"converted", uni, 255, kCharSetMac, 254}, {"own set", mac, 255, kCharSetMac, 255},
        {"over 255", mac, 256, kCharSetMac, 255},  {"to ANSI", mac, 10, kCharSetAnsi, 9},
        {"raw units", uni, 9, kCharSetUnicode, 8}, {"none", mac, 0, kCharSetAnsi, 0},
        {"negative", uni, -4, kCharSetMac, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t buffer[300];
        std::memset(buffer, 0xEE, sizeof buffer);
        c.s.ToPString(buffer, c.max, c.set);
        EXPECT_EQ(buffer[0], c.written);
        // The last index that may be written: the length byte is at 0 and the characters follow
        // it. For a maximum of 10 the bytes from 11 on must still hold 0xEE, and for 256 the limit
        // is 255.
        const int32_t limit = c.max < 0 ? 0 : (c.max > 255 ? 255 : c.max);
        for (int32_t i = limit + 1; i < 300; ++i)
            ASSERT_EQ(buffer[i], 0xEE) << i;
    }
    // A size of one leaves room for the terminator alone, and the second byte must stay as it was.
    char one[2] = {'q', 'q'};
    uni.ToCString(one, 1, kCharSetMac, nullptr);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], 'q');
    // A UTF-8 sequence that does not fit whole is left out.
    VStr<8> accent;
    const UniChar e[] = {'a', 0x00E9, 0};
    ASSERT_TRUE(accent.FromUniCString(e));
    // The whole text needs four bytes: 'a', two for the accent and the terminator. In three bytes
    // the accent would lose its second half, so only "a" and its terminator are written and the
    // last byte is untouched.
    char utf8[3] = {'q', 'q', 'q'};
    accent.ToCString(utf8, 3, kCharSetUtf8, nullptr);
    EXPECT_STREQ(utf8, "a");
    EXPECT_EQ(utf8[2], 'q');
}

TEST_F(StringConversionTest, DoubleByteTextIsNeverSplit) {
    // Which bytes begin a pair is known from the manager's tables, so the Japanese one has to be
    // the default before any text is cut.
    gDefaultIntlMgr = Japanese();
    // Five bytes, three characters: a pair, a single byte and another pair. A cut after four bytes
    // would split the last pair, so the text must shrink to three.
    const Bytes text = {0x88, 0x9F, 'A', 0x88, 0x9F};
    struct Case {
        const char* name;
        std::function<int32_t(const VString&)> write;
        int32_t kept;
    };
    const Case cases[] = {
        {"C string",
         [](const VString& s) {
             char b[8];
             // Of the five bytes one goes to the terminator. The remaining four end inside the
             // last pair, hence three are kept.
             s.ToCString(b, 5, kCharSetMac, nullptr);
             return CStringLength(b);
         },
         3},
        {"P string",
         [](const VString& s) {
             uint8_t b[8];
             // Here the maximum counts characters only, so 4 is the room for text, and again three
             // bytes remain.
             s.ToPString(b, 4, kCharSetMac);
             return int32_t{b[0]};
         },
         3},
        {"block",
         [](const VString& s) {
             uint8_t b[8];
             // Two bytes hold the first pair exactly, so nothing more is dropped.
             return s.ToBlock(b, 2, kCharSetMac);
         },
         2},
        {"ANSI from Mac",
         [](const VString& s) {
             char b[8];
             s.ToCString(b, 5, kCharSetAnsi, nullptr);
             return CStringLength(b);
         },
         3},
    };
    VMacText mac;
    ASSERT_TRUE(mac.SetFromBlock(text.data(), 0, 5, kCharSetMac, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(mac), c.kept);
    }
    // A string's own capacity obeys the same rule: four bytes of room keep three, whether the
    // source is given as Mac or ANSI text.
    VMacStr<4> small;
    ASSERT_TRUE(small.SetFromBlock(text.data(), 0, 5, kCharSetMac, nullptr));
    EXPECT_EQ(small.GetLength(), 3);
    ASSERT_TRUE(small.SetFromBlock(text.data(), 0, 5, kCharSetAnsi, nullptr));
    EXPECT_EQ(small.GetLength(), 3);
    uint8_t pbuf[8];
    // The size of 5 includes the length byte, which leaves four for text. The literal is split
    // before the 'A' because that is also a hex digit and would be read as part of the escape.
    CopyPStringToBuffer(reinterpret_cast<const uint8_t*>("\x05\x88\x9F"
                                                         "A\x88\x9F"),
                        pbuf, 5);
    EXPECT_EQ(pbuf[0], 3);
    const char* rest = CopyCStringToPBuffer("\x88\x9F"
                                            "A\x88\x9F",
                                            pbuf, 5);
    EXPECT_EQ(pbuf[0], 3);
    // The returned pointer is at the first byte not copied, here the start of the last pair, so a
    // caller can go on from there without losing half a character.
    EXPECT_EQ(static_cast<uint8_t>(*rest), 0x88);
}

// "@" at the end of the second string matches the rest of the first, so "secret" equals "sec@" in
// Compare. CompareWithIntl and CompareLiteral treat it as an ordinary character, and "abc" then
// sorts after "ab@". The option makes case count: "ABC" equals "abc" without it and sorts before
// it with it, and "AB@" no longer matches "abc". An empty string is not matched by "@" and sorts
// before it.
TEST_F(StringConversionTest, WildcardAndStrictComparison) {
    struct Case {
        const char* a;
        const char* b;
        bool option;
        int32_t compare;  // Compare: the wildcard applies
        int32_t withIntl; // CompareWithIntl
        int32_t literal;  // CompareLiteral
    };
    const Case cases[] = {
        {"abc", "ab@", false, 0, 1, 1},     {"abc", "AB@", false, 0, 1, 1},
        {"abc", "AB@", true, 1, 1, 1},      {"a", "ab@", false, -1, -1, -1},
        {"ABC", "abc", false, 0, 0, 0},     {"ABC", "abc", true, -1, -1, -1},
        {"secret", "sec@", false, 0, 1, 1}, {"abd", "abc", false, 1, 1, 1},
        {"", "@", false, -1, -1, -1},       {"ab@", "ab@", true, 0, 0, 0},
    };
    // Every kind is compared with every other and with itself, since the two sides may store their
    // text in different sets.
    for (const Kind& ka : kKinds) {
        for (const Kind& kb : kKinds) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << ka.name << " " << c.a << " / " << kb.name << " "
                                                << c.b << " option " << c.option);
                std::unique_ptr<VString> a(ka.make());
                std::unique_ptr<VString> b(kb.make());
                ASSERT_TRUE(a->FromMacCString(c.a));
                ASSERT_TRUE(b->FromMacCString(c.b));
                EXPECT_EQ(a->Compare(*b, c.option), c.compare);
                EXPECT_EQ(a->CompareWithIntl(*b, c.option), c.withIntl);
                // CompareWithIntl leaves the wildcard out of account, but it must not leave it
                // switched off in the shared manager, or later calls to Compare would give other
                // results.
                EXPECT_TRUE(fWestern->IsWildcardEnabled());
                EXPECT_EQ(a->CompareLiteral(*b, c.option), c.literal);
                EXPECT_EQ(a->CompareToCString(c.b, kCharSetMac, c.option), c.compare);
            }
        }
    }
}

TEST_F(StringConversionTest, AccentsAndNullsInTheOrder) {
    VStr<8> accented, plain, nothing, alsoNothing;
    const UniChar e1[] = {0x00E9, 0};
    ASSERT_TRUE(accented.FromUniCString(e1));
    ASSERT_TRUE(plain.FromMacCString("e"));
    // Without the option an accent makes no difference; with it the two letters differ.
    EXPECT_EQ(accented.Compare(plain, false), 0);
    EXPECT_NE(accented.Compare(plain, true), 0);
    VMacStr<8> macAccented;
    // 0x8E is the Mac byte for the same accented letter, so the order must not depend on how the
    // string is stored.
    ASSERT_TRUE(macAccented.FromMacCString("\x8E"));
    EXPECT_EQ(macAccented.Compare(plain, false), 0);
    EXPECT_NE(macAccented.CompareLiteral(plain, true), 0);
    nothing.SetNull(true, -1);
    alsoNothing.SetNull(true, -1);
    // A null string sorts before one with text, from either side, and two null strings are equal.
    EXPECT_EQ(nothing.Compare(plain, false), -1);
    EXPECT_EQ(plain.Compare(nothing, false), 1);
    EXPECT_EQ(nothing.Compare(alsoNothing, true), 0);
}

// A long value whose text is its decimal number.
class TextValue : public VValueSingle {
public:
    // Keeps the pointer without copying the text, so the text must outlive the object. String
    // literals do.
    explicit TextValue(const char* text) : fText(text) {}
    VValue* Clone() const override { return nullptr; }
    bool IsComparable() const override { return true; }
    VValueKind GetValueKind() const override { return VValueKind::Long; }
    // Fixed at zero, so a string that left the comparison to the other value would find "12" and
    // "13" equal. The test's expected -1 can come only from the text given by GetFormattedString.
    int32_t CompareTo(const VValue*, bool, int32_t) const override { return 0; }
    void GetFormattedString(VString* target, const VString*, int32_t) const override {
        target->FromMacCString(fText);
    }

private:
    const char* fText;
};

TEST_F(StringConversionTest, ValueComparisonTakesTheOthersText) {
    VMacStr<8> twelve;
    ASSERT_TRUE(twelve.FromMacCString("12"));
    const TextValue same("12"), more("13");
    EXPECT_EQ(twelve.CompareTo(&same, false, -1), 0);
    EXPECT_EQ(twelve.CompareTo(&more, false, -1), -1);
    // Another string is compared by its text too, although it stores Unicode and the first stores
    // Mac bytes.
    VText other;
    ASSERT_TRUE(other.FromMacCString("11"));
    EXPECT_EQ(twelve.CompareTo(&other, false, -1), 1);
    EXPECT_TRUE(twelve.IsComparable());
}

TEST_F(StringConversionTest, HandlesHoldTheCharactersInTheirSet) {
    VStr<8> ab;
    const UniChar u[] = {'a', 0x00E9, 0};
    ASSERT_TRUE(ab.FromUniCString(u));
    struct Case {
        CharSetCode set;
        bool terminator;
        Bytes bytes;
    };
    // UTF-16 in the host's order, which is little-endian here.
    const Case cases[] = {
        {kCharSetUnicode, true, {'a', 0, 0xE9, 0, 0, 0}},
        {kCharSetUnicode, false, {'a', 0, 0xE9, 0}},
        {kCharSetMac, true, {'a', 0x8E, 0}},
        {kCharSetAnsi, false, {'a', 0xE9}},
        {kCharSetUtf8, true, {'a', 0xC3, 0xA9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.terminator);
        Handle h = ab.NewHandleCopy(c.set, c.terminator);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(GetHandleSize(h), static_cast<Size>(c.bytes.size()));
        EXPECT_EQ(Bytes(*h, *h + c.bytes.size()), c.bytes);
        // The copy belongs to the caller, who has to dispose of it.
        gMemoryMgr->DisposeHandle(h);
    }
}

TEST_F(StringConversionTest, ByteStringsReadAndWriteUnicodeCharacters) {
    VMacStr<8> mac;
    ASSERT_TRUE(mac.FromMacCString("a\x8E"));
    // Positions count from 1, so 2 is the accented letter, converted from its Mac byte 0x8E.
    EXPECT_EQ(mac.GetUniChar(2), 0x00E9);
    // Replaces the 'a' in place; the euro sign is stored as the Mac byte 0xDB.
    mac.SetUniChar(1, 0x20AC);
    EXPECT_EQ(BytesOf(mac), (Bytes{0xDB, 0x8E}));
    VAnsiText ansi;
    // The set describes the character passed in, not the string: Mac 0x8E is stored here as ANSI
    // 0xE9.
    ASSERT_TRUE(ansi.AppendChar(0x8E, kCharSetMac));
    ASSERT_TRUE(ansi.AppendUniChar(0x20AC));
    EXPECT_EQ(BytesOf(ansi), (Bytes{0xE9, 0x80}));
    EXPECT_EQ(ansi.GetUniChar(1), 0x00E9);
    // Copying across sets converts.
    VText text;
    ASSERT_TRUE(text.FromString(mac));
    EXPECT_EQ(UnitsOf(text), (Units{0x20AC, 0x00E9}));
    ASSERT_TRUE(ansi.FromString(text));
    EXPECT_EQ(BytesOf(ansi), (Bytes{0x80, 0xE9}));
}

TEST_F(StringConversionTest, BlocksInAndTheirRefusals) {
    VText t;
    ASSERT_TRUE(t.FromMacCString("keep"));
    const uint8_t bytes[] = {'x', 'y', 'z'};
    // A byte block cannot be declared as Unicode or as the string's own set here. Both calls
    // return false and must leave the old text in place.
    EXPECT_FALSE(t.SetFromBlock(bytes, 0, 3, kCharSetUnicode, nullptr));
    EXPECT_FALSE(t.SetFromBlock(bytes, 0, 3, kCharSetOwn, nullptr));
    EXPECT_EQ(UnitsOf(t), (Units{'k', 'e', 'e', 'p'}));
    // The arguments after the block are the start and the count, so 1 and 2 pick 'y' and 'z'.
    ASSERT_TRUE(t.SetFromBlock(bytes, 1, 2, kCharSetAnsi, nullptr));
    EXPECT_EQ(UnitsOf(t), (Units{'y', 'z'}));
    const UniChar units[] = {'p', 0x00E9, 'q'};
    VMacStr<1> one;
    // Two units are offered from index 1, but the string has room for one character. Clipping
    // still counts as success.
    ASSERT_TRUE(one.SetFromUniBlock(units, 1, 2, nullptr));
    EXPECT_EQ(BytesOf(one), (Bytes{0x8E}));
    VStr<2> two;
    ASSERT_TRUE(two.SetFromUniBlock(units, 0, 3, nullptr));
    EXPECT_EQ(UnitsOf(two), (Units{'p', 0x00E9}));
}

TEST_F(StringConversionTest, CoreFoundationStrings) {
    // The letter and the combining accent arrive as two units and are stored as the single
    // composed character.
    const UniChar decomposed[] = {'e', 0x0301};
    CFStringRef cf = CFStringCreateWithCharacters(nullptr, decomposed, 2);
    VText t;
    ASSERT_TRUE(t.FromCFString(cf));
    EXPECT_EQ(UnitsOf(t), (Units{0x00E9}));
    CFRelease(cf);
    std::vector<UniChar> many(600, 'm');
    cf = CFStringCreateWithCharacters(nullptr, many.data(), 600);
    // All 600 characters are offered and the first 255 kept, again with success.
    VStr<255> s;
    ASSERT_TRUE(s.FromCFString(cf));
    EXPECT_EQ(s.GetLength(), 255);
    CFRelease(cf);
    VMacStr<8> mac;
    ASSERT_TRUE(mac.FromMacCString("\x8E"
                                   "a"));
    // The new string belongs to the caller and is released below.
    CFMutableStringRef back = mac.CreateMutableCFString();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(CFStringGetLength(back), 2);
    UniChar got[2];
    CFStringGetCharacters(back, CFRange{0, 2}, got);
    EXPECT_EQ(got[0], 0x00E9);
    EXPECT_EQ(got[1], 'a');
    CFRelease(back);
}

TEST_F(StringConversionTest, LanguageManagerIsHeldAndConvertsAppends) {
    sLanguageMgr = Japanese();
    // Counts are compared with this starting value, because the fixture may hold references of its
    // own.
    const int32_t before = sLanguageMgr->GetRefCount();
    {
        VText t;
        t.SetIntlLanguage(1041);
        EXPECT_EQ(sAskedLanguage, 1041);
        EXPECT_EQ(sLanguageMgr->GetRefCount(), before + 1);
        // Setting the same language again must not add a reference; the string gives back only
        // one, so the manager would never be freed.
        t.SetIntlLanguage(1041);
        EXPECT_EQ(sLanguageMgr->GetRefCount(), before + 1);
        // The Japanese tables read 0x88 0x9F as one character.
        ASSERT_TRUE(t.AppendPString(reinterpret_cast<const uint8_t*>("\x02\x88\x9F"), kCharSetMac));
        EXPECT_EQ(t.GetLength(), 1);
    }
    // The string is gone at the end of the block, and its reference with it.
    EXPECT_EQ(sLanguageMgr->GetRefCount(), before);
}

} // namespace
