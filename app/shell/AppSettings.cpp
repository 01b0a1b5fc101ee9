#include "shell/AppSettings.h"

#include <kzmac/MacMemory.h>

#include <cstring>

Handle gAppSettingsBlock = nullptr;
uint32_t gAppGlobalsStamp = 0;

bool EnsureAppSettingsBlock() {
    if (!gAppSettingsBlock) gAppSettingsBlock = NewHandleClear(kAppSettingsBlockSize);
    return gAppSettingsBlock != nullptr;
}

int16_t GetAppSettingsWord(int32_t index) {
    if (!gAppSettingsBlock || !*gAppSettingsBlock || index < 0 || index >= kAppSettingsWordCount)
        return 0;
    int16_t value;
    std::memcpy(&value, *gAppSettingsBlock + index * 2, sizeof value);
    return value;
}

void SetAppSettingsWord(int32_t index, int16_t value) {
    if (!gAppSettingsBlock || !*gAppSettingsBlock || index < 0 || index >= kAppSettingsWordCount)
        return;
    std::memcpy(*gAppSettingsBlock + index * 2, &value, sizeof value);
}

void DisposeAppSettings() {
    if (gAppSettingsBlock) DisposeHandle(gAppSettingsBlock);
    gAppSettingsBlock = nullptr;
    gAppGlobalsStamp = 0;
}
