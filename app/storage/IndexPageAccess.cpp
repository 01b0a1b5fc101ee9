/*
 * Frees an index page by passing its handle to the cache's disposal.
 */
#include "storage/IndexPageAccess.h"

#include "storage/CacheMemory.h"

void DisposeIndexPage(Handle page) {
    CacheDisposeHandle(page);
}
