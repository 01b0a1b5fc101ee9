// The cache flush: what the rest of the engine asks of it. Only the request stands yet: there
// is no cache process, so a request is counted and nothing is written.
#pragma once

#include "storage/DataFileContext.h"

// Asks for a flush of the data file's changed cache contents: nothing when nothing changed;
// forced flushes at once in the calling process, otherwise the cache process is woken.
void FlushDatabaseCache(DataFileContext& db, bool forced);
