// The rights a user has on a table: the access groups the structure gives each table, and the
// check of the current user against them.
//
// The groups are words of the table's entry in the structure's table list ('PRKz' 0): table t
// (from 1) has its 14-byte entry at 64 + 14 x t, big-endian:
//   0   id of the table's 'FIKz' resource (int16)
//   2   the read (load) group, then the two data-entry groups: 4 the modify group and 6 the
//       create group; 8 the delete group; 10 a fifth access word, unused here (int16 each)
//   12  the invisible byte, 13 a spare byte
// Group 0 means everybody. A table without an entry (no structure file, no 'PRKz' 0, a table
// beyond its count or an entry past its end) has group 0 for every right.
#pragma once

#include <cstdint>

enum class TableRight : uint8_t { kRead, kModify, kCreate, kDelete };

// Offsets of the group words in a table's entry.
constexpr int32_t kTableEntryReadGroup = 2;
constexpr int32_t kTableEntryModifyGroup = 4;
constexpr int32_t kTableEntryCreateGroup = 6;
constexpr int32_t kTableEntryDeleteGroup = 8;
constexpr int32_t kTableEntryInvisible = 12;
constexpr int32_t kTableEntrySecondFlag = 13;

// The group of the right on table t, as the open structure file stores it.
int32_t TableAccessGroup(int16_t t, TableRight right);
// Whether the structure marks table t invisible (its entry's invisible byte is not 0); false
// for a table without an entry.
bool TableIsInvisible(int16_t t);
// Whether the byte after the invisible byte of table t's entry is set; false for a table
// without an entry.
bool TableSecondFlagIsSet(int16_t t);
// Whether the current user belongs to that group (CurrentUserInGroup).
bool CurrentUserHasTableRight(int16_t t, TableRight right);
