// A form page in the middle of data entry, drawn in the theme look and compared with a committed
// PNG (box glyphs, the same picture on every machine): an entry area whose extended properties
// give it the template "###-####", four digits typed into it through the form's key handling
// (the focus ring around it, its sixth slot selected for the next digit), a radio group with
// its second button on, a checked check box, a three-dimensional button and a text field of
// ten lines showing four, whose vertical scroll bar (its text view's own, the field's extended
// properties ask for it) stands at its right with the thumb at the top. A few pixels are worked
// out by hand as well, so a golden taken from faulty drawing cannot pass on its own.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormEntryFixture.h"
#include "FormPageTestSupport.h"
#include "FormRecordTestSupport.h"
#include "PascalStrings.h"
#include "TextViewTestWorld.h"
#include "forms/execution/EntryFilterCore.h"
#include "forms/execution/EntryFilters.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/FieldValues.h"
#include "language/VariableTables.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/StartupValues.h"
#include "shell/windows/WindowTable.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/ValueCell.h"

namespace kztest {
namespace {

using formobjects::ViewText;

const char* const kEntryPageForm =
    "form formObjectName=\"Entry\" look=5\n"
    "page\n"
    "page\n"
    "text bounds=22,16,38,80 text=\"Phone\" fontSize=12\n"
    "variable bounds=20,84,40,200 name=\"vPhone\" variableName=\"vPhone\" fontSize=12 "
    "focusable=1 keyboardFocusable=1 themeVariant=1\n"
    "variable bounds=56,16,74,110 name=\"rSmall\" variableName=\"rSmall\" fontSize=12 "
    "displayKind=3 formatText=\"Small\"\n"
    "variable bounds=78,16,96,110 name=\"rLarge\" variableName=\"rLarge\" fontSize=12 "
    "displayKind=3 formatText=\"Large\"\n"
    "variable bounds=56,130,74,230 name=\"cPaid\" variableName=\"cPaid\" fontSize=12 "
    "displayKind=4 formatText=\"Paid\"\n"
    "variable bounds=110,16,140,110 name=\"bGo\" variableName=\"bGo\" fontSize=12 "
    "displayKind=18 formatText=\"Go;;;0;1;0;8;4;4;1;0;0\"\n"
    "field bounds=160,16,220,200 name=\"fNotes\" fontSize=12 fieldNumber=1 "
    "verticalScrollBar=1\n";

constexpr uint8_t kCharTab = 9;

class FormEntryPageTest : public FormEntryFixture {
protected:
    const char* FormText() const override { return kEntryPageForm; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormEntryFixture::SetUp());
        LoadSeparatorStrings();
    }
    void TearDown() override {
        UnloadCurrentRecord(fStates);
        if (fRecord) fRecord->tableStates = nullptr;
        FormEntryFixture::TearDown();
    }

    VFormObject_Control* Named(const char* name) const {
        for (VFormObject_Control* o : Objects()) {
            FormRecordHandle r = o->GetRecord();
            if ((*r)->type == kActiveObjectRecordType &&
                PascalText(RecordAs<ActiveObjectRecord>(r)->variableName) == name)
                return o;
        }
        return nullptr;
    }
    // Digits with the virtual key codes of the US keyboard layout.
    void TypeDigits(const std::string& digits) {
        static const uint32_t kCodes[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
        for (char c : digits)
            Key(uint8_t(c), 0, kCodes[c - '0']);
    }
    void SetLong(const char* name, int32_t value) {
        ValueCell cell{};
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = value;
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }

    void SetTextField(const std::string& text) {
        Handle h = NewHandle(Size(text.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, text.data(), text.size());
        ValueCell cell{};
        cell.fType = ValueKind::kText;
        cell.uValue.fText.fSize = int16_t(text.size());
        cell.uValue.fText.fHandle = h;
        StoreCellInFieldOfSameKind(fDescriptor, fBuffer, 1, cell, nullptr);
        DisposeHandle(h);
    }

    Handle fBuffer = nullptr; // the current record's, freed with its state
};

TEST_F(FormEntryPageTest, APageHalfwayThroughItsEntry) {
    // The table's one field is a text, the current record holds ten lines in it.
    constexpr int kNoteLines = 10;
    std::string notes;
    for (int line = 1; line <= kNoteLines; ++line)
        notes += "Line " + std::to_string(line) + (line < kNoteLines ? "\r" : "");
    ASSERT_NO_FATAL_FAILURE(GiveTableFields(fDescriptor, {{FieldType::kText, 0, 0}}, 4));
    fBuffer = LoadCurrentRecord(fStates, fDescriptor);
    ASSERT_NE(fBuffer, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetTextField(notes));
    RemakeRecordForm(fContext, fRecord, fStates, fDescriptor, fWindow);
    Open();
    AdaptToWindowSize(fContext, true, false);
    fContext->enterable = 1;
    for (VFormObject_Control* object : Objects())
        if (!object->GetTextView()) object->AttachToPage(false);
    VFormObject_Control* phone = Named("vPhone");
    ASSERT_NE(phone, nullptr);
    auto* view = dynamic_cast<VFilteredTextEdit*>(phone->GetTextView());
    ASSERT_NE(view, nullptr);
    // The entry area's extended properties hold its filter; the object builds it as the focus
    // arrives and its view shows the template.
    phone->SetExtText(PStr("###-####"));
    if (fContext->focusObject == phone->GetRecord()) {
        ASSERT_TRUE(FormContextSetFocusObject(fContext, nullptr, kFocusByEntryOrder));
    }
    ASSERT_TRUE(FormContextSetFocusObject(fContext, phone, kFocusByEntryOrder));
    ASSERT_EQ(fContext->focusObject, phone->GetRecord());
    ASSERT_NE(phone->GetEntryFilter(), nullptr);
    ASSERT_EQ(phone->GetEntryFilter(), view->GetFilter());
    EXPECT_EQ("___-____", ViewText(phone));
    TypeDigits("5551");
    EXPECT_EQ("555-1___", ViewText(phone));
    // The notes field asks for a vertical scroll bar: its text view carries one (the field gets
    // no native control of its own).
    VFormObject_Control* notesField = nullptr;
    for (VFormObject_Control* object : Objects())
        if ((*object->GetRecord())->type == kFieldRecordType) notesField = object;
    ASSERT_NE(notesField, nullptr);
    ASSERT_NE(notesField->GetTextView(), nullptr);
    EXPECT_NE(notesField->GetTextView()->GetOption(kTextEditVerticalScrollBar), 0);
    EXPECT_EQ(notesField->GetRecordControl(), nullptr);
    SetLong("rSmall", 0);
    SetLong("rLarge", 1);
    SetLong("cPaid", 1);
    SetLong("bGo", 0);

    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    const Rect all{0, 0, 300, 400};
    EraseRect(&all);
    fContext->Draw(nullptr);

    // Hand-worked pixels. The 12-point box glyphs are 7 pixels wide with a pixel between them
    // from the entry area's left edge (85): the sixth slot (125 to 131), where the caret waits,
    // is selected and drawn inverted, the gap before it white; the entry area's frame (h 83)
    // has the focus ring outside it.
    EXPECT_EQ(kzplat::PortPixel(port, 127, 28), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 124, 28), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 83, 30), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 82, 30), 0x6B9FE8u);
    // The radio button that is on has its dot, the other none; the check box its cross.
    EXPECT_EQ(kzplat::PortPixel(port, 25, 87), 0x000000u);
    EXPECT_NE(kzplat::PortPixel(port, 25, 65), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 139, 65), 0x000000u);
    // The three-dimensional button: its light edge, its face and its title's first glyph.
    EXPECT_EQ(kzplat::PortPixel(port, 17, 125), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 30, 125), 0xF8F8F8u);
    EXPECT_EQ(kzplat::PortPixel(port, 60, 125), 0x000000u);
    // The text field's scroll bar fills the 15 pixels at the right of the strip its view keeps
    // beside the field (200 to 215, the first column the view's own white): its frame, then
    // below the up arrow's square (160 to 174) the thumb (175 to 189), at the top of its track
    // as the first of the ten lines is the first shown, and the empty track under it.
    EXPECT_EQ(kzplat::PortPixel(port, 200, 165), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 201, 165), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 215, 165), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 208, 165), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 208, 175), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 208, 189), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 208, 190), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 208, 205), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 208, 219), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, 208, 220), 0xDDDDDDu);
    // The window's background where no object lies.
    EXPECT_EQ(kzplat::PortPixel(port, 300, 150), 0xDDDDDDu);

    TempFolder temp("kzformentry");
    const std::string path = temp.Path("form_entry_page.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        WriteFileBytes(std::string(out) + "/form_entry_page.png", ReadFileBytes(path));
    EXPECT_EQ(ReadFileBytes(path),
              ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/forms/form_entry_page.png"));
}

} // namespace
} // namespace kztest
