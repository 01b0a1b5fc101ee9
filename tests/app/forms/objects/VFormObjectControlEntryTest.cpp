// Text entry, edit commands, presses and clicks of control objects: the form events a typed
// key sends and whether it marks the object modified, Enter's focus move, the keys a
// multi-line field keeps, the order of a button's standard action and click event, the
// clipboard round trip of text and pictures, and selections given as byte offsets in a
// two-byte script.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

#include <cstring>
#include <string>
#include <vector>

#include "CharsetTestSupport.h"
#include "FormObjectTestSupport.h"
#include "TableDescriptorBytes.h"
#include "TextViewTestWorld.h"
#include "access/RecordBuffers.h"
#include "drawing/quickdraw/HandleTrailer.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/StartupValues.h"
#include "shell/processes/VKzVariables.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VClipScrap.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKzEvent.h"
#include "toolbox/system/VSystem.h"
#include "ui/VEngine.h"

namespace {

using formobjects::OwnVariables;
using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;
using formobjects::ViewText;

// An entry context that keeps the key slot, the focus and a trace of what the objects asked.
class EntryContexts : public RecordingContexts {
public:
    IVariableContext* GetVariableContext(VFormContext*) override { return &variables; }
    int32_t GetCurrentPage(VFormContext*) override { return 1; }
    bool HasEntryContext(VFormContext*) override { return true; }
    // The focus is one plain field that the objects read and write through these two calls and
    // that the tests also set directly. It does not own the record.
    FormRecordHandle GetCurrentEntryRecord(VFormContext*) override { return focus; }
    void SetCurrentEntryRecord(VFormContext*, FormRecordHandle r) override { focus = r; }
    // Event 17 comes before a key is typed. A test that set replaceKey plays a method that changes
    // the key here: the object fetches the key again afterwards through GetEntryKey.
    int32_t RunFormEventMethods(VFormContext*, int32_t event, VFormObject*) override {
        trace.push_back("e" + std::to_string(event));
        if (event == 17 && replaceKey >= 0) key = replaceKey;
        return 0;
    }
    void SetEntryKey(VFormContext*, int32_t k) override { key = k; }
    int32_t GetEntryKey(VFormContext*, int32_t) override { return key; }
    void MoveFocus(VFormContext*, int32_t direction) override {
        trace.push_back("move" + std::to_string(direction));
    }
    // The answer is the test's to choose, because for some action codes it decides whether the
    // click event follows.
    bool RunStandardAction(int32_t code, FormRecordHandle, VFormContext*) override {
        trace.push_back("a" + std::to_string(code));
        return actionAnswer;
    }
    void RunObjectClickEvent(VFormContext*, FormRecordHandle, int32_t event) override {
        // The pressed part is noted during the call, since the button gives -1 again once the
        // click is over.
        std::string t = "c" + std::to_string(event);
        if (bevel) t += ":p" + std::to_string(bevel->GetPressedPart());
        trace.push_back(t);
    }
    // Stands in for following the mouse: the parts come from bevelParts, pressed first and
    // released second.
    void TrackBevelButton(FormRecordHandle, const EventRecord&, int16_t* pressPart,
                          int16_t* releasePart) override {
        *pressPart = bevelParts[0];
        *releasePart = bevelParts[1];
    }
    bool AnimatePictureButton(VFormContext*, FormRecordHandle) override {
        ++animated;
        return true;
    }
    bool IsInActiveWindow(VFormContext*) override { return activeWindow; }
    int32_t animated = 0;
    bool activeWindow = true;
    bool IsListEditMode(VFormContext*) override { return listEdit; }
    // Hands out the pending texts only in list edit mode and only for the test's own table;
    // otherwise the object gets null and takes the ordinary way of storing.
    Handle GetPerFieldEntryValues(VFormContext*, Handle t) override {
        return listEdit && t == table ? perField : nullptr;
    }
    Handle GetTableDescriptor(VFormContext*) override { return table; }
    Handle GetCurrentRecordBuffer(VFormContext*) override { return buffer; }
    bool listEdit = false;
    Handle perField = nullptr;
    Handle table = nullptr;
    Handle buffer = nullptr;
    VFormObject_BevelButton* bevel = nullptr;
    int16_t bevelParts[2] = {1, 1};
    // Notes which tracker was asked for, then answers whether the press counts as a click.
    bool TrackControl(FormTracker tracker, FormRecordHandle, const EventRecord*) override {
        trackers.push_back(tracker);
        return trackAnswer;
    }
    std::vector<FormTracker> trackers;
    bool StoreEnteredText(VFormObject*, const VString& text) override {
        std::string s;
        // VString characters are numbered from 1. Only the low byte of each is kept, which is
        // enough for the plain ASCII letters the tests type.
        for (int32_t i = 1; i <= text.GetLength(); ++i)
            s.push_back(char(text.GetUniChar(i)));
        trace.push_back("store:" + s);
        return storeAnswer;
    }
    bool FocusRefused(VFormContext*, VFormObject*) override { return refuse; }
    void ApplyComboText(FormRecordHandle, const uint8_t* text, int32_t length, Handle) override {
        trace.push_back("combo:" +
                        std::string(reinterpret_cast<const char*>(text), size_t(length)));
    }
    // Joins the steps with single spaces, so that one comparison checks both what was asked and in
    // which order; no steps give the empty string.
    std::string Trace() const {
        std::string s;
        for (const auto& t : trace)
            s += (s.empty() ? "" : " ") + t;
        return s;
    }

    OwnVariables variables;
    FormRecordHandle focus = nullptr;
    std::vector<std::string> trace;
    int32_t key = 0;
    // Below zero means the key is left alone. Zero cannot mean that, as replacing a key by 0 is
    // one of the cases tested.
    int32_t replaceKey = -1;
    bool actionAnswer = true;
    bool trackAnswer = true;
    bool storeAnswer = true;
    bool refuse = false;
};

// Makes a record that can take the focus, of the given display kind and bound to the named
// variable. The name is stored with a length byte in front, so it must be shorter than the
// variableName array.
FormRecordHandle Active(uint8_t kind, const char* name) {
    FormRecordHandle r = NewActiveObjectRecord();
    auto* a = RecordAs<ActiveObjectRecord>(r);
    a->displayKind = kind;
    std::memset(a->variableName, 0, sizeof a->variableName);
    a->variableName[0] = uint8_t(std::strlen(name));
    std::memcpy(a->variableName + 1, name, std::strlen(name));
    a->focusable = 1;
    a->keyboardFocusable = 1;
    return r;
}

// The application's event being processed, which the text views read their keys from.
VKzEvent* gProcessedEvent = nullptr;

// Answers only the request for the current event and leaves the block of other selectors as it
// came. Outside Type the event handed out is null.
void HostCallback(int32_t selector, EngineBlock* block) {
    if (selector == -561) block->fHandle = reinterpret_cast<PA_Handle>(gProcessedEvent);
}

// A key-down event with the virtual key of the letter on the US keyboard layout (0 for the
// rest), as the system delivers it.
EventRecord Key(uint8_t c) {
    static const struct {
        uint8_t c, key;
    } keys[] = {{'a', 0}, {'b', 11}, {'c', 8},  {'d', 2},  {'e', 14},
                {'h', 4}, {'l', 37}, {'o', 31}, {'q', 12}, {'x', 7}};
    // A character that is not in the table keeps virtual key 0, which is also the proper code of
    // 'a'.
    uint32_t virtualKey = 0;
    for (const auto& k : keys)
        if (k.c == c) virtualKey = k.key;
    EventRecord e{};
    e.what = keyDown;
    // The character sits in the low byte and the virtual key in the one above: 'b' gives 11 << 8 |
    // 98 = 2914.
    e.message = virtualKey << 8 | c;
    return e;
}

// Gives the object a picture value of these bytes (the object keeps its own copy).
void SetPicture(VFormObject_Control& object, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ValueCell cell{};
    cell.fType = ValueKind(10);
    // The size is stored beside the handle and has to agree with the number of bytes in it.
    cell.uValue.fPicture.fSize = int32_t(bytes.size());
    cell.uValue.fPicture.fHandle.set(h);
    object.SetValue(cell, false);
    DisposeHandle(h);
}

class EntryTest : public ::testing::Test {
protected:
    // Without the wrapper a fatal failure inside Start would leave only that function, and SetUp
    // would carry on.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(fWorld.Start(HostCallback)); }
    void TearDown() override {
        DisposeSharedTextEngines();
        fWorld.Stop();
    }
    // Types the key as the application's current event.
    void Type(VFormObject_Control& object, uint8_t c) {
        // The same event reaches the object twice: as the argument of KeyDown and, through
        // gProcessedEvent and the host callback, in the text view. The pointer is reset before the
        // local event goes away.
        const EventRecord record = Key(c);
        VKzEvent classic(record);
        gProcessedEvent = &classic;
        object.KeyDown(record);
        gProcessedEvent = nullptr;
    }
    // A text variable shown with a view, focused.
    void Focus(VFormObject_Control& object) {
        object.AttachToPage(false);
        ASSERT_NE(object.GetTextView(), nullptr);
        // The contexts must name this record as the focused one before GainFocus. Whatever gaining
        // the focus sends is then wiped, so that a test's trace starts with its own steps. Each
        // attached object is detached again by the test.
        fContexts.focus = object.GetRecord();
        object.GainFocus(2);
        fContexts.trace.clear();
    }

    formobjects::TextViewWorld fWorld;
    EntryContexts fContexts;
};

TEST_F(EntryTest, NavigationKeysSendBeforeAndAfterButNoEditAndLeaveTheFieldUnmodified) {
    const struct {
        uint8_t key;
        const char* trace;
        bool modified;
    } cases[] = {
        {28, "e17 e28", false}, {29, "e17 e28", false}, {30, "e17 e28", false},
        {31, "e17 e28", false}, {1, "e17 e28", false},  {4, "e17 e28", false},
        {11, "e17 e28", false}, {12, "e17 e28", false}, {'x', "e17 e28 e45", true},
    };
    // Codes 28 to 31 are the arrow keys, and 1, 4, 11 and 12 are Home, End, Page Up and Page Down.
    // They send 17 and 28 like any key; the edit event 45 and the modified mark come only with
    // 'x', which changes the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        RecordHolder record(Active(0, "t"));
        SetBounds(record.record, 10, 10, 30, 110);
        VFormObject_Control object(nullptr, record.record, 1);
        Focus(object);
        EXPECT_FALSE(object.IsModified());
        Type(object, c.key);
        EXPECT_EQ(fContexts.Trace(), c.trace);
        EXPECT_EQ(object.IsModified(), c.modified);
        object.DetachFromPage(false);
    }
}

TEST_F(EntryTest, TypedKeysGoIntoTheView) {
    RecordHolder record(Active(0, "t"));
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    Focus(object);
    for (uint8_t c : {'a', 'b', 'c'})
        Type(object, c);
    EXPECT_EQ(ViewText(object), "abc");
    // The three events repeat for each key, so nothing is gathered up between keystrokes.
    EXPECT_EQ(fContexts.Trace(), "e17 e28 e45 e17 e28 e45 e17 e28 e45");
    object.DetachFromPage(false);
}

TEST_F(EntryTest, AKeyReplacedByZeroIsNotTypedSendsNoAfterKeyYetMarksTheObjectModified) {
    RecordHolder record(Active(0, "t"));
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    Focus(object);
    // The method answers event 17 by setting the key to 0. The object then stops before the view,
    // so neither 28 nor 45 follows, but the modified mark is set all the same.
    fContexts.replaceKey = 0;
    Type(object, 'q');
    EXPECT_EQ(fContexts.Trace(), "e17");
    EXPECT_EQ(ViewText(object), "");
    EXPECT_TRUE(object.IsModified());
    // A key the method replaces by another is typed as the other.
    fContexts.replaceKey = 'Z';
    fContexts.trace.clear();
    Type(object, 'q');
    EXPECT_EQ(ViewText(object), "Z");
    EXPECT_EQ(fContexts.Trace(), "e17 e28 e45");
    object.DetachFromPage(false);
}

TEST_F(EntryTest, LeavingStoresTheTypedTextAndSendsTheDataChangeARefusalKeepsItSelected) {
    const struct {
        bool store;
        bool refuse;
        bool answer;
        const char* trace;
    } cases[] = {
        {true, false, true, "e14 store:ab e20"},
        {true, true, false, "e14 store:ab e20"},
        {false, false, false, "e14 store:ab"},
    };
    // The steps run in a fixed order: event 14, the store, then the data change event 20. A failed
    // store ends the sequence before 20; a refusal is asked for only after 20 and still keeps the
    // focus.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        RecordHolder record(Active(0, "t"));
        SetBounds(record.record, 10, 10, 30, 110);
        VFormObject_Control object(nullptr, record.record, 1);
        Focus(object);
        Type(object, 'a');
        Type(object, 'b');
        // Wiped after the typing, so that only the steps of leaving are compared.
        fContexts.trace.clear();
        fContexts.storeAnswer = c.store;
        fContexts.refuse = c.refuse;
        EXPECT_EQ(object.LoseFocus(true), c.answer);
        EXPECT_EQ(fContexts.Trace(), c.trace);
        // Leaving with success clears the mark; when the focus stays, the text still counts as
        // modified.
        EXPECT_EQ(object.IsModified(), !c.answer);
        if (!c.answer) {
            EXPECT_EQ(ViewText(object), "ab");
            int32_t start = -1, end = -1;
            object.GetTextView()->GetSelection(&start, &end);
            // The whole text, characters 0 to 2, is selected when the focus stays.
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, 2);
        }
        object.DetachFromPage(false);
    }
}

TEST_F(EntryTest, EnterMovesTheFocusByItsOwnRuleAndIsNotTyped) {
    RecordHolder record(Active(0, "t"));
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    Focus(object);
    // Character 3 is the Enter key. Event 17 is still sent, so a method sees the key, but in place
    // of typing the object asks for a focus move with direction 0, and no 28 follows.
    Type(object, 3);
    EXPECT_EQ(fContexts.Trace(), "e17 move0");
    EXPECT_EQ(ViewText(object), "");
    object.DetachFromPage(false);
}

TEST_F(EntryTest, AMultiLineVariableKeepsReturnAndEnterASingleLineOneGivesThemToTheForm) {
    // The set is a bitmap of 256 characters in 32 bytes: Return, 13, is bit 5 of byte 1.
    auto has = [](const uint8_t set[32], uint8_t c) { return (set[c >> 3] >> (c & 7)) & 1; };
    // The two boxes start at 10, so they are 20 and 190 high; the height alone makes the second
    // one multi-line.
    const struct { int16_t bottom; } cases[] = {{30}, {200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bottom);
        RecordHolder record(Active(0, "t"));
        SetBounds(record.record, 10, 10, c.bottom, 110);
        VFormObject_Control object(nullptr, record.record, 1);
        Focus(object);
        const bool multi = object.GetTextView()->GetOption(kTextEditMultiLine) != 0;
        EXPECT_EQ(multi, c.bottom == 200);
        uint8_t set[32];
        object.GetNavigationKeys(set);
        // Tab leaves the field in both cases; only Return and Enter depend on the number of lines.
        EXPECT_TRUE(has(set, 9));
        EXPECT_EQ(has(set, 13) != 0, !multi);
        EXPECT_EQ(has(set, 3) != 0, !multi);
        object.DetachFromPage(false);
    }
}

TEST_F(EntryTest, PressesRunTheActionAndTheClickEventInTheOrderTheCodeAsks) {
    // Codes 9 and 30 run the click event first and then the action. Codes 5 and 1 run the action
    // first, and with code 5 an answer of false drops the click event. Codes 0 and 35 run the
    // click event with no action.
    const struct {
        uint8_t code;
        bool answer;
        const char* trace;
    } cases[] = {
        {9, true, "c4 a9"}, {9, false, "c4 a9"}, {5, true, "a5 c4"},    {5, false, "a5"},
        {35, true, "c4"},   {0, true, "c4"},     {30, false, "c4 a30"}, {1, true, "a1 c4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        RecordHolder record(Active(2, "b"));
        RecordAs<ActiveObjectRecord>(record.record)->displayOption = c.code;
        SetBounds(record.record, 10, 10, 30, 110);
        VFormObject_Control object(nullptr, record.record, 1);
        fContexts.trace.clear();
        fContexts.actionAnswer = c.answer;
        object.Press();
        EXPECT_EQ(fContexts.Trace(), c.trace);
        // The variable becomes 1 in every row, also where the refused action kept the click event
        // from running.
        EXPECT_EQ(object.GetValueAsLong(), 1);
    }
}

TEST_F(EntryTest, AHiddenOrDisabledButtonIgnoresPresses) {
    RecordHolder hidden(Active(2, "b"));
    (*hidden.record)->flags |= kFormRecordHiddenFlag;
    VFormObject_Control a(nullptr, hidden.record, 1);
    a.Press();
    RecordHolder disabled(Active(2, "c"));
    VFormObject_Control b(nullptr, disabled.record, 1);
    b.SetDisabled(true);
    b.Press();
    // One trace serves both buttons, so a step taken by either of them would show here.
    EXPECT_EQ(fContexts.Trace(), "");
    EXPECT_EQ(a.GetValueAsLong(), 0);
}

TEST_F(EntryTest, AClickRunsFourADoubleClickThirteen) {
    VSystem system;
    // The global points to a local object, so it has to be reset before the test returns.
    gSystem = &system;
    RecordHolder record(Active(2, "b"));
    RecordAs<ActiveObjectRecord>(record.record)->displayOption = 9;
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    EventRecord down{};
    down.what = mouseDown;
    // Far ahead of the clock, so that this press cannot pair up with one made just now; the later
    // clicks are timed from it.
    down.when = TickCount() + 1000;
    down.where = Point{20, 20};
    object.Click(down);
    EXPECT_EQ(fContexts.Trace(), "c4 a9");
    fContexts.trace.clear();
    // Three ticks, a twentieth of a second, make this the second half of a double click: event 13
    // replaces 4, while the action stays the same.
    down.when += 3;
    object.Click(down);
    EXPECT_EQ(fContexts.Trace(), "c13 a9");
    // A click the tracker does not count runs nothing.
    fContexts.trace.clear();
    fContexts.trackAnswer = false;
    // 200 ticks are more than three seconds, so this would be a new single click.
    down.when += 200;
    object.Click(down);
    EXPECT_EQ(fContexts.Trace(), "");
    gSystem = nullptr;
}

TEST_F(EntryTest, AThreeDimensionalButtonsMenuPartReportsItsPartDuringItsClickEvent) {
    VSystem system;
    gSystem = &system;
    RecordHolder record(Active(18, "b"));
    RecordAs<ActiveObjectRecord>(record.record)->displayOption = 9;
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_BevelButton object(nullptr, record.record, 1);
    fContexts.bevel = &object;
    // Pressed and released on (body 1, menu 2): the click event, its number and the part the
    // button reports while it runs; the action code 9 runs the event first.
    const struct {
        // Released on the menu part gives event 39 with part 1, wherever the press began; pressed
        // on the menu but released on the body gives 38 with part 4. A zero for either part means
        // no click, so nothing runs.
        int16_t press, release;
        const char* trace;
    } cases[] = {{1, 1, "c4:p-1 a9"}, {1, 2, "c39:p1 a9"}, {2, 2, "c39:p1 a9"}, {2, 1, "c38:p4 a9"},
                 {0, 0, ""},          {2, 0, ""},          {0, 1, ""}};
    EventRecord down{};
    down.what = mouseDown;
    down.where = Point{20, 20};
    down.when = TickCount() + 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.press) + "," + std::to_string(c.release));
        fContexts.trace.clear();
        fContexts.bevelParts[0] = c.press;
        fContexts.bevelParts[1] = c.release;
        // Enough time between the rows to keep each click single; otherwise event 13 could appear.
        down.when += 200;
        object.Click(down);
        EXPECT_EQ(fContexts.Trace(), c.trace);
        // The part is valid only while the event runs. It is back to -1 after each row, including
        // those that ran nothing.
        EXPECT_EQ(object.GetPressedPart(), -1);
    }
    // Button and system are locals while the contexts belong to the fixture, so both pointers are
    // dropped here.
    fContexts.bevel = nullptr;
    gSystem = nullptr;
}

TEST_F(EntryTest, APictureButtonAnimatesAtIdleInTheActiveWindowOnly) {
    RecordHolder button(Active(27, "p"));
    SetBounds(button.record, 10, 10, 60, 60);
    VFormObject_PictureButton picture(nullptr, button.record, 1);
    RecordHolder plain(Active(2, "b"));
    SetBounds(plain.record, 70, 10, 90, 60);
    VFormObject_Control other(nullptr, plain.record, 1);
    // Both objects get their idle call in the active window, and the count of 1 shows that the
    // plain button asked for no animation.
    picture.Idle();
    other.Idle();
    EXPECT_EQ(fContexts.animated, 1);
    fContexts.activeWindow = false;
    picture.Idle();
    EXPECT_EQ(fContexts.animated, 1);
}

TEST_F(EntryTest, AComboBoxGivesItsTypedTextToItsArrayBeforeTheFocusGoes) {
    struct Row {
        uint8_t kind;
        const char* typed;
        const char* trace;
    };
    // The combo box's text goes to its array before it is stored; an empty one does not;
    // other objects have no array to give it to.
    const Row rows[] = {
        {25, "ab", "combo:ab store:ab e20"}, {25, "", ""}, {0, "ab", "store:ab e20"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " " + std::to_string(row.kind));
        // The record begins as kind 0 so that the object gets its own text view to type into; the
        // row's kind is set only after the typing.
        RecordHolder record(Active(0, "t"));
        SetBounds(record.record, 10, 10, 30, 110);
        VFormObject_Control object(nullptr, record.record, 1);
        Focus(object);
        for (const char* c = row.typed; *c; ++c)
            Type(object, uint8_t(*c));
        // The object is edited in its view as a combo box's entry area is.
        RecordAs<ActiveObjectRecord>(record.record)->displayKind = row.kind;
        // The array receives the view's text as Mac characters (as this environment's tables
        // give them).
        VText typed;
        object.GetText(&typed);
        Handle mac = typed.NewHandleCopy(kCharSetMac, false);
        const std::string macText = mac ? std::string(*mac, size_t(GetHandleSize(mac))) : "";
        if (mac) DisposeHandle(mac);
        std::string expected = row.trace;
        // The array is given bytes in the Mac character set, so the "ab" after the six characters
        // of "combo:" is replaced by the converted text. The store step needs no change, as it
        // receives a VString.
        if (expected.rfind("combo:ab", 0) == 0) expected.replace(6, 2, macText);
        fContexts.trace.clear();
        EXPECT_TRUE(object.CanLoseFocus(false));
        EXPECT_EQ(fContexts.Trace(), expected);
        // Put back before detaching, so that the object leaves the page as the kind it was
        // attached as.
        RecordAs<ActiveObjectRecord>(record.record)->displayKind = 0;
        object.DetachFromPage(false);
        // The holder frees the record at the end of the round, and the focus must not go on
        // pointing to it.
        fContexts.focus = nullptr;
    }
}

TEST_F(EntryTest, InListEditModeAFieldsTypedTextWaitsAsItsPendingText) {
    fContexts.table =
        kztest::MakeTableDescriptor({{FieldType::kAlpha, 20, 0}, {FieldType::kText, 0, 0}}, 24);
    NewRecordBuffer(fContexts.table, &fContexts.buffer, nullptr);
    ASSERT_NE(fContexts.buffer, nullptr);
    // One four-byte entry for each of the two fields, zero while nothing is pending. Field n has
    // its entry at (n - 1) * 4, so field 2, used here, has it at byte 4.
    fContexts.perField = NewHandleClear(2 * 4);
    fContexts.listEdit = true;
    FormRecordHandle f = NewFieldRecord();
    RecordHolder record(f);
    RecordAs<FieldRecord>(f)->fieldNumber = 2;
    RecordAs<FieldRecord>(f)->tableNumber = 0;
    RecordAs<FieldRecord>(f)->fontSize = 12;
    SetBounds(f, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, f, 1);
    Focus(object);
    auto pending = [&]() -> std::string {
        uint32_t entry = 0;
        std::memcpy(&entry, *fContexts.perField + 4, sizeof entry);
        Handle h = HandleFromRef(entry);
        return h ? std::string(*h, size_t(GetHandleSize(h))) : "<none>";
    };
    // The pending text is the view's text as Mac characters (as the text this environment's
    // tables give for it); each round's handle replaces the one before.
    auto macText = [&]() {
        VText text;
        object.GetText(&text);
        // The copy belongs to the caller and is disposed of as soon as its bytes are in the
        // string.
        Handle h = text.NewHandleCopy(kCharSetMac, false);
        std::string bytes = h ? std::string(*h, size_t(GetHandleSize(h))) : "<none>";
        if (h) DisposeHandle(h);
        return bytes;
    };
    uint32_t previous = 0;
    // The second round types after the first, so its pending text is the whole "abc" and not only
    // the new letter.
    for (const char* typed : {"ab", "c"}) {
        SCOPED_TRACE(typed);
        for (const char* c = typed; *c; ++c)
            Type(object, uint8_t(*c));
        fContexts.trace.clear();
        // Kept without any check or store, the focus may go.
        EXPECT_TRUE(object.CanLoseFocus(false));
        EXPECT_EQ(fContexts.Trace(), "");
        EXPECT_EQ(pending(), macText());
        uint32_t entry = 0;
        std::memcpy(&entry, *fContexts.perField + 4, sizeof entry);
        EXPECT_NE(entry, 0u);
        // A changed reference shows that the second round put a new handle into the entry.
        EXPECT_NE(entry, previous);
        previous = entry;
    }
    EXPECT_EQ(ViewText(object), "abc");
    // The first field's entry was never touched.
    uint32_t first = 0;
    std::memcpy(&first, *fContexts.perField, sizeof first);
    EXPECT_EQ(first, 0u);
    object.DetachFromPage(false);
    fContexts.focus = nullptr;
    uint32_t entry = 0;
    // The entries' memory does not own the texts, so the last pending handle is disposed of before
    // the block that holds its reference.
    std::memcpy(&entry, *fContexts.perField + 4, sizeof entry);
    if (Handle h = HandleFromRef(entry)) DisposeHandle(h);
    DisposeHandle(fContexts.perField);
    DisposeRecordBuffer(fContexts.table, fContexts.buffer);
    DisposeHandle(fContexts.table);
    fContexts.listEdit = false;
    fContexts.table = nullptr;
    fContexts.buffer = nullptr;
}

TEST_F(EntryTest, AClickOnAPictureVariableGoesToThePictureTrackerOnly) {
    VSystem system;
    gSystem = &system;
    const std::vector<uint8_t> picture = {0x00, 0x0A, 0, 0,    0,    0,    0,
                                          8,    0,    8, 0x11, 0x01, 0x00, 0xFF};
    RecordHolder record(Active(0, "p"));
    SetBounds(record.record, 10, 10, 60, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    EventRecord down{};
    down.what = mouseDown;
    down.when = TickCount() + 1000;
    down.where = Point{20, 20};
    // Still undefined: no tracker.
    object.Click(down);
    EXPECT_TRUE(fContexts.trackers.empty());
    SetPicture(object, picture);
    fContexts.trace.clear();
    down.when += 200;
    object.Click(down);
    // Exactly one entry: the ordinary button tracker was not asked as well.
    ASSERT_EQ(fContexts.trackers.size(), 1u);
    EXPECT_EQ(fContexts.trackers[0], FormTracker::kPictureClick);
    // No action and no click event for kind 0.
    EXPECT_EQ(fContexts.Trace(), "");
    gSystem = nullptr;
}

TEST_F(EntryTest, TextCutCopiedAndPastedRoundTripsThroughTheClipboard) {
    RecordHolder record(Active(0, "t"));
    SetBounds(record.record, 10, 10, 30, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    Focus(object);
    for (uint8_t c : {'h', 'e', 'l', 'l', 'o'})
        Type(object, c);
    // Offsets 1 to 3 of "hello" cover "el". Cutting them leaves "hlo", pasting at 3 gives "hloel",
    // and pasting a copy of all that at 0 doubles it.
    object.SetSelectionRange(1, 3);
    fContexts.trace.clear();
    object.Cut();
    EXPECT_EQ(ViewText(object), "hlo");
    // A cut counts as an edit but not as a key, so 45 comes without 17 and 28.
    EXPECT_EQ(fContexts.Trace(), "e45");
    // Either text form is enough, since the test is about the text coming back and not about the
    // form it travels in.
    EXPECT_TRUE(ClipboardHasFlavor(kFlavorMacText) || ClipboardHasFlavor(kFlavorUnicodeText));
    object.SetSelectionRange(3, 3);
    object.Paste();
    EXPECT_EQ(ViewText(object), "hloel");
    object.SelectAll();
    object.Copy();
    object.SetSelectionRange(0, 0);
    object.Paste();
    EXPECT_EQ(ViewText(object), "hloelhloel");
    object.DetachFromPage(false);
}

// A picture variable's picture, copied onto the clipboard: with a trailer the trailer stays
// behind, without one every byte goes.
TEST_F(EntryTest, APictureIsCopiedWithoutItsTrailerButAPictureWithoutOneKeepsAllItsBytes) {
    // A picture's bytes end with its end opcode 0x00FF; a trailer adds a point and a mode.
    const std::vector<uint8_t> picture = {0x00, 0x0A, 0, 0,    0,    0,    0,
                                          8,    0,    8, 0x11, 0x01, 0x00, 0xFF};
    const std::vector<uint8_t> trailer = {0, 4, 0, 5, 0, 1};
    // With the trailer 20 bytes go in and 14 come out; without it 14 go in and 14 come out. The
    // second row would fail if six bytes were always cut off the end.
    const struct {
        bool withTrailer;
        size_t expected;
    } cases[] = {{true, picture.size()}, {false, picture.size()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withTrailer);
        std::vector<uint8_t> bytes = picture;
        if (c.withTrailer) bytes.insert(bytes.end(), trailer.begin(), trailer.end());
        RecordHolder record(Active(0, "p"));
        SetBounds(record.record, 10, 10, 60, 110);
        VFormObject_Control object(nullptr, record.record, 1);
        SetPicture(object, bytes);
        // Emptied in each round, so that the picture found below comes from this round's copy.
        ClearClipboard();
        object.Copy();
        ASSERT_TRUE(ClipboardHasFlavor(kFlavorPicture));
        Handle out = NewHandle(0);
        EXPECT_EQ(GetClipboardFlavorData(out, kFlavorPicture), int32_t(c.expected));
        ASSERT_EQ(GetHandleSize(out), Size(c.expected));
        EXPECT_EQ(std::memcmp(*out, picture.data(), c.expected), 0);
        DisposeHandle(out);
    }
}

TEST_F(EntryTest, APastedPictureBecomesAPictureVariablesValueAndSendsTheDataChange) {
    const std::vector<uint8_t> picture = {0x00, 0x0A, 0, 0,    0,    0,    0,
                                          8,    0,    8, 0x11, 0x01, 0x00, 0xFF};
    // The old picture has as many bytes as the new one, so only the comparison of contents tells
    // whether the paste replaced it.
    const std::vector<uint8_t> before = {0x00, 0x0A, 0, 0,    0,    0,    0,
                                         4,    0,    4, 0x11, 0x01, 0x00, 0xFF};
    RecordHolder record(Active(0, "p"));
    SetBounds(record.record, 10, 10, 60, 110);
    VFormObject_Control object(nullptr, record.record, 1);
    SetPicture(object, before);
    ClearClipboard();
    ASSERT_EQ(PutClipboardFlavor(int32_t(picture.size()), kFlavorPicture,
                                 const_cast<uint8_t*>(picture.data())),
              noErr);
    fContexts.trace.clear();
    object.Paste();
    ValueCell now{};
    ASSERT_TRUE(object.GetValue(&now, nullptr, false));
    ASSERT_EQ(int32_t(now.fType), 10);
    Handle value = now.uValue.fPicture.fHandle.get();
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(GetHandleSize(value), Size(picture.size()));
    EXPECT_EQ(std::memcmp(*value, picture.data(), picture.size()), 0);
    EXPECT_TRUE(object.IsModified());
    // The new value is announced first with 20 and the edit with 45 after it.
    EXPECT_EQ("e20 e45", fContexts.Trace());
    // A text variable keeps its value: the picture is not its kind.
    RecordHolder textRecord(Active(0, "t"));
    SetBounds(textRecord.record, 70, 10, 90, 110);
    VFormObject_Control text(nullptr, textRecord.record, 1);
    fContexts.trace.clear();
    text.Paste();
    EXPECT_NE(int32_t(text.GetValueKind()), 10);
    // The edit event is sent even though nothing was pasted; what is missing is the data change
    // event 20.
    EXPECT_EQ("e45", fContexts.Trace());
}

// An object that speaks the language of a given manager.
class LanguageControl : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
    // Swaps the manager the object holds: the reference to the old one is given up and one is
    // taken on the new, so the caller's own reference is untouched. The manager must not be null.
    void UseManager(VIntlMgr* manager) {
        if (fIntlMgr) fIntlMgr->Release();
        manager->Retain();
        fIntlMgr = manager;
    }
};

class TwoByteEntryTest : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        // The port and device are saved before the offscreen world replaces them, so that TearDown
        // can put them back.
        GetGWorld(&fSavedPort, &fSavedDevice);
        const Rect bounds{0, 0, 200, 200};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
    }
    void TearDown() override {
        DisposeSharedTextEngines();
        // The saved port has to be current again before the world is disposed of, or drawing would
        // still be directed at a world that is gone.
        SetGWorld(fSavedPort, fSavedDevice);
        if (fWorld) DisposeGWorld(fWorld);
        // The script setting outlives the test, so it is switched off again for those that follow.
        kzplat::SetTwoByteScript(false);
        CharsetTest::TearDown();
    }
    EntryContexts fContexts;
    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

// 0x88 0x9F is one two-byte character: the text "a", that character, "b" is three characters
// over four bytes.
TEST_F(TwoByteEntryTest, ByteOffsetsSelectWholeCharactersAndAStartInsideOneSnapsToItsStart) {
    kzplat::SetTwoByteScript(true);
    VIntlMgr* japanese =
        Manager(ConverterFromImage(1, kzcharset::LoadHexFixture("ucvt-kind2.hex")), 1041);
    ASSERT_NE(japanese, nullptr);
    gDefaultIntlMgr = japanese;
    RecordHolder record(Active(0, "t"));
    SetBounds(record.record, 10, 10, 30, 110);
    LanguageControl object(nullptr, record.record, 1);
    object.AttachToPage(false);
    ASSERT_NE(object.GetTextView(), nullptr);
    // Byte offsets can be turned into characters only with the language in which 0x88 0x9F is one
    // character, so the manager is set before the first selection.
    object.UseManager(japanese);
    // U+4E9C is the character 0x88 0x9F of the language.
    const UniChar units[] = {'a', 0x4E9C, 'b', 0};
    VText text;
    text.FromUniCString(units);
    object.GetTextView()->SetText(text, false);
    VText shown;
    // The offsets below assume three characters in the view; if the text had arrived in another
    // form, they would mean something else.
    ASSERT_EQ(object.GetTextView()->GetText(shown, 0, -1), 3);
    // In bytes, "a" is 0, the two-byte character 1 and 2, and "b" 3, so the byte positions 0, 1, 3
    // and 4 match the character positions 0 to 3. An empty range at 2, inside the character, stays
    // empty and moves to 1.
    const struct {
        int32_t start, end;
        int32_t selStart, selEnd;
    } cases[] = {
        {1, 3, 1, 2}, // around the two-byte character: exactly it
        {2, 3, 1, 2}, // a start between its two bytes moves to its start
        {0, 4, 0, 3}, {3, 4, 2, 3}, {0, 9, 0, 3}, // one past the text is its end
        {2, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        object.SetSelectionRange(c.start, c.end);
        // Started at -1, which no row expects, so that values left unwritten would fail.
        int32_t start = -1, end = -1;
        object.GetTextView()->GetSelection(&start, &end);
        EXPECT_EQ(start, c.selStart);
        EXPECT_EQ(end, c.selEnd);
    }
    object.DetachFromPage(false);
}

} // namespace
