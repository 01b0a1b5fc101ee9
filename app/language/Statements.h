// The assignments of statements: where a statement's value goes (a field of the loaded record,
// a variable or one of its elements, a parameter of the running method, or one character of a
// text there) and the typed stores that variables of a declared type and typed parameters use.
//
// Every call takes over the value cell: what it holds is stored or released. Errors are raised
// on the cursor's line at its token position (RuntimeErrors.h); the first one of a line wins.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/ExpressionEvaluator.h"
#include "language/ReferenceRecord.h"
#include "toolbox/core/ValueCell.h"

constexpr int16_t kErrorFieldTypeRefused = 18;
constexpr int16_t kErrorReferenceWithoutAssignment = 37;
// The string list and item of the plain text of a value that has none of its own (neither a
// text nor an inline string): its first character is what such a value puts into one character.
constexpr int16_t kPlainTextList = 24;
constexpr int16_t kPlainTextItem = 2;
// The system alert's message when a text, picture or BLOB cannot be copied into a field.
constexpr int16_t kAlertFieldCopyFailed = 54;

// The place a statement assigns to.
struct StatementTarget {
    enum class Kind : uint8_t { kNone, kField, kVariable, kParameter };
    Kind kind = Kind::kNone;
    // A field: its target, and the element index after it (a byte of a BLOB; -1 none).
    FieldTarget field;
    // A variable: name, scope, element and second element index (-1 none), owner word.
    Str31 name = {0};
    uint8_t scope = 1;
    int32_t element = -1;
    int32_t second = -1;
    uint32_t owner = 0;
    // A method parameter: its number (0 the result).
    int32_t parameter = 0;
    // One character of a text (from 1), when a character reference followed the place.
    bool hasCharacter = false;
    int32_t character = -1;
};

// Assigns the value to the target (see the header comment).
void AssignToTarget(const StatementTarget& target, ValueCell& value, LineCursor* cursor);

// Assigns a whole variable of the scope: an undefined (or missing) one takes the value and its
// type; an array takes a number as its current element number (other values are ignored); a
// variable of a declared type takes the value through TypedStore; any other takes the value
// and its type.
void AssignVariable(int16_t scope, ConstStr255Param name, ValueCell& value, LineCursor* cursor);

// Converts the value into the target's kind, which the target keeps: a real takes reals,
// longs, times and 8-byte numbers; a text takes a text (moved) or an inline string; a long or a
// time takes a real (rounded), an 8-byte number (its low 32 bits), a long or a time; an inline
// string takes a text (its first 255 characters) or an inline string, cut to its capacity
// without splitting a two-byte character; an 8-byte number takes a real, an 8-byte number, a
// long or a time (keeping its value); any other kind takes a value of its own kind (moved).
// The target's previous content is overwritten, not released. Any other value raises 54 and
// answers false, the target unchanged. The value is released, or left undefined once moved.
bool TypedStore(ValueCell& value, ValueCell& target, LineCursor* cursor);
