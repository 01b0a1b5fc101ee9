// In-cell editing of the grid view over real interprocess arrays in a shown window: the cells
// edited through their cell control and those typed into, the value stored with the one it
// replaced in element 0, the editor's row and grid lines, and the form events handed to a
// recording list-box object; then once through the real list box of a fixture form, whose
// method hears the events and whose record form is marked for new command states.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "DialogRecorder.h"
#include "FormEventFixture.h"
#include "FrameTextEditTestSupport.h"
#include "GridVariableRefs.h"
#include "PascalStrings.h"
#include "forms/definitions/MethodResources.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormFrame.h"
#include "forms/objects/VFormGrid.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFormat.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridView.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/VKzVariables.h"
#include "textedit/VTextEngine.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VPointer.h"

namespace {

using gridtest::Ref;

constexpr int kBegins = 15;
constexpr int kEnds = 14;
constexpr int kStored = 20;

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

std::string NameOf(const VKzPointer* pointer) {
    if (!pointer) return "<none>";
    const PointerBlock block = pointer->GetBlock();
    return std::string(reinterpret_cast<const char*>(block.uValue.fVariable.fName + 1),
                       block.uValue.fVariable.fName[0]);
}

FormRecordHandle NewListBoxRecord(int16_t methodId, std::initializer_list<int32_t> events) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
    (*record)->type = kListBoxRecordType;
    ListBoxRecord* list = RecordAs<ListBoxRecord>(record);
    list->methodId = methodId;
    FormEventMask mask{{0, 0}};
    for (int32_t e : events)
        mask.Set(e, true);
    list->eventMask = mask;
    return record;
}

// What reached the list box each time the view had it run the pending event.
struct Ran {
    int event;
    int target;
    int methodId;
    std::string variable;
    int variableScope;
    bool operator==(const Ran&) const = default;
};

// A list-box object that keeps the events handed to it; `during` stands for its methods.
class RecordingOwner final : public VFormFrame {
public:
    explicit RecordingOwner(FormRecordHandle record) : VFormFrame(nullptr, record, 0) {}
    int32_t DispatchPendingEvent() override {
        const VFrameScriptContext* c = GetScriptContext();
        if (!c) return 0;
        const VKzPointer* p = c->GetPointer();
        ran.push_back({c->GetEvent(), c->GetScope(), c->GetMethodFilter(), NameOf(p),
                       p ? int(p->GetBlock().fScope) : -1});
        const int event = c->GetEvent();
        if (during) during(event);
        SetScriptContext(nullptr);
        return 0;
    }
    std::vector<int> Events() const {
        std::vector<int> out;
        for (const Ran& r : ran)
            out.push_back(r.event);
        return out;
    }
    std::vector<Ran> ran;
    std::function<void(int)> during;
};

// The grid view as a runtime list box stands on it, with columns put in through the cell
// view's own insertion so that the test decides what each holds.
class EditedGrid final : public VGridView {
public:
    EditedGrid(VView* parent, VFormObject* owner) : VGridView(parent, owner) {}
    VGridColumn* AddColumn(VGridData* source) {
        const int32_t at = GetColumnCount() + 1;
        VCellView::InsertColumns(at, 1, false);
        auto* column = new VGridColumn(100);
        column->SetDataSource(source);
        GetColumnRecords()->SetItem(column, at);
        return column;
    }
    void SetControlCell(int32_t column, int32_t row) {
        controlColumn = column;
        controlRow = row;
    }
};

// A data source over interprocess array name of the data kind, holding the values from
// element 1 on; element 0 holds "zero" for text kinds.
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
    if (kind == uint8_t(GridDataKind::String)) {
        VMacText zero = Mac("zero");
        source->SetCell(0, &zero);
    }
    source->Refresh();
    return source;
}

const std::vector<std::string> kFruits = {"Apple", "Banana", "Cherry"};

class GridViewEditingTest : public kztextedit::TextEditInputTest {
protected:
    void SetUp() override {
        TextEditInputTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        SetShellDialogs(&fAlerts);
        InstallFormObjectContexts();
        fRecord = NewListBoxRecord(3000, {14, 15, 20});
        fOwner = std::make_unique<RecordingOwner>(fRecord);
        fView = new EditedGrid(fWindow.get(), fOwner.get());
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
    VGridColumn* Fruits(const char* name = "aFruit") {
        VGridColumn* column = fView->AddColumn(ArrayOf(name, 1, kFruits));
        fView->SetRowCount(3, false);
        return column;
    }
    VGridVarData* SourceOf(int32_t column) {
        return dynamic_cast<VGridVarData*>(fView->GetColumn(column)->GetDataSource());
    }
    std::string Element(int32_t column, int32_t row) {
        std::unique_ptr<VValue> value(SourceOf(column)->GetCell(row));
        return Plain(value.get());
    }
    // Types the text over the editor's and marks it changed.
    void Type(const std::string& text) {
        VGridInputControl* box = fView->GetEditor();
        ASSERT_NE(box, nullptr);
        VMacText typed = Mac(text);
        VGridFormat format;
        box->DisplayValue(&typed, &format, true);
        box->SetModified(true);
    }

    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    kztest::DialogRecorder fAlerts{true};
    FormRecordHandle fRecord = nullptr;
    std::unique_ptr<RecordingOwner> fOwner;
    EditedGrid* fView = nullptr;
};

// Cells of these columns change through their cell control: the cell is marked edited, no box
// is opened, and nothing is stored when editing ends.
struct ControlEdited {
    const char* name;
    uint8_t dataKind;
    int16_t requiredList;
    uint8_t controlKind;
};

TEST_F(GridViewEditingTest, CellsEditedThroughTheirControlOpenNoEditorAndEndWith14Only) {
    const ControlEdited cases[] = {
        {"boolean", uint8_t(GridDataKind::Boolean), kColumnNoList, kGridControlStandard},
        {"required list", uint8_t(GridDataKind::String), 2, kGridControlStandard},
        {"check box", uint8_t(GridDataKind::Real), kColumnNoList, kGridControlCheckBox},
    };
    for (const ControlEdited& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = fView->GetColumnCount() + 1;
        VGridColumn* column = fView->AddColumn(ArrayOf(c.name, c.dataKind, {"", "", ""}));
        fView->SetRowCount(3, false);
        column->requiredList = c.requiredList;
        column->controlKind = c.controlKind;
        const std::string before = Element(n, 2);
        fOwner->ran.clear();

        ASSERT_TRUE(fView->BeginEditingWithEvent(n, 2));
        EXPECT_EQ(fView->GetEditor(), nullptr);
        EXPECT_FALSE(fView->IsEditing());
        int32_t col = 0, row = 0;
        EXPECT_TRUE(fView->GetEditCell(&col, &row));
        EXPECT_EQ(col, n);
        EXPECT_EQ(row, 2);
        EXPECT_TRUE(fView->IsEditCell(n, 2));
        EXPECT_FALSE(fView->IsEditCell(n, 1));
        EXPECT_EQ(column->editing, 1);
        // Another cell cannot begin meanwhile.
        EXPECT_FALSE(fView->BeginEditing(n, 1));

        fView->EndEditingWithEvents(n, true);
        EXPECT_EQ(fOwner->Events(), (std::vector<int>{kBegins, kEnds}));
        EXPECT_FALSE(fView->GetEditCell(&col, &row));
        EXPECT_EQ(column->editing, 0);
        EXPECT_EQ(Element(n, 2), before);
    }
}

struct Typing {
    const char* name;
    std::string typed;
    bool store;
    std::vector<int> events;
    std::string element1;
    std::string element0;
};

TEST_F(GridViewEditingTest, AChangedTextIsStoredWithTheOldValueInElement0) {
    const Typing cases[] = {
        {"changed text", "Pear", true, {kBegins, kStored, kEnds}, "Pear", "Apple"},
        {"the same text", "Apple", true, {kBegins, kEnds}, "Apple", "zero"},
        {"not stored", "Pear", false, {kBegins, kEnds}, "Apple", "zero"},
    };
    int k = 0;
    for (const Typing& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "aText" + std::to_string(++k);
        const int32_t n = fView->GetColumnCount() + 1;
        Fruits(name.c_str());
        fOwner->ran.clear();
        ASSERT_TRUE(fView->BeginEditingWithEvent(n, 1));
        ASSERT_NE(fView->GetEditor(), nullptr);
        EXPECT_TRUE(fView->IsEditing());
        EXPECT_EQ(Plain(fView->GetEditor()->GetLoadedValue()), "Apple");
        Type(c.typed);
        fView->EndEditingWithEvents(n, c.store);
        EXPECT_EQ(fView->GetEditor(), nullptr);
        EXPECT_EQ(fOwner->Events(), c.events);
        EXPECT_EQ(Element(n, 1), c.element1);
        EXPECT_EQ(Element(n, 0), c.element0);
    }
}

TEST_F(GridViewEditingTest, ACommitAnswersWhetherItStoredAndMakesTheRowCurrent) {
    Fruits();
    ASSERT_TRUE(fView->BeginEditing(1, 3));
    EXPECT_FALSE(fView->CommitEditor()); // nothing typed
    Type("Cherry");
    EXPECT_FALSE(fView->CommitEditor()); // the same text
    Type("Plum");
    EXPECT_TRUE(fView->CommitEditor());
    EXPECT_FALSE(fView->GetEditor()->IsModified());
    EXPECT_EQ(SourceOf(1)->GetCurrentRow(), 3);
    EXPECT_EQ(Element(1, 3), "Plum");
    EXPECT_EQ(Element(1, 0), "Cherry");
    // Ending without storing leaves what the commit stored; plain ends post nothing.
    EXPECT_FALSE(fView->EndEditing(1, false));
    EXPECT_TRUE(fOwner->ran.empty());
    EXPECT_FALSE(fView->EndEditing(1, true)); // no longer edited
}

// A load without a value: the commit counts the typed value as a change, and element 0 takes
// the type's empty value rather than what an earlier edit left there.
TEST_F(GridViewEditingTest, ALoadWithoutAValueGivesElement0TheEmptyValue) {
    Fruits();
    ASSERT_TRUE(fView->BeginEditing(1, 2));
    VGridInputControl* box = fView->GetEditor();
    ASSERT_NE(box, nullptr);
    delete box->GetLoadedValue();
    box->SetLoadedValue(nullptr);
    Type("Kiwi");
    EXPECT_TRUE(fView->EndEditing(1, true));
    EXPECT_EQ(Element(1, 2), "Kiwi");
    EXPECT_EQ(Element(1, 0), "");
}

// Deleting the edited column ends the editing with the typed value stored, before the column
// and its editor go; a second column over the same array shows what was stored.
TEST_F(GridViewEditingTest, DeletingTheEditedColumnStoresTheTypedValueFirst) {
    Fruits("aShared");
    Fruits("aShared");
    ASSERT_TRUE(fView->BeginEditing(2, 2));
    Type("Plum");
    fView->DeleteColumns(2, 1, true, true);
    EXPECT_EQ(fView->GetColumnCount(), 1);
    EXPECT_EQ(fView->GetEditor(), nullptr);
    int32_t col = 0, row = 0;
    EXPECT_FALSE(fView->GetEditCell(&col, &row));
    SourceOf(1)->Refresh();
    EXPECT_EQ(Element(1, 2), "Plum");
    EXPECT_EQ(Element(1, 0), "Banana");
}

// A header click sorts only after the edited cell kept what was typed.
TEST_F(GridViewEditingTest, SortingByAHeaderStoresTheEditedValueFirst) {
    Fruits("aSorted");
    ASSERT_TRUE(fView->BeginEditing(1, 1));
    Type("Zucchini");
    fView->SortByHeader(1, 1);
    EXPECT_EQ(fView->GetEditor(), nullptr);
    EXPECT_EQ(Element(1, 1), "Banana");
    EXPECT_EQ(Element(1, 3), "Zucchini");
}

// The editors take the language stored in the list box's record.
TEST_F(GridViewEditingTest, TheOwnersLanguageIsTheOneItsRecordHolds) {
    RecordAs<ListBoxRecord>(fRecord)->optionLong = 7;
    EXPECT_EQ(fView->GetOwnerLanguage(), 7);
    EditedGrid alone(fWindow.get(), nullptr);
    EXPECT_EQ(alone.GetOwnerLanguage(), 0);
}

struct Target {
    int16_t methodId;
    int target;
};

TEST_F(GridViewEditingTest, EventsTargetTheColumnsMethodWhenItHasOne) {
    const Target cases[] = {{7, kScriptScopeMethod}, {0, kScriptScopeNone}};
    for (const Target& c : cases) {
        SCOPED_TRACE(c.methodId);
        fOwner->ran.clear();
        const int32_t n = fView->GetColumnCount() + 1;
        VGridColumn* column = Fruits("aNames");
        column->methodId = c.methodId;
        ASSERT_TRUE(fView->BeginEditingWithEvent(n, 1));
        Type("Fig");
        fView->EndEditingWithEvents(n, true);
        const std::vector<Ran> expected = {
            {kBegins, c.target, c.methodId, "aNames", kVariableScopeInterprocess},
            {kStored, c.target, c.methodId, "aNames", kVariableScopeInterprocess},
            {kEnds, c.target, c.methodId, "aNames", kVariableScopeInterprocess},
        };
        EXPECT_EQ(fOwner->ran, expected);
    }
}

struct Placement {
    const char* name;
    int32_t currentElement;
    int32_t row;
    int32_t editedRow; // 0: no editor
    const char* shown;
};

TEST_F(GridViewEditingTest, CreateEditorTakesTheCurrentElementForRowMinus1AndRow1For0) {
    Fruits();
    const Placement cases[] = {
        {"row -1 on element 2", 2, -1, 2, "Banana"},
        {"row 0", 2, 0, 1, "Apple"},
        {"row 3", 1, 3, 3, "Cherry"},
        {"row 4", 1, 4, 0, ""},
        {"row -1 on element 0", 0, -1, 0, ""},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.name);
        SourceOf(1)->SetCurrentRow(c.currentElement, true);
        fView->CreateEditor(1, c.row, true);
        VGridInputControl* box = fView->GetEditor();
        if (c.editedRow == 0) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Plain(box->GetLoadedValue()), c.shown);
        int32_t h = 0, v = 0;
        box->GetPosition(h, v);
        EXPECT_EQ(v, fView->GetRowTop(c.editedRow, true));
        EXPECT_EQ(box->GetFrameHeight(), fView->GetRowHeight(c.editedRow, true));
        // A second editor is never made over the first.
        fView->CreateEditor(1, 1, true);
        EXPECT_EQ(fView->GetEditor(), box);
        fView->SetEditCell(1, c.editedRow);
        fView->GetColumn(1)->editing = 1;
        fView->EndEditing(1, false);
        EXPECT_EQ(fView->GetEditor(), nullptr);
    }
    // A column that is not enterable gets none when the flag asks for it.
    fView->GetColumn(1)->enterable = 0;
    fView->CreateEditor(1, 1, true);
    EXPECT_EQ(fView->GetEditor(), nullptr);
}

struct Lines {
    const char* name;
    bool horizontal;
    bool vertical;
    bool secondShown;
    int32_t edited;
    bool drawsHorizontal;
    bool drawsVertical;
};

TEST_F(GridViewEditingTest, TheLastVisibleColumnsEditorDrawsNoVerticalLine) {
    Fruits("aLeft");
    Fruits("aRight");
    const Lines cases[] = {
        {"first of two", true, true, true, 1, true, true},
        {"last of two", true, true, true, 2, true, false},
        {"first, second hidden", true, true, false, 1, true, false},
        {"no vertical lines", true, false, true, 1, true, false},
        {"no horizontal lines", false, true, true, 1, false, true},
    };
    for (const Lines& c : cases) {
        SCOPED_TRACE(c.name);
        fView->SetHorizontalLines(c.horizontal);
        fView->SetVerticalLines(c.vertical);
        fView->VCellView::SetColumnVisible(2, c.secondShown, false);
        ASSERT_TRUE(fView->BeginEditing(c.edited, 1));
        ASSERT_NE(fView->GetEditor(), nullptr);
        EXPECT_EQ(fView->GetEditor()->DrawsHorizontalLine(), c.drawsHorizontal);
        EXPECT_EQ(fView->GetEditor()->DrawsVerticalLine(), c.drawsVertical);
        fView->EndEditing(c.edited, false);
    }
}

struct Alignment {
    const char* name;
    uint8_t dataKind;
    int32_t fontAlignment;
    int32_t edited;
};

TEST_F(GridViewEditingTest, TheEditorTakesTheColumnsAlignmentAndEditsACentredColumnFromTheLeft) {
    const Alignment cases[] = {
        {"right", uint8_t(GridDataKind::String), kAlignRight, kAlignRight},
        {"centred", uint8_t(GridDataKind::String), kAlignCentred, kAlignLeft},
        {"default for text", uint8_t(GridDataKind::String), 0, kAlignLeft},
        {"default for a number", uint8_t(GridDataKind::Real), 0, kAlignRight},
    };
    int k = 0;
    for (const Alignment& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "aAligned" + std::to_string(++k);
        const int32_t n = fView->GetColumnCount() + 1;
        VGridColumn* column = fView->AddColumn(ArrayOf(name.c_str(), c.dataKind, {"1", "2"}));
        fView->SetRowCount(2, false);
        VGridFont font;
        font.SetAlignment(c.fontAlignment);
        column->SetFont(font, kGridFontAlignment);
        ASSERT_TRUE(fView->BeginEditing(n, 1));
        auto* box = dynamic_cast<VGridInputTextBox*>(fView->GetEditor());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->GetEditor(), nullptr);
        EXPECT_EQ(box->GetEditor()->GetAlignment(), c.edited);
        EXPECT_FALSE(box->IsDrawingSuspended());
        fView->EndEditing(n, false);
    }
}

// A method that deletes its column while the event runs: the view looks the column up again
// and stops, neither touching it nor raising a further event for it.
struct Deleting {
    const char* name;
    int deletedOn;
    std::vector<int> events;
};

TEST_F(GridViewEditingTest, AColumnDeletedByItsMethodStopsTheEventsCleanly) {
    const Deleting cases[] = {
        {"on 15", kBegins, {kBegins}},
        {"on 20", kStored, {kBegins, kStored}},
        {"on 14", kEnds, {kBegins, kStored, kEnds}},
    };
    for (const Deleting& c : cases) {
        SCOPED_TRACE(c.name);
        fOwner->ran.clear();
        Fruits("aGone");
        // As a method's deletion does: an edited column is ended, with its value stored,
        // before it goes.
        fOwner->during = [&](int event) {
            if (event != c.deletedOn) return;
            fView->EndEditing(1, true);
            fView->DeleteColumns(1, 1, true, true);
        };
        const bool began = fView->BeginEditingWithEvent(1, 1);
        EXPECT_EQ(began, c.deletedOn != kBegins);
        if (began) {
            Type("Lime");
            fView->EndEditingWithEvents(1, true);
        }
        fOwner->during = nullptr;
        EXPECT_EQ(fOwner->Events(), c.events);
        EXPECT_EQ(fView->GetColumnCount(), 0);
        EXPECT_FALSE(fView->GetEditCell(nullptr, nullptr));
        EXPECT_EQ(fView->GetEditor(), nullptr);
    }
}

// Closing the form deletes the view with it: whatever ran the method touches nothing more.
struct Closing {
    const char* name;
    int closedOn;
    std::vector<int> events;
};

TEST_F(GridViewEditingTest, AMethodThatClosesTheFormEndsTheEditingEventsThere) {
    const Closing cases[] = {
        {"on 15", kBegins, {kBegins}},
        {"on 20", kStored, {kBegins, kStored}},
        {"on 14", kEnds, {kBegins, kStored, kEnds}},
    };
    int k = 0;
    for (const Closing& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fView) {
            fView = new EditedGrid(fWindow.get(), fOwner.get());
            fView->SetSize(390, 200, false);
        }
        fOwner->ran.clear();
        Fruits(("aClosed" + std::to_string(++k)).c_str());
        fOwner->during = [&](int event) {
            if (event != c.closedOn) return;
            delete fView;
            fView = nullptr;
        };
        const bool began = fView->BeginEditingWithEvent(1, 1);
        EXPECT_EQ(began, c.closedOn != kBegins);
        if (began) {
            Type("Lime");
            EXPECT_FALSE(fView->EndEditingWithEvents(1, true));
        }
        fOwner->during = nullptr;
        EXPECT_EQ(fView, nullptr);
        EXPECT_EQ(fOwner->Events(), c.events);
    }
}

// The methods that run meanwhile may leave the edited column hidden or its editing flag stale:
// the editor still goes before its cell does, keeping what was typed where it can.
struct Stale {
    const char* name;
    bool hide;
    bool deleteColumn;
};

TEST_F(GridViewEditingTest, AnEditingTheColumnNoLongerAdmitsIsClosedBeforeItsCellGoes) {
    const Stale cases[] = {
        {"hidden, deleted", true, true},
        {"stale flag, deleted", false, true},
        {"hidden, sorted", true, false},
        {"stale flag, sorted", false, false},
    };
    int k = 0;
    for (const Stale& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "aStale" + std::to_string(++k);
        const int32_t n = fView->GetColumnCount() + 1;
        Fruits(name.c_str());
        Fruits(name.c_str());
        ASSERT_TRUE(fView->BeginEditing(n + 1, 2));
        Type("Plum");
        if (c.hide)
            fView->SetColumnVisible(n + 1, false);
        else
            fView->GetColumn(n + 1)->editing = 0;
        if (c.deleteColumn)
            fView->DeleteColumns(n + 1, 1, true, true);
        else
            fView->SortByHeader(n, 1);
        EXPECT_EQ(fView->GetEditor(), nullptr);
        EXPECT_FALSE(fView->GetEditCell(nullptr, nullptr));
        SourceOf(n)->Refresh();
        if (c.deleteColumn) {
            EXPECT_EQ(Element(n, 2), "Plum");
        } else {
            fView->DeleteColumns(n + 1, 1, true, true);
        }
        EXPECT_EQ(fView->GetColumnCount(), n);
        // The list box edits again.
        EXPECT_TRUE(fView->BeginEditing(n, 1));
        EXPECT_FALSE(fView->EndEditing(n, false));
    }
}

// Columns inserted at or before the edited one move it, and the cell control's, to the right.
struct Inserting {
    int32_t at;
    int32_t edited;
};

TEST_F(GridViewEditingTest, InsertedColumnsMoveTheEditedAndTheControlColumns) {
    const Inserting cases[] = {{1, 3}, {2, 1}};
    int k = 0;
    for (const Inserting& c : cases) {
        SCOPED_TRACE(c.at);
        if (k > 0) {
            delete fView;
            fView = new EditedGrid(fWindow.get(), fOwner.get());
            fView->SetSize(390, 200, false);
        }
        Fruits(("aMoved" + std::to_string(++k)).c_str());
        ASSERT_TRUE(fView->BeginEditing(1, 2));
        fView->SetControlCell(1, 3);
        fView->InsertColumns(c.at, 2, false);
        int32_t col = 0, row = 0;
        EXPECT_TRUE(fView->GetEditCell(&col, &row));
        EXPECT_EQ(col, c.edited);
        EXPECT_EQ(row, 2);
        EXPECT_EQ(fView->GetControlColumn(), c.edited);
        EXPECT_EQ(fView->GetColumn(c.edited)->editing, 1);
        EXPECT_FALSE(fView->EndEditing(c.edited, false));
        EXPECT_FALSE(fView->GetEditCell(nullptr, nullptr));
        EXPECT_EQ(fView->GetEditor(), nullptr);
        EXPECT_TRUE(fView->BeginEditing(c.edited, 1));
        EXPECT_FALSE(fView->EndEditing(c.edited, false));
    }
}

// A method shortened the array under the edited row: the commit stores nothing, so element 0
// keeps its value and no event 20 follows.
TEST_F(GridViewEditingTest, ARowPastTheShortenedArrayIsNotStoredAndRaisesNo20) {
    Fruits("aShort");
    ASSERT_TRUE(fView->BeginEditingWithEvent(1, 3));
    Type("Plum");
    ASSERT_TRUE(SourceOf(1)->DeleteRows(3, 1));
    EXPECT_FALSE(fView->CommitEditor());
    EXPECT_EQ(Element(1, 0), "zero");
    fView->EndEditingWithEvents(1, true);
    EXPECT_EQ(fOwner->Events(), (std::vector<int>{kBegins, kEnds}));
    EXPECT_EQ(Element(1, 0), "zero");
}

// A method of event 20 deleted an earlier column: the edited one moved left but stands, and
// still hears event 14.
TEST_F(GridViewEditingTest, AnEarlierColumnDeletedOn20StillLeavesEvent14ToTheEditedOne) {
    Fruits("aLeft");
    Fruits("aRight");
    ASSERT_TRUE(fView->BeginEditingWithEvent(2, 1));
    Type("Lime");
    fOwner->during = [&](int event) {
        if (event == kStored) fView->DeleteColumns(1, 1, true, true);
    };
    EXPECT_TRUE(fView->EndEditingWithEvents(2, true));
    fOwner->during = nullptr;
    EXPECT_EQ(fOwner->Events(), (std::vector<int>{kBegins, kStored, kEnds}));
    ASSERT_EQ(fOwner->ran.size(), 3u);
    EXPECT_EQ(fOwner->ran[2].variable, "aRight");
    EXPECT_EQ(fView->GetColumnCount(), 1);
}

} // namespace

// ---- through the real list box of a fixture form ----

namespace kztest {
namespace {

constexpr int16_t kListBoxMethodId = 3000;

std::string MethodEvent(int code) {
    return "method " + std::to_string(kListBoxMethodId) + " event " + std::to_string(code);
}

// A stored method of one plain line.
Bytes OneLineMethod() {
    Bytes b(kMethodHeaderSize, 0);
    b[8] = 0xFF; // -1: one plain line
    b[9] = 0xFF;
    b.push_back(0);
    b.push_back(24);
    Bytes line(24, 0);
    line[3] = 4;
    line[16] = 9;
    line[18] = 1;
    line[19] = 'x';
    b.insert(b.end(), line.begin(), line.end());
    return b;
}

class GridViewInAForm : public FormObjectsFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormObjectsFixture::SetUp());
        AddResource(kMethodResourceKind, kListBoxMethodId, OneLineMethod());
        Open();
        fRecord = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
        (*fRecord)->type = kListBoxRecordType;
        (*fRecord)->bounds = Rect{60, 10, 160, 300};
        ListBoxRecord* list = RecordAs<ListBoxRecord>(fRecord);
        list->methodId = kListBoxMethodId;
        FormEventMask mask{{0, 0}};
        for (int32_t e : {14, 15, 20})
            mask.Set(e, true);
        list->eventMask = mask;
        fGrid = dynamic_cast<VFormGrid*>(MakeFormObject(fContext, fRecord, 1));
        ASSERT_NE(fGrid, nullptr);
        (*fRecord)->runtimeObject = ToRef32(static_cast<VObject*>(fGrid));
        fTrace.clear();
    }
    void TearDown() override {
        (*fRecord)->runtimeObject = 0;
        delete fGrid;
        DisposeFormRecords(&fRecord, false);
        FormObjectsFixture::TearDown();
    }

    FormRecordHandle fRecord = nullptr;
    VFormGrid* fGrid = nullptr;
};

TEST_F(GridViewInAForm, TheListBoxMethodHearsTheEditAndTheFormRenewsItsCommandStates) {
    EditedGrid view(nullptr, fGrid);
    auto* source = new VGridVarData;
    source->SetScope(kVariableScopeProcess);
    source->SetDataKind(uint8_t(GridDataKind::Boolean));
    source->BindVariable(gridtest::Ref("aDone").bytes, kVariableScopeProcess);
    source->InsertRows(1, 3);
    source->Refresh();
    VGridColumn* column = view.AddColumn(source);
    column->methodId = 12;
    view.SetRowCount(3, false);

    fContext->menuStatesDirty = 0;
    fContext->buttonStatesDirty = 0;
    ASSERT_TRUE(view.BeginEditingWithEvent(1, 2));
    EXPECT_EQ(fContext->menuStatesDirty, 1);
    EXPECT_EQ(fContext->buttonStatesDirty, 1);
    fContext->menuStatesDirty = 0;
    fContext->buttonStatesDirty = 0;
    view.EndEditingWithEvents(1, true);
    EXPECT_EQ(fContext->menuStatesDirty, 1);
    EXPECT_EQ(fContext->buttonStatesDirty, 1);
    EXPECT_EQ(fTrace, (std::vector<std::string>{MethodEvent(15), MethodEvent(14)}));
    EXPECT_EQ(fGrid->GetScriptContext(), nullptr);
    EXPECT_EQ(fGrid->GetEventDepth(), 0);
}

// A column made unenterable ends its editing as any end does: the record form renews its
// command states; no event runs and nothing is stored.
TEST_F(GridViewInAForm, AColumnMadeUnenterableEndsItsEditingAsAnyEndDoes) {
    EditedGrid view(nullptr, fGrid);
    auto* source = new VGridVarData;
    source->SetScope(kVariableScopeProcess);
    source->SetDataKind(uint8_t(GridDataKind::Boolean));
    source->BindVariable(gridtest::Ref("aLocked").bytes, kVariableScopeProcess);
    source->InsertRows(1, 3);
    source->Refresh();
    VGridColumn* column = view.AddColumn(source);
    view.SetRowCount(3, false);
    ASSERT_TRUE(view.BeginEditing(1, 2));
    fContext->menuStatesDirty = 0;
    fContext->buttonStatesDirty = 0;
    view.SetColumnEnterable(1, false);
    EXPECT_FALSE(view.GetEditCell(nullptr, nullptr));
    EXPECT_EQ(column->editing, 0);
    EXPECT_EQ(column->enterable, 0);
    EXPECT_EQ(fContext->menuStatesDirty, 1);
    EXPECT_EQ(fContext->buttonStatesDirty, 1);
    EXPECT_TRUE(fTrace.empty());
}

} // namespace
} // namespace kztest
