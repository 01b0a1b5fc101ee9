// CreateProcess step by step, its failures, and the cycles of creating, ending and retiring.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <vector>

#include "FailEachStep.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/AccessProcessState.h"
#include "dbfiles/PseudoResources.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

using kztest::PStr;
using kztest::ShellTest;

class RecordingHost final : public IShellPluginHost {
public:
    void SetCurrentProcess(int16_t n) override { calls.push_back(1000 + n); }
    void BroadcastPackMessage(int32_t message, int16_t plugin) override {
        calls.push_back(message * 10 + plugin);
    }
    std::vector<int32_t> calls;
};

struct FirstTurn {
    int16_t updateInhibit = -1;
    uint8_t creatorCreating = 0;
    taskuser* record = nullptr;
    void* contextBlock = nullptr;
    bool contextIsTheHandles = false;
};
FirstTurn gFirst;
taskuser* gCreator = nullptr;

void SeenBody() {
    gFirst.updateInhibit = WindowGlobals().updateInhibitCount;
    gFirst.creatorCreating = gCreator ? gCreator->creating : 0;
    gFirst.record = gCurrentProcessRecord;
    gFirst.contextBlock = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock);
    auto* handle =
        reinterpret_cast<Handle>(GetSavedGlobalPointer<char*>(SavedGlobal::kContextBlockHandle));
    gFirst.contextIsTheHandles = handle && *handle == gFirst.contextBlock &&
                                 handle == gCurrentProcessRecord->methodContextBlock;
    kztest::ProcessStarted();
    kztest::EndTestProcess();
}

void SeenInPlaceBody() {
    kztest::ProcessStarted();
    kztest::EndTestProcessInPlace();
}

bool gParkedStop = false;
void ParkedBody() {
    kztest::ProcessStarted();
    while (!gParkedStop)
        YieldNow();
    kztest::EndTestProcess();
}

void NeverStartsBody() {
    YieldNow(); // start pending stays set: the creator waits
    kztest::EndTestProcess();
}

void FailedStartBody() {
    gCurrentProcessRecord->startFailed = 1;
    kztest::ProcessStarted();
    for (;;)
        YieldNow();
}

class CreateProcessTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gFirst = FirstTurn{};
        gCreator = nullptr;
        SetShellPluginHost(&host);
    }
    void TearDown() override {
        SetShellPluginHost(nullptr);
        ShellTest::TearDown();
    }
    RecordingHost host;
};

TEST_F(CreateProcessTest, TheNewRecordAsEachStepLeavesIt) {
    auto* token = new VSecurityToken_Kz(5, nullptr);
    taskuser creator;
    creator.securityToken = token;
    gCurrentProcessRecord = &creator;
    int16_t n =
        kztest::StartScriptedProcess("0123456789012345678901234567890123", [] { return false; });
    gCurrentProcessRecord = nullptr;
    ASSERT_EQ(1, n);
    // The body ended at once; its basic part stays, free and reusable.
    TaskUserBasic* basic = GetProcessRecord(1);
    ASSERT_NE(nullptr, basic);
    EXPECT_EQ(nullptr, dynamic_cast<taskuser*>(basic));
    EXPECT_EQ(30, basic->name[0]);
    EXPECT_EQ(0, std::memcmp(basic->name + 1, "012345678901234567890123456789", 30));
    EXPECT_EQ(1, basic->free);
    EXPECT_EQ(1, token->GetRefCount()); // the ended process gave its reference back
    EXPECT_EQ((std::vector<int32_t>{1001, -30}), host.calls);

    // A live one, looked at from its first turn.
    bool stop = false;
    gCurrentProcessRecord = &creator;
    taskuser* seen = nullptr;
    n = kztest::StartScriptedProcess(
        "live",
        [&] {
            seen = gCurrentProcessRecord;
            YieldNow();
            return !stop;
        },
        -2, -40000);
    gCurrentProcessRecord = nullptr;
    ASSERT_EQ(1, n); // the first free entry again
    taskuser* r = GetLiveProcessRecord(1);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(r, seen);
    EXPECT_EQ(2u, r->uniqueId); // differs from the previous occupant's 1
    EXPECT_EQ(0, r->free);
    EXPECT_EQ(1, r->inUse);
    EXPECT_EQ(1, r->processNumber);
    EXPECT_EQ(0, r->startPending); // negative slice: nobody waits for the start
    EXPECT_EQ(0, r->nonNegativeStack);
    EXPECT_EQ(kProcessKindDefault, r->kind);
    EXPECT_EQ(token, r->securityToken);
    EXPECT_EQ(2, token->GetRefCount());
    ASSERT_NE(nullptr, r->processVariables);
    EXPECT_EQ(1, r->processVariables->GetRefCount());
    ASSERT_NE(nullptr, r->methodContextBlock);
    EXPECT_EQ(kMethodContextBlockSize, GetHandleSize(r->methodContextBlock));
    EXPECT_NE(nullptr, r->accessHandle);
    EXPECT_NE(nullptr, r->fileHandle);
    for (Handle h : r->spareHandles)
        EXPECT_NE(nullptr, h);
    EXPECT_EQ(nullptr, r->tableStates); // no database open
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(i, r->characterMap1[i]);
        EXPECT_EQ(i, r->characterMap2[i]);
    }
    EXPECT_EQ('.', r->decimalSeparator);
    EXPECT_EQ(',', r->thousandsSeparator);
    EXPECT_EQ(-1, r->transactionOwnerMark);
    EXPECT_EQ(1, r->dialogFlags[3]);
    EXPECT_EQ(-1, r->commandShorts[0]);
    EXPECT_EQ(-1, r->commandShorts[1]);
    EXPECT_EQ(2u, GetSchedulerSlot(r->fiberSlot)->timeSlice);
    SetProcessKind(1, kProcessKindCache);
    EXPECT_EQ(kProcessKindCache, r->kind);
    SetProcessKind(0, 5);
    SetProcessKind(-3, 5);
    EXPECT_EQ(kProcessKindCache, r->kind);
    stop = true;
    kztest::EndAllScriptedProcesses();
    EXPECT_EQ(1, token->GetRefCount());
    token->Release();
}

// What the new process finds in its first turn, and its creator after the call.
struct StepView {
    uint8_t creatorCreating = 0;
    int16_t updateInhibit = -1;
    int16_t liveCount = -1;
    int16_t lastError = -1;
    uint8_t storageFlag = 0xFF;
    int16_t pseudoError = -1;
    uint64_t runtimeError = 1;
    int16_t slot = 0;
    void* formWindow = reinterpret_cast<void*>(1);
    void* contextBlock = nullptr;
    taskuser* record = nullptr;
    // The record's fields as the first turn saw them.
    struct {
        int16_t processNumber = 0;
        uint8_t inUse = 0, free = 1, nonNegativeStack = 1, startPending = 0, startFailed = 1;
        int32_t kind = 0;
        VSecurityToken* securityToken = nullptr;
        Str31 name = {};
    } copy;
};
StepView gView;

void ViewingBody() {
    gView.creatorCreating = gCreator ? gCreator->creating : 0;
    gView.updateInhibit = WindowGlobals().updateInhibitCount;
    gView.liveCount = gLiveProcessCount;
    gView.lastError = gLastError;
    gView.storageFlag = gStorageFlag;
    gView.pseudoError = gPseudoLastError;
    gView.runtimeError = GetSavedGlobalValue(SavedGlobal::kRuntimeError);
    gView.slot = GetCurrentProcessSlot();
    gView.formWindow = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentFormWindow);
    gView.contextBlock = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock);
    gView.record = gCurrentProcessRecord;
    gView.copy.processNumber = gCurrentProcessRecord->processNumber;
    gView.copy.inUse = gCurrentProcessRecord->inUse;
    gView.copy.free = gCurrentProcessRecord->free;
    gView.copy.nonNegativeStack = gCurrentProcessRecord->nonNegativeStack;
    gView.copy.startPending = gCurrentProcessRecord->startPending;
    gView.copy.startFailed = gCurrentProcessRecord->startFailed;
    gView.copy.kind = gCurrentProcessRecord->kind;
    gView.copy.securityToken = gCurrentProcessRecord->securityToken;
    std::memcpy(gView.copy.name, gCurrentProcessRecord->name, sizeof gView.copy.name);
    kztest::ProcessStarted();
    while (!gParkedStop)
        YieldNow();
    kztest::EndTestProcess();
}

// CreateProcess step by step, from inside a process: each row is what one step leaves.
TEST_F(CreateProcessTest, EachStepAsTheNewProcessAndItsCreatorSeeIt) {
    gView = StepView{};
    gParkedStop = false;
    auto* token = new VSecurityToken_Kz(5, nullptr);
    taskuser* creator = nullptr;
    ProcessTableStateArray* creatorStates = NewProcessTableStateArray();
    void* creatorWindow = &gView;
    void* creatorBlock = nullptr;
    uint64_t creatorCommand = 0;
    int16_t made = -1;
    int16_t creatorSlot = 0;
    bool stop = false;
    int turn = 0;
    ASSERT_EQ(1, kztest::StartScriptedProcess("creator", [&] {
                  if (++turn == 2) {
                      creator = gCurrentProcessRecord;
                      gCreator = creator;
                      creator->securityToken = token;
                      token->Retain();
                      creatorSlot = GetCurrentProcessSlot();
                      gCurrentTableStates = creatorStates;
                      SetSavedGlobalPointer(SavedGlobal::kCurrentFormWindow, creatorWindow);
                      SetSavedGlobalValue(SavedGlobal::kCurrentCommandNumber, 77);
                      creatorBlock = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock);
                      creatorCommand = GetSavedGlobalValue(SavedGlobal::kCurrentCommandNumber);
                      gLastError = -1;
                      gStorageFlag = 3;
                      gPseudoLastError = -5;
                      SetSavedGlobalValue(SavedGlobal::kRuntimeError, 9);
                      host.calls.clear();
                      made = CreateProcess(ViewingBody, 2, -0x8000, PStr("step table"), 0, -7);
                  }
                  YieldNow();
                  return !stop;
              }));
    kztest::RunPassesUntil([&] { return made != -1; }, 10);
    ASSERT_EQ(2, made);
    taskuser* r = GetLiveProcessRecord(2);
    ASSERT_NE(nullptr, r);
    const SchedulerSlot* slot = GetSchedulerSlot(r->fiberSlot);
    ASSERT_NE(nullptr, slot);
    const struct {
        const char* step;
        bool holds;
    } rows[] = {
        {"1 the creator is marked", gView.creatorCreating == 1},
        {"1 updates are held", gView.updateInhibit == 1},
        {"3 the first free entry, appended", gView.copy.processNumber == 2},
        {"4 the new record is current and in use", gView.record == r && gView.copy.inUse == 1},
        {"6 the process is counted", gView.liveCount == 2},
        {"6 a negative stack clears the flag", gView.copy.nonNegativeStack == 0},
        {"6 the name and the kind", gView.copy.name[0] == 10 &&
                                        std::memcmp(gView.copy.name + 1, "step table", 10) == 0 &&
                                        gView.copy.kind == -7},
        {"6 the creator's token is shared", gView.copy.securityToken == token},
        {"7 the last errors are cleared",
         gView.lastError == 0 && gView.storageFlag == 0 && gView.pseudoError == 0},
        {"7 no runtime error of the creator", gView.runtimeError == 0},
        {"8 a new context block is current",
         r->methodContextBlock && gView.contextBlock == *r->methodContextBlock &&
             GetHandleSize(r->methodContextBlock) == kMethodContextBlockSize},
        {"8 no form window with more than one entry", gView.formWindow == nullptr},
        {"8 the number is set and the record taken", gView.copy.free == 0},
        {"8 the plug-ins hear of the process", host.calls == std::vector<int32_t>{1002, -30}},
        {"9 the start is pending", gView.copy.startPending == 1 && gView.copy.startFailed == 0},
        {"11 it runs its first turn on a slot of its own",
         gView.slot > 0 && gView.slot != creatorSlot},
        // A stack of 0x8000 bytes and half of it again, 128 KB more for the fiber.
        {"11 the slot's slice and stack", slot->timeSlice == 2 && slot->stackSize == 0x2C000},
        {"13 the record keeps its slot", r->fiberSlot == gView.slot},
        {"14 the creator's record and states are back",
         GetSchedulerSlot(creatorSlot)->savedGlobals.processRecord == creator &&
             GetSchedulerSlot(creatorSlot)->savedGlobals.tableStates == creatorStates},
        {"14 its form window and method context are back",
         GetSchedulerSlot(creatorSlot)->savedGlobals.currentFormWindow == creatorWindow &&
             GetSchedulerSlot(creatorSlot)->savedGlobals.currentContextBlock == creatorBlock &&
             GetSchedulerSlot(creatorSlot)->savedGlobals.currentCommandNumber ==
                 static_cast<int16_t>(creatorCommand)},
        {"14 its runtime error is back",
         GetSchedulerSlot(creatorSlot)->savedGlobals.runtimeError == 9},
        {"14 updates are let go and the mark cleared",
         WindowGlobals().updateInhibitCount == 0 && creator->creating == 0},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.holds) << "step " << row.step;
    gParkedStop = true;
    stop = true;
    kztest::EndAllScriptedProcesses();
    DisposeProcessTableStates(creatorStates);
    EXPECT_EQ(1, token->GetRefCount());
    token->Release();
}

TEST_F(CreateProcessTest, EveryEntryInUseAppendsOneAndAFreedEntryIsReused) {
    bool stop = false;
    auto loop = [&] {
        YieldNow();
        return !stop;
    };
    EXPECT_EQ(1, kztest::StartScriptedProcess("a", loop));
    EXPECT_EQ(2, kztest::StartScriptedProcess("b", loop));
    EXPECT_EQ(2, gProcessRecordCount);
    EXPECT_EQ(2, gLiveProcessCount);
    const uint32_t firstId = GetLiveProcessRecord(1)->uniqueId;
    stop = true;
    kztest::EndAllScriptedProcesses();
    stop = false;
    EXPECT_EQ(1, kztest::StartScriptedProcess("c", loop));
    EXPECT_EQ(2, gProcessRecordCount);
    EXPECT_NE(firstId, GetLiveProcessRecord(1)->uniqueId);
    stop = true;
    kztest::EndAllScriptedProcesses();
}

TEST_F(CreateProcessTest, TheCreatorIsMarkedAndUpdatesHeldWhileTheNewProcessStarts) {
    bool stop = false;
    int16_t made = -1;
    taskuser* creatorRecord = nullptr;
    void* creatorBlock = nullptr;
    int16_t inhibitAfter = -1;
    int turn = 0;
    ASSERT_EQ(1, kztest::StartScriptedProcess("creator", [&] {
                  if (++turn == 1) {
                      YieldNow();
                      return true;
                  }
                  if (turn > 2) {
                      YieldNow();
                      return !stop;
                  }
                  creatorRecord = gCurrentProcessRecord;
                  gCreator = creatorRecord;
                  creatorBlock = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock);
                  made = CreateProcess(SeenBody, 1, 0x8000, PStr("seen"), 0, kProcessKindDefault);
                  inhibitAfter = WindowGlobals().updateInhibitCount;
                  EXPECT_EQ(creatorRecord, gCurrentProcessRecord);
                  EXPECT_EQ(creatorBlock,
                            GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock));
                  EXPECT_EQ(0, creatorRecord->creating);
                  YieldNow();
                  return !stop;
              }));
    RunSchedulerPass(false);
    EXPECT_EQ(2, made);
    EXPECT_EQ(1, gFirst.updateInhibit);
    EXPECT_EQ(1, gFirst.creatorCreating);
    EXPECT_EQ(0, inhibitAfter);
    EXPECT_NE(creatorRecord, gFirst.record);
    EXPECT_NE(creatorBlock, gFirst.contextBlock);
    EXPECT_TRUE(gFirst.contextIsTheHandles);
    stop = true;
    kztest::EndAllScriptedProcesses();
}

TEST_F(CreateProcessTest, BindingToTheRunningFiberMakesNoFiber) {
    bool stop = false;
    int16_t bound = 0;
    int16_t slot = 0;
    ASSERT_EQ(1, kztest::StartScriptedProcess("binder", [&] {
                  slot = GetCurrentProcessSlot();
                  bound = CreateProcess(kProcessEntryRunningFiber, 1, 0, PStr("bound"), 0, -7);
                  YieldNow();
                  return !stop;
              }));
    ASSERT_EQ(2, bound);
    EXPECT_EQ(1, GetSchedulerSlotCount());
    taskuser* r = GetLiveProcessRecord(2);
    EXPECT_EQ(slot, r->fiberSlot);
    EXPECT_EQ(-7, r->kind);
    EXPECT_EQ(r, GetSchedulerSlot(slot)->savedGlobals.processRecord); // it stays current
    stop = true;
    kztest::EndAllScriptedProcesses();
    // The body ended as the bound process (its current record); the first record is left.
    EXPECT_EQ(nullptr, GetLiveProcessRecord(2));
    taskuser* left = GetLiveProcessRecord(1);
    ASSERT_NE(nullptr, left);
    ReleaseProcessRecordBlocks(left);
    RetireProcessRecord(1);
    --gLiveProcessCount;
}

TEST_F(CreateProcessTest, AFailedStartAnswersNoProcess) {
    EXPECT_EQ(0, CreateProcess(FailedStartBody, 1, 0x8000, PStr("fails"), 0, -10));
    taskuser* r = GetLiveProcessRecord(1);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0, r->fiberSlot);
    EXPECT_EQ(0, WindowGlobals().updateInhibitCount);
    // Its fiber is still parked; it goes with the scheduler.
    const int16_t slot = 1;
    KillOtherProcessFiber(slot);
    ReleaseProcessRecordBlocks(r);
    RetireProcessRecord(1);
    --gLiveProcessCount;
}

TEST_F(CreateProcessTest, TheCreatorWaitsForTheStartUnlessTheSliceIsNegative) {
    const int16_t n = CreateProcess(NeverStartsBody, -1, 0x8000, PStr("nowait"), 0, -10);
    ASSERT_EQ(1, n);
    EXPECT_EQ(0, GetLiveProcessRecord(n)->startPending);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(0, gLiveProcessCount);
}

// A budget failure at any step of the creation, with the caller outside every process.
TEST_F(CreateProcessTest, AFailureAtEveryStepLeavesTheCreatorAsItWas) {
    // The main fiber is made once and kept.
    ASSERT_EQ(1, CreateProcess(SeenBody, 1, 0x8000, PStr("warm"), 0, -10));
    FreeAllProcessRecords();
    gLiveProcessCount = 0;
    kztest::FailEachStep({
        kzplat::StepKind::Allocation,
        [] {},
        [] {
            InitScheduler();
            const uint64_t block = GetSavedGlobalValue(SavedGlobal::kCurrentContextBlock);
            const uint64_t handle = GetSavedGlobalValue(SavedGlobal::kContextBlockHandle);
            const int16_t n = CreateProcess(SeenBody, 1, 0x8000, PStr("x"), 0, -10);
            const bool ok = n == 1;
            EXPECT_EQ(0, WindowGlobals().updateInhibitCount);
            EXPECT_EQ(nullptr, gCurrentProcessRecord);
            EXPECT_EQ(nullptr, gCurrentTableStates);
            EXPECT_EQ(block, GetSavedGlobalValue(SavedGlobal::kCurrentContextBlock));
            EXPECT_EQ(handle, GetSavedGlobalValue(SavedGlobal::kContextBlockHandle));
            EXPECT_EQ(0, gLiveProcessCount);
            if (!ok) {
                EXPECT_NE(noErr, gLastError);
            }
            FreeAllProcessRecords();
            return ok;
        },
        nullptr,
    });
}

// The same with the caller inside a process.
TEST_F(CreateProcessTest, AFailureAtEveryStepLeavesTheCreatingProcessAsItWas) {
    static bool go = false;
    static bool done = false;
    static int16_t made = -1;
    static bool stop = false;
    go = done = stop = false;
    ASSERT_EQ(1, kztest::StartScriptedProcess("creator", [] {
                  if (go) {
                      taskuser* me = gCurrentProcessRecord;
                      ProcessTableStateArray* states = gCurrentTableStates;
                      void* block = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock);
                      made = CreateProcess(SeenInPlaceBody, 1, 0x8000, PStr("x"), 0, -10);
                      EXPECT_EQ(me, gCurrentProcessRecord);
                      EXPECT_EQ(states, gCurrentTableStates);
                      EXPECT_EQ(block,
                                GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock));
                      EXPECT_EQ(0, me->creating);
                      EXPECT_EQ(0, WindowGlobals().updateInhibitCount);
                      go = false;
                      done = true;
                  }
                  YieldNow();
                  return !stop;
              }));
    // One creation beforehand, so that the child's entry and slot exist as in every run.
    go = true;
    kztest::RunPassesUntil([] { return done && gLiveProcessCount == 1; });
    ASSERT_EQ(2, made);
    kztest::FailEachStep({
        kzplat::StepKind::Allocation,
        [] {
            done = false;
            made = -1;
            go = true;
        },
        [] {
            kztest::RunPassesUntil([] { return done && gLiveProcessCount == 1; }, 200);
            EXPECT_TRUE(done);
            EXPECT_EQ(1, gLiveProcessCount);
            return made == 2;
        },
        nullptr,
    });
    stop = true;
    kztest::EndAllScriptedProcesses();
}

// Of all the allocations of a creation, only the 100000-byte test block (its master cell and
// its bytes) may fail while more memory than that is free; the room for registered per-process
// globals is not forgiven (rows: none registered, one registered).
int32_t gRegisteredForTheCreation = 0;

TEST_F(CreateProcessTest, OnlyTheTestBlockIsForgivenWhenMemoryIsFree) {
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        if (registered) {
            ASSERT_TRUE(RegisterProcessGlobal(&gRegisteredForTheCreation,
                                              sizeof gRegisteredForTheCreation));
        }
        ASSERT_NE(0, CreateProcess(SeenBody, 1, 0x8000, PStr("warm"), 0, -10));
        kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
        std::vector<long> forgiven;
        for (long step = 1; step < 200; ++step) {
            gParkedStop = false;
            kzplat::FailStep(kzplat::StepKind::Allocation, step);
            const int16_t n = CreateProcess(ParkedBody, 1, 0x8000, PStr("x"), 0, -10);
            const long counted = kzplat::StepsCounted(kzplat::StepKind::Allocation);
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            gParkedStop = true;
            kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
            if (counted < step) break; // the creation took fewer steps: none failed
            if (n != 0) forgiven.push_back(step);
        }
        EXPECT_EQ((std::vector<long>{2, 3}), forgiven);
        UnregisterProcessGlobal(&gRegisteredForTheCreation);
    }
}

TEST_F(CreateProcessTest, CyclesOfCreatingEndingAndRetiringLeaveMemoryAsItWas) {
    auto cycle = [] {
        EXPECT_EQ(1, CreateProcess(SeenBody, 1, 0x8000, PStr("cycle"), 0, -10));
        EXPECT_EQ(0, gLiveProcessCount);
    };
    cycle();
    const size_t bytes = kzplat::ArenaBytesInUse();
    const size_t blocks = kzplat::ArenaBlocksInUse();
    const size_t regions = kzplat::VmRegionCount();
    for (int i = 0; i < 5; ++i)
        cycle();
    EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
    EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
    EXPECT_EQ(regions, kzplat::VmRegionCount());
    EXPECT_EQ(0u, kzplat::VmRegionCount());
}

// A process started while a database is open has a state for every table of its data file.
TEST_F(CreateProcessTest, TableStatesAreMadeWhileADatabaseIsOpen) {
    DataFileContext db;
    db.fTableList = NewTableList(3);
    ASSERT_NE(nullptr, db.fTableList);
    SetOpenDataFile(&db);
    AppState().databaseOpen = true;
    bool stop = false;
    ASSERT_EQ(1, kztest::StartScriptedProcess("db", [&] {
                  YieldNow();
                  return !stop;
              }));
    ProcessTableStateArray* states = GetLiveProcessRecord(1)->tableStates;
    ASSERT_NE(nullptr, states);
    for (int table = 1; table <= 3; ++table)
        EXPECT_NE(nullptr, states[table - 1].get()) << "table " << table;
    EXPECT_EQ(nullptr, states[3].get());
    stop = true;
    kztest::EndAllScriptedProcesses();
    AppState().databaseOpen = false;
    SetOpenDataFile(nullptr);
    DisposeHandle(db.fTableList);
}

} // namespace
