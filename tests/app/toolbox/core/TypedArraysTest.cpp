/*
 * Checks the arrays that hold one kind of value each, and the blob, through their public calls:
 * the exact bytes they save, their answer to damaged streams, searching, sorting, conversion and
 * who owns what. Stream tests save an array, compare the bytes with a literal and load those bytes
 * into a second array. Streams that must fail are loaded into arrays that already hold an element,
 * so that a refused load can be seen to do no harm. Element positions start at 1, and a failed
 * search answers -1. String and picture arrays hold pointers to objects, so their tests compare
 * addresses as well as contents to tell a copy from a handover.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ScalarSupport.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VBlob.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"

using namespace scalartest;

namespace {

// ASCII text stored as UTF-16 units, so that no character-set services are needed.
VString* NewText(const char* text) {
    // The caller owns the result; most callers hand it to an array at once with SetStringPtr or
    // AppendStringPtr.
    auto* s = new VStr<31>;
    std::vector<UniChar> units(text, text + std::strlen(text));
    // AppendUniCString takes no length, so the text must end with a 0 unit.
    units.push_back(0);
    s->AppendUniCString(units.data());
    return s;
}

// Narrows each unit to a char, which is right only for ASCII such as NewText makes. A string whose
// buffer is null reads as an empty text. The casts drop const because locking and unlocking are
// not const calls.
std::string Chars(const VString& s) {
    std::string out;
    const void* p = const_cast<VString&>(s).LockBuffer();
    for (int32_t i = 0; p && i < s.GetLength(); ++i)
        out += s.IsUnicode() ? static_cast<char>(static_cast<const UniChar*>(p)[i])
                             : static_cast<char>(static_cast<const uint8_t*>(p)[i]);
    const_cast<VString&>(s).UnlockBuffer();
    return out;
}

// An element without a string gives "<empty>", which keeps it apart from an element whose string
// has length 0 and gives "".
std::vector<std::string> Texts(const VArrayString& a) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= a.GetCount(); ++i) {
        const VString* s = a.GetStringPtr(i);
        out.push_back(s ? Chars(*s) : "<empty>");
    }
    return out;
}

// A null entry makes an element without a string, while "" makes an element with an empty one. The
// caller owns the array.
VArrayString* NewStrings(const std::vector<const char*>& texts) {
    auto* a = new VArrayString;
    for (const char* t : texts)
        a->AppendStringPtr(t ? NewText(t) : nullptr, false);
    return a;
}

// ---- golden stream bytes ----

TEST(TypedArrayStreams, BooleansPackLeastSignificantBitFirst) {
    VArrayBoolean a(10);
    for (int32_t i : {1, 3, 9})
        a.FromBoolean(true, i);
    // After the tag and the count of 10 come two bytes of bits. Elements 1 and 3 are bits 0 and 2
    // of the first byte, 1 + 4 = 0x05, and element 9 is bit 0 of the second, 0x01.
    const Bytes golden = {0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x0A, 0x05, 0x01};
    EXPECT_EQ(Saved(a, kStreamTagValue, kByteOrderBigEndian), golden);
    VArrayBoolean back;
    int32_t position = 0;
    // Loading starts at the count, so the tag's 4 bytes are left out here. The position must then
    // be 6: 4 bytes of count and 2 of bits, since 10 bits round up to 2 bytes.
    EXPECT_EQ(Loaded(back, Bytes(golden.begin() + 4, golden.end()), kByteOrderBigEndian, &position),
              0);
    EXPECT_EQ(position, 6);
    ASSERT_EQ(back.GetCount(), 10);
    for (int32_t i = 1; i <= 10; ++i)
        EXPECT_EQ(back.GetBoolean(i), i == 1 || i == 3 || i == 9) << i;
}

// One byte order with the full stream, tag included, of the same two arrays.
struct OrderCase {
    int16_t order;
    Bytes longs;
    Bytes reals;
};

TEST(TypedArrayStreams, LongsAndRealsInBothByteOrders) {
    // The order applies to each field as a whole, the tag and count included. The long -2 is
    // 0xFFFFFFFE, and the real 1.5 is 0x3FF8000000000000, whose 8 bytes are reversed together in
    // the little-endian form and not as two halves.
    const OrderCase cases[] = {
        {kByteOrderBigEndian,
         {0, 0, 0, 0x66, 0, 0, 0, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE},
         {0, 0, 0, 0x68, 0, 0, 0, 1, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {kByteOrderLittleEndian,
         {0x66, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF},
         {0x68, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
    };
    for (const OrderCase& c : cases) {
        VArrayLong longs(2);
        longs.FromLong(1, 1);
        longs.FromLong(-2, 2);
        EXPECT_EQ(Saved(longs, kStreamTagValue, c.order), c.longs) << c.order;
        VArrayReal reals(1);
        reals.FromReal(1.5, 1);
        EXPECT_EQ(Saved(reals, kStreamTagValue, c.order), c.reals) << c.order;

        VArrayLong longsBack;
        EXPECT_EQ(Loaded(longsBack, Bytes(c.longs.begin() + 4, c.longs.end()), c.order, nullptr),
                  0);
        ASSERT_EQ(longsBack.GetCount(), 2);
        EXPECT_EQ(longsBack.GetLong(1), 1);
        EXPECT_EQ(longsBack.GetLong(2), -2);
        VArrayReal realsBack;
        EXPECT_EQ(Loaded(realsBack, Bytes(c.reals.begin() + 4, c.reals.end()), c.order, nullptr),
                  0);
        ASSERT_EQ(realsBack.GetCount(), 1);
        EXPECT_EQ(realsBack.GetReal(1), 1.5);
    }
}

TEST(TypedArrayStreams, DatesAsDayMonthYear) {
    VArrayDate a(2);
    a.FromDate(DateRecord{7, 4, 2004}, 1);
    a.FromDate(DateRecord{31, 12, 1999}, 2);
    // A date takes three 16-bit fields, 6 bytes: 2004 is 0x07D4 and 1999 is 0x07CF. Saving with 0
    // in place of the tag writes no tag, so the bytes start with the count and can be loaded as
    // they are.
    const Bytes golden = {0,    0,    0,    2,    0x00, 0x07, 0x00, 0x04,
                          0x07, 0xD4, 0x00, 0x1F, 0x00, 0x0C, 0x07, 0xCF};
    EXPECT_EQ(Saved(a, 0, kByteOrderBigEndian), golden);
    VArrayDate back;
    EXPECT_EQ(Loaded(back, golden, kByteOrderBigEndian, nullptr), 0);
    DateRecord d;
    back.GetDate(d, 2);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.year, 1999);
}

TEST(TypedArrayStreams, StringsWithAnEmptyElement) {
    std::unique_ptr<VArrayString> a(NewStrings({"ab", nullptr}));
    // An element without a string is written as the 4 bytes 'NULL' where the buffer kind of a
    // string would stand. The length of 2 leaves out the closing 0 unit, although that unit is
    // written too.
    const Bytes golden = {0,    0,    0,    2,                // count
                          0,    0,    0,    1,                // UTF-16 buffer kind
                          0,    0,    0,    2,                // length
                          0,    0,    0,    2,                // UTF-16 set
                          0x00, 0x61, 0x00, 0x62, 0x00, 0x00, // "ab" and the 0 unit
                          0x4E, 0x55, 0x4C, 0x4C};            // 'NULL'
    EXPECT_EQ(Saved(*a, 0, kByteOrderBigEndian), golden);
    // The target starts longer than the stream and with a string at 2, so the load must both
    // shorten it to 2 elements and clear the old text where the stream has none.
    VArrayString back(3);
    back.SetStringPtr(NewText("old"), 2);
    EXPECT_EQ(Loaded(back, golden, kByteOrderBigEndian, nullptr), 0);
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"ab", "<empty>"}));
}

TEST(TypedArrayStreams, EmptyStringsSurviveTheRoundTrip) {
    std::unique_ptr<VArrayString> a(NewStrings({"", "x"}));
    VArrayString back;
    EXPECT_EQ(Loaded(back, Saved(*a, 0, kByteOrderLittleEndian), kByteOrderLittleEndian, nullptr),
              0);
    // An empty string must come back as a string of length 0 and not turn into an element without
    // one.
    ASSERT_NE(back.GetStringPtr(1), nullptr);
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"", "x"}));
}

// ---- crafted streams ----

struct CraftCase {
    const char* name;
    // Makes a fresh array for the case, which then belongs to the caller, so no case sees what an
    // earlier one left.
    std::function<VArrayValue*()> make;
    Bytes bytes;
    int32_t expected;
};

TEST(TypedArrayStreams, CraftedStreamsAreRefused) {
    auto boolean = [] { return new VArrayBoolean(1); };
    auto longs = [] { return new VArrayLong(1); };
    auto reals = [] { return new VArrayReal(1); };
    auto dates = [] { return new VArrayDate(1); };
    auto words = [] { return new VArrayWord(1); };
    auto strings = [] {
        auto* a = new VArrayString(1);
        a->SetStringPtr(NewText("keep"), 1);
        return a;
    };
    // Several counts are picked so that the size in bytes wraps round in 32 bits: 0x20000000 reals
    // of 8 bytes give 0, 0x2AAAAAAB dates of 6 bytes give 2, and 0x40000000 elements of 4 bytes
    // give 0. A size check made after such a multiplication would let them through. The truncated
    // string claims 9 units with one present and answers with the memory error, not the end of
    // file; the last length, 0xFFFFFFF0, is -16.
    const CraftCase cases[] = {
        {"huge long count", longs, {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, kErrEndOfFile},
        {"huge bit count", boolean, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, kErrEndOfFile},
        {"huge real count", reals, {0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kErrEndOfFile},
        {"huge date count", dates, {0x2A, 0xAA, 0xAA, 0xAB, 0, 1, 0, 1, 0, 1}, kErrEndOfFile},
        {"huge string count", strings, {0x40, 0, 0, 0, 0x4E, 0x55, 0x4C, 0x4C}, kErrEndOfFile},
        {"negative count", words, {0xFF, 0xFF, 0xFF, 0xFF, 0, 1}, kErrEndOfFile},
        {"short count", longs, {0, 0, 1}, kErrEndOfFile},
        {"truncated longs", longs, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0}, kErrEndOfFile},
        {"truncated string",
         strings,
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0x61},
         kErrMemory},
        {"negative string length",
         strings,
         {0, 0, 0, 1, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xF0},
         kErrBadLength},
    };
    for (const CraftCase& c : cases) {
        std::unique_ptr<VArrayValue> a(c.make());
        VPtrStream stream(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        ASSERT_EQ(stream.OpenReading(), 0);
        EXPECT_EQ(a->LoadFromStream(&stream, 0), c.expected) << c.name;
        // Whatever the error, the reader must not have moved past the end of the bytes.
        EXPECT_LE(stream.GetPos(), static_cast<int32_t>(c.bytes.size())) << c.name;
        // The arrays start with one element and no stream here can deliver more than one whole
        // string, so a larger count would mean that the stream's count was believed.
        EXPECT_LE(a->GetCount(), 1) << c.name;
    }
}

TEST(TypedArrayStreams, RefusedCountsLeaveTheArrayAsItWas) {
    VArrayLong a(2);
    a.FromLong(42, 2);
    // The count 0x00100000 asks for 1048576 longs, about 4 MB, with 4 bytes left in the stream.
    // The refusal has to come before the array is resized or written, or element 2 would lose its
    // 42.
    const Bytes bytes = {0x00, 0x10, 0x00, 0x00, 1, 2, 3, 4};
    EXPECT_EQ(Loaded(a, bytes, kByteOrderBigEndian, nullptr), kErrEndOfFile);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetLong(2), 42);
}

TEST(TypedArrayStreams, PicturesHaveNoStreamForm) {
    VArrayImage pictures(1);
    VBlob blob;
    Handle h = nullptr;
    // The stream works on the handle behind the pointer, which stays the test's own and is
    // disposed at the end.
    VHandleStream stream(&h);
    ASSERT_EQ(stream.OpenWriting(), 0);
    EXPECT_EQ(pictures.SaveToStream(&stream, kStreamTagValue), kErrNotSupported);
    EXPECT_EQ(pictures.LoadFromStream(&stream, 0), kErrNotSupported);
    EXPECT_EQ(blob.SaveToStream(&stream, kStreamTagValue), kErrNotSupported);
    stream.CloseWriting(true);
    DisposeHandle(h);
}

// ---- booleans ----

TEST(VArrayBoolean, FindInsertAndDelete) {
    // Elements 9 and 17 are the first bits of the second and third bytes, where a search that
    // steps by bytes could slip by one. Any non-zero long, such as 5, is stored as true.
    VArrayBoolean a(20);
    a.FromBoolean(true, 9);
    a.FromLong(5, 17);
    VBoolean yes(true);
    EXPECT_EQ(a.Find(&yes, 1, true, kFindEqual), 9);
    EXPECT_EQ(a.Find(&yes, 10, true, kFindEqual), 17);
    // Going backward from 16 the first true element is 9; the one at 17 lies behind the start.
    EXPECT_EQ(a.Find(&yes, 16, false, kFindEqual), 9);
    EXPECT_EQ(a.Find(&yes, 18, true, kFindEqual), -1);

    VArrayBoolean b(3);
    b.FromBoolean(true, 1);
    b.FromBoolean(true, 3);
    // The new element takes position 2 and is false, so the true element at 3 moves to 4.
    b.InsertElements(2, 1, false);
    ASSERT_EQ(b.GetCount(), 4);
    EXPECT_EQ(
        (std::vector<bool>{b.GetBoolean(1), b.GetBoolean(2), b.GetBoolean(3), b.GetBoolean(4)}),
        (std::vector<bool>{true, false, false, true}));
    VArrayBoolean c(4);
    c.FromBoolean(true, 1);
    c.FromBoolean(true, 3);
    // Removing element 1 moves the true element from 3 to 2.
    c.DeleteElements(1, 1);
    ASSERT_EQ(c.GetCount(), 3);
    EXPECT_EQ((std::vector<bool>{c.GetBoolean(1), c.GetBoolean(2), c.GetBoolean(3)}),
              (std::vector<bool>{false, true, false}));
}

TEST(VArrayBoolean, BitMovesAcrossBytesInBothDirections) {
    VArrayBoolean a(20);
    for (int32_t i = 1; i <= 20; i += 3)
        a.FromBoolean(true, i); // 1 4 7 10 13 16 19
    // Elements 2 to 11 go to 9 to 18, so the true ones at 4, 7 and 10 land on 11, 14 and 17. The
    // places left behind become false, which clears 4 and 7, and the old values under the target
    // are lost.
    a.MoveElements(2, 9, 10);   // toward the end, overlapping
    std::vector<int32_t> set;
    for (int32_t i = 1; i <= 20; ++i)
        if (a.GetBoolean(i)) set.push_back(i);
    EXPECT_EQ(set, (std::vector<int32_t>{1, 11, 14, 17, 19}));
    // Elements 11 to 18 go to 3 to 10: 11, 14 and 17 become 3, 6 and 9. Elements 1 and 19 lie
    // outside both ranges and stay.
    a.MoveElements(11, 3, 8); // toward the start, overlapping
    set.clear();
    for (int32_t i = 1; i <= 20; ++i)
        if (a.GetBoolean(i)) set.push_back(i);
    EXPECT_EQ(set, (std::vector<int32_t>{1, 3, 6, 9, 19}));
}

// ---- numbers and dates ----

TEST(VArrayWord, ScansTowardTheEndWhateverTheDirection) {
    VArrayWord a(4);
    const int16_t values[] = {5, 9, 5, 9};
    a.SetElements(values, 4);
    VWord nine(9);
    // The direction is backward, yet the answer is 4 and not 2: this array ignores the flag and
    // looks from 3 to the end.
    EXPECT_EQ(a.Find(&nine, 3, false, kFindEqual), 4);
    VLong big(70000);
    a.FromValue(&big, 1);
    // Only the low 16 bits of a long are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(a.GetWord(1), static_cast<int16_t>(70000 & 0xFFFF));
    // The fraction is cut toward zero, so -2.9 becomes -2 and not -3.
    a.FromReal(-2.9, 2);
    EXPECT_EQ(a.GetLong(2), -2);
    EXPECT_EQ(a.GetReal(3), 5.0);
}

TEST(VArrayReal, KeptSortedSetElementsAndNaN) {
    VArrayReal a;
    a.SetKeptSorted(true);
    const double values[] = {2.5, -1.0, 7.0};
    a.SetElements(values, 3);
    EXPECT_EQ(a.GetReal(1), -1.0);
    EXPECT_EQ(a.GetReal(3), 7.0);
    // The 0 replaces 7.0 and the order becomes -1.0, 0.0, 2.5, which is why 2.5 is then found at
    // 3.
    a.FromLong(0, 3); // re-sorts
    EXPECT_EQ(a.GetReal(2), 0.0);
    VReal wanted(2.5);
    EXPECT_EQ(a.Find(&wanted, 1, true, kFindEqual), 3);
    // NaN is neither equal to nor ordered against a number, so a search for it must fail in each
    // mode tried here, even on a sorted array.
    VReal nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(a.Find(&nan, 1, false, kFindEqual), -1);
    EXPECT_EQ(a.Find(&nan, 1, true, kFindGreater), -1);
}

TEST(VArrayDate, FindSortAndText) {
    VArrayDate a(3);
    a.FromDate(DateRecord{1, 2, 2005}, 1);
    a.FromDate(DateRecord{31, 1, 2005}, 2);
    a.FromDate(DateRecord{1, 1, 2004}, 3);
    VDate target(DateRecord{31, 1, 2005});
    EXPECT_EQ(a.Find(&target, 1, true, kFindEqual), 2);
    // For dates kFindSmaller finds an element smaller than the wanted date: 1 January 2004, at 3.
    // The string array reads the mode the other way round, as its own test shows.
    EXPECT_EQ(a.Find(&target, 1, true, kFindSmaller), 3);
    // False sorts upward, by year, then month, then day: 31 January 2005 comes before 1 February
    // 2005 although its day is larger.
    a.Sort(false);
    DateRecord d;
    a.GetDate(d, 1);
    EXPECT_EQ(d.year, 2004);
    a.GetDate(d, 3);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(a.CompareTo(&target, false, 2), 0);
    VStr<80> fromArray, fromDate;
    a.GetFormattedString(&fromArray, nullptr, 2);
    target.GetFormattedString(&fromDate, nullptr, kCurrentElement);
    EXPECT_EQ(Text(fromArray), Text(fromDate));
}

// ---- strings ----

TEST(VArrayString, LinkedStringsSortTogether) {
    std::unique_ptr<VArrayString> names(NewStrings({"c", "a", "b"}));
    VArrayLong ids(3);
    for (int32_t i = 1; i <= 3; ++i)
        ids.FromLong(i, i);
    // Sorting the names carries the linked ids along. "a", "b" and "c" stood at 2, 3 and 1, so the
    // ids end in that order.
    ids.LinkTo(names.get());
    names->Sort(false);
    EXPECT_EQ(Texts(*names), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ((std::vector<int32_t>{ids.GetLong(1), ids.GetLong(2), ids.GetLong(3)}),
              (std::vector<int32_t>{2, 3, 1}));
}

TEST(VArrayString, FindInAKeptSortedArray) {
    std::unique_ptr<VArrayString> a(NewStrings({"pear", nullptr, "apple", "fig"}));
    a->SetKeptSorted(true);
    EXPECT_EQ(Texts(*a), (std::vector<std::string>{"<empty>", "apple", "fig", "pear"}));
    // In string searches the mode tells how the wanted text stands to the element: kFindSmaller
    // stops at "pear" because "fig" is smaller than it. An element without a string sorts first,
    // is skipped by kFindSmaller, and counts as smaller for kFindGreaterOrEqual.
    std::unique_ptr<VString> fig(NewText("fig")), kiwi(NewText("kiwi"));
    EXPECT_EQ(a->Find(fig.get(), 1, true, kFindEqual), 3); // binary search
    EXPECT_EQ(a->Find(kiwi.get(), 1, true, kFindEqual), -1);
    EXPECT_EQ(a->Find(fig.get(), 1, true, kFindSmaller), 4);        // not empty and greater
    EXPECT_EQ(a->Find(fig.get(), 4, false, kFindGreater), 2);       // smaller
    EXPECT_EQ(a->Find(fig.get(), 1, true, kFindGreaterOrEqual), 1); // the empty element stops it
    EXPECT_EQ(a->Find(fig.get(), 2, true, kFindSmallerOrEqual), 3);
}

TEST(VArrayString, SettersMakeAndReplaceElements) {
    VArrayString a(3);
    a.FromLong(12345, 1);
    ASSERT_NE(a.GetStringPtr(1), nullptr);
    EXPECT_EQ(a.GetStringPtr(1)->GetMaxLength(), kElementStringShort);
    a.FromReal(3.5, 2);
    ASSERT_NE(a.GetStringPtr(2), nullptr);
    EXPECT_EQ(a.GetStringPtr(2)->GetMaxLength(), kElementStringLong);
    // Getters read the element's own conversions.
    auto* mac = new VMacStr<31>;
    // This string holds bytes and not UTF-16 units, so the getters must go through the string's
    // own conversion.
    mac->AppendCString("3.5", kCharSetOwn, nullptr);
    a.SetStringPtr(mac, 3);
    EXPECT_EQ(a.GetReal(3), 3.5);
    EXPECT_EQ(a.GetLong(3), 3);

    std::unique_ptr<VString> longText(new VText);
    std::vector<UniChar> units(40, 'x');
    units.push_back(0);
    longText->AppendUniCString(units.data());
    a.FromString(longText.get(), 1);
    ASSERT_NE(a.GetStringPtr(1), nullptr);
    EXPECT_EQ(a.GetStringPtr(1)->GetLength(), 40);
    // FromString copies the text; the array must not hold the caller's string, which the caller
    // deletes itself.
    EXPECT_NE(a.GetStringPtr(1), longText.get());
    std::unique_ptr<VString> shortText(NewText("ab"));
    VString* kept = a.GetStringPtr(1);
    a.FromString(shortText.get(), 1); // fits: the element's own string takes it
    EXPECT_EQ(a.GetStringPtr(1), kept);
    EXPECT_EQ(Chars(*kept), "ab");

    a.FromLong(1, 4); // no such element: nothing made
    a.SetStringPtr(NewText("gone"), 9);
    EXPECT_EQ(a.GetCount(), 3);
    // Reading past the end gives 0, and comparing there gives -1, without touching an element.
    EXPECT_EQ(a.GetLong(5), 0);
    EXPECT_EQ(a.CompareTo(longText.get(), false, 5), -1);
}

TEST(VArrayString, CopyFromLeavesSeparatelyOwnedStrings) {
    std::unique_ptr<VArrayString> source(NewStrings({"one", "two"}));
    VArrayString target(1);
    target.SetStringPtr(NewText("old"), 1);
    // The target takes over the source's own string objects and the source is left with the
    // copies. A pointer taken from the source before CopyFrom therefore belongs to the target
    // afterwards.
    VString* before = source->GetStringPtr(1);
    target.CopyFrom(source.get());
    EXPECT_EQ(Texts(target), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Texts(*source), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(target.GetStringPtr(1), before);
    EXPECT_NE(source->GetStringPtr(1), before);
    std::unique_ptr<VValue> clone(target.Clone());
    auto* copy = static_cast<VArrayString*>(clone.get());
    // Clone, unlike CopyFrom, leaves the original with its own objects and gives the new strings
    // to the copy.
    EXPECT_NE(copy->GetStringPtr(2), target.GetStringPtr(2));
    EXPECT_EQ(Texts(*copy), Texts(target));
}

// ---- pictures and blobs ----

Handle PictureBytes(uint8_t fill) {
    // The fill byte marks the picture, so a copied handle can be recognised by its contents.
    Handle h = NewHandle(4);
    std::memset(*h, fill, 4);
    return h;
}

TEST(VArrayImage, OwnsClonesAndDeletesPictures) {
    Handle first = PictureBytes(1);
    auto* pictures = new VArrayImage(2);
    pictures->SetPictPtr(new VPictData(first), 1);
    VPictData second(PictureBytes(2));
    // The value is copied, since second lives on the stack and must not be deleted by the array.
    pictures->FromValueSameKind(&second, 2);
    ASSERT_NE(pictures->GetPictPtr(2), nullptr);
    EXPECT_NE(pictures->GetPictPtr(2), &second);
    std::unique_ptr<VValue> clone(pictures->Clone());
    auto* copy = static_cast<VArrayImage*>(clone.get());
    ASSERT_NE(copy->GetPictPtr(1), nullptr);
    Handle copied = copy->GetPictPtr(1)->GetHandle();
    EXPECT_NE(copied, first);
    EXPECT_EQ((*copied)[0], 1);
    VLong notAPicture(3);
    // A value that is not a picture empties the element instead of leaving the old picture there.
    pictures->FromValueSameKind(&notAPicture, 2);
    EXPECT_EQ(pictures->GetPictPtr(2), nullptr);
    EXPECT_EQ(pictures->Find(&second, 1, true, kFindEqual), -1);
    EXPECT_EQ(pictures->CompareTo(&second, false, 1), kCompareNotComparable);
    // Deleting the array deletes its pictures and their handles, while the clone's handle lives on
    // because it is a separate block.
    delete pictures;
    EXPECT_FALSE(kzplat::IsLiveHandle(first));
    EXPECT_TRUE(kzplat::IsLiveHandle(copied));
}

TEST(VBlob, ClonesItsBytes) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    VBlob blob(bytes, 10);
    EXPECT_EQ(blob.GetValueKind(), VValueKind::Blob);
    EXPECT_FALSE(blob.IsNull(kCurrentElement));
    EXPECT_FALSE(blob.IsComparable());
    EXPECT_EQ(blob.CompareTo(&blob, false, kCurrentElement), kCompareNotComparable);
    std::unique_ptr<VValue> clone(blob.Clone());
    auto* copy = static_cast<VBlob*>(clone.get());
    ASSERT_EQ(copy->GetDataSize(), 10);
    EXPECT_NE(copy->GetDataHandle(), blob.GetDataHandle());
    EXPECT_EQ(std::memcmp(*copy->GetDataHandle(), bytes, 10), 0);
    VBlob empty;
    std::unique_ptr<VValue> emptyClone(empty.Clone());
    // A blob without data clones to one without a handle, not to one with an empty block.
    EXPECT_EQ(static_cast<VBlob*>(emptyClone.get())->GetDataHandle(), nullptr);
    // A negative size gives an empty blob.
    VBlob refused(bytes, -1);
    EXPECT_EQ(refused.GetDataSize(), 0);
}

} // namespace

namespace {

// Handles that move at every resize catch element addresses held across allocations.
TEST(VArrayString, OwnedElementsSurviveMovingHandles) {
    // Nothing resets this switch by itself, so the last line of the test turns it off for the
    // tests that follow.
    kzplat::SetHeapScramble(true);
    std::unique_ptr<VArrayString> a(NewStrings({"d", nullptr, "b", "c", "a"}));
    VArrayLong partner(5);
    partner.LinkTo(a.get());
    // True sorts downward, which puts the element without a string last.
    a->Sort(true);
    EXPECT_EQ(Texts(*a), (std::vector<std::string>{"d", "c", "b", "a", "<empty>"}));
    std::unique_ptr<VValue> clone(a->Clone());
    VArrayString back;
    EXPECT_EQ(Loaded(back, Saved(*a, 0, kByteOrderBigEndian), kByteOrderBigEndian, nullptr), 0);
    EXPECT_EQ(Texts(back), Texts(*a));
    // Removes "c" and "b", leaving "d", "a" and the empty element; the insertion then puts an
    // empty element first. The clone made earlier must still have its 5 elements.
    a->DeleteElements(2, 2);
    a->InsertElements(1, 1, false);
    EXPECT_EQ(Texts(*a), (std::vector<std::string>{"<empty>", "d", "a", "<empty>"}));
    EXPECT_EQ(Texts(*static_cast<VArrayString*>(clone.get())).size(), 5u);
    kzplat::SetHeapScramble(false);
}

} // namespace
