// The table list: per table of the open database, the engine's caches of the table (the
// record address directory and pages among them). An in-memory record, a handle of table
// count + 1 entries, table n at index n - 1; host order; handles are 32-bit references.
//
// TableEntry (62 bytes):
//   0   descriptor handle (the table's 'FIKz' descriptor)
//   4   root of the record image cache
//   8   address-directory-changed flag (byte), 9 a 0 byte
//   10  cached record count (int32, -1 = unknown)
//   14  freed-address list handle, 18 its count (int32)
//   22  a 32-bit word, 0
//   26  lock counter (int16): the table locks the processes hold, each noting the counter's
//       value before it raised it (access/AccessProcessState.h), 28 a 16-bit word, 0
//   30  three 32-bit values that every new process table state copies: 9000, 1, 10
//   42  cached record address directory (a cache block of page count x 4 bytes, or 0)
//   46  array of cached address pages (a cache block of page count handles, or 0)
//   50  reservation list of record numbers, 54 its count, 58 its capacity (int32)
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

#pragma pack(push, 2)
struct TableEntry {
    uint32_t fDescriptor;
    uint32_t fImageCacheRoot;
    uint8_t fDirectoryChanged;
    uint8_t fUnused9;
    int32_t fCachedRecordCount;
    uint32_t fFreedAddresses;
    int32_t fFreedAddressCount;
    uint32_t fUnused22;
    int16_t fLockCounter;
    int16_t fUnused28;
    int32_t fStateValues[3];
    uint32_t fAddressDirectory;
    uint32_t fAddressPages;
    uint32_t fReservations;
    int32_t fReservationCount;
    int32_t fReservationCapacity;
};
#pragma pack(pop)
static_assert(sizeof(TableEntry) == 62, "the table list entry's layout");

constexpr int32_t kTableStateValue0 = 9000;
constexpr int32_t kTableStateValue1 = 1;
constexpr int32_t kTableStateValue2 = 10;

// A table list of count tables (count + 1 entries), each a new entry: no caches, record count
// unknown, the three state values. Null without memory.
Handle NewTableList(int32_t count);
// Entry of table t (1-based), or null when the list has no such entry.
TableEntry* GetTableEntry(Handle list, int32_t t);
// The descriptor of table t of the open data file, or null when its table list has no such table.
Handle TableDescriptorOf(const DataFileContext& db, int32_t t);
int32_t TableListCount(Handle list);
