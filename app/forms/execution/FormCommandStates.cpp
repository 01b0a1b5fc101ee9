#include "forms/execution/FormCommandStates.h"

#include <cstring>

void ComputeCommandStates(saisierec*, uint8_t states[kCommandStateCount]) {
    std::memset(states, kCommandStateUnchanged, kCommandStateCount);
}

bool ApplyCommandStates(saisierec*, const uint8_t*) {
    return false;
}
