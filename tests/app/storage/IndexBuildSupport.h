// What the tests of index building share: a table of long-integer records written into the
// data file as the engine stores them, and the descriptor of that table.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include <string>

#include "storage/DataFile.h"

#include "storage/Tables.h"

namespace kzstoragetest {

// A table descriptor (big-endian, as loaded) of one field of the type (alpha of the declared
// length) at offset 0, not indexed.
Handle OneFieldTableDescriptor(FieldType type, int16_t alphaLength = 0);
inline Handle LongFieldTableDescriptor() {
    return OneFieldTableDescriptor(FieldType::kLongInteger);
}

// Gives table t record slots for the values and writes record n with values[n] as a stored block
// (host order, the engine's tag); the table list's entry takes the descriptor.
bool PutLongRecords(DataFileContext& db, int16_t t, Handle descriptor,
                    const std::vector<int32_t>& values);
// Writes (or rewrites at a new place) record n of table t with value.
bool PutLongRecord(DataFileContext& db, int16_t t, int32_t n, int32_t value);
// The same for an alpha field of the declared length.
bool PutAlphaRecords(DataFileContext& db, int16_t t, Handle descriptor, int16_t alphaLength,
                     const std::vector<std::string>& values);

} // namespace kzstoragetest
