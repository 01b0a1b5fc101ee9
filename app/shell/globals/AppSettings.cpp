/*
 * Keeps the settings words in one lazily made handle, read and written through bounds-checked
 * accessors; the memory floor is built on these as a pair of words.
 */
#include "shell/globals/AppSettings.h"

#include <kzmac/MacMemory.h>

#include "toolbox/core/StoredFields.h"

Handle gAppSettingsBlock = nullptr;
uint32_t gAppGlobalsStamp = 0;

bool EnsureAppSettingsBlock() {
    if (!gAppSettingsBlock) gAppSettingsBlock = NewHandleClear(kAppSettingsBlockSize);
    return gAppSettingsBlock != nullptr;
}

int16_t GetAppSettingsWord(int32_t index) {
    if (!gAppSettingsBlock || !*gAppSettingsBlock || index < 0 || index >= kAppSettingsWordCount)
        return 0;
    return LoadS16Native(*gAppSettingsBlock + index * 2);
}

void SetAppSettingsWord(int32_t index, int16_t value) {
    if (!gAppSettingsBlock || !*gAppSettingsBlock || index < 0 || index >= kAppSettingsWordCount)
        return;
    Store16Native(*gAppSettingsBlock + index * 2, static_cast<uint16_t>(value));
}

int32_t GetMemoryFloor() {
    // The casts to unsigned stop a negative low word from spreading its sign into the high half.
    // 300000 is 0x493E0: word 22 holds 4, and word 23 holds 0x93E0, which reads as -27680.
    const auto high = static_cast<uint16_t>(GetAppSettingsWord(kSettingsWordMemoryFloor));
    const auto low = static_cast<uint16_t>(GetAppSettingsWord(kSettingsWordMemoryFloor + 1));
    return static_cast<int32_t>((uint32_t{high} << 16) | low);
}

void SetMemoryFloor(int32_t bytes) {
    const auto value = static_cast<uint32_t>(bytes);
    SetAppSettingsWord(kSettingsWordMemoryFloor, static_cast<int16_t>(value >> 16));
    SetAppSettingsWord(kSettingsWordMemoryFloor + 1, static_cast<int16_t>(value & 0xFFFF));
}

// Without a block the floor reads as 0 and the write is ignored, so the block must exist first.
void RaiseMemoryFloor() {
    if (GetMemoryFloor() < kMinimumMemoryFloor) SetMemoryFloor(kMinimumMemoryFloor);
}

void DisposeAppSettings() {
    if (gAppSettingsBlock) DisposeHandle(gAppSettingsBlock);
    gAppSettingsBlock = nullptr;
    gAppGlobalsStamp = 0;
}
