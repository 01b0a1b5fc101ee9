/*
 * Reports the selection as not accepted and leaves the entries alone.
 */
#include "maintenance/window/ATableSelectDial.h"

bool SelectTables(TableSelectEntry*, int32_t, bool) {
    return false;
}
