// Typing through an entry filter in a running record form: a compiled two-variable form whose
// first variable carries the digits-only filter of the template "###-####" in its extended
// properties, keys sent as
// key-down events through the form's event handler. The filter is built as the variable takes
// the focus, its template fills the view, refused keys change nothing, the last slot moves the
// focus on, and the entered digits are converted, checked and stored as the focus leaves; a
// refused value shows its alert and keeps the focus.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DialogRecorder.h"
#include "FormEntryFixture.h"
#include "FormPageTestSupport.h"
#include "PascalStrings.h"
#include "TextViewTestWorld.h"
#include "UsKeyCodes.h"
#include "forms/execution/EntryValues.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/VariableTables.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/WindowTable.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/ValueCell.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"

namespace kztest {
namespace {

using formobjects::ViewText;

const char* const kPhoneForm =
    "form formObjectName=\"Entry\" eventMask=0x10020010,0x00002000\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vPhone\" variableName=\"vPhone\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=50,20,70,200 name=\"vNext\" variableName=\"vNext\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n";

constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharTab = 9;
constexpr int32_t kMaximumKindAt = 22;
constexpr uint8_t kNumberLimit = 1;

class FormFilteredEntryTest : public FormEntryFixture {
protected:
    const char* FormText() const override { return kPhoneForm; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormEntryFixture::SetUp());
        SetShellDialogs(&fAlerts);
    }
    void TearDown() override {
        SetShellDialogs(nullptr);
        FormEntryFixture::TearDown();
    }

    // Opens the form for entry with the filter on the first variable (and whatever the test
    // adds to its extended properties), the focus in it.
    void OpenForEntry(void (*more)(Handle extras) = nullptr) {
        Open();
        AdaptToWindowSize(fContext, true, false);
        fContext->enterable = 1;
        for (VFormObject_Control* object : Objects())
            if (!object->GetTextView()) object->AttachToPage(false);
        VFormObject_Control* phone = Objects().at(0);
        phone->SetExtText(PStr("&9###-####"));
        if (more) more(phone->GetExtendedProperties(true));
        // The filter is made as the focus arrives.
        if (fContext->focusObject == phone->GetRecord()) {
            ASSERT_TRUE(FormContextSetFocusObject(fContext, Objects().at(1), kFocusByEntryOrder));
        }
        ASSERT_TRUE(FormContextSetFocusObject(fContext, phone, kFocusByEntryOrder));
        ASSERT_EQ(0, FocusedIndex());
        fAlerts.shown.clear();
    }
    // A key without modifiers; the virtual key code of none unless the test names one.
    void Key(uint8_t c, uint32_t keyCode = 0xFF) { FormEntryFixture::Key(c, 0, keyCode); }
    void Type(const std::string& keys) {
        for (char c : keys)
            Key(uint8_t(c), kztest::UsKeyCodeOf(c));
    }
    int32_t Caret(VFormObject_Control* object) const {
        int32_t start = -1, end = -1;
        object->GetTextView()->GetSelection(&start, &end);
        return start;
    }
    static ValueCell Variable(const char* name) {
        ValueCell cell{};
        cell.fType = ValueKind::kUndefined;
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    static std::string VariableText(const char* name) {
        const ValueCell cell = Variable(name);
        if (cell.fType != ValueKind::kText || !cell.uValue.fText.fHandle) return "<not text>";
        Handle h = cell.uValue.fText.fHandle;
        return std::string(*h, size_t(cell.uValue.fText.fSize));
    }

    DialogRecorder fAlerts;
};

TEST_F(FormFilteredEntryTest, TypedDigitsFillTheTemplateAndTheLastSlotStoresThemAndMovesOn) {
    OpenForEntry();
    VFormObject_Control* phone = Objects().at(0);
    ASSERT_NE(phone->GetEntryFilter(), nullptr);
    EXPECT_EQ("___-____", ViewText(phone));
    EXPECT_EQ(0, Caret(phone));
    Type("55");
    EXPECT_EQ("55_-____", ViewText(phone));
    EXPECT_EQ(2, Caret(phone));
    // A letter is refused in place; the caret stays on its slot.
    Type("x");
    EXPECT_EQ("55_-____", ViewText(phone));
    EXPECT_EQ(2, Caret(phone));
    // The third digit jumps the literal hyphen.
    Type("5");
    EXPECT_EQ("555-____", ViewText(phone));
    EXPECT_EQ(4, Caret(phone));
    // Backspace at the run's start goes back over the hyphen to the last slot of the first run
    // and empties the slot it leaves.
    Key(kCharBackspace);
    EXPECT_EQ("555-____", ViewText(phone));
    EXPECT_EQ(2, Caret(phone));
    Type("5123");
    EXPECT_EQ(0, FocusedIndex());
    EXPECT_TRUE(fAlerts.shown.empty());
    // The last slot completes the template: the entered digits are stored and the focus moves.
    Type("4");
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_EQ("5551234", VariableText("vPhone"));
    EXPECT_TRUE(fAlerts.shown.empty());
    // Without the focus the variable has no filter and shows its value.
    EXPECT_EQ(nullptr, phone->GetEntryFilter());
    EXPECT_EQ("5551234", ViewText(phone));
}

// An object without a text view enters through the classic entry record: the same template,
// the same keys, the same stored value.
TEST_F(FormFilteredEntryTest, AClassicEntryAreaTakesTheSameKeysAndStoresTheSameValue) {
    OpenForEntry();
    VFormObject_Control* phone = Objects().at(0);
    ASSERT_TRUE(FormContextSetFocusObject(fContext, Objects().at(1), kFocusByEntryOrder));
    phone->DetachFromPage(false);
    ASSERT_EQ(nullptr, phone->GetTextView());
    ASSERT_TRUE(FormContextSetFocusObject(fContext, phone, kFocusByEntryOrder));
    VText shown;
    phone->GetText(&shown);
    Str255 text = {0};
    shown.ToPString(text, 255, kCharSetMac);
    EXPECT_EQ("___-____", std::string(reinterpret_cast<char*>(text + 1), text[0]));
    // The letter is refused: the digits stay in their slots and the focus stays.
    Type("55x");
    phone->GetText(&shown);
    shown.ToPString(text, 255, kCharSetMac);
    EXPECT_EQ("55_-____", std::string(reinterpret_cast<char*>(text + 1), text[0]));
    EXPECT_EQ(0, FocusedIndex());
    Type("5");
    Key(kCharBackspace);
    Type("5123");
    EXPECT_EQ(0, FocusedIndex());
    phone->GetText(&shown);
    shown.ToPString(text, 255, kCharSetMac);
    EXPECT_EQ("555-123_", std::string(reinterpret_cast<char*>(text + 1), text[0]));
    Type("4");
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_EQ("5551234", VariableText("vPhone"));
    EXPECT_TRUE(fAlerts.shown.empty());
}

// A date is converted from the text as typed, literals included: the slots alone would be no
// date.
TEST_F(FormFilteredEntryTest, ADateIsConvertedFromTheTextAsTyped) {
    ValueCell date{};
    date.fType = ValueKind::kDate;
    SetVariableValueByName(kVariableScopeProcess, PStr("vPhone"), &date);
    OpenForEntry();
    VFormObject_Control* phone = Objects().at(0);
    phone->SetExtText(PStr("&9##/##/####"));
    ASSERT_TRUE(FormContextSetFocusObject(fContext, Objects().at(1), kFocusByEntryOrder));
    ASSERT_TRUE(FormContextSetFocusObject(fContext, phone, kFocusByEntryOrder));
    Type("05052024");
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_TRUE(fAlerts.shown.empty());
    const ValueCell stored = Variable("vPhone");
    ASSERT_EQ(ValueKind::kDate, stored.fType);
    const int16_t day = stored.uValue.fDate.fDay;
    const int16_t month = stored.uValue.fDate.fMonth;
    const int16_t year = stored.uValue.fDate.fYear;
    EXPECT_EQ(5, day);
    EXPECT_EQ(5, month);
    EXPECT_EQ(2024, year);
}

TEST_F(FormFilteredEntryTest, ARefusedValueShowsItsAlertAndKeepsTheFocus) {
    ValueCell number{};
    number.fType = ValueKind::kLongint;
    number.uValue.fLongint = 7;
    SetVariableValueByName(kVariableScopeProcess, PStr("vPhone"), &number);
    OpenForEntry([](Handle extras) {
        auto* p = reinterpret_cast<uint8_t*>(*extras);
        p[kMaximumKindAt] = kNumberLimit;
        Store64BE(p + kMaximumKindAt + 2, std::bit_cast<uint64_t>(1000000.0));
    });
    VFormObject_Control* phone = Objects().at(0);
    // The value's text fills the first slot.
    EXPECT_EQ("7__-____", ViewText(phone));
    Type("5551234");
    // Above the maximum: the alert names it, the focus stays, the value is kept.
    ASSERT_EQ(1u, fAlerts.shown.size());
    std::string expected = IndexedString(kEntryLimitList, kEntryAboveMaximumItem);
    const auto caret = expected.find('^');
    ASSERT_NE(std::string::npos, caret);
    EXPECT_EQ(expected.substr(0, caret), fAlerts.shown[0].substr(0, caret));
    EXPECT_NE(std::string::npos, fAlerts.shown[0].find("1000000"));
    EXPECT_EQ(0, FocusedIndex());
    const int32_t kept = Variable("vPhone").uValue.fLongint;
    EXPECT_EQ(7, kept);
    EXPECT_EQ("555-1234", ViewText(phone));
    // Tab asks again with the same answer.
    Key(kCharTab);
    EXPECT_EQ(0, FocusedIndex());
    EXPECT_EQ(2u, fAlerts.shown.size());
    // A value inside the limit passes: from the end, the first backspace only goes back onto
    // the last slot, the next ones empty the slots down to the first.
    for (int i = 0; i < 7; ++i)
        Key(kCharBackspace);
    EXPECT_EQ("5__-____", ViewText(phone));
    Key(kCharTab);
    EXPECT_EQ(1, FocusedIndex());
    EXPECT_EQ(2u, fAlerts.shown.size());
    const int32_t stored = Variable("vPhone").uValue.fLongint;
    EXPECT_EQ(5, stored);
}

} // namespace
} // namespace kztest
