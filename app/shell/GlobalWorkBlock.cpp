/*
 * Holds the storage engine's lock bits in one static block and gives the engine the shell's
 * scheduler through a service object. The lock calls find their array by its offset in the block,
 * while the cache process is looked up by number at each call, so one that has ended is simply not
 * found.
 */
#include "shell/GlobalWorkBlock.h"

#include <cstring>

#include "shell/AppState.h"
#include "shell/MemoryHelpers.h"
#include "shell/ProcessRecords.h"
#include "shell/ProcessSavedGlobals.h"
#include "shell/Scheduler.h"
#include "storage/StorageProcessState.h"

namespace {

uint8_t gBlock[kGlobalWorkBlockSize];

// Added to a byte offset below, so the first array starts at byte 32.
constexpr int32_t kSpareBits = 32;

class ShellStorageServices final : public IStorageProcessServices {
public:
    uint8_t* LockBits(StorageLockArray array) override {
        return gBlock + GlobalWorkBlockOffset(array);
    }
    void WaitAndSetLockBit(StorageLockArray array, int32_t bit) override {
        ::WaitAndSetLockBit(LockBits(array), kStorageLockArrayBytes[size_t(array)], bit);
    }
    void ClearLockBit(StorageLockArray array, int32_t bit) override {
        ::ClearLockBit(LockBits(array), kStorageLockArrayBytes[size_t(array)], bit);
    }
    Handle NewHandleNoReserve(int32_t size) override { return ::NewHandleNoReserve(size); }
    void WakeCacheProcess() override {
        // A delay of 0 replaces the one the cache process set for itself; with no live cache
        // process nothing happens.
        if (const taskuser* cache = GetLiveProcessRecord(gCacheProcessNumber))
            SetProcessDelay(cache->fiberSlot, 0);
    }
    bool YieldNow() override {
        ::YieldNow();
        return true;
    }
    // The sense is turned round on the way: raise true passes false.
    void ChangeCallbackInhibit(bool raise) override {
        ::ChangeCallbackInhibit(GetCurrentProcessSlot(), !raise);
    }
    void WaitWhileFlushing(Handle block) override { WaitWhileFlushingHandle(block); }
    void DelayCurrentProcess(uint32_t ticks) override {
        // Slot 0 means that no process is running, so there is nothing to delay.
        if (gRunningSlot != 0) SetProcessDelay(gRunningSlot, ticks);
    }
    int32_t LiveProcessCount() override { return gLiveProcessCount; }
    bool CacheProcessExists() override {
        return GetLiveProcessRecord(gCacheProcessNumber) != nullptr;
    }
    bool InCacheProcess() override {
        const taskuser* cache = GetLiveProcessRecord(gCacheProcessNumber);
        return cache && gRunningSlot != 0 && cache->fiberSlot == gRunningSlot;
    }
    bool CacheProcessPaused() override {
        const taskuser* cache = GetLiveProcessRecord(gCacheProcessNumber);
        return cache && GetProcessState(cache->fiberSlot) == kProcessStatePaused;
    }
    int32_t SuspendExclusiveProcess() override {
        // Bit 16 carries the flag and the low 16 bits the slot: slot 5 with the flag set gives
        // 0x10005. The unsigned cast keeps a negative slot from spreading its sign into bit 16.
        const int32_t saved = (gExclusiveNoLapse ? 0x10000 : 0) | uint16_t(gExclusiveSlot);
        gExclusiveSlot = 0;
        gExclusiveNoLapse = false;
        return saved;
    }
    void RestoreExclusiveProcess(int32_t saved) override {
        gExclusiveSlot = static_cast<int16_t>(saved & 0xFFFF);
        gExclusiveNoLapse = (saved & 0x10000) != 0;
    }
};

ShellStorageServices gServices;

} // namespace

uint8_t* GlobalWorkBlock() {
    return gBlock;
}

int32_t GlobalWorkBlockOffset(StorageLockArray array) {
    int32_t offset = kSpareBits;
    // Sums the sizes of the arrays before this one, so the enum's values must follow the order of
    // the size table.
    for (size_t i = 0; i < size_t(array); ++i) {
        // Only arrays after the flush page groups move by these 4 bytes; that array's own offset
        // does not.
        offset += kStorageLockArrayBytes[i];
        // The word of the block being written follows the third array.
        if (i == size_t(StorageLockArray::kFlushPageGroups)) offset += 4;
    }
    return offset;
}

void ClearGlobalWorkBlock() {
    // Also drops any lock bit still held.
    std::memset(gBlock, 0, sizeof gBlock);
}

void InstallStorageProcessServices() {
    SetStorageProcessServices(&gServices);
    // Every process keeps its own copy of the engine's per-process globals.
    size_t count = 0;
    const StorageProcessGlobal* globals = StorageProcessGlobals(&count);
    for (size_t i = 0; i < count; ++i)
        RegisterProcessGlobal(globals[i].fAddress, globals[i].fSize);
}

void RemoveStorageProcessServices() {
    if (&StorageProcessServices() == &gServices) SetStorageProcessServices(nullptr);
}
