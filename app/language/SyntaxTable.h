// The syntax table of the built-in commands: resource "SYNT" 0 (its layout and rules in
// SyntaxTableCheck.h), each command's parameters as a small state machine whose states name the
// kind of parameter expected next.
//
// The table is loaded on first use, from the application's resources, else from the structure's
// resource files, into a locked block of its own that stays for the rest of the run (the
// process-wide entry of LanguageState forgets it between tests). It is checked once, when it is
// loaded: a table that breaks a rule is refused whole, named on standard error with the cause,
// and then, as without the resource, no command has a syntax. Readers of a loaded table need no
// further bounds: every offset, count and state number in it lies inside it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kSyntaxTableType = 0x53594E54; // 'SYNT'
constexpr int16_t kSyntaxTableId = 0;

// Parameter kinds of a state.
constexpr uint8_t kSyntaxKindEnd = 0;
constexpr uint8_t kSyntaxKindLastValue = 10;
constexpr uint8_t kSyntaxKindLastReference = 19;
constexpr uint8_t kSyntaxKindMethodParameter = 16;
constexpr uint8_t kSyntaxKindRestOfLine = 31;

// One state entry, read.
struct SyntaxStateEntry {
    uint8_t kind = 0;
    int16_t mismatch = -1;
    bool skippable = false;
    uint8_t mode = 0;
    bool delimiter = false;
    int16_t nextA = -1;
    int16_t nextB = -1;
};

// A command's block in the loaded table.
struct SyntaxBlock {
    uint8_t* block = nullptr; // the state count, the work word, then the states
    int16_t stateCount = 0;
};

// Loads and checks the table unless that was done; whether a table is there.
bool LoadSyntaxTable();
// The block of the command; false when no table is there, the number is outside 0 to 2065 or
// the command has no block (offset 0).
bool FindSyntaxBlock(int32_t command, SyntaxBlock* out);
// State s (1 to the block's count) of the block.
SyntaxStateEntry SyntaxStateAt(const SyntaxBlock& block, int16_t s);
// The block's work word: how many parses of its command are under way.
void CountSyntaxParse(const SyntaxBlock& block, int16_t delta);

// Whether the last load refused a table that was there.
bool SyntaxTableRefused();
// Forgets the table: the next use loads it again. Whether nothing was loaded since.
void ForgetSyntaxTable();
bool SyntaxTableAtStart();
