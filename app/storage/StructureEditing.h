// Structure editing: the calls that plug-ins use to change the open database's structure file
// directly (make a table, set a relation, arrange the table boxes of the structure editor), and
// the walk that finds the tables lying on relation paths.
// Part of the storage engine's face (README.md): the layers above include only these headers.
//
// Each editing call works on the resources of a given pseudo resource file, which it makes
// current for its work and puts back afterwards, through the database files' services
// (storage/Records.h); each answers the pseudo resource error (0 when all is well),
// or one of the two range errors below. Resources touched (big-endian in memory):
//   'PRKz' 0   the structure preferences: table count T (int16) at 0; the entry of table t
//              (from 1) at 64 + 14 x t: its 'FIKz' id (int16), ten zero bytes, the invisible
//              byte (1: left out of the lists of tables), a zero byte.
//   'WNKz' 0   the table names, 32 bytes per table (a length byte and up to 31 characters).
//   'FIKz' id  a table definition (storage/Tables.h); a new one is the
//   30-byte header
//              alone: its 'TFKz' id at 4, the table number at 6 and its box at 14.
//   'TFKz' id  a table's field display information; 6 zero bytes in a new table.
//   'xfon' 0   the structure's fonts: the text font (int16) at 0 and the small size at 2, in
//              which the structure editor draws table names.
#pragma once

#include <kzmac/MacTypes.h>

#include "storage/Tables.h"
#include <cstdint>

constexpr OSErr kErrBadTableNumber = 4001;
constexpr OSErr kErrBadFieldNumber = 4003;

constexpr ResType kStructureTableListType = 0x50524B7A;  // 'PRKz'
constexpr ResType kStructureTableNamesType = 0x574E4B7A; // 'WNKz'
constexpr ResType kStructureFontsType = 0x78666F6E;      // 'xfon'
constexpr int32_t kTableListEntryAt = 64;
constexpr int32_t kTableListEntrySize = 14;
constexpr int32_t kTableNameSlotSize = 32;
constexpr int32_t kMaxStructureTables = 255;
constexpr int32_t kNewFieldDisplayInfoSize = 6;

// The offset of table t's entry in 'PRKz' 0.
constexpr int32_t TableListEntryOffset(int32_t t) {
    return kTableListEntryAt + kTableListEntrySize * t;
}

// Box of a new table: 55 high, the name's width plus 35 wide.
constexpr int16_t kNewTableBoxHeight = 55;
constexpr int16_t kNewTableBoxExtraWidth = 35;
// The structure editor's font when the structure names none: the application font at 9 points.
constexpr int16_t kDefaultStructureFontSize = 9;

// Adds a table (or, with definitionOnly, a subtable's definition) to the structure in file:
// a 'TFKz' of 6 zero bytes and a 'FIKz' header under new ids, the box's top-left at (x, y).
// A table is also named in 'WNKz' 0 (a name over 31 characters is cut to 31) and listed in
// 'PRKz' 0, marked invisible (left out of the lists of tables) when flag is 0; newNumber
// receives its number. A definition alone is not listed, and newNumber receives its 'FIKz' id. 4001
// when the structure holds 255 tables already. A 'PRKz' 0 whose count is negative or whose entries
// do not fit the record is refused with paramErr and nothing is added.
[[nodiscard]] OSErr CreateTable(int16_t file, ConstStr255Param name, bool definitionOnly,
                                int16_t flag, int16_t x, int16_t y, int16_t* newNumber);

// Fields are made by editing the table definitions: this call is accepted and changes nothing.
[[nodiscard]] OSErr CreateField();

// Makes field of table (1-based) lead to targetField of targetTable: the target is stored in the
// field's descriptor, the relation flags gain 0x80 and 0x02, and the path into subtables is
// emptied. 4001 for a table or target table outside 1 to the table count; 4003 for a field or
// target field outside its table's fields, or a field whose type cannot start a relation (only
// alpha, real, date, boolean, integer, long integer and time can).
[[nodiscard]] OSErr SetRelation(int16_t file, int16_t table, int16_t field, int16_t targetTable,
                                int16_t targetField);

// Places every table box of the structure in file on a 2000 x 2000 area so that relation lines
// are short and cross few boxes, then shifts them so that the leftmost and topmost lie at 50, and
// writes the boxes back. Changes nothing when a relation leads to a definition that is not in
// the file or when an error comes before the boxes are written.
[[nodiscard]] OSErr ArrangeTables(int16_t file);

// Where field (1-based) of a table definition ('FIKz' as stored, in the current file) leads:
// the 'FIKz' id of its subtable (a subtable field, target field 0), or of its related table with
// the related field, following the relation's path into the related table's subtables. False
// for text, picture and BLOB fields, fields without a relation, and relations that cannot be
// followed (a table outside the structure's list, a path deeper than 4, a step that is not a
// subtable field).
bool GetFieldRelationTarget(Handle fields, int32_t field, int16_t* targetId, int16_t* targetField);
