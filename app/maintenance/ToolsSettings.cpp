#include "maintenance/ToolsSettings.h"

#include "dbfiles/PreferenceResources.h"
#include "shell/windows/InputHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kStampAt = 0;
constexpr int32_t kCheckStructureAtOpenAt = 2;
constexpr int32_t kErrorLimitAt = 6;
constexpr int32_t kReservedAt = 10;

} // namespace

ToolsSettings gToolsSettings;

void LoadToolsSettingsRecord(const uint8_t* bytes, ToolsSettings* settings) {
    settings->stamp = LoadU16BE(bytes + kStampAt);
    settings->checkStructureAtOpen = LoadS32BE(bytes + kCheckStructureAtOpenAt);
    settings->errorLimit = LoadS32BE(bytes + kErrorLimitAt);
    for (int32_t i = 0; i < kToolsReservedWords; ++i)
        settings->reserved[i] = LoadS32BE(bytes + kReservedAt + 4 * i);
}

void StoreToolsSettingsRecord(const ToolsSettings& settings, uint8_t* bytes) {
    Store16BE(bytes + kStampAt, settings.stamp);
    Store32BE(bytes + kCheckStructureAtOpenAt, uint32_t(settings.checkStructureAtOpen));
    Store32BE(bytes + kErrorLimitAt, uint32_t(settings.errorLimit));
    for (int32_t i = 0; i < kToolsReservedWords; ++i)
        Store32BE(bytes + kReservedAt + 4 * i, uint32_t(settings.reserved[i]));
}

void LoadToolsSettings() {
    gToolsSettings.checkStructureAtOpen = kCheckStructureAtOpenDefault;
    if (IsShiftKeyHeld()) {
        gToolsSettings = ToolsSettings{};
        return;
    }
    uint8_t bytes[kToolsSettingsSize];
    if (ReadPrefValue(kToolsSettingsType, kToolsSettingsId, bytes, kToolsSettingsSize, false) == 0)
        LoadToolsSettingsRecord(bytes, &gToolsSettings);
}

void ResetToolsSettings() {
    gToolsSettings = ToolsSettings{};
}
