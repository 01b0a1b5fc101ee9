// The commands that store a whole variable or a whole hierarchical list into a BLOB as a tagged
// record of the typed value stream (dbfiles/ValueStream.h), and rebuild it from there. Several
// records may follow each other in one BLOB; an offset variable walks through them.
//
// Variable record, at its offset in the BLOB:
//   0  4  tag 'BLVR', written as a 32-bit integer in the writer's order (so the bytes "RVLB" on
//         a little-endian host); a reader whose tag reads 'RVLB' reads the rest swapped
//   4  .. one typed value record: the type byte, then the payload by kind
// List record:
//   0  4  tag 'BLLS' as above ("SLLB" on a little-endian host)
//   4  44 the list header: 0, 31 bytes readers ignore, the expand icon id (32 bits), 255, the
//         editable flag, the row height (16 bits), 0 (32 bits)
//   48 .. the list's item stream (dialogs/HierLists.h), in the record's order
//
// Only kinds with a stored layout are written (reals, texts, dates, booleans, longs, times,
// pictures, BLOBs, inline strings and the arrays of those); any other value, and an offset that
// is negative or past the BLOB's end, is refused with -108 or -111 and alert 105. A failed write
// leaves the BLOB as it was.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr uint32_t kBlobVariableTag = 0x424C5652; // 'BLVR'
constexpr uint32_t kBlobVariableTagSwapped = 0x52564C42;
constexpr uint32_t kBlobListTag = 0x424C4C53; // 'BLLS'
constexpr uint32_t kBlobListTagSwapped = 0x534C4C42;

constexpr int16_t kVariableToBlob = 532;
constexpr int16_t kBlobToVariable = 533;
constexpr int16_t kListToBlob = 556;
constexpr int16_t kBlobToList = 557;

// 532, 533, 556 and 557, by the call's command number.
void BlobRecordsCommand(CommandCall* call);
