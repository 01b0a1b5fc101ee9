// The application settings block: one relocatable block of 46 signed 16-bit words (92 bytes, an
// in-memory record in host order), made zeroed by start-up when missing and kept for the whole
// run; plug-ins read and write any word by its index (0 to 45). And the stamp start-up stores
// once the application globals exist.
//
// Words:
//   0      1 when the structure option 'SHCW' is on
//   1      menu-bar click mode: 1 lets a menu-bar click open the menus under a progress window
//   2      1 when record forms keep their window positions per user
//   3, 4   first key assignment (key code × 256 + character; modifiers, mask 0x1B00)
//   5, 6   second key assignment (the accept key of data entry)
//   7, 8   third key assignment
//   14-17  rectangle of the current window: top, left, bottom, right
//   22-23  the memory floor in bytes, a 32-bit value (high half in word 22), never below 300000
//   27     sort kind (preference 'DICS')
//   28     the switch of the selection, query and sort routines and the picture cache
//   31     date form (preference 'SHDT' 1)
//   34     when 0, form objects erase their clip area first
//   35     1 when the structure option 'PRPG' is on
//   39     noise digits of the real-to-text conversion
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int32_t kAppSettingsWordCount = 46;
constexpr int32_t kAppSettingsBlockSize = kAppSettingsWordCount * 2;

struct AppSettingsBlock {
    int16_t words[kAppSettingsWordCount];
};
static_assert(sizeof(AppSettingsBlock) == kAppSettingsBlockSize, "AppSettingsBlock");

// Words with a meaning for the shell.
constexpr int32_t kSettingsWordStructureCheck = 0;
constexpr int32_t kSettingsWordMenuBarClickMode = 1;
constexpr int32_t kSettingsWordSaveWindowPositions = 2;
constexpr int32_t kSettingsWordFirstKey = 3;
constexpr int32_t kSettingsWordAcceptKey = 5;
constexpr int32_t kSettingsWordThirdKey = 7;
constexpr int32_t kSettingsWordWindowRect = 14;
constexpr int32_t kSettingsWordMemoryFloor = 22;
constexpr int32_t kSettingsWordRecordLoadSwitch = 28;
constexpr int32_t kSettingsWordEraseFirst = 34;
constexpr int32_t kSettingsWordPrintPreview = 35;
// The least memory floor.
constexpr int32_t kMinimumMemoryFloor = 300000;
// The sort kind of the text comparison: 128 the system's script-aware comparison, 130 the
// German rule (ß counts as ss), 10 to 12 two-byte variants; other values use the sort tables.
constexpr int32_t kSettingsWordSortKind = 27;
constexpr int16_t kSortKindScript = 128;
constexpr int16_t kSortKindGerman = 130;
// The date form ('SHDT' 1); when set, dates convert through the 32-bit system calls.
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
// The memory floor of words 22 and 23 (0 without a block), and raising it to
// kMinimumMemoryFloor when it is lower.
int32_t GetMemoryFloor();
void SetMemoryFloor(int32_t bytes);
void RaiseMemoryFloor();

// The value start-up stores in gAppGlobalsStamp once the application globals exist; before
// that the grow-zone procedure gives nothing back.
constexpr uint32_t kAppGlobalsStamp = 0x44440502;
extern uint32_t gAppGlobalsStamp;

void DisposeAppSettings();
