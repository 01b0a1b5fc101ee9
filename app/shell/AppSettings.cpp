/*
 * Puts the same guard before each read and write of one zeroed heap block, so a call made before
 * the block exists is harmless.
 */
#include "shell/AppSettings.h"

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
    // The block can move, so its address is taken afresh; index 45 reads bytes 90 and 91, the last
    // two.
    return LoadS16Native(*gAppSettingsBlock + index * 2);
}

void SetAppSettingsWord(int32_t index, int16_t value) {
    if (!gAppSettingsBlock || !*gAppSettingsBlock || index < 0 || index >= kAppSettingsWordCount)
        return;
    Store16Native(*gAppSettingsBlock + index * 2, static_cast<uint16_t>(value));
}

// May be repeated.
void DisposeAppSettings() {
    if (gAppSettingsBlock) DisposeHandle(gAppSettingsBlock);
    gAppSettingsBlock = nullptr;
    gAppGlobalsStamp = 0;
}
