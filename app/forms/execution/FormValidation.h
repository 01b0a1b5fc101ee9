// Data-entry validation: the mandatory checks of an accepted entry, the clearing of change
// marks and the form event masks.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

class saisierec;

// The table's mandatory fields, then the form's mandatory objects; true when the entry is
// refused. Now (until the mandatory checks come): no entry is refused.
bool ValidateRecordEntry(saisierec* context);
// Clears the change marks of the given record buffer (null: none), of the form table's current
// record and of every loaded related table's current record whose bit is set in the context's
// relatedTables.
void ClearFormChangeMarks(Handle table, Handle record, saisierec* context);
// Whether form event `event` runs for the record: events 0 and 2 always; else the bit of the
// mask (a form header's own, any other object's GetEventMask; no mask: none), with a double
// click (13) running as a click (4) when only clicks are enabled. *run gets the event to run.
bool IsFormEventEnabled(FormRecordHandle record, int32_t event, uint8_t* run);
// The same for a form header only: a null record false, a record that is no form header true.
bool IsFormHeaderEventEnabled(FormRecordHandle record, int32_t event);
