// The dispatch of form events to methods: which methods run, in which order and with which
// event number, over forms built in memory with recording methods.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormContextTestSupport.h"
#include "FormEventFixture.h"
#include "TestLineEvaluator.h"
#include "dbfiles/StructurePreferences.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormExecutionServices.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Subform.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

using formcontexts::Active;
using formcontexts::BuildForm;
using kztest::FormEventFixture;
using kztest::MethodLinesOf;

// Trace entries carry only a number and an event, so the numbers here are all different. A table
// method is traced under its table number (3 or 7), a form method under its method id (9001, 9100
// or 9200), and one entry is enough to tell whose method ran.
constexpr int16_t kRecordFormMethod = 9001;
constexpr int16_t kRecordTable = 3;
constexpr int16_t kSubformMethod = 9100;
constexpr int16_t kSubTable = 7;
constexpr int16_t kInnerSubformMethod = 9200;

// Both words start at zero, so an empty list gives a mask that enables nothing. Events are passed
// by number: MaskOf({1, 10}) enables exactly events 1 and 10.
FormEventMask MaskOf(std::initializer_list<int32_t> events) {
    FormEventMask mask{{0, 0}};
    for (int32_t e : events)
        mask.Set(e, true);
    return mask;
}

// A form context of the tests: its form is built in memory, its mask, methods, table number
// and list mode are the test's.
template <class Base> class MethodForm : public Base {
public:
    // VFormContext is a virtual base, so the most derived class has to construct it itself. The
    // pack is the rest of the base's arguments, and its type chooses the kind of context: a Handle
    // makes a record form, a DialKzRecord pointer makes a dialog.
    template <class... A> explicit MethodForm(A... a) : VFormContext(), Base(nullptr, a...) {}
    // Page 0 is put in place before page 1 is selected, so the selection starts from the same
    // state whatever the context held before. The mask is written into the form's own header
    // record, not into the context.
    void Take(FormRecordHandle form, FormEventMask mask) {
        this->fFormHeader = form;
        this->fCurrentPage = 0;
        this->SetCurrentPage(1);
        RecordAs<FormHeaderRecord>(form)->eventMask = mask;
    }
    // Needs an earlier Take, because it writes through fFormHeader. It replaces the whole mask:
    // after SetMask(MaskOf({4})) the events 1 and 10 given in SetUp are off.
    void SetMask(FormEventMask mask) {
        RecordAs<FormHeaderRecord>(this->fFormHeader)->eventMask = mask;
    }
    // Each line of a method leaves one trace entry when it runs, so lines = 2 makes every run of
    // the table or form method show up twice. The counts are stored negated, -2 for two lines, and
    // must agree with the number of lines built here.
    void GiveMethods(int16_t formMethod, int16_t table, int16_t lines = 1) {
        const std::vector<std::string> form(size_t(lines), "form");
        const std::vector<std::string> tableLines(size_t(lines), "table");
        this->fFormMethodLines = MethodLinesOf(nullptr, form);
        this->fFormMethodLineCount = int16_t(-lines);
        this->fFormMethodId = formMethod;
        this->fTableMethodLines = MethodLinesOf(nullptr, tableLines);
        this->fTableMethodLineCount = int16_t(-lines);
        this->fTableNumber = table;
    }
    void SetListMode(bool on) { this->fListMode = on ? 1 : 0; }
};

using RecordForm = MethodForm<saisierec>;

// MethodForm passes a null first argument to its base's constructor, which the plain VFormContext
// used here does not take, so the same helpers are repeated. Its methods have one line each and so
// leave one entry per run.
class SubformContext final : public VFormContext {
public:
    SubformContext() : VFormContext() {}
    void Take(FormRecordHandle form, FormEventMask mask) {
        fFormHeader = form;
        fCurrentPage = 0;
        SetCurrentPage(1);
        RecordAs<FormHeaderRecord>(form)->eventMask = mask;
    }
    void SetMask(FormEventMask mask) { RecordAs<FormHeaderRecord>(fFormHeader)->eventMask = mask; }
    void GiveMethods(int16_t formMethod, int16_t table) {
        fFormMethodLines = MethodLinesOf(nullptr, {"form"});
        fFormMethodLineCount = -1;
        fFormMethodId = formMethod;
        fTableMethodLines = MethodLinesOf(nullptr, {"table"});
        fTableMethodLineCount = -1;
        fTableNumber = table;
    }
};

// An object whose method records itself as "object <event>".
class RecordingObject final : public VFormObject {
public:
    // The trace is borrowed: the vector has to outlive the object. The tests pass the fixture's
    // fTrace, so these entries fall in sequence with those of the interpreted methods.
    RecordingObject(VFormContext* c, FormRecordHandle r, std::vector<std::string>* t,
                    FormEventMask m)
        : VFormObject(c, r, 1), trace(t), mask(m) {}
    // Answers the mask given by the test instead of one read from the object's record, so an
    // object's events can be chosen apart from its form's.
    bool GetEventMask(FormEventMask* out) override {
        *out = mask;
        return true;
    }
    // Records directly, without the interpreter, hence "object 1" and not "method ... event 1".
    // The result 77 differs from the 0 that a dispatch without an object answers, so a test can
    // see that it was handed through.
    int32_t RunObjectMethod(int32_t event) override {
        trace->push_back("object " + std::to_string(event));
        return 77;
    }
    std::vector<std::string>* trace;
    FormEventMask mask;
};

// Builds an entry as the trace spells it: Method(3, 1) is "method 3 event 1". The traces are
// compared as whole strings, so this wording must stay equal to what the fixture records.
std::string Method(int32_t id, int32_t event) {
    return "method " + std::to_string(id) + " event " + std::to_string(event);
}

// Holds a record form enabling events 1 and 10 and a separate subform context enabling only 20.
// The form's page has one active object and one subform object, and neither record has a runtime
// object until a test calls GiveObject or GiveSubformObject.
class FormEventsTest : public FormEventFixture {
protected:
    void SetUp() override {
        FormEventFixture::SetUp();
        // Table methods run only while this preference is on. It is a global, so TearDown puts it
        // back to 0 instead of leaving it on for other tests.
        TableMethodPreference = 1;
        fObjectRecord = Active(0);
        fSubformRecord = NewSubformRecord();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a form
        // with a null record in its page.
        ASSERT_TRUE(fObjectRecord && fSubformRecord);
        // The first list is page 0, left empty. The objects go on page 1, the page that Take
        // selects.
        fForm.Take(BuildForm({{}, {fObjectRecord, fSubformRecord}}), MaskOf({1, 10}));
        fForm.GiveMethods(kRecordFormMethod, kRecordTable);
        // Event 20 is not in the record form's mask, which lets a test see the subform's methods
        // by themselves.
        fSub.Take(BuildForm({{}, {}}), MaskOf({20}));
        fSub.GiveMethods(kSubformMethod, kSubTable);
    }
    void TearDown() override {
        TableMethodPreference = 0;
        FormEventFixture::TearDown();
    }

    // The object of the record form's page, recording with the mask given.
    RecordingObject* GiveObject(FormEventMask mask) {
        // The dispatch reaches the object through its record, which keeps it as a 32-bit
        // reference. The object borrows both fForm and fTrace.
        auto* object = new RecordingObject(&fForm, fObjectRecord, &fTrace, mask);
        (*fObjectRecord)->runtimeObject = ToRef32(object);
        return object;
    }
    // The subform object of the page, with the subform's context as its own, or none.
    void GiveSubformObject(VFormContext* own) {
        // With a null context the subform object still exists on the page but has no form behind
        // it, which is a different case from a record without a runtime object.
        auto* subform = new VFormObject_Subform(&fForm, fSubformRecord, 1);
        subform->SetListContext(own);
        (*fSubformRecord)->runtimeObject = ToRef32(subform);
    }

    // The null is typed as a Handle so that the record form constructor of saisierec is chosen and
    // not the one for dialogs.
    RecordForm fForm{Handle(nullptr)};
    SubformContext fSub;
    FormRecordHandle fObjectRecord = nullptr;
    FormRecordHandle fSubformRecord = nullptr;
};

// Each form's mask is asked separately: 20 is off in the record form, so its two methods stay
// silent although the event was sent to it. Within the subform the table method comes before the
// form method. Without an object the result is 0.
TEST_F(FormEventsTest, AnEventOnlyTheSubformEnablesRunsOnlyTheSubformsMethods) {
    EXPECT_EQ(0, RunFormEventMethods(&fForm, 20, 0, nullptr, &fSub, false));
    EXPECT_EQ((std::vector<std::string>{Method(kSubTable, 20), Method(kSubformMethod, 20)}),
              fTrace);
}

TEST_F(FormEventsTest, TheMethodsRunInTheirOrderWithTheObjectsResult) {
    // Now the object, the subform and the record form all enable event 1, so all five methods are
    // due.
    fSub.SetMask(MaskOf({1}));
    RecordingObject* object = GiveObject(MaskOf({1}));
    // The object's 77 is the answer even though four more methods run after it. The order is the
    // object, then the subform's table and form methods, then the record form's table and form
    // methods.
    EXPECT_EQ(77, RunFormEventMethods(&fForm, 1, 0, object, &fSub, false));
    EXPECT_EQ((std::vector<std::string>{"object 1", Method(kSubTable, 1), Method(kSubformMethod, 1),
                                        Method(kRecordTable, 1), Method(kRecordFormMethod, 1)}),
              fTrace);
    // The event count is back where it was, and an event nothing enables runs nothing.
    EXPECT_EQ(0, fForm.methodDepth);
    // The trace only grows, so it is emptied here; otherwise the entries of event 1 would hide
    // whether event 33 ran anything.
    fTrace.clear();
    EXPECT_EQ(0, RunFormEventMethods(&fForm, 33, 0, object, &fSub, false));
    EXPECT_TRUE(fTrace.empty());
}

// An object whose own method (two lines) runs through the interpreter.
class MethodObject final : public VFormObject {
public:
    // RunObjectMethod is not overridden here, so the lines really are executed and reach fOnLine.
    // There are two so that the first can delete the form and the second can show that the method
    // still runs to its end.
    MethodObject(VFormContext* c, FormRecordHandle r, FormEventMask m)
        : VFormObject(c, r, 1), mask(m) {
        fMethodLines = MethodLinesOf(nullptr, {"object", "object again"});
        fMethodLineCount = -2;
    }
    bool GetEventMask(FormEventMask* out) override {
        *out = mask;
        return true;
    }
    // This is the number the object's lines are traced under and the one a row's closer is
    // compared with.
    int16_t GetMethodId() override { return kObjectMethod; }
    static constexpr int16_t kObjectMethod = 9300;
    FormEventMask mask;
};

// A method that closes its own form (here the form is deleted by its method, as a close of its
// dialog does): the method runs to its end, nothing runs for the form after it, and neither
// the form nor its objects are touched again (the sanitizer tree watches every access).
TEST_F(FormEventsTest, AMethodThatClosesItsOwnFormEndsTheEvent) {
    // Each row names the method whose first line deletes the form. The expected traces grow by one
    // two-line method per row, to 2, 4 and 6 entries: the closing method finishes, and the methods
    // after it never start.
    const struct {
        const char* name;
        int16_t closer;
        std::vector<std::string> trace;
    } rows[] = {
        {"the object's method",
         MethodObject::kObjectMethod,
         {Method(MethodObject::kObjectMethod, 1), Method(MethodObject::kObjectMethod, 1)}},
        {"the table method",
         kRecordTable,
         {Method(MethodObject::kObjectMethod, 1), Method(MethodObject::kObjectMethod, 1),
          Method(kRecordTable, 1), Method(kRecordTable, 1)}},
        {"the form method",
         kRecordFormMethod,
         {Method(MethodObject::kObjectMethod, 1), Method(MethodObject::kObjectMethod, 1),
          Method(kRecordTable, 1), Method(kRecordTable, 1), Method(kRecordFormMethod, 1),
          Method(kRecordFormMethod, 1)}},
    };
    // The objects ask the form runtime whether their event runs.
    InstallFormExecutionShellServices();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row needs a new form on the heap, since the callback deletes it in the middle of
        // the event.
        auto* form = new RecordForm(Handle(nullptr));
        FormRecordHandle objectRecord = Active(0);
        ASSERT_NE(nullptr, objectRecord);
        form->Take(BuildForm({{}, {objectRecord}}), MaskOf({1}));
        form->GiveMethods(kRecordFormMethod, kRecordTable, 2);
        auto* object = new MethodObject(form, objectRecord, MaskOf({1}));
        (*objectRecord)->runtimeObject = ToRef32(object);
        bool closed = false;
        // Called for each line that runs. In the row of the table method the two lines numbered
        // 9300 pass through, and the first line numbered 3 deletes the form. The closing method
        // has a second line, so without the flag the form would be deleted twice.
        fOnLine = [&](const MethodContext& context) {
            if (closed || context.methodNumber != row.closer) return;
            closed = true;
            delete form;
        };
        fTrace.clear();
        // From here on form points to a deleted object. Only closed and fTrace, which belong to
        // the test, may be read after the call.
        RunFormEventMethods(form, 1, 0, object, nullptr, true);
        EXPECT_TRUE(closed);
        EXPECT_EQ(row.trace, fTrace);
        // The callback holds references to locals of this iteration and must not stay installed
        // once they are gone.
        fOnLine = nullptr;
    }
    // A broadcast to the objects whose first object's method closes the form ends there.
    {
        // Both objects enable event 1. If the broadcast went on after the close, the second
        // object's two lines and then the table and form methods would follow in the trace; only
        // the first object's two entries may appear.
        auto* form = new RecordForm(Handle(nullptr));
        FormRecordHandle first = Active(0), second = Active(0);
        form->Take(BuildForm({{}, {first, second}}), MaskOf({1}));
        form->GiveMethods(kRecordFormMethod, kRecordTable);
        for (FormRecordHandle r : {first, second})
            (*r)->runtimeObject = ToRef32(new MethodObject(form, r, MaskOf({1})));
        bool closed = false;
        fOnLine = [&](const MethodContext&) {
            if (!closed) delete form;
            closed = true;
        };
        fTrace.clear();
        SendEventToSubRecordForms(form, 1, false);
        EXPECT_EQ((std::vector<std::string>{Method(MethodObject::kObjectMethod, 1),
                                            Method(MethodObject::kObjectMethod, 1)}),
                  fTrace);
        fOnLine = nullptr;
    }
    // The form method alone, run by itself, answers no context once it closed the form.
    auto* form = new RecordForm(Handle(nullptr));
    form->Take(BuildForm({{}, {}}), MaskOf({1}));
    form->GiveMethods(kRecordFormMethod, kRecordTable, 2);
    bool closed = false;
    fOnLine = [&](const MethodContext&) {
        if (!closed) delete form;
        closed = true;
    };
    // The null answer is how a caller learns that the context it passed no longer exists. The form
    // is deleted on the first of the two lines, so the second runs without it.
    EXPECT_EQ(nullptr, RunFormMethod(form, 1, 0, nullptr));
    fOnLine = nullptr;
    RemoveFormExecutionShellServices();
}

// Event 13 is the double click and 4 the click. Only 4 is enabled, and the methods are told 4 as
// well, so they cannot see that a double click was sent.
TEST_F(FormEventsTest, ADoubleClickOnAFormEnablingOnlyClicksRunsAsAClick) {
    fForm.SetMask(MaskOf({4}));
    RunFormEventMethods(&fForm, 13, 0, nullptr, nullptr, false);
    EXPECT_EQ((std::vector<std::string>{Method(kRecordTable, 4), Method(kRecordFormMethod, 4)}),
              fTrace);
}

// The inner form enables no event at all and its form method still runs on event 10, so this event
// does not depend on a subform's mask. Its table method, number 7, stays out. The inner form
// method comes after the outer table method and before the outer form method.
TEST_F(FormEventsTest, OutsideCallRunsEverySubformsFormMethodFirst) {
    SubformContext inner;
    inner.Take(BuildForm({{}, {}}), MaskOf({}));
    inner.GiveMethods(kInnerSubformMethod, kSubTable);
    GiveSubformObject(&inner);
    RunFormEventMethods(&fForm, 10, 0, nullptr, nullptr, false);
    EXPECT_EQ((std::vector<std::string>{Method(kRecordTable, 10), Method(kInnerSubformMethod, 10),
                                        Method(kRecordFormMethod, 10)}),
              fTrace);
}

// The same event as in the test above, with the subform object's context null: entry 9200 drops
// out and the other two keep their order.
TEST_F(FormEventsTest, ASubformObjectWithoutAContextIsPassedBy) {
    GiveSubformObject(nullptr);
    RunFormEventMethods(&fForm, 10, 0, nullptr, nullptr, false);
    EXPECT_EQ((std::vector<std::string>{Method(kRecordTable, 10), Method(kRecordFormMethod, 10)}),
              fTrace);
}

TEST_F(FormEventsTest, ASoftStopLeavesNoErrorAndOtherErrorsStay) {
    struct Row {
        int16_t left;
        int16_t expected;
    };
    for (const Row& row : {Row{kSoftStopError, 0}, Row{-50, -50}}) {
        // The error is set while a method's line runs, as a failing method would leave it. After
        // the event the soft stop has been turned into 0, while -50 is still there for the caller.
        fOnLine = [&](const MethodContext&) { gLanguageRuntimeError = row.left; };
        RunFormEventMethods(&fForm, 1, 0, nullptr, nullptr, false);
        EXPECT_EQ(row.expected, gLanguageRuntimeError) << row.left;
    }
    // The last row leaves -50 in a global, so it is cleared along with the callback before other
    // tests run.
    fOnLine = nullptr;
    gLanguageRuntimeError = 0;
}

TEST_F(FormEventsTest, NoTableMethodForListFormsDialogsOrWithThePreferenceOff) {
    // The preference off.
    TableMethodPreference = 0;
    RunFormEventMethods(&fForm, 1, 0, nullptr, nullptr, false);
    EXPECT_EQ((std::vector<std::string>{Method(kRecordFormMethod, 1)}), fTrace);
    TableMethodPreference = 1;
    // A list form runs neither its own table method nor the subform's.
    fTrace.clear();
    fForm.SetListMode(true);
    fSub.SetMask(MaskOf({1}));
    // List mode is set on the record form alone, and that is enough to keep the subform's table
    // method, number 7, from running too. Both form methods still run.
    RunFormEventMethods(&fForm, 1, 0, nullptr, &fSub, false);
    EXPECT_EQ((std::vector<std::string>{Method(kSubformMethod, 1), Method(kRecordFormMethod, 1)}),
              fTrace);
    fForm.SetListMode(false);
    // A dialog's context runs no table method.
    fTrace.clear();
    // A zeroed buffer is the dialog record. Its pointer type selects the dialog constructor, which
    // makes this context a dialog although its class is the one used for record forms.
    uint8_t dialogRecord[16] = {};
    MethodForm<saisierec> dialog(reinterpret_cast<DialKzRecord*>(dialogRecord));
    dialog.Take(BuildForm({{}, {}}), MaskOf({1}));
    dialog.GiveMethods(kRecordFormMethod, kRecordTable);
    RunFormEventMethods(&dialog, 1, 0, nullptr, nullptr, false);
    EXPECT_EQ((std::vector<std::string>{Method(kRecordFormMethod, 1)}), fTrace);
    fTrace.clear();
    // Called directly, the table method is still refused for a dialog, so the rule does not rest
    // on RunFormEventMethods alone. A null context is accepted and runs nothing.
    RunTableMethod(&dialog, 1, 0, nullptr);
    RunTableMethod(nullptr, 1, 0, nullptr);
    EXPECT_TRUE(fTrace.empty());
}

// During an event the dialog takes the object's name. After events 4, 13, 19, 20, 38 and 39 that
// name stays; after the others the previous one is back. The dialog's mask is empty, so this does
// not depend on a method running.
TEST_F(FormEventsTest, ADialogsObjectNameSurvivesOnlyTheClickAndValueEvents) {
    uint8_t dialogRecord[16] = {};
    MethodForm<saisierec> dialog(reinterpret_cast<DialKzRecord*>(dialogRecord));
    dialog.Take(BuildForm({{}, {}}), MaskOf({}));
    FormRecordHandle variable = Active(0);
    // The list box record is built by hand from a cleared handle. The allocation can fail, so the
    // type is set only on a non-null handle and the assertion below stops the test otherwise.
    auto list = reinterpret_cast<FormRecordHandle>(NewHandleClear(sizeof(ListBoxRecord)));
    if (list) (*list)->type = kListBoxRecordType;
    ASSERT_TRUE(variable && list);
    // Names are Pascal strings, a length byte and then the characters: 5 bytes copy the length 4
    // and "vNum". The variable is known by its variableName, the list box by the general name of
    // its record.
    std::memcpy(RecordAs<ActiveObjectRecord>(variable)->variableName, "\x04vNum", 5);
    std::memcpy((*list)->name, "\x05Rows1", 6);
    VFormObject variableObject(&dialog, variable, 1);
    VFormObject listObject(&dialog, list, 1);
    struct Row {
        int32_t event;
        bool keeps;
    };
    const Row rows[] = {{4, true},  {13, true}, {19, true},  {20, true},  {38, true},
                        {39, true}, {1, false}, {15, false}, {24, false}, {0, false}};
    for (const Row& row : rows) {
        for (VFormObject* object : {&variableObject, &listObject}) {
            // Set again before each run, so "old" afterwards means that this very event restored
            // the name.
            std::memcpy(dialog.dialogObjectName, "\x03old", 4);
            RunFormEventMethods(&dialog, row.event, 0, object, nullptr, false);
            const std::string name(reinterpret_cast<const char*>(dialog.dialogObjectName) + 1,
                                   dialog.dialogObjectName[0]);
            const std::string set = object == &variableObject ? "vNum" : "Rows1";
            EXPECT_EQ(row.keeps ? set : "old", name) << row.event;
        }
    }
    // A record form has no dialog name to set; the pending dialog value is taken all the same.
    fRecord->pendingDialogValue = 9;
    std::memcpy(fForm.dialogObjectName, "\x03old", 4);
    RunFormEventMethods(&fForm, 4, 0, &variableObject, nullptr, false);
    // Compares the length byte and the three characters, so the name of a record form is untouched
    // even by event 4, which a dialog would keep.
    EXPECT_EQ(0, std::memcmp(fForm.dialogObjectName, "\x03old", 4));
    EXPECT_EQ(0, fRecord->pendingDialogValue);
    // Neither record was placed on a page, so the test disposes of both itself.
    DisposeHandle(reinterpret_cast<Handle>(variable));
    DisposeHandle(reinterpret_cast<Handle>(list));
}

TEST_F(FormEventsTest, BroadcastRunsEveryObjectThenTheTableAndFormMethods) {
    RecordingObject* object = GiveObject(MaskOf({24}));
    fForm.SetMask(MaskOf({24}));
    // Unlike RunFormEventMethods with an object, the broadcast answers 0 although the object's
    // method returned 77.
    EXPECT_EQ(0, SendEventToSubRecordForms(&fForm, 24, false));
    EXPECT_EQ((std::vector<std::string>{"object 24", Method(kRecordTable, 24),
                                        Method(kRecordFormMethod, 24)}),
              fTrace);
    fTrace.clear();
    // With true as the last argument the table method is left out; the object and the form method
    // still run.
    SendEventToSubRecordForms(&fForm, 24, true);
    EXPECT_EQ((std::vector<std::string>{"object 24", Method(kRecordFormMethod, 24)}), fTrace);
    // A form that does not enable the event runs nothing.
    fTrace.clear();
    // The form's mask decides for the whole broadcast: the object still enables 24, yet its method
    // does not run.
    fForm.SetMask(MaskOf({}));
    SendEventToSubRecordForms(&fForm, 24, false);
    EXPECT_TRUE(fTrace.empty());
    (void)object;
}

TEST_F(FormEventsTest, ObjectBoundsComeFromTheRuntimeObject) {
    // Starts with nonzero sides, whose sum is 10, so a sum of 0 afterwards shows that the
    // rectangle was really cleared. That happens for a null record and for a record without a
    // runtime object.
    Rect r = {1, 2, 3, 4};
    GetObjectBoundsRect(nullptr, &r);
    EXPECT_EQ(0, r.top + r.left + r.bottom + r.right);
    r = Rect{1, 2, 3, 4};
    GetObjectBoundsRect(fObjectRecord, &r);
    EXPECT_EQ(0, r.top + r.left + r.bottom + r.right);
    // A null rectangle has to be accepted; there is nothing to compare, the call just has to
    // return.
    GetObjectBoundsRect(fObjectRecord, nullptr);
    RecordingObject* object = GiveObject(MaskOf({}));
    // Once the record has a runtime object, the bounds are that object's window rectangle.
    GetObjectBoundsRect(fObjectRecord, &r);
    const Rect& w = object->GetWindowRect();
    EXPECT_EQ(w.top, r.top);
    EXPECT_EQ(w.right, r.right);
}

} // namespace
