// Choice lists read from the structure's 'List' resources: the tree of a resource, the live
// lists and their owners, membership of typed values, and the arrays and lists of form
// objects filled from them.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/HierLists.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/EntryValues.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/Ref32.h"

namespace {

using kztest::PStr;

// An item of a 'List' resource being built, with its children.
struct Item {
    // The optional arguments come last, so a test can write {"Apple", 11} for a leaf and add a
    // child list only where it needs one.
    Item(std::string t, int32_t r, std::vector<Item> c = {}, int32_t p = 0, uint8_t s = 0,
         uint8_t e = 0)
        : text(std::move(t)), reference(r), children(std::move(c)), picture(p), style(s),
          editable(e) {}
    std::string text;
    int32_t reference = 0;
    std::vector<Item> children;
    int32_t picture = 0;
    uint8_t style = 0;
    uint8_t editable = 0;
};

// Resources are big-endian whatever the host, so the high byte is always stored first: 1 becomes
// 00 01.
void Put16(kztest::Bytes& b, int32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// Writes one level: for each item a marker word of 1, its fixed record, a long text if it has one,
// and then its children by recursion. A zero word ends the level.
void PutSequence(kztest::Bytes& b, const std::vector<Item>& items) {
    for (const Item& item : items) {
        Put16(b, 1);
        // The position is kept as an offset because the resize may move the buffer. The pointer
        // taken after it holds only until the next growth, so the record is filled completely
        // before the text is pushed.
        const size_t at = b.size();
        b.resize(at + kListResourceItemSize, 0);
        uint8_t* r = b.data() + at;
        const auto store32 = [](uint8_t* p, int32_t v) {
            for (int i = 0; i < 4; ++i)
                p[i] = uint8_t(uint32_t(v) >> (24 - 8 * i));
        };
        store32(r, item.picture);
        store32(r + 4, item.reference);
        r[8] = item.style;
        r[9] = item.editable;
        // 31 characters still fit the record, with the length at byte 10 and the text from byte
        // 11. From 32 on the field stays zero and the text follows the record.
        const bool longText = item.text.size() > 31;
        if (!longText) {
            r[10] = uint8_t(item.text.size());
            std::memcpy(r + 11, item.text.data(), item.text.size());
        }
        // These two flags tell a reader what comes after the record: byte 46 a level of children,
        // byte 47 a long text. The text comes before the children.
        r[46] = item.children.empty() ? 0 : 1;
        r[47] = longText ? 1 : 0;
        if (longText) {
            b.push_back(uint8_t(item.text.size()));
            b.insert(b.end(), item.text.begin(), item.text.end());
        }
        if (!item.children.empty()) PutSequence(b, item.children);
    }
    Put16(b, 0);
}

kztest::Bytes ListResource(const std::vector<Item>& items, uint8_t editable = 0,
                           int32_t disclosure = 0, int16_t lineHeight = 0) {
    // In the header bytes 32 to 35 hold the disclosure picture, 37 the editable flag and 38 to 39
    // the line height; the rest, apart from byte 36, stays zero.
    kztest::Bytes b(kListResourceHeaderSize, 0);
    for (int i = 0; i < 4; ++i)
        b[size_t(32 + i)] = uint8_t(uint32_t(disclosure) >> (24 - 8 * i));
    b[36] = 255;
    b[37] = editable;
    b[38] = uint8_t(lineHeight >> 8);
    b[39] = uint8_t(lineHeight);
    PutSequence(b, items);
    return b;
}

// Lists all items in index order, each parent before its children, as label=reference with "<" and
// the parent's index for a child. "Pear=12<0" is a child of item 0; top-level items have a
// negative parent index and no suffix.
std::vector<std::string> Tree(HListRef list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < HListCountAllItems(list); ++i) {
        unsigned char text[256];
        int32_t reference = 0;
        HListItemInfo info;
        EXPECT_TRUE(HListGetItem(list, i, text, &reference, nullptr));
        EXPECT_TRUE(HListGetItemInfo(list, i, &info));
        out.push_back(kztest::PascalText(text) + "=" + std::to_string(reference) +
                      (info.parentIndex >= 0 ? "<" + std::to_string(info.parentIndex) : ""));
    }
    return out;
}

OSErr Load(const kztest::Bytes& bytes, HListRef list, bool takeEditable = false) {
    return LoadHierListFromBytes(bytes.data(), int32_t(bytes.size()), list, takeEditable);
}

TEST(ChoiceListResourceTest, TheWholeTreeIsReadWithItsTextsAndFlags) {
    // The two lengths lie on either side of the limit, so one label is read from inside the record
    // and the other from behind it.
    const std::string text31(31, 'm'), text32(32, 'n');
    const kztest::Bytes bytes =
        ListResource({{"Fruit", 1, {{"Apple", 11}, {"Pear", 12, {{"Conference", 121}}}}},
                      {text31, 2},
                      {text32, 3, {}, 0x00010080, 1, 1}},
                     1, 140, 18);
    HListRef list = HListInit();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(noErr, Load(bytes, list, true));
    // Index order runs through the children first: Conference is 3 and names Pear, 2, as its
    // parent, which puts the two long labels at 4 and 5.
    EXPECT_EQ((std::vector<std::string>{"Fruit=1", "Apple=11<0", "Pear=12<0", "Conference=121<2",
                                        text31 + "=2", text32 + "=3"}),
              Tree(list));
    HListItemInfo info;
    ASSERT_TRUE(HListGetItemInfo(list, 5, &info));
    EXPECT_EQ(0x00010080, info.picture);
    EXPECT_EQ(1, info.style);
    EXPECT_EQ(1, info.editable);
    const HListProperties p = HListGetProperties(list);
    EXPECT_EQ(140, p.disclosurePicture);
    EXPECT_EQ(1, p.editable);
    EXPECT_EQ(18, p.minLineHeight);
    EXPECT_EQ(1, HListGetCurrentRow(list));
    HListDispose(list);
    // Without takeEditable the list's editable flag is not read.
    list = HListInit();
    ASSERT_EQ(noErr, Load(bytes, list, false));
    // The resource has the flag set to 1, so the 0 shows that it was passed over and not that it
    // was missing.
    EXPECT_EQ(0, HListGetProperties(list).editable);
    EXPECT_EQ(6, HListCountAllItems(list));
    HListDispose(list);
}

TEST(ChoiceListResourceTest, ADamagedStreamKeepsWhatWasReadAndAnEmptyOneHasNoRow) {
    HListRef list = HListInit();
    ASSERT_NE(nullptr, list);
    kztest::Bytes bytes = ListResource({{"one", 1}, {"two", 2, {{"child", 21}}}, {"three", 3}});
    struct Row {
        size_t keep;
        OSErr err;
        size_t items;
    };
    // The size of an item with a short label: its marker word and its record. Children add to
    // this, so the offsets in the table hold up to the child of "two".
    const size_t item = 2 + kListResourceItemSize;
    // The header alone is already short, as no zero word ends the level. One item further, "one"
    // is kept; at two items and 10 bytes the cut falls in the child's record, leaving "one" and
    // "two".
    const Row rows[] = {
        {kListResourceHeaderSize - 1, kListResourceShort, 0},
        {kListResourceHeaderSize, kListResourceShort, 0},
        {kListResourceHeaderSize + item, kListResourceShort, 1},
        {kListResourceHeaderSize + 2 * item + 10, kListResourceShort, 2},
        {bytes.size(), noErr, 4},
    };
    for (const Row& row : rows) {
        // The same list is loaded again in each round, so the counts also show that a load
        // replaces the former items and does not add to them.
        const kztest::Bytes cut(bytes.begin(), bytes.begin() + long(row.keep));
        EXPECT_EQ(row.err, Load(cut, list)) << row.keep;
        EXPECT_EQ(row.items, size_t(HListCountAllItems(list))) << row.keep;
    }
    // A resource without items still has the header and the closing zero word, so it reads without
    // error.
    ASSERT_EQ(noErr, Load(ListResource({}), list));
    EXPECT_EQ(0, HListCountAllItems(list));
    EXPECT_EQ(0, HListGetCurrentRow(list));
    // A tree as deep as the lists go reads whole; a deeper one ends where it goes too deep,
    // without running out of stack, keeping the levels read.
    Item deep{"leaf", 1};
    // Starting from the single leaf, each round wraps the tree in one more parent, so
    // kHListMaxDepth - 1 rounds give exactly the allowed depth.
    for (int i = 0; i < kHListMaxDepth - 1; ++i) {
        // Moving the tree in and out avoids copying the whole nest in each round.
        Item next("level", i + 2);
        next.children.push_back(std::move(deep));
        deep = std::move(next);
    }
    ASSERT_EQ(noErr, Load(ListResource({deep}), list));
    EXPECT_EQ(kHListMaxDepth, HListCountAllItems(list));
    int32_t visits = 0;
    // The walk stops and returns true as soon as the callback does. The leaf lies at the bottom of
    // a single chain, so it is found on the last visit and the count equals the depth.
    EXPECT_TRUE(WalkHierListItems(
        [&](const unsigned char* label, const void*) {
            ++visits;
            return kztest::PascalText(label) == "leaf";
        },
        list, HListFirstItem(list), nullptr));
    EXPECT_EQ(kHListMaxDepth, visits);
    // Goes on wrapping the same tree until it is 3000 levels deep, far beyond the limit.
    for (int i = kHListMaxDepth; i < 3000; ++i) {
        Item next("level", i + 2);
        next.children.push_back(std::move(deep));
        deep = std::move(next);
    }
    EXPECT_EQ(kListResourceShort, Load(ListResource({deep}), list));
    // The levels up to the limit stay in the list although the load returned an error, as with a
    // stream cut short.
    EXPECT_EQ(kHListMaxDepth, HListCountAllItems(list));
    HListDispose(list);
}

TEST(ChoiceListResourceTest, OnlyLiveListsAreValidAndEachHasOneOwner) {
    HListRef list = HListInit();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(HListIsValid(list));
    const int32_t reference = HListReference(list);
    EXPECT_NE(0, reference);
    EXPECT_EQ(list, HListFromReference(reference));
    int a = 0, b = 0;
    // Attaching the present owner again is accepted; only another owner is refused while the list
    // is held.
    EXPECT_TRUE(HListAttachOwner(list, &a));
    EXPECT_TRUE(HListAttachOwner(list, &a));
    EXPECT_FALSE(HListAttachOwner(list, &b));
    // Clearing in the name of someone who is not the owner changes nothing, so one object cannot
    // release another's list.
    HListClearOwner(list, &b);
    EXPECT_EQ(&a, HListGetOwner(list));
    HListClearOwner(list, &a);
    EXPECT_TRUE(HListAttachOwner(list, &b));
    // kAnyHListOwner releases the list whoever holds it.
    HListClearOwner(list, kAnyHListOwner);
    EXPECT_EQ(nullptr, HListGetOwner(list));
    HListDispose(list);
    EXPECT_FALSE(HListIsValid(list));
    // The reference number is dead once the list is disposed of; it must not lead to the old
    // record.
    EXPECT_EQ(nullptr, HListFromReference(reference));
    HListDispose(list); // a second disposal finds no live list
    EXPECT_FALSE(HListAttachOwner(list, &a));
    int notAList = 0;
    // The address belongs to no list, so the answer has to come from knowing the live lists and
    // not from what the pointer points to.
    EXPECT_FALSE(HListIsValid(reinterpret_cast<HListRecord*>(&notAList)));
}

// A structure holding 'List' resources, the form layer's lists installed, and a process with
// variables.
class ChoiceListsTest : public ::testing::Test {
protected:
    // The structure and its two lists are in place before the form layer is connected. The process
    // gets its variables before it becomes the current one, because variables are reached through
    // the current process.
    void SetUp() override {
        CreatePseudoResManager();
        FSSpec spec;
        // The file is made next: fnfErr is expected
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fRef, 0);
        AddList(1, ListResource({{"10..20", 1}, {"35", 2}, {"a..c", 3}}));
        AddList(2, ListResource({{"Fruit", 1, {{"Apple", 11}, {"Pear", 12, {{"Conference", 121}}}}},
                                 {"Vegetables", 2}}));
        // From here the form layer's choice list calls reach the resources above; TearDown takes
        // the connection away again.
        InstallFormChoiceLists();
        fProcess.processVariables = new VKzVariables;
        // The former current process is kept so that TearDown can put it back.
        fSaved = gCurrentProcessRecord;
        gCurrentProcessRecord = &fProcess;
    }
    // Handles stored in a record are released before the record, since they can only be reached
    // through it. The current process is switched back before the fixture's variables are
    // released, so it does not point at a process without any.
    void TearDown() override {
        for (FormRecordHandle r : fRecords) {
            auto* a = RecordAs<ActiveObjectRecord>(r);
            DisposeObjectChoiceList(r);
            if (Handle extras = static_cast<Handle>(FromRef32(a->extendedProperties)))
                DisposeHandle(extras);
            if (Handle items = static_cast<Handle>(FromRef32(a->valueList))) DisposeHandle(items);
            DisposeHandle(reinterpret_cast<Handle>(r));
        }
        gCurrentProcessRecord = fSaved;
        fProcess.processVariables->Release();
        fProcess.processVariables = nullptr;
        RemoveFormChoiceLists();
        // The file is closed only if it is still open in the resource manager.
        if (PseudoFindResFile(fRef)) PseudoCloseResFile(fRef, false);
    }
    void AddList(int16_t id, const kztest::Bytes& bytes) {
        PseudoAddResource(kztest::NewHandleWith(bytes), kHierListResourceType, id);
        ASSERT_EQ(noErr, gPseudoLastError);
    }
    // An active object of the kind bound to the variable, with a choice list (-1: none).
    FormRecordHandle Object(uint8_t kind, const std::string& name, int16_t list) {
        // The record goes into fRecords and is released by TearDown, so tests do not dispose of it
        // themselves.
        FormRecordHandle r = NewActiveObjectRecord();
        EXPECT_NE(nullptr, r);
        auto* a = RecordAs<ActiveObjectRecord>(r);
        a->displayKind = kind;
        a->variableName[0] = uint8_t(name.size());
        std::memcpy(a->variableName + 1, name.data(), name.size());
        // The first two bytes hold the list number, high byte first: 2 is stored as 00 02, and -1,
        // for no list, as FF FF. The rest of the block stays zero.
        Handle extras = NewHandleClear(71);
        (*extras)[0] = char(uint16_t(list) >> 8);
        (*extras)[1] = char(list);
        a->extendedProperties = ToRef32(extras);
        fRecords.push_back(r);
        return r;
    }
    // A variable that was never set reads as kUndefined, which the tests use to show that nothing
    // was stored.
    ValueCell Read(const std::string& name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    // Returns nothing if the variable is not a text array, so a comparison with expected labels
    // also fails when the kind is wrong.
    std::vector<std::string> Texts(const std::string& name) {
        const ValueCell cell = Read(name);
        std::vector<std::string> out;
        if (cell.fType != ValueKind::kArrayText) return out;
        // Array elements count from 1.
        for (int32_t i = 1; i <= cell.uValue.fArray.fNbElements; ++i) {
            uint8_t text[256];
            GetTextArrayElement(cell, i, text, 255);
            out.push_back(kztest::PascalText(text));
        }
        return out;
    }

    kztest::TempFolder fFolder{"choicelists"};
    int16_t fRef = 0;
    taskuser fProcess;
    taskuser* fSaved = nullptr;
    std::vector<FormRecordHandle> fRecords;
};

TEST_F(ChoiceListsTest, TypedValuesAreLookedUpInTheirLists) {
    struct RealRow {
        double value;
        int16_t list;
        bool in;
    };
    // List 1 holds "10..20", "35" and "a..c". Both ends of a range belong to it, so 10 and 20 are
    // in and 20.01 is not; a single label matches only its own value.
    const RealRow reals[] = {
        {10, 1, true},    {15.5, 1, true}, {20, 1, true},  {20.01, 1, false},
        {9.99, 1, false}, {35, 1, true},   {36, 1, false}, {10, kNoChoiceList, false},
        {10, 99, false}, // no such list
    };
    for (const RealRow& row : reals)
        EXPECT_EQ(row.in, IsRealInChoiceList(row.value, row.list)) << row.value << " " << row.list;
    struct TextRow {
        const char* text;
        bool in;
        bool readable;
    };
    const TextRow texts[] = {
        {"Conference", true, true}, // found only in a sublist
        {"apple", true, true},      // the language's order
        {"Vegetables", true, true},
        {"Plum", false, true},
    };
    for (const TextRow& row : texts) {
        // Preset to the opposite of the expected answer, here and for the missing list below, so
        // the check fails if the function does not write it.
        bool readable = false;
        EXPECT_EQ(row.in, IsTextInChoiceList(PStr(row.text), 2, &readable)) << row.text;
        // A list that could be read but lacks the text, as with "Plum", still reports readable;
        // this separates "not in the list" from "no list".
        EXPECT_EQ(row.readable, readable) << row.text;
    }
    bool readable = true;
    EXPECT_FALSE(IsTextInChoiceList(PStr("Apple"), 99, &readable));
    EXPECT_FALSE(readable) << "a missing list cannot be read";
    // The entry checks reach the same lists.
    EXPECT_TRUE(EntryChoiceLists().IsRealInChoiceList(1, 20));
    // The entry interface takes the list number before the value, the reverse of the functions
    // above.
    EXPECT_FALSE(EntryChoiceLists().IsRealInChoiceList(1, 20.01));
    EXPECT_TRUE(EntryChoiceLists().IsTextInChoiceList(2, PStr("Pear"), &readable));
    EXPECT_TRUE(readable);
}

TEST_F(ChoiceListsTest, ArraysAreFilledFromTheirChoiceListUnlessTheyKeepTheirValue) {
    FormRecordHandle popup = Object(5, "fruit", 2);
    // An array already held is kept while the keep-existing condition holds...
    ValueCell held{};
    ASSERT_TRUE(InitEmptyTextArray(held));
    ASSERT_TRUE(AppendTextArrayElement(held, PStr("mine")));
    // A current element is set beforehand so that the refill below can show it is kept.
    held.uValue.fArray.fCurrent = 1;
    SetVariableValueByName(kVariableScopeProcess, PStr("fruit"), &held);
    // This pair of flags keeps the value already there; with the second flag also true the same
    // array is filled anew.
    SetLoadFlags(true, false);
    FillArrayFromObjectList(popup);
    EXPECT_EQ((std::vector<std::string>{"mine"}), Texts("fruit"));
    // ...and refilled otherwise with the top-level labels, the current element kept.
    SetLoadFlags(true, true);
    FillArrayFromObjectList(popup);
    // Only the two top-level labels go into the array; Apple, Pear and Conference belong to the
    // sublist and are left out.
    EXPECT_EQ((std::vector<std::string>{"Fruit", "Vegetables"}), Texts("fruit"));
    EXPECT_EQ(1, Read("fruit").uValue.fArray.fCurrent);

    // A drop-down list starts with element 1 current.
    FormRecordHandle dropDown = Object(26, "kinds", 2);
    FillArrayFromObjectList(dropDown);
    EXPECT_EQ((std::vector<std::string>{"Fruit", "Vegetables"}), Texts("kinds"));
    // No array was held before, so the 1 comes from the filling itself and not from a value that
    // was kept.
    EXPECT_EQ(1, Read("kinds").uValue.fArray.fCurrent);

    // A missing list leaves the variable as it was; other kinds take no part.
    FormRecordHandle missing = Object(5, "none", 99);
    // List 99 is not in the structure, so the variable is not even made into an empty array.
    FillArrayFromObjectList(missing);
    EXPECT_EQ(ValueKind::kUndefined, Read("none").fType);
    FormRecordHandle button = Object(2, "button", 2);
    // The button's list exists, so it is the object's kind alone that keeps the variable
    // undefined.
    FillArrayFromObjectList(button);
    EXPECT_EQ(ValueKind::kUndefined, Read("button").fType);
}

TEST_F(ChoiceListsTest, AStoredItemListFillsTheArray) {
    FormRecordHandle tabs = Object(16, "tabs", kNoChoiceList);
    // The stored form is a four-byte tag, a two-byte count of 3 and Pascal strings. The last one
    // claims 9 characters but only 2 are left, so the text must end with the handle, giving "Th".
    const kztest::Bytes items = {'S', 'T', 'R', '#', 0, 3, 3, 'O', 'n', 'e', 3, 'T', 'w', 'o',
                                 // the third item claims more than the handle holds
                                 9, 'T', 'h'};
    // The record takes the handle over: TearDown releases it through valueList.
    RecordAs<ActiveObjectRecord>(tabs)->valueList = ToRef32(kztest::NewHandleWith(items));
    FillArrayFromObjectList(tabs);
    EXPECT_EQ((std::vector<std::string>{"One", "Two", "Th"}), Texts("tabs"));
    EXPECT_EQ(1, Read("tabs").uValue.fArray.fCurrent);
}

TEST_F(ChoiceListsTest, TwoHierarchicalObjectsOnOneListAndTheListTheyKeep) {
    FormRecordHandle first = Object(24, "tree", 2);
    FormRecordHandle second = Object(24, "tree", 2);
    // Attaching loads the list and stores its reference in the variable, which is why the variable
    // holds a longint and not an array.
    AttachChoiceListToObject(first);
    const ValueCell value = Read("tree");
    ASSERT_EQ(ValueKind::kLongint, value.fType);
    const int32_t reference = value.uValue.fLongint;
    HListRef list = HListFromReference(reference);
    ASSERT_NE(nullptr, list);
    // All levels count here: Fruit, Apple, Pear, Conference and Vegetables.
    EXPECT_EQ(5, HListCountAllItems(list));
    EXPECT_TRUE(IsHierListReference(value));
    EXPECT_EQ(list, GetHierListOfObject(first));
    // Both objects share the variable "tree", but the list already belongs to the first, so the
    // second gets none and the first keeps its hold.
    EXPECT_EQ(nullptr, GetHierListOfObject(second)) << "the list has its owner";
    EXPECT_EQ(list, GetHierListOfObject(first));
    // The object keeps its list: attaching again gives the same one.
    AttachChoiceListToObject(first);
    EXPECT_EQ(reference, int32_t(Read("tree").uValue.fLongint));
    // While the keep-existing condition holds, a value already there stays.
    SetLoadFlags(true, false);
    AttachChoiceListToObject(second);
    EXPECT_EQ(reference, int32_t(Read("tree").uValue.fLongint));
    // The flags stay set beyond this test, so they are put back.
    SetLoadFlags(false, false);
    // The kept list goes with the object: the variable's reference then names no list.
    DisposeObjectChoiceList(first);
    // The variable keeps its number after the disposal, so a reference has to be checked against
    // the live lists before it is used.
    EXPECT_FALSE(HListIsValid(list));
    EXPECT_FALSE(IsHierListReference(Read("tree")));
    EXPECT_EQ(nullptr, GetHierListOfObject(first));
    // Disposing again with no list left must do nothing; TearDown makes the same call once more
    // for this record.
    DisposeObjectChoiceList(first);
}

} // namespace
