// The runtime records of a form stored in the legacy byte-coded layout (for the layout of the
// records, see DesignReader.h). Each record is read by the layout object of its type, whose
// reader checks every length against the bytes left, and converted as the legacy forms were:
// entry options stored as 255, the event-mask choice byte kept in the record, active objects
// of display kind 6 in a group given one line height and linked through their group link.
//
// The subform record: flags word at byte 8 (its first byte is converted), table at 12, the
// detail and list form names at 14 and 30 in fields of 16 bytes.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

struct LegacyReadState {
    Handle resource = nullptr; // the form's data; the caller keeps it
    int32_t position = 0;      // the read position in the data
    int32_t error = 0;         // 0 while reading succeeds
    Handle pendingExtras = nullptr;
    Str255 scratch = {0};
    // The head of the current group's chain of display-kind-6 objects.
    FormRecordHandle kind6Head = nullptr;
    // Whether group records stay in the chain (their first member stored), or are replaced by
    // their members.
    bool keepGroupRecords = false;
    int32_t depth = 0;
};

// Reads one object list at the state's position and appends its records to the chain of
// *first and *last. A record that does not fit, memory that runs out or groups nested deeper
// than the iterators walk record an error (kLegacyDataShort or the memory error) and end the
// list; the caller then disposes the chain.
void BuildLegacyObjects(FormRecordHandle* first, FormRecordHandle* last, bool insideGroup,
                        LegacyReadState* state);

// Legacy data that runs past its end, or nests groups too deep.
constexpr int32_t kLegacyDataShort = -9;
