// The modal run of a record form over the sample's customers (four made, three live), in a
// process of its own: the user's steps are events posted to the process's queue, each taken by
// the run loop's wait and handed to a scripted "user" that the built-in dialogs' slot lets see
// every event first; a step performs a standard action on the running form. Each run is checked
// against its trace of steps (the record shown at each), saves (the stored values), loads and
// the transaction state.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FormText.h"
#include "PascalStrings.h"
#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/MethodResources.h"
#include "forms/execution/FormRunLoops.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/LineExecution.h"
#include "language/MethodContext.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellServices.h"
#include <kzmac/Test.h>

#include "shell/globals/AppSettings.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/transactions/Transactions.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

constexpr int16_t kCustomers = 1;
constexpr int32_t kIdField = 1;
constexpr int32_t kNameField = 2;
constexpr int16_t kRunFormId = 5100;
constexpr int16_t kRunFormsListId = 7100;
// The kind of the posted events that carry the user's steps.
constexpr uint16_t kStepEvent = 15;
// Idle turns after the last step after which the scripted user gives up and cancels (a run that
// waits for a step that never comes).
constexpr int kIdleLimit = 20;

constexpr ResType kFormType = 0x464F4B7A; // 'FOKz'

// The form of the runs: a title on every page and a variable object on page 1.
const char* const kRunForm = "form formObjectName=\"Entry\"\n"
                             "page\n"
                             "text bounds=4,4,20,200 text=\"Customer\"\n"
                             "page\n"
                             "variable bounds=30,10,50,200 name=\"v1\" variableName=\"v1\"\n";

using Step = std::function<void(saisierec*)>;

kztest::Bytes FormsList(const std::string& name, int16_t id, int16_t methodId = 0) {
    kztest::Bytes b(kFormsListHeaderSize, 0);
    Store16BE(b.data(), 1);
    kztest::Bytes e(kFormEntrySize, 0);
    e[0] = uint8_t(name.size());
    std::memcpy(e.data() + 1, name.data(), name.size());
    Store16BE(e.data() + kFormEntryIdAt, uint16_t(id));
    Store16BE(e.data() + kFormEntryMethodIdAt, uint16_t(methodId));
    b.insert(b.end(), e.begin(), e.end());
    return b;
}

std::string NameOf(Handle descriptor, Handle buffer) {
    uint8_t v[kFieldValueBlockSize] = {0};
    GetFieldValue(descriptor, buffer, kNameField, v);
    return std::string(reinterpret_cast<const char*>(v + 1), v[0]);
}

// The user: every posted step event runs the script's next step on the running form.
class ScriptedUser final : public IFormRunDialogs {
public:
    bool DispatchEvent(EventRecord* event) override {
        if (event->what != kStepEvent) return false;
        saisierec* const form = RunningForm();
        trace.push_back("step " + std::to_string(next + 1) + " record " +
                        std::to_string(GetCurrentRecordNumber(kCustomers)));
        // A step may run a form of its own, which takes the steps that follow.
        const size_t step = next++;
        if (form && step < steps.size()) steps[step](form);
        return true;
    }
    void Idle() override {
        // Turns without a step count once every step was taken.
        if (next < steps.size() || ++idles < kIdleLimit) return;
        trace.push_back("gave up");
        if (saisierec* form = RunningForm())
            PerformStandardAction(kStandardActionCancel, nullptr, form);
    }
    saisierec* RunningForm() const {
        VFormContext* c = VFormContext::FromObject(GetWindowAttachedObject(window));
        return c ? AsRecordContext(c) : nullptr;
    }
    // Posts one step event per step.
    void PostSteps(std::vector<Step> script) {
        steps = std::move(script);
        next = 0;
        idles = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            EventRecord e{};
            e.what = kStepEvent;
            PostMessageToProcess(e, GetCurrentProcessSlot());
        }
    }
    WindowRef window = nullptr;
    std::vector<Step> steps;
    size_t next = 0;
    int idles = 0;
    std::vector<std::string> trace;
};

Step Action(uint8_t action) {
    return [action](saisierec* form) { PerformStandardAction(action, nullptr, form); };
}

class FormRunLoopsTest : public kzsampletest::SampleOpen {
protected:
    // Runs body with the sample open, the fixture form as the customers' form, a window for
    // the runs and the scripted user installed; every live customer selected.
    void WithForm(const std::function<void(DatabaseOpenState&, Handle)>& body) {
        kzsampletest::RunSample(folder.Path(), {"--records", "4"});
        Opened([&](DatabaseOpenState& state) {
            Handle customers = TableDescriptorOf(state.fData, kCustomers);
            ASSERT_NE(nullptr, customers);
            std::vector<uint8_t> stream;
            std::string error;
            ASSERT_TRUE(kzformtext::CompileFormText(formText, "run.form", &stream, &error))
                << error;
            PseudoAddResource(kztest::NewHandleWith(kztest::Bytes(stream.begin(), stream.end())),
                              kFormType, kRunFormId);
            PseudoAddResource(kztest::NewHandleWith(FormsList("Entry", kRunFormId, formMethodId)),
                              kFieldDisplayInfoType, kRunFormsListId);
            auto* d = reinterpret_cast<uint8_t*>(*customers);
            const kztest::Bytes kept(d, d + 14);
            Store16BE(d + 4, uint16_t(kRunFormsListId));
            std::memset(d + 10, 0, 4);
            const bool ownLooks = gLookManager == nullptr;
            if (ownLooks) gLookManager = new VI_Manager;
            const Rect bounds = {60, 60, 360, 460};
            user.window = NewCWindow(nullptr, &bounds, kztest::PStr("Entry"), true, 0,
                                     reinterpret_cast<WindowRef>(-1), false, 0);
            ASSERT_NE(nullptr, user.window);
            RegisterWindow(user.window, GetCurrentProcessSlot(), 0, nullptr, 0);
            gCurrentFormWindow = user.window;
            SetFormRunDialogs(&user);
            SelectAllRecords(*GetOpenDataFile(), kCustomers);
            SetCurrentInputForm(kCustomers, 1);
            body(state, customers);
            SetFormRunDialogs(nullptr);
            gCurrentFormWindow = nullptr;
            UnregisterWindow(user.window);
            DisposeWindow(user.window);
            if (ownLooks) {
                delete gLookManager;
                gLookManager = nullptr;
            }
            std::memcpy(*customers, kept.data(), kept.size());
        });
    }
    // The live customers' record numbers, in selection order.
    static std::vector<int32_t> Live() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < CountSelection(); ++i)
            out.push_back(GetSelectedRecordNumber(i, kCustomers));
        return out;
    }
    static int32_t CountSelection() {
        const ProcessTableState* s = GetCurrentTableState(kCustomers);
        return s ? s->fRecord.fSelectionSize : 0;
    }
    static int32_t Position() { return GetCurrentTableState(kCustomers)->fRecord.fPosition; }
    // Makes the record at the position current, as a caller of the run does first.
    static int32_t GoTo(DatabaseOpenState& state, int32_t position) {
        GetCurrentTableState(kCustomers)->fRecord.fPosition = position;
        const int32_t record = GetSelectedRecordNumber(position, kCustomers);
        LoadCurrentRecord(state.fData, record, kCustomers, true, false);
        return record;
    }
    static Handle Buffer() {
        return HandleFromRef(GetCurrentTableState(kCustomers)->fRecord.fBuffer);
    }
    static std::string StoredName(DatabaseOpenState& state, Handle d, int32_t record) {
        LoadCurrentRecord(state.fData, record, kCustomers, false, false);
        return NameOf(d, Buffer());
    }
    bool Run(DatabaseOpenState& state, int32_t position, bool enterable, std::vector<Step> script) {
        const int32_t record = GoTo(state, position);
        user.trace.clear();
        user.PostSteps(std::move(script));
        return RunRecordForm(state.fData, TableDescriptorOf(state.fData, kCustomers), record,
                             kCustomers, enterable, false, false);
    }
    ScriptedUser user;
    // The form the runs show, and its form method's id (0: none).
    const char* formText = kRunForm;
    int16_t formMethodId = 0;
};

using Trace = std::vector<std::string>;

std::string Rec(const char* step, int32_t record) {
    return std::string(step) + " record " + std::to_string(record);
}

TEST_F(FormRunLoopsTest, AcceptSavesTheRecordAndEndsTheRun) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        const std::vector<int32_t> live = Live();
        ASSERT_EQ(3u, live.size());
        const bool accepted = Run(state, 1, true,
                                  {[&](saisierec*) {
                                       const unsigned char name[] = "\x06Zelda!";
                                       SetFieldValue(d, Buffer(), kNameField, name);
                                   },
                                   Action(kStandardActionAccept)});
        EXPECT_TRUE(accepted);
        EXPECT_EQ((Trace{Rec("step 1", live[1]), Rec("step 2", live[1])}), user.trace);
        EXPECT_EQ("Zelda!", StoredName(state, d, live[1]));
        EXPECT_EQ(3, CountSelection());
    });
}

TEST_F(FormRunLoopsTest, TheRecordMovesLoadOverTheSelection) {
    WithForm([&](DatabaseOpenState& state, Handle) {
        const std::vector<int32_t> live = Live();
        ASSERT_EQ(3u, live.size());
        // Next twice from the first, then next at the last saves and loads nothing: the run ends
        // accepted on the last record.
        EXPECT_TRUE(Run(state, 0, true,
                        {Action(kStandardActionNextRecord), Action(kStandardActionNextRecord),
                         Action(kStandardActionNextRecord)}));
        EXPECT_EQ((Trace{Rec("step 1", live[0]), Rec("step 2", live[1]), Rec("step 3", live[2])}),
                  user.trace);
        EXPECT_EQ(2, Position());
        EXPECT_EQ(live[2], GetCurrentRecordNumber(kCustomers));
        // Previous at 0 likewise ends on the first; last and first jump.
        EXPECT_TRUE(Run(state, 0, true,
                        {Action(kStandardActionLastRecord), Action(kStandardActionFirstRecord),
                         Action(kStandardActionPreviousRecord)}));
        EXPECT_EQ((Trace{Rec("step 1", live[0]), Rec("step 2", live[2]), Rec("step 3", live[0])}),
                  user.trace);
        EXPECT_EQ(0, Position());
        EXPECT_EQ(live[0], GetCurrentRecordNumber(kCustomers));
    });
}

TEST_F(FormRunLoopsTest, CancelInsideAnEntryTransactionCancelsIt) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        const std::vector<int32_t> live = Live();
        const std::string before = StoredName(state, d, live[0]);
        gFormModeSettings.entryTransactions = true;
        const bool accepted = Run(state, 0, true,
                                  {[&](saisierec*) {
                                       StartTransaction(state.fData, true, true);
                                       gCurrentProcessRecord->entryTransaction = 1;
                                       const unsigned char name[] = "\x04Gone";
                                       SetFieldValue(d, Buffer(), kNameField, name);
                                       SaveCurrentRecord(state.fData, kCustomers, 0, true);
                                   },
                                   Action(kStandardActionCancel)});
        gFormModeSettings.entryTransactions = false;
        EXPECT_FALSE(accepted);
        EXPECT_EQ(0, gInTransaction);
        EXPECT_EQ(0, gCurrentProcessRecord->entryTransaction);
        EXPECT_EQ(before, StoredName(state, d, live[0]));
    });
}

TEST_F(FormRunLoopsTest, ADeletionOnAFormThatIsNotEnterableKeepsItRunning) {
    WithForm([&](DatabaseOpenState& state, Handle) {
        const std::vector<int32_t> live = Live();
        const bool accepted = Run(
            state, 0, false, {Action(kStandardActionDeleteRecord), Action(kStandardActionCancel)});
        EXPECT_FALSE(accepted);
        // The second step came: the deletion did not end the run.
        EXPECT_EQ((Trace{Rec("step 1", live[0]), Rec("step 2", live[0])}), user.trace);
        EXPECT_EQ(3, CountSelection());
    });
}

TEST_F(FormRunLoopsTest, AFailedSaveKeepsTheRunGoing) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        const std::vector<int32_t> live = Live();
        int32_t otherId = 0;
        GoTo(state, 1);
        GetFieldValue(d, Buffer(), kIdField, &otherId);
        int32_t ownId = 0;
        const bool accepted =
            Run(state, 0, true,
                {[&](saisierec*) {
                     GetFieldValue(d, Buffer(), kIdField, &ownId);
                     // The ID is unique: this save must fail.
                     SetFieldValue(d, Buffer(), kIdField, &otherId);
                 },
                 Action(kStandardActionAccept),
                 [&](saisierec*) { SetFieldValue(d, Buffer(), kIdField, &ownId); },
                 Action(kStandardActionAccept)});
        EXPECT_TRUE(accepted);
        EXPECT_EQ(4u, user.trace.size());
        LoadCurrentRecord(state.fData, live[0], kCustomers, false, false);
        int32_t stored = 0;
        GetFieldValue(d, Buffer(), kIdField, &stored);
        EXPECT_EQ(ownId, stored);
    });
}

TEST_F(FormRunLoopsTest, AnUnknownFormNameOpensNothing) {
    WithForm([&](DatabaseOpenState& state, Handle) {
        user.trace.clear();
        EXPECT_FALSE(RunTableFormByName(state.fData, kCustomers, kztest::PStr("NoSuchForm")));
        EXPECT_EQ(nullptr, GetWindowAttachedObject(user.window));
        EXPECT_TRUE(user.trace.empty());
        // The form of the table's list runs by its name.
        user.PostSteps({Action(kStandardActionAccept)});
        EXPECT_TRUE(RunTableFormByName(state.fData, kCustomers, kztest::PStr("Entry")));
        EXPECT_EQ(1u, user.trace.size());
    });
}

} // namespace

namespace {

// The user confirms every confirmation asked.
class ConfirmingUser final : public IShellDialogs {
public:
    bool RunFormDialogWithTexts(const unsigned char*, WindowRef, const FormDialogText*, int32_t,
                                FormDialogExchange*) override {
        ++asked;
        return true;
    }
    int asked = 0;
};

TEST_F(FormRunLoopsTest, ADeletionTakesItsPositionOutOfTheSelectionOnlyWhenItIsInIt) {
    ConfirmingUser confirming;
    SetShellDialogs(&confirming);
    WithForm([&](DatabaseOpenState& state, Handle) {
        const std::vector<int32_t> live = Live();
        // The deleted record's position goes; the others keep their order.
        EXPECT_FALSE(Run(state, 1, true, {Action(kStandardActionDeleteRecord)}));
        EXPECT_EQ((std::vector<int32_t>{live[0], live[2]}), Live());
        SelectAllRecords(*GetOpenDataFile(), kCustomers);
        // A position outside the selection removes nothing.
        EXPECT_FALSE(Run(state, 0, true, {[](saisierec* form) {
                             GetCurrentTableState(kCustomers)->fRecord.fPosition = 7;
                             PerformStandardAction(kStandardActionDeleteRecord, nullptr, form);
                         }}));
        EXPECT_EQ(live, Live());
    });
    SetShellDialogs(nullptr);
    EXPECT_EQ(2, confirming.asked);
}

TEST_F(FormRunLoopsTest, AWindowlessRunThatTheOpeningDidNotEndEndsCancelled) {
    WithForm([&](DatabaseOpenState& state, Handle) {
        gCurrentProcessRecord->noUserInterface = 1;
        user.trace.clear();
        const int32_t record = GoTo(state, 0);
        // No step is posted: nothing could end the form but the run itself.
        EXPECT_FALSE(RunRecordForm(state.fData, TableDescriptorOf(state.fData, kCustomers), record,
                                   kCustomers, true, false, false));
        EXPECT_FALSE(RunTableFormByName(state.fData, kCustomers, kztest::PStr("Entry")));
        gCurrentProcessRecord->noUserInterface = 0;
        EXPECT_TRUE(user.trace.empty());
    });
}

TEST_F(FormRunLoopsTest, AFormRunningInTheWindowIsSuspendedAndResumed) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        saisierec* outer = nullptr;
        bool innerAccepted = false;
        std::vector<std::string> seen;
        const bool accepted =
            Run(state, 0, true,
                {[&](saisierec* form) {
                     outer = form;
                     innerAccepted =
                         RunRecordForm(state.fData, d, GetCurrentRecordNumber(kCustomers),
                                       kCustomers, true, false, false);
                     seen.push_back("after inner: suspended " + std::to_string(outer->suspended));
                     EXPECT_EQ(static_cast<VFormContext*>(outer),
                               VFormContext::FromObject(GetWindowAttachedObject(user.window)));
                 },
                 [&](saisierec* form) {
                     seen.push_back("inner is other " + std::to_string(form != outer) +
                                    ", outer suspended " + std::to_string(outer->suspended));
                     PerformStandardAction(kStandardActionAccept, nullptr, form);
                 },
                 Action(kStandardActionCancel)});
        EXPECT_TRUE(innerAccepted);
        EXPECT_FALSE(accepted);
        EXPECT_EQ((std::vector<std::string>{"inner is other 1, outer suspended 1",
                                            "after inner: suspended 0"}),
                  seen);
    });
}

// A named dialog that its passes end: done at the given pass with the given result.
class CountedDialogs final : public IFormRunDialogs {
public:
    void* OpenDialog(ConstStr255Param form, int16_t kind) override {
        opened = std::string(reinterpret_cast<const char*>(form + 1), form[0]);
        windowKind = kind;
        return this;
    }
    bool ModalPass(void*) override { return ++passes >= donePass; }
    int32_t DialogResult(void*) override { return result; }
    void CloseDialog(void*) override { ++closed; }
    int donePass = 1;
    int32_t result = 0;
    int passes = 0;
    int closed = 0;
    int16_t windowKind = 0;
    std::string opened;
};

TEST_F(FormRunLoopsTest, ANamedDialogRunsItsPassesAndAnswersItsResult) {
    WithForm([&](DatabaseOpenState&, Handle) {
        struct Case {
            int donePass;
            int32_t result;
            bool accepted;
        };
        for (const Case c : {Case{1, 0, true}, Case{3, 0, true}, Case{2, 1, false}}) {
            CountedDialogs dialogs;
            dialogs.donePass = c.donePass;
            dialogs.result = c.result;
            SetFormRunDialogs(&dialogs);
            EXPECT_EQ(c.accepted, RunNamedDialog(kztest::PStr("Ask")));
            SetFormRunDialogs(&user);
            EXPECT_EQ("Ask", dialogs.opened);
            EXPECT_EQ(c.donePass, dialogs.passes);
            EXPECT_EQ(1, dialogs.closed);
            // The first document window (the form's) is of type 1: a movable modal window.
            EXPECT_EQ(kDialogMovableWindowKind, dialogs.windowKind);
        }
        // Without dialogs nothing opens.
        SetFormRunDialogs(nullptr);
        EXPECT_FALSE(RunNamedDialog(kztest::PStr("Ask")));
        SetFormRunDialogs(&user);
    });
}

} // namespace

namespace {

TEST_F(FormRunLoopsTest, AnAcceptedNewRecordBecomesTheSelectionsOnlyRecord) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        LoadCurrentRecord(state.fData, kNewRecordNumber, kCustomers, true, false);
        user.trace.clear();
        user.PostSteps({[&](saisierec*) {
                            const int32_t id = 9001;
                            SetFieldValue(d, Buffer(), kIdField, &id);
                            const unsigned char name[] = "\x03New";
                            SetFieldValue(d, Buffer(), kNameField, name);
                        },
                        Action(kStandardActionAccept)});
        EXPECT_TRUE(
            RunRecordForm(state.fData, d, kNewRecordNumber, kCustomers, true, false, false));
        const int32_t saved = GetCurrentRecordNumber(kCustomers);
        EXPECT_GE(saved, 0);
        EXPECT_EQ((std::vector<int32_t>{saved}), Live());
        EXPECT_EQ(0, Position());
        EXPECT_EQ("New", StoredName(state, d, saved));
    });
}

TEST_F(FormRunLoopsTest, AnAcceptedSaveValidatesTheEntryTransaction) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        const std::vector<int32_t> live = Live();
        gFormModeSettings.entryTransactions = true;
        const bool accepted = Run(state, 2, true,
                                  {[&](saisierec*) {
                                       StartTransaction(state.fData, true, true);
                                       gCurrentProcessRecord->entryTransaction = 1;
                                       const unsigned char name[] = "\x04Kept";
                                       SetFieldValue(d, Buffer(), kNameField, name);
                                   },
                                   Action(kStandardActionAccept)});
        gFormModeSettings.entryTransactions = false;
        EXPECT_TRUE(accepted);
        EXPECT_EQ(0, gInTransaction);
        EXPECT_EQ(0, gCurrentProcessRecord->entryTransaction);
        EXPECT_EQ("Kept", StoredName(state, d, live[2]));
    });
}

} // namespace

namespace {

TEST_F(FormRunLoopsTest, TheAcceptKeyTypedOnThePlatformsQueueEndsTheRunAccepted) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        const std::vector<int32_t> live = Live();
        // The accept key: Enter (character 3, key code 76), without modifiers.
        const int16_t keptKey = GetAppSettingsWord(kSettingsWordAcceptKey);
        const int16_t keptModifiers = GetAppSettingsWord(kSettingsWordAcceptKey + 1);
        SetAppSettingsWord(kSettingsWordAcceptKey, int16_t(76 * 256 + 3));
        SetAppSettingsWord(kSettingsWordAcceptKey + 1, 0);
        const bool accepted = Run(state, 0, true, {[&](saisierec*) {
                                      const unsigned char name[] = "\x05Typed";
                                      SetFieldValue(d, Buffer(), kNameField, name);
                                      EventRecord key{};
                                      key.what = keyDown;
                                      key.message = (76u << 8) | 3u;
                                      kzplat::PostEvent(key);
                                      // The event phase hands it to the process of the front
                                      // window: this one.
                                      ReceiveAndDispatchEvents(0);
                                  }});
        SetAppSettingsWord(kSettingsWordAcceptKey, keptKey);
        SetAppSettingsWord(kSettingsWordAcceptKey + 1, keptModifiers);
        EXPECT_TRUE(accepted);
        EXPECT_EQ((Trace{Rec("step 1", live[0])}), user.trace);
        EXPECT_EQ("Typed", StoredName(state, d, live[0]));
    });
}

} // namespace

namespace {

constexpr int16_t kRunMethodId = 9100;

// The stored form method of the traced runs: the 16-byte header with a used count of 4, one
// plain line (a token naming the process variable "x") and its 4 spare bytes; the evaluator
// below records each run of it.
kztest::Bytes OneLineMethod() {
    kztest::Bytes b(10, 0);
    b[8] = 0xFF; // -1: one plain line
    b[9] = 0xFF;
    b.push_back(0);
    b.push_back(24);
    kztest::Bytes line(24, 0);
    line[3] = 4;
    line[16] = 9;
    line[18] = 1;
    line[19] = 'x';
    b.insert(b.end(), line.begin(), line.end());
    return b;
}

// Records every run of the form method: the form event, the record the table shows and
// whether a transaction is running.
class MethodTrace final : public ILineEvaluator {
public:
    void RunLine(Handle, bool, ValueCell&, MethodContext& context) override {
        if (context.methodNumber != kRunMethodId) return;
        if (lines)
            lines->push_back("event " + std::to_string(context.eventCode) + " record " +
                             std::to_string(GetCurrentRecordNumber(kCustomers)) +
                             (gInTransaction ? " in transaction" : ""));
    }
    std::vector<std::string>* lines = nullptr;
};

// Every form event enabled, so that the trace shows each one the run sends.
const char* const kTracedForm = "form formObjectName=\"Entry\" eventMask=0xFFFFFFFF,0xFFFFFFFF\n"
                                "page\n"
                                "text bounds=4,4,20,200 text=\"Customer\"\n"
                                "page\n"
                                "text bounds=30,10,50,200 text=\"Name\"\n";

class TracedRunTest : public FormRunLoopsTest {
protected:
    void SetUp() override {
        FormRunLoopsTest::SetUp();
        formText = kTracedForm;
        formMethodId = kRunMethodId;
    }
    // Runs body with the form method stored and traced (the process's line evaluator replaced
    // for the body).
    void WithTracedForm(const std::function<void(DatabaseOpenState&, Handle)>& body) {
        WithForm([&](DatabaseOpenState& state, Handle d) {
            ILineEvaluator* const kept = LineEvaluator();
            fMethods.lines = &user.trace;
            SetLineEvaluator(&fMethods);
            PseudoAddResource(kztest::NewHandleWith(OneLineMethod()), kMethodResourceKind,
                              kRunMethodId);
            body(state, d);
            SetLineEvaluator(kept);
        });
    }
    MethodTrace fMethods;
};

std::string Ev(int event, int32_t record, bool inTransaction = false) {
    return "event " + std::to_string(event) + " record " + std::to_string(record) +
           (inTransaction ? " in transaction" : "");
}

Step SetName(Handle d, const char* name) {
    return [d, name](saisierec*) {
        unsigned char text[32] = {uint8_t(std::strlen(name))};
        std::memcpy(text + 1, name, text[0]);
        SetFieldValue(d, HandleFromRef(GetCurrentTableState(kCustomers)->fRecord.fBuffer),
                      kNameField, text);
    };
}

// Each move saves the record shown (what a step typed into it is stored), then loads the
// record it moves to: the unload and load events run with the new record current. Next at the
// last record saves and loads nothing more: the run ends accepted.
TEST_F(TracedRunTest, TheRecordMovesAgainstTheTraceOfEventsSavesAndLoads) {
    WithTracedForm([&](DatabaseOpenState& state, Handle d) {
        const std::vector<int32_t> live = Live();
        ASSERT_EQ(3u, live.size());
        const int32_t a = live[0], b = live[1], c = live[2];
        const std::string before = StoredName(state, d, b);
        EXPECT_TRUE(Run(state, 0, true,
                        {SetName(d, "Moved"), Action(kStandardActionNextRecord),
                         Action(kStandardActionPreviousRecord), Action(kStandardActionLastRecord),
                         SetName(d, "Last"), Action(kStandardActionNextRecord)}));
        // The window already has the form's size: the opening's layout runs no event 29.
        // The closing form sends the unload event for the record it ends on.
        EXPECT_EQ((Trace{Ev(1, a), Rec("step 1", a), Rec("step 2", a), Ev(24, b), Ev(1, b),
                         Rec("step 3", b), Ev(24, a), Ev(1, a), Rec("step 4", a), Ev(24, c),
                         Ev(1, c), Rec("step 5", c), Rec("step 6", c), Ev(24, c)}),
                  user.trace);
        EXPECT_EQ(2, Position());
        EXPECT_EQ("Moved", StoredName(state, d, a));
        EXPECT_EQ(before, StoredName(state, d, b));
        EXPECT_EQ("Last", StoredName(state, d, c));
    });
}

// A save inside the form's data-entry transaction validates it before the next record loads; a
// cancel inside the next one cancels it: what was typed is not stored and the mark is cleared.
TEST_F(TracedRunTest, TheEntryTransactionsAgainstTheTraceOfEvents) {
    WithTracedForm([&](DatabaseOpenState& state, Handle d) {
        const std::vector<int32_t> live = Live();
        ASSERT_EQ(3u, live.size());
        const int32_t b = live[1], c = live[2];
        const std::string before = StoredName(state, d, b);
        auto begin = [&](saisierec*) {
            StartTransaction(state.fData, true, true);
            gCurrentProcessRecord->entryTransaction = 1;
        };
        gFormModeSettings.entryTransactions = true;
        const bool accepted = Run(state, 2, true,
                                  {begin, SetName(d, "Kept"), Action(kStandardActionPreviousRecord),
                                   begin, SetName(d, "Gone"), Action(kStandardActionCancel)});
        gFormModeSettings.entryTransactions = false;
        EXPECT_FALSE(accepted);
        EXPECT_EQ(
            (Trace{Ev(1, c), Rec("step 1", c), Rec("step 2", c), Rec("step 3", c), Ev(24, b),
                   Ev(1, b), Rec("step 4", b), Rec("step 5", b), Rec("step 6", b), Ev(24, b)}),
            user.trace);
        EXPECT_EQ(0, gInTransaction);
        EXPECT_EQ(0, gCurrentProcessRecord->entryTransaction);
        EXPECT_EQ("Kept", StoredName(state, d, c));
        EXPECT_EQ(before, StoredName(state, d, b));
    });
}

} // namespace

namespace {

// A form open in the window is suspended by the run; when it is deleted while the run goes on,
// the run's end does not touch it (nothing is resumed).
TEST_F(FormRunLoopsTest, AFormSuspendedAndDeletedDuringTheRunIsNotResumed) {
    WithForm([&](DatabaseOpenState& state, Handle d) {
        auto* other = new saisierec(&state.fData, d);
        other->window = user.window;
        other->tableNumber = kCustomers;
        other->formNumber = 1;
        // Opened as a form of the window only, not as the process's current form.
        gCurrentFormWindow = nullptr;
        EventRecord open{};
        open.what = FormMessage::OpenForm;
        HandleFormWindowEvent(other, &open);
        gCurrentFormWindow = user.window;
        ASSERT_EQ(static_cast<VFormContext*>(other),
                  VFormContext::FromObject(GetWindowAttachedObject(user.window)));
        bool wasSuspended = false;
        const bool accepted = Run(state, 0, true,
                                  {[&](saisierec*) {
                                       wasSuspended = other->suspended != 0;
                                       delete other;
                                       other = nullptr;
                                   },
                                   Action(kStandardActionAccept)});
        EXPECT_TRUE(wasSuspended);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(nullptr, VFormContext::FromObject(GetWindowAttachedObject(user.window)));
    });
}

// The controls' shared text engines, made by the form's variable object, hold references to
// the default international manager; the process-wide entry of the form objects owns them, and
// destroying it gives every reference back, so that nothing of the manager or its converter
// outlives the international objects at the end of the program.
TEST_F(FormRunLoopsTest, TheFormObjectsEntryGivesBackTheSharedEnginesReferences) {
    const ProcessWideEntry* entry = GetProcessWideEntry(ProcessWidePlace::kFormObjects);
    ASSERT_NE(nullptr, entry);
    ASSERT_TRUE(IsProcessWideEntryMade(ProcessWidePlace::kFormObjects));
    ASSERT_NE(nullptr, gDefaultIntlMgr);
    // From no shared engines on, whatever the tests before made.
    entry->destroy();
    entry->make(ProcessWideStart{});
    const int32_t references = gDefaultIntlMgr->GetRefCount();
    WithForm([&](DatabaseOpenState& state, Handle) {
        EXPECT_TRUE(Run(state, 0, true, {Action(kStandardActionAccept)}));
    });
    ASSERT_NE(nullptr, VFormObject_Control::GetCurrentSharedEngine());
    EXPECT_GT(gDefaultIntlMgr->GetRefCount(), references);
    entry->destroy();
    EXPECT_EQ(nullptr, VFormObject_Control::GetCurrentSharedEngine());
    EXPECT_EQ(references, gDefaultIntlMgr->GetRefCount());
    entry->make(ProcessWideStart{});
}

} // namespace
