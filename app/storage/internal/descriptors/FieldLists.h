// Field lists: the hierarchical list of a table's fields that the field choosers show, built
// in a list of the built-in dialogs (through IStorageListServices,
// storage/Records.h). Each item's text is the field's title in the chosen display
// mode (TitleLists.h) and its reference the table number (0 inside a subtable) in the high 16 bits
// and the field number in the low 16 bits.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

// Icons of the items: kFieldIconBase + the field's type.
constexpr int16_t kFieldIconBase = 1150;
constexpr int16_t kFieldIconLast = 1180;
constexpr int16_t kFieldIconColumnMargin = 3;

struct FieldListOptions {
    // The display mode of the titles.
    int16_t fMode = 0;
    // Subtable fields with their subtable's fields as sub-lists.
    bool fSubtables = false;
    // Relation fields (not pictures or BLOBs, not along a subtable path) with the related
    // table's fields as sub-lists.
    bool fRelations = false;
    // Items carry their type's icon; the icon column fits the widest field icon.
    bool fIcons = false;
    // Bit k set: fields of type k are left out (types 0 to 31).
    uint32_t fExcludedTypes = 0;
};

// The item reference of field n of table t.
constexpr int32_t FieldListReference(int16_t t, int16_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(t)) << 16 |
                                static_cast<uint16_t>(n));
}

// A new list of the descriptor's fields; 0 when no list could be made. Hidden fields, fields of
// excluded types and fields without a title are left out; the same table never appears twice
// on one path.
int32_t BuildFieldList(const DataFileContext& db, Handle descriptor,
                       const FieldListOptions& options);
// The same, appended under parent (0: the top level) of an existing list; false when an item
// could not be added.
[[nodiscard]] bool BuildFieldListHandle(const DataFileContext& db, int32_t list, int32_t parent,
                                        Handle descriptor, const FieldListOptions& options);
