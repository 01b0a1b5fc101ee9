// The maintenance settings record, read at start from the preference resource 'TOOL' 128 and
// kept in memory for the whole run; the application never writes it back, so a changed error
// limit lasts until it quits.
//
// Stored layout (26 bytes, big-endian): 0 stamp (16-bit, kept and copied, never interpreted),
// 2 checkStructureAtOpen (int32: 2 makes every opening of a database run the structure check
// first), 6 errorLimit (int32: 0 never stop, n > 0 stop after n errors), 10 four reserved
// int32 words (0).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kToolsSettingsType = 0x544F4F4C; // 'TOOL'
constexpr int16_t kToolsSettingsId = 128;
constexpr int32_t kToolsSettingsSize = 26;
constexpr uint16_t kToolsSettingsStamp = 0x0652;
constexpr int32_t kCheckStructureAtOpenDefault = 1;
constexpr int32_t kCheckStructureAlways = 2;
constexpr int32_t kToolsReservedWords = 4;

struct ToolsSettings {
    uint16_t stamp = kToolsSettingsStamp;
    int32_t checkStructureAtOpen = kCheckStructureAtOpenDefault;
    int32_t errorLimit = 0;
    int32_t reserved[kToolsReservedWords] = {};

    bool operator==(const ToolsSettings&) const = default;
};

// The record of the run.
extern ToolsSettings gToolsSettings;

// The 26 stored bytes.
void LoadToolsSettingsRecord(const uint8_t* bytes, ToolsSettings* settings);
void StoreToolsSettingsRecord(const ToolsSettings& settings, uint8_t* bytes);

// Fills the record at start: checkStructureAtOpen becomes 1; with the Shift key held the
// built-in defaults, else the 26 bytes of 'TOOL' 128 of the preferences file. A missing or
// short resource leaves the record as it was.
void LoadToolsSettings();
// Back to the built-in defaults.
void ResetToolsSettings();
