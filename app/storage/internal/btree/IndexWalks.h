// Ordered index walks and statistics: an index gives its keys in order, so it can put a table's
// current selection into key order without sorting (SortSelectionByIndex), and answer the sum,
// average, maximum or minimum of the keys of the selected records by walking only as far as
// needed (IndexStatistic, declared with the indexes' face in storage/Indexes.h).
//
// Both work on a membership bitmap of the selection (storage/Selections.h): a
// selection held as a bitmap is taken over for the call, any other is read position by position
// into a new bitmap over the table's record slots (temporary records of a transaction into a second
// bitmap, bit n - 18,000,000). Inside a transaction (the process's transaction state) the
// shared tree is combined with the process's added-keys tree and the shared entries of every
// record found in its removed-keys tree are left out, whatever form the selection has; a record
// is placed or counted once, even when it has several entries.
//
// Failure: a page that cannot be loaded ends the walk below it (alerted by the page access); an
// ordered walk that meets one stops as if the user had asked and leaves an empty selection. A
// bitmap that cannot be made leaves the selection as it was.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"
#include "storage/Indexes.h"

// Sets the bit of every record number of the current index's tree below page (private mode
// follows the process's index state); numbers outside the bitmap are skipped.
void CollectTreeRecords(DataFileContext& db, Handle bitmap, int32_t page);
