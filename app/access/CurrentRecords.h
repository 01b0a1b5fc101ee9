// The current records of a process as the language and the forms reach them: a field
// reference resolved to the descriptor, the current record buffer and the field that hold it,
// the current record buffer of a table or subtable descriptor, and the small tests on the
// structure of tables and subtables that other operations use. Every operation works on the
// database it is given (null: none) and the running process's table states
// (access/ProcessTableState.h).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/Tables.h"

struct DataFileContext;

// A field reference, an operand of the language: kind 3 is a field; any other kind names no
// field. Table 0 is the context table. With depth d > 0, fField names a subtable field of the
// table, fPath[0] to fPath[d - 2] each a subtable field of the subtable reached so far, and
// fPath[d - 1] the field itself.
constexpr uint8_t kFieldReferenceKind = 3;
struct FieldReference {
    uint8_t fKind = kFieldReferenceKind;
    int16_t fField = 0;
    int16_t fTable = 0;
    int16_t fDepth = 0;
    int16_t fPath[kMaxSubtableDepth] = {};
};

// The field number the last resolution answered (0 included), application-wide.
extern int16_t gLastResolvedField;

// The running process's current record buffer of a table or subtable descriptor: a table's
// when its state says loaded, a subtable's the current sub-record of the field that holds the
// subtable; null when none is loaded, there is no database or nothing holds the descriptor.
Handle GetTableRecordBuffer(const DataFileContext* db, Handle descriptor);
// The per-field information block of the table (or subtable) that holds the subtable field of
// subtable, and that field's number: the first found depth first over the tables in order,
// each table's fields in order. False when nothing holds it.
bool FindSubtableOwner(const DataFileContext* db, Handle subtable, Handle* ownerInfo,
                       int32_t* field);

// Resolves a field reference (context: the descriptor of table 0). Answers the field number
// with, in *descriptor and *buffer, the descriptor and the current record buffer that hold it;
// 0 (with both outs null) when no value can be read: a kind other than 3, a table outside the
// database's (any table without a database), a record of a named table that is not loaded, no
// buffer left on the way (a subtable field without a current sub-record), a depth outside 0 to 16,
// a path through a field that is no subtable field, or a field outside its descriptor. The answer
// is also left in gLastResolvedField.
[[nodiscard]] int16_t ResolveFieldReference(const DataFileContext* db,
                                            const FieldReference& reference, Handle* descriptor,
                                            Handle* buffer, Handle context);
// The same over the descriptors alone: no buffer is needed or answered.
[[nodiscard]] int16_t ResolveFieldDescriptor(const DataFileContext* db,
                                             const FieldReference& reference, Handle* descriptor,
                                             Handle context);

// A table or field parameter over the descriptors: a bare table gives its descriptor (the
// context's for table 0) and field 0; a field gives the descriptor that holds it, followed
// through its subtable levels, and its number. False, with *field 0 and *descriptor as it was,
// for a reference that is not a field token; false with a null descriptor when nothing is
// found (a table outside the database's, a broken path, a field outside its descriptor).
bool ResolveFieldParam(const DataFileContext* db, const FieldReference& reference,
                       Handle* descriptor, int16_t* field, Handle context);

// Whether subtable is reached through subtable fields of table at any depth (the fields are
// tried from the last to the first, at most 16 levels down).
bool TableContainsSubtable(Handle table, Handle subtable);
// The top-level table descriptor that is or contains the descriptor: the descriptor itself
// when it is a table of the database, else the last table that contains it; null without a
// database or when no table contains it.
Handle FindParentTableOfSubtable(const DataFileContext* db, Handle descriptor);
// 1 when every field of table t is a subtable field or hidden (attribute bit 0), else 0 (also
// for a table outside the database's and without a database).
int16_t TableHasOnlySubtableFields(const DataFileContext* db, int16_t t);

struct ValueCell;
typedef struct OpaqueWindowPtr* WindowRef;

// Unloads the current record of table t and loads record n (-1: the empty current record).
// With select, the selection becomes that one record (empty for -1 or a record that could not
// be loaded) and the position 0.
void LoadRecordAndSelect(DataFileContext& db, int32_t n, int16_t t, bool select);
// Saves the current record of table t when one is loaded; a new record saved this way becomes
// the whole selection (an empty one when it could not be saved).
void SaveRecordAndSelect(DataFileContext& db, int16_t t);
// The selection of table t becomes every live record (in bitmap form, or outside it inside a
// transaction with temporary records, which follow in number order); the first is loaded.
void SelectAllRecords(DataFileContext& db, int16_t t);
// The first record of table b whose indexed field a equals the criterion; -1 when none, when
// the criterion's type is not the field's, the field is not indexed or its index cannot be taken.
int32_t FindByIndexedField(DataFileContext& db, ValueCell* criterion, int16_t a, int16_t b);
// The 1-based position of the window in the running process's stack of form windows (the last
// match counts), 0 when absent; the shell keeps the stack (AccessServices.h).
int16_t WindowStackPosition(WindowRef window);
