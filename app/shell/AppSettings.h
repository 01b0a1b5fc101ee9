// The application settings block: one relocatable block of 46 signed 16-bit words, made zeroed
// by start-up when missing and kept for the whole run; plug-ins read and write any word by its
// index. And the stamp start-up stores once the application globals exist.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int32_t kAppSettingsWordCount = 46;
constexpr int32_t kAppSettingsBlockSize = kAppSettingsWordCount * 2;

// Words with a meaning for the shell.
constexpr int32_t kSettingsWordMenuBarClickMode = 1;
// The sort kind of the text comparison: 128 the system's script-aware comparison, 130 the
// German rule (ß counts as ss), 10 to 12 two-byte variants; other values use the sort tables.
constexpr int32_t kSettingsWordSortKind = 27;
constexpr int16_t kSortKindScript = 128;
constexpr int16_t kSortKindGerman = 130;
// The date mode: when set, dates convert through the 32-bit system calls.
constexpr int32_t kSettingsWordDateMode = 31;
// Trailing digits of the 19-digit conversion that real texts treat as noise; 5 when 0 or less.
constexpr int32_t kSettingsWordNoiseDigits = 39;

extern Handle gAppSettingsBlock;

// Makes the block (zeroed) when there is none; false when it could not be made.
bool EnsureAppSettingsBlock();
// Word `index` (0 to 45); 0 without a block or for an index out of range.
int16_t GetAppSettingsWord(int32_t index);
// Ignored without a block or for an index out of range.
void SetAppSettingsWord(int32_t index, int16_t value);

// The value start-up stores in gAppGlobalsStamp once the application globals exist; before
// that the grow-zone procedure gives nothing back.
constexpr uint32_t kAppGlobalsStamp = 0x44440502;
extern uint32_t gAppGlobalsStamp;

void DisposeAppSettings();
