// The record form context: its initial values, the stop it was made in, the form context that
// commands act on, the saved value of the focused object, the pending splitter moves, when it is
// blocked, and the per-process form globals.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "TableDescriptorBytes.h"
#include "access/AccessProcessState.h"
#include "access/TableContexts.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// A runtime record and its object, freed in the right order.
struct ObjectOnRecord {
    // The bounds and the display kind are written before the object is made from the record, and
    // the record then gets the reference through which other code finds the object.
    ObjectOnRecord(FormRecordHandle r, int16_t displayKind, Rect bounds) : record(r) {
        (*record)->bounds = bounds;
        RecordAs<ActiveObjectRecord>(record)->displayKind = uint8_t(displayKind);
        object = new VFormObject(nullptr, record, 0);
        (*record)->runtimeObject = ToRef32(object);
    }
    // The object goes first and its reference is cleared before the record is disposed, so that
    // DisposeFormRecords does not meet a reference to a deleted object.
    ~ObjectOnRecord() {
        delete object;
        (*record)->runtimeObject = 0;
        DisposeFormRecords(&record, false);
    }
    // A copy would delete the same object and dispose the same record a second time.
    ObjectOnRecord(const ObjectOnRecord&) = delete;
    ObjectOnRecord& operator=(const ObjectOnRecord&) = delete;
    FormRecordHandle record;
    VFormObject* object = nullptr;
};

// A record with this display kind counts as a splitter; the tests use 0 for one that does not.
constexpr int16_t kSplitterKind = 29;
// In the order top, left, bottom, right this is a bar 100 high and 4 wide, and the next one is 4
// high and 100 wide. Both get the same kind, so only the bounds tell the direction.
constexpr Rect kVerticalBar{0, 0, 100, 4};
constexpr Rect kHorizontalBar{0, 0, 4, 100};

struct Move {
    VFormObject* splitter;
    bool verticalBar;
    int16_t delta;
};
// The mover is a plain function without a parameter for the test's data, so its calls are
// collected in a global that SetUp empties.
std::vector<Move> gMoves;
void RecordMove(VFormObject* splitter, bool verticalBar, int16_t delta) {
    gMoves.push_back({splitter, verticalBar, delta});
}

class RecordFormContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        gMoves.clear();
        SetSplitterMover(RecordMove);
    }
    // These are process-wide values that the tests change. The stop test, for one, ends with
    // quitInProgress set, and later contexts would then count as made during a stop.
    void TearDown() override {
        SetSplitterMover(nullptr);
        AppState().quitRequested = false;
        AppState().quitInProgress = false;
        gCurrentFormContext = nullptr;
    }
};

TEST_F(RecordFormContextTest, StartsWithTheListedValues) {
    // The cast picks the constructor that takes a table descriptor; a bare nullptr would fit the
    // dialog constructor just as well and would not compile.
    saisierec context(nullptr, Handle(nullptr));
    // Without a database there is no table context.
    EXPECT_EQ(context.GetTableContext(), nullptr);
    // The number is 1 even though there is no table context to take it from.
    EXPECT_EQ(context.tableNumber, 1);
    EXPECT_EQ(context.startPage, 1);
    EXPECT_EQ(context.live, 1);
    EXPECT_EQ(context.menuStatesDirty, 1);
    EXPECT_EQ(context.reservedC, 1);
    EXPECT_EQ(context.reservedD, 205);
    EXPECT_EQ(context.pendingSelStart, -1);
    EXPECT_EQ(context.pendingSelEnd, -1);
    EXPECT_EQ(context.pendingPage, -1);
    EXPECT_EQ(context.pendingFocusIndex, -1);
    EXPECT_EQ(context.reservedE, -1);
    EXPECT_EQ(context.openedDuringStop, 0);
    // A sample of the others: all 0 or null.
    EXPECT_EQ(context.entryDone, 0);
    EXPECT_EQ(context.entryCancelled, 0);
    EXPECT_EQ(context.action, 0);
    EXPECT_EQ(context.recordNumber, 0);
    EXPECT_EQ(context.formNumber, 0);
    EXPECT_EQ(context.formMethodId, 0);
    EXPECT_EQ(context.hasSavedValue, 0);
    EXPECT_EQ(context.savedValue, nullptr);
    EXPECT_EQ(context.focusObject, nullptr);
    EXPECT_EQ(context.buttonStrip, nullptr);
    EXPECT_EQ(context.dialogRecord, nullptr);
    EXPECT_EQ(context.GetDialogRecord(), nullptr);
    EXPECT_EQ(context.pendingSplitterMoves, nullptr);
    EXPECT_EQ(context.timerInterval, 0);
    EXPECT_EQ(context.methodDepth, 0);
    for (uint8_t b : context.relatedTables)
        EXPECT_EQ(b, 0);
    for (uint8_t b : context.dropInfo)
        EXPECT_EQ(b, 0);
}

TEST_F(RecordFormContextTest, TakesTheTableNumberOfItsTableContext) {
    taskuser* process = new taskuser;
    taskuser* const previous = gCurrentProcessRecord;
    // A table context needs an open database and the current process's table states, so the test
    // sets up both and puts the earlier values back afterwards.
    gCurrentProcessRecord = process;
    process->tableStates = NewProcessTableStateArray();
    ASSERT_NE(process->tableStates, nullptr);
    const bool wasOpen = AppState().databaseOpen;
    AppState().databaseOpen = true;
    Handle descriptor = NewHandleClear(kTableDescriptorHeaderSize);
    SetDescriptorTableNumber(descriptor, 7);
    {
        // The inner block ends the context before the descriptor and the table states it was made
        // with are disposed.
        saisierec context(nullptr, descriptor);
        ASSERT_NE(context.GetTableContext(), nullptr);
        EXPECT_EQ(context.GetTableContext()->Number(), 7);
        // The number of the descriptor replaces the initial 1.
        EXPECT_EQ(context.tableNumber, 7);
    }
    AppState().databaseOpen = wasOpen;
    DisposeHandle(descriptor);
    DisposeProcessTableStates(process->tableStates);
    process->tableStates = nullptr;
    gCurrentProcessRecord = previous;
    delete process;
}

TEST_F(RecordFormContextTest, ADialogContextServesItsDialog) {
    // The address is made up, so the context may only store it and hand it back; reading through
    // it would crash.
    auto* dialog = reinterpret_cast<DialKzRecord*>(0x1234);
    saisierec context(nullptr, dialog);
    EXPECT_EQ(context.dialogRecord, dialog);
    // The call goes through the base type because form code knows only VFormContext; the override
    // must answer there too.
    VFormContext& asForm = context;
    EXPECT_EQ(asForm.GetDialogRecord(), dialog);
    EXPECT_EQ(context.reservedD, 205);
    EXPECT_EQ(context.live, 1);
}

TEST_F(RecordFormContextTest, AContextMadeDuringAStopKeepsRunningAfterIt) {
    struct Case {
        bool abort, quitRequested, quitInProgress;
        uint8_t expected;
    };
    taskuser* process = new taskuser;
    taskuser* const previous = gCurrentProcessRecord;
    gCurrentProcessRecord = process;
    // Each of the three stop flags is enough by itself. They are set before the context is made,
    // because the value is taken in the constructor; that is why every case makes a new context.
    for (const Case& c : {Case{false, false, false, 0}, Case{true, false, false, 1},
                          Case{false, true, false, 1}, Case{false, false, true, 1}}) {
        process->abort = c.abort ? 1 : 0;
        AppState().quitRequested = c.quitRequested;
        AppState().quitInProgress = c.quitInProgress;
        saisierec context(nullptr, Handle(nullptr));
        EXPECT_EQ(context.openedDuringStop, c.expected)
            << c.abort << c.quitRequested << c.quitInProgress;
    }
    // The earlier process becomes current again before this one is deleted.
    gCurrentProcessRecord = previous;
    delete process;
}

TEST_F(RecordFormContextTest, CommandsActOnTheGivenTheMethodsOrTheCurrentFormContext) {
    // Three separate contexts make visible which source answered. The order is the context given,
    // then that of the running method, then the current form context.
    saisierec given(nullptr, Handle(nullptr));
    saisierec running(nullptr, Handle(nullptr));
    saisierec current(nullptr, Handle(nullptr));
    // Nothing given, no method running, no form event: none.
    EXPECT_EQ(CurrentFormContextOr(nullptr), nullptr);
    EXPECT_EQ(CurrentFormContextOr(&given), &given);
    gCurrentFormContext = &current;
    EXPECT_EQ(CurrentFormContextOr(nullptr), &current);

    MethodContext method;
    // The field accepts any pointer, as the int's address below shows. The cast stores the address
    // of the VFormContext part, which is the type a reader has to convert it back to.
    method.formContext = static_cast<VFormContext*>(&running);
    MethodContext* const previous = SetCurrentMethodContext(&method);
    EXPECT_EQ(CurrentFormContextOr(nullptr), &running);
    EXPECT_EQ(CurrentFormContextOr(&given), &given);
    // A method run outside any form falls back to the current form context.
    method.formContext = nullptr;
    EXPECT_EQ(CurrentFormContextOr(nullptr), &current);
    // An address that is no live context is never taken for one.
    int notAContext = 0;
    // Both remaining sources now hold the false address, so the answer has to be null and not
    // either of them.
    method.formContext = &notAContext;
    gCurrentFormContext = reinterpret_cast<VFormContext*>(&notAContext);
    EXPECT_EQ(CurrentFormContextOr(nullptr), nullptr);
    // The method context is a local variable, so the earlier one is put back before it goes.
    SetCurrentMethodContext(previous);
}

// A detail form still running goes with its form, and a context deleted while current leaves
// no current context behind.
TEST_F(RecordFormContextTest, ADeletedContextTakesItsDetailFormAndIsCurrentNoMore) {
    struct CountedDetail : saisierec {
        explicit CountedDetail(int* deleted)
            : saisierec(nullptr, Handle(nullptr)), fDeleted(deleted) {}
        // The destructor is virtual, so this count also rises when the form deletes the detail
        // through a pointer to the base type. The counter lives in the test and outlives both
        // contexts.
        ~CountedDetail() override { ++*fDeleted; }
        int* fDeleted;
    };
    int deleted = 0;
    auto* form = new saisierec(nullptr, Handle(nullptr));
    // The form owns its detail context from here on, so the test must not delete it itself.
    form->detailContext = new CountedDetail(&deleted);
    gCurrentFormContext = form;
    delete form;
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(gCurrentFormContext, nullptr);
    EXPECT_EQ(CurrentFormContextOr(nullptr), nullptr);
}

TEST_F(RecordFormContextTest, ASavedValueIsACopyDisposedExactlyOnce) {
    Handle value = NewHandle(4);
    std::memcpy(*value, "abcd", 4);
    // The count is taken after the caller's own handle was made, so the handle belongs to the base
    // count and only the context's copies can change it.
    const size_t blocksBefore = kzplat::ArenaBlocksInUse();
    {
        saisierec context(nullptr, Handle(nullptr));
        ASSERT_TRUE(SetSavedValue(&context, value));
        EXPECT_EQ(context.hasSavedValue, 1);
        ASSERT_NE(context.savedValue, nullptr);
        EXPECT_NE(context.savedValue, value);
        EXPECT_EQ(std::memcmp(*context.savedValue, "abcd", 4), 0);
        // With one copy held, this is the number that must come back after the second call; one
        // block more would mean that the first copy was left behind.
        const size_t blocksWithOne = kzplat::ArenaBlocksInUse();
        // A second copy replaces the first.
        ASSERT_TRUE(SetSavedValue(&context, value));
        EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocksWithOne);
        // The handle is remembered here because disposing clears the field, and afterwards the
        // test could no longer ask whether the block is gone.
        Handle second = context.savedValue;
        DisposeSavedValue(&context);
        EXPECT_FALSE(kzplat::IsLiveHandle(second));
        EXPECT_EQ(context.hasSavedValue, 0);
        EXPECT_EQ(context.savedValue, nullptr);
        // Disposing again, and deleting the context, dispose nothing more.
        DisposeSavedValue(&context);
        // This copy is left in place on purpose: the destructor at the end of the block has to
        // dispose it.
        ASSERT_TRUE(SetSavedValue(&context, value));
    }
    // The context took its copy with it.
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocksBefore);
    EXPECT_TRUE(kzplat::IsLiveHandle(value));
    DisposeHandle(value);
}

// Clearing the flag alone keeps the copy for the object code; deleting the context still
// disposes it.
TEST_F(RecordFormContextTest, ACopyWhoseFlagWasClearedGoesWithTheContext) {
    Handle value = NewHandle(4);
    const size_t blocksBefore = kzplat::ArenaBlocksInUse();
    {
        saisierec context(nullptr, Handle(nullptr));
        ASSERT_TRUE(SetSavedValue(&context, value));
        // DisposeSavedValue goes by the flag, so with the flag clear it leaves the copy alone. The
        // destructor goes by the handle, and the block count is therefore back at its start once
        // the context is gone.
        SetSavedValueFlag(&context, false);
        DisposeSavedValue(&context);
        EXPECT_NE(context.savedValue, nullptr);
    }
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocksBefore);
    DisposeHandle(value);
}

TEST_F(RecordFormContextTest, NullOrAFailedCopyLeavesNoSavedValue) {
    Handle value = NewHandle(8);
    saisierec context(nullptr, Handle(nullptr));
    ASSERT_TRUE(SetSavedValue(&context, value));
    // Null is a valid value to save: the call succeeds, drops the earlier copy and leaves the
    // context without one.
    EXPECT_TRUE(SetSavedValue(&context, nullptr));
    EXPECT_EQ(context.hasSavedValue, 0);
    EXPECT_EQ(context.savedValue, nullptr);

    ASSERT_TRUE(SetSavedValue(&context, value));
    // The old copy is given up even when the new one cannot be made. After a false answer the
    // context holds no value at all, so a caller cannot count on the earlier one.
    Handle old = context.savedValue;
    // The 1 makes the next allocation fail, and the 0 below ends that again before anything else
    // allocates.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_FALSE(SetSavedValue(&context, value));
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_FALSE(kzplat::IsLiveHandle(old));
    EXPECT_EQ(context.hasSavedValue, 0);
    EXPECT_EQ(context.savedValue, nullptr);

    // The flag alone changes nothing else.
    SetSavedValueFlag(&context, true);
    EXPECT_EQ(context.hasSavedValue, 1);
    EXPECT_EQ(context.savedValue, nullptr);
    // The flag is set but there is no handle, and disposing must cope with that and just clear the
    // flag.
    DisposeSavedValue(&context);
    EXPECT_EQ(context.hasSavedValue, 0);
    DisposeHandle(value);
}

TEST_F(RecordFormContextTest, SplitterMovesApplyFromTheLastAndOnlyAboveTheLowWord) {
    ObjectOnRecord a(NewActiveObjectRecord(), kSplitterKind, kVerticalBar);
    ObjectOnRecord b(NewActiveObjectRecord(), kSplitterKind, kHorizontalBar);
    ObjectOnRecord c(NewActiveObjectRecord(), kSplitterKind, kVerticalBar);
    saisierec context(nullptr, Handle(nullptr));
    // The distance is the upper 16 bits of the value. 3 << 16 asks for 3 pixels, 65535 leaves 0
    // and is skipped, and 7 << 16 | 5 gives 7 with the lower 5 dropped.
    ASSERT_TRUE(RequestSplitterMove(&context, a.record, 3 << 16));
    ASSERT_TRUE(RequestSplitterMove(&context, b.record, 65535)); // not above: no move
    ASSERT_TRUE(RequestSplitterMove(&context, c.record, 7 << 16 | 5));
    // A second request for a replaces its first and goes last.
    ASSERT_TRUE(RequestSplitterMove(&context, a.record, 65536));
    ASSERT_NE(context.pendingSplitterMoves, nullptr);
    // The list now reads b, c, a: the second request for a removed its entry with 3 and added one
    // with 1 at the end, so there are three entries and not four.
    EXPECT_EQ(context.pendingSplitterMoves->Count(), 3);

    // The list is worked through from the end: a moves by 1, c by 7, and b is passed over because
    // its value is not above 65535. The list is empty afterwards, the skipped entry included.
    ApplyPendingSplitterMoves(context.pendingSplitterMoves, &context);
    ASSERT_EQ(gMoves.size(), 2u);
    EXPECT_EQ(gMoves[0].splitter, a.object);
    EXPECT_TRUE(gMoves[0].verticalBar);
    EXPECT_EQ(gMoves[0].delta, 1);
    EXPECT_EQ(gMoves[1].splitter, c.object);
    EXPECT_TRUE(gMoves[1].verticalBar);
    EXPECT_EQ(gMoves[1].delta, 7);
    EXPECT_EQ(context.pendingSplitterMoves->Count(), 0);

    // A horizontal bar moves vertically.
    ASSERT_TRUE(RequestSplitterMove(&context, b.record, 2 << 16));
    ApplyPendingSplitterMoves(context.pendingSplitterMoves, &context);
    ASSERT_EQ(gMoves.size(), 3u);
    EXPECT_EQ(gMoves[2].splitter, b.object);
    EXPECT_FALSE(gMoves[2].verticalBar);
    EXPECT_EQ(gMoves[2].delta, 2);
}

TEST_F(RecordFormContextTest, SplitterRequestsWaitNoDragAndNeedASplitter) {
    ObjectOnRecord bar(NewActiveObjectRecord(), kSplitterKind, kVerticalBar);
    ObjectOnRecord notABar(NewActiveObjectRecord(), 0, kVerticalBar);
    saisierec context(nullptr, Handle(nullptr));
    // During a drag a request answers true but is dropped, and the list is not even created.
    context.splitterDragDepth = 1;
    EXPECT_TRUE(RequestSplitterMove(&context, bar.record, 4 << 16));
    EXPECT_EQ(context.pendingSplitterMoves, nullptr);
    context.splitterDragDepth = 0;
    // A request for a record that is no splitter is still accepted into the list. The check comes
    // when the moves are applied: no move is made, and the entry goes all the same.
    ASSERT_TRUE(RequestSplitterMove(&context, notABar.record, 4 << 16));
    ApplyPendingSplitterMoves(context.pendingSplitterMoves, &context);
    EXPECT_TRUE(gMoves.empty());
    EXPECT_EQ(context.pendingSplitterMoves->Count(), 0);
    // More requests than the first block holds.
    std::vector<FormRecordHandle> records;
    for (int i = 0; i < 20; ++i) {
        records.push_back(NewActiveObjectRecord());
        ASSERT_TRUE(SetPendingSplitterMove(context.pendingSplitterMoves, records.back(), i));
    }
    EXPECT_EQ(context.pendingSplitterMoves->Count(), 20);
    // The entries must still be in the order they were added, with their values, after the list
    // has grown.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(context.pendingSplitterMoves->At(i).record, records[size_t(i)]);
        EXPECT_EQ(context.pendingSplitterMoves->At(i).value, i);
    }
    // This empties the list before the records are disposed, so no entry is left pointing to a
    // freed record. It moves nothing, as the values 0 to 19 are all below 65536.
    ApplyPendingSplitterMoves(context.pendingSplitterMoves, &context);
    for (FormRecordHandle r : records)
        DisposeFormRecords(&r, false);
}

// Every allocation of a run of requests failing in turn: each request that fails leaves the
// object without an entry and the others as they were, and nothing leaks.
TEST_F(RecordFormContextTest, FailedRequestsKeepTheListWhole) {
    // The records are made outside the operation, so their allocations are not among those made to
    // fail.
    std::vector<FormRecordHandle> records;
    for (int i = 0; i < 20; ++i)
        records.push_back(NewActiveObjectRecord());
    kztest::FailEachStepSpec spec;
    // The operation is run again and again with another allocation failing, so it builds its
    // context from nothing each time, deletes it before returning, and answers true only if every
    // request succeeded.
    spec.operation = [&records] {
        auto* context = new saisierec(nullptr, Handle(nullptr));
        if (!context) return false;
        bool all = true;
        // This remembers which requests succeeded. Each one is for a different record, so none
        // replaces another, and the list has to hold exactly these in this order. If requests 0
        // and 2 succeed and 1 fails, the entries are 0 and 2.
        std::vector<int> stored;
        for (int i = 0; i < 20; ++i) {
            if (RequestSplitterMove(context, records[size_t(i)], i))
                stored.push_back(i);
            else
                all = false;
        }
        const VSplitterMoveList* list = context->pendingSplitterMoves;
        EXPECT_EQ(list ? list->Count() : 0, int32_t(stored.size()));
        // The loop stops at the shorter of the two, so a wrong count is reported by the check
        // above and does not lead to reading past the end of the list.
        for (size_t k = 0; list && k < stored.size() && int32_t(k) < list->Count(); ++k) {
            EXPECT_EQ(list->At(int32_t(k)).record, records[size_t(stored[k])]);
            EXPECT_EQ(list->At(int32_t(k)).value, stored[k]);
        }
        delete context;
        return all;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    for (FormRecordHandle r : records)
        DisposeFormRecords(&r, false);
}

TEST_F(RecordFormContextTest, BlockedWhileAMethodRunsOrAnotherWindowTopsTheStack) {
    taskuser* process = new taskuser;
    taskuser* const previous = gCurrentProcessRecord;
    gCurrentProcessRecord = process;
    // The windows are just two small blocks: the test compares their addresses and never uses them
    // as windows.
    Ptr ownBlock = NewPtr(4);
    Ptr otherBlock = NewPtr(4);
    auto* own = reinterpret_cast<WindowRef>(ownBlock);
    auto* other = reinterpret_cast<WindowRef>(otherBlock);
    {
        saisierec form(nullptr, Handle(nullptr));
        saisierec dialog(nullptr, reinterpret_cast<DialKzRecord*>(0x10));
        form.window = own;
        dialog.window = own;
        EXPECT_FALSE(form.IsBlocked());
        // A running method blocks the form even while no form is on the stack.
        form.methodDepth = 1;
        EXPECT_TRUE(form.IsBlocked());
        form.methodDepth = 0;

        // A window on top of the stack blocks a form only if it is not the form's own.
        process->formStackCount = 1;
        process->formStackTop = ToRef32(own);
        EXPECT_FALSE(form.IsBlocked());
        process->formStackTop = ToRef32(other);
        VFormContext& asForm = form;
        EXPECT_TRUE(asForm.IsBlocked());
        // A dialog is not blocked by either.
        dialog.methodDepth = 1;
        EXPECT_FALSE(dialog.IsBlocked());
        // The stack is emptied before the blocks are disposed, so the process keeps no reference
        // to them.
        process->formStackCount = 0;
        process->formStackTop = 0;
    }
    DisposePtr(ownBlock);
    DisposePtr(otherBlock);
    gCurrentProcessRecord = previous;
    delete process;
}

TEST_F(RecordFormContextTest, FocusHelpersReadTheFocusedRecord) {
    ObjectOnRecord focused(NewActiveObjectRecord(), 0, kVerticalBar);
    saisierec context(nullptr, Handle(nullptr));
    // With nothing focused, each helper has to answer null and must not follow the empty record.
    EXPECT_EQ(FocusedObject(&context), nullptr);
    EXPECT_EQ(CallFocusedObjectSlot60(&context), nullptr);
    EXPECT_EQ(GetFocusedControlView(&context), nullptr);
    // The context keeps the focused record, not its object; FocusedObject goes on to the object
    // through the record's runtimeObject.
    context.focusObject = focused.record;
    EXPECT_EQ(FocusedObject(&context), focused.object);
    // The base object has no view.
    EXPECT_EQ(CallFocusedObjectSlot60(&context), nullptr);
    RememberFocus(&context);
    EXPECT_EQ(context.previousFocus, focused.record);
}

TEST_F(RecordFormContextTest, ResettingThePageForgetsTheRelatedTables) {
    saisierec context(nullptr, Handle(nullptr));
    // A new context has zeros here already, so the bytes are filled first; only then do the zeros
    // below prove that the reset wrote them.
    std::memset(context.relatedTables, 0xFF, sizeof context.relatedTables);
    ResetObjectsForPage(&context, 0);
    for (uint8_t b : context.relatedTables)
        EXPECT_EQ(b, 0);
}

TEST(RecordFormProcessGlobalsTest, TheFormWindowContextAndFlagAreKeptPerProcess) {
    // The globals have to be registered before the save, or they would not be part of what is
    // saved for a process.
    RegisterRecordFormProcessGlobals();
    // The window is only stored and compared, so the address of an int will do.
    int windowStandIn = 0;
    auto* window = reinterpret_cast<WindowRef>(&windowStandIn);
    SetSavedGlobalPointer(SavedGlobal::kCurrentFormWindow, window);
    EXPECT_EQ(gCurrentFormWindow, window);
    saisierec context(nullptr, Handle(nullptr));
    gCurrentFormContext = &context;
    gInFormEventHandler = 1;

    ProcessSavedGlobals saved{};
    // The room is reserved first and then filled by the save; restoring reads from the same
    // structure, which is disposed at the end.
    ASSERT_TRUE(ReserveProcessGlobals(&saved));
    ASSERT_TRUE(SaveProcessGlobals(&saved));
    EXPECT_EQ(saved.currentFormWindow, window);
    // All three globals are cleared, so the values checked below can come only from the restore.
    gCurrentFormWindow = nullptr;
    gCurrentFormContext = nullptr;
    gInFormEventHandler = 0;
    RestoreProcessGlobals(&saved);
    EXPECT_EQ(gCurrentFormWindow, window);
    EXPECT_EQ(gCurrentFormContext, &context);
    EXPECT_EQ(gInFormEventHandler, 1);
    DisposeProcessSavedGlobals(&saved);

    // Unregistering clears the context and the flag, so the global does not keep pointing to the
    // local context of this test.
    UnregisterRecordFormProcessGlobals();
    EXPECT_EQ(gCurrentFormContext, nullptr);
    EXPECT_EQ(gInFormEventHandler, 0);
}

} // namespace

namespace {

bool IsLive(Handle h) {
    // The size is not wanted; the call is made for the error it leaves. MemError has to be read
    // right after it, because the next memory call would replace it.
    GetHandleSize(h);
    return MemError() == noErr;
}

// A query's entries: a text field's criterion is a handle the context disposes; a boolean
// field's entry is its value, never taken for a handle, even when it reads as a live one's
// reference.
TEST(QueryValuesTest, OnlyTheEntriesOfFieldsThatAreNotBooleanAreDisposed) {
    // The boolean field stands between two others, so an entry matched to the wrong field would
    // show.
    Handle table = kztest::MakeTableDescriptor(
        {{FieldType::kAlpha, 20, 0}, {FieldType::kBoolean, 0, 22}, {FieldType::kText, 0, 24}}, 28);
    ASSERT_NE(nullptr, table);
    Handle kept = NewHandle(4);
    Handle criterion = NewHandle(4);
    ASSERT_NE(nullptr, kept);
    ASSERT_NE(nullptr, criterion);
    auto* context = new saisierec(nullptr, table);
    context->queryMode = 1;
    // The block holds one 4-byte entry for each of the three fields, in field order.
    context->queryValues = NewHandleClear(12);
    // The boolean entry is deliberately the reference of a live handle: code that judged an entry
    // by its value and not by its field's type would dispose it. The 0 of the last field means
    // there is nothing to dispose.
    const uint32_t entries[3] = {ToRef32(criterion), ToRef32(kept), 0};
    std::memcpy(*context->queryValues, entries, sizeof entries);
    DisposeQueryValues(context);
    EXPECT_EQ(nullptr, context->queryValues);
    EXPECT_TRUE(IsLive(kept));
    EXPECT_FALSE(IsLive(criterion));
    DisposeQueryValues(context); // nothing left: nothing happens
    delete context;
    // Checked again after the delete, since the destructor must not dispose the handle either.
    EXPECT_TRUE(IsLive(kept));
    DisposeHandle(kept);
    DisposeHandle(table);
}

} // namespace
