// Array variables: allocation, resizing and the elements of every array kind, in the data
// handle's bytes, with counts, indexes and slot sizes that do not fit their handle.
#include <kzmac/MacMemory.h>

#include <climits>
#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

// Checks arrays from two sides. Allocate builds one through the library, and DataOf shows the raw
// bytes the setters left in it. ArrayOver lays a variable over bytes written by hand, so the
// readers can be tried without the setters, and so can counts that disagree with the handle.
// Whatever is passed to Own is released in TearDown.
class ArraysTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ServeHandles();
        ServeConversions();
    }
    void TearDown() override {
        // The code under test may already have freed a listed handle, and a handle may be listed
        // twice, as the second picture of the picture test is. A negative LiveHandleSize means the
        // handle is no longer live, so the check prevents a second dispose.
        for (PA_Handle h : fOwned)
            if (kzpa::LiveHandleSize(h) >= 0) DisposeHandle(reinterpret_cast<Handle>(h));
        LibraryTest::TearDown();
    }

    // Owns the array's data handle alone. Handles stored inside text, picture or sub-array
    // elements are separate blocks, so a test that creates them must pass them to Own as well.
    PA_Variable Allocate(PA_VariableKind kind, int32_t count, int16_t maxLength = 0) {
        PA_Variable v;
        std::memset(&v, 0, sizeof v);
        EXPECT_EQ(PA_AllocateArrayVariable(&v, kind, count, maxLength), eER_NoErr);
        Own(v.uValue.fArray.fData);
        return v;
    }
    PA_Handle Own(PA_Handle h) {
        fOwned.push_back(h);
        return h;
    }
    // A handle of the shared memory manager holding these bytes.
    PA_Handle HandleOf(const std::vector<uint8_t>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        return Own(reinterpret_cast<PA_Handle>(h));
    }
    // A dead handle and an empty one both come back as an empty vector; a test that must tell them
    // apart asks LiveHandleSize itself.
    static std::vector<uint8_t> DataOf(const PA_Variable& v) {
        PA_Handle data = v.uValue.fArray.fData;
        const int32_t size = kzpa::LiveHandleSize(data);
        if (size <= 0) return {};
        const auto* bytes = reinterpret_cast<const uint8_t*>(*data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    // Nothing is allocated and the count is not compared with the handle's size, so a test can
    // claim 1000 elements over 8 bytes. The variable borrows the handle, which stays with its
    // owner, and the current element starts at 0.
    static PA_Variable ArrayOver(PA_VariableKind kind, int32_t count, PA_Handle data) {
        PA_Variable v;
        std::memset(&v, 0, sizeof v);
        v.fType = static_cast<uint8_t>(kind);
        v.uValue.fArray.fNbElements = count;
        v.uValue.fArray.fData = data;
        return v;
    }
    // Counts the recorded handle-service calls that carry one operation code in their first
    // parameter, for example 5 for a lock and 6 for an unlock.
    size_t HandleCalls(intptr_t operation) const {
        size_t n = 0;
        for (const EngineBlock& b : CallsOf(434))
            if (b.fParam1 == operation) ++n;
        return n;
    }

    std::vector<PA_Handle> fOwned;
};

// Taking the left side by value lets expected layouts be chained, element 0 first, without
// changing the operands.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> Zeros(size_t n) {
    return std::vector<uint8_t>(n, 0);
}

// Gives the pointer's own bytes in memory order, which is how a handle stored inside an element
// appears in the array's data.
std::vector<uint8_t> PointerBytes(const void* p) {
    std::vector<uint8_t> bytes(sizeof p);
    std::memcpy(bytes.data(), &p, sizeof p);
    return bytes;
}

TEST_F(ArraysTest, NumberDateBooleanAndStringElementsLieAsTheirLayoutsSay) {
    struct Row {
        const char* name;
        PA_VariableKind kind;
        int32_t count;
        int16_t maxLength;
        // The variable is passed by value, but the copy names the same data handle, so what the
        // setters write is seen through the caller's variable.
        void (*fill)(PA_Variable);
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {"real", eVK_ArrayReal, 1, 0, [](PA_Variable a) { PA_SetRealInArray(a, 1, 1.5); },
         Zeros(8) + std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"integer",
         eVK_ArrayInteger,
         2,
         0,
         [](PA_Variable a) {
             PA_SetIntegerInArray(a, 1, 1);
             PA_SetIntegerInArray(a, 2, 0x1FFFE); // the low 16 bits: -2
         },
         {0, 0, 1, 0, 0xFE, 0xFF}},
        {"longint",
         eVK_ArrayLongint,
         1,
         0,
         [](PA_Variable a) { PA_SetLongintInArray(a, 1, 0x12345678); },
         {0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}},
        {"date", eVK_ArrayDate, 1, 0, [](PA_Variable a) { PA_SetDateInArray(a, 1, 31, 12, 2026); },
         Zeros(6) + std::vector<uint8_t>{31, 0, 12, 0, 0xEA, 0x07}},
        {"boolean",
         eVK_ArrayBoolean,
         10,
         0,
         [](PA_Variable a) {
             // Booleans are single bits counted from the low bit of the first byte, and any
             // non-zero value such as 7 sets one. Bits 0 and 3 give 0x09, bit 9 is bit 1 of the
             // second byte and gives 0x02, and bit 5 is cleared again without touching its
             // neighbours.
             for (int32_t i : {0, 3, 9, 5})
                 PA_SetBooleanInArray(a, i, 7);
             PA_SetBooleanInArray(a, 5, 0);
         },
         {0x09, 0x02}},
        // Slots of 6: the length byte, up to 5 characters and the even padding; a longer string
        // is cut to 5.
        {"string",
         eVK_ArrayString,
         2,
         4,
         [](PA_Variable a) {
             // The data opens with the slot size as a 16-bit number, then come the slots of
             // elements 0, 1 and 2: 2 + 3 * 6 = 20 bytes. The bytes after "abc" in its slot stay
             // zero.
             PA_SetStringInArray(a, 1, "abc");
             PA_SetStringInArray(a, 2, "hello!!");
         },
         {6, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Row& row : rows) {
        PA_Variable a = Allocate(row.kind, row.count, row.maxLength);
        row.fill(a);
        EXPECT_EQ(DataOf(a), row.bytes) << row.name;
    }
    // Setting elements of these kinds never makes the host clear a variable, since their elements
    // own no handle.
    EXPECT_TRUE(CallsOf(410).empty());
}

// Works from literal bytes instead of the setters' output, so a layout error shared by a setter
// and its getter cannot cancel itself out.
TEST_F(ArraysTest, TheReadersReadHandWrittenBytes) {
    PA_Variable reals = ArrayOver(
        eVK_ArrayReal, 1, HandleOf(Zeros(8) + std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    EXPECT_EQ(PA_GetRealInArray(reals, 1), 1.5);
    PA_Variable integers = ArrayOver(eVK_ArrayInteger, 2, HandleOf({9, 0, 1, 0, 0xFE, 0xFF}));
    EXPECT_EQ(PA_GetIntegerInArray(integers, 0), 9);
    EXPECT_EQ(PA_GetIntegerInArray(integers, 2), -2);
    PA_Variable longs =
        ArrayOver(eVK_ArrayLongint, 1, HandleOf({0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(PA_GetLongintInArray(longs, 1), 0x12345678);
    PA_Variable dates = ArrayOver(
        eVK_ArrayDate, 1, HandleOf(Zeros(6) + std::vector<uint8_t>{31, 0, 12, 0, 0xEA, 0x07}));
    int16_t day = -1, month = -1, year = -1;
    PA_GetDateInArray(dates, 1, &day, &month, &year);
    EXPECT_EQ((std::vector<int16_t>{day, month, year}), (std::vector<int16_t>{31, 12, 2026}));
    // Each date part is optional: a null pointer skips that part and the others are still filled
    // in.
    PA_GetDateInArray(dates, 1, nullptr, nullptr, &year);
    EXPECT_EQ(year, 2026);
    PA_Variable booleans = ArrayOver(eVK_ArrayBoolean, 10, HandleOf({0x09, 0x02}));
    std::string bits;
    // The loop includes both element 0 and the count itself, so 10 elements give 11 digits. The
    // getter must answer exactly 0 or 1 for the digit arithmetic to hold.
    for (int32_t i = 0; i <= 10; ++i)
        bits += static_cast<char>('0' + PA_GetBooleanInArray(booleans, i));
    EXPECT_EQ(bits, "10010000010");
    PA_Variable strings = ArrayOver(
        eVK_ArrayString, 2,
        HandleOf({6, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}));
    // The answer is the stored slot size, length byte and padding included, not the longest string
    // asked for at allocation.
    EXPECT_EQ(PA_GetArrayStringSize(strings), 6);
    char out[256] = "untouched";
    PA_GetStringInArray(strings, 2, out);
    EXPECT_STREQ(out, "hello");
    PA_GetStringInArray(strings, 1, out);
    EXPECT_STREQ(out, "abc");
}

TEST_F(ArraysTest, TextAndPictureElementsHoldTheirOwnHandles) {
    PA_Variable texts = Allocate(eVK_ArrayText, 1);
    PA_SetTextInArray(texts, 1, "hi", 2);
    const PA_Text text = PA_GetTextElemInArray(texts, 1);
    // The element getter hands out the handle the array itself stores, and disposing the array's
    // data would not free that text.
    Own(text.fHandle);
    // A text element: its 16-bit size, then its handle.
    EXPECT_EQ(DataOf(texts), (Zeros(10) + std::vector<uint8_t>{2, 0} + PointerBytes(text.fHandle)));
    ASSERT_EQ(kzpa::LiveHandleSize(text.fHandle), 2);
    EXPECT_EQ(std::string(*text.fHandle, 2), "hi");
    char out[8] = {};
    EXPECT_EQ(PA_GetTextInArray(texts, 1, out), 2);
    EXPECT_STREQ(out, "hi");
    // The data is locked around the host calls, and unlocked after.
    EXPECT_EQ(HandleCalls(5), 1u);
    EXPECT_EQ(HandleCalls(6), 1u);
    EXPECT_EQ(HGetState(reinterpret_cast<Handle>(texts.uValue.fArray.fData)) & kHandleLockedMask,
              0);

    // A new text frees the one it replaces.
    PA_SetTextInArray(texts, 1, "bye!", 4);
    EXPECT_TRUE(DisposedByHost(text.fHandle));
    Own(PA_GetTextElemInArray(texts, 1).fHandle);
    // The unary plus turns the field into a plain value. The test macros take their operands by
    // reference, and a field of a packed record cannot be bound to one.
    EXPECT_EQ(+PA_GetTextElemInArray(texts, 1).fSize, 4);

    PA_Variable pictures = Allocate(eVK_ArrayPicture, 1);
    const PA_PictureInfo info{1, 2, 3};
    PA_SetPictureInArray(pictures, 1, "PICT", 4, info);
    PA_PictureInfo back{};
    PA_Handle picture = Own(PA_GetPictureHandleInArray(pictures, 1, &back));
    // A picture element is its handle alone; the handle holds the picture and its trailer.
    EXPECT_EQ(DataOf(pictures), Zeros(8) + PointerBytes(picture));
    // Four picture bytes plus the six-byte trailer make 10; the getter below reports 4, the size
    // without the trailer.
    ASSERT_EQ(kzpa::LiveHandleSize(picture), 10);
    EXPECT_EQ(std::string(*picture, 4), "PICT");
    EXPECT_EQ(+back.fMode, 3);
    char bytes[8] = {};
    EXPECT_EQ(PA_GetPictureInArray(pictures, 1, bytes, &back), 4);
    EXPECT_STREQ(bytes, "PICT");
    EXPECT_EQ(PA_GetPictureInArray(pictures, 0, bytes, &back), 0);
    // Giving the element its own handle keeps it; another frees it.
    PA_SetPictureHandleInArray(pictures, 1, picture, info);
    // Storing a handle appends a trailer to it even when it is the element's own: 10 + 6 = 16.
    // Because old and new handle are equal, the old one must not be freed here.
    EXPECT_EQ(kzpa::LiveHandleSize(picture), 16);
    PA_Handle other = Own(HandleOf({'x'}));
    PA_SetPictureHandleInArray(pictures, 1, other, info);
    EXPECT_TRUE(DisposedByHost(picture));
    EXPECT_EQ(PA_GetPictureHandleInArray(pictures, 1, &back), other);
}

TEST_F(ArraysTest, PointerAndSubArrayElementsLieAsTheirLayoutsSay) {
    PA_Variable pointers = Allocate(eVK_ArrayPointer, 1);
    PointerBlock block;
    std::memset(&block, 0, sizeof block);
    // A pointer element takes 42 bytes: the 16-bit class, 32 bytes of name starting with its
    // length byte, the 32-bit index and the 32-bit tag. The tag 0x54414731 therefore ends the data
    // as 31 47 41 54, low byte first.
    block.fClass = 1;
    block.uValue.fVariable.fName[0] = 1;
    block.uValue.fVariable.fName[1] = 'v';
    block.uValue.fVariable.fIndice = 7;
    block.uValue.fVariable.fTag = 0x54414731;
    PA_SetPointerInArray(pointers, 1, block);
    EXPECT_EQ(DataOf(pointers), (Zeros(42) + std::vector<uint8_t>{1, 0, 1, 'v'} + Zeros(30) +
                                 std::vector<uint8_t>{7, 0, 0, 0, 0x31, 0x47, 0x41, 0x54}));
    EXPECT_EQ(+PA_GetPointerInArray(pointers, 1).uValue.fVariable.fIndice, 7);
    // An index past the count gives a zeroed block, whose class is 0.
    EXPECT_EQ(+PA_GetPointerInArray(pointers, 2).fClass, 0);

    // Element 0 written by hand: a longint sub-array of 3 elements, current 2.
    PA_Handle first = HandleOf(Zeros(16));
    PA_Handle second = HandleOf(Zeros(8));
    // An array element is a 16-byte record: the kind, a zero byte, the 32-bit count, the data
    // handle and the 16-bit current element. The 16 bytes behind the first handle hold four
    // longints, element 0 and the three counted ones.
    const std::vector<uint8_t> element0 =
        std::vector<uint8_t>{16, 0, 3, 0, 0, 0} + PointerBytes(first) + std::vector<uint8_t>{2, 0};
    PA_Variable arrays = ArrayOver(eVK_ArrayOfArray, 1, HandleOf(element0 + Zeros(16)));
    const PA_Variable sub = PA_GetArrayInArray(arrays, 0);
    EXPECT_EQ(sub.fType, eVK_ArrayLongint);
    EXPECT_EQ(PA_GetArrayNbElements(sub), 3);
    EXPECT_EQ(PA_GetArrayCurrent(sub), 2);
    // Reading a sub-array gives its own data handle, not a copy, so both variables refer to the
    // same elements.
    EXPECT_EQ(+sub.uValue.fArray.fData, first);

    PA_Variable value = ArrayOver(eVK_ArrayLongint, 1, second);
    // The value's handle itself goes into the element, as PointerBytes shows below. The kind
    // matches element 0, which the setter requires.
    PA_SetArrayInArray(arrays, 1, value);
    EXPECT_EQ(DataOf(arrays), (element0 + std::vector<uint8_t>{16, 0, 1, 0, 0, 0} +
                               PointerBytes(second) + std::vector<uint8_t>{0, 0}));
    // The element replaced (an empty one) was given to the host to clear.
    ASSERT_EQ(CallsOf(410).size(), 1u);
    EXPECT_EQ(PA_GetArrayInArray(arrays, 2).fType, eVK_Undefined);
}

TEST_F(ArraysTest, EdgeCasesOfTheWholeArray) {
    PA_Variable integers = Allocate(eVK_ArrayInteger, 3);
    for (int32_t i = 0; i <= 3; ++i)
        PA_SetIntegerInArray(integers, i, 10 + i);
    EXPECT_EQ(PA_GetIntegerInArray(integers, 0), 10);
    EXPECT_EQ(PA_GetIntegerInArray(integers, 3), 13);
    // Out-of-range indexes and a getter of the wrong kind answer 0, which looks the same as a
    // stored 0.
    EXPECT_EQ(PA_GetIntegerInArray(integers, 4), 0);
    EXPECT_EQ(PA_GetIntegerInArray(integers, -1), 0);
    EXPECT_EQ(PA_GetLongintInArray(integers, 1), 0); // another kind

    struct SizeRow {
        PA_VariableKind kind;
        int32_t count;
        int16_t maxLength;
        int32_t size;
    };
    // The sizes count element 0 too. Eight booleans need 9 bits, so 2 bytes, while seven need 8
    // bits and fit in 1. A longest length of 10 plus the length byte is 11, rounded up to a slot
    // of 12, with 2 bytes in front for the slot size. A pointer array of no elements still holds
    // its 42-byte element 0.
    for (const SizeRow& row :
         {SizeRow{eVK_ArrayBoolean, 8, 0, 2}, SizeRow{eVK_ArrayBoolean, 7, 0, 1},
          SizeRow{eVK_ArrayString, 3, 10, 2 + 12 * 4}, SizeRow{eVK_ArrayOfArray, 1, 0, 32},
          SizeRow{eVK_ArrayText, 1, 0, 20}, SizeRow{eVK_ArrayPicture, 1, 0, 16},
          SizeRow{eVK_ArrayPointer, 0, 0, 42}}) {
        PA_Variable a = Allocate(row.kind, row.count, row.maxLength);
        EXPECT_EQ(kzpa::LiveHandleSize(a.uValue.fArray.fData), row.size) << row.kind;
        EXPECT_EQ(PA_GetArrayNbElements(a), row.count);
        EXPECT_EQ(a.fType, row.kind);
        if (row.kind == eVK_ArrayString) {
            EXPECT_EQ(PA_GetArrayStringSize(a), 12);
        }
    }

    PA_Variable longint;
    std::memset(&longint, 0, sizeof longint);
    PA_SetLongintVariable(&longint, 5);
    // On a variable that is no array, the current element and the count read as -1, the slot size
    // reads as 0, and setting the current element leaves the value as it was.
    EXPECT_EQ(PA_GetArrayCurrent(longint), -1);
    EXPECT_EQ(PA_GetArrayNbElements(longint), -1);
    EXPECT_EQ(PA_GetArrayStringSize(longint), 0);
    PA_SetArrayCurrent(&longint, 3);
    EXPECT_EQ(PA_GetLongintVariable(longint), 5);
    // The current element keeps the low 16 bits and reads back signed: 0x10002 becomes 2 and
    // 0xFFFF becomes -1, the same answer a variable that is no array gives.
    PA_SetArrayCurrent(&integers, 0x10002);
    EXPECT_EQ(PA_GetArrayCurrent(integers), 2);
    PA_SetArrayCurrent(&integers, 0xFFFF);
    EXPECT_EQ(PA_GetArrayCurrent(integers), -1);
}

TEST_F(ArraysTest, ASlotOfTwelveTakesElevenCharactersAndLeavesTheNextSlot) {
    PA_Variable strings = Allocate(eVK_ArrayString, 2, 10);
    ASSERT_EQ(PA_GetArrayStringSize(strings), 12);
    // Element 2 is written first so that an overrun from the long string in element 1 would damage
    // "zz".
    PA_SetStringInArray(strings, 2, "zz");
    PA_SetStringInArray(strings, 1, "abcdefghijklmnopqrstuvwxyz");
    const std::vector<uint8_t> data = DataOf(strings);
    // Element 1 starts after the 2-byte slot size and the 12 bytes of element 0, at 14, and ends
    // at 26. Its limit is the slot less the length byte, 11 characters, although 10 were asked
    // for: the padding byte is used as well.
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 14, data.begin() + 26),
              (std::vector<uint8_t>{11, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'}));
    char out[256] = {};
    PA_GetStringInArray(strings, 2, out);
    EXPECT_STREQ(out, "zz");
    PA_GetStringInArray(strings, 1, out);
    EXPECT_STREQ(out, "abcdefghijk");
    // A null string writes nothing.
    PA_SetStringInArray(strings, 2, nullptr);
    PA_GetStringInArray(strings, 2, out);
    EXPECT_STREQ(out, "zz");
}

TEST_F(ArraysTest, ResizingATextArrayDownFreesTheRemovedTexts) {
    PA_Variable texts = Allocate(eVK_ArrayText, 5);
    for (int32_t i = 0; i <= 5; ++i)
        PA_SetTextInArray(texts, i, "t", 1);
    std::vector<PA_Handle> handles;
    // The handles have to be collected before the resize, because afterwards the array no longer
    // names the texts it dropped.
    for (int32_t i = 0; i <= 5; ++i)
        handles.push_back(Own(PA_GetTextElemInArray(texts, i).fHandle));
    PA_ResizeArray(&texts, 2);
    EXPECT_EQ(PA_GetArrayNbElements(texts), 2);
    // Elements 0 to 2 remain, at 10 bytes each.
    EXPECT_EQ(kzpa::LiveHandleSize(texts.uValue.fArray.fData), 30);
    for (int32_t i = 0; i <= 5; ++i)
        EXPECT_EQ(DisposedByHost(handles[static_cast<size_t>(i)]), i > 2) << i;
    // Grown again, the new elements are empty.
    PA_ResizeArray(&texts, 4);
    EXPECT_EQ(+PA_GetTextElemInArray(texts, 3).fHandle, nullptr);
    EXPECT_EQ(+PA_GetTextElemInArray(texts, 4).fSize, 0);
    EXPECT_EQ(+PA_GetTextElemInArray(texts, 2).fHandle, handles[2]);
}

TEST_F(ArraysTest, ResizingAnArrayOfArraysGivesTheNewElementsEmptyArraysOfElementZerosKind) {
    PA_Variable arrays = Allocate(eVK_ArrayOfArray, 0);
    PA_Variable element0 = PA_CreateVariable(eVK_ArrayLongint, 0);
    Own(element0.uValue.fArray.fData);
    // Element 0 decides the kind of the elements added later, so its record is copied straight
    // into the 16 bytes that an array of count 0 already has.
    PA_ArrayVariable stored{element0.fType, 0, element0.uValue.fArray};
    std::memcpy(*arrays.uValue.fArray.fData, &stored, sizeof stored);
    PA_ResizeArray(&arrays, 2);
    ASSERT_EQ(PA_GetArrayNbElements(arrays), 2);
    for (int32_t i = 1; i <= 2; ++i) {
        const PA_Variable sub = PA_GetArrayInArray(arrays, i);
        Own(sub.uValue.fArray.fData);
        EXPECT_EQ(sub.fType, eVK_ArrayLongint) << i;
        EXPECT_EQ(PA_GetArrayNbElements(sub), 0);
        // Each new sub-array has a data handle of its own, 4 bytes for its element 0, instead of
        // sharing the one in the outer element 0.
        EXPECT_EQ(kzpa::LiveHandleSize(sub.uValue.fArray.fData), 4);
        EXPECT_NE(+sub.uValue.fArray.fData, +element0.uValue.fArray.fData);
    }
    // Shrinking has the host clear the removed sub-arrays.
    PA_ResizeArray(&arrays, 0);
    // One clearing call is recorded for each of the two sub-arrays removed.
    EXPECT_EQ(CallsOf(410).size(), 2u);

    // A value of another kind than element 0 changes nothing.
    PA_ResizeArray(&arrays, 1);
    const std::vector<uint8_t> before = DataOf(arrays);
    PA_Variable reals = PA_CreateVariable(eVK_ArrayReal, 0);
    Own(reals.uValue.fArray.fData);
    PA_SetArrayInArray(arrays, 1, reals);
    EXPECT_EQ(DataOf(arrays), before);
    Own(PA_GetArrayInArray(arrays, 1).uValue.fArray.fData);
}

TEST_F(ArraysTest, ResizingClearsTheNewElementsAndIgnoresWhatDoesNotFit) {
    PA_Variable booleans = Allocate(eVK_ArrayBoolean, 10);
    for (int32_t i = 0; i <= 10; ++i)
        PA_SetBooleanInArray(booleans, i, 1);
    // With 3 elements the bits 0 to 3 are in use, but bits 4 to 7 share their byte and survive the
    // shrink as ones. Growing to 12 must therefore clear those leftover bits as well as the added
    // byte, or elements 4 to 7 would read 1.
    PA_ResizeArray(&booleans, 3);
    PA_ResizeArray(&booleans, 12);
    std::string bits;
    for (int32_t i = 0; i <= 12; ++i)
        bits += static_cast<char>('0' + PA_GetBooleanInArray(booleans, i));
    EXPECT_EQ(bits, "1111000000000");

    PA_Variable longs = Allocate(eVK_ArrayLongint, 2);
    PA_SetLongintInArray(longs, 2, 7);
    const size_t asked = kzfixture::Calls().size();
    PA_Variable before = longs;
    // A negative count and the count the array already has are both turned away before the host is
    // called.
    for (int32_t nb : {-1, 2})
        PA_ResizeArray(&longs, nb);
    PA_Variable noData = ArrayOver(eVK_ArrayLongint, 2, nullptr);
    PA_ResizeArray(&noData, 5);
    // Uses the live data of the longint array, so the kind is the one thing that can stop this
    // resize.
    PA_Variable notArray = ArrayOver(eVK_Longint, 2, longs.uValue.fArray.fData);
    PA_ResizeArray(&notArray, 5);
    EXPECT_EQ(kzfixture::Calls().size(), asked);
    EXPECT_EQ(std::memcmp(&before, &longs, sizeof longs), 0);
    EXPECT_EQ(PA_GetArrayNbElements(noData), 2);
}

TEST_F(ArraysTest, AGrowthThatFailsKeepsTheArray) {
    PA_Variable longs = Allocate(eVK_ArrayLongint, 2);
    PA_SetLongintInArray(longs, 2, 7);
    kzfixture::Answer(434, [](EngineBlock& b) { b.fError = eER_NotEnoughMemory; });
    PA_ResizeArray(&longs, 100);
    // The count may change only once the handle has grown; otherwise it would claim elements that
    // the 12 bytes, three longints, do not hold.
    EXPECT_EQ(PA_GetArrayNbElements(longs), 2);
    EXPECT_EQ(PA_GetLongintInArray(longs, 2), 7);
    EXPECT_EQ(PA_GetLongintInArray(longs, 3), 0);
    EXPECT_EQ(kzpa::LiveHandleSize(longs.uValue.fArray.fData), 12);
    // A size the memory manager cannot hold is not even asked for.
    const size_t asked = CallsOf(434).size();
    // With element 0 this would be 2^31 elements of 4 bytes, or 2^33 bytes, beyond a 32-bit size.
    PA_ResizeArray(&longs, INT32_MAX);
    EXPECT_EQ(CallsOf(434).size(), asked);
    EXPECT_EQ(PA_GetArrayNbElements(longs), 2);
}

TEST_F(ArraysTest, AnAllocationThatCannotBeMadeLeavesTheVariable) {
    struct Row {
        PA_VariableKind kind;
        int32_t count;
        int16_t maxLength;
    };
    // A count of -1 has to be refused as a count, since adding element 0 would make it a
    // harmless-looking 0. The others fail on size: 100000001 pointers of 42 bytes are about 4.2
    // billion bytes and 10000001 slots of 256 about 2.56 billion, both past the 32-bit limit of
    // 2147483647.
    for (const Row& row : {Row{eVK_ArrayLongint, -1, 0}, Row{eVK_ArrayBoolean, INT_MIN, 0},
                           Row{eVK_ArrayLongint, INT32_MAX, 0}, Row{eVK_ArrayPointer, 100000000, 0},
                           Row{eVK_ArrayString, 10000000, 255}}) {
        PA_Variable v;
        // The 0x5A pattern makes a write to any byte of the variable visible in the comparison
        // below.
        std::memset(&v, 0x5A, sizeof v);
        const PA_Variable before = v;
        EXPECT_EQ(PA_AllocateArrayVariable(&v, row.kind, row.count, row.maxLength),
                  eER_NotEnoughMemory)
            << row.count;
        EXPECT_EQ(PA_GetLastError(), eER_NotEnoughMemory);
        EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0) << row.count;
    }
    EXPECT_TRUE(CallsOf(434).empty());

    // The handle service's refusal: the data handle null, the rest kept, its error answered.
    kzfixture::Answer(434, [](EngineBlock& b) { b.fError = eER_NotEnoughMemory; });
    PA_Variable v;
    std::memset(&v, 0x5A, sizeof v);
    EXPECT_EQ(PA_AllocateArrayVariable(&v, eVK_ArrayLongint, 3, 0), eER_NotEnoughMemory);
    EXPECT_EQ(+v.uValue.fArray.fData, nullptr);
    EXPECT_EQ(v.fType, 0x5A);
}

TEST_F(ArraysTest, CraftedCountsIndexesAndSlotsReadDefaultsAndWriteNothing) {
    // Each array's data handle is followed by a guard handle; nothing reaches it.
    PA_Handle guard = HandleOf(std::vector<uint8_t>(64, 0xAA));
    // The 8 bytes hold elements 0 and 1, so most indexes the count of 1000 allows lie outside the
    // handle. The other arrays disagree with their handles in the same way, through the count, the
    // slot size or the length byte.
    const PA_Variable longs = ArrayOver(eVK_ArrayLongint, 1000, HandleOf(Zeros(8)));
    const PA_Variable strings = ArrayOver(eVK_ArrayString, 50, HandleOf({40, 0, 3, 'a', 'b', 'c'}));
    const PA_Variable lying =
        ArrayOver(eVK_ArrayString, 1, HandleOf({4, 0, 200, 'a', 'b', 'c', 'x', 'y', 'z', 'w', 0}));
    const PA_Variable booleans = ArrayOver(eVK_ArrayBoolean, 100, HandleOf({0xFF}));
    const PA_Variable texts = ArrayOver(eVK_ArrayText, 9, HandleOf(Zeros(10)));
    // The address of a local null pointer stands where a handle should be, so the memory manager
    // has no such block and the array must read as holding nothing.
    char* notAMasterPointer = nullptr;
    const PA_Variable forged =
        ArrayOver(eVK_ArrayLongint, 3, reinterpret_cast<PA_Handle>(&notAMasterPointer));
    PA_Handle guardAfter = HandleOf(std::vector<uint8_t>(64, 0xAA));

    // Index 8 is the first bit past the single boolean byte; 999 and 1000 lie within the longint
    // count but outside its data; the rest are beyond the count or negative. For the forged array,
    // i % 4 yields -1, 0, 1 and 3, mostly indexes its count of 3 allows.
    for (int32_t i : {8, 9, 999, 1000, 1001, INT32_MAX, -1, INT_MIN}) {
        PA_SetLongintInArray(longs, i, -1);
        EXPECT_EQ(PA_GetLongintInArray(longs, i), 0) << i;
        PA_SetLongintInArray(forged, i % 4, -1);
        EXPECT_EQ(PA_GetLongintInArray(forged, i % 4), 0);
        PA_SetStringInArray(strings, i, "overrun");
        PA_SetBooleanInArray(booleans, i, 0);
        EXPECT_EQ(PA_GetBooleanInArray(booleans, i), 0) << i;
        PA_SetTextInArray(texts, i, "t", 1);
        EXPECT_EQ(+PA_GetTextElemInArray(texts, i).fHandle, nullptr);
    }
    EXPECT_EQ(DataOf(longs), Zeros(8));
    EXPECT_EQ(DataOf(booleans), (std::vector<uint8_t>{0xFF}));
    // Slots of 40 in a 6-byte handle: no slot is held, not even element 0.
    char out[256] = "kept";
    PA_GetStringInArray(strings, 0, out);
    EXPECT_STREQ(out, "kept");
    PA_SetStringInArray(strings, 0, "overrun");
    EXPECT_EQ(DataOf(strings), (std::vector<uint8_t>{40, 0, 3, 'a', 'b', 'c'}));
    // A length byte past its slot of 4 gives the slot's 3 characters.
    PA_GetStringInArray(lying, 0, out);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(std::vector<uint8_t>(*guard, *guard + 64), std::vector<uint8_t>(64, 0xAA));
    EXPECT_EQ(std::vector<uint8_t>(*guardAfter, *guardAfter + 64), std::vector<uint8_t>(64, 0xAA));

    // A resize of an array whose count passes its handle frees only what the handle holds.
    PA_Variable manyTexts = ArrayOver(eVK_ArrayText, 1000, HandleOf(Zeros(30)));
    // Thirty bytes hold the texts 0 to 2, so element 2 can still be set. The resize has to stop
    // freeing there and not run on to the 1000 the count claims, and it leaves two elements of 10
    // bytes.
    PA_SetTextInArray(manyTexts, 2, "t", 1);
    PA_Handle text2 = Own(PA_GetTextElemInArray(manyTexts, 2).fHandle);
    PA_ResizeArray(&manyTexts, 1);
    EXPECT_TRUE(DisposedByHost(text2));
    EXPECT_EQ(PA_GetArrayNbElements(manyTexts), 1);
    EXPECT_EQ(kzpa::LiveHandleSize(manyTexts.uValue.fArray.fData), 20);
}

} // namespace
} // namespace kztest
