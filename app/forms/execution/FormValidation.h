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
// Whether field n of the record is empty by its type: alpha, text and picture of length 0, a
// real 0.0, a date 0/0/0, an integer, long integer, time or 64-bit integer 0; other types
// (boolean, subtable, BLOB, ...) are never empty.
bool IsFieldValueEmpty(Handle table, Handle record, int32_t n);
// True when a mandatory field of the record (or of one of its sub-records, in chain order) is
// empty: the entry is refused and the mandatory-value alert was shown, naming the table (when it
// is the context's own table) or the subtable field. No record: false.
bool CheckMandatoryFields(Handle table, Handle record, ConstStr255Param tableName,
                          saisierec* context);
// The text of the mandatory-value alert: 'STR#' 146 items 1, the field, 2, the place (item 4
// and the table's name in the brackets 'STR#' 104 items 2 and 3 for the form's own table, else
// item 3 and the subtable's name), 5; cut at 255 characters.
void MandatoryMessage(Str255 out, ConstStr255Param tableName, ConstStr255Param fieldName,
                      bool ownTable);
// Clears the change marks of the given record buffer (null: none), of the form table's current
// record and of every loaded related table's current record whose bit is set in the context's
// relatedTables.
void ClearFormChangeMarks(Handle table, Handle record, saisierec* context);
