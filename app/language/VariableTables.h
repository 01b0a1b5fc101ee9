// Variables by name in the tables of the scopes. A table is a VKzVariables
// (shell/processes/VKzVariables.h): its records are kept sorted by name, compared in the
// language mode of the sort order, and found by binary search with a one-entry cache that only
// serves byte-identical names. The scopes: 0 the local table of the method the process runs
// (gLocalVariables), 1 the running process's table (made with its process record), 2 the
// application's interprocess table (made with the application globals, released by the quit).
// A context object (a form or a built-in dialog) may keep tables of its own.
//
// Ownership: the stores take over what the cell owns (text, picture, BLOB and array handles)
// without copying it, and do not release the variable's previous value; a read shares the
// variable's handles. A store that fails leaves the table as it was and the cell with its
// caller.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <optional>

#include "shell/processes/VKzVariables.h"
#include "toolbox/core/ValueCell.h"

constexpr int16_t kVariableScopeLocal = 0;
constexpr int16_t kVariableScopeProcess = 1;
constexpr int16_t kVariableScopeInterprocess = 2;

// The records array starts with 8 entries and grows to the next multiple of 64 above the count.
constexpr int32_t kVariableFirstCapacity = 8;
constexpr int32_t kVariableCapacityStep = 64;

// The process variable that receives the error handed to the error method.
constexpr uint8_t kErrorVariable[] = "\x05"
                                     "ERROR";

// The bytes of a record that holds the cell: the record's head and exactly the payload that
// copying the cell (CopyValueCell) writes.
int32_t VariableRecordSize(const ValueCell& cell);

// The variable's record, or null.
Handle FindVariable(VKzVariables& table, ConstStr255Param name);
// A copy of the value that shares its handles, with the flag byte cleared; an undefined cell and
// false when there is no such variable or the name is empty. Each output may be null: the
// declared-type bit, the mark bit, the change stamp.
bool GetTableVariableValue(VKzVariables& table, ConstStr255Param name, ValueCell* out);
bool GetTableVariableValue(VKzVariables& table, ConstStr255Param name, ValueCell* out,
                           uint8_t* declared, uint8_t* mark, int32_t* stamp);
// Stores the cell (its handles taken over, the previous value not released). Without a cell
// only the mark and the stamp change. The stamp becomes the given one; without one it rises
// when the mark changed, with force, or when the value changed. False when the record could
// not be resized (after the language alert 54; the record as it was).
bool StoreVariableValue(Handle record, const ValueCell* cell, bool force);
bool StoreVariableValue(Handle record, const ValueCell* cell, bool force, std::optional<bool> mark,
                        std::optional<int32_t> stamp);
// Finds or creates the variable, then stores the cell with force. False without memory, after
// the language alert 53 or 54; the table stays as it was.
bool FindOrCreateVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell);
bool FindOrCreateVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell,
                          std::optional<bool> mark, std::optional<int32_t> stamp);
// Stores a copy of the cell converted into the variable's current kind. A value the kind does
// not take replaces the variable (which takes the new kind) unless the variable's type is
// declared: then nothing changes and the answer is false. A new variable gets a copy of the
// cell. The cell stays its caller's.
bool AssignVariable(VKzVariables& table, ConstStr255Param name, const ValueCell* cell, bool convert,
                    bool force, std::optional<bool> mark = std::nullopt,
                    std::optional<int32_t> stamp = std::nullopt);
// Removes the variable (its value released, its record disposed); false when there is none.
bool DeleteVariable(VKzVariables& table, ConstStr255Param name);
// Sets the declared-type bit of the variable (the declaration commands); false without it.
bool MarkVariableDeclared(VKzVariables& table, ConstStr255Param name);
// The variable's change stamp (0 without it).
int32_t GetVariableStamp(VKzVariables& table, ConstStr255Param name);

// A form or dialog context that names variable tables. The context's own table of a scope, or
// null when the context uses those of the process that owns it.
class IVariableContext {
public:
    virtual VKzVariables* OwnVariableTable(int16_t scope) = 0;
    // The scheduler slot of the process that owns the context.
    virtual int16_t OwnerFiberSlot() = 0;

protected:
    ~IVariableContext() = default;
};

// The table of the scope for the running process, or null.
VKzVariables* GetVariableTable(int16_t scope);
// The table of the scope for the context: its own, else that of the process that owns it (the
// local table only when that process runs). Without a context: GetVariableTable(scope).
VKzVariables* GetVariableTable(IVariableContext* context, int16_t scope);

// Reads the variable: an undefined cell, 0 outputs and false for an empty name, a missing
// variable or a scope without a table. Outputs may be null. While the database runs compiled,
// process and interprocess variables are asked of the compiled code first (CompiledMode.h),
// with the block of the context's process (or the running one's), unless the context keeps the
// scope's table of its own; a variable it handles is the answer (declared: 1). The stores below
// ask it the same way.
bool GetVariable(IVariableContext* context, int16_t scope, ConstStr255Param name, ValueCell* out,
                 uint8_t* declared = nullptr, uint8_t* mark = nullptr, int32_t* stamp = nullptr);
// Stores the cell unchanged (the variable takes its kind), creating the variable when needed.
bool SetVariable(IVariableContext* context, int16_t scope, ConstStr255Param name,
                 const ValueCell* cell, std::optional<bool> mark = std::nullopt,
                 std::optional<int32_t> stamp = std::nullopt);
// The converting store of AssignVariable in the scope's table.
bool AssignVariableInScope(IVariableContext* context, int16_t scope, ConstStr255Param name,
                           const ValueCell* cell, bool convert, bool force,
                           std::optional<bool> mark = std::nullopt,
                           std::optional<int32_t> stamp = std::nullopt);

// GetVariable without a context; the declared bit goes to gLastVariableDeclared (an empty name
// clears it). An empty name or a missing variable or table gives an undefined cell and false.
bool GetVariableValueByName(int16_t scope, ConstStr255Param name, ValueCell* cell);
// SetVariable without a context; nothing for an empty name.
void SetVariableValueByName(int16_t scope, ConstStr255Param name, const ValueCell* cell);

// The record of the live variable whose value cell starts at the address, looked up in the
// running process's local, process and interprocess tables; null for any other address (a
// stale, forged or foreign one), which is never read.
Handle FindVariableRecordOfCell(const void* cell);
// A copy of the record's value that shares its handles (the flag byte cleared).
void ReadVariableRecord(Handle record, ValueCell* out);

// The cell receives the long in its numeric kind: a long stays long, an 8-byte integer takes
// the long's value, anything else (a time too) becomes a real (its old value released).
void LongToValue(ValueCell& cell, int32_t value);
// The variable of the scope receives the value in its numeric kind: a long stays long, an
// 8-byte integer takes the value, anything else (a missing variable too) becomes a real, its old
// value released.
void StoreLongKeepingKind(int16_t scope, ConstStr255Param name, int32_t value);
// The process variable "ERROR" receives the code that way.
void SetErrorVariable(int32_t code);
// The process variables "FLDdelimit" and "RECdelimit" receive the character codes.
void SetDelimiterVariables(uint8_t fieldDelimiter, uint8_t recordDelimiter);

// Compiled variable references in a cell of kind 5 (undefined): the flag byte says what the
// payload holds. While the database runs compiled, process and interprocess variables live in
// the compiled code's two variable areas, and a name whose first character code is below 10 is
// such a reference: the code (1 or 7) and the 32-bit offset (host order) that follows it.
constexpr uint8_t kCompiledRefName = 0;         // a length-byte name of at most 31 characters
constexpr uint8_t kCompiledRefInterprocess = 1; // an offset into the interprocess area
constexpr uint8_t kCompiledRefPointer = 3;      // the 32-bit reference of the variable's storage
constexpr uint8_t kCompiledRefProcess = 7;      // an offset into the running process's area
// The 5-character name of an offset reference: the code and the offset.
constexpr int32_t kCompiledRefNameLength = 5;

// The cell that stands for the variable the name token names. Interpreted, and for a name whose
// first character code is neither above 7 nor 1 or 7, the name itself (cut at 31 characters).
// Compiled: a plain name is looked up by the compiled code (the lookup to write when
// `forWrite`) and an offset reference is taken relative to its area; both give a pointer cell.
// An offset that does not fall inside its area, an area that is missing, a name the compiled
// code does not know or storage outside the arena give an undefined cell (flag 0, no payload)
// and false: no address is ever formed outside the areas. `interprocess` resolves a plain name
// as the interprocess variable of that name (asked with the interprocess prefix in front).
bool ResolveCompiledVariable(ConstStr255Param name, ValueCell* out, bool forWrite,
                             bool interprocess = false);
// The storage the compiled code answers for a plain name, asked with the request
// (kCompiledRequestFindVariable or kCompiledRequestFindVariableToWrite) and the name upper-cased
// without diacritics: its 32-bit reference, 0 when it knows no such variable or none is
// installed.
uint32_t AskCompiledVariableStorage(ConstStr255Param name, int16_t request);
// Compiled: turns a pointer cell back into the offset form, relative to the interprocess area
// (flag 1) when the loaded reference's scope is interprocess, else to the process area (flag 7).
// False, the cell unchanged, when not compiled, for any other cell, or when the storage lies
// outside that area.
bool UnresolveCompiledVariable(ValueCell* cell);

// The variable lookup hook: the form runtime installs it to resolve the variable names of form
// objects (upper case, without diacritics) of a kind (4 a variable, 13 an array) to a reference,
// 0 when it knows none. The structure open removes it. Null: none installed.
using VariableLookupHook = int32_t (*)(ConstStr255Param name, int16_t kind);
void SetVariableLookupHook(VariableLookupHook hook);
VariableLookupHook GetVariableLookupHook();
