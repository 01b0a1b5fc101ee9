// A table of language variables: the local variables of a method run, a process's own
// variables, the interprocess ones (made with the application globals, released by the quit),
// or those of a built-in dialog. The shell makes, shares and releases the process and
// interprocess tables; the language finds, creates and stores their variables
// (language/VariableTables.h), and shows its alert when memory for them runs short.
//
// Records: a handle of 4-byte references, one relocatable block (a VariableRecord) per
// variable, sorted by name; none until the first variable is made. A record holds, packed to 2
// bytes, the length-byte name in 32 bytes (at most 31 characters), a flag byte (bit 7 the
// caller's mark, bit 5 the declared type), a signed 32-bit change stamp and the variable's value
// cell, cut to the payload of its kind.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

constexpr int32_t kVariableNameSize = 32;
constexpr int32_t kVariableFlagsOffset = 32;
constexpr int32_t kVariableStampOffset = 34;
constexpr int32_t kVariableCellOffset = 38;
constexpr uint8_t kVariableMarkBit = 0x80;
constexpr uint8_t kVariableDeclaredBit = 0x20;

class VKzVariables : public IRefCountable {
public:
    VKzVariables() = default;
    // Every variable's value is released (through the language), every record and the records
    // array disposed.
    ~VKzVariables() override;

    Handle fRecords = nullptr;
    int32_t fCount = 0;
    int32_t fCachedPosition = 0; // 1-based; 0 none
    Str255 fCachedName = {0};
};
