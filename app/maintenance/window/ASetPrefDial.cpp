/*
 * Reports that OK was not used and leaves the settings alone.
 */
#include "maintenance/window/ASetPrefDial.h"

bool EditToolsPreferences(ToolsSettings&) {
    return false;
}
