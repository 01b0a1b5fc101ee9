// The table list of the open structure, least form: the field list (table descriptor) of every
// table in table order, as the structure-open sequence gives them. The structure loader replaces
// this in place.
//
// A field list, as held in memory (host byte order): a 30-byte header whose first signed 16-bit
// word is the field count, then one 66-byte descriptor per field, field n at 30 + 66 × (n - 1):
// the length-byte name at 0, the type byte at 32 and, for a subtable field (type 7), the 4-byte
// reference of the subtable's field list at 40.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

constexpr int32_t kFieldListHeaderSize = 30;
constexpr int32_t kFieldDescriptorSize = 66;
constexpr int32_t kFieldTypeOffset = 32;
constexpr int32_t kFieldSubtableOffset = 40;
constexpr uint8_t kFieldTypeSubtable = 7;

// The field lists (not owned), table 1 first; the list is taken over as it is given.
void SetTableFieldLists(std::vector<Handle> lists);
int16_t CountTableFieldLists();
// Table n's field list (1-based), null outside the list.
Handle GetTableFieldList(int16_t table);
void ResetTableList();
