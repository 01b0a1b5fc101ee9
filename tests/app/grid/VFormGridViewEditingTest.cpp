// The running list box around in-cell editing, in a shown window over interprocess arrays with
// a real list-box object that records the events it is handed: the focus leaving to another
// object or to the cell's own editor and drop-down list, a press in the view, the check box and
// the boolean drop-down storing their values, Select All, the Edit menu state and activation.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "DialogRecorder.h"
#include "FrameTextEditTestSupport.h"
#include "GridVariableRefs.h"
#include "PascalStrings.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormGrid.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridControl.h"
#include "grid/VGridControlView.h"
#include "grid/VGridData.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridTextEditor.h"
#include "language/ArrayCells.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/system/VClipScrap.h"
#include "ui/VClic.h"
#include "ui/VCommand.h"
#include "ui/VScrollBar.h"
#include "ui/VViewSplitter.h"

namespace {

using gridtest::Ref;

constexpr int kEnds = 14;
constexpr int kBegins = 15;
constexpr int kStored = 20;
constexpr int kSelection = 31;

VMacText Mac(const std::string& s) {
    VMacText text;
    text.SetFromBlock(reinterpret_cast<const uint8_t*>(s.data()), 0, int32_t(s.size()), kCharSetMac,
                      nullptr);
    return text;
}

std::string Plain(const VValue* value) {
    if (!value) return "<none>";
    VMacText text;
    value->GetFormattedString(&text, nullptr, kCurrentElement);
    Str255 p = {0};
    text.ToPString(p, 255, kCharSetMac);
    return kztest::PascalText(p);
}

FormRecordHandle NewListBoxRecord() {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
    (*record)->type = kListBoxRecordType;
    return record;
}

// The real list-box object (no view maker installed, so it makes none of its own) keeping the
// events it is asked to run; `during` stands for its methods.
class RecordingListBox final : public VFormGrid {
public:
    explicit RecordingListBox(FormRecordHandle record) : VFormGrid(nullptr, record, 0) {}
    int32_t DispatchPendingEvent() override {
        const VFrameScriptContext* c = GetScriptContext();
        if (!c) return 0;
        const int event = c->GetEvent();
        events.push_back(event);
        targets.push_back(c->GetScope());
        if (during) during(event);
        SetScriptContext(nullptr);
        return 0;
    }
    int PendingEvent() const { return GetScriptContext() ? GetScriptContext()->GetEvent() : 0; }
    std::vector<int> events;
    std::vector<int> targets;
    std::function<void(int)> during;
};

// The runtime view with the columns the test puts in and the control cell open to it.
class ListBoxView final : public VFormGridView {
public:
    ListBoxView(VView* parent, VFormGrid* owner) : VFormGridView(parent, owner) {}
    VGridColumn* AddColumn(VGridData* source) {
        const int32_t at = GetColumnCount() + 1;
        VCellView::InsertColumns(at, 1, false);
        auto* column = new VGridColumn(100);
        column->SetDataSource(source);
        column->SetHeader(new VGridHeader(column, nullptr));
        GetColumnRecords()->SetItem(column, at);
        return column;
    }
    void SetControlCell(int32_t column, int32_t row) {
        controlColumn = column;
        controlRow = row;
    }
};

VGridVarData* ArrayOf(const char* name, uint8_t kind, const std::vector<std::string>& values) {
    auto* source = new VGridVarData;
    source->SetVariableName(Mac(name));
    source->SetScope(kVariableScopeInterprocess);
    source->SetDataKind(kind);
    source->BindVariable(Ref(name).bytes, kVariableScopeInterprocess);
    source->InsertRows(1, int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        VMacText text = Mac(values[i]);
        source->SetCell(int32_t(i + 1), &text);
    }
    source->Refresh();
    return source;
}

// A frame of another form object, taking the focus from the list box.
class OtherObject final : public VView {
public:
    explicit OtherObject(VView* parent) : VView(parent) {}
};

class FormGridViewEditingTest : public kztextedit::TextEditInputTest {
protected:
    void SetUp() override {
        TextEditInputTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        SetShellDialogs(&fAlerts);
        InstallFormObjectContexts();
        fRecord = NewListBoxRecord();
        fOwner = std::make_unique<RecordingListBox>(fRecord);
        fView = new ListBoxView(fWindow.get(), fOwner.get());
        fView->SetPosition(10, 10, false);
        fView->SetSize(390, 200, false);
    }
    void TearDown() override {
        delete fView;
        fView = nullptr;
        fOwner.reset();
        DisposeFormRecords(&fRecord, false);
        RemoveFormObjectContexts();
        SetShellDialogs(nullptr);
        fResources.reset();
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        UnregisterLanguageProcessGlobals();
        TextEditInputTest::TearDown();
    }
    // A new view over new variables, for the next row of a table.
    void Fresh() {
        delete fView;
        fOwner->events.clear();
        fOwner->targets.clear();
        fOwner->SetScriptContext(nullptr);
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = new VKzVariables;
        fView = new ListBoxView(fWindow.get(), fOwner.get());
        fView->SetPosition(10, 10, false);
        fView->SetSize(390, 200, false);
    }
    // A text column over three fruits and the selection array "aPicked" with rows picked.
    void Fruits(const std::vector<bool>& picked = {false, false, false}) {
        fView->AddColumn(
            ArrayOf("aFruit", uint8_t(GridDataKind::String), {"Apple", "Banana", "Cherry"}));
        Picked(picked);
    }
    void Picked(const std::vector<bool>& picked) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyBooleanArray(cell));
        for (bool b : picked)
            ASSERT_TRUE(AppendBooleanArrayElement(cell, b));
        ASSERT_TRUE(SetVariable(nullptr, kVariableScopeInterprocess, Ref("aPicked").bytes, &cell));
        fView->BindSelectionVariable(Ref("aPicked").bytes, kVariableScopeInterprocess);
        fView->RenameSelectionVariable(Ref("aPicked").bytes, kGridVariableReferenceSize);
        fView->SynchronizeRows();
    }
    std::vector<bool> Selection() {
        std::vector<bool> out;
        for (int32_t row = 1; row <= fView->GetSelectionSize(); ++row)
            out.push_back(fView->IsRowSelectedInArray(row));
        return out;
    }
    VGridVarData* SourceOf(int32_t column) {
        return dynamic_cast<VGridVarData*>(fView->GetColumn(column)->GetDataSource());
    }
    std::string Element(int32_t column, int32_t row) {
        SourceOf(column)->Refresh();
        std::unique_ptr<VValue> value(SourceOf(column)->GetCell(row));
        return Plain(value.get());
    }
    // Edits row 2 of column 1 and types over it.
    void EditRow2(const std::string& typed) {
        ASSERT_TRUE(fView->BeginEditingWithEvent(1, 2));
        VGridInputControl* box = fView->GetEditor();
        ASSERT_NE(box, nullptr);
        VMacText text = Mac(typed);
        VGridFormat format;
        box->DisplayValue(&text, &format, true);
        box->SetModified(true);
        fOwner->events.clear();
    }
    // A boolean column shown as its control: "Yes"/"No" texts, or a check box.
    VGridColumn* Booleans(bool checkBox, const std::vector<std::string>& values,
                          bool withSelection = true) {
        ValueCell cell{};
        EXPECT_TRUE(InitEmptyBooleanArray(cell));
        for (const std::string& v : values)
            EXPECT_TRUE(AppendBooleanArrayElement(cell, v == "True"));
        EXPECT_TRUE(SetVariable(nullptr, kVariableScopeInterprocess, Ref("aDone").bytes, &cell));
        auto* source = new VGridVarData;
        source->SetVariableName(Mac("aDone"));
        source->SetScope(kVariableScopeInterprocess);
        source->SetDataKind(uint8_t(GridDataKind::Boolean));
        source->BindVariable(Ref("aDone").bytes, kVariableScopeInterprocess);
        source->Refresh();
        VGridColumn* column = fView->AddColumn(source);
        VGridFormat format;
        format.SetBooleanDisplay(checkBox ? kGridBooleanCheckBox : kGridBooleanTexts);
        format.SetBooleanFirstText(Mac("Yes"));
        format.SetBooleanSecondText(Mac("No"));
        column->SetFormat(format, ~0u);
        column->SetControlsActive(true);
        if (withSelection) Picked(std::vector<bool>(values.size(), false));
        return column;
    }

    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    kztest::DialogRecorder fAlerts{true};
    FormRecordHandle fRecord = nullptr;
    std::unique_ptr<RecordingListBox> fOwner;
    ListBoxView* fView = nullptr;
};

// ---- the focus and a press in the view ----

enum class FocusTo { kOtherObject, kCellTextEditor, kCellDropDownList };

struct FocusCase {
    const char* name;
    FocusTo to;
    std::vector<int> events;
    bool stillEditing;
    std::string element2;
    std::vector<bool> selection;
    int32_t cursorRow;
};

TEST_F(FormGridViewEditingTest, TheFocusLeavingEndsEditingUnlessItStaysInTheCell) {
    const FocusCase cases[] = {
        {"another object",
         FocusTo::kOtherObject,
         {kStored, kEnds},
         false,
         "Pear",
         {false, true, false},
         2},
        {"the cell's text editor",
         FocusTo::kCellTextEditor,
         {},
         true,
         "Banana",
         {true, false, true},
         0},
        {"the cell's drop-down list",
         FocusTo::kCellDropDownList,
         {},
         true,
         "Banana",
         {true, false, true},
         0},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Fruits({true, false, true});
        EditRow2("Pear");
        OtherObject other(fWindow.get());
        VFrame* to = &other;
        if (c.to == FocusTo::kCellTextEditor) to = fView->GetCellTextEditor();
        if (c.to == FocusTo::kCellDropDownList) {
            VGridColumn* choices = Booleans(false, {"False", "False", "False"}, false);
            auto* dropDown = dynamic_cast<VGridDropDown*>(choices->GetControlView()->GetControl());
            ASSERT_NE(dropDown, nullptr);
            to = dropDown->GetList();
        }
        ASSERT_NE(to, nullptr);
        // As the form object does: its can-lose-focus check stores, then the focus moves.
        if (c.to == FocusTo::kOtherObject) fView->CommitBeforeFocusLoss();
        fView->LoseFocus(to);
        EXPECT_EQ(fOwner->events, c.events);
        EXPECT_EQ(fView->IsEditing(), c.stillEditing);
        EXPECT_EQ(Element(1, 2), c.element2);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(fView->GetCursorRow(), c.cursorRow);
        if (c.to == FocusTo::kOtherObject) {
            EXPECT_EQ(Element(1, 0), "Banana");
        }
    }
}

// The method of event 14 shortens the arrays below the edited row: the row that is gone
// becomes neither the selection nor the cursor, and the selection stays as it was.
TEST_F(FormGridViewEditingTest, ARowThatEvent14DeletedIsNotSelectedAfterTheFocusLeaves) {
    Fruits({true, true, false});
    ASSERT_TRUE(fView->BeginEditingWithEvent(1, 3));
    fOwner->events.clear();
    fOwner->during = [&](int event) {
        if (event != kEnds) return;
        fView->DeleteRow(3);
        fView->SynchronizeRows();
    };
    OtherObject other(fWindow.get());
    fView->CommitBeforeFocusLoss();
    fView->LoseFocus(&other);
    fOwner->during = nullptr;
    EXPECT_EQ(fOwner->events, (std::vector<int>{kEnds}));
    EXPECT_EQ(fView->GetRowCount(), 2);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
    EXPECT_EQ(fView->GetCursorRow(), 0);
}

// The method of event 14 closes the form and the view with it: the focus change stops there.
TEST_F(FormGridViewEditingTest, AFormClosedByEvent14LeavesTheFocusChangeThere) {
    Fruits({true, false, false});
    EditRow2("Pear");
    fOwner->during = [&](int event) {
        if (event != kEnds) return;
        delete fView;
        fView = nullptr;
    };
    OtherObject other(fWindow.get());
    ListBoxView* view = fView;
    view->LoseFocus(&other);
    fOwner->during = nullptr;
    EXPECT_EQ(fView, nullptr);
    EXPECT_EQ(fOwner->events, (std::vector<int>{kEnds}));
}

TEST_F(FormGridViewEditingTest, APressInTheViewStoresTheTypedValueAndEndsEditing) {
    Fruits();
    EditRow2("Plum");
    // What the pane's scroll bar sends before it tracks the mouse.
    fView->SendMessage(fView, kMsgScrollBurstBegins, nullptr);
    EXPECT_EQ(fOwner->events, (std::vector<int>{kStored, kEnds}));
    EXPECT_FALSE(fView->IsEditing());
    EXPECT_EQ(fView->GetEditor(), nullptr);
    EXPECT_EQ(Element(1, 2), "Plum");
    EXPECT_EQ(Element(1, 0), "Banana");
    // Without a cell edited the press changes nothing.
    fOwner->events.clear();
    fView->SendMessage(fView, kMsgScrollBurstBegins, nullptr);
    EXPECT_TRUE(fOwner->events.empty());
}

// A press on a pane's real scroll bar reaches the list box through its pane: the edited cell
// keeps what was typed before the bar tracks the mouse.
TEST_F(FormGridViewEditingTest, APressOnAPanesScrollBarReachesTheListBox) {
    Fruits();
    auto* pane = dynamic_cast<VSplittedPane*>(fView->GetPane(1, 1));
    ASSERT_NE(pane, nullptr);
    if (!pane->GetVerticalBar()) pane->SetVerticalBar(true, true);
    VScrollBar* bar = pane->GetVerticalBar();
    ASSERT_NE(bar, nullptr);
    EditRow2("Plum");
    bar->SendMessage(bar, kMsgScrollBurstBegins, nullptr);
    EXPECT_EQ(fOwner->events, (std::vector<int>{kStored, kEnds}));
    EXPECT_FALSE(fView->IsEditing());
    EXPECT_EQ(Element(1, 2), "Plum");
    bar->SendMessage(bar, kMsgScrollBurstEnds, nullptr);
}

// ---- the cell controls ----

struct ControlCase {
    const char* name;
    bool checkBox;
    std::string before; // row 2's value
    std::string chosen; // the drop-down's item; ignored for the check box
    bool posted;
    std::string element2;
    std::string element0;
};

TEST_F(FormGridViewEditingTest, ACellControlStoresItsValueWithTheOldOneInElement0) {
    const ControlCase cases[] = {
        {"check box false to true", true, "False", "", true, "True", "False"},
        {"check box true to false", true, "True", "", true, "False", "True"},
        {"drop-down second text", false, "True", "No", true, "False", "True"},
        {"drop-down first text", false, "False", "Yes", true, "True", "False"},
        {"drop-down the same item", false, "True", "Yes", false, "True", "<unchanged>"},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        VGridColumn* column = Booleans(c.checkBox, {"False", c.before, "False"});
        const std::string zeroBefore = Element(1, 0);
        VGridControlView* controls = column->GetControlView();
        ASSERT_NE(controls, nullptr);
        fView->SetControlCell(1, 2);
        // As a click does: the control on the cell, given the row's value, then clicked.
        fView->SetCellFrameInPanes(1, 2, controls, false, false);
        std::unique_ptr<VValue> value(SourceOf(1)->GetCell(2));
        controls->SetValue(value.get(), false);
        if (c.checkBox) {
            VClic click;
            ASSERT_TRUE(controls->GetControl()->Act(click));
        } else {
            auto* dropDown = dynamic_cast<VGridDropDown*>(controls->GetControl());
            ASSERT_NE(dropDown, nullptr);
            VGridDropDownList* list = dropDown->GetList();
            ASSERT_NE(list, nullptr);
            auto* item = new VStr<255>;
            const VMacText chosen = Mac(c.chosen);
            item->FromString(&chosen, 0);
            controls->FindCommand(kGridDropDownCommand)->SetValue(nullptr, item, true, false);
            EXPECT_EQ(controls->SendMessage(list, kGridDropDownCommand, nullptr), 1);
        }
        fView->SetCellFrameInPanes(1, 2, nullptr, false, false);
        EXPECT_TRUE(fOwner->events.empty()); // posted, not yet run
        EXPECT_EQ(fOwner->PendingEvent(), c.posted ? kStored : 0);
        EXPECT_EQ(Element(1, 2), c.element2);
        EXPECT_EQ(Element(1, 0), c.element0 == "<unchanged>" ? zeroBefore : c.element0);
        if (c.posted) {
            EXPECT_EQ(SourceOf(1)->GetCurrentRow(), 2);
        }
        // The event runs after the click, with element 0 still the old value.
        std::string zeroDuring;
        fOwner->during = [&](int) { zeroDuring = Element(1, 0); };
        fOwner->DispatchPendingEvent();
        fOwner->during = nullptr;
        EXPECT_EQ(fOwner->events, c.posted ? std::vector<int>{kStored} : std::vector<int>{});
        if (c.posted) {
            EXPECT_EQ(zeroDuring, c.element0);
        }
    }
}

struct BadControl {
    const char* name;
    int32_t column;
    int32_t row;
    bool fromOwnControl;
};

// A message whose cell or sender is not the control's stores nothing, and is still taken.
TEST_F(FormGridViewEditingTest, AControlMessageForNoCellOrFromAnotherFrameStoresNothing) {
    const BadControl cases[] = {
        {"no column", 5, 2, true},
        {"row 0", 1, 0, true},
        {"row 4", 1, 4, true},
        {"another sender", 1, 2, false},
    };
    VGridColumn* column = Booleans(true, {"False", "False", "False"});
    VGridControlView* controls = column->GetControlView();
    ASSERT_NE(controls, nullptr);
    controls->FindCommand(kGridCheckBoxCommand)->SetValue(nullptr, new VBoolean(true), true, false);
    OtherObject other(fWindow.get());
    for (const BadControl& c : cases) {
        SCOPED_TRACE(c.name);
        fView->SetControlCell(c.column, c.row);
        VFrame* sender = c.fromOwnControl ? static_cast<VFrame*>(controls) : &other;
        EXPECT_EQ(fView->SendMessage(sender, kGridCheckBoxCommand, controls->GetControl()), 1);
        EXPECT_EQ(fOwner->PendingEvent(), 0);
        EXPECT_EQ(Element(1, 2), "False");
    }
}

// ---- Select All and the Edit menu ----

struct SelectAllCase {
    const char* name;
    int16_t mode;
    bool withSelection;
    std::vector<bool> before;
    std::vector<bool> after;
    std::vector<int> events;
};

TEST_F(FormGridViewEditingTest, SelectAllSelectsEveryRowInSeveralRowsModeOnly) {
    const SelectAllCase cases[] = {
        {"mode 3", 3, true, {false, true, false}, {true, true, true}, {kSelection}},
        {"mode 3 all selected", 3, true, {true, true, true}, {true, true, true}, {}},
        {"mode 3 no selection variable", 3, false, {false, false, false}, {}, {}},
        {"mode 1", 1, true, {false, true, false}, {false, true, false}, {}},
    };
    for (const SelectAllCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Fruits(c.before);
        if (!c.withSelection) fView->BindSelectionVariable(nullptr, kVariableScopeInterprocess);
        fView->SetSelectionMode(c.mode);
        fView->SelectAll();
        EXPECT_EQ(Selection(), c.after);
        EXPECT_EQ(fOwner->events, c.events);
        if (!c.events.empty()) {
            EXPECT_EQ(fOwner->targets, (std::vector<int>{kScriptScopeNone}));
        }
    }
}

TEST_F(FormGridViewEditingTest, SelectAllWhileEditingSelectsTheEditorsText) {
    Fruits({false, false, false});
    EditRow2("Kiwi");
    VGridTextEditor* text = fView->GetCellTextEditor();
    ASSERT_NE(text, nullptr);
    text->SetSelection(0, 0);
    fView->SelectAll();
    int32_t start = -1, end = -1;
    text->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(fOwner->events.empty());
}

struct MenuCase {
    const char* name;
    bool editing;
    int32_t selStart;
    int32_t selEnd;
    bool clipboardText;
    VFormGridView::EditCommandState expected;
};

TEST_F(FormGridViewEditingTest, TheEditMenuStateFollowsTheEditedTextBox) {
    const MenuCase cases[] = {
        {"no cell edited", false, 0, 0, true, {7, 7, 7, 7, 1}},
        {"a selection, text on the clipboard", true, 1, 3, true, {1, 1, 1, 1, 1}},
        {"no selection, an empty clipboard", true, 2, 2, false, {0, 0, 0, 1, 1}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Fruits();
        ClearClipboard();
        if (c.clipboardText) {
            char bytes[] = "x";
            PutClipboardFlavor(1, kFlavorMacText, bytes);
        }
        if (c.editing) {
            EditRow2("Grape");
            fView->GetCellTextEditor()->SetSelection(c.selStart, c.selEnd);
        }
        VFormGridView::EditCommandState state{7, 7, 7, 7, 7};
        fView->GetEditCommandState(state);
        EXPECT_EQ(+state.cut, +c.expected.cut);
        EXPECT_EQ(+state.copy, +c.expected.copy);
        EXPECT_EQ(+state.paste, +c.expected.paste);
        EXPECT_EQ(+state.clear, +c.expected.clear);
        EXPECT_EQ(+state.selectAll, +c.expected.selectAll);
        ClearClipboard();
    }
}

TEST_F(FormGridViewEditingTest, CutAndClearActOnTheEditorOnlyWhileEditing) {
    Fruits();
    fView->Cut();
    fView->Clear();
    EXPECT_EQ(Element(1, 2), "Banana");
    EditRow2("Grape");
    VGridTextEditor* text = fView->GetCellTextEditor();
    ASSERT_NE(text, nullptr);
    fView->Clear();
    VMacText left;
    text->GetText(left, 0, -1);
    EXPECT_EQ(left.GetLength(), 0);
}

// ---- activation ----

TEST_F(FormGridViewEditingTest, ActivationEnablesTheControlsOfEnterableColumnsAndMarksHeaders) {
    VGridColumn* column = Booleans(true, {"False", "False"});
    VCommand* command = column->GetControlView()->GetOwnCommand();
    ASSERT_NE(command, nullptr);
    VGridHeader* header = column->GetHeader();
    ASSERT_NE(header, nullptr);
    fView->SetActive(false, true);
    EXPECT_FALSE(command->IsEnabled());
    EXPECT_EQ(header->drawState, 3);
    fView->SetActive(false, false); // nothing
    EXPECT_EQ(header->drawState, 3);
    fView->SetActive(true, false);
    EXPECT_TRUE(command->IsEnabled());
    EXPECT_EQ(header->drawState, 0);
    column->enterable = 0;
    fView->SetActive(true, false);
    EXPECT_FALSE(command->IsEnabled());
}

} // namespace

namespace {

TEST_F(FormGridViewEditingTest, TheEditedCellsPointerIsItsColumnsVariable) {
    Fruits();
    PointerBlock record{};
    record.fScope = 99;
    fView->GetEditedCellPointer(record);
    EXPECT_EQ(+record.fScope, 99); // no cell edited: left alone
    EditRow2("Fig");
    fView->GetEditedCellPointer(record);
    const std::string name(reinterpret_cast<const char*>(record.uValue.fVariable.fName + 1),
                           record.uValue.fVariable.fName[0]);
    EXPECT_EQ(name, "aFruit");
    EXPECT_EQ(+record.fScope, kVariableScopeInterprocess);
}

} // namespace
