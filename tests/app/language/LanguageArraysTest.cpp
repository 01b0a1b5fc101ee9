// The language's arrays: creation, appends, element reads and replacements, searches,
// deletions and counts; crafted cells refused; every growth failing leaves the array as it was.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// Each test starts and ends with the runtime error at 0 and the heap scramble turned off again.
// The base fixture is set up first and torn down last, around these settings.
class LanguageArraysTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        kzplat::SetHeapScramble(true);
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        kzplat::SetHeapScramble(false);
        gLanguageRuntimeError = 0;
        kztest::LanguageTest::TearDown();
    }
};

// Reads an element as a C++ string through a Pascal buffer. The buffer is not cleared first, so
// this relies on GetTextArrayElement setting the length byte also for an index it refuses, which
// then reads as "".
std::string Text(const ValueCell& cell, int32_t i) {
    uint8_t s[256];
    GetTextArrayElement(cell, i, s, 255);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST_F(LanguageArraysTest, ANewArrayOfEveryKindHasElementZero) {
    // The sizes are those of element zero alone. A string array of width 21 takes 23 bytes, two
    // for the stored width and 21 for the element. Booleans are bits, kept in 16-bit words, hence
    // 2.
    const struct {
        K kind;
        int32_t bytes;
    } kinds[] = {
        {K::kArrayReal, 8},     {K::kArrayInteger, 2}, {K::kArrayLongint, 4},
        {K::kArrayDate, 6},     {K::kArrayText, 6},    {K::kArrayPicture, 4},
        {K::kArrayPointer, 42}, {K::kArrayString, 23}, {K::kArrayBoolean, 2},
    };
    for (const auto& k : kinds) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyArrayOfKind(cell, k.kind, 21)) << int(k.kind);
        EXPECT_EQ(cell.fType, k.kind);
        // Element zero exists and can be indexed, but it is not counted.
        EXPECT_EQ(GetArraySize(cell), 0);
        EXPECT_EQ(GetHandleSize(cell.uValue.fArray.fData.get()), k.bytes) << int(k.kind);
        EXPECT_TRUE(ArrayHoldsIndex(cell, 0));
        EXPECT_FALSE(ArrayHoldsIndex(cell, 1));
        DisposeValue(cell);
    }
    ValueCell cell{};
    // An array of arrays cannot be made this way; the cell stays undefined and needs no disposal.
    EXPECT_FALSE(InitEmptyArrayOfKind(cell, K::kArrayOfArray, 0));
    EXPECT_EQ(cell.fType, K::kUndefined);
}

TEST_F(LanguageArraysTest, TheEdgeCasesOfAppendsReadsSearchesAndDeletions) {
    ValueCell booleans{};
    ASSERT_TRUE(InitEmptyBooleanArray(booleans));
    // Element zero takes one bit of the first 16-bit word, which leaves 15 for the appended
    // elements, so the handle keeps its 2 bytes throughout the loop.
    for (int i = 1; i <= 15; ++i) {
        ASSERT_TRUE(AppendBooleanArrayElement(booleans, i % 2 == 1));
        EXPECT_EQ(GetHandleSize(booleans.uValue.fArray.fData.get()), 2) << i;
    }
    // The sixteenth append needs bit 16, so the handle grows by a whole word, to 4 bytes.
    ASSERT_TRUE(AppendBooleanArrayElement(booleans, true));
    EXPECT_EQ(GetHandleSize(booleans.uValue.fArray.fData.get()), 4);
    DisposeValue(booleans);

    ValueCell longs{};
    ASSERT_TRUE(InitEmptyLongArray(longs));
    ASSERT_TRUE(AppendRealArrayElement(longs, 2.5));
    EXPECT_EQ(GetNumberArrayElement(longs, 1), 2); // ties to even
    // Elements 0 and 1 now both hold 2. Starting at 0, the search must still report 1, and once
    // element 1 becomes 9 it must find nothing.
    SetNumberArrayElement(longs, 0, 2);
    EXPECT_EQ(FindLongInArray(longs, 2, 0), 1); // element 0 is never searched
    SetNumberArrayElement(longs, 1, 9);
    EXPECT_EQ(FindLongInArray(longs, 2, 0), -1);
    DisposeValue(longs);

    ValueCell strings{};
    ASSERT_TRUE(InitEmptyStringArray(strings, 21));
    // Width 21 includes the length byte, so 20 of the 40 characters are kept.
    ASSERT_TRUE(AppendTextArrayElement(strings, PStr(std::string(40, 'a'))));
    EXPECT_EQ(Text(strings, 1), std::string(20, 'a'));
    DisposeValue(strings);

    ValueCell integers{};
    ASSERT_TRUE(InitEmptyIntegerArray(integers));
    for (int16_t v : {5, 2, 7})
        ASSERT_TRUE(AppendIntegerArrayElement(integers, v));
    // The real is cut to 2 before it is compared with the integers, so it matches element 2.
    // Rounded to 3, it would match nothing.
    EXPECT_EQ(FindRealInArray(integers, 2.7, 1), 2);
    EXPECT_EQ(GetRealArrayElement(integers, 3), 7.0);
    // The count runs past the end and is limited to what is there: elements 2 and 3 go, element 1
    // stays.
    DeleteArrayElements(integers, 2, 10);
    EXPECT_EQ(GetArraySize(integers), 1);
    EXPECT_EQ(GetIntegerArrayElement(integers, 1), 5);
    DisposeValue(integers);

    ValueCell five{};
    ASSERT_TRUE(InitEmptyLongArray(five));
    for (int v = 1; v <= 5; ++v)
        ASSERT_TRUE(AppendNumberArrayElement(five, v * 10));
    DeleteArrayElements(five, 2, 10);
    EXPECT_EQ(GetArraySize(five), 1);
    // The handle shrinks along with the count: element zero and one remaining long take 2 * 4 = 8
    // bytes.
    EXPECT_EQ(GetHandleSize(five.uValue.fArray.fData.get()), 8);
    DisposeValue(five);

    ValueCell bits{};
    ASSERT_TRUE(InitEmptyBooleanArray(bits));
    for (bool b : {true, false, true})
        ASSERT_TRUE(AppendBooleanArrayElement(bits, b));
    // The bits behind the deleted one move down by one place: true, false, true becomes false,
    // true.
    DeleteArrayElements(bits, 1, 1);
    EXPECT_EQ(GetArraySize(bits), 2);
    EXPECT_FALSE(GetBooleanArrayElement(bits, 1));
    EXPECT_TRUE(GetBooleanArrayElement(bits, 2));
    DisposeValue(bits);

    ValueCell reals{};
    ASSERT_TRUE(InitEmptyRealArray(reals));
    ASSERT_TRUE(AppendRealArrayElement(reals, -2.9));
    // Reading a real as a long cuts toward zero, so -2.9 gives -2. Storing a real in a long array
    // rounds instead, as with 2.5 above.
    EXPECT_EQ(GetNumberArrayElement(reals, 1), -2);
    DisposeValue(reals);

    ValueCell text{};
    ValueParamToText(PStr("old"), text);
    const size_t before = kzplat::ArenaBytesInUse();
    // The cell holds a text, not an array. It is turned into an empty long array, with no element
    // made from "old"; the 4 bytes allowed below are element zero.
    ASSERT_TRUE(EnsureNumberArrayValue(text));
    EXPECT_EQ(text.fType, K::kArrayLongint);
    EXPECT_EQ(GetArraySize(text), 0);
    EXPECT_LE(kzplat::ArenaBytesInUse(), before + 4);
    DisposeValue(text);
}

// A string array of width w keeps w - 1 characters an element: every write cuts there and
// leaves the next element as it was; every read and the search stop there, also where the
// element's length byte (a plug-in's, a crafted one) says more.
TEST_F(LanguageArraysTest, AStringArrayKeepsWidthLessOneCharacters) {
    constexpr int16_t kWidth = 6;
    const std::string kept(kWidth - 1, 'a');
    const std::string longer(9, 'a');
    ValueCell strings{};
    ASSERT_TRUE(InitEmptyStringArray(strings, kWidth));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AppendTextArrayElement(strings, PStr("x")));
    // The handle is dereferenced anew on each call because an append can move the block, which
    // would leave a kept pointer dangling. With width 6, element 2 starts 12 bytes after the
    // header.
    const auto element = [&](int32_t i) {
        return reinterpret_cast<uint8_t*>(*strings.uValue.fArray.fData.get()) + kArrayStringHeader +
               i * kWidth;
    };
    const auto bytes = [&](int32_t i) {
        return std::vector<uint8_t>(element(i), element(i) + kWidth);
    };
    // A whole element of width 6: length 1, the character x and four zero bytes. It is put in
    // element 2 to show writes that run over from element 1. Uncut, the nine characters and their
    // length byte would take 10 bytes, 4 of them in element 2.
    const std::vector<uint8_t> sentinel = {1, 'x', 0, 0, 0, 0};
    ValueCell text{};
    ValueParamToText(PStr(longer), text);
    Handle handle = NewHandle(Size(longer.size()));
    std::memcpy(*handle, longer.data(), longer.size());
    // These three ways overwrite an existing element and share one check. The append is checked
    // apart, since it grows the array and writes to its new last element.
    const struct {
        const char* name;
        std::function<bool()> write;
    } writes[] = {
        {"set text", [&] { return SetTextArrayElement(strings, 1, PStr(longer)); }},
        {"set text from a handle",
         [&] { return SetTextArrayElementFromHandle(strings, 1, handle); }},
        {"set a cell", [&] { return SetArrayElementAt(strings, 1, -1, text); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        // Restored before each write so that damage done by one does not count against the next.
        std::memcpy(element(2), sentinel.data(), sentinel.size());
        ASSERT_TRUE(w.write());
        EXPECT_EQ(element(1)[0], kWidth - 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(element(1) + 1), kWidth - 1), kept);
        EXPECT_EQ(bytes(2), sentinel);
    }
    ASSERT_TRUE(AppendTextArrayElement(strings, PStr(longer)));
    EXPECT_EQ(element(GetArraySize(strings))[0], kWidth - 1) << "append";

    // A length byte past the width: every read gives the width's characters, no more.
    element(1)[0] = 9;
    // If the length byte 9 were believed, a read would return the five characters of element 1 and
    // then four bytes of this sentinel.
    std::memcpy(element(2), sentinel.data(), sentinel.size());
    uint8_t out[256];
    GetStringArrayElement(strings, 1, out, 255);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 1), out[0]), kept);
    EXPECT_EQ(Text(strings, 1), kept);
    // The handle starts empty; the read has to size it to the text, so its size serves as the
    // length below.
    Handle read = NewHandle(0);
    ASSERT_TRUE(GetTextArrayElementAsHandle(strings, 1, read));
    EXPECT_EQ(std::string(*read, size_t(GetHandleSize(read))), kept);
    // With duplicate set, the cell owns its value and must be disposed. Without it the cell refers
    // to the array's own data, and disposing it would release what the array still uses.
    for (bool duplicate : {true, false}) {
        ValueCell cell{};
        GetArrayElement(strings, 1, -1, duplicate, &cell);
        std::string got;
        // The value may come as a text with a handle or as an inline string, so the characters are
        // taken from whichever the cell holds.
        if (cell.fType == K::kText)
            got.assign(*cell.uValue.fText.fHandle.get(), size_t(cell.uValue.fText.fSize));
        else
            got.assign(reinterpret_cast<const char*>(cell.uValue.fString.fString + 1),
                       cell.uValue.fString.fString[0]);
        EXPECT_EQ(got, kept) << (duplicate ? "duplicated" : "in place");
        if (duplicate) DisposeValue(cell);
    }
    ValueCell wanted{};
    ValueParamToText(PStr(kept), wanted);
    // Element 4, appended above, holds the same five characters. The answer 1 therefore also shows
    // that the search includes its start index.
    EXPECT_EQ(FindInArray(strings, wanted, 1, nullptr), 1);
    DisposeValue(wanted);
    DisposeHandle(read);
    DisposeHandle(handle);
    DisposeValue(text);
    DisposeValue(strings);
}

TEST_F(LanguageArraysTest, TextArraysOwnTheirTexts) {
    ValueCell texts{};
    ASSERT_TRUE(InitEmptyTextArray(texts));
    ASSERT_TRUE(AppendTextArrayElement(texts, PStr("one")));
    Handle two = NewHandle(3);
    std::memcpy(*two, "two", 3);
    // The characters are copied and the handle stays with the caller, who disposes it at the end.
    // The same holds for the cell appended below, which is still used for the search.
    ASSERT_TRUE(AppendTextArrayElementFromHandle(texts, two));
    ValueCell three{};
    ValueParamToText(PStr("three"), three);
    ASSERT_TRUE(AppendValueToArray(texts, three));
    EXPECT_EQ(Text(texts, 1), "one");
    EXPECT_EQ(Text(texts, 2), "two");
    EXPECT_EQ(Text(texts, 3), "three");
    EXPECT_TRUE(SetTextArrayElement(texts, 1, PStr("uno")));
    // A null handle is accepted and stores an empty text; it is not an error.
    EXPECT_TRUE(SetTextArrayElementFromHandle(texts, 2, nullptr));
    EXPECT_EQ(Text(texts, 1), "uno");
    EXPECT_EQ(Text(texts, 2), "");
    // Setting does not grow the array: with three elements, index 4 is refused.
    EXPECT_FALSE(SetTextArrayElement(texts, 4, PStr("past")));
    // Longer than the text on purpose: the read must shrink the handle to the 5 characters of
    // "three".
    Handle out = NewHandle(10);
    EXPECT_TRUE(GetTextArrayElementAsHandle(texts, 3, out));
    EXPECT_EQ(GetHandleSize(out), 5);
    EXPECT_EQ(FindInArray(texts, three, 0, nullptr), 3);
    DisposeHandle(out);
    DisposeHandle(two);
    DisposeValue(three);
    DisposeValue(texts);
}

// 65541 is 65536 + 5, so an index cut to 16 bits would reach element 5. The two differ: element
// 65541 holds 65541 % 30000 = 5541 and element 5 holds 5.
TEST_F(LanguageArraysTest, IndexesAreUsedWhole) {
    ValueCell integers{};
    ASSERT_TRUE(InitEmptyIntegerArray(integers));
    for (int32_t i = 1; i <= 65541; ++i)
        ASSERT_TRUE(AppendIntegerArrayElement(integers, static_cast<int16_t>(i % 30000)));
    EXPECT_EQ(GetIntegerArrayElement(integers, 65541), 65541 % 30000);
    EXPECT_EQ(GetIntegerArrayElement(integers, 5), 5);
    EXPECT_EQ(GetRealArrayElement(integers, 65541), 65541 % 30000);
    // One past the end reads as 0. An index cut to 16 bits would be 6 and would give 6.
    EXPECT_EQ(GetIntegerArrayElement(integers, 65542), 0);
    DisposeValue(integers);
}

TEST_F(LanguageArraysTest, ATimeArrayCountsLikeEveryOther) {
    ValueCell times{};
    ASSERT_TRUE(ResizeArrayValue(times, K::kArrayTime, 7, true, 0, false));
    EXPECT_EQ(times.fType, K::kArrayTime);
    EXPECT_EQ(GetArraySize(times), 7);
    ValueCell blobs{};
    // An element kind, here kBlob, is accepted in place of an array kind, and the result counts as
    // an array.
    ASSERT_TRUE(ResizeArrayValue(blobs, K::kBlob, 2, true, 0, false));
    EXPECT_EQ(GetArraySize(blobs), 2);
    DisposeValue(times);
    DisposeValue(blobs);
    ValueCell scalar{};
    scalar.fType = K::kLongint;
    // -1 marks a cell that is no array, distinct from 0 for an empty one.
    EXPECT_EQ(GetArraySize(scalar), -1);
}

TEST_F(LanguageArraysTest, DeletingNoElementsMovesNothing) {
    ValueCell longs{};
    ASSERT_TRUE(InitEmptyLongArray(longs));
    for (int v = 1; v <= 5; ++v)
        ASSERT_TRUE(AppendNumberArrayElement(longs, v));
    // A count of zero or less does nothing, so no element may move either way.
    for (int32_t n : {0, -1, -100}) {
        DeleteArrayElements(longs, 2, n);
        EXPECT_EQ(GetArraySize(longs), 5) << n;
        for (int v = 1; v <= 5; ++v)
            EXPECT_EQ(GetNumberArrayElement(longs, v), v) << n;
    }
    // Index 6 is just past the five elements, so there is nothing to delete.
    DeleteArrayElements(longs, 6, 1);
    EXPECT_EQ(GetArraySize(longs), 5);
    // The start is raised to 1 without using up the count: one element is still deleted, and the
    // old element 2 comes first.
    DeleteArrayElements(longs, -5, 1); // counts from 1
    EXPECT_EQ(GetNumberArrayElement(longs, 1), 2);
    DisposeValue(longs);
}

TEST_F(LanguageArraysTest, DeletingFromBlobAndInt64ArraysAsPlainArrays) {
    ValueCell blobs{};
    ASSERT_TRUE(ResizeArrayValue(blobs, K::kArrayBlob, 3, true, 0, false));
    for (int32_t i = 1; i <= 3; ++i) {
        ValueCell blob{};
        blob.fType = K::kBlob;
        // The blobs have sizes 1, 2 and 3, so a size tells afterwards which blob an element holds.
        blob.uValue.fBlob.fHandle = NewHandle(i);
        blob.uValue.fBlob.fSize = i;
        ASSERT_TRUE(SetArrayElementAt(blobs, i, -1, blob));
        // The array has stored its own copy, so this one can go at once.
        DisposeValue(blob);
    }
    // Deleting must release the handles of the two blobs as well as move the third one down, so
    // the bytes in use have to fall.
    const size_t before = kzplat::ArenaBytesInUse();
    DeleteArrayElements(blobs, 1, 2);
    EXPECT_EQ(GetArraySize(blobs), 1);
    EXPECT_LT(kzplat::ArenaBytesInUse(), before);
    ValueCell out{};
    // Read without duplicating, so the blob still belongs to the array. The cell is not disposed
    // and can simply be overwritten by the read further down.
    GetArrayElement(blobs, 1, -1, false, &out);
    EXPECT_EQ(out.fType, K::kBlob);
    EXPECT_EQ(+out.uValue.fBlob.fSize, 3);
    DisposeValue(blobs);

    ValueCell wide{};
    ASSERT_TRUE(ResizeArrayValue(wide, K::kInteger64, 3, true, 0, false));
    ValueCell seven{};
    seven.fType = K::kLongint;
    seven.uValue.fLongint = 7;
    // The long is widened to the array's 64-bit kind, as the kind and low half read back below
    // show.
    ASSERT_TRUE(SetArrayElementAt(wide, 3, -1, seven));
    DeleteArrayElements(wide, 1, 2);
    GetArrayElement(wide, 1, -1, false, &out);
    EXPECT_EQ(out.fType, K::kInteger64);
    EXPECT_EQ(+out.uValue.fInteger64.fLow, 7u);
    // Element zero and the one element left take 8 bytes each.
    EXPECT_EQ(GetHandleSize(wide.uValue.fArray.fData.get()), 16);
    DisposeValue(wide);
}

// Cells as a plug-in or a method could leave them: each reads empty, takes no writes and grows
// nothing.
TEST_F(LanguageArraysTest, CraftedArraysAreRefused) {
    struct Crafted {
        const char* what;
        std::function<void(ValueCell&)> make;
    };
    // Each cell contradicts its own data: a count the handle cannot hold, a negative count, no
    // handle, or a string width that leaves no room for characters.
    const Crafted cases[] = {
        {"count past the handle",
         [](ValueCell& c) {
             InitEmptyLongArray(c);
             c.uValue.fArray.fNbElements = 1000;
         }},
        {"negative count",
         [](ValueCell& c) {
             InitEmptyLongArray(c);
             c.uValue.fArray.fNbElements = -7;
         }},
        {"no handle",
         [](ValueCell& c) {
             c.fType = K::kArrayText;
             c.uValue.fArray.fNbElements = 3;
         }},
        {"width 0",
         [](ValueCell& c) {
             InitEmptyStringArray(c, 10);
             Store16Native(reinterpret_cast<uint8_t*>(*c.uValue.fArray.fData.get()), 0);
         }},
        {"width 1",
         [](ValueCell& c) {
             // The first two bytes of a string array are its width. A width of 1 has room for the
             // length byte and nothing more.
             InitEmptyStringArray(c, 10);
             Store16Native(reinterpret_cast<uint8_t*>(*c.uValue.fArray.fData.get()), 1);
         }},
        {"texts past the handle",
         [](ValueCell& c) {
             InitEmptyTextArray(c);
             c.uValue.fArray.fNbElements = 2;
         }},
        {"booleans past the handle",
         [](ValueCell& c) {
             InitEmptyBooleanArray(c);
             // Sixteen elements and element zero need 17 bits, while the handle has 16. A count of
             // 15 would still be valid.
             c.uValue.fArray.fNbElements = 16;
         }},
    };
    for (const Crafted& c : cases) {
        ValueCell cell{};
        c.make(cell);
        // A non-null result means the cell is refused.
        EXPECT_NE(CheckArrayCell(cell), nullptr) << c.what;
        Handle h = cell.uValue.fArray.fData.get();
        // Size and count are noted before the calls, so that the checks after them can tell
        // whether a refused call changed either one.
        const int32_t size = h ? GetHandleSize(h) : 0;
        const int32_t count = cell.uValue.fArray.fNbElements;
        // The indexes cover element zero, the first ones after it, the last bit of a boolean word,
        // and 999, which a claimed count of 1000 would allow.
        for (int32_t i : {0, 1, 2, 15, 999}) {
            EXPECT_EQ(GetNumberArrayElement(cell, i), 0) << c.what;
            EXPECT_FALSE(GetBooleanArrayElement(cell, i)) << c.what;
            EXPECT_EQ(Text(cell, i), "") << c.what;
            EXPECT_FALSE(SetNumberArrayElement(cell, i, 5)) << c.what;
            EXPECT_FALSE(SetTextArrayElement(cell, i, PStr("x"))) << c.what;
            // Cleared before and after the read, so the error checked is the one this read raises
            // and none is carried into the next round.
            gLanguageRuntimeError = 0;
            ValueCell out{};
            GetArrayElement(cell, i, -1, true, &out);
            EXPECT_EQ(out.fType, K::kUndefined) << c.what;
            EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange) << c.what;
            gLanguageRuntimeError = 0;
            ValueCell five{};
            five.fType = K::kLongint;
            five.uValue.fLongint = 5;
            EXPECT_FALSE(SetArrayElementAt(cell, i, -1, five)) << c.what;
        }
        EXPECT_FALSE(AppendNumberArrayElement(cell, 1)) << c.what;
        EXPECT_FALSE(AppendTextArrayElement(cell, PStr("x"))) << c.what;
        EXPECT_FALSE(AppendBooleanArrayElement(cell, true)) << c.what;
        DeleteArrayElements(cell, 1, 1);
        ValueCell five{};
        five.fType = K::kLongint;
        five.uValue.fLongint = 5;
        EXPECT_EQ(FindInArray(cell, five, 0, nullptr), -1) << c.what;
        // 0 is what a refused read returns, so a search built on such reads would wrongly find a
        // match here.
        EXPECT_EQ(FindLongInArray(cell, 0, 0), -1) << c.what;
        EXPECT_EQ(+cell.uValue.fArray.fNbElements, count) << c.what;
        EXPECT_EQ(h ? GetHandleSize(h) : 0, size) << c.what;
        // Either answer is accepted, 0 for an empty array or -1 for no array; a crafted count must
        // not come through.
        EXPECT_LE(GetArraySize(cell), 0) << c.what;
        DisposeValue(cell);
    }
}

// Every growth of an array, with each of its allocations failing in turn: a failure leaves the
// count and the elements as they were and gives back every block.
TEST_F(LanguageArraysTest, EveryGrowthThatFailsLeavesTheArrayAsItWas) {
    // make builds an empty array and grow performs the growth under test. Both return false when
    // they could not allocate.
    struct Growth {
        const char* what;
        std::function<bool(ValueCell&)> make;
        std::function<bool(ValueCell&)> grow;
    };
    // The caller owns the returned cell. Its handle is null when the allocation failed, so users
    // check that before going on.
    auto text = [](const char* s) {
        ValueCell c{};
        ValueParamToText(PStr(s), c);
        return c;
    };
    const Growth growths[] = {
        {"long", InitEmptyLongArray, [](ValueCell& c) { return AppendNumberArrayElement(c, 7); }},
        {"integer", InitEmptyIntegerArray,
         [](ValueCell& c) { return AppendIntegerArrayElement(c, 7); }},
        {"real", InitEmptyRealArray, [](ValueCell& c) { return AppendRealArrayElement(c, 7.5); }},
        {"boolean", InitEmptyBooleanArray,
         [](ValueCell& c) { return AppendBooleanArrayElement(c, true); }},
        {"text", InitEmptyTextArray,
         [](ValueCell& c) { return AppendTextArrayElement(c, PStr("abc")); }},
        {"text from a handle", InitEmptyTextArray,
         [](ValueCell& c) {
             Handle h = NewHandle(4);
             if (!h) return false;
             // The result is kept so that the temporary handle is released on success and failure
             // alike; otherwise it would show up as a block not given back.
             const bool ok = AppendTextArrayElementFromHandle(c, h);
             DisposeHandle(h);
             return ok;
         }},
        {"string", [](ValueCell& c) { return InitEmptyStringArray(c, 12); },
         [](ValueCell& c) { return AppendTextArrayElement(c, PStr("abc")); }},
        {"value", InitEmptyTextArray,
         [&](ValueCell& c) {
             ValueCell v = text("value");
             // Without a text there is nothing to append. It counts as a failed growth, and the
             // array must be unchanged as after any other failure.
             if (!v.uValue.fText.fHandle.get()) return false;
             const bool ok = AppendValueToArray(c, v);
             DisposeValue(v);
             return ok;
         }},
        {"resize", InitEmptyTextArray,
         [](ValueCell& c) { return ResizeArrayValue(c, K::kArrayText, 40, true, 0, false); }},
        {"recreate", InitEmptyTextArray,
         [](ValueCell& c) { return ResizeArrayValue(c, K::kArrayText, 40, true, 0, true); }},
        {"booleans resized", InitEmptyBooleanArray,
         [](ValueCell& c) { return ResizeArrayValue(c, K::kBoolean, 400, true, 0, false); }},
        {"element text", InitEmptyTextArray,
         [&](ValueCell& c) {
             ValueCell v = text("element");
             if (!v.uValue.fText.fHandle.get()) return false;
             const bool ok = SetArrayElementAt(c, 2, -1, v);
             DisposeValue(v);
             return ok;
         }},
    };
    for (const Growth& g : growths) {
        kztest::FailEachStepSpec spec;
        // Builds its own cell on each run and releases it on every way out, so a run depends on
        // nothing an earlier one left behind.
        spec.operation = [&] {
            ValueCell cell{};
            if (!g.make(cell)) return false;
            auto fill = [&cell](const char* s, int32_t v) {
                // The first append that succeeds ends the chain, which lets one helper add an
                // element to text, string, number and boolean arrays alike.
                return AppendTextArrayElement(cell, PStr(s)) || AppendNumberArrayElement(cell, v) ||
                       AppendBooleanArrayElement(cell, v != 0);
            };
            // A failure while filling comes before the growth under test, so it is reported as
            // failed without the comparisons below.
            if (!fill("first", 3) || !fill("second", 0)) {
                DisposeValue(cell);
                return false;
            }
            const int32_t count = cell.uValue.fArray.fNbElements;
            Handle h = cell.uValue.fArray.fData.get();
            // The raw bytes are not enough for a text array, whose elements refer to texts held
            // elsewhere. The texts are therefore saved too, from element zero on.
            std::vector<char> elements(*h, *h + GetHandleSize(h));
            std::vector<std::string> texts;
            for (int32_t i = 0; i <= count; ++i)
                texts.push_back(Text(cell, i));
            // Taken right before the growth, so the array and its two elements are part of the
            // base and any rise after a failure is a block that was kept.
            const size_t bytes = kzplat::ArenaBytesInUse();
            const bool grown = g.grow(cell);
            if (!grown) {
                EXPECT_EQ(+cell.uValue.fArray.fNbElements, count) << g.what;
                // The array must still have the same handle: a failed recreate may not leave a
                // replacement in the cell, even one with equal contents.
                EXPECT_EQ(cell.uValue.fArray.fData.get(), h) << g.what;
                EXPECT_EQ(std::vector<char>(*h, *h + GetHandleSize(h)), elements) << g.what;
                for (int32_t i = 0; i <= count; ++i)
                    EXPECT_EQ(Text(cell, i), texts[static_cast<size_t>(i)]) << g.what;
                EXPECT_EQ(kzplat::ArenaBytesInUse(), bytes) << g.what;
            }
            DisposeValue(cell);
            // Success or failure goes back to FailEachStep, which fails one allocation after
            // another through this operation.
            return grown;
        };
        kztest::FailEachStep(spec);
    }
}

} // namespace
