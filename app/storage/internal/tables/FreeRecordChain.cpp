/*
 * Follows a table's chain of free records from its head and hands each link to a visitor. A free
 * record's address entry is negative and encodes the next number, so the walk needs no other
 * storage. The first overload passes no lookup; the second asks the lookup first and reads the
 * entry from the file when there is none or it declines. Damage may show only after earlier links
 * were visited.
 */
#include "storage/DataFile.h"

#include "storage/StorageErrors.h"

namespace {

OSErr Damaged() {
    gStorageFlag = 1;
    return SetEngineError(kErrDamagedFreeChain);
}

} // namespace

OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit, void* context) {
    return WalkFreeRecordChain(db, t, visit, context, nullptr, nullptr);
}

OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit, void* context,
                          FreeRecordLookup lookup, void* lookupContext) {
    TableDirectoryEntry entry;
    if (!GetTableDirectoryEntry(db, t, &entry)) return Damaged();
    const int32_t slots = entry.fRecordSlots;
    auto inSlots = [slots](int64_t n) { return n >= 0 && n < slots; };
    int64_t number = entry.fFreeChainHead;
    int32_t previous = -1;
    for (int64_t steps = 0; number != kFreeChainEnd; ++steps) {
        // The step count catches a loop: a chain in a table of 3 slots has at most 3 records, so a
        // fourth means damage.
        if (!inSlots(number) || steps >= slots) return Damaged();
        int32_t size = 0;
        const int32_t n = static_cast<int32_t>(number);
        DataAddress address = 0;
        if (!lookup || !lookup(lookupContext, n, &address)) {
            address = GetRecordAddress(db, n, t, &size);
            // -2 is also the link to number 1: the flag tells a failed read.
            if (gStorageFlag) return gLastError;
        }
        if (address >= 0) return Damaged();
        // An entry of -1 gives next 0, and -8 gives 7. The 64-bit negation also holds for the
        // smallest 32-bit value.
        const int64_t next = -int64_t{address} - 1;
        if (next != kFreeChainEnd && !inSlots(next)) return Damaged();
        FreeRecordLink link;
        link.fNumber = n;
        link.fPrevious = previous;
        link.fNext = static_cast<int32_t>(next);
        link.fEntry = address;
        if (!visit(context, link)) break;
        previous = n;
        number = next;
    }
    return SetEngineError(noErr);
}
