// The walk along a table's chain of free record numbers, which every reader of the chain shares
// (numbering new records, selecting all records, counting records, named sets).
//
// The chain: the table directory entry holds its head (17,000,000 = empty); the address entry
// of a free number n holds -(next + 1), next being the following free number, and the last
// one holds -(17,000,000 + 1). The chain comes from the file, so the walk trusts none of it:
// every link must name a number below the table's slots or the end, every entry on the chain
// must be a link, and a chain can hold at most slots numbers, so a cycle ends.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <type_traits>

#include "storage/file/DataFileContext.h"

// A damaged chain: the code of a damaged record address.
constexpr OSErr kErrDamagedFreeChain = -10503;

// One number of the chain, as the walk reaches it.
struct FreeRecordLink {
    int32_t fNumber = 0;
    // The number before it in the chain; -1 for the head.
    int32_t fPrevious = -1;
    // The number after it, or 17,000,000 for the last one.
    int32_t fNext = 0;
    // Its address entry: -(fNext + 1).
    int32_t fEntry = 0;
};

// Answers true to go on, false to stop the walk.
using FreeRecordVisit = bool (*)(void* context, const FreeRecordLink& link);

// Walks the chain of table t from its head, handing each number to visit in chain order.
// noErr at the chain's end or when visit stopped; -10503 (engine error and engine flag set,
// nothing shown: the caller reports it with its own message) for a head or link outside the
// slots, an entry on the chain that is no link, or more steps than the table has slots, or for
// a table the directory does not hold; an address read's own error (shown by the address
// tables). The visitor may change address entries behind the number it was given, never
// ahead of it.
[[nodiscard]] OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit,
                                        void* context);

// The address entries of a table that a caller has read itself: true with the entry of number
// n in *entry, false when it holds none (the walk then reads it through GetRecordAddress).
using FreeRecordLookup = bool (*)(void* context, int32_t n, DataAddress* entry);

// The same walk taking the entries from lookup where it holds them.
[[nodiscard]] OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit,
                                        void* context, FreeRecordLookup lookup,
                                        void* lookupContext);

// The same with any callable taking a FreeRecordLink and answering bool.
template <typename F> OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, F&& visit) {
    using Visit = std::remove_reference_t<F>;
    return WalkFreeRecordChain(
        db, t,
        [](void* context, const FreeRecordLink& link) {
            return (*static_cast<Visit*>(context))(link);
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
}
