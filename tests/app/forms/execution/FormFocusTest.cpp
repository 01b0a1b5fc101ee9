// Focus and entry order over a page built in memory: Tab and Shift-Tab, the pending targets,
// the entry-order walks and the keyboard shortcuts of active objects.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "FormContextTestSupport.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Subform.h"
#include "toolbox/core/Ref32.h"

namespace {

using formcontexts::Active;
using formcontexts::BuildForm;

// An object that takes the focus when `focusable`, and counts how it got and lost it.
class FocusObjectUnderTest final : public VFormObject {
public:
    using VFormObject::VFormObject;
    // The direction is ignored, so a test switches an object in or out of the entry order with one
    // flag.
    bool CanTakeFocus(int32_t) override { return focusable; }
    // With holds set the object refuses to be left, as one would whose entry is not acceptable,
    // and the focus change has to be given up.
    bool CanLoseFocus(bool) override { return !holds; }
    // Keeps the way the focus arrived, so a test can tell a move in entry order from one made by a
    // reference.
    void GainFocus(int32_t direction) override {
        ++gains;
        lastDirection = direction;
    }
    void GotoRow(int32_t row) override { gotoArgument = row; }
    bool focusable = true;
    bool holds = false;
    int32_t gains = 0;
    int32_t lastDirection = 0;
    // -99 is never passed by a test, so finding it means that GotoRow was not called.
    int32_t gotoArgument = -99;
};

class FocusForm final : public saisierec {
public:
    // VFormContext is a virtual base and is constructed here, by the most derived class. The typed
    // null Handle selects the record form constructor of saisierec.
    FocusForm() : VFormContext(), saisierec(nullptr, Handle(nullptr)) {}
    // Page 0 is put in place first, so that selecting page 1 starts from a known state.
    void Take(FormRecordHandle form) {
        fFormHeader = form;
        fCurrentPage = 0;
        SetCurrentPage(1);
    }
};

// Four focusable objects, o0 to o3, lie on page 1 in chain order, so an index into fObjects is
// also the position in the entry order. Each test starts with no focus.
class EntryOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFormObjectContexts();
        std::vector<FormRecordHandle> chain;
        for (int i = 0; i < 4; ++i) {
            // Each record gets a Pascal string name, a length byte of 2 and then "o0" to "o3". The
            // references in the goto test find their object by that name.
            FormRecordHandle r = Active(0);
            ASSERT_NE(nullptr, r);
            (*r)->name[0] = 2;
            (*r)->name[1] = 'o';
            (*r)->name[2] = char('0' + i);
            auto* object = new FocusObjectUnderTest(&fForm, r, 1);
            (*r)->runtimeObject = ToRef32(object);
            fObjects.push_back(object);
            chain.push_back(r);
        }
        fForm.Take(BuildForm({{}, chain}));
    }
    void TearDown() override {
        // The form keeps a counted reference to its pending target. If a test ends with one still
        // waiting, that count is given back here.
        if (auto* ref = static_cast<VFormObjectRef*>(fForm.pendingFocusRef)) ref->Release();
        fForm.pendingFocusRef = nullptr;
        RemoveFormObjectContexts();
    }
    FormRecordHandle RecordOf(int i) const { return fObjects[size_t(i)]->GetRecord(); }
    // The form's focus is a record handle, not an object, so records are compared. The answer is
    // -1 when there is no focus or when it is on a record outside the fixture's four.
    int FocusedIndex() const {
        for (size_t i = 0; i < fObjects.size(); ++i)
            if (fForm.focusObject == fObjects[i]->GetRecord()) return int(i);
        return -1;
    }

    FocusForm fForm;
    std::vector<FocusObjectUnderTest*> fObjects;
};

TEST_F(EntryOrderTest, TabAndShiftTabWalkTheEntryOrderAndWrap) {
    fObjects[2]->focusable = false;
    struct Step {
        bool forward;
        int expected;
    };
    // From no focus Tab takes the first object; the unfocusable third is passed by, the last
    // wraps to the first, and Shift-Tab from the first wraps to the last.
    const Step steps[] = {{true, 0},  {true, 1},  {true, 3},  {true, 0},
                          {false, 3}, {false, 1}, {false, 0}, {false, 3}};
    for (const Step& step : steps) {
        // The steps build on each other, each starting from the focus the last one left. From 1,
        // Tab passes the unfocusable 2 and lands on 3; Shift-Tab from 3 passes it again and lands
        // on 1.
        EXPECT_TRUE(MoveFocusInEntryOrder(&fForm, step.forward));
        EXPECT_EQ(step.expected, FocusedIndex()) << step.forward;
        EXPECT_EQ(kFocusByEntryOrder, fObjects[size_t(step.expected)]->lastDirection);
    }
    // Every move must leave this depth balanced, whether it succeeded or, as further down, was
    // refused.
    EXPECT_EQ(0, fForm.focusChangeDepth);
    // An object that refuses to be left keeps the focus.
    fObjects[3]->holds = true;
    EXPECT_FALSE(MoveFocusInEntryOrder(&fForm, true));
    EXPECT_EQ(3, FocusedIndex());
    EXPECT_EQ(0, fForm.focusChangeDepth);
    // Enter's direction 0 moves forwards, -1 backwards.
    fObjects[3]->holds = false;
    // The focus is on 3, the last object, so moving forwards wraps to 0, and moving backwards from
    // there wraps to 3 again.
    EXPECT_TRUE(FormContextMoveFocus(&fForm, 0));
    EXPECT_EQ(0, FocusedIndex());
    EXPECT_TRUE(FormContextMoveFocus(&fForm, -1));
    EXPECT_EQ(3, FocusedIndex());
}

// A null node means the start of a walk. The flag wraps the two directions differently: NextNode
// goes from the last node straight to the first, while PreviousNode answers null at the first node
// and gives the last only when asked again from null.
TEST_F(EntryOrderTest, TheWalksAnswerNodesInChainOrder) {
    EXPECT_EQ(RecordOf(0), NextNode(&fForm, nullptr, false));
    EXPECT_EQ(RecordOf(1), NextNode(&fForm, RecordOf(0), false));
    EXPECT_EQ(nullptr, NextNode(&fForm, RecordOf(3), false));
    EXPECT_EQ(RecordOf(0), NextNode(&fForm, RecordOf(3), true));
    EXPECT_EQ(nullptr, PreviousNode(&fForm, RecordOf(0), true));
    EXPECT_EQ(RecordOf(2), PreviousNode(&fForm, RecordOf(3), false));
    EXPECT_EQ(RecordOf(3), PreviousNode(&fForm, nullptr, true));
    EXPECT_EQ(nullptr, PreviousNode(&fForm, nullptr, false));
    EXPECT_FALSE(NodeCanTakeFocus(nullptr, 2));
    for (auto* o : fObjects)
        o->focusable = false;
    // With nothing focusable, even a wrapping walk has to end with null instead of circling the
    // page for ever.
    EXPECT_EQ(nullptr, NextFocusableObject(&fForm, fObjects[1], true));
    EXPECT_EQ(nullptr, PreviousFocusableObject(&fForm, nullptr, true));
    EXPECT_EQ(nullptr, NextFocusableNode(&fForm, nullptr, true));
    EXPECT_FALSE(MoveFocusInEntryOrder(&fForm, true));
    fObjects[1]->focusable = true;
    // One focusable object: the walk from it comes back to it.
    EXPECT_EQ(fObjects[1], NextFocusableObject(&fForm, fObjects[1], true));
    // Without wrapping, the walk does not come back to its starting object, although that one is
    // focusable.
    EXPECT_EQ(nullptr, NextFocusableObject(&fForm, fObjects[1], false));
    EXPECT_EQ(nullptr, NextNode(nullptr, nullptr, true));
}

TEST_F(EntryOrderTest, APendingGotoToAnUnfocusableObjectIsIgnored) {
    ASSERT_TRUE(FormContextSetFocusObject(&fForm, fObjects[0], kFocusByUser));
    struct Row {
        int target;
        bool focusable;
        int expectedFocus;
        int32_t expectedArgument;
    };
    // The order of the rows matters: the first must leave the focus on 0 with no GotoRow call, the
    // second moves it to 2 and passes on the argument 5. The checks after the loop start from that
    // focus on 2.
    for (const Row& row : {Row{2, false, 0, -99}, Row{2, true, 2, 5}}) {
        fObjects[2]->focusable = row.focusable;
        VFormObjectRef* ref = new VFormObjectRef(nullptr, (*RecordOf(row.target))->name);
        FormContextSetObjectRefWithArgument(&fForm, ref, 5);
        // The form holds a count of its own, so the test can give up its reference before the
        // target is applied.
        ref->Release();
        ApplyPendingFocus(&fForm);
        EXPECT_EQ(row.expectedFocus, FocusedIndex()) << row.focusable;
        EXPECT_EQ(row.expectedArgument, fObjects[2]->gotoArgument);
        // The target is used up even when it was ignored, so an unfocusable object is not tried
        // again later.
        EXPECT_EQ(nullptr, fForm.pendingFocusRef);
        EXPECT_EQ(-1, fForm.pendingFocusIndex);
    }
    // The target waits while a form event runs.
    VFormObjectRef* ref = new VFormObjectRef(nullptr, (*RecordOf(1))->name);
    FormContextSetObjectRef(&fForm, ref);
    ref->Release();
    // A nonzero depth means that a form event is running. The target is kept, not dropped: the
    // focus stays on 2 now and goes to 1 at the next call, once the depth is back to 0.
    ++fForm.methodDepth;
    ApplyPendingFocus(&fForm);
    EXPECT_EQ(2, FocusedIndex());
    --fForm.methodDepth;
    ApplyPendingFocus(&fForm);
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_EQ(kFocusByReference, fObjects[1]->lastDirection);
    // Without a target, an object that can no longer take the focus gives it to the next.
    fObjects[1]->focusable = false;
    // The focus is on 1, which has just become unfocusable, and no target is pending, so the next
    // object in the entry order, 2, receives it.
    ApplyPendingFocus(&fForm);
    EXPECT_EQ(2, FocusedIndex());
}

// Packs the message as the Event Manager does, the character in the low byte and the key code in
// the byte above: Key('s', 1, 0) has the message 0x0173.
EventRecord Key(uint8_t character, uint8_t keyCode, uint16_t modifiers, uint16_t what = keyDown) {
    EventRecord e{};
    e.what = what;
    e.message = uint32_t(keyCode) << 8 | character;
    e.modifiers = modifiers;
    return e;
}

TEST_F(EntryOrderTest, ShortcutsCompareCharactersModifiersAndFunctionKeyCodes) {
    constexpr uint16_t kCommand = 0x0100;
    constexpr uint16_t kShift = 0x0200;
    // The shortcut's key code is 0 while the events below carry 1, so an ordinary character
    // matches whatever key produced it. Function keys share one character, and there the key code
    // has to decide.
    SetObjectShortcut(RecordOf(1), ObjectShortcut{'s', 0, kCommand});
    SetObjectShortcut(RecordOf(2), ObjectShortcut{kFunctionKeyCharacter, 0x7A, 0});
    struct Row {
        EventRecord event;
        int expected;
    };
    // Key-down and auto-key events count, key-up does not. An extra Shift makes a shortcut miss,
    // while the modifier bit 0x0080 is ignored.
    const Row rows[] = {
        {Key('s', 1, kCommand), 1},
        {Key('S', 1, kCommand), 1},           // through the case folding
        {Key('s', 1, kCommand | kShift), -1}, // Shift held misses
        {Key('s', 1, kCommand | 0x0080), 1},  // bits outside the mask do not count
        {Key('s', 1, kCommand, autoKey), 1},
        {Key('s', 1, kCommand, keyUp), -1},
        {Key(kFunctionKeyCharacter, 0x7A, 0), 2},
        {Key(kFunctionKeyCharacter, 0x78, 0), -1}, // another function key
        {Key('x', 1, 0), -1},
    };
    for (const Row& row : rows) {
        VFormObject* found = FindShortcutObject(&fForm, row.event, false);
        EXPECT_EQ(row.expected < 0 ? nullptr : fObjects[size_t(row.expected)], found)
            << uint32_t(row.event.message) << " " << row.event.modifiers;
    }
    // Here the shortcut is one packed number, the character in the low byte and the key code above
    // it: 16 | 0x7A00 is character 16 with code 0x7A. Character 0 means no shortcut and matches
    // nothing, not even an event whose own character is 0.
    EXPECT_TRUE(EventMatchesShortcut(Key('s', 1, kCommand), 's', kCommand));
    EXPECT_FALSE(EventMatchesShortcut(Key(0, 1, kCommand), 0, kCommand));
    EXPECT_FALSE(EventMatchesShortcut(Key(16, 0x7A, 0), 16 | 0x7800, 0));
    EXPECT_TRUE(EventMatchesShortcut(Key(16, 0x7A, 0), 16 | 0x7A00, 0));
    EXPECT_EQ(nullptr, FindShortcutObject(nullptr, Key('s', 1, kCommand), false));
}

// With the last argument true the default button comes first: object 2 wins over object 0, which
// has Return as its shortcut, and over object 3, a default button later in the chain. With false,
// the shortcut of object 0 is found. A mouse event finds nothing either way.
TEST_F(EntryOrderTest, ReturnFindsTheFirstDefaultButtonEvenWithOtherShortcuts) {
    SetObjectShortcut(RecordOf(0), ObjectShortcut{'\r', 0x24, 0});
    RecordAs<ActiveObjectRecord>(RecordOf(2))->displayKind = kDefaultButtonDisplayKind;
    RecordAs<ActiveObjectRecord>(RecordOf(3))->displayKind = kDefaultButtonDisplayKind;
    EXPECT_EQ(fObjects[2], FindShortcutObject(&fForm, Key('\r', 0x24, 0), true));
    EXPECT_EQ(fObjects[0], FindShortcutObject(&fForm, Key('\r', 0x24, 0), false));
    EXPECT_EQ(nullptr, FindShortcutObject(&fForm, Key('\r', 0x24, 0, mouseDown), true));
}

// With no current object there is nothing to ask and the answer is true. A refusal keeps the focus
// where it was; a successful validation also takes it away, so afterwards no object is current and
// the queries below answer for that state.
TEST_F(EntryOrderTest, ValidatingTheLeaveAsksTheCurrentObject) {
    EXPECT_TRUE(ValidateLeaveCurrentObject(&fForm, true));
    ASSERT_TRUE(FormContextSetFocusObject(&fForm, fObjects[1], kFocusByUser));
    fObjects[1]->holds = true;
    EXPECT_FALSE(ValidateLeaveCurrentObject(&fForm, true));
    EXPECT_EQ(1, FocusedIndex());
    fObjects[1]->holds = false;
    EXPECT_TRUE(ValidateLeaveCurrentObject(&fForm, true));
    EXPECT_EQ(-1, FocusedIndex());
    EXPECT_EQ(0, fForm.focusChangeDepth);
    EXPECT_EQ(0, CurrentObjectControlKind(&fForm));
    EXPECT_TRUE(RedrawCurrentObject(&fForm));
}

TEST_F(EntryOrderTest, ThePendingGotoFieldMatchesTableAndFieldNumbers) {
    FormRecordHandle field = NewFieldRecord();
    ASSERT_NE(nullptr, field);
    RecordAs<FieldRecord>(field)->fieldNumber = 4;
    // The field is not part of the page. Object and record belong to this test alone, which is why
    // the record is disposed of at the end.
    VFormObject object(&fForm, field, 1);
    fForm.tableNumber = 2;
    struct Row {
        uint8_t fieldTable;
        int16_t pendingTable;
        int16_t pendingField;
        bool expected;
    };
    // A field with table number 0 belongs to the form's table, here 2: it matches a pending table
    // of 2 but not of 3. A pending table of 0 matches table 2 as well. The field numbers must be
    // equal, so a pending field of 0 does not match field 4.
    const Row rows[] = {{0, 0, 4, true},  {0, 2, 4, true},  {2, 0, 4, true},  {2, 2, 4, true},
                        {3, 2, 4, false}, {0, 3, 4, false}, {0, 0, 5, false}, {0, 0, 0, false}};
    for (const Row& row : rows) {
        RecordAs<FieldRecord>(field)->tableNumber = row.fieldTable;
        fForm.rejectFieldA = row.pendingTable;
        fForm.rejectFieldB = row.pendingField;
        EXPECT_EQ(row.expected, IsPendingGotoField(&fForm, &object))
            << int(row.fieldTable) << " " << row.pendingTable << " " << row.pendingField;
    }
    // An active object has no field number to compare and is never the pending field.
    EXPECT_FALSE(IsPendingGotoField(&fForm, fObjects[0]));
    DisposeHandle(reinterpret_cast<Handle>(field));
}

TEST_F(EntryOrderTest, TabFromAFocusedSubformObjectTakesTheObjectAfterIt) {
    // The subform takes over the record of object 1 while the fixture's object lives on, so
    // RecordOf(1) keeps working and the old object can be put back later.
    auto* subform = new VFormObject_Subform(&fForm, RecordOf(1), 1);
    (*RecordOf(1))->runtimeObject = ToRef32(subform);
    // The focus is set directly, without the usual leaving and gaining, because only the queries
    // and the next move are of interest.
    fForm.focusObject = RecordOf(1);
    EXPECT_EQ(nullptr, CurrentNonSubformObject(&fForm));
    EXPECT_EQ(nullptr, CurrentSubformContext(&fForm));
    FocusForm inner;
    subform->SetListContext(&inner);
    EXPECT_EQ(&inner, CurrentSubformContext(&fForm));
    // Taken away again before the move, so that Tab is decided by the outer form alone and goes
    // from the subform object to object 2. It also ends the subform's use of the local inner
    // context.
    subform->SetListContext(nullptr);
    EXPECT_TRUE(MoveFocusInEntryOrder(&fForm, true));
    EXPECT_EQ(2, FocusedIndex());
    EXPECT_EQ(fObjects[2], CurrentNonSubformObject(&fForm));
    EXPECT_EQ(nullptr, CurrentSubformContext(&fForm));
    (*RecordOf(1))->runtimeObject = ToRef32(fObjects[1]);
    // The record already refers to the fixture's object again, so nothing on the page points to
    // the subform when it is deleted.
    delete subform;
}

} // namespace
