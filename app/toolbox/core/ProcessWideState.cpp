/*
 * Keeps one entry pointer and two flags per place, indexed by the place's number, so walking up
 * the arrays makes state in order and walking down releases it. Entries must be registered before
 * Make, which skips those already made. A make reports a partial result through MarkIncomplete,
 * and Make reads that flag right after the call.
 */
#include "toolbox/core/ProcessWideState.h"

#include <kzmac/KzAssert.h>

namespace {

size_t IndexOf(ProcessWidePlace place) {
    return static_cast<size_t>(place);
}

ProcessWideTable gTable;

} // namespace

void ProcessWideTable::Register(const ProcessWideEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ProcessWideEntry& entry = entries[i];
        const size_t at = IndexOf(entry.place);
        KZ_ASSERT(at < kProcessWidePlaceCount, "a process-wide entry outside the places");
        if (at >= kProcessWidePlaceCount) continue;
        KZ_ASSERT(!fEntries[at] || fEntries[at] == &entry, "two process-wide entries at one place");
        if (!fEntries[at]) fEntries[at] = &entry;
    }
}

const ProcessWideEntry* ProcessWideTable::Entry(ProcessWidePlace place) const {
    const size_t at = IndexOf(place);
    return at < kProcessWidePlaceCount ? fEntries[at] : nullptr;
}

bool ProcessWideTable::IsMade(ProcessWidePlace place) const {
    const size_t at = IndexOf(place);
    return at < kProcessWidePlaceCount && fMade[at];
}

bool ProcessWideTable::Make(const ProcessWideStart& start, ProcessWidePlace last) {
    // A last outside the places means the whole table; kMemory, place 0, gives end 1 and so makes
    // one entry at most.
    const size_t end =
        IndexOf(last) < kProcessWidePlaceCount ? IndexOf(last) + 1 : kProcessWidePlaceCount;
    bool whole = true;
    for (size_t at = 0; at < end; ++at) {
        const ProcessWideEntry* entry = fEntries[at];
        if (entry && !fMade[at]) {
            // Marked first: a make that fails halfway still has its destroy run.
            fMade[at] = true;
            if (entry->make) entry->make(start);
        }
        // Checked for entries made earlier too, so a repeated Make keeps answering false until
        // Destroy clears the mark.
        if (fIncomplete[at]) whole = false;
    }
    return whole;
}

void ProcessWideTable::MarkIncomplete(ProcessWidePlace place) {
    const size_t at = IndexOf(place);
    if (at < kProcessWidePlaceCount) fIncomplete[at] = true;
}

bool ProcessWideTable::IsIncomplete(ProcessWidePlace place) const {
    const size_t at = IndexOf(place);
    return at < kProcessWidePlaceCount && fIncomplete[at];
}

void ProcessWideTable::Destroy() {
    // The test comes before the decrement, so the unsigned index reaches 0 and stops without
    // wrapping.
    for (size_t at = kProcessWidePlaceCount; at-- > 0;) {
        const ProcessWideEntry* entry = fEntries[at];
        fMade[at] = false;
        fIncomplete[at] = false;
        if (entry && entry->destroy) entry->destroy();
    }
}

void ProcessWideTable::ResetForTest() {
    for (size_t at = kProcessWidePlaceCount; at-- > 0;) {
        const ProcessWideEntry* entry = fEntries[at];
        if (!entry) continue;
        // The made flags stay set, so a later Make does not run these entries' make again.
        if (fMade[at]) {
            if (entry->reset) entry->reset();
        } else if (entry->destroy) {
            entry->destroy();
        }
    }
}

ProcessWideTable& ProcessWideState() {
    return gTable;
}
