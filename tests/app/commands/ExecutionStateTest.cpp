// The commands that read the running method's state, run from method lines: the event tests
// over every event, the value of a printing area of a form being printed (the mapping of area
// codes to the context's entries, entries past its table), what a pointer designates, and the
// commands that answer without a database.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "commands/RelationsExecution.h"
#include "language/MethodContext.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::LongCell;
using kztest::PStr;
using kztest::UndefinedCell;

// A command together with the event codes for which it must answer True; every other code tried
// must give False.
struct EventTest {
    const char* command;
    std::vector<uint8_t> events;
};

// The lists overlap: 8 and 9 belong to both the entry and the exit phase. The codes 0, 16, 17, 21,
// 24 and 27 are in no list, so all the commands must answer False for them.
const EventTest kEventTests[] = {
    {"In Entry Phase", {1, 8, 9}},
    {"In Exit Phase", {2, 4, 8, 9, 13, 14, 15, 18, 19, 20, 22, 23, 25, 26}},
    {"In Validation Phase", {3}},
    {"In Header Phase", {5}},
    {"In Detail Phase", {6}},
    {"In Break Phase", {7}},
    {"In Outside Call", {10}},
    {"In Activation", {11}},
    {"In Deactivation", {12}},
};

// A form being printed, as the form printing code would answer for it: its level counts and
// its table of area values (entry i holds 1000 + i unless a row changes it).
class PrintingForm final : public IPrintingForms {
public:
    // Answers only for its own context, so a null context, as in a line run outside printing, is
    // refused.
    bool PrintingAreas(void* formContext, PrintingAreaTable* out) override {
        if (formContext != this) return false;
        out->levelsA = levelsA;
        out->levelsB = levelsB;
        // The table is lent and not copied: the pointer holds until values is resized or the form
        // goes away, so it must be fetched anew for each run.
        out->values = values.data();
        out->count = static_cast<int32_t>(values.size());
        return true;
    }
    int16_t levelsA = 0;
    int16_t levelsB = 0;
    std::vector<int16_t> values;
};

// With text given, the variable's text goes there and the returned 0 means nothing; without it,
// the variable's value is returned as a number.
int32_t Variable(const char* name, std::string* text = nullptr) {
    ValueCell cell{};
    VariableRef ref = MakeVariableRef(PStr(name), -1, kVariableScopeProcess, 0);
    GetVariableThroughRef(ref, &cell);
    if (text) {
        Str255 s;
        ValueToString80(cell, s);
        text->assign(reinterpret_cast<const char*>(s + 1), s[0]);
        return 0;
    }
    return ValueToLong(cell);
}

// Without a block the cell is of the pointer kind but holds no handle, which is a nil pointer.
// Otherwise the block is copied into a new handle, so the caller's own block may go. The copy
// needs sizeof(PointerBlock) to fit in kPointerBlockSize.
ValueCell PointerCell(const PointerBlock* block) {
    ValueCell cell{};
    cell.fType = K::kPointer;
    if (block) {
        Handle h = NewHandle(kPointerBlockSize);
        std::memcpy(*h, block, sizeof *block);
        cell.uValue.fPointer = h;
    }
    return cell;
}

// The scopes in the tests are 0 for local, 1 for process and 2 for interprocess variables; an
// element of -1 means the variable as a whole. The name is stored with its length in front and
// copied without a check, so it must fit into fName.
PointerBlock VariablePointer(const char* name, uint8_t scope, int32_t element) {
    PointerBlock block{};
    block.fClass = kPointerClassVariable;
    block.fScope = scope;
    const size_t length = std::strlen(name);
    block.uValue.fVariable.fName[0] = static_cast<uint8_t>(length);
    std::memcpy(block.uValue.fVariable.fName + 1, name, length);
    block.uValue.fVariable.fIndice = element;
    return block;
}

class ExecutionStateTest : public kztest::CommandLineTest {
protected:
    void TearDown() override {
        // The registered form is a local variable of the test's body and is already destroyed at
        // this point, so its pointer must not stay for the next test.
        SetPrintingForms(nullptr);
        kztest::CommandLineTest::TearDown();
    }
    // The line run in a method context of the event and form context.
    kztest::LineOutcome RunIn(const std::string& text, uint8_t event, void* formContext,
                              const ValueCell& preset) {
        // The event code and the form context are what the commands under test look at; a null
        // context stands for a method that runs while no form is printed.
        MethodContext shape;
        shape.eventCode = event;
        shape.formContext = formContext;
        Handle line = kztest::TokenizedLine(nullptr, text);
        const kztest::LineOutcome outcome =
            kztest::RunCommandLine(line, preset, {}, nullptr, &shape);
        // The tokenized line belongs to this function and is given up only after the run that
        // reads it.
        DisposeHandle(line);
        return outcome;
    }
};

TEST_F(ExecutionStateTest, EachEventTestAnswersTrueForItsEventsOnly) {
    // Every command is tried with each code from 0 to 27, one past the highest in the table, so an
    // extra event fails the test as much as a missing one.
    for (const EventTest& test : kEventTests)
        for (int event = 0; event <= 27; ++event) {
            const bool expected = std::count(test.events.begin(), test.events.end(), event) > 0;
            const kztest::LineOutcome o =
                RunIn(test.command, static_cast<uint8_t>(event), nullptr, UndefinedCell());
            EXPECT_EQ(o.error, 0);
            ASSERT_EQ(o.result.fType, K::kBoolean) << test.command;
            EXPECT_EQ(o.result.uValue.fBoolean != 0, expected) << test.command << " " << event;
        }
}

// printing decides whether the line gets the form as its context. value is 1000 plus the entry the
// code leads to, or -1 when there is none; ok and error tell an unknown area (0 and 0) from a call
// outside printing (0 and 71).
struct AreaRow {
    uint8_t event;
    bool printing;
    int32_t code;
    int16_t levelsA, levelsB;
    int32_t tableSize;
    int32_t value, ok, error;
};

// From 201 on, the entry is the code less 188: 205 gives entry 17, valid if B is at least 4. From
// 300 on, it is A + 302 less the code, so it runs backwards: with A = 3, code 300 gives entry 5
// and 302 gives entry 3. A code within its range still fails if the table is shorter: 205 needs 18
// entries and finds 10.
const AreaRow kAreaRows[] = {
    // The mapping: 0 entry 2, 100 entry 0, 200 entry 1, 201 to 201 + B, 300 to 299 + A.
    {5, true, 0, 0, 0, 20, 1002, 1, 0},
    {6, true, 100, 0, 0, 20, 1000, 1, 0},
    {7, true, 200, 0, 0, 20, 1001, 1, 0},
    {23, true, 205, 0, 4, 20, 1017, 1, 0},
    {5, true, 205, 0, 3, 20, -1, 0, 0},
    {5, true, 300, 3, 0, 20, 1005, 1, 0},
    {5, true, 302, 3, 0, 20, 1003, 1, 0},
    {5, true, 303, 3, 0, 20, -1, 0, 0},
    {5, true, 201, 0, 0, 20, 1013, 1, 0},
    {5, true, 206, 0, 4, 20, -1, 0, 0},
    // Both rules apply: the last wins (A = 2: 300 and 301; B = 100: 201 to 301).
    {5, true, 300, 2, 100, 20, 1004, 1, 0},
    {5, true, 150, 5, 5, 20, -1, 0, 0},
    // An entry past the context's table gives nothing.
    {5, true, 205, 0, 4, 10, -1, 0, 0},
    {5, true, 0, 0, 0, 2, -1, 0, 0},
    {5, true, 230, 0, 40, 20, -1, 0, 0},
    {5, true, 150, 0, 0, 0, -1, 0, 0},
    // Outside printing.
    {8, true, 0, 0, 0, 20, -1, 0, 71},
    {5, false, 0, 0, 0, 20, -1, 0, 71},
};

TEST_F(ExecutionStateTest, PrintingAreaValuesByTheirCodes) {
    PrintingForm form;
    SetPrintingForms(&form);
    for (const AreaRow& row : kAreaRows) {
        form.levelsA = row.levelsA;
        form.levelsB = row.levelsB;
        // The table is rebuilt for each row before the line runs; the form hands out its address
        // only during the run, so the resize cannot leave an old one in use.
        form.values.resize(static_cast<size_t>(row.tableSize));
        for (size_t i = 0; i < form.values.size(); ++i)
            form.values[i] = static_cast<int16_t>(1000 + i);
        // 7 is neither of the expected values, so both 0 and 1 must have been written by the
        // command.
        PutVariable("OK", LongCell(7));
        const std::string where = std::to_string(row.event) + " " + std::to_string(row.code) +
                                  " A " + std::to_string(row.levelsA) + " B " +
                                  std::to_string(row.levelsB);
        const kztest::LineOutcome o = RunIn("Printing Area Value(" + std::to_string(row.code) + ")",
                                            row.event, row.printing ? &form : nullptr, LongCell(0));
        EXPECT_EQ(o.error, row.error) << where;
        EXPECT_EQ(int32_t{o.result.uValue.fLongint}, row.value) << where;
        EXPECT_EQ(Variable("OK"), row.ok) << where;
    }
}

TEST_F(ExecutionStateTest, ANegativeAreaValueReadsAsMinusOne) {
    PrintingForm form;
    // Code 0 leads to entry 2, the last of the three, which holds -2. The answer is -1 as for a
    // missing entry, but OK is 1, so OK is what tells them apart. With an undefined result cell
    // the answer is a real, not the longint of the test above.
    form.values = {-40, 5, -2};
    SetPrintingForms(&form);
    const kztest::LineOutcome o = RunIn("Printing Area Value(0)", 5, &form, UndefinedCell());
    ASSERT_EQ(o.result.fType, K::kReal);
    EXPECT_EQ(double{o.result.uValue.fReal}, -1);
    EXPECT_EQ(Variable("OK"), 1);
}

// For a variable, first is the element, or -1 for the whole variable, and second is 0. For a table
// or field, first is the table and second the field, and the name is empty.
struct PointerRow {
    const char* what;
    bool nil;
    PointerBlock block;
    std::string name;
    int32_t first, second;
};

// A field of 0 makes the pointer designate the table itself.
PointerBlock TablePointer(int16_t table, int16_t field) {
    PointerBlock block{};
    block.fClass = kPointerClassTableOrField;
    block.uValue.fTableField.fTable = table;
    block.uValue.fTableField.fField = field;
    return block;
}

TEST_F(ExecutionStateTest, ResolvePointerTellsWhatAPointerDesignates) {
    // The name comes back as a method would write it: a local variable gets $ in front and an
    // interprocess one <>, while a process variable stays bare.
    const PointerRow rows[] = {
        {"nil", true, {}, "", 0, 0},
        {"local x", false, VariablePointer("x", 0, -1), "$x", -1, 0},
        {"process element", false, VariablePointer("total", 1, 12), "total", 12, 0},
        {"interprocess", false, VariablePointer("shared", 2, -1), "<>shared", -1, 0},
        {"table", false, TablePointer(3, 0), "", 3, 0},
        {"field", false, TablePointer(2, 5), "", 2, 5},
    };
    for (const PointerRow& row : rows) {
        PutVariable("p", PointerCell(row.nil ? nullptr : &row.block));
        // None of the rows expects "before" or 99, so a result the command leaves untouched is
        // noticed, also for the nil pointer, where all three must be cleared.
        PutVariable("vName", kztest::TextCell("before"));
        PutVariable("vOne", LongCell(99));
        PutVariable("vTwo", LongCell(99));
        const kztest::LineOutcome o = Run("Resolve Pointer(p;vName;vOne;vTwo)", UndefinedCell());
        EXPECT_EQ(o.error, 0) << row.what;
        std::string name;
        Variable("vName", &name);
        EXPECT_EQ(name, row.name) << row.what;
        EXPECT_EQ(Variable("vOne"), row.first) << row.what;
        EXPECT_EQ(Variable("vTwo"), row.second) << row.what;
    }
}

TEST_F(ExecutionStateTest, CommandsThatAnswerWithoutADatabase) {
    PutVariable("p", PointerCell(nullptr));
    // One pointer is nil and the other designates a variable, so neither leads to a field and the
    // field commands have nothing to look up.
    const PointerBlock variable = VariablePointer("x", 1, -1);
    PutVariable("q", PointerCell(&variable));
    struct Row {
        const char* line;
        ValueCell preset;
        K kind;
        int32_t value;
    };
    // The Field Pointer rows start from a longint 5 and expect a longint 0: the command clears the
    // value but keeps the kind of the result cell.
    const Row rows[] = {
        {"Always False", UndefinedCell(), K::kBoolean, 0},
        {"Always False(3)", UndefinedCell(), K::kBoolean, 0},
        {"Data File Locked", UndefinedCell(), K::kBoolean, 0},
        {"Field Pointer(p)", LongCell(5), K::kLongint, 0},
        {"Field Pointer(q)", LongCell(5), K::kLongint, 0},
    };
    for (const Row& row : rows) {
        const kztest::LineOutcome o = Run(row.line, row.preset);
        EXPECT_EQ(o.error, 0) << row.line;
        ASSERT_EQ(o.result.fType, row.kind) << row.line;
        // The value is in a different member of the cell's union for each kind, so the kind,
        // asserted just before, decides which one is read.
        EXPECT_EQ(row.kind == K::kBoolean ? o.result.uValue.fBoolean : o.result.uValue.fLongint,
                  row.value)
            << row.line;
    }
    for (const char* line : {"Name Of Field(p)", "Name Of Field(q)"}) {
        const kztest::LineOutcome o = Run(line, kztest::LiteralCell("keep"));
        EXPECT_EQ(o.error, 0) << line;
        ASSERT_EQ(o.result.fType, K::kString) << line;
        // A length byte of 0 is the empty string, so the "keep" put in beforehand was cleared
        // while the cell stayed an inline string.
        EXPECT_EQ(o.result.uValue.fString.fString[0], 0) << line;
    }
}

} // namespace
