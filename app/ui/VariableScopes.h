// The scope of a variable taken from its name's prefix. A name stored with the scope code 10
// ("not yet decided") is parsed: a first character 215 (the lozenge in the Mac character set,
// U+25CA in a UTF-16 name) or a first pair "<>" makes it an interprocess variable (2), a first
// "$" a local one (0), each prefix removed; any other name, the empty one too, is a process
// variable (1) and stays whole. With any other code the name is copied unchanged and the code
// answered. The names keep their length: a field that holds fewer characters cuts them itself.
#pragma once

#include <cstdint>

class VString;

// The code that asks for the name's prefix to decide.
constexpr int32_t kScopeFromName = 10;

// The prefix rule on a name's first two characters (length: its character count; mark: the
// interprocess character of the name's character set). Answers the scope, and in *drop how many
// characters the prefix takes.
int32_t ScopeOfNamePrefix(uint32_t first, uint32_t second, int32_t length, uint32_t mark,
                          int32_t* drop);

// Length-byte names; out may be name. Null names give an empty out.
int32_t ParseVariableScope(uint8_t* out, const uint8_t* name, int32_t code);
// UTF-16 names; out may be name.
int32_t ParseVariableScope(VString& out, const VString& name, int32_t code);
