// The scope of a variable taken from its name's prefix. A name stored with the scope code 10
// ("not yet decided") is parsed: a first character 215 (the lozenge in the Mac character set,
// U+25CA in a UTF-16 name) or a first pair "<>" makes it an interprocess variable (2), a first
// "$" a local one (0), each prefix removed; any other name, the empty one too, is a process
// variable (1) and stays whole. With any other code the name is copied unchanged and the code
// answered.
#pragma once

#include <cstdint>

class VString;

// The code that asks for the name's prefix to decide.
constexpr int32_t kScopeFromName = 10;

// Length-byte names into a field of outSize bytes (a grid reference holds 32), cut to the
// field's outSize - 1 characters; out may be name. Null names give an empty out; no field
// (null out or outSize below 1) is left alone.
int32_t ParseVariableScope(uint8_t* out, int32_t outSize, const uint8_t* name, int32_t code);
// UTF-16 names, kept whole: a field that holds fewer characters cuts them itself; out may be
// name.
int32_t ParseVariableScope(VString& out, const VString& name, int32_t code);
