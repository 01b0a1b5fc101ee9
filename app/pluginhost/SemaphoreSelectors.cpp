// The named-semaphore selectors over the application's semaphore list. 602 to 604 given positive
// are reached before the dispatcher's common steps, so each answers its error itself.
#include <algorithm>
#include <cstdint>
#include <thread>

#include "access/Semaphores.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/processes/ProcessRecords.h"

namespace {

constexpr int16_t kErrNoSemaphoreList = -1;
constexpr int16_t kErrBadSemaphoreOwner = -2;

// The thread that loaded the host: the application's own.
const std::thread::id kApplicationThread = std::this_thread::get_id();

// The owning process of a request: fParam2, or the running process when fParam2 is 0 and the
// call comes from the application's thread; 0 when that names no live process of the table.
int16_t SemaphoreOwnerOf(const EngineBlock& block) {
    int64_t number = block.fParam2;
    if (number == 0) {
        if (std::this_thread::get_id() != kApplicationThread) return 0;
        if (!gCurrentProcessRecord || gCurrentProcessRecord->free) return 0;
        number = gCurrentProcessRecord->processNumber;
    }
    if (number < 1 || number > gProcessRecordCount) return 0;
    const TaskUserBasic* record = GetProcessRecord(static_cast<int16_t>(number));
    if (!record || record->free) return 0;
    return static_cast<int16_t>(number);
}

} // namespace

void SemaphoreTestAndSetOp(EngineBlock& block) {
    if (!SemaphoreListExists()) {
        block.fParam1 = 1;
        block.fError = kErrNoSemaphoreList;
        return;
    }
    const int16_t owner = SemaphoreOwnerOf(block);
    if (!owner) {
        block.fParam1 = 1;
        block.fError = kErrBadSemaphoreOwner;
        return;
    }
    block.fParam1 = SemaphoreSet(block.fName, owner) ? 1 : 0;
    block.fError = 0;
}

void SemaphoreClearOp(EngineBlock& block) {
    if (!SemaphoreListExists()) {
        block.fError = kErrNoSemaphoreList;
        return;
    }
    const int16_t owner = SemaphoreOwnerOf(block);
    if (!owner) {
        block.fError = kErrBadSemaphoreOwner;
        return;
    }
    SemaphoreClear(block.fName, owner);
    block.fError = 0;
}

void SemaphoreStateOp(EngineBlock& block) {
    if (!SemaphoreListExists()) {
        block.fParam2 = 0;
        block.fError = kErrNoSemaphoreList;
        return;
    }
    block.fParam2 = SemaphoreOwner(block.fName);
    block.fError = 0;
}

void SemaphoreTestAndSetWithArgOp(EngineBlock& block) {
    if (!SemaphoreListExists()) {
        block.fParam1 = 1;
        block.fError = kErrNoSemaphoreList;
        return;
    }
    const int64_t ticks = block.fParam2;
    block.fParam1 =
        SemaphoreWait(block.fName, static_cast<int32_t>(std::clamp<int64_t>(ticks, 0, INT32_MAX)))
            ? 1
            : 0;
    block.fError = 0;
}
