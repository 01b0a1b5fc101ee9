// Transactions.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"

// Begins a transaction for the running process (nothing when one is open). takeLock makes the
// process the transaction owner; countChange counts a data change. The result is in gLastError:
// 0, or -108 when the per-index records or a table's transaction record set could not be made
// (nothing is then left of the transaction).
void StartTransaction(DataFileContext& db, bool takeLock, bool countChange);
// Commits: every change of the trees is applied in the data file; keepBuffers saves and
// restores the current records around the replay. The OK result becomes 1 when every change was
// applied, else 0; the engine error is the first error met, 9444 when a change failed without
// one, 9445 for a transaction marked cancelled (which is cancelled instead). Without a
// transaction nothing changes. Every exit ends the validation's count and clears the
// validating flag.
void ValidateTransaction(DataFileContext& db, bool keepBuffers);
// Throws the transaction away: the trees, the private index trees, the transaction's record
// sets and its cache file; the record counts its new records added go back; the selections of
// tables that received new records are emptied and a current record with a temporary number
// becomes a new record again.
void CancelTransaction(DataFileContext& db, bool countChange);
// Marks the running process's transaction cancelled (its validation will cancel it).
void MarkTransactionCancelled();
// Whether the running process is validating or cancelling a transaction.
bool TransactionValidating();
// The OK result of the running process's last validation.
int16_t TransactionOK();
