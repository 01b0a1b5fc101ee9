// The shared UTF-16 texts: the size classes, sharing and copy on write, the searches and
// slices, the markers, sizes that do not fit 32 bits, and every allocation failing in turn.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <climits>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "language/TextBuffer.h"

namespace {

// Only a view: the pointer is good for as long as the string it came from, so callers pass a named
// string or use it within the same expression.
const UniChar* Units(const std::u16string& s) {
    return reinterpret_cast<const UniChar*>(s.data());
}

// The check is an EXPECT because GoogleTest's ASSERT macros need a function returning void. After
// a failed assignment the test goes on with whatever the text holds.
TextBuffer Text(const std::u16string& s) {
    TextBuffer t;
    EXPECT_TRUE(t.AssignUnits(int32_t(s.size()), Units(s)));
    return t;
}

// Copies by length, not up to the first zero unit, so a zero inside a text would show in a
// comparison.
std::u16string Str(const TextBuffer& t) {
    return std::u16string(reinterpret_cast<const char16_t*>(t.Chars()), size_t(t.Length()));
}

using TextBufferTest = kztest::LanguageTest;

TEST_F(TextBufferTest, ANewBlockTakesTheCapacityOfItsSizeClass) {
    // Small sizes come in pairs around a class limit. The terminating zero needs a unit of its
    // own, so 63 still fits in 64 while 64 moves on to 128. From 512 the expected capacity is n ×
    // 12 / 10 − 1: 512 gives 614 − 1 = 613, and 1000 gives 1200 − 1 = 1199.
    const struct {
        int32_t n;
        int32_t capacity;
    } cases[] = {{1, 64},    {63, 64},   {64, 128},  {127, 128},  {128, 256},
                 {255, 256}, {511, 512}, {512, 613}, {1000, 1199}};
    for (const auto& c : cases) {
        TextBuffer t;
        ASSERT_TRUE(t.Allocate(c.n)) << c.n;
        EXPECT_EQ(t.Capacity(), c.capacity) << c.n;
        EXPECT_EQ(t.Length(), c.n) << c.n;
        EXPECT_EQ(t.RefCount(), 1) << c.n;
        // The zero sits right behind the last unit, although Length does not count it.
        EXPECT_EQ(t.Chars()[c.n], 0) << c.n;
    }
    // A size of zero succeeds without a block of its own. Such a text reports −1 as its reference
    // count, which tells it from a block with one owner.
    TextBuffer empty;
    ASSERT_TRUE(empty.Allocate(0));
    EXPECT_EQ(empty.Block(), nullptr);
    EXPECT_EQ(empty.RefCount(), -1);
    EXPECT_EQ(empty.Capacity(), 0);
}

TEST_F(TextBufferTest, SizesPast32BitsFailAndLeaveTheTextUnchanged) {
    TextBuffer t = Text(u"abc");
    // Kept to show that a refused call leaves the block itself in place, not just equal characters
    // in a new one.
    const void* block = t.Block();
    // n × 12 / 10 of these wraps in 32 bits.
    for (int32_t n : {1800000000, INT32_MAX, -1}) {
        EXPECT_FALSE(t.Allocate(n)) << n;
        EXPECT_EQ(Str(t), u"abc") << n;
        EXPECT_EQ(t.Block(), block) << n;
    }
    // The length plus n does not fit 32 bits: nothing is read from the source.
    const UniChar one = 'x';
    EXPECT_FALSE(t.AppendUnits(INT32_MAX, &one));
    // A negative count is refused as well; added to the length of 3 it would give −2.
    EXPECT_FALSE(t.AppendUnits(-5, &one));
    EXPECT_EQ(Str(t), u"abc");
    EXPECT_EQ(t.Block(), block);
    EXPECT_FALSE(t.AssignUnits(1800000000, &one));
    EXPECT_FALSE(t.Prepare(INT32_MAX));
    // The count is checked whichever value the last argument has: −1 fails with 2, and INT32_MAX
    // fails with 0.
    EXPECT_FALSE(t.FromBytes(&one, -1, 2));
    EXPECT_FALSE(t.FromBytes(&one, INT32_MAX, 0));
    EXPECT_EQ(Str(t), u"abc");
    int32_t capacity = 0;
    int64_t units = 0;
    EXPECT_FALSE(TextBufferCapacityFor(1800000000, &capacity, &units));
}

TEST_F(TextBufferTest, SharedTextsAreCopiedWhenOneChanges) {
    TextBuffer a = Text(u"abc");
    TextBuffer b;
    ASSERT_TRUE(b.Share(a));
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(a.Block(), b.Block());
    // The block has two owners at this point, so the append must move b to a block of its own.
    // That takes one reference off a's block, and both counts end at 1.
    ASSERT_TRUE(b.AppendChar('d'));
    EXPECT_EQ(Str(a), u"abc");
    EXPECT_EQ(Str(b), u"abcd");
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(b.RefCount(), 1);
    EXPECT_NE(a.Block(), b.Block());

    // Deleting from a shared text leaves the other alone too.
    TextBuffer c(a);
    // Delete returns the length from before the deletion, here 3, while two units remain.
    EXPECT_EQ(c.Delete(0, 1), 3);
    EXPECT_EQ(Str(c), u"bc");
    EXPECT_EQ(Str(a), u"abc");

    // Assign shares; an unshared text with room appends in place.
    TextBuffer d;
    d.Assign(a);
    EXPECT_EQ(d.Block(), a.Block());
    // Two units lie in a block of capacity 64, so one more fits and the address must not change.
    TextBuffer e = Text(u"xy");
    const void* before = e.Block();
    ASSERT_TRUE(e.AppendZ(reinterpret_cast<const UniChar*>(u"z")));
    EXPECT_EQ(e.Block(), before);
    EXPECT_EQ(Str(e), u"xyz");
    // A text appended to itself.
    ASSERT_TRUE(e.Append(e));
    EXPECT_EQ(Str(e), u"xyzxyz");
}

TEST_F(TextBufferTest, SearchesSlicesAndDeletions) {
    TextBuffer t = Text(u"hello");
    // The start is an index from 0. A negative one counts as 0, and one at or past the length of 5
    // finds nothing.
    const struct {
        UniChar ch;
        int32_t from;
        int32_t found;
    } finds[] = {{'l', 0, 2}, {'l', 3, 3}, {'z', 0, -1}, {'h', 5, -1}, {'h', 9, -1}, {'h', -3, 0}};
    for (const auto& f : finds)
        EXPECT_EQ(t.Find(f.ch, f.from), f.found) << char(f.ch) << f.from;

    // A slice of the whole text shares the block instead of copying it. The variable keeps that
    // second reference alive for the count of 2 below.
    TextBuffer whole = t.Mid(0, t.Length());
    EXPECT_EQ(whole.Block(), t.Block());
    EXPECT_EQ(t.RefCount(), 2);
    EXPECT_TRUE(t.Mid(t.Length() + 1, 3).IsEmpty());
    EXPECT_EQ(t.Mid(t.Length() + 1, 3).Block(), nullptr);
    EXPECT_EQ(Str(t.Mid(1, 2)), u"el");
    // A negative start moves to 0 and the count stays 2, so the slice is "he" and not empty.
    EXPECT_EQ(Str(t.Mid(-2, 2)), u"he");
    EXPECT_EQ(Str(t.Mid(3, 99)), u"lo");
    EXPECT_EQ(Str(t.Left(2)), u"he");
    EXPECT_EQ(t.Left(9).Block(), t.Block());
    EXPECT_EQ(Str(t.Right(3)), u"llo");

    // Index and count are cut to the text: −4 becomes 0 and removes the "h", and 99 from index 3
    // removes just the two units left. An index at the end or a count of 0 changes nothing, yet
    // the return value is still the old length of 5.
    const struct {
        int32_t index;
        int32_t count;
        std::u16string left;
    } deletions[] = {
        {1, 2, u"hlo"}, {-4, 1, u"ello"}, {3, 99, u"hel"}, {5, 1, u"hello"}, {0, 0, u"hello"}};
    for (const auto& d : deletions) {
        TextBuffer x = Text(u"hello");
        EXPECT_EQ(x.Delete(d.index, d.count), 5);
        EXPECT_EQ(Str(x), d.left) << d.index << " " << d.count;
        EXPECT_EQ(x.Chars()[x.Length()], 0);
    }
}

TEST_F(TextBufferTest, MarkersAreSkippedAndStripped) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01B"
    // would be the single unit 0x1B.
    const TextBuffer t = Text(u"A\x01\x03\x01"
                              u"B");
    EXPECT_EQ(Str(t.StripMarkers()), u"AB");
    // The run at indexes 1 to 3 is passed in one call, which returns 4, the index of "B". An index
    // that is not on a marker comes back as it is, and so does 7, past the five units.
    EXPECT_EQ(t.SkipMarkers(1), 4);
    EXPECT_EQ(t.SkipMarkers(0), 0);
    EXPECT_EQ(t.SkipMarkers(7), 7);
    // A marker whose data runs past the end ends the text.
    const TextBuffer cut = Text(u"A\x04x");
    EXPECT_EQ(cut.SkipMarkers(1), 3);
    EXPECT_EQ(Str(cut.StripMarkers()), u"A");
    // The count of 7 is needed because the text begins with a zero unit; without it the
    // constructor would stop there and make an empty string. The split before "ab" keeps those
    // letters out of the escape.
    const std::u16string zeroMarker(u"\x00z\x02"
                                    u"ab\x01q",
                                    7);
    EXPECT_EQ(Str(Text(zeroMarker).StripMarkers()), u"q");
}

TEST_F(TextBufferTest, TheSharedEmptyTextIsNeverFreedOrChanged) {
    TextBuffer empty;
    // More releases than there are references: the count must stay at −1 instead of running down.
    for (int i = 0; i < 5; ++i)
        empty.Release();
    ReleaseTextBufferRef(empty);
    empty.Reset();
    empty.Clear();
    EXPECT_EQ(empty.RefCount(), -1);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.Chars()[0], 0);
    TextBuffer other(empty);
    EXPECT_EQ(other.Block(), nullptr);
    // Succeeds without a block, since there is nothing to copy.
    EXPECT_TRUE(other.MakeUnique());
    EXPECT_EQ(other.Find('a', 0), -1);
}

TEST_F(TextBufferTest, TextsConvertToAndFromTheMacCharacterSet) {
    TextBuffer t;
    // A Pascal string: the first byte is the length, 5, and no zero ends it.
    const uint8_t mac[] = {5, 'a', 'b', ' ', '1', 0x0D};
    ASSERT_TRUE(t.FromMacPString(mac));
    EXPECT_EQ(Str(t), u"ab 1\r");
    uint8_t back[256];
    t.ToMacPString(back, sizeof back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "ab 1\r");
    // The size covers the length byte too, so three bytes leave room for two characters.
    t.ToMacPString(back, 3);
    EXPECT_EQ(back[0], 2);
    // Line and paragraph separators become carriage returns.
    char c[8];
    Text(u"a\u2028b\u2029").ToMacCString(c, sizeof c);
    EXPECT_STREQ(c, "a\rb\r");
    Handle block = Text(u"xyz").ToMacTextBlock();
    ASSERT_NE(block, nullptr);
    // The block holds the characters alone, with neither a length byte nor a closing zero, so the
    // string below is built with an explicit size. The caller disposes of the handle.
    EXPECT_EQ(GetHandleSize(block), 3);
    EXPECT_EQ(std::string(*block, 3), "xyz");
    DisposeHandle(block);

    const UniChar raw[] = {0x263A, 'q'};
    // The count is in characters, not bytes: 2 stands for both 16-bit units.
    ASSERT_TRUE(t.FromBytes(raw, 2, 2));
    EXPECT_EQ(Str(t), u"\u263Aq");
    // With 7 as the last argument the call still succeeds, but it leaves the text empty and drops
    // what was there.
    ASSERT_TRUE(t.FromBytes("ab", 2, 7));
    EXPECT_TRUE(t.IsEmpty());
    ASSERT_TRUE(t.FromAnsiCString("tab"));
    ASSERT_TRUE(t.AppendAnsiCString("le"));
    EXPECT_EQ(Str(t), u"table");
}

// Every allocation of a run of the operations fails in turn: each failure leaves the text it
// happened to as the operation promises, and nothing leaks.
TEST_F(TextBufferTest, AFailingAllocationLeavesEachTextAsPromised) {
    const std::u16string big(700, u'w');
    kztest::FailEachStepSpec spec;
    // The operation returns true when it got through to the end, and false at the first failure it
    // meets, after checking the state that failure left behind.
    spec.operation = [&] {
        TextBuffer a;
        if (!a.AssignZ(reinterpret_cast<const UniChar*>(u"hello"))) {
            EXPECT_EQ(a.Block(), nullptr);
            return false;
        }
        TextBuffer b(a); // shares: no allocation
        EXPECT_EQ(a.RefCount(), 2);
        // b shares its block and 705 units would not fit it anyway, so a new block is needed. If
        // that fails, b must still share "hello" with a.
        if (!b.AppendUnits(int32_t(big.size()), Units(big))) {
            EXPECT_EQ(Str(b), u"hello");
            EXPECT_EQ(b.Block(), a.Block());
            return false;
        }
        EXPECT_EQ(Str(a), u"hello");
        TextBuffer c(b);
        if (c.Delete(0, 5) != 705 || c.Length() != 700) {
            // MakeUnique failed: the text became empty, the shared one kept its characters.
            EXPECT_TRUE(c.IsEmpty());
            EXPECT_EQ(b.Length(), 705);
            return false;
        }
        // A slice has no error result. It is known to hold three units here, so an empty one can
        // only mean that its allocation failed.
        const TextBuffer mid = b.Mid(1, 3);
        if (mid.IsEmpty()) return false;
        EXPECT_EQ(Str(mid), u"ell");
        const std::u16string markers(u"A\x01\x03\x01"
                                     u"B");
        TextBuffer marked;
        if (!marked.AssignUnits(int32_t(markers.size()), Units(markers))) return false;
        if (marked.StripMarkers().IsEmpty()) return false;
        TextBuffer mac;
        const uint8_t text[] = {3, 'x', 'y', 'z'};
        if (!mac.FromMacPString(text)) {
            EXPECT_EQ(mac.Block(), nullptr);
            return false;
        }
        Handle block = mac.ToMacTextBlock();
        if (!block) return false;
        DisposeHandle(block);
        return true;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 3);
}

} // namespace
