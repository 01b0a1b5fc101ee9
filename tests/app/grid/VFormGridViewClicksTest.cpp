// The running list box under scripted clicks and keys (the mouse through posted events, the
// clock virtual): what each click, double click, modified click, header click, drop and key
// selects, where the cursor row goes and which form events reach the list-box object, in order.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GridVariableRefs.h"
#include "ShellTestSupport.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormGrid.h"
#include "grid/VCellScrolledView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"
#include "ui/VKeySwitch.h"
#include "ui/VWindow.h"

namespace {

using gridtest::Ref;

// Every test array is stored and read back under this scope, so SetUp has to install
// interprocessVariables before MakeView fills the arrays.
constexpr int32_t kIp = kVariableScopeInterprocess;
// The expectations count on ten rows: a Shift-click with no cursor row selects 1 to 10, and Up
// with no cursor row goes to 10.
constexpr int32_t kRows = 10;

// Modifier sets of a scripted click or key.
constexpr uint16_t kNone = 0;
constexpr uint16_t kShift = shiftKey;
constexpr uint16_t kCommand = cmdKey;
constexpr uint16_t kOption = optionKey;
constexpr uint16_t kControl = controlKey;

// A list-box object that keeps the events it is handed, has `during` stand for its methods
// (whose answer becomes the list box method's result) and answers row drags as scripted.
class ClickOwner final : public VFormGrid {
public:
    ClickOwner(VFormContext* context, FormRecordHandle record) : VFormGrid(context, record, 0) {}
    // The event is recorded before the scripted method runs, so an event whose method closes the
    // form is still in the list. The list lives in the owner, which outlives the deleted view.
    int32_t DispatchPendingEvent() override {
        const VFrameScriptContext* c = GetScriptContext();
        if (!c) return 0;
        const int event = c->GetEvent();
        events.push_back(event);
        // Cleared before the scripted method runs: a dispatch from inside it without a new context
        // finds none, returns 0 and records nothing.
        SetScriptContext(nullptr);
        return during ? during(event) : 0;
    }
    // A negative drop means that no drag took place, and both outs are left alone. Otherwise drop
    // is the row before which the dragged row is let go, so row 2 with drop 5 ends as row 4, its
    // own removal having moved the others up. The value is not used up: it answers every later
    // drag too until a test resets it.
    bool TrackRowDrag(VClic&, int32_t* dropRow, bool* moves) override {
        if (drop < 0) return false;
        *dropRow = drop;
        *moves = dropMoves;
        return true;
    }
    std::vector<int> events;
    std::function<int32_t(int)> during;
    int32_t drop = -1;
    // False stands for a drop that moves no row in this list box, as when it lands in another one;
    // the click then counts as a plain click.
    bool dropMoves = true;
};

// The view with the editing fields open to the tests.
class ClickView final : public VFormGridView {
public:
    ClickView(VView* parent, VFormGrid* owner) : VFormGridView(parent, owner) {}
    using VGridView::editColumn;
    using VGridView::editor;
    using VGridView::editRow;
};

// An editor that keeps the keys it takes.
class KeyEditor final : public VGridInputControl {
public:
    // Borrows the string from the fixture, so the keys taken can still be read once the editor is
    // gone.
    explicit KeyEditor(std::string* keys) : VGridInputControl(nullptr), fKeys(keys) {}
    // Keeps the character as it arrives here, after event 17 has run, so a key replaced by the
    // method shows up replaced.
    int16_t HandleKey(VKeySwitch& key) override {
        fKeys->push_back(char(key.GetMacChar()));
        return 0;
    }
    void DisplayValue(const VValue*, const VGridFormat*, bool) override {}
    // No value is handed out and IsModified stays false: the tests look at the route of the keys
    // and at the events, not at edited text.
    VValue* GetValue() override { return nullptr; }
    void Cut() override {}
    void Copy() override {}
    void Paste() override {}
    void ClearAll() override {}
    void SelectAll() override {}
    void SetModified(bool) override {}
    bool IsModified() override { return false; }
    void GetTextRect(VRect&) override {}
    std::string* fKeys;
};

// Holds one window, one form record and one list box at a time. MakeView may be called again
// within a test and replaces the view, its owner and the arrays; the window, the record, the form
// and the clock carry on, and so does fKeys, which a test has to clear itself.
class ClicksTest : public kztest::ShellTest {
public:
    // MakeView comes last because it stores the arrays in the interprocess table, places the view
    // in fWindow and gives the owner fRecord, all of which must exist by then.
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        // Points at a member of the fixture, so TearDown sets it back to null before fSystem goes
        // away.
        gSystem = &fSystem;
        fRecordForm = std::make_unique<saisierec>(nullptr, Handle(nullptr));
        // NewHandleClear zeroes the record, so type is the one field that needs a value here.
        fRecord = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
        (*fRecord)->type = kListBoxRecordType;
        fWindow = new VWindow(nullptr, kWindowTypeDocument, false, false, false);
        // With the window away from the screen's corner and the view at 10, 10 inside it, screen
        // and view coordinates differ, so the points of events have to be built from
        // GetScreenOrigin.
        fWindow->SetPosition(100, 50, false);
        fWindow->SetSize(500, 400, false);
        fWindow->SetVisible(true);
        MakeView(fRecordForm.get());
    }
    // The view goes before its window and its owner, and fRecord is disposed only after the owner
    // that was built on it.
    void TearDown() override {
        DropView();
        delete fWindow;
        DisposeWindowList();
        DisposeFormRecords(&fRecord, false);
        fRecordForm.reset();
        gSystem = nullptr;
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        UnregisterLanguageProcessGlobals();
        ShellTest::TearDown();
    }
    // May be called when a scripted method has already deleted the view, provided fView was set to
    // null then. The owner goes second because the view was given a bare pointer to it.
    void DropView() {
        delete fView;
        fView = nullptr;
        fOwner.reset();
    }
    // Two text columns "names" and "codes" and the selection "sel", each of the rows given.
    void MakeView(VFormContext* context, int32_t rows = kRows) {
        // Starting from nothing gives each table case its own cursor row, selection, sort, event
        // list, during and drop.
        DropView();
        fOwner = std::make_unique<ClickOwner>(context, fRecord);
        fView = new ClickView(fWindow, fOwner.get());
        fView->SetPosition(10, 10, false);
        fView->SetSize(400, 300, false);
        Arrays(rows);
        AddColumn("names", "hn");
        AddColumn("codes", "hc");
        // Bound under the prefixed name with no scope, then renamed to the bare name, which is the
        // one Arrays stores and Selected reads. SynchronizeRows follows once all three arrays are
        // bound.
        fView->BindSelectionVariable(Ref("<>sel").bytes, kGridScopeUnbound);
        const Ref bare("sel");
        fView->RenameSelectionVariable(bare.bytes, sizeof bare.bytes);
        fView->SynchronizeRows();
        // Belongs to the view just made, so it is fetched again after each rebuild and must not be
        // used once that view is gone.
        fPane = VCellView::ContentViewOf(fView->GetPane(1, 1));
        ASSERT_NE(fPane, nullptr);
    }
    // The arrays hold rows elements: names from "z" downwards, codes "c1" …, no row selected.
    static void Arrays(int32_t rows) {
        ValueCell names{}, codes{}, sel{};
        ASSERT_TRUE(InitEmptyTextArray(names));
        ASSERT_TRUE(InitEmptyTextArray(codes));
        ASSERT_TRUE(InitEmptyBooleanArray(sel));
        for (int32_t i = 1; i <= rows; ++i) {
            // Row 1 is "z", row 2 "y" and row 10 "q". The names fall as the rows rise, so an
            // ascending sort has to turn the whole list round. Row 40 still gets a single
            // character, "S".
            const std::string name(1, char('z' - i + 1));
            const std::string code = "c" + std::to_string(i);
            ASSERT_TRUE(AppendTextArrayElement(names, Ref(name.c_str()).bytes));
            ASSERT_TRUE(AppendTextArrayElement(codes, Ref(code.c_str()).bytes));
            ASSERT_TRUE(AppendBooleanArrayElement(sel, false));
        }
        ASSERT_TRUE(SetVariable(nullptr, kIp, Ref("names").bytes, &names));
        ASSERT_TRUE(SetVariable(nullptr, kIp, Ref("codes").bytes, &codes));
        ASSERT_TRUE(SetVariable(nullptr, kIp, Ref("sel").bytes, &sel));
    }
    void AddColumn(const char* array, const char* header) {
        // Appends: the new column's number is one past the present count, so the order of the
        // calls makes "names" column 1 and "codes" column 2.
        const int32_t n = fView->GetColumnCount() + 1;
        fView->InsertColumns(n, 1, false);
        fView->BindColumn(n, Ref(array).bytes, kIp, Ref(header).bytes, kIp);
        fView->PrepareVariables();
    }
    // Reads the array and not the view, so it shows that a selection has reached the variable.
    // Rows come out in rising order, which the expected lists must follow.
    static std::vector<int32_t> Selected() {
        ValueCell c{};
        GetVariable(nullptr, kIp, Ref("sel").bytes, &c);
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= GetArraySize(c); ++i)
            if (GetBooleanArrayElement(c, i)) out.push_back(i);
        return out;
    }
    static std::string Name(int32_t row) {
        ValueCell c{};
        GetVariable(nullptr, kIp, Ref("names").bytes, &c);
        // A Pascal string: byte 0 holds the length and the characters start at byte 1, hence 256
        // bytes for up to 255 characters.
        uint8_t text[256] = {};
        GetTextArrayElement(c, row, text, 255);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    // The global point of cell (column, row).
    Point CellPoint(int32_t column, int32_t row) const {
        // Aims a few pixels inside the cell's top left corner. The tests also ask for row 11 of 10
        // to click below the last row.
        int32_t h = 0, v = 0;
        fView->GetScreenOrigin(&h, &v);
        h += fView->GetColumnLeft(column, false) + 5;
        v += fView->GetColumnHeaderHeight(false) + fView->GetRowTop(row, false) + 3;
        // Point takes v before h.
        return Point{int16_t(v), int16_t(h)};
    }
    // Aims at the middle of the header, away from the column edges, where a press could mean
    // resizing instead.
    Point HeaderPoint(int32_t column) const {
        int32_t h = 0, v = 0;
        fView->GetScreenOrigin(&h, &v);
        h += fView->GetColumnLeft(column, false) + fView->GetColumnWidth(column, false) / 2;
        v += 5;
        return Point{int16_t(v), int16_t(h)};
    }
    static void Post(EventKind what, Point where, uint16_t modifiers = 0) {
        EventRecord e{};
        e.what = what;
        // Stamped from the virtual clock, so the time between two clicks depends on AdvanceTicks
        // and not on how fast the test runs.
        e.when = TickCount();
        e.where = where;
        e.modifiers = modifiers;
        kzplat::PostEvent(e);
    }
    // A press and release on the row of column 1; a click at the same place within the
    // double-click time counts as the second of a double click. The clock then moves on by
    // the ticks given.
    void Click(int32_t row, uint16_t modifiers = kNone, uint32_t after = 40, int32_t column = 1) {
        // Worked out before the call because a closing method may delete the view; nothing after
        // CellClicked touches fView or fPane.
        const Point where = CellPoint(column, row);
        EventRecord e{};
        e.what = mouseDown;
        e.when = TickCount();
        e.where = where;
        e.modifiers = modifiers;
        Post(mouseDown, where, modifiers);
        VClic click(e, nullptr);
        // Must precede CellClicked, which tells a double click by this count. The default of 40
        // ticks afterwards keeps the next click single, while 5 ticks let it pair up.
        click.CountClicks();
        fView->CellClicked(fPane, column, row, click);
        // Posted only after CellClicked has returned, so no release is waiting in the queue during
        // the call.
        Post(mouseUp, where, modifiers);
        kzplat::AdvanceTicks(after);
    }
    // The system hears the first press of a double click on the row; the view does not.
    void FirstClickOnly(int32_t row) {
        // Counts at the same point that Click uses for the row and moves on by only 5 ticks, so
        // the Click that follows is the second of the pair.
        EventRecord e{};
        e.what = mouseDown;
        e.when = TickCount();
        e.where = CellPoint(1, row);
        VClic click(e, nullptr);
        click.CountClicks();
        kzplat::AdvanceTicks(5);
    }
    // A header press, released before the view hears it unless held.
    void HeaderClick(int32_t column, uint16_t modifiers = kNone, bool held = false) {
        const Point where = HeaderPoint(column);
        EventRecord e{};
        e.what = mouseDown;
        e.when = TickCount();
        e.where = where;
        e.modifiers = modifiers;
        Post(mouseDown, where, modifiers);
        // The release has to be waiting before ColumnHeaderClicked runs, because the view follows
        // the press to tell a click from a drag. Without it the press stays held and the sort
        // waits for Idle.
        if (!held) Post(mouseUp, where, modifiers);
        VClic click(e, nullptr);
        VCellScrolledView* header = VCellView::ContentViewOf(fView->GetPane(1, 1));
        fView->ColumnHeaderClicked(header, column, 0, click);
        kzplat::AdvanceTicks(40);
    }
    int16_t Key(int32_t k, uint16_t modifiers = kNone) {
        EventRecord e{};
        e.what = keyDown;
        e.when = TickCount();
        // The character goes in the low byte of the message. Return is 13, Escape 27, Tab 9, Up
        // 30, Down 31, Page Up 11, Page Down 12, Home 1 and End 4; the key 31 has nothing to do
        // with event 31.
        e.message = uint32_t(k) & charCodeMask;
        e.modifiers = modifiers;
        VKeySwitch key(e, false);
        return fView->HandleKey(key);
    }
    // A cell edited through a key editor (the editor's keys go to fKeys).
    void EditCell(int32_t column, int32_t row) {
        // Sets the editing state by hand, so opening the editor raises no event and the list holds
        // only what the key brings. The view's edit cell and the column's editing flag have to
        // agree.
        fView->editor = new KeyEditor(&fKeys);
        fView->editColumn = column;
        fView->editRow = row;
        fView->GetColumn(column)->editing = 1;
    }
    // Runs one idle pass, in which a deferred edit starts and a held header press is finished
    // after its release.
    void Idle() { fView->Idle(false); }

    VSystem fSystem;
    std::unique_ptr<saisierec> fRecordForm;
    FormRecordHandle fRecord = nullptr;
    VWindow* fWindow = nullptr;
    std::unique_ptr<ClickOwner> fOwner;
    ClickView* fView = nullptr;
    VCellScrolledView* fPane = nullptr;
    std::string fKeys;
};

// One scripted row: what is done first (its events not kept), then what is looked at.
struct Script {
    const char* what;
    // May be empty; the case then starts from the bare view with nothing selected and cursor row
    // 0.
    std::function<void(ClicksTest&)> before;
    std::function<void(ClicksTest&)> act;
    std::vector<int32_t> selected;
    int32_t cursorRow;
    std::vector<int> events;
};

using T = ClicksTest;

// Each case gets a fresh view, runs before, forgets the events so far, runs act and then compares
// the selection array, the cursor row and the events, whose order counts. In the lists 4 comes
// with a click, 13 with a double click, 42 with a header press, 30 with a sort and 34 with a moved
// row.
TEST_F(ClicksTest, ScriptedClicksAndKeysSelectMoveTheCursorAndRaiseTheirEvents) {
    const Script scripts[] = {
        {"click 3", nullptr, [](T& t) { t.Click(3); }, {3}, 3, {4, 31}},
        {"click 3, Shift-click 6",
         [](T& t) { t.Click(3); },
         [](T& t) { t.Click(6, kShift); },
         {3, 4, 5, 6},
         3,
         {4, 31}},
        {"then Command-click 4 deselects it",
         [](T& t) {
             // Leaves rows 3 to 6 selected with the cursor row still 3. Taking out row 4 gives 3,
             // 5, 6 and does not move the cursor row.
             t.Click(3);
             t.Click(6, kShift);
         },
         [](T& t) { t.Click(4, kCommand); },
         {3, 5, 6},
         3,
         {4, 31}},
        {"then Command-click 8 adds it as the cursor row",
         [](T& t) {
             // Starts from 3, 5, 6. Adding a row by Command-click makes it the cursor row, unlike
             // taking one out.
             t.Click(3);
             t.Click(6, kShift);
             t.Click(4, kCommand);
         },
         [](T& t) { t.Click(8, kCommand); },
         {3, 5, 6, 8},
         8,
         {4, 31}},
        {"Option-click 7 selects only it",
         [](T& t) { t.Click(3); },
         [](T& t) { t.Click(7, kOption); },
         {7},
         7,
         {4, 31}},
        {"single mode: Shift-click 6 selects only 6",
         [](T& t) {
             // Mode 1 holds one selected row. The Shift-click replaces row 3 by row 6 yet leaves
             // the cursor row at 3, so the two differ here.
             t.fView->SetSelectionMode(1);
             t.Click(3);
         },
         [](T& t) { t.Click(6, kShift); },
         {6},
         3,
         {4, 31}},
        {"single mode: Command-click on the selected row deselects it",
         [](T& t) {
             // The cursor row stays 3 though nothing is selected any more: an empty selection does
             // not imply cursor row 0.
             t.fView->SetSelectionMode(1);
             t.Click(3);
         },
         [](T& t) { t.Click(3, kCommand); },
         {},
         3,
         {4, 31}},
        {"Shift-click with cursor 0 selects every row",
         nullptr,
         [](T& t) { t.Click(6, kShift); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         0,
         {4, 31}},
        {"double click on row 5 adds it: 13, no 31",
         [](T& t) { t.Click(5, kNone, 5); },
         [](T& t) { t.Click(5, kNone, 40); },
         {5},
         5,
         {13}},
        {"double click below the last row: 13 and 31",
         [](T& t) {
             // Row 5 must still be selected when the second press arrives, so that 31 has a change
             // to report. A first press heard by the view would already have emptied the selection
             // with 4 and 31.
             t.Click(5);
             t.FirstClickOnly(11);
         },
         [](T& t) { t.Click(11, kNone, 40); },
         {},
         0,
         {13, 31}},
        {"single click below the last row deselects all",
         [](T& t) { t.Click(5); },
         [](T& t) { t.Click(11); },
         {},
         0,
         {4, 31}},
        {"Control-click on an unselected row selects only it",
         [](T& t) { t.Click(2); },
         [](T& t) { t.Click(7, kControl); },
         {7},
         2,
         {4, 31}},
        {"Control-click on a selected row changes nothing",
         [](T& t) { t.Click(2); },
         [](T& t) { t.Click(2, kControl); },
         {2},
         2,
         {4}},
        {"the deferred edit: a click on the selected text cell, then idle after the double-click "
         "time",
         [](T& t) { t.Click(3); },
         [](T& t) {
             // Row 3 is selected before this click, which is what lets the click edit. The edit
             // waits because a second press could still make it a double click; after 40 ticks
             // Idle raises 41 and then 15.
             t.Click(3, kNone, 40);
             t.Idle();
         },
         {3},
         3,
         {4, 41, 15}},
        {"a click on an unselected cell only selects it; no edit at idle",
         nullptr,
         [](T& t) {
             // The same click and idle as in the case before, but the row was not selected
             // beforehand, so neither 41 nor 15 comes.
             t.Click(3, kNone, 40);
             t.Idle();
         },
         {3},
         3,
         {4, 31}},
        {"row 2 dropped before 5 moves to 4: 34, no 4",
         [](T& t) { t.fOwner->drop = 5; },
         [](T& t) { t.Click(2); },
         {4},
         4,
         {34, 31}},
        {"row 2 dropped before 3 moves nothing: 4",
         [](T& t) { t.fOwner->drop = 3; },
         [](T& t) { t.Click(2); },
         {2},
         2,
         {4, 31}},
        {"a drop into another list box: 4",
         [](T& t) {
             // The drop alone would move the row; with dropMoves false no 34 comes and row 2 is
             // selected as after any click.
             t.fOwner->drop = 6;
             t.fOwner->dropMoves = false;
         },
         [](T& t) { t.Click(2); },
         {2},
         2,
         {4, 31}},
        {"a header method answering 1 to 42 refuses the sort",
         [](T& t) { t.fOwner->during = [](int e) { return e == 42 ? 1 : 0; }; },
         [](T& t) { t.HeaderClick(1); },
         {},
         0,
         {42}},
        {"a header method answering 0 sorts: 30",
         nullptr,
         [](T& t) { t.HeaderClick(1); },
         {},
         0,
         {42, 30}},
        {"a Control-click on a header raises only 42",
         nullptr,
         [](T& t) { t.HeaderClick(1, kControl); },
         {},
         0,
         {42}},
        {"a header press held sorts at the release",
         nullptr,
         [](T& t) {
             // No release is queued, so the press outlives the call. The first Idle runs with the
             // button still down, the second finds the release on the same header.
             t.HeaderClick(1, kNone, true);
             t.Idle();
             kzplat::AdvanceTicks(1);
             const Point at = t.HeaderPoint(1);
             Post(mouseUp, at);
             t.Idle();
         },
         {},
         0,
         {42, 30}},
        {"a letter: 17, 28, 45 and the editor takes it",
         [](T& t) {
             t.Click(3);
             t.EditCell(1, 3);
         },
         [](T& t) {
             t.Key('a');
             EXPECT_EQ(t.fKeys, "a");
         },
         {3},
         3,
         {17, 28, 45}},
        {"a key replaced in 17 reaches the editor replaced",
         [](T& t) {
             t.Click(3);
             t.EditCell(1, 3);
             // The method changes the key in the record while 17 runs, so the view has to take the
             // key from entryKey again after the event instead of passing on the one it was given.
             saisierec* record = t.fRecordForm.get();
             t.fOwner->during = [record](int e) {
                 if (e == 17) record->entryKey = 'B';
                 return 0;
             };
         },
         [](T& t) {
             t.Key('a');
             EXPECT_EQ(t.fKeys, "B");
             EXPECT_EQ(t.fRecordForm->entryKey, 'B');
         },
         {3},
         3,
         {17, 28, 45}},
        {"Return ends the editing and selects only the edited row: no 31",
         [](T& t) {
             // Rows 3 to 6 are selected and row 5 is edited. Return cuts the selection down to the
             // edited row and raises 14 as the editing ends, but no 31 for the changed selection.
             t.Click(3);
             t.Click(6, kShift);
             t.EditCell(1, 5);
         },
         [](T& t) {
             EXPECT_EQ(t.Key(13), 0);
             EXPECT_EQ(t.fView->GetEditor(), nullptr);
         },
         {5},
         5,
         {17, 14}},
        {"Escape ends the editing the same way",
         [](T& t) {
             t.Click(3);
             t.EditCell(1, 4);
         },
         [](T& t) {
             EXPECT_EQ(t.Key(27), 0);
             EXPECT_EQ(t.fView->GetEditor(), nullptr);
         },
         {4},
         4,
         {17, 14}},
        {"Tab goes to the next editable cell",
         [](T& t) {
             t.Click(3);
             t.EditCell(1, 3);
         },
         [](T& t) {
             // Column 1 is left with 14 and column 2 opened with 15. No 41 comes here, unlike in
             // the edit that starts at idle.
             EXPECT_EQ(t.Key(9), 0);
             EXPECT_EQ(t.fView->GetLastCellColumn(), 2);
             EXPECT_EQ(t.fView->GetLastCellRow(), 3);
             EXPECT_TRUE(t.fView->IsEditCell(2, 3));
         },
         {3},
         3,
         {17, 14, 15}},
        {"Up from 0 in 10 rows selects row 10", nullptr, [](T& t) { t.Key(30); }, {10}, 10, {31}},
        {"Up on row 1 does nothing", [](T& t) { t.Click(1); }, [](T& t) { t.Key(30); }, {1}, 1, {}},
        {"Down from 4 selects only 5",
         [](T& t) { t.Click(4); },
         [](T& t) { t.Key(31); },
         {5},
         5,
         {31}},
        {"Shift-Down three times from 4",
         [](T& t) { t.Click(4); },
         [](T& t) {
             // The selection spreads from row 4 to the cursor row: 4 to 5, 4 to 6, 4 to 7, with
             // one 31 a key. The cursor row moves along, which it does not for a Shift-click.
             for (int i = 0; i < 3; ++i)
                 t.Key(31, kShift);
         },
         {4, 5, 6, 7},
         7,
         {31, 31, 31}},
        {"then Shift-Up",
         [](T& t) {
             t.Click(4);
             for (int i = 0; i < 3; ++i)
                 t.Key(31, kShift);
         },
         [](T& t) {
             // The anchor row stays 4 while the cursor row steps back from 7 to 6, so row 7 drops
             // out.
             t.Key(30, kShift);
             EXPECT_EQ(t.fView->GetAnchorRow(), 4);
         },
         {4, 5, 6},
         6,
         {31}},
        {"Page Down, Home and End keep the selection",
         [](T& t) { t.Click(4); },
         [](T& t) {
             // These keys only scroll: the selected row and the cursor row both stay 4 and no
             // event comes.
             EXPECT_EQ(t.Key(12), 0);
             EXPECT_EQ(t.Key(1), 0);
             EXPECT_EQ(t.Key(4), 0);
         },
         {4},
         4,
         {}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        MakeView(fRecordForm.get());
        fKeys.clear();
        // Keeps the last click of one case from pairing with the first of the next as a double
        // click, since fSystem lives on across the cases.
        kzplat::AdvanceTicks(100);
        auto& self = static_cast<T&>(*this);
        if (s.before) s.before(self);
        fOwner->events.clear();
        s.act(self);
        EXPECT_EQ(Selected(), s.selected);
        EXPECT_EQ(fView->GetCursorRow(), s.cursorRow);
        EXPECT_EQ(fOwner->events, s.events);
    }
}

// The arrays under a moved row and a sort follow; the moved row's numbers are kept.
TEST_F(ClicksTest, ADroppedRowMovesItsElementsAndAHeaderClickSorts) {
    fOwner->drop = 5;
    Click(2);
    int32_t from = 0, to = 0;
    // Row 2 leaves first, rows 3 and 4 move up, and the place before the old row 5 is then row 4.
    // So the kept number is 4 and not the 5 of the drop.
    fView->GetMovedRow(&from, &to);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 4);
    EXPECT_EQ(Name(4), "y");
    EXPECT_EQ(fView->GetLastCellRow(), 4);
    EXPECT_EQ(fView->GetLastCellColumn(), 0);
    fOwner->drop = -1;
    HeaderClick(1);
    EXPECT_EQ(fView->GetSortedColumn(), 1);
    // Sorted upwards the names run from "q" to "z", whatever place "y" had after the move.
    EXPECT_EQ(Name(1), "q");
    EXPECT_EQ(Name(10), "z");
    EXPECT_EQ(fView->GetHeaderMarks()->GetCount(), 2);
}

TEST_F(ClicksTest, AHeaderDroppedOnColumnTwoMovesItAndRaises32) {
    VGridColumn* first = fView->GetColumn(1);
    VGridColumn* second = fView->GetColumn(2);
    // The second number is the column's new place itself, unlike a row drop, which names the row
    // to land before. The same column objects change places, as the pointer checks show.
    fView->DropColumnHeader(1, 2);
    int32_t from = 0, to = 0;
    fView->GetMovedColumn(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    EXPECT_EQ(fOwner->events, std::vector<int>{32});
    EXPECT_EQ(fView->GetColumn(2), first);
    EXPECT_EQ(fView->GetColumn(1), second);
    fOwner->events.clear();
    fView->DropColumnHeader(1, 0); // no drop place: nothing
    EXPECT_TRUE(fOwner->events.empty());
}

// A header pressed and dragged past the middle of the next column moves there: event 32 and no
// click (no 42, no sort); a press let go where it was is a click.
TEST_F(ClicksTest, AHeaderDraggedPastTheNextColumnsMiddleMovesWithoutAClick) {
    VGridColumn* first = fView->GetColumn(1);
    const Point from = HeaderPoint(1);
    int32_t h = 0, v = 0;
    fView->GetScreenOrigin(&h, &v);
    // Three quarters into column 2, so past the middle that decides whether the columns change
    // places.
    const int32_t to = h + fView->GetColumnLeft(2, false) + fView->GetColumnWidth(2, false) * 3 / 4;
    // An event left over in the queue could be taken for part of the drag.
    FlushEvents(everyEvent, 0);
    EventRecord e{};
    e.what = mouseDown;
    e.when = TickCount();
    e.where = from;
    Post(mouseDown, from);
    // Every event of the drag has to be queued before ColumnHeaderClicked, which follows the mouse
    // inside that one call. The moves come 8 pixels and 2 ticks apart, and the release carries the
    // exact end point.
    uint32_t t = TickCount();
    for (int32_t x = from.h + 8; x <= to; x += 8) {
        EventRecord moved{};
        moved.what = osEvt;
        moved.message = static_cast<uint32_t>(0xFA) << 24; // mouse moved
        moved.when = t += 2;
        moved.where = Point{from.v, int16_t(x)};
        kzplat::PostEvent(moved);
    }
    Post(mouseUp, Point{from.v, int16_t(to)});
    VClic click(e, nullptr);
    fView->ColumnHeaderClicked(VCellView::ContentViewOf(fView->GetPane(1, 1)), 1, 0, click);
    EXPECT_EQ(fOwner->events, std::vector<int>{32});
    EXPECT_EQ(fView->GetColumn(2), first);
    int32_t moveFrom = 0, moveTo = 0;
    fView->GetMovedColumn(&moveFrom, &moveTo);
    EXPECT_EQ(moveFrom, 1);
    EXPECT_EQ(moveTo, 2);
}

// A method that closes the form deletes the view with it: the click, header press or key that
// ran it touches nothing of the view afterwards, and raises no later event.
struct ClosingCase {
    const char* name;
    int closedOn;
    std::function<void(ClicksTest&)> act;
    // Ends with closedOn, as nothing may be raised after it.
    std::vector<int> events;
};

TEST_F(ClicksTest, AMethodThatClosesTheFormEndsTheClickOrKeyThere) {
    const ClosingCase cases[] = {
        {"a click closed on 4", 4, [](ClicksTest& t) { t.Click(3); }, {4}},
        {"a Shift-click closed on 4", 4, [](ClicksTest& t) { t.Click(6, kShift); }, {4}},
        {"a click closed on 31", 31, [](ClicksTest& t) { t.Click(3); }, {4, 31}},
        {"a header press closed on 42", 42, [](ClicksTest& t) { t.HeaderClick(1); }, {42}},
        {"a header press closed on 30", 30, [](ClicksTest& t) { t.HeaderClick(1); }, {42, 30}},
        {"a key closed on 17",
         17,
         [](ClicksTest& t) {
             // With an editor open the key raises 17 first; the 28 and 45 that otherwise follow
             // must not come.
             t.EditCell(1, 2);
             t.Key('a');
         },
         {17}},
        {"Down closed on 31", 31, [](ClicksTest& t) { t.Key(31); }, {31}},
    };
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeView(fRecordForm.get());
        fOwner->events.clear();
        // Deletes the view from within the view's own call, so each of its methods still running
        // must notice that and return without touching a member. The owner is kept, which lets the
        // events be compared afterwards.
        fOwner->during = [this, closedOn = c.closedOn](int event) -> int32_t {
            if (event == closedOn) {
                delete fView;
                fView = nullptr;
            }
            return 0;
        };
        c.act(*this);
        fOwner->during = nullptr;
        // Also shows that the closing event came at all.
        EXPECT_EQ(fView, nullptr);
        EXPECT_EQ(fOwner->events, c.events);
    }
}

TEST_F(ClicksTest, PageDownScrollsByTheVisibleHeightAndHomeAndEndShowTheirRows) {
    MakeView(fRecordForm.get(), 40);
    // The 40 rows overfill the pane, so there is something to scroll. With a height of 0 the Page
    // Down comparison would hold without any scrolling.
    const int32_t height = fPane->GetHeight();
    ASSERT_GT(height, 0);
    Key(12);
    EXPECT_EQ(fPane->GetScrollV(), height);
    Key(11);
    EXPECT_EQ(fPane->GetScrollV(), 0);
    Key(4);
    // End puts the bottom of row 40 on the bottom edge of the pane, hence the row's lower edge
    // less the visible height.
    EXPECT_EQ(fPane->GetScrollV(),
              fView->GetRowTop(40, false) + fView->GetRowHeight(40, false) - height);
    Key(1);
    EXPECT_EQ(fPane->GetScrollV(), 0);
}

// ---- the mended faults ----

// A cursor row the arrays no longer reach is taken as the row count: Down does not step on
// past the last row clearing the selection.
TEST_F(ClicksTest, ACursorRowPastTheRowsIsTakenAsTheRowCount) {
    MakeView(fRecordForm.get(), 15);
    Click(15);
    // The arrays shrink from 15 rows to 10 while the cursor row stays 15. SynchronizeRows does not
    // correct it, which the assertion confirms as the starting point.
    Arrays(10);
    fView->SynchronizeRows();
    ASSERT_EQ(fView->GetCursorRow(), 15);
    // Row 3 is selected so that a cleared selection would be seen.
    fView->SelectRows(3, 1, 0, nullptr, false);
    fOwner->events.clear();
    // 15 counts as 10, the last row, so Down has nowhere to go: the cursor row becomes 10 while
    // the selection and the events stay as they were. Up then steps from 10 to 9 and selects it.
    Key(31);
    EXPECT_EQ(fView->GetCursorRow(), 10);
    EXPECT_EQ(Selected(), std::vector<int32_t>{3});
    EXPECT_TRUE(fOwner->events.empty());
    Key(30);
    EXPECT_EQ(fView->GetCursorRow(), 9);
    EXPECT_EQ(Selected(), std::vector<int32_t>{9});
    EXPECT_EQ(fOwner->events, std::vector<int>{31});
}

TEST_F(ClicksTest, WithNoRowsTheArrowsDoNothing) {
    MakeView(fRecordForm.get(), 0);
    // With rows, Up from cursor row 0 goes to the last one; here there is no last row, so the
    // cursor and anchor rows stay 0 and nothing is raised, with Shift or without.
    for (int k : {30, 31}) {
        Key(k);
        Key(k, kShift);
    }
    EXPECT_EQ(fView->GetCursorRow(), 0);
    EXPECT_EQ(fView->GetAnchorRow(), 0);
    EXPECT_EQ(fView->GetLastCellRow(), 0);
    EXPECT_TRUE(fOwner->events.empty());
}

// A method run for an event that deletes the column: what followed the event stops.
TEST_F(ClicksTest, AMethodThatDeletesTheColumnStopsWhatFollowsItsEvent) {
    struct Row {
        const char* what;
        int deletingEvent;
        std::function<void(ClicksTest&)> act;
        std::vector<int> events;
    };
    const Row rows[] = {
        {"the sort after 42", 42, [](ClicksTest& t) { t.HeaderClick(1); }, {42}},
        {"the edit after 41",
         41,
         [](ClicksTest& t) {
             t.Click(3);
             t.fOwner->events.clear();
             t.Click(3, kNone, 40);
             // Idle raises 41, the column goes away while its method runs, and the 15 that would
             // open the editor must not follow.
             t.Idle();
         },
         {4, 41}},
        {"the key after 17",
         17,
         [](ClicksTest& t) {
             t.Click(3);
             t.fOwner->events.clear();
             t.EditCell(1, 3);
             // Down with the editor gone would move the cursor; the key stops with its column.
             t.Key(31);
             EXPECT_EQ(t.fView->GetCursorRow(), 3);
         },
         {17}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MakeView(fRecordForm.get());
        fKeys.clear();
        // The view outlives the event and only column 1 goes. Unlike with a closed form, the call
        // continues on a live view, but it must not use the column or its editor again.
        ClickView* view = fView;
        const int deleting = r.deletingEvent;
        fOwner->during = [view, deleting](int e) {
            if (e == deleting) view->DeleteColumns(1, 1, true, false);
            return 0;
        };
        r.act(*this);
        EXPECT_EQ(fOwner->events, r.events);
        EXPECT_EQ(fView->GetSortedColumn(), 0);
        EXPECT_EQ(fView->GetEditor(), nullptr);
        EXPECT_EQ(fKeys, "");
        // One column of two is left, so the deleting event did run.
        EXPECT_EQ(fView->GetColumnCount(), 1);
    }
}

// Without a record form the key has no field to pass through: it reaches the editor as typed,
// and the events still run.
TEST_F(ClicksTest, WithoutARecordFormTheKeyStaysAndItsEventsStillRun) {
    // Building the owner without a form context is the only change; the 17, 28 and 45 expected
    // below are the same as with a record form.
    MakeView(nullptr);
    Click(3);
    EditCell(1, 3);
    fOwner->events.clear();
    Key('q');
    EXPECT_EQ(fKeys, "q");
    EXPECT_EQ(fOwner->events, (std::vector<int>{17, 28, 45}));
}

} // namespace
