// The recovery of a data file by a scan for record headers: when the block structure of a data
// file is damaged (address tables, bitmaps or directories are unreliable), every segment is read
// from start to end, records are recognised by their headers and bodies at block boundaries,
// and every good record is written into a new data file whose tables, address tables and
// chains of deleted records are built from what was found; every index is then rebuilt.
#pragma once

#include <kzmac/MacTypes.h>

struct DataFileContext;

// The whole recovery of db; the outcome is shown (to the report stream in a batch run).
void RecoverDataByScan(DataFileContext& db, Handle reportStream);
