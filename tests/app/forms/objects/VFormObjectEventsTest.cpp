// Form events, object methods and focus: the mask test, the method run with its result and its
// reload setting, sending events, the focus rules and the focus transfer, and hover.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FormObjectTestSupport.h"
#include "TempFolder.h"
#include "forms/definitions/MethodResources.h"
#include "forms/objects/VFormObject.h"
#include "language/LineExecution.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;
using K = ValueKind;

// The mask test of the execution layer with the record's own mask, and the entry context as
// a few fields.
class EventContexts : public RecordingContexts {
public:
    int32_t RunFormEventMethods(VFormContext*, int32_t event, VFormObject* object) override {
        events.push_back(event);
        losingFlagDuringEvent.push_back(losingFocus);
        return object ? object->RunObjectMethod(event) : 0;
    }
    bool IsFormEventEnabled(FormRecordHandle record, int32_t event, int32_t* effective) override {
        auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
        return object && object->IsEventEnabled(event, effective);
    }
    bool IsMethodReloadOn() override { return reload; }
    bool IsBuiltInDialog(VFormContext*) override { return dialog; }
    bool HasEntryContext(VFormContext*) override { return entry; }
    FormRecordHandle GetCurrentEntryRecord(VFormContext*) override { return current; }
    void SetCurrentEntryRecord(VFormContext*, FormRecordHandle record) override {
        current = record;
    }
    void SetLosingFocus(VFormContext*, bool on) override { losingFocus = on; }
    void SetFocusRedrawFlags(VFormContext*) override { ++redrawFlagSets; }
    void ClearPendingEntry(VFormContext*) override { ++pendingCleared; }
    void DisposeSavedText(VFormContext*) override { ++savedTextDropped; }
    bool SetFocusObject(VFormContext*, VFormObject* object, int32_t) override {
        focusRequests.push_back(object);
        return acceptFocus;
    }
    int32_t GetEditedRow(VFormContext*) override { return editedRow; }
    bool IsRowHighlighted(VFormContext*, int32_t) override { return highlighted; }

    bool reload = false;
    bool dialog = false;
    bool entry = true;
    FormRecordHandle current = nullptr;
    bool losingFocus = false;
    int redrawFlagSets = 0;
    int pendingCleared = 0;
    int savedTextDropped = 0;
    bool acceptFocus = true;
    int32_t editedRow = -1;
    bool highlighted = false;
    std::vector<int32_t> events;
    std::vector<bool> losingFlagDuringEvent;
    std::vector<VFormObject*> focusRequests;
};

// The object with its record's runtime-object field set (made in the arena, so that the
// field can hold it), and what its method lines are.
class ProbeObject : public VFormObject {
public:
    ProbeObject(FormRecordHandle record) : VFormObject(nullptr, record, 0) {
        (*record)->runtimeObject = ToRef32(static_cast<VObject*>(this));
    }
    Handle Lines() const { return fMethodLines; }
    bool CanLoseFocus(bool) override { return canLose; }
    bool LoseFocus(bool validate) override {
        VFormObject::LoseFocus(validate);
        return loseAnswer;
    }
    void Click(const EventRecord&) override { ++clicks; }
    bool canLose = true;
    bool loseAnswer = true;
    int clicks = 0;
};

FormRecordHandle NewVariable(int16_t methodId, FormEventMask mask) {
    FormRecordHandle r = NewActiveObjectRecord();
    RecordAs<ActiveObjectRecord>(r)->methodId = methodId;
    RecordAs<ActiveObjectRecord>(r)->eventMask = mask;
    return r;
}

FormEventMask MaskOf(std::initializer_list<int32_t> events) {
    FormEventMask mask{{0, 0}};
    for (int32_t e : events)
        mask.Set(e, true);
    return mask;
}

// ---- the mask test ----

TEST(FormObjectEventMaskTest, ADoubleClickRunsAsAClickWhenOnlyClicksAreEnabled) {
    RecordHolder record(NewVariable(5, MaskOf({4})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    int32_t effective = 0;
    EXPECT_TRUE(object.IsEventEnabled(13, &effective));
    EXPECT_EQ(effective, 4);
    RecordAs<ActiveObjectRecord>(record.record)->eventMask = MaskOf({4, 13});
    EXPECT_TRUE(object.IsEventEnabled(13, &effective));
    EXPECT_EQ(effective, 13);
    EXPECT_FALSE(object.IsEventEnabled(12, &effective));
    EXPECT_EQ(effective, 12);
}

TEST(FormObjectEventMaskTest, NoMethodIdRunsNothingWhateverTheMask) {
    RecordHolder record(NewVariable(0, FormEventMask{{0xFFFFFFFFu, 0xFFFFFFFFu}}));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    EXPECT_FALSE(object.IsEventEnabled(4, nullptr));
    // Events 0 and 2 always pass.
    EXPECT_TRUE(object.IsEventEnabled(0, nullptr));
    EXPECT_TRUE(object.IsEventEnabled(2, nullptr));
    EventContexts contexts;
    EXPECT_EQ(object.RunObjectMethod(4), 0);
    EXPECT_EQ(object.Lines(), nullptr);
}

TEST(FormObjectEventMaskTest, EventsOfSixtyFourAndMoreNeverPass) {
    RecordHolder record(NewVariable(5, FormEventMask{{0xFFFFFFFFu, 0xFFFFFFFFu}}));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    EXPECT_TRUE(object.IsEventEnabled(63, nullptr));
    for (int32_t e : {64, 65, 100, -1})
        EXPECT_FALSE(object.IsEventEnabled(e, nullptr)) << e;
}

TEST(FormObjectEventMaskTest, AFormHeaderUsesTheFormsMask) {
    FormRecordHandle header = reinterpret_cast<FormRecordHandle>(
        NewHandleClear(kFormHeaderFixedSize + int32_t(sizeof(FormPageEntry))));
    (*header)->type = kFormHeaderRecordType;
    RecordAs<FormHeaderRecord>(header)->eventMask = MaskOf({7});
    {
        VFormObject object(nullptr, header, 0);
        EXPECT_TRUE(object.IsEventEnabled(7, nullptr));
        EXPECT_FALSE(object.IsEventEnabled(8, nullptr));
    }
    DisposeHandle(reinterpret_cast<Handle>(header));
}

// ---- method runs ----

// Counts the lines run and gives the method's result the value of `result`.
class ResultEvaluator final : public ILineEvaluator {
public:
    ResultEvaluator() { SetLineEvaluator(this); }
    ~ResultEvaluator() { SetLineEvaluator(nullptr); }
    ResultEvaluator(const ResultEvaluator&) = delete;
    ResultEvaluator& operator=(const ResultEvaluator&) = delete;
    void RunLine(Handle, bool, ValueCell&, MethodContext& context) override {
        ++lines;
        events.push_back(context.eventCode);
        withResultCell.push_back(context.parameters != nullptr);
        if (context.parameters && *context.parameters) {
            ValueCell* cell = reinterpret_cast<ValueCell*>(*context.parameters);
            cell->fType = K::kReal;
            cell->uValue.fReal = result;
        }
    }
    int lines = 0;
    double result = 0;
    std::vector<uint8_t> events;
    std::vector<bool> withResultCell;
};

// One plain line naming the process variable "x": the 16-byte header with a used count of 4,
// the token (kind 9, a reserved byte, the length-byte name) and the 4 spare bytes.
std::vector<uint8_t> OneLineMethod() {
    std::vector<uint8_t> b(10, 0);
    b[8] = 0xFF; // -1: one plain line
    b[9] = 0xFF;
    b.push_back(0);
    b.push_back(24);
    std::vector<uint8_t> line(24, 0);
    line[3] = 4;
    line[16] = 9;
    line[18] = 1;
    line[19] = 'x';
    b.insert(b.end(), line.begin(), line.end());
    return b;
}

class MethodRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        const std::string path = fFolder.Path("methods.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        fFile = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fFile, 0);
        const std::vector<uint8_t> method = OneLineMethod();
        Handle h = NewHandle(Size(method.size()));
        std::memcpy(*h, method.data(), method.size());
        AddResource(h, kMethodResourceKind, kMethodId, reinterpret_cast<ConstStr255Param>("\0"));
        ASSERT_EQ(ResError(), noErr);
        fProcess = new taskuser;
        fProcess->processVariables = new VKzVariables;
        fProcess->applicationResourcesMode = 1;
        gCurrentProcessRecord = fProcess;
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        gCurrentProcessRecord = nullptr;
        fProcess->processVariables->Release();
        delete fProcess;
        CloseResFile(fFile);
        gLanguageRuntimeError = 0;
        ResetShellState();
    }
    static constexpr int16_t kMethodId = 77;
    kztest::TempFolder fFolder{"objmethods"};
    short fFile = 0;
    taskuser* fProcess = nullptr;
};

TEST_F(MethodRunTest, TheMethodRunsForTheEffectiveEventAndAnswersItsResultAsALong) {
    EventContexts contexts;
    ResultEvaluator evaluator;
    evaluator.result = 41.6;
    RecordHolder record(NewVariable(kMethodId, MaskOf({4})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    EXPECT_EQ(object.RunObjectMethod(13), 42);
    ASSERT_EQ(evaluator.lines, 1);
    EXPECT_EQ(evaluator.events[0], 4);
    EXPECT_TRUE(evaluator.withResultCell[0]);
    // The running-object pointer is put back.
    EXPECT_EQ(fProcess->runningObject, nullptr);
    // Not enabled: nothing runs.
    EXPECT_EQ(object.RunObjectMethod(5), 0);
    EXPECT_EQ(evaluator.lines, 1);
}

TEST_F(MethodRunTest, LoadAndUnloadRunWithoutAResultCell) {
    EventContexts contexts;
    ResultEvaluator evaluator;
    evaluator.result = 9;
    RecordHolder record(NewVariable(kMethodId, MaskOf({1, 3, 24, 4})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    for (int32_t e : {1, 3, 24})
        EXPECT_EQ(object.RunObjectMethod(e), 0);
    ASSERT_EQ(evaluator.lines, 3);
    for (bool with : evaluator.withResultCell)
        EXPECT_FALSE(with);
}

TEST_F(MethodRunTest, MethodReloadLoadsTwiceOutsideABuiltInDialogAndOnceInside) {
    EventContexts contexts;
    ResultEvaluator evaluator;
    RecordHolder record(NewVariable(kMethodId, MaskOf({4})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    // Without the setting the lines stay.
    object.RunObjectMethod(4);
    Handle kept = object.Lines();
    ASSERT_NE(kept, nullptr);
    object.RunObjectMethod(4);
    EXPECT_EQ(object.Lines(), kept);
    contexts.reload = true;
    // Outside a built-in dialog every run leaves the lines to be loaded again.
    object.RunObjectMethod(4);
    EXPECT_EQ(object.Lines(), nullptr);
    object.RunObjectMethod(4);
    EXPECT_EQ(object.Lines(), nullptr);
    EXPECT_EQ(evaluator.lines, 4);
    // Inside one the lines loaded once stay.
    contexts.dialog = true;
    object.RunObjectMethod(4);
    Handle loaded = object.Lines();
    ASSERT_NE(loaded, nullptr);
    object.RunObjectMethod(4);
    EXPECT_EQ(object.Lines(), loaded);
}

TEST_F(MethodRunTest, AMethodThatCannotBeLoadedRunsNothing) {
    EventContexts contexts;
    ResultEvaluator evaluator;
    RecordHolder record(NewVariable(999, MaskOf({4})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    EXPECT_EQ(object.RunObjectMethod(4), 0);
    EXPECT_EQ(evaluator.lines, 0);
}

TEST_F(MethodRunTest, WithoutMemoryForTheResultCellTheMethodDoesNotRun) {
    EventContexts contexts;
    ResultEvaluator evaluator;
    evaluator.result = 5;
    RecordHolder record(NewVariable(kMethodId, MaskOf({4})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    object.RunObjectMethod(4); // loads the lines
    ASSERT_EQ(evaluator.lines, 1);
    // The result cell is the run's first allocation.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    const int32_t answer = object.RunObjectMethod(4);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(evaluator.lines, 1);
}

// ---- sending events, focus ----

TEST(FormObjectFocusTest, LosingFocusIsSentWithTheLosingFlagSet) {
    EventContexts contexts;
    RecordHolder record(NewVariable(0, MaskOf({})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    contexts.current = record.record;
    EXPECT_TRUE(object.HasFocus());
    EXPECT_TRUE(object.LeaveObject(true, false));
    ASSERT_EQ(contexts.events.size(), 1u);
    EXPECT_EQ(contexts.events[0], 14);
    EXPECT_TRUE(contexts.losingFlagDuringEvent[0]);
    EXPECT_FALSE(contexts.losingFocus);
    EXPECT_EQ(contexts.current, nullptr);
    EXPECT_EQ(contexts.pendingCleared, 1);
    EXPECT_EQ(contexts.redrawFlagSets, 1);
    EXPECT_EQ(contexts.savedTextDropped, 1);
    EXPECT_FALSE(object.HasFocus());
}

TEST(FormObjectFocusTest, LeaveObjectWithoutTheFocusAnswersTrueAndChangesNothing) {
    EventContexts contexts;
    RecordHolder record(NewVariable(0, MaskOf({})));
    RecordHolder other(NewVariable(0, MaskOf({})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    contexts.current = other.record;
    EXPECT_TRUE(object.LeaveObject(false, false));
    EXPECT_EQ(contexts.current, other.record);
    EXPECT_TRUE(contexts.events.empty());
    EXPECT_EQ(contexts.pendingCleared, 0);
    EXPECT_EQ(contexts.redrawFlagSets, 0);
}

TEST(FormObjectFocusTest, ARefusedLeaveKeepsTheFocus) {
    EventContexts contexts;
    RecordHolder record(NewVariable(0, MaskOf({})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    contexts.current = record.record;
    object.canLose = false;
    EXPECT_FALSE(object.LeaveObject(true, false));
    EXPECT_EQ(contexts.current, record.record);
    EXPECT_TRUE(contexts.events.empty());
    object.canLose = true;
    object.loseAnswer = false;
    EXPECT_FALSE(object.LeaveObject(true, false));
    EXPECT_EQ(contexts.current, record.record);
}

TEST(FormObjectFocusTest, FocusObjectMakesTheObjectCurrentAndSendsGainingFocus) {
    EventContexts contexts;
    RecordHolder record(NewVariable(0, MaskOf({})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    object.FocusObject(1);
    EXPECT_EQ(contexts.current, record.record);
    ASSERT_EQ(contexts.events.size(), 1u);
    EXPECT_EQ(contexts.events[0], 15);
    EXPECT_EQ(contexts.redrawFlagSets, 1);
    EXPECT_EQ(contexts.savedTextDropped, 1);
}

TEST(FormObjectFocusTest, FocusObjectOnARowObjectWithoutAnEditedRowDoesNothing) {
    EventContexts contexts;
    contexts.isList = true;
    contexts.lines = FormListLines{20, 60, 80, 100};
    RecordHolder record(NewVariable(0, MaskOf({})));
    SetBounds(record.record, 30, 10, 50, 100);
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    object.FocusObject(1);
    EXPECT_EQ(contexts.current, nullptr);
    EXPECT_TRUE(contexts.events.empty());
    EXPECT_FALSE(object.IsActiveInContext());
    // With an edited row the row display mode decides.
    contexts.editedRow = 3;
    EXPECT_TRUE(object.IsActiveInContext());
    (*record.record)->rowDisplayMode = kRowDisplayHighlighted;
    EXPECT_FALSE(object.IsActiveInContext());
    contexts.highlighted = true;
    EXPECT_TRUE(object.IsActiveInContext());
    (*record.record)->rowDisplayMode = kRowDisplayNotHighlighted;
    EXPECT_FALSE(object.IsActiveInContext());
}

TEST(FormObjectFocusTest, TheFocusRulesOfObjectsOutsideTheRows) {
    EventContexts contexts;
    RecordHolder active(NewVariable(0, MaskOf({})));
    RecordHolder rect(NewRectRecord());
    std::unique_ptr<ProbeObject> variableOwned(new ProbeObject(active.record));
    ProbeObject& variable = *variableOwned;
    VFormObject shape(nullptr, rect.record, 0);
    EXPECT_TRUE(variable.CanBeFocused(1, -1));
    EXPECT_FALSE(shape.CanBeFocused(1, -1));
    EXPECT_TRUE(shape.IsActiveInContext());
    (*active.record)->flags |= kFormRecordHiddenFlag;
    EXPECT_FALSE(variable.CanBeFocused(1, -1));
    EXPECT_FALSE(variable.IsActiveInContext());
    (*active.record)->flags = 0;
    // On another page.
    RecordHolder other(NewVariable(0, MaskOf({})));
    VFormObject elsewhere(nullptr, other.record, 2);
    EXPECT_FALSE(elsewhere.IsFocusableInContext(-1));
}

TEST(FormObjectFocusTest, APressMovesTheFocusThenClicks) {
    EventContexts contexts;
    RecordHolder record(NewVariable(0, MaskOf({})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    EventRecord event{};
    EXPECT_TRUE(object.TrackMouse(event));
    EXPECT_EQ(object.clicks, 1);
    ASSERT_EQ(contexts.focusRequests.size(), 1u);
    EXPECT_EQ(contexts.focusRequests[0], &object);
    contexts.acceptFocus = false;
    EXPECT_FALSE(object.TrackMouse(event));
    EXPECT_EQ(object.clicks, 1);
}

TEST(FormObjectHoverTest, MouseEntryIsSentWithoutAHoverState) {
    EventContexts contexts;
    RecordHolder record(NewVariable(0, MaskOf({})));
    std::unique_ptr<ProbeObject> objectOwned(new ProbeObject(record.record));
    ProbeObject& object = *objectOwned;
    object.MouseEnteredClipped(Point{5, 5}, false);
    // No look draws a hover state here: no hover, yet event 35 goes out.
    EXPECT_FALSE(object.IsHovered());
    ASSERT_EQ(contexts.events.size(), 1u);
    EXPECT_EQ(contexts.events[0], 35);
    object.MouseMovedClipped(Point{6, 6});
    object.MouseLeftClipped(Point{7, 7});
    ASSERT_EQ(contexts.events.size(), 3u);
    EXPECT_EQ(contexts.events[1], 37);
    EXPECT_EQ(contexts.events[2], 36);
    EXPECT_EQ(contexts.invalidations, 0);
}

} // namespace
