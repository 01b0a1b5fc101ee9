// Data-entry validation: the mandatory checks of an accepted entry, the clearing of change
// marks; the form event masks are FormEventMasks.h.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/execution/FormEventMasks.h"
#include "shell/windows/FormRecords.h"

class saisierec;

class VFormObject;
class VString;

// The byte of a field object's extended properties that marks it mandatory (the one after the
// enterable byte).
constexpr int32_t kExtrasMandatory = 35;

// The table's mandatory fields (the form table's current record), then the form's mandatory
// objects; true when the entry is refused (the alert has been shown).
bool ValidateRecordEntry(saisierec* context);
// True when a field object of the form that is marked mandatory and enterable in its extended
// properties shows an empty value of its table's current record (the form's own table, or a
// related table): the mandatory-value alert names it and its table.
bool CheckMandatoryObjects(saisierec* context);
// Converts the typed text into the object's value: the entered characters (the slots of a
// template) or, for a date or time, the text as typed, converted by the value's kind with the
// object's extended properties as constraints (none and no alert when quiet); a field's value
// must then be no other record's in a unique field (flag: the current record's number). True
// when accepted: the object then holds the value. A hierarchical list object keeps its list.
bool StoreEnteredText(VFormObject* object, bool quiet, int32_t flag, const VString& text);
// The automatic relation lookup as the focus leaves a field; true when the focus may leave.
// An alpha field looked up with the wildcard gets it appended for the lookup and removed again
// when nothing was found; the process's tables in entry are as before on every exit.
bool LookUpRelatedRecord(VFormObject* object);
// Offers to create the related record a field's typed value names when none holds it (the
// field's second attribute byte asks for it, its relation is automatic and something was typed,
// or it is mandatory): without the right to create records in the related table the alert says
// so and the text object is emptied (true); otherwise, once the user accepts the
// "CreateLinkedRecord" dialog, a new record of the related table with the value is entered in
// its record form. True when the focus may leave: nothing to create, the record exists or was
// created; false when the user declined or the new record was not saved.
bool CreateLinkedRecord(VFormObject* object, VFormObject* textObject);
// The form of that dialog and its variable, which receives the related table's name.
constexpr unsigned char kCreateLinkedRecordFormName[] = "\x12"
                                                        "CreateLinkedRecord";
constexpr unsigned char kCreateLinkedRecordVariable[] = "\x05"
                                                        "mess0";
// The date format code of a date entered through the filter: 7 with a template of exactly 8
// slot characters, 4 with another template; without a template (no filter, no slots) the code
// character of the format (its first, or its second when that is a control code below 32)
// gives 7 when it is 7 or 15, else 4.
int16_t DateDisplayFormat(Handle filter, ConstStr255Param format);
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
