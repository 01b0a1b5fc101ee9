// Variables by name in the tables of the scopes, least form: the process table of the running
// process (the local and interprocess tables, the compiled variables and the contexts come with
// the variable tables' own work). A table is a VKzVariables (shell/processes/VKzVariables.h) whose
// records are kept sorted by name, compared in the language mode.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/processes/VKzVariables.h"
#include "toolbox/core/ValueCell.h"

constexpr int16_t kVariableScopeLocal = 0;
constexpr int16_t kVariableScopeProcess = 1;
constexpr int16_t kVariableScopeInterprocess = 2;

// The records array starts with 8 entries and grows to the next multiple of 64 above the count.
constexpr int32_t kVariableFirstCapacity = 8;
constexpr int32_t kVariableCapacityStep = 64;

// The bytes of a record that holds the cell: the record's head and the payload of its kind.
int32_t VariableRecordSize(const ValueCell& cell);

// The 1-based position of the name (found), or where it would be inserted.
int32_t FindVariablePosition(VKzVariables& table, ConstStr255Param name, bool* found);
// The variable's record, or null.
Handle FindVariable(VKzVariables& table, ConstStr255Param name);
// A copy of the value that shares its handles, with the flag byte cleared; an undefined cell and
// false when there is no such variable.
bool GetTableVariableValue(VKzVariables& table, ConstStr255Param name, ValueCell* out);
// Stores the cell (its handles taken over, the previous value not released); the change stamp
// rises when the value changed, or with force. False when the record could not be resized.
bool StoreVariableValue(Handle record, const ValueCell* cell, bool force);
// Finds or creates the variable, then stores the cell with force; false without memory (the
// table stays as it was).
bool FindOrCreateVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell);
// The variable's change stamp (0 without it).
int32_t GetVariableStamp(VKzVariables& table, ConstStr255Param name);

// The table of the scope for the running process, or null.
VKzVariables* GetVariableTable(int16_t scope);
// An empty name or a missing variable or table gives an undefined cell and false.
bool GetVariableValueByName(int16_t scope, ConstStr255Param name, ValueCell* cell);
// Stores the cell unchanged (the variable takes its kind), creating the variable when needed;
// nothing for an empty name.
void SetVariableValueByName(int16_t scope, ConstStr255Param name, const ValueCell* cell);

// The variable lookup hook: the form runtime installs it to resolve the variable names of form
// objects (upper case, without diacritics) of a kind (4 a variable, 13 an array) to a reference,
// 0 when it knows none. The structure open removes it. Null: none installed.
using VariableLookupHook = int32_t (*)(ConstStr255Param name, int16_t kind);
void SetVariableLookupHook(VariableLookupHook hook);
VariableLookupHook GetVariableLookupHook();
