// A field of a record buffer as a value cell, and a cell stored into a field: the value kind of
// each field type, the read that gives the cell handles of its own, and the store of a cell of
// the field's own kind. The exchange with the buffer is access's value block
// (access/RecordBuffers.h).
//
// Ownership: a read gives the cell new handles (texts, pictures, BLOBs), which the caller frees
// with DisposeValue. A store copies what the cell holds; the cell stays its caller's.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/Tables.h"
#include "toolbox/core/ValueCell.h"

class VIntlMgr;

// The kind of the values of a field type (alpha: the inline string field); kUndefined for the
// types without values (subtables and the types without data).
ValueKind ValueKindOfFieldType(FieldType type);

// Reads the field into *out by its type. An alpha field gives the inline string (kind 0) with
// keepInlineStrings, else a text cell. False, with *out undefined, for no buffer, a field outside
// the table, a type without values, or a copy that memory refused. The previous content of *out
// is not released.
bool FieldValueToCell(Handle table, Handle buffer, int16_t field, ValueCell* out,
                      bool keepInlineStrings);

// Stores a cell of the field's own kind into the field (an alpha field also takes a text or an
// inline string, cut to the field's length). 0 when stored; -1 when the kinds differ, there is no
// buffer or the field is outside the table; memFullErr when a copy failed (nothing stored).
int32_t StoreFieldValue(Handle table, Handle buffer, int16_t field, const ValueCell& cell,
                        VIntlMgr* manager);
