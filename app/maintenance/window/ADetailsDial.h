// The damage details dialog (form "FDDetails").
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Areas of the details (combinable).
constexpr int32_t kDetailsStructure = 1;
constexpr int32_t kDetailsRecords = 2;
constexpr int32_t kDetailsIndexes = 4;

// Runs the details dialog on the areas of the mask; true when it was accepted, false also when
// it could not be made.
bool ShowDamageDetails(int32_t mask, bool pageTwo);

struct IndexDescriptor;

// The index's name as the language writes it: "[" table "]" field, then for each subtable level
// of the field's path the separator and the subfield's name (a length-byte string).
void FormatIndexName(const IndexDescriptor& index, Str255 name);
