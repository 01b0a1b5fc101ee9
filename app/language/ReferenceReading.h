// Reading the storage place that a method line names (the left side of an assignment, a command
// parameter that receives a variable, a field or a table) into a reference record.
//
// The reading stays inside its records: a variable's name is cut to 31 characters (80 while it
// is being resolved), and a field's subtable path holds at most 5 steps, whatever the line or a
// pointer claims.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/ExpressionEvaluator.h"
#include "language/ReferenceRecord.h"

// What resolving a variable reference found: the name (up to 80 characters, empty when none),
// and the field a pointer led to (table -1 when none). The scope and the element indexes go to
// the process's variable reference state.
struct ResolvedName {
    uint8_t name[kIndirectNameMax + 1] = {0};
    FieldTarget field;
};

// Whether the token kind is a variable of one of the three scopes, and that scope.
bool IsVariableTokenKind(uint8_t kind);
uint8_t VariableTokenScope(uint8_t kind);

// Reads one reference at the cursor; the cursor stands after it. owner (may be null) receives
// the owner word of a pointer that led to it, 0 otherwise.
void ReadReference(ReferenceRecord* out, uint32_t* owner, LineCursor* cursor);
// Reads a variable reference: a variable with its index, an indirection, a method parameter.
void ResolveVariableName(ResolvedName* out, uint32_t* owner, LineCursor* cursor);
// Reads a field or table reference into the record (kind 3, or 22 when none is named).
void ReadFieldReference(ReferenceRecord* out, LineCursor* cursor);
