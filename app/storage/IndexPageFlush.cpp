// Step 3 of the cache flush: the cached B-tree pages whose changes are still to be written, in
// data-address order.
#include "storage/CacheFlush.h"

OSErr FlushIndexPages(DataFileContext&, CacheFlushRound&) {
    return noErr;
}
