// The preferences and resources read at start-up and when a database opens: the interface
// fonts ('INTK' 0 of the application, 'xfon' 0 of the structure), the key assignments
// ('KEYS'), the number-format and date-form preferences ('ZRNT' 1, 'SHDT' 1), the sort kind
// ('DICS'), the plug-in folder names, the Quartz text rendering and the start menu bar.
//
// 'INTK' 0, 34 bytes of big-endian 16-bit words (a shorter resource is extended with zero bytes
// first):
//   0-9    the Mac OS X set: text font, large size, small size, fixed font, fixed size
//   10-19  the same five for other systems
//   20-27  not used
//   28-33  the number-format words 1 to 3 (words 14 to 16); words 14 and 15 are replaced at
//          start by the 'ZRNT' 1 preference
// Out of range: a font below 0 gives 1, sizes of 0 or less give 12 (large) and 9 (small), a
// fixed font below 0 gives 4, a fixed size of 0 or less gives 9.
//
// 'xfon' 0 of the structure, 30 bytes of big-endian 16-bit words: text font, small size, large
// size, fixed font, fixed size, the old-scale flag (when not 0 the three sizes are of the older
// point scale), then nine zero words.
//
// 'KEYS', 12 bytes: three pairs of big-endian words (key code × 256 + character, modifiers).
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kInterfaceFontType = 0x494E544B; // 'INTK'
constexpr int16_t kInterfaceFontId = 0;
constexpr int32_t kInterfaceFontSize = 34;
constexpr ResType kStructureFontType = 0x78666F6E; // 'xfon'
constexpr int16_t kStructureFontId = 0;
constexpr int32_t kStructureFontSize = 30;
constexpr ResType kKeyAssignmentsType = 0x4B455953; // 'KEYS'
constexpr int16_t kKeyAssignmentsId = 1;
constexpr int32_t kKeyAssignmentsSize = 12;
constexpr ResType kNumberFormatPrefType = 0x5A524E54; // 'ZRNT'
constexpr ResType kDateFormType = 0x53484454;         // 'SHDT'
constexpr ResType kSortKindPrefType = 0x44494353;     // 'DICS'
constexpr int16_t kNumberFormatPrefId = 1;
constexpr int16_t kDateFormId = 1;
constexpr int16_t kSortKindPrefId = 1;
constexpr int16_t kDefaultNumberFormatWord1 = 48;
constexpr int16_t kDefaultNumberFormatWord2 = 0;
// The modifier bits a key assignment keeps: Command, Shift, Option and Control.
constexpr uint16_t kKeyAssignmentModifierMask = 0x1B00;

struct InterfaceFontSet {
    int16_t textFont;
    int16_t largeSize;
    int16_t smallSize;
    int16_t fixedFont;
    int16_t fixedSize;
};

struct InterfaceFontSettings {
    InterfaceFontSet macOSX;
    InterfaceFontSet other;
    int16_t numberFormat[3]; // words 14 to 16
};

// The resource's bytes (of any length) as settings, with the defaults applied.
InterfaceFontSettings ParseInterfaceFontSettings(const uint8_t* bytes, int32_t length);
// Reads 'INTK' 0 of the resource chain (all defaults without it) into gInterfaceFontSettings
// and takes the running system's set as the interface fonts.
void LoadInterfaceFontSettings();
extern InterfaceFontSettings gInterfaceFontSettings;
extern InterfaceFontSet gInterfaceFonts;

// Line height (ascent + descent + leading) and leading of a font at a size.
struct InterfaceFontMetrics {
    int16_t lineHeight;
    int16_t leading;
};
// (text font, small size), (text font, large size) and (fixed font, fixed size).
extern InterfaceFontMetrics gSmallTextMetrics;
extern InterfaceFontMetrics gLargeTextMetrics;
extern InterfaceFontMetrics gFixedTextMetrics;
// Measures the three in a scratch port.
void ComputeInterfaceFontMetrics();

// 'xfon' 0 of the open structure into the interface fonts (sizes of the older scale
// converted), then the metrics again; the pseudo resource manager's error when it is missing.
OSErr LoadFontPreferences();
// Writes the interface fonts into 'xfon' 0 of the structure (made when missing) with the flag
// 0, and writes the resource.
OSErr SaveFontPreferences();
// The 30 bytes of 'xfon' for a set (old-scale flag 0).
void FormatStructureFonts(const InterfaceFontSet& fonts, uint8_t out[kStructureFontSize]);

struct KeyAssignment {
    uint16_t key; // key code × 256 + character
    uint16_t modifiers;
};
constexpr KeyAssignment kDefaultKeyAssignments[3] = {
    {0x2C2F, 0x0300}, // Command-Shift-/
    {0x4C03, 0},      // Enter
    {0x351B, 0},      // Escape
};
// The defaults, replaced by the application's 'KEYS' 1 and then by the preference 'KEYS' when
// they exist; when either existed the modifiers keep only kKeyAssignmentModifierMask.
void ReadKeyAssignments(KeyAssignment out[3]);

// 'ZRNT' 1 (two words, defaults 48 and 0) from the application's resources, then from the
// preferences; the date form is the preference 'SHDT' 1 with the first word of the
// application's 'SHDT' 1 as default (0 without it).
void ReadNumberAndDatePreferences(int16_t* word1, int16_t* word2, int16_t* dateForm);
// The sort kind: preference 'DICS' (default 0).
int16_t ReadSortKind();
// The structure options the settings block shows: preference bytes stored with the structure.
constexpr ResType kStructureCheckPrefType = 0x53484357; // 'SHCW'
constexpr ResType kPrintPreviewPrefType = 0x50525047;   // 'PRPG'
constexpr int16_t kStructureOptionPrefId = -1;
// Fills the settings block (made when missing) from the open structure and the preferences:
// word 0 whether 'SHCW' is set (default set), words 3 to 8 the key assignments, word 27 the sort
// kind and word 35 whether 'PRPG' is set (default clear). The structure open and the
// maintenance engine call it after a structure became the database's.
void FillStartupSettingsBlock();
// Start-up's step: the number-format words go to 'INTK' words 14 and 15, the date form to the
// settings block's word 31.
void StoreNumberAndDatePreferences();

// The two plug-in folder names read again from the resource chain (STR# 10135 items 1 and 2,
// defaults "MacKZX" and "WinKZX"; dbfiles/SpecialFolders.h keeps them).
void ReadPluginFolderNames();

// On 10.2 or later: the QuickDraw text flags 0 (off), 3 (on and fine) or 7 (on, not fine), and
// true; on older systems nothing and false.
bool SetQuartzTextRendering(bool on, bool fine);

// The start menu bar: an empty menu list, the default process's menu bar.
void BuildStartMenuBar();

// Item n of a string-list handle (empty when out of range or malformed).
void GetIndexedPString(Str255 out, Handle list, int16_t n);
// Whether the resource chain holds 'BROM' 128.
bool HasResourceBROM();
// Lets the owner write the file (new files get owner write only); an error of the system.
OSErr MakeFileWritableByAll(const FSSpec& spec);

// The index builder's sorted builds: allowed unless the preferences file holds its own 'insy' 1
// (any contents). Looked up at the first call and remembered for the run.
constexpr ResType kSortedBuildsOffType = 0x696E7379; // 'insy'
constexpr int16_t kSortedBuildsOffId = 1;
bool SortedIndexBuildsAllowed();

// Also forgets the remembered answer of SortedIndexBuildsAllowed.
void ResetStartupPreferences();
