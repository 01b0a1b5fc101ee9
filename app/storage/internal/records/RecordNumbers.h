// Record numbers for new records: a new record takes a deleted number of its table or the
// table's next number when it is first saved; inside a transaction it takes a temporary number
// instead. From the choice to the end of the save the number is reserved for the saving
// process, so that no other process hands it out meanwhile.
//
// Reservation list (in memory, host order), one per table, held in the table's entry of the
// table list (storage/Tables.h: handle, count, capacity): a Memory Manager handle of
// 6-byte entries, record number (int32) then process number (int16), growing 16 entries at a time.
// Removing an entry moves the last one into its place.
//
// A number's states: free (in the deleted chain, or at or beyond the next number) -> reserved
// (pushed onto the chain's head and listed) -> confirmed by the save (out of the chain, out of
// the list; the save writes its address entry). A failed save only drops the reservation: the
// number stays in the chain, free for reuse. A process that ends loses its reservations.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"
#include "storage/Records.h"

// A table's next record number stays below this; numbers run from 0 to 16,777,214.
constexpr int32_t kRecordNumberLimit = 16777215;
// The table is full, or the transaction's temporary numbers reach the limit.
constexpr OSErr kErrTableFull = -9997;
// Entries the reservation list grows by.
constexpr int32_t kReservationGrowth = 16;
constexpr int32_t kReservationEntrySize = 6;
// Items of the database alert's list.
constexpr int16_t kAlertItemNoCreateRight = 64;
constexpr int16_t kAlertItemRecordNumber = 25;

// A number for a new record of table t: wanted -1 takes any free number, another value asks
// for that deleted number (a new number when it is not free). -3 on failure, with the
// save-error flag set and the alert shown: no right to create records (-9991, item 64), the
// table full (-9997, item 25), a damaged chain (-10503, item 25), no memory for the
// reservation (-108, item 25); a failed address write is shown by the address tables.
// Numbering runs in the data-file write turn.
int32_t NewRecordNumber(DataFileContext& db, int16_t t, int32_t wanted);

// Unlinks a deleted number from the chain of table t: the first one no process reserved, or
// with wanted >= 0 that number only. -1 when none (also when the chain is damaged: the engine
// error is then -10503, not shown).
int32_t TakeDeletedNumber(DataFileContext& db, int16_t t, int32_t wanted);
// After a successful save: a reserved real number leaves the chain (when still in it), and
// its reservation goes.
void ConfirmNewNumber(DataFileContext& db, int16_t t, int32_t number);

// The reservations of table t, in list order (number, process), for checks.
int32_t CountReservations(const DataFileContext& db, int16_t t);
bool GetReservation(const DataFileContext& db, int16_t t, int32_t k, int32_t* number,
                    int16_t* process);

// Frees every table's reservation list (before the table list goes).
void DisposeNumberReservations(DataFileContext& db);
