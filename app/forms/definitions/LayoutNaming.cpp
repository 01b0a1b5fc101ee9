/*
 * Hands out counters, a cached base text and running numbers from one static state, whose
 * initializers also define what a reset restores.
 */
#include "forms/definitions/LayoutNaming.h"

#include <kzmac/Resources.h>

#include <cstring>

namespace {

struct LayoutNamingState {
    int32_t counters[kObjectNameCounterCount] = {};
    Str255 variableBase = {0};
    bool variableBaseRead = false;
    int32_t nextVariableNumber = 1;
};

LayoutNamingState gNaming;

} // namespace

int32_t* ObjectNameCounters() {
    return gNaming.counters;
}

const unsigned char* DefaultVariableNameBase() {
    if (!gNaming.variableBaseRead) {
        GetIndString(gNaming.variableBase, kObjectNameListId, kDefaultVariableNameItem);
        // Set even when the item is missing, so the lookup is not repeated until a reset.
        gNaming.variableBaseRead = true;
    }
    return gNaming.variableBase;
}

int32_t TakeDefaultVariableNumber() {
    return gNaming.nextVariableNumber++;
}

void ResetLayoutNaming() {
    gNaming = LayoutNamingState{};
}
