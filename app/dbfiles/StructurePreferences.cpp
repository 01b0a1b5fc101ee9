#include "dbfiles/StructurePreferences.h"

#include "dbfiles/PreferenceResources.h"

uint8_t gRestrictWildcard = 0;
uint8_t TableMethodPreference = 0;

namespace {

// The table-method byte of the 'PRED' record, 0 when the record is missing, short or of
// another version.
uint8_t ReadTableMethodPreference() {
    uint8_t bytes[10] = {};
    if (ReadPrefValue(kStructurePreferenceRecordType, kStructurePreferenceRecordId, bytes, 10,
                      true) != kPrefRead)
        return 0;
    const int32_t version = int32_t(bytes[0]) << 8 | bytes[1];
    return version == 9 || version == 15 ? bytes[9] : 0;
}

} // namespace

void ReadStructurePreferences() {
    // Stored as a long, whose low byte holds the setting; a shorter resource is the byte itself.
    uint8_t bytes[4] = {};
    if (ReadPrefValue(kComparisonPreferenceType, kComparisonPreferenceId, bytes, 4, true) ==
        kPrefRead)
        gRestrictWildcard = bytes[3];
    else
        gRestrictWildcard = GetPrefByte(kComparisonPreferenceType, kComparisonPreferenceId, 0);
    TableMethodPreference = ReadTableMethodPreference();
}

void ResetStructurePreferences() {
    gRestrictWildcard = 0;
    TableMethodPreference = 0;
}

bool AreStructurePreferencesAtStart() {
    return gRestrictWildcard == 0 && TableMethodPreference == 0;
}
