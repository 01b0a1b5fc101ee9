// A dialog's array variables: creation, setting and appending per kind, reads, searches,
// deletion, and the text arrays filled from string lists, text lists and menus of a real
// resource file.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "DialogsTestSupport.h"
#include "PascalStrings.h"
#include "RecordTestSupport.h"
#include "TableDescriptorBytes.h"
#include "TempFolder.h"
#include "access/PasswordTables.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

using kztest::PascalText;
using kztest::PStr;

namespace {

using K = ValueKind;

// Exercises the array variables of a dialog record: a test creates an array under a name, changes
// it through the DialKz calls, and reads it back through them or from its value cell. The record
// comes from the base fixture, and the helpers here turn elements into strings for comparison.
// Tests that fill arrays from resources call OpenResources first, since the added resources need
// an open file. A table of rows, one for each kind, runs the same steps over eight kinds, and a
// derived fixture adds an open structure for the lists of tables and fields.
class DialKzArraysTest : public kzdialogtest::DialogRecordTest {
protected:
    // A test that opens no resource file leaves fRef at -1, and then there is nothing to close.
    void AfterTheDialog() override {
        if (fRef > 0) CloseResFile(fRef);
    }
    // Reads through a Pascal string, so the buffer is a length byte and up to 255 characters.
    // Longer texts need Texts, which reads through a handle.
    std::string Text(const char* name, int32_t element) {
        uint8_t out[256];
        DialKzGetArrayString(fRecord, name, element, out);
        return PascalText(out);
    }
    // Collects elements 1 to the count; element 0 is not included. A missing variable has size -1,
    // so the loop does not run and the result is the same empty list as for an empty array.
    std::vector<std::string> Texts(const char* name) {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= DialKzGetArraySize(fRecord, name); ++i) {
            // The getter fills a handle the caller owns, so it is made and disposed for each
            // element, and the string is copied out before the disposal.
            Handle h = NewHandle(0);
            EXPECT_TRUE(DialKzGetArrayText(fRecord, name, i, h));
            out.emplace_back(*h, size_t(GetHandleSize(h)));
            DisposeHandle(h);
        }
        return out;
    }
    void OpenResources() {
        const std::string path = fFolder.Path("Dialog.rsrc");
        ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
        fRef = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fRef, 0);
    }
    // AddResource writes to the current resource file and takes the handle over, so the bytes are
    // not disposed here. A failed ASSERT leaves just this helper, not the test that called it.
    void AddResourceBytes(ResType type, int16_t id, const std::string& bytes) {
        AddResource(kztest::NewHandleWith(bytes), type, id, PStr(""));
        ASSERT_EQ(noErr, ResError());
    }

    kztest::TempFolder fFolder{"dialkz-arrays"};
    short fRef = -1;
};

TEST_F(DialKzArraysTest, CreationMakesAnEmptyArrayOfTheKindAndFreesTheOldValue) {
    DialKzSetText(fRecord, "vList", NewHandle(20));
    // The handle is noted while the variable still holds it, because the first array made under
    // the same name replaces the value. The check after the loop needs it to see that the block
    // was freed.
    Handle old = Get("vList").uValue.fText.fHandle.get();
    const struct {
        bool (*make)(DialKzRecord*, const char*);
        K kind;
    } rows[] = {
        {DialKzNewArrayString, K::kArrayString},   {DialKzNewArrayText, K::kArrayText},
        {DialKzNewArrayLong, K::kArrayLongint},    {DialKzNewArrayReal, K::kArrayReal},
        {DialKzNewArrayPicture, K::kArrayPicture}, {DialKzNewArrayDate, K::kArrayDate},
        {DialKzNewArrayBoolean, K::kArrayBoolean},
    };
    // The variable keeps its name through the loop, so each kind after the first also replaces an
    // array of another kind.
    for (const auto& row : rows) {
        ASSERT_TRUE(row.make(fRecord, "vList"));
        const ValueCell cell = Get("vList");
        EXPECT_EQ(row.kind, cell.fType);
        EXPECT_EQ(0, kztest::ByValue(cell.uValue.fArray.fNbElements));
        EXPECT_EQ(0, kztest::ByValue(cell.uValue.fArray.fCurrent));
        EXPECT_EQ(0, DialKzGetArraySize(fRecord, "vList"));
    }
    EXPECT_FALSE(kzplat::IsLiveHandle(old));
    // The string array is 80 wide: 79 characters are kept.
    ASSERT_TRUE(DialKzNewArrayString(fRecord, "aNames"));
    // With an empty array -1 appends, so the 100 characters go to element 1 and are cut there.
    DialKzSetArrayString(fRecord, "aNames", -1, PStr(std::string(100, 'n')));
    EXPECT_EQ(std::string(79, 'n'), Text("aNames", 1));
}

TEST_F(DialKzArraysTest, SettingElementZeroAppendingAndTheNumberRules) {
    ASSERT_TRUE(DialKzNewArrayLong(fRecord, "aLong"));
    DialKzSetArrayLong(fRecord, "aLong", 0, 5);
    EXPECT_EQ(0, DialKzGetArraySize(fRecord, "aLong")) << "element 0 is no append";
    EXPECT_EQ(5, DialKzGetArrayLong(fRecord, "aLong", 0));
    DialKzSetArrayLong(fRecord, "aLong", 1, 11);  // count + 1 appends
    DialKzSetArrayLong(fRecord, "aLong", -1, 12); // -1 appends
    DialKzSetArrayLong(fRecord, "aLong", 9, 13);  // past the count appends
    DialKzSetArrayLong(fRecord, "aLong", 2, 22);  // sets
    // Three of the calls append and one replaces: index 1 gives {11}, -1 gives {11, 12}, 9 gives
    // {11, 12, 13} with no gap up to 9, and index 2 then turns 12 into 22.
    EXPECT_EQ(3, DialKzGetArraySize(fRecord, "aLong"));
    EXPECT_EQ(11, DialKzGetArrayLong(fRecord, "aLong", 1));
    EXPECT_EQ(22, DialKzGetArrayLong(fRecord, "aLong", 2));
    EXPECT_EQ(13, DialKzGetArrayLong(fRecord, "aLong", 3));
    // Reals: truncated into an element, rounded (ties to even) when appended.
    DialKzSetArrayReal(fRecord, "aLong", 1, 2.5);
    DialKzSetArrayReal(fRecord, "aLong", -1, 2.5);
    DialKzSetArrayReal(fRecord, "aLong", -1, 3.5);
    DialKzSetArrayReal(fRecord, "aLong", 2, -2.7);
    // Element 1 goes from 2.5 to 2 and element 2 from -2.7 to -2, not -3, as the fraction is
    // dropped. The appended 2.5 and 3.5 become 2 and 4, the even neighbours, as elements 4 and 5.
    EXPECT_EQ(2, DialKzGetArrayLong(fRecord, "aLong", 1));
    EXPECT_EQ(-2, DialKzGetArrayLong(fRecord, "aLong", 2));
    EXPECT_EQ(2, DialKzGetArrayLong(fRecord, "aLong", 4));
    EXPECT_EQ(4, DialKzGetArrayLong(fRecord, "aLong", 5));
    ASSERT_TRUE(DialKzNewArrayReal(fRecord, "aReal"));
    DialKzSetArrayReal(fRecord, "aReal", -1, 2.5);
    DialKzSetArrayLong(fRecord, "aReal", -1, 7);
    EXPECT_DOUBLE_EQ(2.5, DialKzGetArrayReal(fRecord, "aReal", 1));
    EXPECT_DOUBLE_EQ(7.0, DialKzGetArrayReal(fRecord, "aReal", 2));
    // Kinds the operation does not take are left alone.
    DialKzSetArrayString(fRecord, "aLong", -1, PStr("text"));
    DialKzSetArrayLong(fRecord, "aNames", -1, 1);
    DialKzSetLong(fRecord, "vScalar", 3);
    DialKzSetArrayLong(fRecord, "vScalar", -1, 1);
    EXPECT_EQ(5, DialKzGetArraySize(fRecord, "aLong"));
    // No "aNames" was created in this test, so -1 shows that a setter does not create a missing
    // array. The count of 5 for "aLong" shows that the string was not appended.
    EXPECT_EQ(-1, DialKzGetArraySize(fRecord, "aNames"));
    EXPECT_EQ(K::kLongint, Get("vScalar").fType);
}

// One row per array kind: its setter, how an element reads, and four values of which 1 < 2 < 3.
struct KindRow {
    const char* what;
    K kind;
    std::function<void(DialKzRecord*, const char*)> make;
    // The last argument is the number of a value, 0 to 3, which the row turns into a value of its
    // kind. Number 0 is kept for element 0.
    std::function<void(DialKzRecord*, const char*, int32_t, int)> set;
    std::function<std::string(DialKzRecord*, const char*, int32_t)> read;
    // Gives the string that read must return for the value of that number, so set, read and show
    // have to agree within a row.
    std::function<std::string(int)> show;
    // False where sorting leaves the elements in the order they had, as with pictures.
    bool sorts;
};

// Takes the element from the array's value cell and not through a DialKz getter. The rows for
// dates and pictures use it to look at the stored day, month and year or at the picture's handle.
ValueCell ElementOf(DialKzRecord* record, const char* name, int32_t element) {
    ValueCell array{}, out{};
    DialKzGetVariable(record, name, &array);
    GetArrayElement(array, element, -1, false, &out);
    return out;
}

// Does the work of the fixture's Text as a free function, with the parameters KindRow::read calls
// for.
std::string ArrayText(DialKzRecord* record, const char* name, int32_t element) {
    uint8_t out[256];
    DialKzGetArrayString(record, name, element, out);
    return PascalText(out);
}

// Builds the empty integer array as a value cell and stores it under the name. ASSERT needs a
// function returning void and leaves just this one on failure; the caller then stops at its own
// check of the kind.
void MakeIntegers(DialKzRecord* record, const char* name) {
    ValueCell cell{};
    ASSERT_TRUE(InitEmptyIntegerArray(cell));
    ASSERT_TRUE(DialKzSetVariable(record, name, &cell, true));
}

// The values 1 to 3 come out as 10, 20, 30 for the whole numbers. Value 0 is 90, 9.5 or "zero" for
// numbers and texts, larger than the others, so an ascending sort that took element 0 in would
// move it and be noticed.
std::vector<KindRow> KindRows() {
    const char* const texts[] = {"zero", "apple", "bread", "cheese"};
    auto number = [](DialKzRecord* r, const char* n, int32_t e) {
        return std::to_string(DialKzGetArrayLong(r, n, e));
    };
    auto setNumber = [](DialKzRecord* r, const char* n, int32_t e, int v) {
        DialKzSetArrayLong(r, n, e, v == 0 ? 90 : v * 10);
    };
    auto showNumber = [](int v) { return std::to_string(v == 0 ? 90 : v * 10); };
    // The table of texts is captured by value, since the function objects are called after this
    // function has returned and its local array is gone.
    auto setText = [texts](DialKzRecord* r, const char* n, int32_t e, int v) {
        DialKzSetArrayString(r, n, e, PStr(texts[v]));
    };
    auto showText = [texts](int v) { return std::string(texts[v]); };
    return {
        {"real", K::kArrayReal, [](DialKzRecord* r, const char* n) { DialKzNewArrayReal(r, n); },
         [](DialKzRecord* r, const char* n, int32_t e, int v) {
             // Gives 1.25, 2.25 and 3.25, which binary floating point holds exactly, so the
             // strings made from the stored and the expected number are equal.
             DialKzSetArrayReal(r, n, e, v == 0 ? 9.5 : v + 0.25);
         },
         [](DialKzRecord* r, const char* n, int32_t e) {
             return std::to_string(DialKzGetArrayReal(r, n, e));
         },
         [](int v) { return std::to_string(v == 0 ? 9.5 : v + 0.25); }, true},
        {"integer", K::kArrayInteger, MakeIntegers, setNumber, number, showNumber, true},
        {"long", K::kArrayLongint, [](DialKzRecord* r, const char* n) { DialKzNewArrayLong(r, n); },
         setNumber, number, showNumber, true},
        {"date", K::kArrayDate, [](DialKzRecord* r, const char* n) { DialKzNewArrayDate(r, n); },
         [](DialKzRecord* r, const char* n, int32_t e, int v) {
             // Later years but earlier days: the year decides.
             DialKzSetArrayDate(r, n, e, int16_t(28 - v), 3, int16_t(v == 0 ? 1990 : 2000 + v));
         },
         [](DialKzRecord* r, const char* n, int32_t e) {
             // Values 1 to 3 read as 27/3/2001, 26/3/2002 and 25/3/2003, so a sort that compared
             // days first would give the opposite order.
             const CellDate d = kztest::ByValue(ElementOf(r, n, e).uValue.fDate);
             return std::to_string(d.fDay) + "/" + std::to_string(d.fMonth) + "/" +
                    std::to_string(d.fYear);
         },
         [](int v) {
             return std::to_string(28 - v) + "/3/" + std::to_string(v == 0 ? 1990 : 2000 + v);
         },
         true},
        {"text", K::kArrayText, [](DialKzRecord* r, const char* n) { DialKzNewArrayText(r, n); },
         setText, ArrayText, showText, true},
        {"picture", K::kArrayPicture,
         [](DialKzRecord* r, const char* n) { DialKzNewArrayPicture(r, n); },
         [](DialKzRecord* r, const char* n, int32_t e, int v) {
             // Pictures are told apart by their size, 11, 12 and 13 bytes for values 1 to 3. The
             // handle can be disposed right after the call because the array holds a copy.
             Handle picture = NewHandle(Size(10 + v));
             DialKzSetArrayPicture(r, n, e, picture);
             DisposeHandle(picture);
         },
         [](DialKzRecord* r, const char* n, int32_t e) {
             Handle h = kztest::ByValue(ElementOf(r, n, e).uValue.fPicture).fHandle.get();
             // An element without a picture reads as -1, which equals none of the sizes expected.
             return std::to_string(h ? GetHandleSize(h) : -1);
         },
         [](int v) { return std::to_string(10 + v); }, false},
        {"string", K::kArrayString,
         [](DialKzRecord* r, const char* n) { DialKzNewArrayString(r, n); }, setText, ArrayText,
         showText, true},
        {"boolean", K::kArrayBoolean,
         [](DialKzRecord* r, const char* n) { DialKzNewArrayBoolean(r, n); },
         [](DialKzRecord* r, const char* n, int32_t e, int v) {
             // Value 1 is false and 0, 2 and 3 are true. Values 2 and 3 are therefore equal, and
             // ascending order reads false, true, true.
             DialKzSetArrayBoolean(r, n, e, v != 1);
         },
         [](DialKzRecord* r, const char* n, int32_t e) {
             return std::string(DialKzGetArrayBoolean(r, n, e) ? "true" : "false");
         },
         [](int v) { return std::string(v != 1 ? "true" : "false"); }, true},
    };
}

TEST_F(DialKzArraysTest, EveryKindSetsAppendsDeletesAndSorts) {
    for (const KindRow& row : KindRows()) {
        SCOPED_TRACE(row.what);
        row.make(fRecord, "aKind");
        ASSERT_EQ(row.kind, Get("aKind").fType);
        // Reads the array anew at each call, so the same lambda serves after each change.
        auto elements = [&] {
            std::vector<std::string> out;
            for (int32_t i = 1; i <= DialKzGetArraySize(fRecord, "aKind"); ++i)
                out.push_back(row.read(fRecord, "aKind", i));
            return out;
        };
        auto values = [&](std::initializer_list<int> vs) {
            std::vector<std::string> out;
            for (int v : vs)
                out.push_back(row.show(v));
            return out;
        };
        row.set(fRecord, "aKind", 0, 0); // element 0 is set, not appended
        EXPECT_EQ(0, DialKzGetArraySize(fRecord, "aKind"));
        EXPECT_EQ(row.show(0), row.read(fRecord, "aKind", 0));
        row.set(fRecord, "aKind", 1, 3);  // count + 1 appends
        row.set(fRecord, "aKind", -1, 1); // -1 appends
        row.set(fRecord, "aKind", 2, 2);  // within the count: replaces
        row.set(fRecord, "aKind", 7, 1);  // past the count: appends
        // The steps give {3}, then {3, 1}, then {3, 2} as element 2 is replaced, then {3, 2, 1}.
        // The elements stand in descending order, so the ascending sort below has work to do.
        EXPECT_EQ(values({3, 2, 1}), elements());
        DialKzSortArray(fRecord, "aKind", true);
        EXPECT_EQ(row.sorts ? values({1, 2, 3}) : values({3, 2, 1}), elements());
        EXPECT_EQ(row.show(0), row.read(fRecord, "aKind", 0)) << "element 0 stays";
        DialKzSortArray(fRecord, "aKind", false);
        // This holds for pictures too, although they are not sorted, because they were appended in
        // this order.
        EXPECT_EQ(values({3, 2, 1}), elements());
        DialKzDeleteArrayElements(fRecord, "aKind", 2, 1);
        EXPECT_EQ(values({3, 1}), elements());
        // Five elements are asked for from position 2 where one is left, so the deletion stops at
        // the end and element 1 stays.
        DialKzDeleteArrayElements(fRecord, "aKind", 2, 5);
        EXPECT_EQ(values({3}), elements());
    }
    // A pointer array takes none of the setters; deleting and sorting reach it.
    ValueCell pointers{};
    // The three elements come from resizing an empty cell, as the setters tried below do not add
    // to this kind. The count is what shows that they changed nothing.
    ASSERT_TRUE(ResizeArrayValue(pointers, K::kPointer, 3, true, 0, true));
    ASSERT_TRUE(DialKzSetVariable(fRecord, "aPointers", &pointers, true));
    DialKzSetArrayLong(fRecord, "aPointers", -1, 1);
    DialKzSetArrayString(fRecord, "aPointers", -1, PStr("x"));
    DialKzSetArrayBoolean(fRecord, "aPointers", -1, true);
    EXPECT_EQ(3, DialKzGetArraySize(fRecord, "aPointers"));
    DialKzSortArray(fRecord, "aPointers", true);
    EXPECT_EQ(3, DialKzGetArraySize(fRecord, "aPointers"));
    DialKzDeleteArrayElements(fRecord, "aPointers", 1, 2);
    EXPECT_EQ(1, DialKzGetArraySize(fRecord, "aPointers"));
    // A variable that is no array is not sorted.
    DialKzSetLong(fRecord, "vScalar", 3);
    DialKzSortArray(fRecord, "vScalar", true);
    EXPECT_EQ(3, DialKzGetLong(fRecord, "vScalar"));
}

TEST_F(DialKzArraysTest, AStringOfTheFullWidthKeepsItsLengthByteAndWidthLessOneCharacters) {
    ASSERT_TRUE(DialKzNewArrayString(fRecord, "aNames"));
    DialKzSetArrayString(fRecord, "aNames", -1, PStr("first"));
    DialKzSetArrayString(fRecord, "aNames", -1, PStr("second"));
    // 79 characters just fit, 80 and 81 are the first lengths that do not, and 255 is the longest
    // a Pascal string can be. Element 2 is read each time because a write past the slot of element
    // 1 would land there.
    for (size_t length : {79u, 80u, 81u, 255u}) {
        DialKzSetArrayString(fRecord, "aNames", 1, PStr(std::string(length, 'w')));
        EXPECT_EQ(std::string(std::min<size_t>(length, 79), 'w'), Text("aNames", 1)) << length;
        EXPECT_EQ("second", Text("aNames", 2)) << "the next element is untouched";
    }
    // Appended last, the string stays inside the block.
    DialKzSetArrayString(fRecord, "aNames", -1, PStr(std::string(80, 'z')));
    EXPECT_EQ(std::string(79, 'z'), Text("aNames", 3));
    const ValueCell names = Get("aNames");
    Handle elements = names.uValue.fArray.fData.get();
    // The block has 2 bytes in front of the slots and then four slots of 80, for element 0 and the
    // three strings: 322 bytes. Element 3 starts at 2 + 240 = 242 with its length byte, and its 79
    // characters end with the block.
    EXPECT_EQ(2 + 4 * 80, GetHandleSize(elements));
    EXPECT_EQ(79, (*elements)[2 + 3 * 80]) << "the length byte";
}

TEST_F(DialKzArraysTest, AnIntegerArrayKeepsTheLow16Bits) {
    ValueCell integers{};
    ASSERT_TRUE(InitEmptyIntegerArray(integers));
    ASSERT_TRUE(DialKzSetVariable(fRecord, "aShort", &integers, true));
    // This element is replaced two calls later by 70000, which does not fit 16 bits either: 70000
    // - 65536 = 4464 is what remains. The appended -7.5 lies midway between -8 and -7 and goes to
    // -8; dropping the fraction would give -7.
    DialKzSetArrayLong(fRecord, "aShort", -1, 0x12345);
    DialKzSetArrayReal(fRecord, "aShort", -1, -7.5); // appended: the nearest even
    DialKzSetArrayLong(fRecord, "aShort", 1, 70000);
    EXPECT_EQ(2, DialKzGetArraySize(fRecord, "aShort"));
    EXPECT_EQ(int16_t(70000 & 0xFFFF), DialKzGetArrayLong(fRecord, "aShort", 1));
    EXPECT_EQ(-8, DialKzGetArrayLong(fRecord, "aShort", 2));
}

TEST_F(DialKzArraysTest, PicturesAppendFromResources) {
    OpenResources();
    AddResourceBytes(0x50494354, 400, std::string(12, 'p'));
    AddResourceBytes(0x50494354, 401, std::string(20, 'q'));
    ASSERT_TRUE(DialKzNewArrayPicture(fRecord, "aPict"));
    // The ids are out of order and 999 does not exist. The missing one still takes an element, so
    // the positions in the array match those in this list.
    const int16_t ids[] = {401, 999, 400};
    DialKzSetArrayPictureFromResources(fRecord, "aPict", ids, 3);
    const ValueCell pictures = Get("aPict");
    ASSERT_EQ(3, kztest::ByValue(pictures.uValue.fArray.fNbElements));
    const Size sizes[] = {20, 0, 12};
    for (int32_t i = 1; i <= 3; ++i) {
        ValueCell element{};
        GetArrayElement(pictures, i, -1, false, &element);
        Handle h = kztest::ByValue(element.uValue.fPicture).fHandle.get();
        EXPECT_EQ(sizes[i - 1], h ? GetHandleSize(h) : 0) << i; // a missing one: no picture
        if (h) {
            // The element must have a handle of its own, because the resource's handle belongs to
            // the resource file.
            EXPECT_NE(h, Get1Resource(0x50494354, ids[i - 1])) << "a copy";
        }
    }
}

TEST_F(DialKzArraysTest, TextsDatesBooleansAndPictures) {
    ASSERT_TRUE(DialKzNewArrayText(fRecord, "aText"));
    DialKzSetArrayString(fRecord, "aText", -1, PStr("one"));
    // One handle serves for an append and for a replacement, and the test still owns it afterwards
    // and disposes it.
    Handle two = kztest::NewHandleWith(std::string("two"));
    DialKzSetArrayText(fRecord, "aText", -1, two);
    DialKzSetArrayText(fRecord, "aText", 1, two);
    EXPECT_EQ((std::vector<std::string>{"two", "two"}), Texts("aText"));
    EXPECT_TRUE(kzplat::IsLiveHandle(two)) << "the text is copied";
    DisposeHandle(two);

    ASSERT_TRUE(DialKzNewArrayDate(fRecord, "aDate"));
    // The arguments are day, month and year. The second call names element 1 and replaces the
    // date, so the count stays 1.
    DialKzSetArrayDate(fRecord, "aDate", -1, 1, 2, 2003);
    DialKzSetArrayDate(fRecord, "aDate", 1, 4, 5, 2006);
    ValueCell dates = Get("aDate");
    ASSERT_EQ(1, kztest::ByValue(dates.uValue.fArray.fNbElements));
    ValueCell element{};
    GetArrayElement(dates, 1, -1, false, &element);
    EXPECT_EQ(4, kztest::ByValue(element.uValue.fDate.fDay));
    EXPECT_EQ(2006, kztest::ByValue(element.uValue.fDate.fYear));

    ASSERT_TRUE(DialKzNewArrayBoolean(fRecord, "aBool"));
    // The loop makes elements 1, 4, 7 and 10 true. Setting element 2 afterwards must leave its
    // neighbours 1 and 3 as they were, which the full list of expected values checks.
    for (int i = 0; i < 10; ++i)
        DialKzSetArrayBoolean(fRecord, "aBool", -1, i % 3 == 0);
    DialKzSetArrayBoolean(fRecord, "aBool", 2, true);
    EXPECT_EQ(10, DialKzGetArraySize(fRecord, "aBool"));
    const bool expected[] = {true, true, false, true, false, false, true, false, false, true};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], DialKzGetArrayBoolean(fRecord, "aBool", i + 1)) << i;

    ASSERT_TRUE(DialKzNewArrayPicture(fRecord, "aPict"));
    Handle picture = NewHandle(16);
    DialKzSetArrayPicture(fRecord, "aPict", -1, picture);
    // A null picture still adds an element, so the count becomes 2.
    DialKzSetArrayPicture(fRecord, "aPict", -1, nullptr);
    ValueCell pictures = Get("aPict");
    ASSERT_EQ(2, kztest::ByValue(pictures.uValue.fArray.fNbElements));
    ValueCell first{};
    GetArrayElement(pictures, 1, -1, false, &first);
    // The stored handle is kept so that, once the element is replaced, the test can ask whether
    // that block is still live.
    Handle stored = first.uValue.fPicture.fHandle.get();
    ASSERT_NE(nullptr, stored);
    EXPECT_NE(picture, stored) << "a copy";
    // Replacing the picture frees the one it replaces.
    DialKzSetArrayPicture(fRecord, "aPict", 1, picture);
    EXPECT_FALSE(kzplat::IsLiveHandle(stored));
    DisposeHandle(picture);
}

TEST_F(DialKzArraysTest, AForgedHandleIsReadAsNone) {
    char* notAMasterPointer = nullptr;
    // The address of a local pointer has the type of a Handle, but the memory manager did not
    // allocate it.
    Handle forged = &notAMasterPointer;
    ASSERT_TRUE(DialKzNewArrayText(fRecord, "aText"));
    DialKzSetArrayText(fRecord, "aText", -1, forged);
    // The append still happens, with an empty text for the forged source.
    EXPECT_EQ((std::vector<std::string>{""}), Texts("aText"));
    // Here the forged handle is the destination, and the call answers false.
    EXPECT_FALSE(DialKzGetArrayText(fRecord, "aText", 1, forged));
    ASSERT_TRUE(DialKzNewArrayPicture(fRecord, "aPict"));
    DialKzSetArrayPicture(fRecord, "aPict", -1, forged);
    ValueCell element{};
    GetArrayElement(Get("aPict"), 1, -1, false, &element);
    EXPECT_EQ(nullptr, kztest::ByValue(element.uValue.fPicture).fHandle.get());
    // As the source of a fill it counts as no text: the array is emptied, and the element appended
    // above goes with it.
    DialKzSetArrayTextFromText(fRecord, "aText", forged, 0);
    EXPECT_EQ(0, DialKzGetArraySize(fRecord, "aText"));
}

TEST_F(DialKzArraysTest, DeletionAndSearches) {
    ASSERT_TRUE(DialKzNewArrayLong(fRecord, "aLong"));
    for (int32_t v = 1; v <= 12; ++v)
        DialKzSetArrayLong(fRecord, "aLong", -1, v * 10);
    EXPECT_EQ(12, DialKzGetArraySize(fRecord, "aLong"));
    EXPECT_EQ(5, DialKzFindArrayLong(fRecord, "aLong", 50, 1));
    // The last argument is the element where the search starts. The 50 stands at 5, so a search
    // from 6 finds nothing and does not wrap round to the start.
    EXPECT_EQ(-1, DialKzFindArrayLong(fRecord, "aLong", 50, 6));
    EXPECT_EQ(-1, DialKzFindArrayLong(fRecord, "aLong", 55, 1));
    DialKzDeleteArrayElements(fRecord, "aLong", 0, 2); // below 1 starts at 1
    EXPECT_EQ(10, DialKzGetArraySize(fRecord, "aLong"));
    // Start 0 with a count of 2 removed 10 and 20, the first two elements, so 30 is now the first.
    EXPECT_EQ(30, DialKzGetArrayLong(fRecord, "aLong", 1));
    DialKzDeleteArrayElements(fRecord, "aLong", 9, 100); // cut at the end
    EXPECT_EQ(8, DialKzGetArraySize(fRecord, "aLong"));
    // Ten elements, 30 to 120, were left. Deleting from the ninth removes 110 and 120, and the
    // eighth is 100.
    EXPECT_EQ(100, DialKzGetArrayLong(fRecord, "aLong", 8));

    ASSERT_TRUE(DialKzNewArrayReal(fRecord, "aReal"));
    DialKzSetArrayReal(fRecord, "aReal", -1, 1.5);
    DialKzSetArrayReal(fRecord, "aReal", -1, 2.5);
    EXPECT_EQ(2, DialKzFindArrayReal(fRecord, "aReal", 2.5, 1));

    ASSERT_TRUE(DialKzNewArrayText(fRecord, "aText"));
    for (const char* t : {"alpha", "beta", "gamma", "beta"})
        DialKzSetArrayString(fRecord, "aText", -1, PStr(t));
    EXPECT_EQ(2, DialKzFindArrayString(fRecord, "aText", PStr("beta"), 1));
    // Starting at 3 passes over the "beta" at 2. The answer is the position in the whole array,
    // not the distance from the start.
    EXPECT_EQ(4, DialKzFindArrayString(fRecord, "aText", PStr("beta"), 3));
    EXPECT_EQ(-1, DialKzFindArrayString(fRecord, "aText", PStr("delta"), 1));
    // Deleting texts frees what they owned.
    DialKzDeleteArrayElements(fRecord, "aText", 2, 2);
    // Elements 2 and 3 went, so the "beta" left here is the one that stood fourth.
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), Texts("aText"));
    // A variable that is no array: nothing.
    DialKzSetLong(fRecord, "vScalar", 3);
    DialKzDeleteArrayElements(fRecord, "vScalar", 1, 1);
    EXPECT_EQ(3, DialKzGetLong(fRecord, "vScalar"));
    EXPECT_EQ(-1, DialKzGetArraySize(fRecord, "vMissing"));
}

// Builds a string list: the number of items in two bytes, high byte first, then each item as a
// length byte and its characters. An item can have at most 255 characters.
std::string StringList(const std::vector<std::string>& items) {
    std::string bytes;
    bytes += char(items.size() >> 8);
    bytes += char(items.size() & 0xFF);
    for (const std::string& item : items) {
        bytes += char(item.size());
        bytes += item;
    }
    return bytes;
}

std::string MenuResource(int16_t id, const std::string& title,
                         const std::vector<std::string>& items) {
    // The menu's id comes first, then twelve bytes left at zero, the title and the items. The
    // texts of the items are what the test reads back, so the zero fields do not matter to it.
    std::string bytes;
    bytes += char(id >> 8);
    bytes += char(id & 0xFF);
    bytes += std::string(12, '\0'); // width, height, definition, filler, enable flags
    bytes += char(title.size());
    bytes += title;
    for (const std::string& item : items) {
        bytes += char(item.size());
        bytes += item;
        // Four bytes follow the text of an item: icon, keyboard equivalent, mark and style.
        bytes += std::string(4, '\0');
    }
    // A zero where the length of another item would stand ends the list.
    bytes += '\0';
    return bytes;
}

TEST_F(DialKzArraysTest, TextArraysFillFromResources) {
    OpenResources();
    AddResourceBytes(kDialKzStringListType, 300, StringList({"red", "green", "", "blue"}));
    // The literal is in two parts because "\x02ab" would be read as one long hexadecimal escape.
    // The length 8 is given since the bytes contain zeros. The items come out one character
    // shorter than their bytes up to the zero: "ab" gives "a" and "cd" gives "c".
    AddResourceBytes(kDialKzTextListType, 301,
                     std::string("\x00\x02"
                                 "ab\0cd\0",
                                 8));
    // The count says three, but the last item has no closing zero within the 8 bytes. "xyz" gives
    // "xy", the zero right after it gives an empty element, and the "q" gives none.
    AddResourceBytes(kDialKzTextListType, 302,
                     std::string("\x00\x03"
                                 "xyz\0\0q",
                                 8));
    AddResourceBytes(kDialKzMenuType, 303, MenuResource(303, "Edit", {"Cut", "Copy", "Paste"}));
    struct Row {
        ResType kind;
        int16_t id;
        std::vector<std::string> expected; // the variable before: {"keep"}
    };
    const Row rows[] = {
        {kDialKzStringListType, 300, {"red", "green"}}, // up to the first empty item
        {kDialKzStringListType, 999, {}},               // a missing list: the empty array
        {kDialKzTextListType, 301, {"a", "c"}},
        // An empty item gives the empty element; a zero byte past the end ends the scan.
        {kDialKzTextListType, 302, {"xy", ""}},
        {kDialKzTextListType, 999, {"keep"}}, // missing: the variable is left alone
        {kDialKzMenuType, 303, {"Cut", "Copy", "Paste"}},
        {kDialKzMenuType, 999, {"keep"}},
        {0x50494354, 300, {"keep"}}, // another kind changes nothing
    };
    // The array starts with "keep" for each row, so a fill that leaves the variable alone can be
    // told from one that empties it. In list 300 the empty third item stops the reading, and
    // "blue" is not reached although the count is 4.
    for (const Row& row : rows) {
        ASSERT_TRUE(DialKzNewArrayText(fRecord, "aFill"));
        DialKzSetArrayString(fRecord, "aFill", -1, PStr("keep"));
        DialKzSetArrayTextFromResource(fRecord, "aFill", row.kind, row.id);
        EXPECT_EQ(row.expected, Texts("aFill")) << row.id;
        EXPECT_EQ(K::kArrayText, Get("aFill").fType);
        EXPECT_EQ("", Text("aFill", 0)) << "element 0 stays empty";
    }
    // An installed menu is read as it is now.
    MenuRef menu = NewMenu(304, PStr("Tools"));
    AppendMenu(menu, PStr("First"));
    AppendMenu(menu, PStr("Second"));
    InsertMenu(menu, 0);
    DialKzSetArrayFromMenu(fRecord, "aFill", 304);
    EXPECT_EQ((std::vector<std::string>{"First", "Second"}), Texts("aFill"));
    DeleteMenu(304);
    DisposeMenu(menu);
}

TEST_F(DialKzArraysTest, TextArraysFillFromTextInFourModes) {
    // Mode 0 gives an element for each line, mode 1 the first cell of each line, and mode 3 the
    // cells of the first line. Mode 2 goes by columns, with a tab after each cell: the lines a, b
    // and c, d give "a, c" and "b, d" in that form. Mode 7 gives an empty array.
    const struct {
        const char* text;
        int16_t mode;
        std::vector<std::string> expected;
    } rows[] = {
        {"a\tb\rc\td", 2, {"a\tc\t", "b\td\t"}},
        {"one\r\n\rtwo\r", 0, {"one", "two"}}, // line feeds and empty lines skipped
        {"a\tb\rc\td\r", 1, {"a", "c"}},
        {"a\tb\tc\rd", 3, {"a", "b", "c"}},
        {"a\tb", 7, {}},
        {"", 0, {}},
    };
    for (const auto& row : rows) {
        Handle text = kztest::NewHandleWith(std::string(row.text));
        // The test does not create "aLines"; the first fill does, and each later one replaces what
        // the row before it left.
        DialKzSetArrayTextFromText(fRecord, "aLines", text, row.mode);
        EXPECT_EQ(row.expected, Texts("aLines")) << row.text << " mode " << row.mode;
        DisposeHandle(text);
    }
    // A line longer than 255 characters is cut into pieces.
    Handle text = kztest::NewHandleWith(std::string(600, 'z') + "\rend");
    // The 600 characters give pieces of 255, 255 and 90. The line's end comes after the third
    // piece, and "end" starts an element of its own.
    DialKzSetArrayTextFromText(fRecord, "aLines", text, 0);
    EXPECT_EQ((std::vector<std::string>{std::string(255, 'z'), std::string(255, 'z'),
                                        std::string(90, 'z'), "end"}),
              Texts("aLines"));
    DisposeHandle(text);
}

// The open structure and its title lists of the shared set-up, over the dialog.
class DialKzStructureListsTest : public DialKzArraysTest, protected kzdialogtest::TitledStructure {
protected:
    // The dialog's set-up comes first, then the structure is opened in the same temporary folder;
    // TearDown closes the structure before the dialog's own clean-up. The macro stops the set-up
    // when opening fails.
    void SetUp() override {
        DialKzArraysTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenStructure(fFolder));
    }
    void TearDown() override {
        CloseStructure();
        DialKzArraysTest::TearDown();
    }
};

TEST_F(DialKzStructureListsTest, TableNamesWithAndWithoutTheTitles) {
    using Names = std::vector<std::string>;
    DialKzSetArrayTextFromTableList(GetOpenDataFile(), fRecord, "aTables", false);
    EXPECT_EQ((Names{"Invoices", "Rows"}), Texts("aTables")) << "the invisible table left out";
    // 911 without a title list: the same.
    DialKzSetArrayTextFromTableList(GetOpenDataFile(), fRecord, "aTables", true);
    EXPECT_EQ((Names{"Invoices", "Rows"}), Texts("aTables"));
    // Before this call the flag makes no difference, as there are no titles to use. After it the
    // same request gives titles in place of table names.
    AddTitles();
    DialKzSetArrayTextFromTableList(GetOpenDataFile(), fRecord, "aTables", true);
    EXPECT_EQ((Names{"Bills"}), Texts("aTables")) << "subtable-only and invisible tables skipped";
    // The process the shell records for the structure sees them all, in the titles' order.
    const int16_t keptDesign = AppState().designProcessNumber;
    // The process and the shell state must hold the same number for the process to count as the
    // structure's own; 3 is given to both.
    fProcess.processNumber = 3;
    AppState().designProcessNumber = 3;
    DialKzSetArrayTextFromTableList(GetOpenDataFile(), fRecord, "aTables", true);
    EXPECT_EQ((Names{"Lines", "Bills", "Secret"}), Texts("aTables"));
    // All three titled tables are listed for this process, so "Bills" is table 2 here. For another
    // process it is table 1, as the test of the field names shows.
    DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", 2, true, nullptr);
    EXPECT_EQ((Names{"Reference", "Customer", "Amount"}), Texts("aFields")) << "by its position";
    AppState().designProcessNumber = keptDesign;
    fProcess.processNumber = 0;
    DialKzSetArrayTextFromTableList(GetOpenDataFile(), fRecord, "aTables", false);
    EXPECT_EQ((Names{"Invoices", "Rows"}), Texts("aTables"));
}

TEST_F(DialKzStructureListsTest, FieldNamesWithTitlesAndTypeFilters) {
    using Names = std::vector<std::string>;
    // The filter is a string of field type codes ended by a zero byte; a null pointer lets all
    // types through.
    const char longOnly[] = {char(FieldType::kLongInteger), 0};
    // Lets long integers and subtables through, which adds F4 to the F2 that the filter above
    // gives.
    const char alphaOrLong[] = {char(FieldType::kLongInteger), char(FieldType::kSubtable), 0};
    DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", 1, false, nullptr);
    EXPECT_EQ((Names{"F1", "F2", "F4", "F5"}), Texts("aFields")) << "the hidden field left out";
    DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", 1, false, longOnly);
    EXPECT_EQ((Names{"F2"}), Texts("aFields"));
    DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", 1, false, alphaOrLong);
    EXPECT_EQ((Names{"F2", "F4"}), Texts("aFields"));
    // The structure has three tables, so 4 is just past the last, and 0 and -1 lie before the
    // first. The array is emptied and does not keep the names of the call before.
    for (int32_t outside : {0, 4, -1}) {
        DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", outside, false,
                                        nullptr);
        EXPECT_EQ(Names{}, Texts("aFields")) << outside;
    }
    AddTitles();
    // With 911 the table is the first of the titled list, its titles in their order.
    DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", 1, true, nullptr);
    EXPECT_EQ((Names{"Reference", "Customer", "Amount"}), Texts("aFields"));
    DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", 1, true, longOnly);
    // The filter goes by the type of the field behind the title, so just one of the three titles
    // is left.
    EXPECT_EQ((Names{"Amount"}), Texts("aFields"));
    // The titled list of this process holds "Bills" alone, so 2 is past its end, although the
    // structure itself has a second table.
    DialKzSetArrayTextFromFieldList(GetOpenDataFile(), fRecord, "aFields", 2, true, nullptr);
    EXPECT_EQ(Names{}, Texts("aFields")) << "past the titled list";
}

} // namespace
