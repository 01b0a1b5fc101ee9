// Field tokens (kind 3) for fields of tables and subtables, read from text, followed along
// their subtable path and written as display text; and the texts of plug-in routine and named
// constant references (kinds 22 and 36).
//
// A field list is a table's or a subtable's descriptor (storage/Tables.h):
// a table's own list carries its table number, a subtable's list carries 0.
//
// Reference texts: a routine or constant stored by encoded reference is written between two
// quote symbols (symbol 38) as an optional letter k (a constant), the first number, the
// separator symbol (symbol 1) and the second number: with the quote ‘ and the separator ;,
// ‘k2001;3‘ is item 3 of constant group 2001 and ‘12000;4‘ routine 4 of the plug-in with
// resource id 12000.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/LanguageNames.h"
#include "language/TokenFormat.h"

// Subtables are searched at most this deep: a field token's path holds 5 levels.
constexpr int32_t kMaxSubtableSearchDepth = kMaxFieldPath;

// The token designating field (0: the table itself) of the list. For a subtable's list the
// tables are searched, first to last, for the path that leads to it; when none does, the token
// is left as the last table tried made it (that table, the field, no path).
void MakeFieldToken(const StructureNames* s, Handle fieldList, int16_t field, MethodToken* token);
// Searches the list's subtables, at most 5 levels deep, for the target list, extending the
// token's path on the way; false, with the token as it was, when none leads there.
bool FindSubTableField(Handle fieldList, MethodToken* token, Handle target);
// The innermost field list and field number of the token; *list is null when the table is
// outside the structure or the path passes through a field that is no subtable.
void ResolveFieldPathToken(const StructureNames* s, const MethodToken& token, Handle* list,
                           int16_t* field);
// "[Table]Field'Sub" with the names of the structure (up to 255 characters); empty for field 0.
void FieldTokenToTitleText(const StructureNames* s, const MethodToken& token, Handle defaultFields,
                           uint8_t* out);

// Reads a reference text (at most 80 characters) into an encoded reference payload (6 bytes:
// a length-byte string of 5); true when the text began with the constant mark k.
bool ParseReferenceText(const uint8_t* text, uint8_t* payload);
// The constant mark of reference texts.
constexpr uint8_t kConstantReferenceMark = 'k';
// Named constants of groups from this id on are stored by name, the others by reference.
constexpr int16_t kFirstNamedConstantGroup = 15000;
// Plug-ins with resource ids in this range have their routines stored by reference.
constexpr int16_t kFirstEncodedPluginId = 10000;
constexpr int16_t kLastEncodedPluginId = 14999;

// Whether the name is a named constant of the 'KzK#' groups of the resource chain; when it is,
// the name (a buffer of 256 bytes) becomes what a token stores: the constant's own name for a
// group from 15000 on, else the encoded reference (group id, item number).
bool ResolveNamedConstant(uint8_t* name);
// What a routine token stores for routine n: the encoded reference when its plug-in's resource
// id is from 10000 to 14999, else its name cut to 31 characters (a two-byte character whole).
void RoutineReferenceName(uint8_t* payload, int32_t routine);
// The text of a stored routine or constant payload: a name as it is; for an encoded reference
// the routine's (constant's) name when it resolves, else the reference text. At most 31
// characters.
void RoutineReferenceText(uint8_t* out, const uint8_t* payload);
void ConstantReferenceText(uint8_t* out, const uint8_t* payload);
