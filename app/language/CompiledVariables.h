// The compiled variable table: the names and storage of the variables that compiled code lays
// out, which the variable operations look up first while the database runs compiled
// (ICompiledVariables' defaults, language/CompiledMode.h), and the compiled code's stop request.
// Everything answers not found while interpreted, which is always the case but in tests.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <optional>

#include "toolbox/core/ValueCell.h"

// The compiled code's variable table. It stands at the start of the interprocess area, whose
// interprocess variables follow it in the same block; the process variables live in each
// process's compiled-variable block (gCompiledVariableBlock, the same layout and size for every
// process). Host order, 2-byte packing:
//   0  4  count of process variables
//   4  4  handle of their entries
//   8  4  count of interprocess variables
//  12  4  handle of their entries
// Each entry (CompiledVariableEntry) holds a length-byte name of at most 31 characters, upper
// case and without diacritics, and the offset of the variable's storage from its area's start.
// Both entry arrays are sorted by CompareCompiledName. A count is held to the entries its handle
// holds.
//
// A variable's storage is a value cell in place. Unless the cell's flag byte is 3, a 6-byte
// header precedes it: a byte whose bit 7 is the variable's marker, a byte not used, and the
// 32-bit change counter.
#pragma pack(push, 2)
struct CompiledVariableEntry {
    uint8_t name[32];
    int32_t offset;
    uint8_t reserved[4];
};
struct CompiledVariableTable {
    int32_t processCount;
    KzRef32<Handle> processEntries;
    int32_t interprocessCount;
    KzRef32<Handle> interprocessEntries;
};
#pragma pack(pop)
static_assert(sizeof(CompiledVariableEntry) == 40 && sizeof(CompiledVariableTable) == 16,
              "compiled variable table");
constexpr int32_t kCompiledHeaderSize = 6;
constexpr uint8_t kCompiledNoHeaderFlag = 3;
constexpr uint8_t kCompiledMarkerBit = 0x80;
// Byte 20 of a process's compiled-variable block asks its compiled code to stop.
constexpr int32_t kCompiledStopRequestAt = 20;
// Asks what an array of strings left undefined keeps in its cell (a 32-bit answer in
// gCompiledCodeData).
constexpr int16_t kCompiledRequestUndefinedStringArray = 14;

// Where a compiled variable's value cell lies, and the bytes of its area before and from it.
struct CompiledStorage {
    uint8_t* cell = nullptr;
    int32_t before = 0;
    int32_t room = 0;
};

// The storage of the variable of the scope (1 process, 2 interprocess), or none (cell null):
// none while interpreted, for an empty name, a name the table does not hold, and a scope
// other than 1 and 2. A 5-character name whose first character is 1 or 7 is an offset into the
// interprocess area or into `block` (the process's compiled-variable block; none without one);
// an offset outside its area is none, and so is an entry's. A first character of 3 would be an
// absolute address: such a name is never followed (were compiled mode ever enabled, such names
// would map through a registry of the storage handed out). Any other name is looked up upper case
// and without diacritics. `block` serves scope 1; scope 2's offsets of 7 go into the running
// process's.
CompiledStorage FindCompiledVariable(int16_t scope, ConstStr255Param name, void* block);
// 0 when the name equals the entry's, 1 when it comes before it, -1 after (bytes compared as
// unsigned values, a name that begins another coming first).
int32_t CompareCompiledName(ConstStr255Param name, const CompiledVariableEntry& entry);
// Stores into the variable's storage: the marker and the counter when given (without a counter
// the counter grows by 1 when the marker changed, when `countAlways` and a value is given, or
// when the value given differs from the stored one), then the value: an undefined value turns
// an array variable undefined remembering its array type (nothing for other variables); a
// value of the stored type, or where either type is an array, is copied in; any other pair
// stores nothing. A payload that would not fit the area is not stored.
void StoreCompiledValue(const CompiledStorage& storage, const ValueCell* value, bool countAlways,
                        std::optional<bool> mark, std::optional<int32_t> stamp);
// Asks the compiled code of process n to stop: byte 20 of its compiled-variable block becomes
// 1, when compiled, n names a process record in use and its block is there.
void RequestCompiledProcessStop(int16_t n);
