// The rules a plain record's body keeps (a record block whose tag carries no checksum), shared
// by the data check, which reports a body that breaks them, and by the recovery by record scan
// and the compaction, which take only a block whose body keeps them for a record.
#pragma once

#include <cstdint>

#include "storage/Records.h"

// Plain records: at most this many fields.
constexpr int32_t kMaxCheckedFields = 512;

// A plain record's body (length bytes after the header, in the block's order): format word 1,
// data size 0 to length - 1, 1 to 512 fields whose table lies inside the record, and the offset
// of every field of a checked type inside the data.
bool PlainRecordBodyIsSound(const uint8_t* data, int32_t length, RecordBlockOrder order);
