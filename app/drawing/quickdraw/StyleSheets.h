// Style sheets: named text styles (font, size, face) that form objects, layout objects and list
// columns refer to by a 16-bit id. One table serves the whole application.
//
// The table is a counted block, big-endian throughout:
//
//   offset 0   count (signed 16-bit)
//   offset 2   element size / version (signed 16-bit): 376 in memory; in the stored resource
//              1 when the application made the default table, else what the resource held
//   offset 4   count entries of 376 bytes:
//     +0       name: length byte and up to 31 characters (32 bytes)
//     +32      id (signed 16-bit)
//     +34      variant count (signed 16-bit), 5
//     +36      5 variants of 68 bytes, one per platform slot:
//       +0     font name: length byte and up to 63 characters (64 bytes); a length byte with
//              the top bit set names no font and codes the number: -2 minus the byte read as a
//              signed 8-bit value (0xFE gives 0, the system font; 0xFD gives 1)
//       +64    font number (signed 16-bit), resolved at load for the slot in use
//       +66    size (unsigned 8-bit)
//       +67    face (unsigned 8-bit)
//
// Slot 3 serves Mac OS X (10.0 and later), slot 0 the classic system; the others are kept.
// The older layout ('Styl') has the same header and 238-byte entries: name, id and three
// variants (old slots 0, 1, 2).
//
// The count word is never trusted: only the entries wholly inside the block are read (a
// negative count reads none), and the block is never rewritten to match it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kStyleSheetTableType = 0x53746C78;    // 'Stlx'
constexpr ResType kOldStyleSheetTableType = 0x5374796C; // 'Styl'
constexpr ResType kStyleSheetListType = 0x53746C23;     // 'Stl#'
constexpr int16_t kStyleSheetTableId = 128;
constexpr int16_t kDefaultStyleSheetId = 803; // 'Styl' 803: one entry, no header
// The style-sheet file beside the structure whose 'Stlx' 128 replaces the structure's.
constexpr const char* kStyleSheetFileName = "Kz Tallybox.kzr";

constexpr int32_t kStyleSheetHeaderSize = 4;
constexpr int32_t kStyleSheetEntrySize = 376;
constexpr int32_t kOldStyleSheetEntrySize = 238;
constexpr int32_t kStyleSheetNameSize = 32;
constexpr int32_t kStyleSheetIdOffset = 32;
constexpr int32_t kStyleSheetVariantCountOffset = 34;
constexpr int32_t kStyleSheetVariantsOffset = 36;
constexpr int16_t kStyleSheetVariantCount = 5;
constexpr int16_t kOldStyleSheetVariantCount = 3;
constexpr int32_t kStyleSheetVariantSize = 68;
constexpr int32_t kStyleSheetFontNameSize = 64;
constexpr int32_t kStyleSheetFontNumberOffset = 64;
constexpr int32_t kStyleSheetSizeOffset = 66;
constexpr int32_t kStyleSheetFaceOffset = 67;
constexpr int16_t kStyleSheetSlotOSX = 3;
constexpr int16_t kStyleSheetSlotClassic = 0;
constexpr int32_t kStyleSheetOSXVersion = 0x1000;
// The header's second word of a default table made by the application.
constexpr int16_t kDefaultStyleSheetVersion = 1;
// The answers for an unknown id.
constexpr int16_t kUnknownStyleSheetFont = 1;
constexpr int16_t kNoStyleSheetId = -1;

// --- counted blocks: a count word, an element-size word, then the elements ---

// A 4-byte block with count 0 and the given element size; null when memory runs out.
Handle NewCountedHandle(int16_t elementSize);
// Enlarges the block by n elements and adds n to the count. The handle's lock state is kept
// around the resize; when the memory manager fails the block and its count are unchanged.
// False on failure.
bool GrowCountedHandle(Handle h, int16_t n);
bool AddCountedElement(Handle h);

// --- the table ---

// The number of entries of a table in the 376-byte layout that the block really holds: the
// count word, bounded by the block's size; 0 for a negative count or a null handle.
int32_t StyleSheetEntryCount(Handle table);
// The slot in use: 3 on Mac OS X, 0 before.
int16_t StyleSheetSlotInUse();

// Loads the table once per run: the style-sheet file beside the open structure, the
// structure's 'Stlx' 128, its older 'Styl' 128 converted, or a default made from the
// application's 'Styl' 803 (stored in the structure). Later calls do nothing.
void LoadStyleSheetTable();
// The slot in use of the style sheet `id` (the last entry with that id); font 1, size 0, face 0
// for an unknown id. Id -1 forgets the cached lookup and answers as for an unknown id. Any out
// value may be null.
void GetStyleSheetFontInfo(int16_t id, int16_t* font, int16_t* size, int16_t* face);
// The current port's font (mapped), size and face (the style sheet's ORed with extraFace).
void SetStyleSheetFont(int16_t id, int16_t extraFace);
// Ascent + descent + leading of the style sheet's font; a temporary port serves when no valid
// port is current. The current port's text settings are left as they were.
int16_t GetStyleSheetLineHeight(int16_t id);
// True when the block is in the 376-byte layout (see the .cpp for the size rules).
bool IsNewStyleSheetTable(Handle table);
// The handle itself when already in the 376-byte layout, a new handle converted from a valid
// old table (the old one stays the caller's), or null when the block fits neither layout.
Handle ConvertOldStyleSheetTable(Handle table);
// Fills the font number of the slot in use of every entry from its font name.
void ResolveStyleSheetFonts(Handle table);
// Makes the application's 'Stlx' id (else 'Stl#') the table for a built-in form; answers the
// table it replaced, for RestoreStyleSheetTable.
Handle SwitchStyleSheetTable(int16_t resourceId);
void RestoreStyleSheetTable(Handle table);

// The table in use (null before the first load).
Handle GetStyleSheetTable();
// Forgets the table and the cached lookup (tests; a new run). Nothing is disposed of: the
// table belongs to the structure or the application's resources.
void ResetStyleSheets();
// No table in use and nothing found in it.
bool AreStyleSheetsAtStart();
