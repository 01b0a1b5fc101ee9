// A field of a record buffer as a value cell, and a cell stored into a field: the value kind of
// each field type, the read by the field's type (or into the kind the cell already has), the
// language's own field read and store by field token, and the store of a cell of the field's
// own kind that form objects use. The exchange with the buffer is access's value block
// (access/RecordBuffers.h).
//
// Ownership: a read gives the cell new handles (texts, pictures, BLOBs), which the caller frees
// with DisposeValue; the cell's previous content is not released. A store copies what the cell
// holds (texts into the database cache); the cell stays its caller's, and the record buffer
// frees the value it replaces.
//
// Texts: a cell's text carries a signed 16-bit length, so a field text longer than 32767 bytes
// cannot be read into one: the read answers kFieldTextTooLong and leaves the empty text.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "access/CurrentRecords.h"
#include "language/TokenFormat.h"
#include "storage/Tables.h"
#include "toolbox/core/ValueCell.h"

class VIntlMgr;

// The longest text a cell's 16-bit length holds, and the answer of a read of a longer one.
constexpr int32_t kMaxCellTextLength = 32767;
constexpr OSErr kFieldTextTooLong = memFullErr;
// The database cache's block kind of field values.
constexpr int16_t kFieldValueBlockKind = 8;

// The kind of the values of a field type (alpha: the inline string field); kUndefined for the
// types without values (subtables and the types without data).
ValueKind ValueKindOfFieldType(FieldType type);
// A number field's value block (as GetFieldValue gives it) as a real: a real as it is, an
// integer, a long or a time converted, an 8-byte integer by its value (any other type is read
// as an 8-byte integer).
double NumericBlockAsReal(FieldType type, const uint8_t* block);

// Reads field n of the buffer (none: the empty value of the type) into the cell by the field's
// type. Without keepKind numbers become reals and alphas texts; with keepKind the kind the cell
// had decides: an inline string (kind 24) keeps its capacity, a long, an integer or an 8-byte
// integer keeps its kind. No descriptor or a field outside the table: undefined. Answers 0, or
// the memory manager's error when a text, picture or BLOB could not be copied (the cell then
// holds the empty value of its kind), or kFieldTextTooLong.
OSErr FieldValueToCell(Handle table, Handle buffer, int16_t field, ValueCell* cell, bool keepKind);
// The field in its own kind (an alpha as the inline string field with keepInlineStrings, else
// as a text), as the form objects read it; false, with the cell undefined or empty, for no
// buffer, a field outside the table, a type without values or a copy that failed.
bool FieldValueToCellOfItsKind(Handle table, Handle buffer, int16_t field, ValueCell* cell,
                               bool keepInlineStrings);

// The field reference a field token (kind 3) holds: table, field and subtable path.
FieldReference FieldReferenceOfToken(const MethodToken& token);
// The field a field token names for the running process: its table's descriptor, the loaded
// record's buffer (null when none is loaded) and the field number, table 0 meaning the current
// method context's default table. With loadedOnly a table without a loaded record names none;
// without it the descriptor and field are still found. All null and 0 when it names none.
struct TokenField {
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    int16_t field = 0;
    int16_t table = 0;
};
TokenField ResolveFieldToken(const MethodToken& token, bool loadedOnly);

// The field a field token (kind 3) names, for the running process, read into the cell: table 0
// is the current method context's default table descriptor; a table without a loaded record
// reads as the empty value. keepKind as for FieldValueToCell (set only by the internal read
// operation). A failed read becomes the current runtime error.
void FieldValueToCellOp(const MethodToken& token, ValueCell* cell, bool keepKind = false);
// Stores the cell into the field the token names in the loaded record: the record and the field
// are marked changed, then the value is converted by the cell's kind and the field's type; a
// combination that does not convert stores nothing. Nothing happens when no loaded field is
// named.
void StoreValueInField(const MethodToken& token, const ValueCell& cell);

// A number cell's value as each number type takes it: a real rounded, a long's or an 8-byte
// number's low bits, a long keeping its value as an 8-byte number; a boolean gives only its 1 or
// 0 as the integer. False for a cell of another kind.
struct NumberForField {
    double real = 0;
    int16_t integer = 0;
    int32_t longint = 0;
    CellInteger64 big{};
};
bool NumberOfCell(const ValueCell& cell, NumberForField* n);

// The answer of StoreCellInField for a pair of the cell's kind and the field's type that does
// not convert (and for no buffer or a field outside the table).
constexpr int32_t kFieldPairRefused = -1;
// The store of StoreValueInField into a resolved field, without the marking: 0 when stored,
// kFieldPairRefused, or the memory manager's error when a text, picture or BLOB could not be
// copied (nothing stored then).
int32_t StoreCellInField(const TokenField& field, const ValueCell& cell);
// Marks the loaded record of the field's table changed for the running process (defaultTable
// when the field names table 0; none when both are 0), and the field in both change-bit sets
// of its buffer.
void MarkTokenFieldChanged(const TokenField& field, int16_t defaultTable);

// Stores a cell of the field's own kind into the field (an alpha field also takes a text or an
// inline string, cut to the field's length without splitting a two-byte character by the
// manager, the application's rule when none). 0 when stored; -1 when the kinds differ, there
// is no buffer or the field is outside the table; the memory manager's error when a copy
// failed (nothing stored).
int32_t StoreCellInFieldOfSameKind(Handle table, Handle buffer, int16_t field,
                                   const ValueCell& cell, VIntlMgr* manager);
