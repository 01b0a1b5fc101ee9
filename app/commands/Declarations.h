// The declaration commands: each gives its variables and method parameters one type, converting
// the value they hold (or creating the variable with the type's empty value), and marks a
// variable it converts or creates as declared, so that a later value it cannot take leaves it
// as it is (language/VariableTables.h).
//
//   282, 283, 352 long     284 text      285 real       286 picture    293 fixed string
//   301 pointer            305 boolean   306 time       307 date       354 8-byte number
//   604 BLOB
//
// 293 takes the length first. A variable or $N whose value already has the type (for a fixed
// string, the declared length as its capacity too) is left as it is, and a variable so left is
// not marked. ${n} stands for $n and every parameter after it: each of those cells whose type
// differs is converted, capacities not compared. A $N past the method's parameters, a method
// without parameter cells, or a scope without a variable table is passed over silently; no
// runtime error is raised.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"
#include "toolbox/core/ValueCell.h"

constexpr int16_t kCommandDeclareFixedString = 293;

// The longest fixed string a declaration makes.
constexpr int16_t kFixedStringMaxLength = 255;

// The type that command number declares; undefined for a number that declares none.
ValueKind DeclaredTypeOf(int16_t command);

// The value of the declared type (and, for fixed strings, length) made from the current value,
// which stays the caller's. Numbers convert (an 8-byte number keeps the value of a long and
// takes the whole part of a real); a fixed string becomes a text of its characters and a text a
// fixed string of its first characters; every other value gives the type's empty value (0, the
// null date, false, a nil picture, BLOB or pointer, an empty text or string). A text or pointer
// that memory cannot hold comes out empty (length 0, no handle) or nil.
void ConvertForDeclaration(const ValueCell& current, ValueKind type, int16_t length,
                           ValueCell* made);

// Every declaration command.
void DeclareVariables(CommandCall* call);
