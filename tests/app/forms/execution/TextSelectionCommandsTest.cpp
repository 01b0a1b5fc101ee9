// The text selection, page and drag commands run from method lines (tokenized from text, parsed
// through the application's syntax table, run by the dispatcher) in a record form running
// headless: a compiled three-page form opened in its context on a window, the first page's two
// fields with their text views and the focus in the first; the rows check what the variables
// receive and what the context is left to apply.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "FormContextTestSupport.h"
#include "FormEntryFixture.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "commands/TextSelection.h"
#include "commands/TextSelectionForms.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/StandardActions.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/MethodContext.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/DragDropState.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/VKzVariables.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::LongCell;
using kztest::PStr;
using kztest::TextCell;
using kztest::UndefinedCell;

// Three pages; the first holds the two fields.
const char* const kThreePageForm =
    "form formObjectName=\"Entry\" eventMask=0x10020010,0x00002000\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vFirst\" variableName=\"vFirst\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "variable bounds=50,20,70,200 name=\"vSecond\" variableName=\"vSecond\" fontSize=12 "
    "focusable=1 keyboardFocusable=1\n"
    "page\n"
    "text bounds=4,4,20,200 text=\"Two\"\n"
    "page\n"
    "text bounds=4,4,20,200 text=\"Three\"\n";

// Runs command lines against a live form and compares what they leave behind. Put and Get handle
// the process variables, Run executes one line inside or outside the form, and RecordDrop plants a
// drop. Set Selection and the page commands do not act at once but fill pending fields of the
// context, so tests read those fields and reset them between runs.
class TextSelectionCommandsTest : public kztest::FormEntryFixture {
protected:
    const char* FormText() const override { return kThreePageForm; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormEntryFixture::SetUp());
        kztest::InstallCommandLines();
        Open();
        // The form is opened and sized before the objects are attached and given the focus.
        AdaptToWindowSize(fContext, true, false);
        fContext->enterable = 1;
        for (VFormObject_Control* object : Objects())
            if (!object->GetTextView()) object->AttachToPage(false);
        // Tests address the fields by position, 0 for vFirst and 1 for vSecond, so the count is
        // fixed here.
        ASSERT_EQ(2u, Objects().size());
        ASSERT_TRUE(FormContextSetFocusObject(fContext, Objects().at(0), kFocusByEntryOrder));
        SetTextVariable("vFirst", "abcdefgh");
        SetTextVariable("vSecond", "ijklmnop");
        // The text views were made before the variables had their values. Without this refresh
        // they would not hold the eight letters the selection ranges refer to.
        for (VFormObject_Control* object : Objects())
            object->RefreshDynamicContent(false);
    }
    void TearDown() override {
        // The command lines were installed after the base fixture was set up, so they are removed
        // before it is torn down.
        kztest::RemoveCommandLines();
        FormEntryFixture::TearDown();
    }

    void Put(const char* name, const ValueCell& cell) {
        // The variable is created when it is missing, so rows can use names such as vS that the
        // form does not know. A failed assertion ends only this helper, not the calling test.
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, PStr(name), &cell));
    }
    void SetTextVariable(const char* name, const std::string& text) { Put(name, TextCell(text)); }
    static ValueCell Get(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    // The kind is part of the string, so "long 2" and "real 2.000000" differ and a comparison
    // checks type and value at once. Kinds other than these two show just their number.
    static std::string Described(const ValueCell& cell) {
        if (cell.fType == K::kLongint) return "long " + std::to_string(cell.uValue.fLongint);
        if (cell.fType == K::kReal) return "real " + std::to_string(cell.uValue.fReal);
        return "kind " + std::to_string(int(cell.fType));
    }
    // Runs the line in the form's method (or outside any form), for the form event given.
    kztest::LineOutcome Run(const std::string& text, bool inForm = true, uint8_t event = 0,
                            const ValueCell& preset = UndefinedCell(), void* table = nullptr) {
        Handle line = kztest::TokenizedLine(nullptr, text);
        MethodContext shape;
        // Without a form context the line runs as if outside any form, where these commands must
        // change nothing or report that nothing is there.
        shape.formContext = inForm ? static_cast<VFormContext*>(fContext) : nullptr;
        shape.eventCode = event;
        // The preset is the result cell before the line runs, and its kind can decide the kind of
        // the answer: Drop Position gives "real 6.000000" for a real preset and "long 6" for a
        // long one.
        kztest::LineOutcome out = kztest::RunCommandLine(line, preset, {}, table, &shape);
        DisposeHandle(line);
        return out;
    }
    // The pointer block a pointer variable holds (zeros when it holds none).
    static PointerBlock PointerOf(const ValueCell& cell) {
        PointerBlock block{};
        Handle record = cell.fType == K::kPointer ? cell.uValue.fPointer.get() : nullptr;
        // A block shorter than expected is not copied, so the caller gets zeros and not bytes from
        // beyond its end.
        if (record && *record && GetHandleSize(record) >= kPointerBlockSize)
            std::memcpy(&block, *record, sizeof block);
        return block;
    }
    static std::string PointerText(const PointerBlock& b) {
        if (b.fClass == kPointerClassVariable) {
            // The name is a Pascal string: its first byte is the length and the characters follow.
            const uint8_t* name = b.uValue.fVariable.fName;
            return "variable " + std::to_string(b.fScope) + " \"" +
                   std::string(reinterpret_cast<const char*>(name + 1), name[0]) + "\" " +
                   std::to_string(b.uValue.fVariable.fIndice);
        }
        // Any class other than a variable is described as a field, so a pointer to a whole table
        // reads as field 0, for example "field 0 of 4".
        return "field " + std::to_string(b.uValue.fTableField.fField) + " of " +
               std::to_string(b.uValue.fTableField.fTable);
    }
    // The record of the form's object of that name.
    FormRecordHandle RecordOf(const char* name) const {
        for (VFormObject_Control* object : Objects()) {
            FormRecordHandle r = object->GetRecord();
            // The length byte is compared along with the characters, so a name that merely begins
            // the same does not match.
            if (std::memcmp((*r)->name, PStr(name), size_t(PStr(name)[0]) + 1) == 0) return r;
        }
        return nullptr;
    }
    // The last drop on the form, as the drag code records it.
    void RecordDrop(uint32_t source, int32_t sourceElement, int16_t process, int32_t dropped) {
        DragDropState drop;
        // Without this flag the numbers below do not count as a drop. Tests that want no drop
        // clear the whole dropInfo.
        drop.SetDropRecorded(true);
        drop.SetSourceRecord(source);
        drop.SetSourceElement(sourceElement);
        drop.SetSourceProcess(process);
        drop.SetDropElement(dropped);
        // The state is built in full and copied as bytes, so nothing of an earlier drop remains,
        // its destination included.
        std::memcpy(fContext->dropInfo, drop.bytes, sizeof fContext->dropInfo);
    }
};

TEST_F(TextSelectionCommandsTest, ReadSelectionGivesTheObjectsOrTheFocusedSelectionFromOne) {
    struct Row {
        std::string line;
        std::function<void()> before;
        bool inForm;
        int32_t start;
        int32_t end;
    };
    const auto objects = Objects();
    // Objects count from 0 and the command from 1, so the range 1 to 3 reads as 2 and 4, and an
    // empty selection at the start as 1 and 1. No selection gives -1 and -2, which no real one
    // can.
    const std::vector<Row> rows = {
        {"Read Selection(vS;vE)", [&] { objects[0]->SetSelectionRange(1, 3); }, true, 2, 4},
        {"Read Selection(vS;vE)", [&] { objects[0]->SetSelectionRange(0, 0); }, true, 1, 1},
        {"Read Selection(vSecond;vS;vE)", [&] { objects[1]->SetSelectionRange(2, 5); }, true, 3, 6},
        // Without a focused object, or outside a form, there is no selection to read.
        {"Read Selection(vS;vE)", [&] { fContext->focusObject = nullptr; }, true, -1, -2},
        {"Read Selection(vS;vE)", [] {}, false, -1, -2},
    };
    for (const Row& row : rows) {
        // 99 is not an expected answer in any row, so a variable that was not written shows up.
        Put("vS", LongCell(99));
        Put("vE", LongCell(99));
        // The row that clears the focus does not restore it, so rows that need a focused field
        // have to come before it.
        row.before();
        const kztest::LineOutcome out = Run(row.line, row.inForm);
        EXPECT_EQ(0, out.error) << row.line;
        EXPECT_EQ("long " + std::to_string(row.start), Described(Get("vS"))) << row.line;
        EXPECT_EQ("long " + std::to_string(row.end), Described(Get("vE"))) << row.line;
    }
}

TEST_F(TextSelectionCommandsTest, SetSelectionLeavesTheHeldPositionsForTheFormToApply) {
    struct Row {
        std::string line;
        int16_t start;
        int16_t end;
    };
    Put("vS", LongCell(2));
    Put("vE", LongCell(5));
    // A position is rounded, lowered by one and held to 32000: 2.6 becomes 3 and then 2, and
    // 100000 becomes 32000. The start is also held to 0, while the end can stay at -1. Start and
    // end are not put in order, so 40000 and 2 give 32000 and 1.
    const std::vector<Row> rows = {
        // An empty selection at the start.
        {"Set Selection(1;1)", 0, 0},
        {"Set Selection(3;100000)", 2, 32000},
        {"Set Selection(-5;4)", 0, 3},
        // The start is held to 32000 like the end.
        {"Set Selection(40000;2)", 32000, 1},
        // An end far below 0 does not wrap into a 16-bit one above the start.
        {"Set Selection(1;-70000)", 0, -1},
        {"Set Selection(-2147483648;2)", 0, 1},
        {"Set Selection(vS;vE)", 1, 4},
        {"Set Selection(2.6;4.4)", 2, 3},
    };
    for (const Row& row : rows) {
        // Both fields are reset for each row, so a command that does nothing cannot pass on the
        // values of the row before.
        fContext->pendingSelStart = kNoPendingSelection;
        fContext->pendingSelEnd = kNoPendingSelection;
        const kztest::LineOutcome out = Run(row.line);
        EXPECT_EQ(0, out.error) << row.line;
        EXPECT_EQ(row.start, fContext->pendingSelStart) << row.line;
        EXPECT_EQ(row.end, fContext->pendingSelEnd) << row.line;
        // Without an object in the line the selection is meant for the focused field, so no change
        // of focus may be asked for.
        EXPECT_EQ(nullptr, fContext->pendingFocusRef) << row.line;
    }
    // With an object, the object takes the focus next; outside a form nothing changes.
    Run("Set Selection(vSecond;2;3)");
    EXPECT_EQ(1, fContext->pendingSelStart);
    EXPECT_EQ(2, fContext->pendingSelEnd);
    ASSERT_NE(nullptr, fContext->pendingFocusRef);
    EXPECT_TRUE(
        Objects().at(1)->MatchesRef(static_cast<VFormObjectRef*>(fContext->pendingFocusRef)));
    EXPECT_FALSE(
        Objects().at(0)->MatchesRef(static_cast<VFormObjectRef*>(fContext->pendingFocusRef)));
    // The reference and the start left by the run before are cleared, since the next run has to
    // show that a line outside a form sets neither.
    FormContextSetObjectRef(fContext, nullptr);
    fContext->pendingSelStart = kNoPendingSelection;
    Run("Set Selection(vSecond;2;3)", false);
    EXPECT_EQ(kNoPendingSelection, fContext->pendingSelStart);
    EXPECT_EQ(nullptr, fContext->pendingFocusRef);
}

TEST_F(TextSelectionCommandsTest, ThePageCommandsAskForAPageOfTheForm) {
    // The form shows its second page of three.
    GoToPage(2, fContext);
    // The expected pages below hold only when page 2 is shown, so this is checked first.
    ASSERT_EQ(2, fContext->GetCurrentPage());
    struct Row {
        std::string line;
        int16_t pendingBefore;
        int16_t pendingAfter;
        // Most rows run inside the form and leave this out.
        bool inForm = true;
    };
    // Requests are held to pages 1 to 3, so -4 gives 1 and 9 gives 3. Next and Previous count from
    // the pending page when there is one and else from the shown page: Previous Page gives 2 with
    // 3 pending, but 1 with nothing pending.
    const std::vector<Row> rows = {
        {"Go To Page(0)", -1, 1},
        {"Go To Page(-4)", -1, 1},
        {"Go To Page(9)", -1, 3},
        {"Go To Page(3)", -1, 3},
        // The current page changes nothing.
        {"Go To Page(2)", -1, -1},
        {"Go To Page(2)", 3, 3},
        {"Next Page", -1, 3},
        // On the last page, pending or shown, the pending page stays as it was.
        {"Next Page", 3, 3},
        {"Previous Page", -1, 1},
        {"Previous Page", 3, 2},
        {"Previous Page", 1, 1},
        {"Go To Page(1)", -1, -1, false},
        {"Next Page", -1, -1, false},
    };
    for (const Row& row : rows) {
        fContext->pendingPage = row.pendingBefore;
        const kztest::LineOutcome out = Run(row.line, row.inForm);
        EXPECT_EQ(0, out.error) << row.line;
        EXPECT_EQ(row.pendingAfter, fContext->pendingPage)
            << row.line << " from " << row.pendingBefore;
    }
    // On the last page Next Page asks for nothing.
    GoToPage(3, fContext);
    // Now page 3 is shown and nothing is pending, unlike the row above where 3 was the pending
    // page.
    fContext->pendingPage = kNoPendingPage;
    Run("Next Page");
    EXPECT_EQ(kNoPendingPage, fContext->pendingPage);
}

TEST_F(TextSelectionCommandsTest, DragSourceReadsOnlyAnObjectOfALiveForm) {
    // A record like the form's, copied from a process whose form has closed.
    Handle gone = NewHandleClear(sizeof(ActiveObjectRecord));
    ASSERT_NE(nullptr, gone);
    auto* goneRecord = reinterpret_cast<ActiveObjectRecord*>(*gone);
    // The record gets a proper type and variable name, so it can be refused only because no live
    // form holds it and not because it is malformed.
    goneRecord->common.type = kActiveObjectRecordType;
    std::memcpy(goneRecord->variableName, "\x05vGone", 6);
    const uint32_t live = ToRef32(RecordOf("vSecond"));
    ASSERT_NE(0u, live);
    struct Row {
        std::string what;
        std::function<void()> before;
        uint8_t event;
        std::string pointer;
        int32_t element;
        int32_t process;
        int32_t dropped;
    };
    DragDropState none;
    // For an object that is gone the pointer names nothing, but the element and process numbers of
    // the drag are still reported.
    const std::vector<Row> rows = {
        {"no drag", [] {}, 0, "field 0 of 0", -1, 0, -1},
        {"a drop on the form", [&] { RecordDrop(live, 4, 3, 7); }, 0, "variable 1 \"vSecond\" -1",
         4, 3, 7},
        {"a gone object", [&] { RecordDrop(ToRef32(gone), 4, 3, 7); }, 0, "field 0 of 0", 4, 3, 7},
        // While the method runs for a drag over an object, the process's own record counts.
        {"the process's drag",
         [&] {
             // The form and the process get different numbers, 4, 3, 7 against -1, 2, 5, so the
             // answer shows which of the two was read.
             RecordDrop(live, 4, 3, 7);
             DragDropState& own = fRecord->dragInfo;
             own.SetSourceRecord(ToRef32(RecordOf("vFirst")));
             own.SetSourceElement(-1);
             own.SetSourceProcess(2);
             own.SetDropElement(5);
         },
         kFormEventDragOver, "variable 1 \"vFirst\" -1", -1, 2, 5},
        {"the process's drag from a gone form",
         [&] { fRecord->dragInfo.SetSourceRecord(ToRef32(gone)); }, kFormEventDragOver,
         "field 0 of 0", -1, 2, 5},
    };
    for (const Row& row : rows) {
        // Only the drop of the form is cleared between rows. The drag state of the process carries
        // over, and the last row relies on it: it replaces the source record and still expects -1,
        // 2 and 5.
        std::memset(fContext->dropInfo, 0, sizeof fContext->dropInfo);
        row.before();
        Put("vP", UndefinedCell());
        Put("vEl", LongCell(99));
        Put("vPr", LongCell(99));
        kztest::LineOutcome out = Run("Drag Source(vP;vEl;vPr)", true, row.event);
        EXPECT_EQ(0, out.error) << row.what;
        const ValueCell pointer = Get("vP");
        // The variable starts undefined and must become a pointer in every row, even when there is
        // no source to point to.
        EXPECT_EQ(K::kPointer, pointer.fType) << row.what;
        EXPECT_EQ(row.pointer, PointerText(PointerOf(pointer))) << row.what;
        EXPECT_EQ("long " + std::to_string(row.element), Described(Get("vEl"))) << row.what;
        EXPECT_EQ("long " + std::to_string(row.process), Described(Get("vPr"))) << row.what;
        out = Run("Drop Position", true, row.event, LongCell(0));
        EXPECT_EQ(0, out.error) << row.what;
        EXPECT_EQ("long " + std::to_string(row.dropped), Described(out.result)) << row.what;
    }
    // The drag state belongs to the process record, not to this test. It is reset before the
    // handle is disposed, so no reference to the gone record is left in it.
    fRecord->dragInfo = none;
    DisposeHandle(gone);
}

TEST_F(TextSelectionCommandsTest, DropPositionWithAVariableMakesItALongOfMinusOneOffAListBox) {
    // No destination is recorded, so there is no list box to ask. The result is still the drop
    // element 6, while the variable gets -1 and changes from text to long.
    RecordDrop(ToRef32(RecordOf("vFirst")), 1, 1, 6);
    Put("vD", TextCell("text"));
    kztest::LineOutcome out = Run("Drop Position(vD)", true, 0, kztest::RealCell(0));
    EXPECT_EQ("real 6.000000", Described(out.result));
    EXPECT_EQ("long -1", Described(Get("vD")));
    // Without a drop recorded the variable is left alone.
    std::memset(fContext->dropInfo, 0, sizeof fContext->dropInfo);
    Put("vD", TextCell("text"));
    out = Run("Drop Position(vD)", true, 0, LongCell(0));
    // With no drop the result is -1 as well, so only the untouched text variable tells this case
    // from a drop that missed a list box.
    EXPECT_EQ("long -1", Described(out.result));
    EXPECT_EQ(K::kText, Get("vD").fType);
}

TEST_F(TextSelectionCommandsTest, RunningTablePointerNamesTheMethodsTableElseIsNil) {
    Handle table = NewHandleClear(30);
    ASSERT_NE(nullptr, table);
    // The table is a zeroed block that carries just its number, 4, which has to come back in the
    // pointer.
    SetDescriptorTableNumber(table, 4);
    kztest::LineOutcome out = Run("Running Table Pointer", true, 0, UndefinedCell(), table);
    EXPECT_EQ(K::kPointer, out.result.fType);
    EXPECT_EQ("field 0 of 4", PointerText(PointerOf(out.result)));
    // A pointer result holds a handle of its own, which the test has to dispose after reading it.
    DisposeValue(out.result);
    out = Run("Running Table Pointer", false);
    EXPECT_EQ(K::kPointer, out.result.fType);
    // Without a running table the answer is still of the pointer kind: a variable pointer with an
    // empty name and index -1.
    EXPECT_EQ("variable 1 \"\" -1", PointerText(PointerOf(out.result)));
    DisposeValue(out.result);
    DisposeHandle(table);
}

TEST_F(TextSelectionCommandsTest, ListBoxCellsOfNoListBoxAreZerosInLongVariables) {
    // The object is named once by its object name, after the star, and once by its variable.
    // Neither is a list box, so both lines give zeros.
    for (const char* line :
         {"List Box First Cells(*;\"vFirst\";vC;vR)", "List Box Second Cells(vFirst;vC;vR)"}) {
        // A text and a long with a value go in, so the check shows that the text variable changes
        // kind and that the old 7 is overwritten.
        Put("vC", TextCell("column"));
        Put("vR", LongCell(7));
        const kztest::LineOutcome out = Run(line);
        EXPECT_EQ(0, out.error) << line;
        EXPECT_EQ("long 0", Described(Get("vC"))) << line;
        EXPECT_EQ("long 0", Described(Get("vR"))) << line;
    }
}

// A list box on another live form: the drop on it and its cell pairs are the numbers it keeps.
TEST_F(TextSelectionCommandsTest, AListBoxGivesTheDropNumberAndTheCellPairsItKeeps) {
    auto list = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
    ASSERT_NE(nullptr, list);
    (*list)->type = kListBoxRecordType;
    std::memcpy((*list)->name, "\x04List", 5);
    (*list)->bounds = Rect{0, 0, 100, 100};
    FormRecordHandle form = formcontexts::BuildForm({{}, {list}});
    ASSERT_NE(nullptr, form);
    formcontexts::TestContext other;
    // The runtime objects have to be built before the list record is asked for its grid, since its
    // runtimeObject is filled in here.
    ASSERT_TRUE(other.BuildFormObjects(form));
    other.TakeForm(form);
    auto* grid = dynamic_cast<VFormGrid*>(FromRef32As<VFormObject>((*list)->runtimeObject));
    ASSERT_NE(nullptr, grid);
    // The five numbers are all different and differ from the drop element 6, so a mix-up between
    // them would show.
    grid->SetDropNumber(12);
    grid->SetCellPair(kListBoxFirstCells, 3, 4);
    grid->SetCellPair(kListBoxSecondCells, 5, 6);

    RecordDrop(ToRef32(RecordOf("vFirst")), 1, 1, 6);
    DragDropState drop;
    // DragDropState is a plain copy, so the bytes are taken out of the context, given a
    // destination and written back. Changing the local state alone would have no effect.
    std::memcpy(drop.bytes, fContext->dropInfo, sizeof fContext->dropInfo);
    drop.SetDestinationRecord(ToRef32(list));
    std::memcpy(fContext->dropInfo, drop.bytes, sizeof fContext->dropInfo);
    Put("vD", LongCell(0));
    kztest::LineOutcome out = Run("Drop Position(vD)", true, 0, LongCell(0));
    // The two answers come from different places: 6 is the drop element recorded with the drag and
    // 12 the drop number kept by the list box.
    EXPECT_EQ("long 6", Described(out.result));
    EXPECT_EQ("long 12", Described(Get("vD")));

    struct Row {
        std::string line;
        int32_t column;
        int32_t row;
    };
    // "Other" names no object of the form, so its row expects zeros and not the pairs of the list
    // box.
    for (const Row& row : std::vector<Row>{{"List Box First Cells(*;\"List\";vC;vR)", 3, 4},
                                           {"List Box Second Cells(*;\"List\";vC;vR)", 5, 6},
                                           {"List Box First Cells(*;\"Other\";vC;vR)", 0, 0}}) {
        // A real variable keeps its kind, so column 3 reads "real 3.000000", unlike the text
        // variable in the test above that became a long. Starting from -1 shows that zeros were
        // really written.
        Put("vC", kztest::RealCell(-1));
        Put("vR", LongCell(-1));
        Handle line = kztest::TokenizedLine(nullptr, row.line);
        MethodContext shape;
        // Run always uses the form of the fixture, so the line is run by hand here with the other
        // form as its context.
        shape.formContext = static_cast<VFormContext*>(&other);
        out = kztest::RunCommandLine(line, UndefinedCell(), {}, nullptr, &shape);
        DisposeHandle(line);
        EXPECT_EQ(0, out.error) << row.line;
        EXPECT_EQ("real " + std::to_string(double(row.column)), Described(Get("vC"))) << row.line;
        EXPECT_EQ("long " + std::to_string(row.row), Described(Get("vR"))) << row.line;
    }
}

} // namespace
