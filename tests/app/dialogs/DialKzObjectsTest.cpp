// The form objects of a dialog on a real form: objects bound to a variable (two on one
// variable), objects by object name, limits, filters, formats, titles, rectangles, the plug-in
// area and its handler, pages, focus and the current list item. The form is the test form
// "DialogObjects" (forms/DialogObjects.form), opened through the engine without being shown.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "DialKzFixture.h"
#include "FormText.h"
#include "PascalStrings.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/HierLists.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "language/LanguageArrays.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/FormRecords.h"

using kztest::PascalText;
using kztest::PStr;

namespace {

// The dialog is opened by the resource's name; this id is used just for AddResource and must not
// collide with another form of the same type in the fixture's file.
constexpr int16_t kTestFormId = 31000;

// The engine's fixture, with the test form "DialogObjects" in its file above the
// application's resources.
class DialKzObjectsTest : public kztest::DialKzFixture {
public:
    // Compiles the text form into a stream, adds the stream as a form resource and opens it on a
    // new record. A failed ASSERT here returns early and gtest skips the test body, but TearDown
    // still runs, so it has to cope with a half-done setup.
    void SetUp() override {
        DialKzFixture::SetUp();
        std::ifstream in(KZ_DIALOG_FIXTURES "/forms/DialogObjects.form");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<uint8_t> stream;
        std::string error;
        ASSERT_TRUE(kzformtext::CompileFormText(text.str(), "DialogObjects.form", &stream, &error))
            << error;
        // AddResource writes to the current resource file, so the fixture's file has to be made
        // current first.
        UseResFile(fFixtureFile);
        Handle form = NewHandle(Size(stream.size()));
        ASSERT_NE(nullptr, form);
        std::memcpy(*form, stream.data(), stream.size());
        // From here the handle belongs to the resource file, so it is not disposed here.
        AddResource(form, kDialKzFormType, kTestFormId, PStr("DialogObjects"));
        ASSERT_EQ(noErr, ResError());
        // With true the record gets variables of its own; the last test passes false to get the
        // process's variables instead. Opening has to answer this same record, not a second one.
        fRecord = DialKzNewDialog(true);
        ASSERT_NE(nullptr, fRecord);
        ASSERT_EQ(fRecord, DialKzOpenDialog("DialogObjects", nullptr, kDialKzLayer3, 0, false,
                                            fRecord, true));
        // Named walks the records from this header, so a dialog without one would break the
        // helpers below.
        ASSERT_NE(nullptr, fRecord->formContext->GetFormHeader());
    }
    // The dialog is closed while the base fixture is still set up. Dropping the area handlers
    // keeps a registration made in one test from being found in the next.
    void TearDown() override {
        // Null when SetUp failed before the record was made.
        if (fRecord) DialKzCloseDialog(fRecord, false);
        ClearAreaHandlers();
        DialKzFixture::TearDown();
    }
    // Walks the form's records and answers the first whose object name matches; variable names are
    // not looked at. The other helpers dereference the result, so pass them names the form really
    // has. An unknown name is recorded as a failure without ending the test.
    FormRecordHandle Named(const char* name) {
        VFormObjectIterator records(fRecord->formContext->GetFormHeader());
        while (FormRecordHandle r = records.Next())
            if (PascalText((*r)->name) == name) return r;
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    // Reads the record as an active object, which suits fields and buttons; the label "tLabel" is
    // read as a TextRecord instead.
    ActiveObjectRecord* Active(const char* name) {
        return RecordAs<ActiveObjectRecord>(Named(name));
    }
    // The record keeps its runtime object as a 32-bit reference, which is turned back into a
    // pointer here.
    VFormObject* Object(const char* name) {
        return FromRef32As<VFormObject>((*Named(name))->runtimeObject);
    }
    bool Hidden(const char* name) { return ((*Named(name))->flags & kFormRecordHiddenFlag) != 0; }
    // May be null, as an object need not have an extended block. Fetch it again after a setter,
    // since the setter may be what creates the block.
    Handle Extras(const char* name) { return HandleFromRef(Active(name)->extendedProperties); }

    // Closed by TearDown. A test may close just the form with DialKzCloseForm and go on using the
    // record.
    DialKzRecord* fRecord = nullptr;
};

// The rows build on one another: the first two expect the objects to be enterable from the start,
// and "not enterable" expects them to be visible because "shown" ran before it. Reordering the
// rows means changing their expected values.
TEST_F(DialKzObjectsTest, TwoObjectsOnOneVariableAreBothShownHiddenAndMadeEnterable) {
    const struct {
        const char* what;
        void (*act)(DialKzRecord*);
        bool hidden;
        bool enterable;
    } rows[] = {
        {"hidden", [](DialKzRecord* r) { DialKzShowHideVariable(r, "vName", false); }, true, true},
        {"shown", [](DialKzRecord* r) { DialKzShowHideVariable(r, "vName", true); }, false, true},
        {"not enterable", [](DialKzRecord* r) { DialKzSetEnterable(r, "vName", false); }, false,
         false},
        {"enterable", [](DialKzRecord* r) { DialKzSetEnterable(r, "vName", true); }, false, true},
    };
    // The starting state that the first two rows rely on, as they change visibility alone.
    ASSERT_TRUE(Object("oNameFirst")->IsEnterable());
    for (const auto& row : rows) {
        row.act(fRecord);
        for (const char* object : {"oNameFirst", "oNameSecond"}) {
            EXPECT_EQ(row.hidden, Hidden(object)) << row.what << " " << object;
            EXPECT_EQ(row.enterable, Object(object)->IsEnterable()) << row.what << " " << object;
        }
        EXPECT_FALSE(Hidden("oCode")) << "another variable's object is left";
    }
    // By object name: only that object.
    DialKzShowHideObject(fRecord, "oNameSecond", false);
    // Both objects share vName, so a call that went by the variable would have hidden oNameFirst
    // too.
    EXPECT_TRUE(Hidden("oNameSecond"));
    EXPECT_FALSE(Hidden("oNameFirst"));
    DialKzShowHideObject(fRecord, "tLabel", false);
    EXPECT_TRUE(Hidden("tLabel"));
    DialKzShowHideObject(fRecord, "tLabel", true);
    EXPECT_FALSE(Hidden("tLabel"));
}

TEST_F(DialKzObjectsTest, LimitsAndFiltersGoOnlyToPlainEntryAreas) {
    // Taken before any setter runs, so that the comparisons below can tell whether the button's
    // block was created or replaced.
    Handle buttonExtras = Extras("bGo");
    // The boolean picks the limit: false is the minimum, true the maximum. A real limit travels in
    // the floating-point argument, a date in the three integers as day, month, year.
    DialKzSetMinMax(fRecord, "vName", false, kDialKzLimitReal, 2.5, 0, 0, 0);
    DialKzSetMinMax(fRecord, "vName", true, kDialKzLimitDate, 0, 31, 12, 2030);
    DialKzSetMinMax(fRecord, "bGo", false, kDialKzLimitReal, 9, 0, 0, 0); // sub-kind 2
    DialKzSetMinMax(fRecord, "vCode", false, 7, 9, 0, 0, 0);              // another kind
    // Unlike the unknown kind 7, "none" is a real kind and is written to the maximum's kind byte.
    DialKzSetMinMax(fRecord, "vCode", true, kDialKzLimitNone, 9, 0, 0, 0);
    for (const char* object : {"oNameFirst", "oNameSecond"}) {
        Handle extras = Extras(object);
        ASSERT_NE(nullptr, extras) << object;
        const auto* b = reinterpret_cast<const uint8_t*>(*extras);
        EXPECT_EQ(kDialKzLimitReal, b[kExtrasMinimumKind]);
        // The block is big-endian whatever the host is, so the eight bytes are loaded as an
        // integer and then reinterpreted as a double.
        EXPECT_DOUBLE_EQ(2.5, std::bit_cast<double>(LoadU64BE(b + kExtrasMinimum)));
        EXPECT_EQ(kDialKzLimitDate, b[kExtrasMaximumKind]);
        // A date limit takes three 16-bit words: the day 31 at offset 0, the month 12 at 2 and the
        // year 2030 at 4.
        EXPECT_EQ(31, LoadS16BE(b + kExtrasMaximum));
        EXPECT_EQ(12, LoadS16BE(b + kExtrasMaximum + 2));
        EXPECT_EQ(2030, LoadS16BE(b + kExtrasMaximum + 4));
    }
    EXPECT_EQ(buttonExtras, Extras("bGo")) << "a non-zero sub-kind changes nothing";
    // The button may have no block at all, and then there is no kind byte to look at.
    if (Handle extras = Extras("bGo")) {
        EXPECT_NE(kDialKzLimitReal, uint8_t((*extras)[kExtrasMinimumKind]));
    }
    Handle code = Extras("oCode");
    ASSERT_NE(nullptr, code);
    EXPECT_EQ(0, (*code)[kExtrasMinimumKind]) << "kind 7 changes nothing";
    // The cast matters because a plain char may be signed, and a kind above 127 would then compare
    // as negative.
    EXPECT_EQ(kDialKzLimitNone, uint8_t((*code)[kExtrasMaximumKind]));

    DialKzSetEntryFilter(fRecord, "vName", PStr("&9"));
    DialKzSetEntryFilter(fRecord, "bGo", PStr("&A"));
    for (const char* object : {"oNameFirst", "oNameSecond"}) {
        Handle extras = Extras(object);
        EXPECT_EQ("&9", PascalText(reinterpret_cast<const uint8_t*>(*extras) + kExtrasEntryFilter));
    }
    EXPECT_EQ(buttonExtras, Extras("bGo"));
}

TEST_F(DialKzObjectsTest, FormatsThreeStatesPairsAndFonts) {
    DialKzSetDisplayFormat(fRecord, "vCode", PStr("###,##0.00"));
    EXPECT_EQ("###,##0.00", PascalText(Active("oCode")->displayFormat));
    // The format is stored at the end of the record, so the record's handle is resized to fit:
    // "###,##0.00" adds its 10 characters, while the length byte is already part of the fixed
    // size.
    EXPECT_EQ(kActiveObjectRecordFixedSize + 10,
              GetHandleSize(reinterpret_cast<Handle>(Named("oCode"))));
    DialKzSet3StatesCheckBox(fRecord, "cCheck", 2);
    EXPECT_EQ(2, Active("oCheck")->varByteD);
    // The pair lands in two words of the record, 7 in varWordA and -3 in varWordB, for both
    // objects on the variable.
    DialKzSetObjectPair(fRecord, "vName", 7, -3);
    for (const char* object : {"oNameFirst", "oNameSecond"}) {
        EXPECT_EQ(7, Active(object)->varWordA);
        EXPECT_EQ(-3, Active(object)->varWordB);
    }
    // Gives the two objects on vName different sizes, so that the size answered tells which object
    // it was read from.
    Active("oNameSecond")->fontSize = 14;
    int16_t font = -1, size = -1;
    uint8_t style = 9, extra = 9;
    EXPECT_TRUE(DialKzGetVariableFont(fRecord, "vName", &font, &size, &style, &extra));
    EXPECT_EQ(Active("oNameFirst")->fontNumber, font);
    // Pages are walked last first, each along its chain: the last found wins.
    EXPECT_EQ(14, size);
    EXPECT_FALSE(DialKzGetVariableFont(fRecord, "vNone", &font, &size, &style, &extra));
    // After the successful call size held 14, so this expects the failed call to clear the results
    // instead of leaving the earlier answer in place.
    EXPECT_EQ(0, font + size);
}

// The boolean says how the name is read: true as a variable name, false as an object name. A
// label's title replaces its text, a button's title goes into its display format.
TEST_F(DialKzObjectsTest, TitlesGoToTextsAndToFormatsAndNotToAClosedDialog) {
    DialKzSetObjectTitle(fRecord, "tLabel", false, PStr("New label"));
    // The label's text is a handle of bare characters with no length byte, so its length is the
    // size of the handle.
    Handle text = HandleFromRef(RecordAs<TextRecord>(Named("tLabel"))->text);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("New label", std::string(*text, size_t(GetHandleSize(text))));
    DialKzSetObjectTitle(fRecord, "bGo", true, PStr("Went"));
    EXPECT_EQ("Went", PascalText(Active("bGo")->displayFormat));
    // By variable, an object name matches nothing; by object name, a variable name nothing.
    DialKzSetObjectTitle(fRecord, "tLabel", true, PStr("Not this"));
    DialKzSetObjectTitle(fRecord, "vName", false, PStr("Not this"));
    EXPECT_EQ("New label", std::string(*text, size_t(GetHandleSize(text))));
    EXPECT_EQ("", PascalText(Active("oNameFirst")->displayFormat));
    // Nothing is checked afterwards; the call just has to come back without harm.
    DialKzUpdateObjectTitle(fRecord, "tLabel");
    // Closing the form leaves its records readable, which is how the last check can see that the
    // title "Closed" was not applied.
    DialKzCloseForm(fRecord);
    DialKzSetObjectTitle(fRecord, "bGo", true, PStr("Closed"));
    EXPECT_EQ("Went", PascalText(Active("bGo")->displayFormat));
}

// DialKzFindVariableRect goes by variable name and DialKzGetVariableRect by object name. A name of
// the wrong sort, like a missing one, gives an all-zero rectangle.
TEST_F(DialKzObjectsTest, RectanglesByVariableAndByObjectName) {
    const struct {
        Rect (*find)(DialKzRecord*, const char*);
        const char* name;
        Rect expected;
    } rows[] = {
        {DialKzFindVariableRect, "vName", {20, 20, 40, 200}}, // the first bound object
        {DialKzFindVariableRect, "oNameSecond", {0, 0, 0, 0}},
        {DialKzGetVariableRect, "oNameSecond", {50, 20, 70, 200}},
        {DialKzGetVariableRect, "vName", {0, 0, 0, 0}},
        {DialKzGetVariableRect, "tLabel", {130, 20, 150, 380}},
        {DialKzFindVariableRect, "vMissing", {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        const Rect r = row.find(fRecord, row.name);
        // A Rect is four 16-bit numbers without padding, so comparing the bytes compares the
        // fields.
        EXPECT_EQ(0, std::memcmp(&row.expected, &r, sizeof r))
            << row.name << " " << r.top << "," << r.left << "," << r.bottom << "," << r.right;
    }
    // Takes the variable's name; the change shows in the bounds of oCode, the object bound to
    // vCode.
    DialKzSetVariableRect(fRecord, "vCode", Rect{25, 30, 45, 230});
    const Rect moved = (*Named("oCode"))->bounds;
    EXPECT_EQ(25, moved.top);
    EXPECT_EQ(230, moved.right);
    EXPECT_EQ(50, (*Named("oArea"))->bounds.top) << "other objects stay";
}

// Does nothing, because the test compares its address and never needs it to run.
void AreaHandler(int32_t*, const uint8_t*, const PA_Rect*, PA_Event*) {}

// Registering does three things: it answers a new id, stores that id in the variable "vArea#" and
// writes the caller's reference, here 6642, into the object's record.
TEST_F(DialKzObjectsTest, TheExternalAreaTakesItsReferenceAndItsHandlerIsRegistered) {
    VFormObject* area = DialKzFindExternalArea(fRecord, "vArea");
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(Object("oArea"), area);
    EXPECT_EQ(nullptr, DialKzFindExternalArea(fRecord, "vName")) << "no plug-in area";
    const int32_t id = DialKzSetAreaHandler(fRecord, "vArea", AreaHandler, 6642);
    ASSERT_NE(0, id);
    EXPECT_EQ(6642, kztest::ByValue(Active("oArea")->reservedLong0));
    EXPECT_EQ(id, DialKzGetLong(fRecord, "vArea#"));
    // The lookup takes the id together with the dialog and the variable name the handler was
    // registered for.
    EXPECT_EQ(AreaHandler, FindAreaHandler(id, fRecord, PStr("vArea")));
    // Without a reference the slot is left.
    const int32_t again = DialKzSetAreaHandler(fRecord, "vArea", AreaHandler, 0);
    EXPECT_NE(id, again) << "a new registration replaces the old one";
    EXPECT_EQ(nullptr, FindAreaHandler(id, fRecord, PStr("vArea")));
    // A reference of 0 means "leave it", so the 6642 of the first registration is still there.
    EXPECT_EQ(6642, kztest::ByValue(Active("oArea")->reservedLong0));
}

// Uses a second record that has no form yet. The page is kept in startPage, and opening the form
// then starts on page 2 instead of page 1. TearDown knows nothing of this record, so the test
// closes it.
TEST_F(DialKzObjectsTest, GotoPageOnAClosedDialogSetsThePageItOpensOn) {
    DialKzRecord* record = DialKzNewDialog(true);
    ASSERT_NE(nullptr, record);
    DialKzGotoPage(record, 2);
    EXPECT_EQ(2, record->formContext->startPage);
    ASSERT_EQ(record,
              DialKzOpenDialog("DialogObjects", nullptr, kDialKzLayer3, 0, false, record, true));
    EXPECT_EQ(2, DialKzGetCurrentPage(record));
    DialKzCloseDialog(record, false);
}

TEST_F(DialKzObjectsTest, PagesUpdatesAndTheCurrentObject) {
    EXPECT_EQ(1, DialKzGetCurrentPage(fRecord));
    DialKzGotoPage(fRecord, 2);
    EXPECT_EQ(2, DialKzGetCurrentPage(fRecord));
    DialKzBeginUpdateVariables(fRecord);
    DialKzBeginUpdateVariables(fRecord);
    // Updates nest by count: two begins need two ends before the count is back to 0.
    EXPECT_EQ(2, fRecord->updateNesting);
    DialKzEndUpdateVariables(fRecord);
    DialKzEndUpdateVariables(fRecord);
    EXPECT_EQ(0, fRecord->updateNesting);
    // Inside one of the form's callbacks the object only becomes the pending one...
    saisierec* const context = fRecord->formContext;
    EventRecord current{};
    // A non-null current event is what marks the dialog as being inside a callback. It has to be
    // cleared again before the second DialKzGotoVariable, which would otherwise just leave the
    // object pending once more.
    fRecord->currentEvent = &current;
    DialKzGotoVariable(fRecord, "vCode");
    fRecord->currentEvent = nullptr;
    auto* pending = static_cast<VFormObjectRef*>(context->pendingFocusRef);
    ASSERT_NE(nullptr, pending);
    EXPECT_TRUE(Object("oCode")->MatchesRef(pending));
    EXPECT_FALSE(Object("oNameFirst")->MatchesRef(pending));
    // ...outside them the form goes to it at once (event 37 takes the pending object).
    DialKzGotoVariable(fRecord, "vCode");
    EXPECT_EQ(nullptr, context->pendingFocusRef);
    // The current and the last active object as the form keeps them.
    context->focusObject = Named("oCode");
    uint8_t name[256];
    DialKzGetCurrentObjectName(fRecord, name);
    // The current object is reported by its variable, the last object by its own name, hence
    // "vCode" here and "oCode" below for the same record.
    EXPECT_EQ("vCode", PascalText(name));
    // Room for a length byte and 31 characters.
    uint8_t last[32];
    DialKzGetLastObject(fRecord, last);
    EXPECT_EQ("oCode", PascalText(last));
    context->focusObject = nullptr;
    DialKzGetLastObject(fRecord, last);
    EXPECT_EQ("", PascalText(last));
    // The focus object is null at this point; both calls only have to return, as no result is
    // checked.
    DialKzHighlightText(fRecord, 0, 2);
    DialKzMenuCommand(fRecord, 3, 4);
}

// The variable holds just a number that refers to the list. The list itself stays the test's own,
// to be disposed by it.
TEST_F(DialKzObjectsTest, TheCurrentListItemOfAHierarchicalListVariable) {
    HListRef list = HListInit();
    ASSERT_TRUE(HListAppendItem(list, 0, PStr("Customers"), 7));
    // Longer than the 80 characters the call answers, so the text below comes back cut from 90 to
    // 80.
    ASSERT_TRUE(HListAppendItem(list, 0, PStr(std::string(90, 'L')), 8));
    DialKzSetLong(fRecord, "hList", HListReference(list));
    int32_t descriptor = -1, number = -1;
    uint8_t text[256];
    EXPECT_FALSE(DialKzGetListCurrentItem(fRecord, "hList", &descriptor, &number, text))
        << "nothing selected";
    EXPECT_EQ(0, number);
    // Brings the list's rows up to date with the two items before one is selected. Rows count from
    // 1, so row 2 is the item numbered 8.
    HListUpdateRows(list);
    list->currentRow = 2;
    EXPECT_TRUE(DialKzGetListCurrentItem(fRecord, "hList", &descriptor, &number, text));
    EXPECT_EQ(8, number);
    EXPECT_EQ(std::string(80, 'L'), PascalText(text));
    // One past the last of the two rows, which counts as no selection.
    list->currentRow = 3;
    EXPECT_FALSE(DialKzGetListCurrentItem(fRecord, "hList", &descriptor, &number, text));
    // A number that is no live list reads nothing.
    HListDispose(list);
    // hList still holds the old reference, so the call has to notice that the list is gone; it
    // also empties the text left by the earlier answer.
    EXPECT_FALSE(DialKzGetListCurrentItem(fRecord, "hList", &descriptor, &number, text));
    EXPECT_EQ("", PascalText(text));
}

} // namespace

namespace {

// The edge cases of the variable and object operations, one row each, on the open dialog.
TEST_F(DialKzObjectsTest, TheVariableEdgeCasesAsRows) {
    // The row functions reach the fixture through a DialKzObjectsTest reference. TEST_F derives a
    // class from the fixture, and from there protected members could not be used through such a
    // reference, so the helpers are public.
    struct Row {
        const char* what;
        std::function<bool(DialKzObjectsTest&)> holds;
    };
    // The rows run in order on one record and see what earlier rows left behind. The page row
    // closes the form, and the rows after it run in that state, so mind the order when adding or
    // moving one.
    const Row rows[] = {
        {"GetLong on a real of -2.7 answers -2",
         [](DialKzObjectsTest& t) {
             DialKzSetReal(t.fRecord, "vReal", -2.7);
             // Cut towards zero: rounding or flooring -2.7 would give -3.
             return DialKzGetLong(t.fRecord, "vReal") == -2;
         }},
        {"SetLong on a list variable selects an element and keeps the elements",
         [](DialKzObjectsTest& t) {
             ValueCell list{};
             InitEmptyTextArray(list);
             AppendTextArrayElement(list, PStr("a"));
             AppendTextArrayElement(list, PStr("b"));
             DialKzSetVariable(t.fRecord, "aList", &list, true);
             // On a list variable the number becomes the current element; the variable must not
             // turn into a plain number.
             DialKzSetLong(t.fRecord, "aList", 2);
             ValueCell after{};
             DialKzGetVariable(t.fRecord, "aList", &after);
             uint8_t second[256];
             GetTextArrayElement(after, 2, second, 255);
             return after.fType == ValueKind::kArrayText && after.uValue.fArray.fCurrent == 2 &&
                    after.uValue.fArray.fNbElements == 2 && PascalText(second) == "b";
         }},
        {"GetString on a text element of 300 characters answers 255",
         [](DialKzObjectsTest& t) {
             ValueCell list{};
             InitEmptyTextArray(list);
             Handle text = NewHandle(300);
             std::memset(*text, 'q', 300);
             AppendTextArrayElementFromHandle(list, text);
             // The source is disposed before the element is read, so the array must hold its own
             // copy.
             DisposeHandle(text);
             // Makes element 1 the current one, which is the element DialKzGetString answers. A
             // Pascal string's length byte stops at 255, so the 300 characters are cut.
             list.uValue.fArray.fCurrent = 1;
             DialKzSetVariable(t.fRecord, "aLong", &list, true);
             uint8_t out[256];
             DialKzGetString(t.fRecord, "aLong", out);
             return PascalText(out) == std::string(255, 'q');
         }},
        {"SetEnable with the current state marks nothing",
         [](DialKzObjectsTest& t) {
             DialKzSetLong(t.fRecord, "bGo", 0);
             // The stamp is compared instead of the value, as it would show a needless marking
             // even where the value stays equal.
             const int32_t before = GetVariableStamp(*t.fRecord->variables, PStr("bGo"));
             DialKzSetEnable(t.fRecord, "bGo", true);
             return GetVariableStamp(*t.fRecord->variables, PStr("bGo")) == before;
         }},
        {"SetMinMax on an object of a non-zero sub-kind changes nothing",
         [](DialKzObjectsTest& t) {
             const uint32_t before = t.Active("bGo")->extendedProperties;
             DialKzSetMinMax(t.fRecord, "bGo", true, kDialKzLimitReal, 5, 0, 0, 0);
             Handle extras = HandleFromRef(t.Active("bGo")->extendedProperties);
             return t.Active("bGo")->extendedProperties == before &&
                    (!extras || uint8_t((*extras)[kExtrasMaximumKind]) != kDialKzLimitReal);
         }},
        {"GotoPage on a closed dialog sets the page it opens on",
         [](DialKzObjectsTest& t) {
             DialKzCloseForm(t.fRecord);
             DialKzGotoPage(t.fRecord, 2);
             return t.fRecord->formContext->startPage == 2;
         }},
        {"two objects bound to one variable are both hidden and shown",
         [](DialKzObjectsTest& t) {
             DialKzShowHideVariable(t.fRecord, "vName", false);
             const bool hidden = t.Hidden("oNameFirst") && t.Hidden("oNameSecond");
             DialKzShowHideVariable(t.fRecord, "vName", true);
             return hidden && !t.Hidden("oNameFirst") && !t.Hidden("oNameSecond");
         }},
        {"two objects bound to one variable are both made enterable or not",
         [](DialKzObjectsTest& t) {
             DialKzSetEnterable(t.fRecord, "vName", false);
             const bool off =
                 !t.Object("oNameFirst")->IsEnterable() && !t.Object("oNameSecond")->IsEnterable();
             DialKzSetEnterable(t.fRecord, "vName", true);
             return off && t.Object("oNameFirst")->IsEnterable() &&
                    t.Object("oNameSecond")->IsEnterable();
         }},
        {"a shared-variables record reads and writes the process's own variables",
         [](DialKzObjectsTest& t) {
             // This record works directly on the process's variables. The dialog's record has a
             // table of its own, so vProcess reads 0 there although the process holds 42.
             DialKzRecord* shared = DialKzNewDialog(false);
             SetProcessLong("vProcess", 41);
             const bool read = DialKzGetLong(shared, "vProcess") == 41;
             DialKzSetLong(shared, "vProcess", 42);
             DialKzCloseDialog(shared, false);
             return read && ProcessLong("vProcess") == 42 &&
                    DialKzGetLong(t.fRecord, "vProcess") == 0;
         }},
        {"40000 bytes through DialKzSetText keep 32000",
         [](DialKzObjectsTest& t) {
             // The contents are left unset since the row checks lengths alone.
             Handle text = NewHandle(40000);
             DialKzSetText(t.fRecord, "vText", text);
             ValueCell cell{};
             DialKzGetVariable(t.fRecord, "vText", &cell);
             // The size of the handle passed in is checked too: the call shortens that very handle
             // to 32000 bytes.
             return cell.uValue.fText.fSize == 32000 && GetHandleSize(text) == 32000;
         }},
    };
    // EXPECT rather than ASSERT, so a failing row is named and the remaining rows still run.
    for (const Row& row : rows)
        EXPECT_TRUE(row.holds(*this)) << row.what;
}

} // namespace
