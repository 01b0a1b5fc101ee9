// The commands that tell a method about the open database's structure and about pointers:
//   83  the number of records of a table (the method's default table without a parameter or
//       with table 0; none: 5, result 0), those a running transaction holds for it added;
//   252 a pointer to table t, or the table number of a table or field pointer;
//   253 a pointer to field f of table t (or to subfield s of a subtable field), or the field
//       number of a table or field pointer;
//   255 and 256 the field count and the name of a table (by number or pointer);
//   257 the name of a field (by numbers or pointer), cut to an inline string result's capacity
//       without splitting a two-byte character;
//   258 a field's type, alpha length and its indexed, unique and invisible marks into variables;
//   394 what a pointer designates: a variable's name (with its scope's prefix) and element
//       index, or a table's and field's numbers;
//   714 always false; 716 whether a segment of the data file cannot be written;
//   803 and 804 the names and numbers of the visible tables, or of the visible fields of a
//       table or subtable, into a text array and a number array (display names with a last
//       parameter from list 1, else list 0, when the list gives them); both set OK.
//
// A table number given as a number outside 1 to the table count raises 53, and so do field
// and subfield numbers outside their descriptor. A table or field pointer is a record that a
// method may keep past a change of structure or forge: its table outside 1 to the table count
// raises 17 for every command that reads it, and a field number outside the table's fields
// reads no descriptor (257 gives the empty text, 253 gives the number as the record holds it).
// A nil or variable pointer does nothing (257 gives the empty text, 253 the number 0).
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kCommandRecordsInTable = 83;
constexpr int16_t kCommandTablePointer = 252;
constexpr int16_t kCommandFieldPointer = 253;
constexpr int16_t kCommandFieldCount = 255;
constexpr int16_t kCommandTableName = 256;
constexpr int16_t kCommandFieldName = 257;
constexpr int16_t kCommandVisibleTables = 803;
constexpr int16_t kCommandVisibleFields = 804;

// The runtime errors of these commands.
constexpr int16_t kErrorNoTable = 5;
constexpr int16_t kErrorNotSubtable = 6;
constexpr int16_t kErrorPointerTableOutOfRange = 17;

// The most characters of a table or field name these commands give.
constexpr int32_t kStructureNameMax = 80;

void RecordsInTableCommand(CommandCall* call);
// 252, 255 and 256, chosen by the call's number.
void TableInfoCommand(CommandCall* call);
// 253 and 257, chosen by the call's number.
void FieldInfoCommand(CommandCall* call);
void FieldPropertiesCommand(CommandCall* call);
void ResolvePointerCommand(CommandCall* call);
void AlwaysFalseCommand(CommandCall* call);
void DataFileLockedCommand(CommandCall* call);
// 803 and 804, chosen by the call's number.
void VisibleNamesCommand(CommandCall* call);
