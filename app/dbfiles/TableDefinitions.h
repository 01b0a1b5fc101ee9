// The definitions an open structure keeps in memory: each table's descriptor with its subtables
// and field display information, the marks of the fields that end relations, the project
// methods and the menu bars; the one-time conversion of the oldest menu resource and repairs of
// menu item flags; and the marking of every index for rebuilding after a compaction.
//
// Every resource is read from the current pseudo resource file chain (the open structure),
// hidden resources included. The resources are big-endian in memory, like every structure
// resource.
//
// Resources used here:
//   'FIKz' id  a table descriptor (storage/Tables.h).
//   'TFKz' id  a table's field display information: an entry count (int16) at 0 and that many
//              270-byte entries; entry i (from 1) has a 120-byte block at 56 + 270 x (i - 1),
//              whose first word 0 marks a block never filled.
//   'TPKz' 0   the project methods: 44-byte entries.
//   'LIBA' 0   the menu bars: a bar count n (int16), then n 'BAKz' ids (-1: no bar).
//   'BAKz' id  one menu bar: menu count m at 0, a word at 4, then menu k (from 1) at 6 + 6 x k:
//              its 'MEN4' id (int16) and a handle slot (32 bits); m x 6 + 18 bytes.
//   'MEN4' id  one menu: item count n at 0, a 16-byte length-byte title at 2, a word at 18, a
//              long at 20, then item i (from 1) at 24 + 86 x (i - 1); n x 86 + 110 bytes.
//   'MEKz' 0   the oldest menu resource: converted into the above and removed.
//   'WLKz' 0   removed with it.
//
// Menu item (86 bytes in 'MEN4'): 0 name (32-byte length-byte string), 32 a second 32-byte
// string, 64 item flags (16 bits), 66 word, 68 byte, 69 byte, 70 word, 72 word, 74 four bytes,
// 78 four bytes, 82 long.
//
// The oldest menu stream ('MEKz' 0), front to back: an optional word v, consumed when the
// resource is longer than 1 byte and v < 0, giving |v| - 1000 bars; per bar a menu count m
// (int16) and 8 bytes; per menu an item count n (int16) and a 16-byte title, then when n > 0
// 18 bytes, n items of 70 bytes and 70 bytes. A stream without the count word is walked to
// count its bars; it must end exactly at the resource's end. An old item: 0 name (32 bytes),
// 32 a second string (16 bytes), 48 word, 50 word, 52 byte, 53 byte, 54 word, 56 word, 58 eight
// bytes, 66 four bytes not used.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// 'TPKz' (kProjectMethodsType) and 'LIBA' (kLibraryType).
#include "storage/DataFile.h"

struct DataFileContext;

constexpr ResType kMenuBarType = 0x42414B7A;            // 'BAKz'
constexpr ResType kMenuType = 0x4D454E34;               // 'MEN4'
constexpr ResType kOldMenusType = 0x4D454B7A;           // 'MEKz'
constexpr ResType kOldWindowListType = 0x574C4B7A;      // 'WLKz'
constexpr ResType kMenuFlagsRepairOneType = 0x564C4647; // 'VLFG'
constexpr ResType kMenuFlagsRepairTwoType = 0x4D4E4647; // 'MNFG'
constexpr int16_t kMenuFlagsRepairId = -2;

constexpr int32_t kProjectMethodEntrySize = 44;
constexpr int32_t kFieldDisplayEntrySize = 270;
constexpr int32_t kFieldDisplayBlockAt = 56;
constexpr int32_t kFieldDisplayBlockSize = 120;
constexpr int32_t kMenuBarHeaderSize = 18;
constexpr int32_t kMenuBarEntrySize = 6;
constexpr int32_t kMenuHeaderSize = 24;
constexpr int32_t kMenuItemSize = 86;
constexpr int32_t kMenuTrailerSize = 86;
constexpr int32_t kOldMenuItemSize = 70;
// Bytes of a bar table entry: the 'BAKz' id (int16) and its handle (a 32-bit reference, -1 when
// the bar has none), host order.
constexpr int32_t kBarTableEntrySize = 6;

// Message items of the structure error alert (STR# 91) used here.
constexpr int16_t kAlertDefinitionsUnreadable = 3;
constexpr int16_t kAlertMenusUnreadable = 5;
constexpr int16_t kAlertMethodsUnreadable = 6;

// The error of a definition that cannot be used as stored: a count that overruns its resource,
// a subtable that holds itself on its own path, or an oldest menu stream that does not end
// where its resource ends.
constexpr OSErr kErrDamagedDefinition = paramErr;

// What the open structure keeps of its definitions. The resource handles belong to the
// structure's pseudo resource file; the bar table is owned here.
struct StructureDefinitions {
    // A definition could not be loaded: the open must unwind.
    bool fAbort = false;
    // 'TPKz' 0 and its entry count.
    Handle fMethods = nullptr;
    int16_t fMethodCount = 0;
    // 'LIBA' 0, the bar count and the bar table (kBarTableEntrySize bytes per bar).
    Handle fMenuBarList = nullptr;
    int16_t fBarCount = 0;
    Handle fBars = nullptr;
    // The data file whose volumes are flushed after a conversion (may be null).
    const DataFileContext* fData = nullptr;
};

// Frees the bar table and forgets the resources.
void DisposeStructureDefinitions(StructureDefinitions& s);

// Bar i (1-based) of the bar table: its 'BAKz' id and handle (null for none); false out of range.
bool GetMenuBarEntry(const StructureDefinitions& s, int32_t i, int16_t* id, Handle* bar);

// Loads 'FIKz' id into out with everything under it: its table number set to 0, its 'TFKz' kept
// at offset 10, every subtable loaded and kept in its field, and every never-filled display
// block cleared with its first word 1. A resource that cannot be read, a field or display entry
// count that overruns its resource, or a subtable whose id is already on the load path is shown
// with message item 3 and sets the abort flag.
void LoadTableFields(StructureDefinitions& s, Handle* out, int16_t id);

// Recomputes the end-of-relation mark (bit 4 of the relation flags) of every non-subtable field
// of every table of the table list and its subtables; the target of a relation with deletion
// control becomes unique (and loses attribute bit 3). A relation whose table is outside the
// list, whose path is deeper than the path limit or whose path does not go through subtable
// fields is skipped.
void MarkRelationTargets(Handle tableList);

// Reads 'TPKz' 0 (message item 6 and the abort flag when it cannot be read), takes its entry
// count, and has the language rebuild its method lookup tables.
void LoadProjectMethods(StructureDefinitions& s);

// Converts 'MEKz' 0 when present, otherwise loads the bar table from 'LIBA' 0 (message item 5 and
// the abort flag when it is missing). A failed conversion is undone: every 'BAKz', 'MEN4' and
// 'LIBA' 0 removed, 'MEKz' 0 kept, message item 5 and the abort flag.
void LoadMenuBars(StructureDefinitions& s);

// The two one-time repairs of menu item flags over the menus of the structure file: bit 6, while
// ('VLFG', -2) reads 0; bits 1 to 5, while ('MNFG', -2) reads 0. Each done pass writes its
// preference byte 1 and the structure file's map. The current resource file and pseudo resource
// file are kept.
void FixMenuItemFlags(int16_t structureFile);

// Marks every index of every table and subtable of the data file's table list for building and
// queues a creation job for each; the changed descriptors are marked changed. The engine error,
// the storage flag and the abort flag are cleared.
void MarkAllIndexesForRebuild(DataFileContext& db, StructureDefinitions& s);
