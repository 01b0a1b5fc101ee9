// Data-entry validation: the mandatory checks of an accepted entry, the clearing of change
// marks; the form event masks are FormEventMasks.h.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/execution/FormEventMasks.h"
#include "shell/windows/FormRecords.h"

class saisierec;

// The table's mandatory fields, then the form's mandatory objects; true when the entry is
// refused. Now (until the mandatory checks come): no entry is refused.
bool ValidateRecordEntry(saisierec* context);
// Clears the change marks of the given record buffer (null: none), of the form table's current
// record and of every loaded related table's current record whose bit is set in the context's
// relatedTables.
void ClearFormChangeMarks(Handle table, Handle record, saisierec* context);
