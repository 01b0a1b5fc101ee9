// Engine services that the dispatcher answers in a few lines: process numbers and scheduling,
// the stack, the century and the host's constant answers.
#include <cstdint>

#include "dbfiles/DatabaseOpenState.h"
#include "language/ValueConversions.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/MessageAlerts.h"
#include "shell/windows/WindowTable.h"

namespace {

// The limit that 119 and 186 answer beside "not available".
constexpr int32_t kNotAvailableLimit = 10000;
// The century answers of a host where no default century was set.
constexpr int32_t kDefaultCenturyPivot = 30;
constexpr int32_t kDefaultCentury = 19;
// Look settings from this one on name no platform look.
constexpr int32_t kFirstUnknownLook = 15;
constexpr int32_t kNoPlatformLook = -1;

} // namespace

int16_t LiveProcessSlot(int64_t number) {
    if (number < 1 || number > gProcessRecordCount) return 0;
    taskuser* record = GetLiveProcessRecord(static_cast<int16_t>(number));
    if (!record || record->free) return 0;
    return record->fiberSlot > 0 ? record->fiberSlot : 0;
}

int16_t ProcessNumberOfSlot(int16_t slot) {
    const taskuser* record = slot > 0 ? GetSlotProcessRecord(slot) : nullptr;
    return record && !record->free ? record->processNumber : 0;
}

void AnswerOneOp(EngineBlock& block) {
    block.fParam1 = 1;
}

void AnswerZeroOp(EngineBlock& block) {
    block.fParam1 = 0;
}

void AnswerNullHandleOp(EngineBlock& block) {
    block.fHandle = nullptr;
}

void NotAvailableOp(EngineBlock& block) {
    block.fError = eER_CallNotImplemented;
}

void NotAvailableWithLimitOp(EngineBlock& block) {
    block.fParam2 = kNotAvailableLimit;
    block.fError = eER_CallNotImplemented;
}

void NotAvailableClearParam3Op(EngineBlock& block) {
    block.fParam3 = 0;
    block.fError = eER_CallNotImplemented;
}

void CurrentProcessNumberOp(EngineBlock& block) {
    block.fParam1 = gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : 0;
}

void CurrentEventMessageOp(EngineBlock& block) {
    block.fHandle = reinterpret_cast<PA_Handle>(GetCurrentProcessEvent());
}

void CountProcessesOp(EngineBlock& block) {
    block.fParam1 = gProcessRecordCount;
    block.fParam2 = gLiveProcessCount;
}

void YieldIfSliceUsedOp(EngineBlock&) {
    YieldIfSliceUsed();
}

void YieldNowOp(EngineBlock&) {
    YieldNow();
}

void FreezeProcessOp(EngineBlock& block) {
    const int16_t slot = LiveProcessSlot(block.fParam1);
    if (!slot) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    PauseProcess(slot);
}

void UnfreezeProcessOp(EngineBlock& block) {
    const int16_t slot = LiveProcessSlot(block.fParam1);
    if (!slot) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    ResumeProcess(slot);
}

void SleepProcessOp(EngineBlock& block) {
    const int16_t slot = LiveProcessSlot(block.fParam1);
    if (!slot) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    SetProcessDelay(slot, block.fParam2 > 0 ? static_cast<uint32_t>(block.fParam2) : 0);
}

void UnsetGlobalOp(EngineBlock& block) {
    block.fParam4 = 0;
}

void WebServerInfoOp(EngineBlock& block) {
    block.fParam1 = -1;
    block.fParam2 = 0;
}

void CheckFreeStackOp(EngineBlock& block) {
    const int32_t left = GetStackSpaceLeft();
    block.fParam2 = left;
    if (left < block.fParam1) {
        ReportStackOverflow();
        block.fError = kStackOverflowError;
    }
}

void CenturyInfoOp(EngineBlock& block) {
    int16_t century = 0;
    int16_t pivot = 0;
    GetDefaultCentury(&century, &pivot);
    if (century != 0) {
        block.fParam1 = pivot;
        block.fParam2 = century;
    } else {
        block.fParam1 = kDefaultCenturyPivot;
        block.fParam2 = kDefaultCentury;
    }
}

// While a system modal dialog runs, no other process is switched in and window updates are not
// collected: the pending ones are let go (once, when they are being collected) and the nesting
// is counted.
void BeginSystemModalOp(EngineBlock&) {
    SchedulerSwitchLock();
}

// Lowers the nesting, collects updates again and yields once.
void EndSystemModalOp(EngineBlock&) {
    SchedulerSwitchUnlock();
    YieldNow();
}

void BeginPopupTrackingOp(EngineBlock&) {}

void EndPopupTrackingOp(EngineBlock&) {}

// The open structure's look setting; none without a current process, or for a setting that
// names no look.
void PlatformInterfaceOp(EngineBlock& block) {
    const DatabaseOpenState* db = OpenDatabase();
    const int32_t look = db ? db->fLook : 0;
    block.fParam1 = gCurrentProcessRecord && look < kFirstUnknownLook ? look : kNoPlatformLook;
}
