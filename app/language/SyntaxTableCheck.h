// The rules of the "SYNT" 0 resource, the built-in commands' syntax, checked on its bytes. The
// application checks the table once when it loads it, and the syntax listing's compiler
// (tools/syntaxtable) checks what it writes with the same function, so that a table the
// compiler accepts is one the application loads.
//
// The layout (all numbers big-endian):
//   0     one int32 offset per command number 0 to 2065: where the command's block starts,
//         counted from the resource's start; 0 for a command without a block
//   then  the blocks. A block: int16 N (the number of states), an int16 work word, then N
//         states of 12 bytes: kind (byte), a byte not read, mismatch state (int16), skippable
//         (byte), mode (byte), delimiter required (byte), a byte not read, next state A
//         (int16), next state B (int16)
//
// The rules: every block lies within the resource, after the offset table, with N from 0 up;
// kinds are 0 to 31 and modes 0 to 3; every state reference is -1 or 1 to N; following the
// mismatch states from any state never comes back to a state already passed.
//
// Nothing here depends on the rest of the application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t kSyntaxLastCommand = 2065;
constexpr int32_t kSyntaxOffsetTableSize = 4 * (kSyntaxLastCommand + 1);
constexpr int32_t kSyntaxStateSize = 12;
constexpr int32_t kSyntaxBlockHeaderSize = 4;
constexpr int32_t kSyntaxLastKind = 31;
constexpr int32_t kSyntaxLastMode = 3;

// Offsets inside a state entry.
constexpr int32_t kSyntaxStateKindAt = 0;
constexpr int32_t kSyntaxStateMismatchAt = 2;
constexpr int32_t kSyntaxStateSkippableAt = 4;
constexpr int32_t kSyntaxStateModeAt = 5;
constexpr int32_t kSyntaxStateDelimiterAt = 6;
constexpr int32_t kSyntaxStateNextAAt = 8;
constexpr int32_t kSyntaxStateNextBAt = 10;

// The first rule a table breaks: the command, the state (from 1; 0 when the fault is the
// command's block or its mismatch chain; command -1 for the table as a whole) and why.
struct SyntaxTableFault {
    int32_t command = -1;
    int32_t state = 0;
    std::string reason;
};

// Whether the table's bytes keep every rule above; *fault (may be null) names the first broken.
bool CheckSyntaxTable(const uint8_t* bytes, size_t size, SyntaxTableFault* fault);
