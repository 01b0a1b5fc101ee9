// A dialog's array variables: creation, setting and appending per kind, reads, searches,
// deletion, and the text arrays filled from string lists, text lists and menus of a real
// resource file.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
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
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "storage/descriptors/TitleLists.h"
#include "storage/file/DataFileContext.h"
#include "storage/services/StorageProcessState.h"

using kztest::PascalText;
using kztest::PStr;

namespace {

using K = ValueKind;

class DialKzArraysTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProcess.processVariables = new VKzVariables;
        fSaved = gCurrentProcessRecord;
        gCurrentProcessRecord = &fProcess;
        fRecord = DialKzNewDialog(true);
        ASSERT_NE(nullptr, fRecord);
    }
    void TearDown() override {
        DialKzCloseDialog(fRecord, false);
        if (fRef > 0) CloseResFile(fRef);
        gCurrentProcessRecord = fSaved;
        fProcess.processVariables->Release();
        fProcess.processVariables = nullptr;
    }
    ValueCell Get(const char* name) {
        ValueCell cell{};
        DialKzGetVariable(fRecord, name, &cell);
        return cell;
    }
    std::string Text(const char* name, int32_t element) {
        uint8_t out[256];
        DialKzGetArrayString(fRecord, name, element, out);
        return PascalText(out);
    }
    std::vector<std::string> Texts(const char* name) {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= DialKzGetArraySize(fRecord, name); ++i) {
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
    void AddResourceBytes(ResType type, int16_t id, const std::string& bytes) {
        AddResource(kztest::NewHandleWith(bytes), type, id, PStr(""));
        ASSERT_EQ(noErr, ResError());
    }

    taskuser fProcess;
    taskuser* fSaved = nullptr;
    DialKzRecord* fRecord = nullptr;
    kztest::TempFolder fFolder{"dialkz-arrays"};
    short fRef = -1;
};

TEST_F(DialKzArraysTest, CreationMakesAnEmptyArrayOfTheKindAndFreesTheOldValue) {
    DialKzSetText(fRecord, "vList", NewHandle(20));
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
    EXPECT_EQ(3, DialKzGetArraySize(fRecord, "aLong"));
    EXPECT_EQ(11, DialKzGetArrayLong(fRecord, "aLong", 1));
    EXPECT_EQ(22, DialKzGetArrayLong(fRecord, "aLong", 2));
    EXPECT_EQ(13, DialKzGetArrayLong(fRecord, "aLong", 3));
    // Reals: truncated into an element, rounded (ties to even) when appended.
    DialKzSetArrayReal(fRecord, "aLong", 1, 2.5);
    DialKzSetArrayReal(fRecord, "aLong", -1, 2.5);
    DialKzSetArrayReal(fRecord, "aLong", -1, 3.5);
    DialKzSetArrayReal(fRecord, "aLong", 2, -2.7);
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
    EXPECT_EQ(-1, DialKzGetArraySize(fRecord, "aNames"));
    EXPECT_EQ(K::kLongint, Get("vScalar").fType);
}

TEST_F(DialKzArraysTest, AnIntegerArrayKeepsTheLow16Bits) {
    ValueCell integers{};
    ASSERT_TRUE(InitEmptyIntegerArray(integers));
    ASSERT_TRUE(DialKzSetVariable(fRecord, "aShort", &integers, true));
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
            EXPECT_NE(h, Get1Resource(0x50494354, ids[i - 1])) << "a copy";
        }
    }
}

TEST_F(DialKzArraysTest, TextsDatesBooleansAndPictures) {
    ASSERT_TRUE(DialKzNewArrayText(fRecord, "aText"));
    DialKzSetArrayString(fRecord, "aText", -1, PStr("one"));
    Handle two = kztest::NewHandleWith(std::string("two"));
    DialKzSetArrayText(fRecord, "aText", -1, two);
    DialKzSetArrayText(fRecord, "aText", 1, two);
    EXPECT_EQ((std::vector<std::string>{"two", "two"}), Texts("aText"));
    EXPECT_TRUE(kzplat::IsLiveHandle(two)) << "the text is copied";
    DisposeHandle(two);

    ASSERT_TRUE(DialKzNewArrayDate(fRecord, "aDate"));
    DialKzSetArrayDate(fRecord, "aDate", -1, 1, 2, 2003);
    DialKzSetArrayDate(fRecord, "aDate", 1, 4, 5, 2006);
    ValueCell dates = Get("aDate");
    ASSERT_EQ(1, kztest::ByValue(dates.uValue.fArray.fNbElements));
    ValueCell element{};
    GetArrayElement(dates, 1, -1, false, &element);
    EXPECT_EQ(4, kztest::ByValue(element.uValue.fDate.fDay));
    EXPECT_EQ(2006, kztest::ByValue(element.uValue.fDate.fYear));

    ASSERT_TRUE(DialKzNewArrayBoolean(fRecord, "aBool"));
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
    DialKzSetArrayPicture(fRecord, "aPict", -1, nullptr);
    ValueCell pictures = Get("aPict");
    ASSERT_EQ(2, kztest::ByValue(pictures.uValue.fArray.fNbElements));
    ValueCell first{};
    GetArrayElement(pictures, 1, -1, false, &first);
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
    Handle forged = &notAMasterPointer;
    ASSERT_TRUE(DialKzNewArrayText(fRecord, "aText"));
    DialKzSetArrayText(fRecord, "aText", -1, forged);
    EXPECT_EQ((std::vector<std::string>{""}), Texts("aText"));
    EXPECT_FALSE(DialKzGetArrayText(fRecord, "aText", 1, forged));
    ASSERT_TRUE(DialKzNewArrayPicture(fRecord, "aPict"));
    DialKzSetArrayPicture(fRecord, "aPict", -1, forged);
    ValueCell element{};
    GetArrayElement(Get("aPict"), 1, -1, false, &element);
    EXPECT_EQ(nullptr, kztest::ByValue(element.uValue.fPicture).fHandle.get());
    DialKzSetArrayTextFromText(fRecord, "aText", forged, 0);
    EXPECT_EQ(0, DialKzGetArraySize(fRecord, "aText"));
}

TEST_F(DialKzArraysTest, DeletionAndSearches) {
    ASSERT_TRUE(DialKzNewArrayLong(fRecord, "aLong"));
    for (int32_t v = 1; v <= 12; ++v)
        DialKzSetArrayLong(fRecord, "aLong", -1, v * 10);
    EXPECT_EQ(12, DialKzGetArraySize(fRecord, "aLong"));
    EXPECT_EQ(5, DialKzFindArrayLong(fRecord, "aLong", 50, 1));
    EXPECT_EQ(-1, DialKzFindArrayLong(fRecord, "aLong", 50, 6));
    EXPECT_EQ(-1, DialKzFindArrayLong(fRecord, "aLong", 55, 1));
    DialKzDeleteArrayElements(fRecord, "aLong", 0, 2); // below 1 starts at 1
    EXPECT_EQ(10, DialKzGetArraySize(fRecord, "aLong"));
    EXPECT_EQ(30, DialKzGetArrayLong(fRecord, "aLong", 1));
    DialKzDeleteArrayElements(fRecord, "aLong", 9, 100); // cut at the end
    EXPECT_EQ(8, DialKzGetArraySize(fRecord, "aLong"));
    EXPECT_EQ(100, DialKzGetArrayLong(fRecord, "aLong", 8));

    ASSERT_TRUE(DialKzNewArrayReal(fRecord, "aReal"));
    DialKzSetArrayReal(fRecord, "aReal", -1, 1.5);
    DialKzSetArrayReal(fRecord, "aReal", -1, 2.5);
    EXPECT_EQ(2, DialKzFindArrayReal(fRecord, "aReal", 2.5, 1));

    ASSERT_TRUE(DialKzNewArrayText(fRecord, "aText"));
    for (const char* t : {"alpha", "beta", "gamma", "beta"})
        DialKzSetArrayString(fRecord, "aText", -1, PStr(t));
    EXPECT_EQ(2, DialKzFindArrayString(fRecord, "aText", PStr("beta"), 1));
    EXPECT_EQ(4, DialKzFindArrayString(fRecord, "aText", PStr("beta"), 3));
    EXPECT_EQ(-1, DialKzFindArrayString(fRecord, "aText", PStr("delta"), 1));
    // Deleting texts frees what they owned.
    DialKzDeleteArrayElements(fRecord, "aText", 2, 2);
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), Texts("aText"));
    // A variable that is no array: nothing.
    DialKzSetLong(fRecord, "vScalar", 3);
    DialKzDeleteArrayElements(fRecord, "vScalar", 1, 1);
    EXPECT_EQ(3, DialKzGetLong(fRecord, "vScalar"));
    EXPECT_EQ(-1, DialKzGetArraySize(fRecord, "vMissing"));
}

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
    std::string bytes;
    bytes += char(id >> 8);
    bytes += char(id & 0xFF);
    bytes += std::string(12, '\0'); // width, height, definition, filler, enable flags
    bytes += char(title.size());
    bytes += title;
    for (const std::string& item : items) {
        bytes += char(item.size());
        bytes += item;
        bytes += std::string(4, '\0');
    }
    bytes += '\0';
    return bytes;
}

TEST_F(DialKzArraysTest, TextArraysFillFromResources) {
    OpenResources();
    AddResourceBytes(kDialKzStringListType, 300, StringList({"red", "green", "", "blue"}));
    AddResourceBytes(kDialKzTextListType, 301,
                     std::string("\x00\x02"
                                 "ab\0cd\0",
                                 8));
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
        DialKzSetArrayTextFromText(fRecord, "aLines", text, row.mode);
        EXPECT_EQ(row.expected, Texts("aLines")) << row.text << " mode " << row.mode;
        DisposeHandle(text);
    }
    // A line longer than 255 characters is cut into pieces.
    Handle text = kztest::NewHandleWith(std::string(600, 'z') + "\rend");
    DialKzSetArrayTextFromText(fRecord, "aLines", text, 0);
    EXPECT_EQ((std::vector<std::string>{std::string(255, 'z'), std::string(255, 'z'),
                                        std::string(90, 'z'), "end"}),
              Texts("aLines"));
    DisposeHandle(text);
}

// An open structure in memory: "Invoices" (an alpha, a long, a hidden real, a subtable),
// "Hidden" (marked invisible), "Rows" (subtable fields only); the title list gives them in
// another order with display names.
class DialKzStructureListsTest : public DialKzArraysTest {
protected:
    void SetUp() override {
        DialKzArraysTest::SetUp();
        using kztest::DescriptorField;
        fInvoices = kztest::MakeTableDescriptor({{FieldType::kAlpha, 20, 0},
                                                 {FieldType::kLongInteger, 0, 22},
                                                 {FieldType::kReal, 0, 26},
                                                 {FieldType::kSubtable, 0, 34},
                                                 {FieldType::kAlpha, 10, 38}},
                                                50);
        // Field 3 hidden (attribute bit 0 at 48).
        (*fInvoices)[FieldDescriptorOffset(3) + 48] = 0x01;
        fHidden = kztest::MakeTableDescriptor({{FieldType::kAlpha, 5, 0}}, 8);
        fRows = kztest::MakeTableDescriptor({{FieldType::kSubtable, 0, 0}}, 4);
        kzstoragetest::GiveTables(fDb, {fInvoices, fHidden, fRows}, {"Invoices", "Hidden", "Rows"});
        ASSERT_TRUE(InitTitleLists(fDb));
        SetOpenDataFile(&fDb);
        // The structure file's table entries: table 2 invisible.
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fStructure = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fStructure, 0);
        std::string prefs(size_t(PrefsTableEntryAt(4)), '\0');
        prefs[1] = 3;
        prefs[size_t(PrefsTableEntryAt(2) + 12)] = 1;
        PseudoAddResource(kztest::NewHandleWith(prefs), kStructurePrefsType, 0);
        ASSERT_EQ(noErr, gPseudoLastError);
        SetPseudoStructureFile(PseudoFindResFile(fStructure));
    }
    void TearDown() override {
        SetPseudoStructureFile(nullptr);
        if (PseudoFindResFile(fStructure)) PseudoCloseResFile(fStructure, false);
        SetOpenDataFile(nullptr);
        DisposeTitleLists(fDb);
        kzstoragetest::DisposeTables(fDb);
        for (Handle h : {fInvoices, fHidden, fRows})
            DisposeHandle(h);
        DialKzArraysTest::TearDown();
    }
    // Titles: Rows, Invoices (fields 5 then 1, renamed), Hidden.
    void AddTitles() {
        ASSERT_TRUE(AddTitleEntry(fDb, 0, NewTitleEntry(fRows, PStr("Lines"), -1)));
        Handle invoices = NewTitleEntry(fInvoices, PStr("Bills"), 3);
        SetTitleEntryField(invoices, 1, 5, PStr("Reference"));
        SetTitleEntryField(invoices, 2, 1, PStr("Customer"));
        SetTitleEntryField(invoices, 3, 2, PStr("Amount"));
        ASSERT_TRUE(AddTitleEntry(fDb, 0, invoices));
        ASSERT_TRUE(AddTitleEntry(fDb, 0, NewTitleEntry(fHidden, PStr("Secret"), -1)));
    }

    DataFileContext fDb;
    Handle fInvoices = nullptr;
    Handle fHidden = nullptr;
    Handle fRows = nullptr;
    int16_t fStructure = 0;
};

TEST_F(DialKzStructureListsTest, TableNamesWithAndWithoutTheTitles) {
    using Names = std::vector<std::string>;
    DialKzSetArrayTextFromTableList(fRecord, "aTables", false);
    EXPECT_EQ((Names{"Invoices", "Rows"}), Texts("aTables")) << "the invisible table left out";
    // 911 without a title list: the same.
    DialKzSetArrayTextFromTableList(fRecord, "aTables", true);
    EXPECT_EQ((Names{"Invoices", "Rows"}), Texts("aTables"));
    AddTitles();
    DialKzSetArrayTextFromTableList(fRecord, "aTables", true);
    EXPECT_EQ((Names{"Bills"}), Texts("aTables")) << "subtable-only and invisible tables skipped";
    DialKzSetArrayTextFromTableList(fRecord, "aTables", false);
    EXPECT_EQ((Names{"Invoices", "Rows"}), Texts("aTables"));
}

TEST_F(DialKzStructureListsTest, FieldNamesWithTitlesAndTypeFilters) {
    using Names = std::vector<std::string>;
    const char longOnly[] = {char(FieldType::kLongInteger), 0};
    const char alphaOrLong[] = {char(FieldType::kLongInteger), char(FieldType::kSubtable), 0};
    DialKzSetArrayTextFromFieldList(fRecord, "aFields", 1, false, nullptr);
    EXPECT_EQ((Names{"F1", "F2", "F4", "F5"}), Texts("aFields")) << "the hidden field left out";
    DialKzSetArrayTextFromFieldList(fRecord, "aFields", 1, false, longOnly);
    EXPECT_EQ((Names{"F2"}), Texts("aFields"));
    DialKzSetArrayTextFromFieldList(fRecord, "aFields", 1, false, alphaOrLong);
    EXPECT_EQ((Names{"F2", "F4"}), Texts("aFields"));
    for (int32_t outside : {0, 4, -1}) {
        DialKzSetArrayTextFromFieldList(fRecord, "aFields", outside, false, nullptr);
        EXPECT_EQ(Names{}, Texts("aFields")) << outside;
    }
    AddTitles();
    // With 911 the table is the first of the titled list, its titles in their order.
    DialKzSetArrayTextFromFieldList(fRecord, "aFields", 1, true, nullptr);
    EXPECT_EQ((Names{"Reference", "Customer", "Amount"}), Texts("aFields"));
    DialKzSetArrayTextFromFieldList(fRecord, "aFields", 1, true, longOnly);
    EXPECT_EQ((Names{"Amount"}), Texts("aFields"));
    DialKzSetArrayTextFromFieldList(fRecord, "aFields", 2, true, nullptr);
    EXPECT_EQ(Names{}, Texts("aFields")) << "past the titled list";
}

} // namespace
