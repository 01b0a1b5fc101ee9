/*
 * Holds the process-wide serials and mapping records in one struct that a reset replaces whole;
 * the sets of live events and files stand apart and survive it.
 */
#include "toolbox/system/SystemProcessState.h"

namespace {

SystemProcessState gState;

} // namespace

SystemProcessState& SystemState() {
    return gState;
}

uint32_t NextTemporaryNameSerial() {
    return ++gState.temporaryNameSerial;
}

std::unordered_set<const void*>& LiveEvents() {
    static auto* live = new std::unordered_set<const void*>;
    return *live;
}

std::unordered_set<const void*>& LiveFiles() {
    static auto* live = new std::unordered_set<const void*>;
    return *live;
}

void ResetSystemProcessState() {
    gState = SystemProcessState();
}

// An event still alive makes this false even right after a reset.
bool IsSystemProcessStateAtStart() {
    return gState.lastEventSerial == 0 && gState.temporaryNameSerial == 0 &&
           gState.keyboardMappingRecords.empty() && LiveEvents().empty();
}
