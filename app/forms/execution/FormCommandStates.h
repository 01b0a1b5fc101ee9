// Command states of record forms: the 34-byte array indexed by standard action number, each
// byte 0xFF (leave unchanged), 0 (disabled) or 1 (enabled). The record form computes it from the
// state of its entry and gives it to its buttons; the menu bar follows the same array. Indices
// 23 to 26 also carry the menu-only states: 23 show clipboard, 24 return to the design
// environment, 25 the design-return action, 26 quit.
#pragma once

#include <cstdint>

#include "shell/windows/FormRecords.h"

class saisierec;

constexpr int kCommandStateCount = 34;
constexpr uint8_t kCommandStateUnchanged = 0xFF;
constexpr uint8_t kCommandStateDisabled = 0;
constexpr uint8_t kCommandStateEnabled = 1;

// Every state from the form's entry: the page actions from the current page and the page count,
// the record actions from the table context's position, the list actions from the navigation
// list (the adding, editing and deleting ones only while its rows may be entered), the edit
// commands from the focused object when the form's window is the modal focus window. A dialog
// leaves its record and list states unchanged. The design states follow the user's design
// access (24) and also the application's design-return switch (25).
void ComputeCommandStates(saisierec* context, uint8_t states[kCommandStateCount]);
// Applies the array to the buttons of the current page: a control whose standard action has a
// state of 0 or 1 becomes disabled or enabled. True when a button changed.
bool ApplyCommandStates(saisierec* context, const uint8_t states[kCommandStateCount]);
// ComputeCommandStates then ApplyCommandStates; the object chain is not used.
bool RefreshCommandStates(FormRecordHandle chain, saisierec* context);
