// The commands on the running form, run from method lines over a record form built in memory
// and shown headless: its objects record what they are asked, a list form and a subform's list
// hold the requests made to them. The form's size and resizing settings are read back from its
// header; out-of-range sizes and names raise 48 and leave the header as it was.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "FormContextTestSupport.h"
#include "TestLineEvaluator.h"
#include "TokenTestSupport.h"
#include "commands/BlobParameters.h"
#include "commands/RunningFormCommands.h"
#include "commands/RunningForms.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/LanguageFormServices.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Subform.h"
#include "language/MethodContext.h"
#include "language/ValueCells.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "shell/windows/FormRecords.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"

namespace {

using kztest::LongCell;
using kztest::TextCell;
using kztest::UndefinedCell;

// The long a line answered, read out of its packed cell.
int32_t LongOf(const kztest::LineOutcome& out) {
    // The cell's type is not looked at, so the line must have answered a long; out of any other
    // kind these bytes mean nothing.
    const int32_t value = out.result.uValue.fLongint;
    return value;
}

// Names are a length byte followed by that many characters, with no terminator: the bytes 4, v, A,
// r, r give "vArr", and a length of 0 gives the empty string. The pointer must not be null.
std::string NameOf(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p) + 1, p[0]);
}

// A form object that records the scroll-bar and scroll requests it receives.
class RecordingObject final : public VFormObject {
public:
    // The trace is borrowed and shared by the objects of one form, so it must outlive them; the
    // source block is copied.
    RecordingObject(VFormContext* context, FormRecordHandle record, std::vector<std::string>* trace,
                    const PointerBlock& source)
        : VFormObject(context, record, 1), fTrace(trace), fSource(source) {}
    // Answers the block given at construction. This is what lets a line that names a field or a
    // variable, instead of an object name, find this object.
    void GetDataSourceRef(PointerBlock* out) override { *out = fSource; }
    void SetScrollBars(bool horizontal, bool vertical) override {
        // One entry for each request, both directions in fixed places: Button1 asked for a
        // horizontal bar and no vertical one leaves "Button1 bars h-".
        fTrace->push_back(Name() + " bars " + (horizontal ? "h" : "-") + (vertical ? "v" : "-"));
    }
    void ScrollToRow(int32_t row, bool forced) override {
        // Row 3 with the forced flag on Button2 leaves "Button2 row 3 forced". A command given no
        // row passes -1, which is recorded like any other number.
        fTrace->push_back(Name() + " row " + std::to_string(row) + (forced ? " forced" : ""));
    }

private:
    // Read from the record at each request and not kept, so the trace shows the name the record
    // has at that moment.
    std::string Name() const { return NameOf((*GetRecord())->name); }
    std::vector<std::string>* fTrace;
    PointerBlock fSource;
};

// The data sources of the two buttons: [Customers]City and the process variable vList.
PointerBlock FieldSource(int16_t table, int16_t field) {
    PointerBlock block;
    // Zeroed whole before the fields are set, so the union's unused bytes and any padding hold no
    // chance values.
    std::memset(&block, 0, sizeof block);
    block.fClass = kPointerClassTableOrField;
    block.uValue.fTableField.fTable = table;
    block.uValue.fTableField.fField = field;
    return block;
}
// Same shape as FieldSource, with the name stored behind its length byte. The name is copied
// without a bound, so it must fit fName with that byte.
PointerBlock VariableSource(const char* name) {
    PointerBlock block;
    std::memset(&block, 0, sizeof block);
    block.fClass = kPointerClassVariable;
    block.fScope = 1;
    block.uValue.fVariable.fName[0] = uint8_t(std::strlen(name));
    std::memcpy(block.uValue.fVariable.fName + 1, name, block.uValue.fVariable.fName[0]);
    block.uValue.fVariable.fIndice = -1;
    return block;
}
// Lines name [Customers] and City in words, which are tokenized against the test structure. These
// numbers must be the ones that structure gives them, or the sources built from them would match
// no line.
constexpr int16_t kCustomers = 1;
constexpr int16_t kCity = 2;

// An entry object whose view is a text engine holding the text given.
class TextObject final : public VFormObject {
public:
    // Each char becomes one UniChar on its own, with no decoding, so the text passed in should be
    // plain ASCII.
    TextObject(VFormContext* context, FormRecordHandle record, const char* text)
        : VFormObject(context, record, 1) {
        const VRect bounds(0, 0, 100, 20);
        fFrame = new VFrameTextEdit(nullptr, 0, &bounds);
        VText content;
        for (const char* c = text; *c; ++c)
            content.AppendUniChar(UniChar(*c));
        fFrame->SetText(content, false);
    }
    // The object made the frame and deletes it; GetView only lends it out, so a pointer from there
    // ends with the object.
    ~TextObject() override { delete fFrame; }
    VFrame* GetView() override { return fFrame; }

private:
    VFrameTextEdit* fFrame = nullptr;
};

// The record form: a form of one page handed over as loaded.
class EntryForm final : public saisierec {
public:
    // VFormContext is a virtual base, so the most derived class has to construct it; saisierec's
    // own initializer for it is not used here.
    EntryForm() : VFormContext(), saisierec(nullptr, Handle(nullptr)) {}
    // The header is put in place before the page is chosen, and the page is set back to 0 first,
    // so the switch to page 1 starts from a known state with the form already there.
    void TakeForm(FormRecordHandle form) {
        fFormHeader = form;
        fCurrentPage = 0;
        SetCurrentPage(1);
    }
};

// A list form of the records of the table.
class ListForm final : public VFormListContext {
public:
    // The table is what a field designation is compared with. The default 0 serves the subform's
    // list, which is addressed by object name in these tests.
    explicit ListForm(int16_t table = 0)
        : VFormContext(), VFormListContext(Handle(nullptr), nullptr) {
        fTableNumber = table;
    }
};

// Writes the length byte and the characters into the record and gives the same handle back, so the
// call can wrap the one that makes the record. The record is dereferenced at once and must exist,
// and the name must fit its field.
FormRecordHandle Named(FormRecordHandle record, const char* name) {
    (*record)->name[0] = uint8_t(std::strlen(name));
    std::memcpy((*record)->name + 1, name, (*record)->name[0]);
    return record;
}

// Each test gets a fresh form whose page 1 holds Button1 (showing a field), Button2 (showing a
// variable) and the subform Sub. Both buttons write to one trace, in the order they are asked;
// requests to Sub end in fSubList instead.
class RunningFormCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        InstallLanguageFormServices();
        FormRecordHandle button1 = Named(formcontexts::Shape(), "Button1");
        FormRecordHandle button2 = Named(formcontexts::Shape(), "Button2");
        FormRecordHandle sub = Named(NewSubformRecord(), "Sub");
        ASSERT_TRUE(button1 && button2 && sub);
        // Gives vList a value before any line names it, so it is an existing variable for the
        // lines that designate Button2 through it.
        PutVariable("vList", LongCell(0));
        (*button1)->runtimeObject =
            ToRef32(new RecordingObject(&fForm, button1, &fTrace, FieldSource(kCustomers, kCity)));
        (*button2)->runtimeObject =
            ToRef32(new RecordingObject(&fForm, button2, &fTrace, VariableSource("vList")));
        // A real subform object, not a recording one: it is handed fSubList as its list, so a
        // scroll request to "Sub" can be read from that list's pending position and mode.
        auto* subform = new VFormObject_Subform(&fForm, sub, 1);
        subform->SetListContext(&fSubList);
        (*sub)->runtimeObject = ToRef32(subform);
        // The first, empty list is page 0 and the second is page 1, the page TakeForm selects. The
        // order within the page counts too: tests expect Button1 before Button2 in the trace and
        // in the record chain.
        FormRecordHandle form = formcontexts::BuildForm({{}, {button1, button2, sub}});
        ASSERT_NE(form, nullptr);
        fForm.TakeForm(form);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the form services go while the base fixture is
        // still up.
        RemoveLanguageFormServices();
        CommandLineTest::TearDown();
    }
    // Runs the line in a method of the context (null: outside forms) for the event.
    kztest::LineOutcome RunIn(void* context, const std::string& text,
                              const ValueCell& preset = UndefinedCell(), uint8_t event = 0) {
        // The tokenized line belongs to this function and is disposed after the run. The outcome
        // is returned by value, and a text or pointer result in it is left for the caller to
        // dispose.
        Handle line = kztest::TokenizedLine(fStructure.Names(), text);
        EXPECT_NE(line, nullptr) << text;
        MethodContext shape;
        shape.formContext = context;
        shape.eventCode = event;
        kztest::LineOutcome out = kztest::RunCommandLine(line, preset, {}, nullptr, &shape);
        DisposeHandle(line);
        return out;
    }
    kztest::LineOutcome RunInForm(const std::string& text,
                                  const ValueCell& preset = UndefinedCell()) {
        return RunIn(Form(), text, preset);
    }
    // The conversion to VFormContext* has to come before the one to void*. With a virtual base
    // that part may lie at another address than the form itself, and a void* cannot be adjusted
    // later.
    void* Form() { return static_cast<VFormContext*>(&fForm); }
    // The reference points into a handle's block, which may move when memory is allocated. Fetch
    // it again after running a line instead of keeping it.
    FormHeaderRecord& Header() { return *RecordAs<FormHeaderRecord>(fForm.GetFormHeader()); }

    kztest::TestStructure fStructure;
    std::vector<std::string> fTrace;
    // Declared before fForm, as fTrace is, so both are destroyed after it: objects on the form
    // hold pointers to them.
    ListForm fSubList;
    EntryForm fForm;
};

// What the header must hold after the line. For a refused line these are the values left by the
// last accepted one.
struct SizeRow {
    const char* line;
    int16_t error;
    int16_t width;
    int16_t height;
    const char* reference;
};

// The header tells the cases apart by sign and name: margins are stored as given, an absolute size
// negated, and a size from a reference object negated with the object's name beside it. So
// 200;100;* gives -200 and -100, while \"Button1\";10;20 gives -10 and -20 with "Button1".
TEST_F(RunningFormCommandsTest, TheFormSizeIsAbsoluteMarginsOrFromAReferenceObject) {
    const std::string name32(32, 'n');
    // The rows run in order on one form. The margins row clears the reference name, the next sets
    // it again, and the refused rows all expect that row's -10, -20 and "Button1", so moving a row
    // changes what the later ones must expect.
    const SizeRow rows[] = {
        {"Set Form Size(200;100;*)", 0, -200, -100, ""},
        {"Set Form Size(200;100)", 0, 200, 100, ""},
        {"Set Form Size(\"Button1\";10;20)", 0, -10, -20, "Button1"},
        {"Set Form Size(0;32000)", 0, 0, 32000, ""},
        {"Set Form Size(\"Button1\";10;20)", 0, -10, -20, "Button1"},
        // Out of range or a bad name: error 48 and the header as it was.
        {"Set Form Size(32001;100)", 48, -10, -20, "Button1"},
        {"Set Form Size(-1;100;*)", 48, -10, -20, "Button1"},
        {"Set Form Size(\"Button1\";10;32001)", 48, -10, -20, "Button1"},
        {"Set Form Size(\"Button1\";-5;20)", 48, -10, -20, "Button1"},
        {"Set Form Size(\"\";10;20)", 48, -10, -20, "Button1"},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.line);
        // An accepted size raises the layout stamp by exactly one, even when it repeats earlier
        // values; a refused one leaves it alone. It is read again for each row because it keeps
        // growing.
        const int32_t stamp = fForm.GetLayoutStamp();
        const kztest::LineOutcome out = RunInForm(row.line);
        EXPECT_EQ(out.error, row.error);
        EXPECT_EQ(Header().horizontalSize, row.width);
        EXPECT_EQ(Header().verticalSize, row.height);
        EXPECT_EQ(NameOf(Header().sizeReferenceObject), row.reference);
        EXPECT_EQ(fForm.GetLayoutStamp(), row.error ? stamp : stamp + 1);
    }
    // The limit from both sides: 32 characters are refused and the old name stays, 31 are accepted
    // and stored whole.
    const kztest::LineOutcome out = RunInForm("Set Form Size(\"" + name32 + "\";10;20)");
    EXPECT_EQ(out.error, 48);
    EXPECT_EQ(NameOf(Header().sizeReferenceObject), "Button1");
    const std::string name31(31, 'n');
    EXPECT_EQ(RunInForm("Set Form Size(\"" + name31 + "\";1;2)").error, 0);
    EXPECT_EQ(NameOf(Header().sizeReferenceObject), name31);
}

TEST_F(RunningFormCommandsTest, ResizingSetsTheFixedFlagAndTheLimitsOfOneDirection) {
    // Starting limits that no line below asks for, so the 100 and 500 read afterwards can only
    // have come from the command.
    Header().minimumWidth = 7;
    Header().maximumWidth = 9;
    EXPECT_EQ(RunInForm("Set Form Width Resizing(False;100;500)").error, 0);
    // The header keeps the opposite of the argument: resizing False is stored as fixedWidth 1,
    // resizing True as 0.
    EXPECT_EQ(Header().fixedWidth, 1);
    EXPECT_EQ(Header().minimumWidth, 100);
    EXPECT_EQ(Header().maximumWidth, 500);
    EXPECT_EQ(Header().fixedHeight, 0);
    // A limit out of range changes nothing, the flag included.
    EXPECT_EQ(RunInForm("Set Form Width Resizing(True;100;40000)").error, 48);
    // The refused line asked for True, which would have cleared the flag. It is still 1, so the
    // limits are checked before anything is stored.
    EXPECT_EQ(Header().fixedWidth, 1);
    EXPECT_EQ(Header().maximumWidth, 500);
    EXPECT_EQ(RunInForm("Set Form Height Resizing(True;-1)").error, 48);
    // The vertical one, with the maximum kept when it is not given.
    Header().maximumHeight = 300;
    EXPECT_EQ(RunInForm("Set Form Height Resizing(True;50)").error, 0);
    // Height was never fixed here, so 0 also shows that the refused line before it and the width
    // commands left this flag alone.
    EXPECT_EQ(Header().fixedHeight, 0);
    EXPECT_EQ(Header().minimumHeight, 50);
    EXPECT_EQ(Header().maximumHeight, 300);
    // The 100 set by the width command is still there: each direction has its own limits.
    EXPECT_EQ(Header().minimumWidth, 100);
}

TEST_F(RunningFormCommandsTest, ScrollRequestsReachTheObjectsAndTheSubformsList) {
    // The last two values are the subform list's pending request, 0 and 0 when none should reach
    // it. Without a row number the position is -1 and the mode kScrollToCurrent, with or without
    // the final star. With row 5 the star changes the mode from kScrollToPosition to
    // kScrollForced.
    struct Row {
        const char* line;
        std::vector<std::string> trace;
        int32_t listPosition;
        int16_t listMode;
    } rows[] = {
        {"Scroll Object To(*;\"Sub\";*)", {}, -1, kScrollToCurrent},
        {"Scroll Object To(*;\"Sub\";5;*)", {}, 5, kScrollForced},
        {"Scroll Object To(*;\"Sub\";5)", {}, 5, kScrollToPosition},
        {"Scroll Object To(*;\"Sub\")", {}, -1, kScrollToCurrent},
        {"Scroll Object To(*;\"Button@\";7)", {"Button1 row 7", "Button2 row 7"}, 0, 0},
        {"Scroll Object To(*;\"Button2\";3;*)", {"Button2 row 3 forced"}, 0, 0},
        {"Scroll Object To(*;\"Button1\";*)", {"Button1 row -1"}, 0, 0},
        {"Scroll Object To(*;\"Nothing\";2)", {}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Trace and pending request are cleared for each row; otherwise a request left by an
        // earlier row could pass for one made by this line.
        fTrace.clear();
        fSubList.pendingScrollPosition = 0;
        fSubList.pendingScrollMode = 0;
        EXPECT_EQ(RunInForm(row.line).error, 0);
        EXPECT_EQ(fTrace, row.trace);
        EXPECT_EQ(fSubList.pendingScrollPosition, row.listPosition);
        EXPECT_EQ(fSubList.pendingScrollMode, row.listMode);
    }
    // Outside a form nothing is asked.
    fTrace.clear();
    // The same line reached both buttons in the table above; with no form context it raises no
    // error and reaches nobody.
    EXPECT_EQ(RunIn(nullptr, "Scroll Object To(*;\"Button@\";7)").error, 0);
    EXPECT_TRUE(fTrace.empty());
}

// The @ stands for any ending, so "Button@" asks both buttons in page order, while a full name
// asks just that one.
TEST_F(RunningFormCommandsTest, ScrollBarsAreAskedOfEveryMatchingObject) {
    EXPECT_EQ(RunInForm("Object Scroll Bars(*;\"Button@\";True;False)").error, 0);
    EXPECT_EQ(fTrace, (std::vector<std::string>{"Button1 bars h-", "Button2 bars h-"}));
    fTrace.clear();
    EXPECT_EQ(RunInForm("Object Scroll Bars(*;\"Button2\";False;True)").error, 0);
    EXPECT_EQ(fTrace, (std::vector<std::string>{"Button2 bars -v"}));
}

// The request is left on the form as three parts. A given index 4 is stored with flag 1; with no
// index the form holds -1 and flag 0, so the second request must also overwrite what the first one
// left.
TEST_F(RunningFormCommandsTest, TheFocusRequestNamesTheObjectWithItsValue) {
    EXPECT_EQ(RunInForm("Move Focus To(*;\"Button2\";4)").error, 0);
    auto* reference = static_cast<VFormObjectRef*>(fForm.pendingFocusRef);
    ASSERT_NE(reference, nullptr);
    uint8_t name[kFormRecordNameSize];
    reference->GetName(name);
    EXPECT_EQ(NameOf(name), "Button2");
    EXPECT_EQ(fForm.pendingFocusIndex, 4);
    EXPECT_EQ(fForm.pendingFocusFlag, 1);
    EXPECT_EQ(RunInForm("Move Focus To(*;\"Button1\")").error, 0);
    // Fetched from the form again, since the second request may have put another reference object
    // in place of the first.
    reference = static_cast<VFormObjectRef*>(fForm.pendingFocusRef);
    ASSERT_NE(reference, nullptr);
    reference->GetName(name);
    EXPECT_EQ(NameOf(name), "Button1");
    EXPECT_EQ(fForm.pendingFocusIndex, -1);
    EXPECT_EQ(fForm.pendingFocusFlag, 0);
}

// The error -4 is kept as 1000 + its magnitude.
constexpr int16_t kStoredNoDataEntryForm = 1004;

// Three contexts raise the error: no form at all, a list form, and a record form with entryDone
// set. Only the running record form takes the mark in entryRejected.
TEST_F(RunningFormCommandsTest, TheEntryIsRefusedOnlyInADataEntryForm) {
    EXPECT_EQ(RunIn(nullptr, "Refuse Entry").error, kStoredNoDataEntryForm);
    EXPECT_EQ(RunInForm("Refuse Entry").error, 0);
    EXPECT_EQ(fForm.entryRejected, 1);
    // A list form is no data-entry form; neither is a record form whose entry has ended.
    EXPECT_EQ(RunIn(static_cast<VFormContext*>(&fSubList), "Refuse Entry").error,
              kStoredNoDataEntryForm);
    // Clears the mark left by the accepted call, so the final 0 proves that the refused call did
    // not set it.
    fForm.entryRejected = 0;
    fForm.entryDone = 1;
    EXPECT_EQ(RunInForm("Refuse Entry").error, kStoredNoDataEntryForm);
    EXPECT_EQ(fForm.entryRejected, 0);
}

TEST_F(RunningFormCommandsTest, TheListRowIsAnsweredOnlyForTheListRowEvent) {
    // Rows are counted from 0 here and from 1 in the language, so a current row of 2 is answered
    // as 3. The preset -9 in the result cell separates a real answer of 0 from a cell nobody
    // wrote.
    fSubList.currentRow = 2;
    void* list = static_cast<VFormContext*>(&fSubList);
    EXPECT_EQ(LongOf(RunIn(list, "Current List Row", LongCell(-9), kListRowEvent)), 3);
    EXPECT_EQ(LongOf(RunIn(list, "Current List Row", LongCell(-9), 0)), 0);
    EXPECT_EQ(LongOf(RunIn(Form(), "Current List Row", LongCell(-9), kListRowEvent)), 0);
    EXPECT_EQ(LongOf(RunIn(nullptr, "Current List Row", LongCell(-9), kListRowEvent)), 0);
}

TEST_F(RunningFormCommandsTest, PageTimerAndPointerComeFromTheRunningForm) {
    EXPECT_EQ(LongOf(RunInForm("Current Form Page", LongCell(-9))), 1);
    EXPECT_EQ(LongOf(RunIn(nullptr, "Current Form Page", LongCell(-9))), 0);

    // The command reads the clock itself, so the stored tick cannot be compared with one value; it
    // has to lie between a reading before the line and one after it.
    const uint32_t before = TickCount();
    EXPECT_EQ(RunInForm("Set Form Timer(30)").error, 0);
    EXPECT_EQ(fForm.timerInterval, 30);
    EXPECT_GE(uint32_t(fForm.timerLastTick), before);
    EXPECT_LE(uint32_t(fForm.timerLastTick), TickCount());

    PointerBlock running;
    std::memset(&running, 0, sizeof running);
    running.fClass = kPointerClassVariable;
    // Five bytes: the length 4 and the four letters. The hex escape ends at the v, which is no hex
    // digit.
    std::memcpy(running.uValue.fVariable.fName, "\x04vArr", 5);
    running.uValue.fVariable.fIndice = -1;
    // The process record now points at a local, so it is set back to null before the test ends.
    gCurrentProcessRecord->runningObject = &running;
    // The running object stays set in both passes. Outside a form the answer is still a pointer
    // value with a record, but that record is all zeros.
    for (bool inForm : {true, false}) {
        SCOPED_TRACE(inForm ? "in the form" : "outside");
        kztest::LineOutcome out = RunIn(inForm ? Form() : nullptr, "Object Data Source");
        ASSERT_EQ(out.result.fType, ValueKind::kPointer);
        Handle record = out.result.uValue.fPointer.get();
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(GetHandleSize(record), kPointerBlockSize);
        PointerBlock expected;
        std::memset(&expected, 0, sizeof expected);
        if (inForm) expected = running;
        // Every byte is compared, padding included, which is why both blocks are zeroed before
        // their fields are set.
        EXPECT_EQ(std::memcmp(*record, &expected, sizeof expected), 0);
        DisposeValue(out.result);
    }
    gCurrentProcessRecord->runningObject = nullptr;
}

TEST_F(RunningFormCommandsTest, WithoutAnEntryObjectTheTypedTextIsEmptyAndNoLanguageIsSelected) {
    kztest::LineOutcome out = RunInForm("Text Being Typed", TextCell("x"));
    EXPECT_EQ(out.error, 0);
    ASSERT_EQ(out.result.fType, ValueKind::kText);
    EXPECT_EQ(out.result.uValue.fText.fSize, 0);
    DisposeValue(out.result);
    EXPECT_EQ(RunInForm("Check Spelling").error, 0);

    for (const char* line : {"Spelling Language(589824)", "Spelling Language"}) {
        SCOPED_TRACE(line);
        // OK starts at 1 so that the 0 read afterwards is the command's own answer, both when it
        // is given a language and when it only asks for it.
        SetCommandOK(1);
        EXPECT_EQ(RunInForm(line).error, 0);
        EXPECT_EQ(CommandOK(), 0);
    }
}

// The text comes from the view of the form's focus object. The result is the same whether the
// result cell held a text or nothing before the line.
TEST_F(RunningFormCommandsTest, TheTypedTextIsACopyOfTheEntryObjectsWholeText) {
    FormRecordHandle record = Named(NewActiveObjectRecord(), "Entry");
    ASSERT_NE(record, nullptr);
    auto* object = new TextObject(&fForm, record, "typed so far");
    (*record)->runtimeObject = ToRef32(object);
    fForm.focusObject = record;
    for (const ValueCell& preset : {TextCell(""), UndefinedCell()}) {
        kztest::LineOutcome out = RunInForm("Text Being Typed", preset);
        EXPECT_EQ(out.error, 0);
        ASSERT_EQ(out.result.fType, ValueKind::kText);
        Handle text = out.result.uValue.fText.fHandle.get();
        ASSERT_NE(text, nullptr);
        // The handle's size is the length of the text; there is no terminator, so the string is
        // built from both.
        EXPECT_EQ(std::string(*text, GetHandleSize(text)), "typed so far");
        DisposeValue(out.result);
    }
    // Outside the form the text is empty.
    kztest::LineOutcome out = RunIn(nullptr, "Text Being Typed", TextCell("x"));
    EXPECT_EQ(out.result.uValue.fText.fSize, 0);
    DisposeValue(out.result);
    // The form lets go of the record before the object and the record are freed, because the form
    // itself lives until the fixture is destroyed.
    fForm.focusObject = nullptr;
    delete object;
    DisposeHandle(reinterpret_cast<Handle>(record));
}

TEST_F(RunningFormCommandsTest, RedrawMarksTheNamedObjects) {
    EXPECT_EQ(RunInForm("Redraw Objects(\"Button2\")").error, 0);
    // Walks the record chain of page 1 from its first record through the next references, and
    // answers null when no record has the name, so the result is checked before it is used.
    const auto objectOf = [](const char* name, VFormContext& form) -> VFormObject* {
        FormRecordHandle record =
            FormRecordFromRef(RecordAs<FormHeaderRecord>(form.GetFormHeader())->pages[1].first);
        for (; record; record = FormRecordFromRef((*record)->next))
            if (NameOf((*record)->name) == name)
                return FromRef32As<VFormObject>((*record)->runtimeObject);
        return nullptr;
    };
    ASSERT_NE(objectOf("Button2", fForm), nullptr);
    EXPECT_TRUE(objectOf("Button2", fForm)->IsDirty());
    EXPECT_FALSE(objectOf("Button1", fForm)->IsDirty());
}

// Objects are found by their data source, not by name: [Customers]City is Button1's source and
// vList is Button2's. [Customers]Name is of the same table but shown by no object, so it reaches
// nobody and raises no error.
TEST_F(RunningFormCommandsTest, AFieldOrAVariableDesignatesTheObjectsShowingIt) {
    struct Row {
        const char* line;
        std::vector<std::string> trace;
    } rows[] = {
        {"Object Scroll Bars([Customers]City;True;True)", {"Button1 bars hv"}},
        {"Object Scroll Bars(vList;False;True)", {"Button2 bars -v"}},
        {"Object Scroll Bars([Customers]Name;True;True)", {}},
        {"Scroll Object To([Customers]City;4;*)", {"Button1 row 4 forced"}},
        {"Scroll Object To(vList;*)", {"Button2 row -1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        fTrace.clear();
        EXPECT_EQ(RunInForm(row.line).error, 0);
        EXPECT_EQ(fTrace, row.trace);
    }
    EXPECT_EQ(RunInForm("Move Focus To([Customers]City;2)").error, 0);
    const auto* reference = static_cast<VFormObjectRef*>(fForm.pendingFocusRef);
    ASSERT_NE(reference, nullptr);
    // The reference was made from a field, so it carries a pointer instead of a name; this has to
    // hold before GetPointer is used.
    ASSERT_TRUE(reference->IsFieldPointer());
    EXPECT_EQ(reference->GetPointer()->GetBlock().uValue.fTableField.fField, kCity);
    EXPECT_EQ(fForm.pendingFocusIndex, 2);
}

TEST_F(RunningFormCommandsTest, AFieldRefusesItsEntryAndRedrawsTheObjectsShowingIt) {
    EXPECT_EQ(RunInForm("Refuse Entry([Customers]City)").error, 0);
    EXPECT_EQ(fForm.rejectFieldA, kCustomers);
    EXPECT_EQ(fForm.rejectFieldB, kCity);
    // Refusing one field records its table and field numbers and leaves the mark for the whole
    // entry at 0.
    EXPECT_EQ(fForm.entryRejected, 0);
    EXPECT_EQ(RunInForm("Redraw Objects([Customers]City)").error, 0);
    FormRecordHandle first =
        FormRecordFromRef(RecordAs<FormHeaderRecord>(fForm.GetFormHeader())->pages[1].first);
    FormRecordHandle second = FormRecordFromRef((*first)->next);
    EXPECT_TRUE(FromRef32As<VFormObject>((*first)->runtimeObject)->IsDirty());
    EXPECT_FALSE(FromRef32As<VFormObject>((*second)->runtimeObject)->IsDirty());
}

// A list form of a table takes the scroll itself when a field of its table designates it.
TEST_F(RunningFormCommandsTest, AListFormOfTheFieldsTableTakesTheScrollRequest) {
    // There is no subform here: the list form is itself the running context, and its own pending
    // position and mode take the request.
    ListForm list(kCustomers);
    void* context = static_cast<VFormContext*>(&list);
    EXPECT_EQ(RunIn(context, "Scroll Object To([Customers]City;5;*)").error, 0);
    EXPECT_EQ(list.pendingScrollPosition, 5);
    EXPECT_EQ(list.pendingScrollMode, kScrollForced);
    // Another field of the same table does just as well, because the table is what counts for a
    // list of records, not the field.
    EXPECT_EQ(RunIn(context, "Scroll Object To([Customers]Name;*)").error, 0);
    EXPECT_EQ(list.pendingScrollPosition, -1);
    EXPECT_EQ(list.pendingScrollMode, kScrollToCurrent);
    // A field of another table is no designation of the list's records.
    list.pendingScrollMode = 0;
    EXPECT_EQ(RunIn(context, "Scroll Object To([Invoices]Total;2)").error, 0);
    EXPECT_EQ(list.pendingScrollMode, 0);
}

} // namespace
