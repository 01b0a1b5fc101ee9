// What the system layer keeps for the whole process besides its objects: the serial numbers it
// hands out and the live records it answers for. The entry of the system object resets it
// between tests; nothing in it outlives a reset that a later job relies on.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <map>
#include <unordered_set>

struct SystemProcessState {
    // The serial number of the last event object made.
    int32_t lastEventSerial = 0;
    // The serial in the names of temporary siblings, unique within the run.
    uint32_t temporaryNameSerial = 0;
    // The keyboard mapping records this host made and has not disposed of, with their entries
    // blocks: a record handed back is disposed of only when it is one of them.
    std::map<Handle, Handle> keyboardMappingRecords;
};

SystemProcessState& SystemState();

// The next serial for the name of a temporary file, unique within the run.
uint32_t NextTemporaryNameSerial();

// Every event object that exists, so that an address handed over from outside is taken only
// when it names one. Never destroyed: an event released during the program's exit still finds
// it.
std::unordered_set<const void*>& LiveEvents();
// Every file object that exists, for the same reason (a plug-in hands one over by its address).
// Never destroyed, like the events' set.
std::unordered_set<const void*>& LiveFiles();

// Brings the serials back to 0 and forgets the mapping records (their blocks belong to the
// memory of the test that made them).
void ResetSystemProcessState();
// Whether the serials are 0 and no mapping record or event object is live.
bool IsSystemProcessStateAtStart();
