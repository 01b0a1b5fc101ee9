#include "dbfiles/StructurePreferences.h"

#include "dbfiles/PreferenceResources.h"

uint8_t gRestrictWildcard = 0;

void ReadStructurePreferences() {
    // Stored as a long, whose low byte holds the setting; a shorter resource is the byte itself.
    uint8_t bytes[4] = {};
    if (ReadPrefValue(kComparisonPreferenceType, kComparisonPreferenceId, bytes, 4, true) ==
        kPrefRead)
        gRestrictWildcard = bytes[3];
    else
        gRestrictWildcard = GetPrefByte(kComparisonPreferenceType, kComparisonPreferenceId, 0);
}

void ResetStructurePreferences() {
    gRestrictWildcard = 0;
}
