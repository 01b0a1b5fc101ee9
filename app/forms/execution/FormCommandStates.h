// Command states of record forms: the 34-byte array indexed by standard action number, each
// byte 0xFF (leave unchanged), 0 (disabled) or 1 (enabled).
//
// The least forms the event handler needs until the command states come.
#pragma once

#include <cstdint>

class saisierec;

constexpr int kCommandStateCount = 34;
constexpr uint8_t kCommandStateUnchanged = 0xFF;

// Now: every state is left unchanged (0xFF).
void ComputeCommandStates(saisierec* context, uint8_t states[kCommandStateCount]);
// Applies the array to the form's buttons; true when a button changed. Now: no button changes.
bool ApplyCommandStates(saisierec* context, const uint8_t states[kCommandStateCount]);
