/*
 * Reports the details as not accepted and gives each index an empty name.
 */
#include "maintenance/window/ADetailsDial.h"

bool ShowDamageDetails(int32_t, bool) {
    return false;
}

void FormatIndexName(const IndexDescriptor&, Str255 name) {
    name[0] = 0;
}
