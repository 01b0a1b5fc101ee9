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

// Kinds of a reference record.
constexpr uint8_t kReferenceVariable = 9;
constexpr uint8_t kReferenceField = 3;
constexpr uint8_t kReferenceNone = 22;

// The element index that an index expression of -1 is recorded as (-1 is the whole variable).
constexpr int32_t kElementGivenAsMinusOne = -2;

// A field or table as a field token names it (field 0: the table), in host order.
struct FieldTarget {
    int16_t field = 0;
    int16_t table = -1; // -1: no field reached
    int16_t pathLength = 0;
    int16_t path[kMaxFieldPath] = {0};
};

#pragma pack(push, 2)
struct ReferenceRecord {
    uint8_t kind = kReferenceNone;
    uint8_t flag = 0; // 1 once handed to a command as a parameter
    // A variable's length-byte name, or a field's FieldTarget (ReferenceField).
    uint8_t target[kMaxTokenName + 1] = {0};
    int32_t element = -1;
    uint8_t scope = 1;
    uint8_t filler = 0;
    uint32_t owner = 0;
};
#pragma pack(pop)
static_assert(sizeof(FieldTarget) == 16 && sizeof(ReferenceRecord) == 44, "reference record");

// The field target of a record of kind 3, and the record made one.
FieldTarget ReferenceField(const ReferenceRecord& record);
void SetReferenceField(ReferenceRecord* record, const FieldTarget& field);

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
