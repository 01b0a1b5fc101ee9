// A table of language variables: the local variables of a method run, a process's own
// variables, the interprocess ones (made with the application globals, released by the quit),
// or those of a built-in dialog. The shell makes, shares and releases the process and
// interprocess tables; the language finds, creates and stores their variables
// (language/VariableTables.h), and shows its alert when memory for them runs short.
//
// Records: a handle of 4-byte references, one relocatable block (a VariableRecord) per
// variable, sorted by name in the language's order; none until the first variable is made. A
// record holds, packed to 2 bytes, the length-byte name in 32 bytes (at most 31 characters), a
// flag byte (bit 7 the caller's mark, bit 5 the declared type), a signed 32-bit change stamp
// and the variable's value cell, cut to the payload of its kind: the block holds the record
// only up to the end of that payload, so the cell is copied in and out by its offset.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "toolbox/core/VObject.h"
#include "toolbox/core/ValueCell.h"

constexpr int32_t kVariableNameSize = 32;
constexpr uint8_t kVariableMarkBit = 0x80;
constexpr uint8_t kVariableDeclaredBit = 0x20;

#pragma pack(push, 2)
struct VariableRecord {
    uint8_t name[kVariableNameSize];
    uint8_t flags;
    uint8_t pad;
    int32_t stamp;
    ValueCell value;
};
#pragma pack(pop)
static_assert(offsetof(VariableRecord, flags) == 32 && offsetof(VariableRecord, stamp) == 34 &&
                  offsetof(VariableRecord, value) == 38,
              "VariableRecord's fields");
static_assert(sizeof(VariableRecord) == 38 + sizeof(ValueCell), "VariableRecord's size");
constexpr int32_t kVariableFlagsOffset = int32_t(offsetof(VariableRecord, flags));
constexpr int32_t kVariableStampOffset = int32_t(offsetof(VariableRecord, stamp));
constexpr int32_t kVariableCellOffset = int32_t(offsetof(VariableRecord, value));

class VKzVariables : public IRefCountable {
public:
    VKzVariables() = default;
    // Every variable's value is released (through the language), every record and the records
    // array disposed.
    ~VKzVariables() override;

    // The 1-based position of the variable of that name (found), else the position where it
    // would be inserted; the names compare in the language's order. A name found is cached.
    int32_t FindPosition(ConstStr255Param name, bool* found);
    // The record at a 1-based position within the count, or null.
    Handle RecordAt(int32_t position) const;
    // The records the array holds within the count.
    int32_t CountWithin() const;

    Handle fRecords = nullptr;
    int32_t fCount = 0;
    int32_t fCachedPosition = 0; // 1-based; 0 none
    Str255 fCachedName = {0};
};
