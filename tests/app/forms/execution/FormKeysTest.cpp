// Keys typed into a running record form through its event handler: a compiled two-field form
// opened in a record form context on a real window, its page's objects with their text views,
// keys sent as key-down events (the text views read them as the application's current event),
// and the form method recording the key events it hears (17 before a key, 28 after it, 45 after
// an edit, 4 the click event of an accepted or cancelled entry).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormEntryFixture.h"
#include "FormPageTestSupport.h"
#include "PascalStrings.h"
#include "TextViewTestWorld.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormKeys.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "language/MethodContext.h"
#include "language/VariableTables.h"
#include "shell/globals/AppSettings.h"
#include "shell/windows/WindowTable.h"
#include "storage/Tables.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VFrameTextEdit.h"
#include "textedit/VTextEngine.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ValueCell.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/PortHelpers.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"

namespace kztest {
namespace {

using formobjects::ViewText;

// The form method hears events 4, 17, 28 and 45.
const char* const kTwoFieldForm =
    "form formObjectName=\"Entry\" eventMask=0x10020010,0x00002000\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vFirst\" variableName=\"vFirst\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=50,20,70,200 name=\"vSecond\" variableName=\"vSecond\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n";

// The same two fields, a third one tall enough for several lines, and the default button
// (standard action 2, accept).
const char* const kNotesForm =
    "form formObjectName=\"Entry\" eventMask=0x10020010,0x00002000\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vFirst\" variableName=\"vFirst\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=50,20,70,200 name=\"vSecond\" variableName=\"vSecond\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=80,20,160,200 name=\"vNotes\" variableName=\"vNotes\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=260,310,280,390 name=\"bOK\" variableName=\"bOK\" fontSize=12 "
    "displayKind=28 displayOption=2 themeLook=5 formatText=\"OK\"\n";

constexpr uint8_t kCharEnter = 3;
constexpr uint8_t kCharTab = 9;
constexpr uint8_t kCharReturn = 13;

// The help system of the tests: it notes every key it hears and takes the function keys alone.
struct RecordingHelp final : IFormHelpKeys {
    bool TakeHelpKey(uint8_t c) override {
        heard.push_back(int(c));
        return c == kFunctionKeyCharacter;
    }
    std::vector<int> heard;
};

class FormKeysTest : public FormEntryFixture {
protected:
    const char* FormText() const override { return kTwoFieldForm; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormEntryFixture::SetUp());
        // The form method records the events; a key the test names is replaced in event 17.
        fOnLine = [this](const MethodContext& method) {
            if (method.eventCode == 17 && fReplaceKey >= 0)
                FormObjectContexts().SetEntryKey(fContext, fReplaceKey);
        };
    }
    // Opens the form for entry, with its objects attached and the focus in the first field.
    void OpenForEntry() {
        Open();
        // As the first null event does: the view takes the window's form area.
        AdaptToWindowSize(fContext, true, false);
        fContext->enterable = 1;
        for (VFormObject_Control* object : Objects())
            if (!object->GetTextView()) object->AttachToPage(false);
        if (!fContext->focusObject) {
            ASSERT_TRUE(FormContextSetFocusObject(fContext, Objects().at(0), kFocusByEntryOrder));
        }
        ASSERT_EQ(0, FocusedIndex());
        fTrace.clear();
    }
    // Letters with the virtual key codes of the US keyboard layout, through which the text
    // views translate typed keys.
    static uint32_t KeyCodeOf(char c) {
        switch (c) {
        case 'a':
            return 0;
        case 'b':
            return 11;
        case 'c':
            return 8;
        case 'd':
            return 2;
        case 'e':
            return 14;
        case 'k':
            return 40;
        case 'q':
            return 12;
        case 'x':
            return 7;
        case 'y':
            return 16;
        default:
            return 0xFF;
        }
    }
    void Type(const std::string& keys) {
        for (char c : keys)
            Key(uint8_t(c), 0, KeyCodeOf(c));
    }
    // The events the form method heard, as "17 28 45 ...".
    std::string Events() const {
        std::string s;
        for (const std::string& line : fTrace) {
            const auto at = line.find(" event ");
            if (at == std::string::npos) continue;
            s += (s.empty() ? "" : " ") + line.substr(at + 7);
        }
        return s;
    }
    static std::string VariableText(const char* name) {
        ValueCell cell{};
        if (!GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell)) return "<none>";
        if (cell.fType != ValueKind::kText || !cell.uValue.fText.fHandle) return "<not text>";
        Handle h = cell.uValue.fText.fHandle;
        return std::string(*h, size_t(cell.uValue.fText.fSize));
    }

    int32_t fReplaceKey = -1;
};

TEST_F(FormKeysTest, TypedKeysGoToTheFocusedFieldAndTabTakesTheFocusOn) {
    OpenForEntry();
    const auto objects = Objects();
    ASSERT_EQ(2u, objects.size());
    Type("abc");
    EXPECT_EQ("17 28 45 17 28 45 17 28 45", Events());
    EXPECT_EQ("abc", ViewText(objects[0]));
    EXPECT_TRUE(objects[0]->IsModified());
    // Tab is the form's: the field does not hear it, its entry is stored as it leaves.
    fTrace.clear();
    Key(kCharTab);
    EXPECT_EQ("", Events());
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_EQ("abc", VariableText("vFirst"));
    Type("de");
    EXPECT_EQ("abc", ViewText(objects[0]));
    EXPECT_EQ("de", ViewText(objects[1]));
    // Tab from the last field wraps to the first; Shift-Tab goes back.
    Key(kCharTab);
    EXPECT_EQ(0, FocusedIndex());
    EXPECT_EQ("de", VariableText("vSecond"));
    Key(kCharTab, shiftKey);
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_EQ(1, fContext->menuStatesDirty);
}

TEST_F(FormKeysTest, NavigationKeysSendTheKeyEventsButNoEditAndLeaveTheFieldUnmodified) {
    OpenForEntry();
    VFormObject_Control* first = Objects().at(0);
    struct Case {
        const char* name;
        uint8_t character;
    };
    const Case cases[] = {{"left", 28}, {"right", 29},   {"up", 30}, {"down", 31},
                          {"home", 1},  {"page up", 11}, {"end", 4}, {"page down", 12}};
    for (const Case& c : cases) {
        fTrace.clear();
        Key(c.character);
        EXPECT_EQ("17 28", Events()) << c.name;
        EXPECT_FALSE(first->IsModified()) << c.name;
        EXPECT_EQ(0, FocusedIndex()) << c.name;
    }
}

TEST_F(FormKeysTest, AKeyTheMethodReplacesByZeroIsNotTypedYetMarksTheField) {
    OpenForEntry();
    VFormObject_Control* first = Objects().at(0);
    fReplaceKey = 0;
    Key('q', 0, 12);
    EXPECT_EQ("17", Events());
    EXPECT_EQ("", ViewText(first));
    EXPECT_TRUE(first->IsModified());
    // Replaced by another key, the other key is typed.
    fReplaceKey = 'Z';
    fTrace.clear();
    Key('q', 0, 12);
    EXPECT_EQ("Z", ViewText(first));
    EXPECT_EQ("17 28 45", Events());
}

TEST_F(FormKeysTest, EnterAndReturnMoveTheFocusUntyped) {
    OpenForEntry();
    const auto objects = Objects();
    Key(kCharEnter);
    EXPECT_EQ(1, FocusedIndex());
    Key(kCharReturn);
    EXPECT_EQ(0, FocusedIndex());
    EXPECT_EQ("", Events());
    EXPECT_EQ("", ViewText(objects[0]));
    EXPECT_EQ("", ViewText(objects[1]));
}

TEST_F(FormKeysTest, CommandKeysGoToTheMenuBarAndAreNotTyped) {
    OpenForEntry();
    Key('q', cmdKey);
    EXPECT_EQ("", ViewText(Objects().at(0)));
    EXPECT_EQ("", Events());
}

TEST_F(FormKeysTest, TheApplicationsAcceptAndCancelKeysEndTheEntry) {
    struct Case {
        const char* name;
        int32_t word;
        bool cancelled;
        uint8_t action;
    };
    const Case cases[] = {{"accept", kSettingsWordAcceptKey, false, 2},
                          {"cancel", kSettingsWordThirdKey, true, 1}};
    OpenForEntry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAppSettingsWord(kSettingsWordAcceptKey, 0);
        SetAppSettingsWord(kSettingsWordThirdKey, 0);
        SetAppSettingsWord(c.word, int16_t(uint16_t(40) << 8 | 'k'));
        SetAppSettingsWord(c.word + 1, int16_t(cmdKey));
        fContext->entryDone = 0;
        fContext->entryCancelled = 0;
        fTrace.clear();
        Key('k', cmdKey, 40);
        EXPECT_EQ(1, fContext->entryDone);
        EXPECT_EQ(c.cancelled ? 1 : 0, fContext->entryCancelled);
        EXPECT_EQ(c.action, fContext->action);
        EXPECT_EQ("4", Events());
        // Without Command it is a typed key. The accept key left the field with its entry
        // checked: the focus goes back to it first.
        fContext->entryDone = 0;
        ASSERT_TRUE(FormContextSetFocusObject(fContext, Objects().at(0), kFocusByEntryOrder));
        fTrace.clear();
        Key('k', 0, 40);
        EXPECT_EQ(0, fContext->entryDone);
        EXPECT_EQ("17 28 45", Events());
    }
}

TEST_F(FormKeysTest, AMethodsRejectionKeepsTheEntryOpen) {
    OpenForEntry();
    SetAppSettingsWord(kSettingsWordAcceptKey, int16_t(uint16_t(40) << 8 | 'k'));
    SetAppSettingsWord(kSettingsWordAcceptKey + 1, int16_t(cmdKey));
    fOnLine = [this](const MethodContext& method) {
        if (method.eventCode == 4) fContext->entryRejected = 1;
    };
    Key('k', cmdKey, 40);
    EXPECT_EQ("4", Events());
    EXPECT_EQ(0, fContext->entryDone);
}

TEST_F(FormKeysTest, ANotEnterableFormTypesNothing) {
    OpenForEntry();
    fContext->enterable = 0;
    Type("ab");
    Key(kCharTab);
    EXPECT_EQ("", ViewText(Objects().at(0)));
    EXPECT_EQ(0, FocusedIndex());
    EXPECT_EQ("", Events());
}

// The two fields after typing "abc", Tab and "de": the second field has the focus and both
// texts show (box glyphs, the same on every machine).
TEST_F(FormKeysTest, TheTwoFieldFormAfterTypingAbcTabAndDe) {
    OpenForEntry();
    // The form's content takes the whole window, as a resized form window's does.
    AdaptToWindowSize(fContext, true, false);
    Type("abc");
    Key(kCharTab);
    Type("de");
    ASSERT_EQ(1, FocusedIndex());

    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    const Rect all{0, 0, 300, 400};
    EraseRect(&all);
    fContext->Draw(nullptr);

    // Hand-worked: the 12-point box glyphs are 7 pixels wide with a pixel between them, 12
    // high, from the fields' top left corner (20, 20) and (50, 20). The first field shows three
    // boxes and no caret; the second two boxes and the caret after them, one pixel past the
    // second box and taller than the boxes.
    for (int16_t h : {20, 26, 28, 34, 36, 42}) {
        EXPECT_EQ(0x000000u, kzplat::PortPixel(port, h, 25)) << h;
        EXPECT_EQ(0x000000u, kzplat::PortPixel(port, h, 20)) << h;
    }
    for (int16_t h : {23, 31, 39, 44, 50, 120})
        EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(port, h, 25)) << h;
    for (int16_t h = 20; h < 60; ++h)
        EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(port, h, 33)) << h;
    for (int16_t h : {20, 26, 28, 34})
        EXPECT_EQ(0x000000u, kzplat::PortPixel(port, h, 55)) << h;
    EXPECT_EQ(0x000000u, kzplat::PortPixel(port, 36, 62));
    EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(port, 42, 55));
    EXPECT_EQ(0xFFFFFFu, kzplat::PortPixel(port, 20, 62));
    // The window's background beside and below the fields.
    EXPECT_EQ(kzplat::PortPixel(port, 300, 150), kzplat::PortPixel(port, 210, 30));

    TempFolder temp("kzformkeys");
    const std::string path = temp.Path("form_two_fields_typed.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        WriteFileBytes(std::string(out) + "/form_two_fields_typed.png", ReadFileBytes(path));
    EXPECT_EQ(ReadFileBytes(path),
              ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/forms/form_two_fields_typed.png"));
}

TEST_F(FormKeysTest, AChangedValueIsShownAgainOnceAndTheFocusedTextKeepsItsCaret) {
    OpenForEntry();
    const auto objects = Objects();
    // Nothing changed: nothing is refreshed.
    objects[1]->RefreshDynamicContent(false);
    EXPECT_FALSE(objects[1]->RefreshDynamicContent(false));
    SetTextVariable("vSecond", "hello");
    EXPECT_TRUE(objects[1]->RefreshDynamicContent(false));
    EXPECT_EQ("hello", ViewText(objects[1]));
    EXPECT_FALSE(objects[1]->RefreshDynamicContent(false));
    // The focused field was empty: its new text gets the caret at its end, and typing goes on
    // after it.
    SetTextVariable("vFirst", "abc");
    EXPECT_TRUE(objects[0]->RefreshDynamicContent(false));
    EXPECT_EQ("abc", ViewText(objects[0]));
    int32_t start = -1, end = -1;
    objects[0]->GetTextView()->GetSelection(&start, &end);
    EXPECT_EQ(3, start);
    EXPECT_EQ(3, end);
    Type("d");
    EXPECT_EQ("abcd", ViewText(objects[0]));
    // All of the old text selected: the new one is selected whole.
    objects[0]->SelectAll();
    SetTextVariable("vFirst", "wxyz");
    EXPECT_TRUE(objects[0]->RefreshDynamicContent(false));
    objects[0]->GetTextView()->GetSelection(&start, &end);
    EXPECT_EQ(0, start);
    EXPECT_EQ(4, end);
}

class FormKeysNotesTest : public FormKeysTest {
protected:
    const char* FormText() const override { return kNotesForm; }
};

TEST_F(FormKeysNotesTest, AMultiLineFieldKeepsReturnAndASingleLineOnePressesTheDefaultButton) {
    OpenForEntry();
    const auto objects = Objects();
    ASSERT_EQ(4u, objects.size());
    VFrameTextEdit* notes = objects[2]->GetTextView();
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(0u, notes->GetOption(kTextEditMultiLine));
    // Command-Return never presses the default button.
    Key(kCharReturn, cmdKey);
    EXPECT_EQ(0, fContext->entryDone);
    ASSERT_TRUE(FormContextSetFocusObject(fContext, objects[2], kFocusByEntryOrder));
    ASSERT_EQ(2, FocusedIndex());
    fTrace.clear();
    Key('x', 0, 7);
    Key(kCharReturn);
    Key('y', 0, 16);
    EXPECT_EQ(2, FocusedIndex());
    EXPECT_EQ(0, fContext->entryDone);
    EXPECT_EQ("17 28 45 17 28 45 17 28 45", Events());
    const std::string text = ViewText(objects[2]);
    ASSERT_EQ(3u, text.size()) << text;
    EXPECT_EQ('x', text[0]);
    EXPECT_TRUE(text[1] == '\r' || text[1] == '\n');
    EXPECT_EQ('y', text[2]);
    // Back in a single-line field, Return presses the default button: the entry is accepted.
    ASSERT_TRUE(FormContextSetFocusObject(fContext, objects[0], kFocusByEntryOrder));
    Key(kCharReturn);
    EXPECT_EQ(1, fContext->entryDone);
    EXPECT_EQ(0, fContext->entryCancelled);
    EXPECT_EQ(2, fContext->action);
}

TEST_F(FormKeysNotesTest, PlainEnterInAMultiLineFieldStillPressesTheDefaultButton) {
    OpenForEntry();
    const auto objects = Objects();
    ASSERT_TRUE(FormContextSetFocusObject(fContext, objects[2], kFocusByEntryOrder));
    fTrace.clear();
    // Plain Enter in a multi-line text still finds the default button first.
    Key(kCharEnter);
    EXPECT_EQ(1, fContext->entryDone);
}

// Where the form's keys go, by the focused field and the key: Return is typed into a multi-line
// field and presses the default button from a single-line one; Enter presses it from either;
// Command-Return never does and is not typed; F1 goes to help alone.
TEST_F(FormKeysNotesTest, TheKeyRoutes) {
    RecordingHelp help;
    struct Row {
        const char* name;
        int focus; // 0 single-line, 2 multi-line
        uint8_t key;
        uint16_t modifiers;
        uint32_t keyCode;
        bool accepted;
        bool typed;
        std::vector<int> heard;
    };
    const Row rows[] = {
        {"multi-line Return", 2, kCharReturn, 0, 0xFF, false, true, {kCharReturn}},
        {"multi-line Enter", 2, kCharEnter, 0, 0xFF, true, false, {kCharEnter}},
        {"multi-line Command-Return", 2, kCharReturn, cmdKey, 0xFF, false, false, {kCharReturn}},
        {"single-line Return", 0, kCharReturn, 0, 0xFF, true, false, {kCharReturn}},
        {"single-line Enter", 0, kCharEnter, 0, 0xFF, true, false, {kCharEnter}},
        {"single-line Command-Return", 0, kCharReturn, cmdKey, 0xFF, false, false, {kCharReturn}},
        {"F1", 2, kFunctionKeyCharacter, 0, kHelpFunctionKeyCode, false, false, {16}},
    };
    OpenForEntry();
    SetFormHelpKeys(&help);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VFormObject_Control* focused = Objects().at(size_t(row.focus));
        ASSERT_TRUE(FormContextSetFocusObject(fContext, focused, kFocusByEntryOrder));
        focused->SelectAll();
        focused->Clear();
        fContext->entryDone = 0;
        fContext->entryCancelled = 0;
        fContext->action = 0;
        help.heard.clear();
        Key(row.key, row.modifiers, row.keyCode);
        EXPECT_EQ(row.heard, help.heard);
        EXPECT_EQ(row.accepted ? 1 : 0, fContext->entryDone);
        EXPECT_EQ(0, fContext->entryCancelled);
        EXPECT_EQ(row.accepted ? 2 : 0, fContext->action);
        const std::string text = ViewText(focused);
        if (row.typed) {
            ASSERT_EQ(1u, text.size());
            EXPECT_TRUE(text[0] == '\r' || text[0] == '\n');
        } else {
            EXPECT_EQ("", text);
        }
    }
    fContext->entryDone = 0;
    fContext->action = 0;
    SetFormHelpKeys(nullptr);
}

// Three radio buttons of one group (by their names' first letter) and one of another.
const char* const kRadioForm =
    "form formObjectName=\"Entry\"\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,38,120 name=\"rSmall\" variableName=\"rSmall\" displayKind=3 "
    "focusable=1 keyboardFocusable=1 formatText=\"Small\"\n"
    "variable bounds=40,20,58,120 name=\"rMedium\" variableName=\"rMedium\" displayKind=3 "
    "focusable=1 keyboardFocusable=1 formatText=\"Medium\"\n"
    "variable bounds=60,20,78,120 name=\"sOther\" variableName=\"sOther\" displayKind=3 "
    "focusable=1 keyboardFocusable=1 formatText=\"Other\"\n"
    "variable bounds=80,20,98,120 name=\"rLarge\" variableName=\"rLarge\" displayKind=3 "
    "focusable=1 keyboardFocusable=1 formatText=\"Large\"\n";

class FormKeysRadioTest : public FormKeysTest {
protected:
    const char* FormText() const override { return kRadioForm; }
};

TEST_F(FormKeysRadioTest, ArrowKeysStepThroughTheRadioGroupAndSpacePresses) {
    OpenForEntry();
    const auto objects = Objects();
    ASSERT_EQ(4u, objects.size());
    ASSERT_TRUE(FormContextSetFocusObject(fContext, objects[1], kFocusByEntryOrder));
    // rSmall 0, rMedium 1, sOther 2 (another group), rLarge 3.
    struct Case {
        uint8_t key;
        int focused;
    };
    const Case steps[] = {{29, 3}, {31, 0}, {28, 3}, {30, 1}, {28, 0}, {30, 3}, {'x', 3}};
    for (const Case& step : steps) {
        Key(step.key);
        EXPECT_EQ(step.focused, FocusedIndex()) << int(step.key);
    }
    Key(' ');
    EXPECT_EQ(1, objects[3]->GetValueAsLong());
    EXPECT_EQ(0, objects[0]->GetValueAsLong());
    Key(29);
    Key(' ');
    EXPECT_EQ(1, objects[0]->GetValueAsLong());
    EXPECT_EQ(0, objects[3]->GetValueAsLong());
}

// A field, a plug-in area between two fields, and another field.
const char* const kAreaForm =
    "form formObjectName=\"Entry\" eventMask=0x10020010,0x00002000\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vFirst\" variableName=\"vFirst\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=50,20,90,200 name=\"aArea\" variableName=\"aArea\" displayKind=11 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=100,20,120,200 name=\"vSecond\" variableName=\"vSecond\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n";

// A plug-in area that answers keys as told, may refuse to be left, and records its events.
class ScriptedArea final : public VFormObject_Plugin {
public:
    using VFormObject_Plugin::VFormObject_Plugin;
    int32_t AreaKeyReply(const EventRecord&) override {
        ++keys;
        return reply;
    }
    bool CanLoseFocus(bool) override { return !holds; }
    bool CanTakeFocus(int32_t) override { return true; }
    void ReceiveAreaEvent(int32_t event, int32_t value) override {
        events.push_back(std::to_string(event) + ":" + std::to_string(value));
    }
    int32_t reply = kAreaKeyNotTaken;
    bool holds = false;
    int keys = 0;
    std::vector<std::string> events;
};

// Keys into a form whose focused object is a plug-in area: the area's runtime object is
// replaced by a scripted one for the test and put back after.
class FormKeysAreaTest : public FormKeysTest {
protected:
    const char* FormText() const override { return kAreaForm; }
    void OpenWithArea() {
        Open();
        AdaptToWindowSize(fContext, true, false);
        fContext->enterable = 1;
        for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            if (dynamic_cast<VFormObject_Plugin*>(FromRef32As<VFormObject>((*r)->runtimeObject)))
                fAreaRecord = r;
        ASSERT_NE(fAreaRecord, nullptr);
        fOriginal = (*fAreaRecord)->runtimeObject;
        fArea = new ScriptedArea(fContext, fAreaRecord, 1);
        (*fAreaRecord)->runtimeObject = ToRef32(static_cast<VFormObject*>(fArea));
        for (VFormObject_Control* object : Objects())
            if (!object->GetTextView()) object->AttachToPage(false);
        fTrace.clear();
    }
    void TearDown() override {
        if (fAreaRecord) {
            if (fContext && fContext->focusObject == fAreaRecord) fContext->focusObject = nullptr;
            (*fAreaRecord)->runtimeObject = fOriginal;
            delete fArea;
        }
        FormKeysTest::TearDown();
    }
    // The page's objects in order, the area among them.
    int FocusedPosition() const {
        int i = 0;
        for (FormRecordHandle r = fContext->GetPageObjects(); r;
             r = FormRecordFromRef((*r)->next), ++i)
            if (r == fContext->focusObject) return i;
        return -1;
    }
    FormRecordHandle fAreaRecord = nullptr;
    uint32_t fOriginal = 0;
    ScriptedArea* fArea = nullptr;
};

// The replies of a focused plug-in area: 110 and 111 make the key a Tab (forward, backward),
// 112 leaves the key to the form, any other means the area took it.
TEST_F(FormKeysAreaTest, TheAreasRepliesRouteTheKey) {
    struct Row {
        const char* name;
        uint8_t key;
        int32_t reply;
        int focused; // 0 vFirst, 1 the area, 2 vSecond
    };
    const Row rows[] = {
        {"Tab as Tab", kCharTab, kAreaKeyAsTab, 2},
        {"a letter as Tab", 'x', kAreaKeyAsTab, 2},
        {"a letter as Shift-Tab", 'x', kAreaKeyAsShiftTab, 0},
        {"Tab left to the form", kCharTab, kAreaKeyNotTaken, 2},
        {"a letter left to the form", 'x', kAreaKeyNotTaken, 1},
        {"Tab taken by the area", kCharTab, 0, 1},
    };
    OpenWithArea();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fContext->focusObject = fAreaRecord;
        fArea->reply = row.reply;
        fArea->keys = 0;
        Key(row.key, 0, KeyCodeOf(char(row.key)));
        EXPECT_EQ(1, fArea->keys);
        EXPECT_EQ(row.focused, FocusedPosition());
        EXPECT_EQ("", ViewText(Objects().at(0)));
        EXPECT_EQ("", ViewText(Objects().at(1)));
    }
}

// The accept key while the focused object refuses to be left keeps the entry open, and form
// event 4 does not run.
TEST_F(FormKeysAreaTest, TheAcceptKeyOnAnObjectThatRefusesToBeLeftKeepsTheEntryOpen) {
    OpenWithArea();
    SetAppSettingsWord(kSettingsWordAcceptKey, int16_t(uint16_t(40) << 8 | 'k'));
    SetAppSettingsWord(kSettingsWordAcceptKey + 1, int16_t(cmdKey));
    fContext->focusObject = fAreaRecord;
    fArea->holds = true;
    Key('k', cmdKey, 40);
    EXPECT_EQ(0, fContext->entryDone);
    EXPECT_EQ("", Events());
    fArea->holds = false;
    Key('k', cmdKey, 40);
    EXPECT_EQ(1, fContext->entryDone);
    EXPECT_EQ("4", Events());
}

// Saving the record tells every plug-in area, with the entry's cancelled flag.
TEST_F(FormKeysAreaTest, SavingTheRecordTellsThePluginAreas) {
    OpenWithArea();
    // Without a state of the form's table nobody hears it.
    Send(FormMessage::SaveRecordNotice);
    EXPECT_TRUE(fArea->events.empty());
    const int16_t table = 1;
    Handle descriptor = fContext->GetTable();
    const Size size = GetHandleSize(descriptor);
    if (size < kTableDescriptorHeaderSize) {
        SetHandleSize(descriptor, kTableDescriptorHeaderSize);
        std::memset(*descriptor + size, 0, size_t(kTableDescriptorHeaderSize - size));
    }
    SetDescriptorTableNumber(descriptor, table);
    ASSERT_EQ(table, DescriptorTableNumber(descriptor));
    auto* state = reinterpret_cast<ProcessTableState*>(NewPtrClear(sizeof(ProcessTableState)));
    ASSERT_NE(state, nullptr);
    fStates[table - 1].set(state);
    ASSERT_EQ(state, GetCurrentTableState(table));
    fContext->entryCancelled = 1;
    NotifySaveRecord(fContext);
    EXPECT_EQ(1u, fArea->events.size());
    fContext->entryCancelled = 0;
    Send(FormMessage::SaveRecordNotice);
    fStates[table - 1].set(nullptr);
    DisposePtr(reinterpret_cast<Ptr>(state));
    SetDescriptorTableNumber(fContext->GetTable(), 0);
    EXPECT_EQ((std::vector<std::string>{"70:1", "70:0"}), fArea->events);
}

// The help system hears every key of a form first (F1 as 16, another function key as 0); a
// key it takes goes nowhere else. A dialog's keys never reach it.
TEST_F(FormKeysTest, HelpHearsTheKeysFirstExceptInADialog) {
    RecordingHelp help;
    struct Row {
        const char* name;
        bool dialog;
        uint8_t key;
        uint32_t keyCode;
        std::vector<int> heard;
        std::string typed;
    };
    const Row rows[] = {
        {"F1 while a field is edited",
         false,
         kFunctionKeyCharacter,
         kHelpFunctionKeyCode,
         {16},
         ""},
        {"another function key", false, kFunctionKeyCharacter, 120, {0}, "\x10"},
        {"a letter", false, 'a', 0, {'a'}, "a"},
        {"F1 in a dialog", true, kFunctionKeyCharacter, kHelpFunctionKeyCode, {}, "\x10"},
    };
    OpenForEntry();
    SetFormHelpKeys(&help);
    uint8_t dialog[1024] = {};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        help.heard.clear();
        fContext->dialogRecord = row.dialog ? reinterpret_cast<DialKzRecord*>(dialog) : nullptr;
        fContext->menuStatesDirty = 0;
        Key(row.key, 0, row.keyCode);
        fContext->dialogRecord = nullptr;
        EXPECT_EQ(row.heard, help.heard);
        EXPECT_EQ(row.typed, ViewText(Objects().at(0)));
        // A key help took leaves the command states as they were.
        const bool taken = !row.heard.empty() && row.heard[0] == kFunctionKeyCharacter;
        EXPECT_EQ(taken ? 0 : 1, fContext->menuStatesDirty);
        if (!row.typed.empty()) Objects().at(0)->SelectAll(), Objects().at(0)->Clear();
    }
    SetFormHelpKeys(nullptr);
}

TEST(FormKeysBadInputTest, NoContextOrNoEventDoesNothing) {
    EXPECT_FALSE(ObjectShortcutKey(nullptr, nullptr));
    FormHandlerState state{nullptr, nullptr};
    HandleKey(state);
    uint8_t set[32];
    GetEntryKeys(nullptr, set);
    EXPECT_NE(0, set[kCharTab >> 3] & (1 << (kCharTab & 7)));
}

} // namespace
} // namespace kztest
