// Sub-record (detail) forms in the parent's window.
//
// The least form the event handler needs until detail forms come.
#pragma once

#include <cstdint>

class saisierec;

// Closes the detail form running in the parent's window; answers the action that ended it.
// Now: the detail context is taken off the parent (deleted) and its action answered.
uint8_t CloseSubRecordForm(saisierec* parent);
