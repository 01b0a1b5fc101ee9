// Editing and search of strings within their own character set, without language services.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/VByteString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VUniString.h"

namespace {

using StringPtr = std::unique_ptr<VString>;

// Replaces the characters of s with ASCII text through the string's own character set, so no
// converter is involved. ClearChars has to come first because the appends add to what is already
// there.
bool Set(VString& s, const std::string& text) {
    s.ClearChars(false);
    if (s.IsUnicode()) {
        // Each char is widened to one UniChar, which is right for ASCII only. The zero added at
        // the end stops the append, as the vector's size is not passed on.
        std::vector<UniChar> units(text.begin(), text.end());
        units.push_back(0);
        return s.AppendUniCString(units.data());
    }
    return s.AppendCString(text.c_str(), kCharSetOwn, nullptr);
}

// Reads the characters back as ASCII. Each unit is narrowed to a char, so a unit above 0xFF would
// lose its high byte, and a null answer from LockBuffer gives an empty result.
std::string Chars(VString& s) {
    std::string out;
    const void* p = s.LockBuffer();
    for (int32_t i = 0; p && i < s.GetLength(); ++i)
        out += s.IsUnicode() ? static_cast<char>(static_cast<const UniChar*>(p)[i])
                             : static_cast<char>(static_cast<const uint8_t*>(p)[i]);
    s.UnlockBuffer();
    return out;
}

// Every kind, at a maximum of 4, 8 or unbounded (0).
struct Kind {
    const char* name;
    // Takes the maximum and answers a new string that the caller owns; the tests put it straight
    // into a StringPtr.
    std::function<VString*(int32_t)> make;
};
// Turns a maximum known at run time into a template argument. Any value without a case of its own
// falls to the default and makes an unbounded text, so a new maximum in a test table needs a case
// here, or the test would run on the wrong kind unnoticed.
template <template <int32_t> class Fixed, class Text> VString* MakeOf(int32_t max) {
    switch (max) {
    case 4:
        return new Fixed<4>;
    case 8:
        return new Fixed<8>;
    case 255:
        return new Fixed<255>;
    default:
        return new Text;
    }
}
// The order matters: tests that apply to UTF-16 strings alone take kKinds[0].
const Kind kKinds[] = {
    {"VStr", MakeOf<VStr, VText>},
    {"VMacStr", MakeOf<VMacStr, VMacText>},
    {"VAnsiStr", MakeOf<VAnsiStr, VAnsiText>},
};
// One fixed and one unbounded string. The tests that loop over these use texts far shorter than
// 255, so clipping plays no part in them.
const int32_t kMaxima[] = {255, 0};

// A source of the same set as the kind, so that no conversion is needed.
StringPtr Source(const Kind& kind, const std::string& text) {
    // A maximum of 0 gives a text, so the source itself is never clipped; only the target's
    // maximum shapes a result.
    StringPtr s(kind.make(0));
    Set(*s, text);
    return s;
}

// Positions count from 1. A start below 1 is read as 1 and the count is not reduced for it: "abc"
// with -3, 1 keeps "a". A count running past the end is cut, so "abcdef" with 2, 10 keeps "bcdef".
// A negative count or a start past the end keeps nothing, and the answer is still true.
TEST(StringEditing, KeepSubString) {
    struct Case {
        const char* text;
        int32_t position, count;
        const char* kept;
    };
    const Case cases[] = {
        {"abcdef", 2, 10, "bcdef"}, {"abc", 5, 2, ""},    {"abc", 4, 1, ""},
        {"abc", 0, 2, "ab"},        {"abc", -3, 1, "a"},  {"abc", 2, -1, ""},
        {"abc", 3, 1, "c"},         {"abc", 1, 3, "abc"}, {"", 1, 1, ""},
    };
    for (const Kind& kind : kKinds)
        for (int32_t max : kMaxima)
            for (const Case& c : cases) {
                // The expectations below are shared by 3 kinds, 2 maxima and 9 cases, so a failure
                // can be placed only through this trace.
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(max) + " " + c.text +
                             " " + std::to_string(c.position) + "," + std::to_string(c.count));
                StringPtr s(kind.make(max));
                ASSERT_TRUE(Set(*s, c.text));
                EXPECT_TRUE(s->KeepSubString(c.position, c.count));
                EXPECT_EQ(Chars(*s), c.kept);
                EXPECT_FALSE(s->IsNull(kCurrentElement));
            }
    // Past the length even a null string comes back empty and not null.
    VText null;
    null.SetNull(true, kCurrentElement);
    EXPECT_TRUE(null.KeepSubString(5, 2));
    EXPECT_FALSE(null.IsNull(kCurrentElement));
}

// A start below 1 is read as 1 here too: "abc" with -7, 2 loses "ab" and leaves "c". A count of 0
// or less, or a start past the end, removes nothing but still answers true, so the answer does not
// tell whether the text changed.
TEST(StringEditing, Delete) {
    struct Case {
        const char* text;
        int32_t position, count;
        const char* left;
    };
    const Case cases[] = {
        {"abcdef", 2, 2, "adef"}, {"abc", 5, 1, "abc"}, {"abc", 4, 1, "abc"},  {"abc", 0, 1, "bc"},
        {"abc", -7, 2, "c"},      {"abc", 2, 0, "abc"}, {"abc", 2, -1, "abc"}, {"abc", 2, 100, "a"},
        {"abc", 1, 3, ""},        {"abc", 3, 1, "ab"},  {"", 1, 1, ""},
    };
    for (const Kind& kind : kKinds)
        for (int32_t max : kMaxima)
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(max) + " " + c.text +
                             " " + std::to_string(c.position) + "," + std::to_string(c.count));
                StringPtr s(kind.make(max));
                ASSERT_TRUE(Set(*s, c.text));
                EXPECT_TRUE(s->Delete(c.position, c.count));
                EXPECT_EQ(Chars(*s), c.left);
            }
}

// Insert answers true even when characters are lost. The position is held between 1 and length +
// 1, so -5 puts the X in front and 9 puts it at the end. With a maximum of 4, "abcd" and "XYZ" at
// 2, the "a" stays, "XYZ" takes the 3 free places and "bcd" is dropped.
TEST(StringEditing, InsertClipsAtTheMaximum) {
    struct Case {
        int32_t max;
        const char* text;
        const char* inserted;
        int32_t position;
        const char* result;
    };
    const Case cases[] = {
        {4, "abcd", "XYZ", 2, "aXYZ"}, // the tail goes first
        {4, "ab", "XYZ", 3, "abXY"},   // then what passes the maximum
        {4, "ab", "XYZ", 2, "aXYZ"},    {4, "ab", "X", 0, "Xab"},
        {4, "ab", "X", -5, "Xab"},      {4, "ab", "X", 9, "abX"},
        {4, "abcd", "X", 5, "abcd"},    {4, "abcd", "", 2, "abcd"},
        {8, "abc", "XYZ", 2, "aXYZbc"}, {8, "abc", "XYZ", 4, "abcXYZ"},
        {0, "abc", "XYZ", 1, "XYZabc"}, {0, "", "XYZ", 1, "XYZ"},
    };
    for (const Kind& kind : kKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c.max) + " " + c.text +
                         " + " + c.inserted + " at " + std::to_string(c.position));
            StringPtr s(kind.make(c.max));
            ASSERT_TRUE(Set(*s, c.text));
            StringPtr source = Source(kind, c.inserted);
            EXPECT_TRUE(s->Insert(*source, c.position));
            EXPECT_EQ(Chars(*s), c.result);
        }
}

// Source and target are one object, so the inserted characters must be those from before the edit,
// although the edit moves them. Inserting "abc" into itself at 2 gives "a" + "abc" + "bc".
TEST(StringEditing, InsertAndReplaceWithItself) {
    for (const Kind& kind : kKinds)
        for (int32_t max : kMaxima) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(max));
            StringPtr s(kind.make(max));
            ASSERT_TRUE(Set(*s, "abc"));
            EXPECT_TRUE(s->Insert(*s, 2));
            EXPECT_EQ(Chars(*s), "aabcbc");
            // The string is now "aabcbc". Taking out 4 units from position 2 leaves "a" and "c",
            // and the whole old string goes between them: "a" + "aabcbc" + "c".
            EXPECT_TRUE(s->Replace(*s, 2, 4));
            EXPECT_EQ(Chars(*s), "aaabcbcc");
        }
}

// The two strings are different objects over the same characters, so comparing object addresses
// would not reveal the overlap.
TEST(StringEditing, InsertFromACloneSharingTheBuffer) {
    // The 10 units are one for the length, 8 for characters and one for the terminator.
    UniChar buffer[10] = {3, 'a', 'b', 'c', 0};
    VStrInMem s(buffer, 8);
    StringPtr clone(static_cast<VString*>(s.Clone()));
    EXPECT_TRUE(s.Insert(*clone, 2));
    EXPECT_EQ(Chars(s), "aabcbc");
}

// Replace does not clip as Insert does: a result over the maximum is refused whole, with the
// answer false. A start outside the text changes nothing and answers true, which covers the empty
// string as well. A count below 1 removes nothing and so acts as an insert: "abcd" with "X" at 2,
// -1 gives "aXbcd".
TEST(StringEditing, Replace) {
    struct Case {
        int32_t max;
        const char* text;
        const char* source;
        int32_t position, count;
        bool answer;
        const char* result;
    };
    // The first two cases sit on either side of the limit of 4: 4 - 1 + 3 = 6 units are refused,
    // while 4 - 3 + 3 = 4 fit exactly.
    const Case cases[] = {
        {4, "abcd", "XYZ", 1, 1, false, "abcd"}, // would pass the maximum
        {4, "abcd", "XYZ", 1, 3, true, "XYZd"},
        {8, "abcd", "XYZ", 2, 2, true, "aXYZd"},
        {8, "abcd", "", 2, 2, true, "ad"},
        {8, "abcd", "X", 5, 1, true, "abcd"},
        {8, "abcd", "X", 0, 1, true, "abcd"},
        {8, "abcd", "X", -1, 1, true, "abcd"},
        {8, "abcd", "XY", 3, 10, true, "abXY"},
        {8, "abcd", "X", 2, -1, true, "aXbcd"},
        {8, "abcd", "X", 2, 0, true, "aXbcd"},
        {0, "abcd", "XYZ", 4, 1, true, "abcXYZ"},
        {0, "", "X", 1, 1, true, ""},
    };
    for (const Kind& kind : kKinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c.max) + " " + c.text + " " +
                         std::to_string(c.position) + "," + std::to_string(c.count));
            StringPtr s(kind.make(c.max));
            ASSERT_TRUE(Set(*s, c.text));
            StringPtr source = Source(kind, c.source);
            EXPECT_EQ(s->Replace(*source, c.position, c.count), c.answer);
            EXPECT_EQ(Chars(*s), c.result);
        }
}

// A full string refuses the character and answers false, where Insert would drop the tail and
// answer true. The position is held to the text: 0 puts the character in front and 99 at the end.
TEST(StringEditing, InsertUniCharIntoUnicode) {
    struct Case {
        int32_t max;
        const char* text;
        int32_t position;
        bool answer;
        const char* result;
    };
    const Case cases[] = {
        {4, "abcd", 2, false, "abcd"}, {4, "abc", 2, true, "aXbc"}, {4, "abc", 0, true, "Xabc"},
        {4, "abc", 99, true, "abcX"},  {0, "", 1, true, "X"},       {0, "ab", 3, true, "abX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.position));
        StringPtr s(kKinds[0].make(c.max));
        ASSERT_TRUE(Set(*s, c.text));
        EXPECT_EQ(s->InsertUniChar('X', c.position), c.answer);
        EXPECT_EQ(Chars(*s), c.result);
    }
}

// Fixed caller buffers with guards behind them: no edit writes past the maximum.
TEST(StringEditing, NoEditWritesPastAFixedBuffer) {
    constexpr int32_t kMax = 4;
    constexpr UniChar kGuard = 0xBEEF;
    // One length unit, 4 characters and a terminator make up the first kMax + 2 = 6 units; the 8
    // behind them are guards. The checks at the end therefore start at index 6.
    UniChar units[kMax + 2 + 8];
    uint8_t bytes[kMax + 2 + 8];
    for (auto& u : units)
        u = kGuard;
    std::memset(bytes, 0xEE, sizeof bytes);
    // The first unit is the length. It must be zeroed before the buffer is wrapped, or the guard
    // value would be read as a length.
    units[0] = 0;
    bytes[0] = 0;
    VStrInMem uni(units, kMax);
    VMacStrInMem mac(bytes, kMax);
    VText longUni;
    VMacText longMac;
    Set(longUni, "0123456789");
    Set(longMac, "0123456789");
    const std::pair<VString*, VString*> pairs[] = {{&uni, &longUni}, {&mac, &longMac}};
    // Each target is paired with a source of its own character set. At 10 characters, the source
    // is longer than the whole target.
    for (auto [s, source] : pairs) {
        SCOPED_TRACE(s->IsUnicode() ? "unicode" : "mac");
        Set(*s, "ab");
        EXPECT_TRUE(s->Insert(*source, 2));
        EXPECT_EQ(Chars(*s), "a012");
        // Replacing 1 of 4 units with 10 would give 13. In the next check the count of 100 is cut
        // to the 4 units there are, but the 10 new ones still do not fit.
        EXPECT_FALSE(s->Replace(*source, 1, 1));
        EXPECT_TRUE(s->Replace(*source, 1, 100) == false);
        if (s->IsUnicode()) {
            EXPECT_FALSE(s->InsertUniChar('X', 1));
        }
        // The pattern of 10 units cannot occur in a string of 4. The result is not looked at, as
        // this call matters only for the guards.
        s->ReplaceAll(*source, *source, 1, -1);
        Set(*s, "aaaa");
        // This pattern is UTF-16 for both targets, so for the Mac string it belongs to another
        // character set.
        VText a;
        Set(a, "a");
        StringPtr twoB(s->IsUnicode() ? static_cast<VString*>(new VText)
                                      : static_cast<VString*>(new VMacText));
        Set(*twoB, "bb");
        s->ReplaceAll(a, *twoB, 1, -1);
        // In the UTF-16 string two replacements of "a" by "bb" already fill the 4 places. The Mac
        // string does not match the UTF-16 pattern and stays as it was.
        EXPECT_EQ(Chars(*s), s->IsUnicode() ? "bbbb" : "aaaa");
        EXPECT_EQ(s->GetLength(), kMax);
    }
    for (size_t i = kMax + 2; i < sizeof units / sizeof units[0]; ++i)
        EXPECT_EQ(units[i], kGuard) << i;
    for (size_t i = kMax + 2; i < sizeof bytes; ++i)
        EXPECT_EQ(bytes[i], 0xEE) << i;
}

// The sources have to be filled before the budget is set, since filling them takes memory too.
TEST(StringEditing, TextThatCannotGrowIsUnchanged) {
    VText t;
    Set(t, "abc");
    VText big;
    std::string lots(4000, 'x');
    Set(big, lots);
    // This leaves 16 bytes beyond what is in use, while the 4000 units of the source need 8000. Up
    // to the reset only EXPECT checks are used; an ASSERT that failed would return with the limit
    // still in force.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 16);
    EXPECT_FALSE(t.Insert(big, 2));
    EXPECT_FALSE(t.Replace(big, 1, 1));
    // An empty pattern matches nowhere, so this call must leave the text alone whatever the
    // replacement is.
    t.ReplaceAll(VStr<1>(), big, 1, -1);
    VStr<1> b;
    Set(b, "b");
    t.ReplaceAll(b, big, 1, -1);
    // Shrinking still works with no memory to spare.
    EXPECT_TRUE(t.Delete(1, 1));
    // A budget of 0 lifts the limit; it does not mean that no memory may be used.
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(Chars(t), "bc");
}

// The answer is the position, counted from 1, of the first match at or after the start, or 0. A
// start below 1 is read as 1. An empty pattern is found at the start itself if a character stands
// there: in "abcb" a start of 4 gives 4 and 5 gives 0, and an empty text gives 0.
TEST(StringEditing, FindInUnicode) {
    struct Case {
        const char* text;
        const char* pattern;
        int32_t start;
        int32_t found;
    };
    const Case cases[] = {
        {"abcb", "b", 3, 4},    {"abcb", "b", 1, 2},     {"abcb", "", 2, 2},  {"abcb", "", 4, 4},
        {"abcb", "b", 5, 0},    {"abcb", "", 5, 0},      {"abcb", "a", 0, 1}, {"abcb", "a", -9, 1},
        {"abcb", "cb", 1, 3},   {"abcb", "abcbx", 1, 0}, {"abcb", "x", 1, 0}, {"", "", 1, 0},
        {"abcb", "abcb", 1, 1},
    };
    for (int32_t max : kMaxima)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(max) + " " + c.text + " / " + c.pattern + " from " +
                         std::to_string(c.start));
            StringPtr s(kKinds[0].make(max));
            Set(*s, c.text);
            VText pattern;
            Set(pattern, c.pattern);
            EXPECT_EQ(s->Find(pattern, c.start, true), c.found);
        }
}

TEST(StringEditing, FindsPatternsLongerThan255Units) {
    std::string text(400, 'a');
    std::string pattern(300, 'a');
    pattern[299] = 'b';
    text[349] = 'b';
    VText s;
    Set(s, text);
    VText p;
    Set(p, pattern);
    // The "b" is character 350 of the text and 300 of the pattern, so the match begins at 350 -
    // 300 + 1 = 51.
    EXPECT_EQ(s.Find(p, 1, true), 51);
    // A pattern that differs only after its 255th unit is not there.
    text[349] = 'a';
    Set(s, text);
    // The text is now all "a", so a search comparing just the first 255 units would wrongly answer
    // 1.
    EXPECT_EQ(s.Find(p, 1, true), 0);
    EXPECT_TRUE(s.BeginsWith(s, true));
    EXPECT_TRUE(s.EndsWith(s, true));
}

// An empty string ends every text here but begins only those that are not empty, in line with
// Find, which has no position 1 to answer in an empty text.
TEST(StringEditing, BeginsAndEndsWith) {
    struct Case {
        const char* text;
        const char* other;
        bool begins, ends;
    };
    const Case cases[] = {
        {"abcab", "ab", true, true},   {"abcab", "", true, true},  {"", "", false, true},
        {"abc", "abcd", false, false}, {"abc", "c", false, true},  {"abc", "a", true, false},
        {"abc", "abc", true, true},    {"abc", "b", false, false},
    };
    for (int32_t max : kMaxima)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " / " + c.other);
            StringPtr s(kKinds[0].make(max));
            Set(*s, c.text);
            VStr<8> other;
            Set(other, c.other);
            EXPECT_EQ(s->BeginsWith(other, true), c.begins);
            EXPECT_EQ(s->EndsWith(other, true), c.ends);
        }
    // SetNull leaves the string with length 0, so as a pattern it acts like an empty one.
    VStr<8> null;
    null.SetNull(true, kCurrentElement);
    VStr<8> abc;
    Set(abc, "abc");
    EXPECT_TRUE(abc.EndsWith(null, true));
    EXPECT_TRUE(abc.BeginsWith(null, true));
}

// The signs stand at 2 and 4, and the character at the start is itself examined in both
// directions. Backwards, a start past the end is cut to the length, so 99 finds 4, while a start
// below 1 finds nothing.
TEST(StringEditing, FindUniCharInUnicode) {
    struct Case {
        int32_t start;
        bool backwards;
        int32_t found;
    };
    const Case cases[] = {
        {1, false, 2}, {3, false, 4}, {5, false, 0}, {99, false, 0}, {0, false, 2}, {5, true, 4},
        {4, true, 4},  {3, true, 2},  {1, true, 0},  {99, true, 4},  {-3, true, 0},
    };
    for (int32_t max : kMaxima)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.start) + (c.backwards ? " back" : " fwd"));
            StringPtr s(kKinds[0].make(max));
            Set(*s, "a%b%c");
            EXPECT_EQ(s->FindUniChar('%', c.start, c.backwards), c.found);
        }
}

// At most one character goes, so "//" leaves "/". The answer tells whether one was removed.
TEST(StringEditing, RemoveLeadingCharOfUnicode) {
    struct Case {
        const char* text;
        bool answer;
        const char* left;
    };
    const Case cases[] = {{"/a/b", true, "a/b"},
                          {"", false, ""},
                          {"a/b", false, "a/b"},
                          {"/", true, ""},
                          {"//", true, "/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VText s;
        Set(s, c.text);
        EXPECT_EQ(s.RemoveLeadingChar('/'), c.answer);
        EXPECT_EQ(Chars(s), c.left);
    }
}

// The search goes on behind what was put in, which is why "a" can become "aa" without an endless
// loop. A count of -1 sets no limit and 0 replaces nothing. Past a fixed maximum the result is
// clipped, not refused as by Replace: "abcd" with "b" to "XYZW" at a maximum of 4 gives "aXYZ".
TEST(StringEditing, ReplaceAllInUnicode) {
    struct Case {
        int32_t max;
        const char* text;
        const char* find;
        const char* replacement;
        int32_t start, count;
        const char* result;
    };
    const Case cases[] = {
        {0, "aXa", "a", "aa", 1, 2, "aaXaa"}, // inserted text is not searched again
        {0, "aXa", "a", "aa", 1, -1, "aaXaa"},     {0, "aXa", "a", "aa", 1, 1, "aaXa"},
        {0, "aXa", "a", "aa", 2, -1, "aXaa"},      {0, "aXa", "a", "aa", 4, -1, "aXa"},
        {0, "aXa", "a", "aa", 1, 0, "aXa"},        {0, "aXa", "", "zz", 1, -1, "aXa"},
        {0, "aaaa", "a", "", 1, -1, ""},           {0, "abab", "ab", "b", 1, -1, "bb"},
        {0, "abab", "ba", "-", 1, -1, "a-b"},      {0, "aXa", "X", "", 0, -1, "aa"},
        {4, "aaa", "a", "bb", 1, -1, "bbbb"},      {4, "abcd", "b", "XYZW", 1, -1, "aXYZ"},
        {8, "a.b.c", ".", "::", 1, -1, "a::b::c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.find + "->" + c.replacement);
        StringPtr s(kKinds[0].make(c.max));
        Set(*s, c.text);
        VText find;
        Set(find, c.find);
        VText replacement;
        Set(replacement, c.replacement);
        s->ReplaceAll(find, replacement, c.start, c.count);
        EXPECT_EQ(Chars(*s), c.result);
    }
    // With itself as what it finds or puts in.
    VText self;
    // The text is changed while it also serves as pattern and replacement, so both must keep their
    // old value throughout the call.
    Set(self, "ab");
    self.ReplaceAll(self, self, 1, -1);
    EXPECT_EQ(Chars(self), "ab");
    VStr<1> a;
    Set(a, "a");
    // The one "a" becomes the old text "ab", and the "b" behind it stays: "ab" + "b".
    self.ReplaceAll(a, self, 1, -1);
    EXPECT_EQ(Chars(self), "abb");
}

// Arguments are used up from left to right, one for each marker. In "50%x%S" the "%x" stays in the
// text but consumes "a", so "%S" receives "b". A doubled percent sign is left as two.
TEST(StringEditingFormat, MarkersTakeTheirArguments) {
    VText a;
    Set(a, "a");
    VText b;
    Set(b, "b");
    VText marker;
    Set(marker, "%S");
    VText ten;
    Set(ten, "ten");
    struct Case {
        int32_t max;
        const char* text;
        std::vector<VFormatArgument> arguments;
        const char* result;
    };
    // Room is judged on the finished text: "xy" + "ten" needs 5 places of 4, so that marker stays
    // whole and nothing is clipped, while "ten" alone fits.
    const Case cases[] = {
        {0, "%S of %S", {a, ten}, "a of ten"},
        {0, "100%%", {a}, "100%%"},
        {0, "50%x%S", {a, b}, "50%xb"},        // any other marker uses up an argument
        {0, "%S %S", {a}, "a %S"},             // a missing argument leaves the marker
        {0, "%S %S", {int32_t{5}, b}, "%S b"}, // so does one of another kind
        {0, "%S!%S", {marker, b}, "%S!b"},     // inserted text is not scanned again
        {0, "ab%", {a}, "ab%"},
        {0, "%", {a}, "%"},
        {0, "", {a}, ""},
        {0, "%S", {}, "%S"},
        {4, "%S", {ten}, "ten"},
        {4, "xy%S", {ten}, "xy%S"}, // no room: the marker stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StringPtr s(kKinds[0].make(c.max));
        Set(*s, c.text);
        // The arguments are spelled out as one braced list for each size. The default branch
        // passes two, so a case with three arguments would need a branch of its own.
        switch (c.arguments.size()) {
        case 0:
            s->Format({});
            break;
        case 1:
            s->Format({c.arguments[0]});
            break;
        default:
            s->Format({c.arguments[0], c.arguments[1]});
            break;
        }
        EXPECT_EQ(Chars(*s), c.result);
    }
}

} // namespace
