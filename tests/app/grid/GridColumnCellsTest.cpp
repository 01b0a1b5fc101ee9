// Grid columns over real interprocess arrays and a structure's 'List' resources: the choices a
// column's cell control offers by its lists and choice array, the control views by value kind,
// format and control kind while controls are active, the in-cell editor a cell gets, and the
// texts the form editor's view shows in the cells.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "DialogRecorder.h"
#include "FrameTextEditTestSupport.h"
#include "GridListResources.h"
#include "GridVariableRefs.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/HierLists.h"
#include "drawing/painters/VPainter.h"
#include "forms/execution/FormObjectContexts.h"
#include "grid/GridHeaderDrawing.h"
#include "grid/VGridColumn.h"
#include "grid/VGridControl.h"
#include "grid/VGridControlView.h"
#include "grid/VGridData.h"
#include "grid/VGridFormat.h"
#include "grid/VGridInputControl.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VByteString.h"
#include "ui/VCommand.h"

namespace {

using gridtest::Ref;

using kzgridtest::ListOf;

// The bytes are taken as Mac characters, not UTF-8, so a character above 0x7F has to be written as
// its Mac code.
VMacText Mac(const std::string& s) {
    VMacText text;
    text.SetFromBlock(reinterpret_cast<const uint8_t*>(s.data()), 0, int32_t(s.size()), kCharSetMac,
                      nullptr);
    return text;
}

std::string Plain(const VString& s) {
    Str255 p = {0};
    s.ToPString(p, 255, kCharSetMac);
    return kztest::PascalText(p);
}

// The choices a drop-down view offers.
std::vector<std::string> Choices(VGridControlView* view) {
    // A null view, a view that is no drop-down and a command whose target is no string array all
    // answer an empty list, so a comparison with expected texts fails instead of crashing.
    std::vector<std::string> out;
    if (!view || !view->IsDropDown()) return out;
    auto* texts = dynamic_cast<VArrayString*>(view->GetOwnCommand()->GetTarget());
    if (!texts) return out;
    for (int32_t i = 1; i <= texts->GetCount(); ++i) {
        VMacText t;
        texts->GetFormattedString(&t, nullptr, i);
        out.push_back(Plain(t));
    }
    return out;
}

constexpr int16_t kNumberList = 1;
constexpr int16_t kFruitList = 2;

// The grid as its columns see it: a view of the window that answers the design flag and the
// row count it is given.
class CellGrid final : public VView, public IGridHeaderView {
public:
    explicit CellGrid(VView* parent) : VView(parent) {}
    bool IsDesignView() const override { return design; }
    VView* GetGridFrame() override { return this; }
    int32_t GetViewRowCount() const override { return rows; }
    bool design = false;
    // Matches the three elements Bound gives its arrays; a test lowers it to put source rows past
    // the view's count.
    int32_t rows = 3;
};

// Gives the tests what a column reaches for: a table of interprocess variables, recorded alerts, a
// structure file with two lists, and a grid view in the base fixture's window. GoogleTest runs
// TearDown even when SetUp stopped at an assertion, so changes there have to allow for a partly
// made fixture.
class GridColumnCellsTest : public kztextedit::TextEditInputTest {
protected:
    void SetUp() override {
        TextEditInputTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        SetShellDialogs(&fAlerts);
        InstallFormObjectContexts();
        CreatePseudoResManager();
        // The path result is ignored; the assertion on the created file's number decides whether
        // the setup worked.
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fStructure = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fStructure, 0);
        AddList(kNumberList, ListOf({"One", "Two", "Three"}));
        AddList(kFruitList, ListOf({"Apple", "Pear"}));
        InstallFormChoiceLists();
        fGrid = new CellGrid(fWindow.get());
        fGrid->SetPosition(20, 30, false);
        fGrid->SetSize(300, 150, false);
    }
    void TearDown() override {
        // The grid goes first, while its parent window and the base fixture still stand.
        delete fGrid;
        fGrid = nullptr;
        RemoveFormChoiceLists();
        if (PseudoFindResFile(fStructure)) PseudoCloseResFile(fStructure, false);
        RemoveFormObjectContexts();
        SetShellDialogs(nullptr);
        fResources.reset();
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        UnregisterLanguageProcessGlobals();
        TextEditInputTest::TearDown();
    }
    void AddList(int16_t id, const kztest::Bytes& bytes) {
        // The handle is handed over to the resource file and not disposed here. A failed assertion
        // ends only this helper, and SetUp runs on.
        PseudoAddResource(kztest::NewHandleWith(bytes), kHierListResourceType, id);
        ASSERT_EQ(noErr, gPseudoLastError);
    }
    // A column bound to interprocess array name, made by binding with the data kind, grown to
    // three elements.
    static std::unique_ptr<VGridColumn> Bound(const char* name, uint8_t kind) {
        // Name, scope and kind are set before BindVariable, and rows are inserted only once there
        // is an array to grow. The tests' value-kind assertions show what the kinds give: 1 a
        // string, 3 a real, 7 a Boolean. The column takes the source, so nothing here deletes it.
        auto column = std::make_unique<VGridColumn>(0);
        auto* source = new VGridVarData;
        source->SetVariableName(Mac(name));
        source->SetScope(kVariableScopeInterprocess);
        source->SetDataKind(kind);
        source->BindVariable(Ref(name).bytes, kVariableScopeInterprocess);
        source->InsertRows(1, 3);
        source->Refresh();
        column->SetDataSource(source);
        return column;
    }

    // Declared before the other members of this class and so destroyed after them.
    kztest::TempFolder fFolder{"gridcolumns"};
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    kztest::DialogRecorder fAlerts{true};
    int16_t fStructure = 0;
    CellGrid* fGrid = nullptr;
};

TEST_F(GridColumnCellsTest, ListTextsAreTheFirstLevelItems) {
    VArrayString texts;
    // A leftover text shows that loading replaces the content: appending the two fruits would give
    // 3.
    texts.AppendString(&static_cast<const VString&>(Mac("old")), false);
    LoadListTexts(kFruitList, &texts);
    ASSERT_EQ(texts.GetCount(), 2);
    LoadListTexts(-1, &texts);
    EXPECT_EQ(texts.GetCount(), 0);
    // Put back so that the empty result below comes from the unknown id and not from the call with
    // -1, which had already emptied the array.
    texts.AppendString(&static_cast<const VString&>(Mac("old")), false);
    LoadListTexts(99, &texts); // no such list
    EXPECT_EQ(texts.GetCount(), 0);
}

TEST_F(GridColumnCellsTest, ARequiredListIsOfferedOverTheChoiceList) {
    auto c = Bound("s", 1);
    ASSERT_EQ(c->GetDataSource()->GetValueKind(), VValueKind::String);
    // Both lists are set before the controls become active, so the first control view already has
    // to choose between them.
    c->SetChoiceList(kNumberList);
    c->SetRequiredList(kFruitList);
    c->SetControlsActive(true);
    EXPECT_EQ(Choices(c->GetControlView()), (std::vector<std::string>{"Apple", "Pear"}));
    EXPECT_EQ(c->GetControlView()->GetControl()->GetOwnerColumn(), c.get());
    EXPECT_TRUE(c->GetControlView()->GetOwnCommand()->IsEnabled());
    // Without the required list the choice list is offered.
    c->SetRequiredList(-1);
    EXPECT_EQ(Choices(c->GetControlView()), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(c->CreateEditor(fGrid, 1) != nullptr, true) << "a choice list keeps the text";
    delete c->CreateEditor(fGrid, 1);
}

TEST_F(GridColumnCellsTest, AChoiceArrayClearsTheRequiredListAndALaterRequiredListDropsIt) {
    auto c = Bound("s", 1);
    // Not enterable, unlike the column of the test before, and the drop-down's command is found
    // disabled below.
    c->enterable = 0;
    c->SetRequiredList(kFruitList);
    c->SetControlsActive(true);
    VArrayString array;
    for (const char* s : {"Red", "Green"})
        array.AppendString(&static_cast<const VString&>(Mac(s)), false);
    // Refused while a required list and an array both exist; here only the list does.
    c->SetChoiceArray(&array, false);
    // -1 means no list: setting the array has dropped the required list by itself.
    EXPECT_EQ(c->requiredList, -1);
    ASSERT_NE(c->GetChoiceArray(), nullptr);
    // The column keeps a copy of its own. The local array is declared after the column and is
    // destroyed before it.
    EXPECT_NE(c->GetChoiceArray(), &array);
    EXPECT_EQ(Choices(c->GetControlView()), (std::vector<std::string>{"Red", "Green"}));
    EXPECT_FALSE(c->GetControlView()->GetOwnCommand()->IsEnabled());
    // The exclusion works in this direction too, and the active control view follows without being
    // switched off and on.
    c->SetRequiredList(kFruitList);
    EXPECT_EQ(c->GetChoiceArray(), nullptr);
    EXPECT_EQ(c->requiredList, kFruitList);
    EXPECT_EQ(Choices(c->GetControlView()), (std::vector<std::string>{"Apple", "Pear"}));
    EXPECT_EQ(c->CreateEditor(fGrid, 1), nullptr);
}

TEST_F(GridColumnCellsTest, ABooleanColumnSwitchingToACheckBoxReplacesItsDropDown) {
    auto c = Bound("b", 7);
    ASSERT_EQ(c->GetDataSource()->GetValueKind(), VValueKind::Boolean);
    VGridFormat format;
    format.SetBooleanFirstText(Mac("Yes"));
    format.SetBooleanSecondText(Mac("No"));
    format.SetBooleanDisplay(kGridBooleanTexts);
    // The mask names the fields the column takes over from format: all of them here, only the
    // display and the title in the second call.
    c->SetFormat(format, kGridFormatAll);
    c->SetControlsActive(true);
    ASSERT_NE(c->GetControlView(), nullptr);
    EXPECT_EQ(Choices(c->GetControlView()), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(c->GetCheckBoxView(), nullptr);
    format.SetBooleanDisplay(kGridBooleanCheckBox);
    format.SetCheckBoxTitle(Mac("Done"));
    c->SetFormat(format, kGridFormatBooleanDisplay | kGridFormatCheckBoxTitle);
    ASSERT_NE(c->GetControlView(), nullptr);
    EXPECT_TRUE(c->GetControlView()->IsCheckBox());
    EXPECT_NE(c->GetCheckBoxView(), nullptr);
    VMacText title;
    c->GetControlView()->GetControl()->GetTitle(&title);
    EXPECT_EQ(Plain(title), "Done");
    // A text format change leaves the control view alone.
    VGridControlView* kept = c->GetControlView();
    c->SetFormat(format, kGridFormatText);
    // The same pointer shows that the view was kept, not replaced by an equal one.
    EXPECT_EQ(c->GetControlView(), kept);
    EXPECT_EQ(c->CreateEditor(fGrid, 1), nullptr);
    // Turning the controls off leaves the column without a control view, so kept must not be used
    // after this.
    c->SetControlsActive(false);
    EXPECT_EQ(c->GetControlView(), nullptr);
}

TEST_F(GridColumnCellsTest, ANumberColumnWithControlKindTwoHasNoEditorAndDrawsACheckBox) {
    auto c = Bound("r", 3);
    ASSERT_EQ(c->GetDataSource()->GetValueKind(), VValueKind::Real);
    // The caller owns the editor and deletes it. Row 2 gets one here, so the null answer further
    // down comes from the control kind and not from the row.
    VGridInputControl* editor = c->CreateEditor(fGrid, 2);
    EXPECT_NE(editor, nullptr);
    delete editor;
    // Written while no controls are active, so the view that SetControlsActive makes is a check
    // box from the start.
    c->controlKind = kGridControlCheckBox;
    EXPECT_EQ(c->CreateEditor(fGrid, 2), nullptr);
    c->SetControlsActive(true);
    ASSERT_NE(c->GetControlView(), nullptr);
    EXPECT_TRUE(c->GetControlView()->IsCheckBox());
    EXPECT_EQ(c->GetControlKind(), kGridControlCheckBox);
    EXPECT_NE(c->GetCheckBoxView(), nullptr);
}

TEST_F(GridColumnCellsTest, EditorsOnlyForRowsOfTheSource) {
    auto c = Bound("s", 1);
    const int32_t count = c->GetDataSource()->GetRowCount();
    ASSERT_EQ(count, 3);
    // Rows run from 1 to 3, so 0 and 4 are the nearest rows outside at either end.
    EXPECT_EQ(c->CreateEditor(fGrid, 0), nullptr);
    EXPECT_EQ(c->CreateEditor(fGrid, 4), nullptr);
    // The filter and the excluded list reach an editor when it is made, so they are set on the
    // column first.
    c->entryFilter.FromString(Mac("~A"));
    c->excludedList = 9;
    VGridInputControl* box = c->CreateEditor(fGrid, 3);
    ASSERT_NE(box, nullptr);
    auto* text = dynamic_cast<VGridInputTextBox*>(box);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(dynamic_cast<VGridInputTextBoxWithDropDown*>(box), nullptr);
    ASSERT_NE(text->GetEditor(), nullptr);
    EXPECT_EQ(text->GetEditor()->GetExcludedList(), 9);
    EXPECT_EQ(Plain(static_cast<const VString&>(text->GetFormatText())), "~A");
    delete box;
    // The same row and settings, now with a choice list, give the box with a drop-down, loaded
    // with the two fruits.
    c->SetChoiceList(kFruitList);
    box = c->CreateEditor(fGrid, 3);
    auto* withDropDown = dynamic_cast<VGridInputTextBoxWithDropDown*>(box);
    ASSERT_NE(withDropDown, nullptr);
    ASSERT_NE(withDropDown->GetChoices(), nullptr);
    EXPECT_EQ(withDropDown->GetChoices()->GetCount(), 2);
    EXPECT_EQ(withDropDown->GetEditor()->GetChoiceList(), kFruitList);
    delete box;
}

TEST_F(GridColumnCellsTest, TheFormEditorsCellsShowTheArrayReference) {
    // In design view a cell shows the array's name and its row instead of the element's value.
    fGrid->design = true;
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(painter, nullptr);
    CGrafPtr port = GetWindowPort(fWindow->GetWindowRef());
    // Draws one cell and answers the log lines that contain Text. The log is read before recording
    // is switched off.
    const auto drawn = [&](VGridColumn& column, int32_t row) {
        kzplat::RecordPort(port, true);
        column.DrawCell(fGrid, painter, 1, row, 0, 0, 120, 20, false);
        std::vector<std::string> out;
        for (const std::string& l : kzplat::PortLog(port))
            if (l.find("Text") != std::string::npos) out.push_back(l);
        kzplat::RecordPort(port, false);
        return out;
    };
    // Cell (0, 0, 120, 20) inset by 2: the text at the inset box's left, its baseline in the
    // box's bottom line. U+25CA is the Mac character 0xD7.
    auto bound = Bound("arr", 1);
    const auto texts = drawn(*bound, 3);
    ASSERT_EQ(texts.size(), 1u);
    // The literal is split after \xD7 because a hex escape takes in every hex digit that follows,
    // and the a of arr is one. rfind from position 0 matches only at the start of the line, so
    // whatever the log adds after the coordinates is left open.
    EXPECT_EQ(texts[0].rfind("DrawText \"\xD7"
                             "arr{3}\" at 2,16 ",
                             0),
              0u)
        << texts[0];
    VGridColumn unbound(0);
    const auto undefined = drawn(unbound, 2);
    ASSERT_EQ(undefined.size(), 1u);
    EXPECT_EQ(undefined[0].rfind("DrawText \"Array undefined\" at 2,16 ", 0), 0u) << undefined[0];
    // A process variable has no mark.
    auto process = std::make_unique<VGridColumn>(0);
    // Name and scope are enough for the reference; this source is not bound to a variable.
    auto* source = new VGridVarData;
    source->SetVariableName(Mac("pv"));
    source->SetScope(kVariableScopeProcess);
    process->SetDataSource(source);
    // Row 12 lies past the grid's 3 rows and its text is still drawn, so the design view does not
    // apply the row count that run-time cells obey.
    const auto plain = drawn(*process, 12);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].rfind("DrawText \"pv{12}\" at 2,16 ", 0), 0u) << plain[0];
    fWindow->ReleasePainter();
}

// A runtime cell shows its element through the format; rows past the view's count and a source
// row without value show nothing; a number column of control kind 2 draws its check box.
TEST_F(GridColumnCellsTest, RuntimeCellsDrawTheirValuesAndCheckBoxes) {
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(painter, nullptr);
    CGrafPtr port = GetWindowPort(fWindow->GetWindowRef());
    // Keeps only lines that begin with DrawText, so an empty answer means that no text was drawn,
    // not that the cell stayed untouched.
    const auto drawn = [&](VGridColumn& column, int32_t row) {
        kzplat::RecordPort(port, true);
        kzplat::ClearThemeCalls();
        column.DrawCell(fGrid, painter, 1, row, 0, 0, 120, 20, false);
        std::vector<std::string> out;
        for (const std::string& l : kzplat::PortLog(port))
            if (l.rfind("DrawText", 0) == 0) out.push_back(l);
        kzplat::RecordPort(port, false);
        return out;
    };
    auto texts = Bound("t", 1);
    VMacText hello = Mac("Hello");
    texts->GetDataSource()->SetCell(2, &hello);
    const auto shown = drawn(*texts, 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("DrawText \"Hello\"", 0), 0u) << shown[0];
    // The source still has its value in row 2; only the view's count now ends before it.
    fGrid->rows = 1;
    EXPECT_TRUE(drawn(*texts, 2).empty());
    fGrid->rows = 3;

    auto numbers = Bound("n", 3);
    numbers->controlKind = kGridControlCheckBox;
    numbers->SetControlsActive(true);
    ASSERT_NE(numbers->GetCheckBoxView(), nullptr);
    // The format drew through the check-box view, placed on the cell, and no number text.
    EXPECT_TRUE(drawn(*numbers, 1).empty());
    // The view has taken the size of the 120 by 20 cell that the draw call was given.
    EXPECT_EQ(numbers->GetControlView()->GetWidth(), 120);
    EXPECT_EQ(numbers->GetControlView()->GetHeight(), 20);
    // The kind counts at each draw: with the controls still active, changing the field alone
    // brings the number's text back.
    numbers->controlKind = kGridControlStandard;
    EXPECT_EQ(drawn(*numbers, 1).size(), 1u);
    fWindow->ReleasePainter();
}

} // namespace
