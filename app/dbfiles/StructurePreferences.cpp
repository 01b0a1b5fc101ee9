#include "dbfiles/StructurePreferences.h"

#include <kzmac/MacMemory.h>

#include "dbfiles/PseudoResources.h"

uint8_t gRestrictWildcard = 0;

void ReadStructurePreferences() {
    gRestrictWildcard = 0;
    Handle h = PseudoGetResource(kComparisonPreferenceType, kComparisonPreferenceId, true);
    if (h && *h && GetHandleSize(h) >= 1) gRestrictWildcard = static_cast<uint8_t>((*h)[0]);
}

void ResetStructurePreferences() {
    gRestrictWildcard = 0;
}
