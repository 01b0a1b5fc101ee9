// The array declarations: 218 to 224, 279 and 280 make an array variable of one element type
// (or resize the one it holds), and with a second size an array of arrays whose rows all have
// that size.
//
//   218 fixed-width strings: string length, array variable, size [, second size]
//   219 reals, 220 integers, 221 longs, 222 texts, 223 booleans, 224 dates, 279 pictures,
//   280 pointers: array variable, size [, second size]
//
// A size n gives elements 0 to n. Declaring again with the same type (and for fixed-width
// strings the same element size) keeps elements 0 to the smaller count, clears the new ones and
// frees what the dropped ones own (texts, pictures, rows); another type starts a cleared array,
// its current element 0. A negative size, or a negative second size, changes nothing.
//
// Memory: the block sizes are computed in 64 bits; a block past the memory manager's limit, or
// one that cannot be had, shows the system error alert 62 and leaves the variable as it was.
// While compiled methods run a variable of another type is not retyped: runtime error 61. When
// a row of an array of arrays cannot be made the whole array is freed and the variable is left
// undefined.
//
// The parameter helpers below are shared by the array element, copy and sort commands.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"
#include "language/VariableRefs.h"
#include "toolbox/core/ValueCell.h"

// What ResizeArrayCell works with: the variable the cell is read from and written to, or none
// when the cell is worked on alone (a row of an array of arrays), and the block size it
// computed for the asked count.
struct ArrayResizeContext {
    VariableRef* variable = nullptr;
    int64_t blockSize = 0;
};

// Gives the array n elements (0 to n) of the type, elementSize bytes each (one bit for booleans,
// the width for fixed-width strings). With a variable the cell is read from it first and, when
// something changed, written back. False when nothing changed (a negative n, memory, error 61).
bool ResizeArrayCell(ValueCell& cell, int32_t n, int32_t elementSize, ValueKind type,
                     ArrayResizeContext& context);

// 218 to 224, 279 and 280.
void DeclareArrayCommand(CommandCall* call);

// Writes the fresh array value (a new one: its own blocks) to the variable, whose value `old`
// was read through it. The old value is freed only once the variable holds the fresh one, and
// `old` then becomes it; when the store fails the fresh value is freed and false answered. For a
// variable that names an element, which takes copies of its own, both cells are freed.
bool StoreReplacingValue(VariableRef& variable, ValueCell& old, ValueCell& fresh);

// Parameter n (1-based) of the call as a value cell; null when it is missing or is a reference.
const ValueCell* ArrayCommandValue(const CommandCall* call, int16_t n);
// Parameter n as a long (ValueToLong), 0 when it is no value.
int32_t ArrayCommandLong(const CommandCall* call, int16_t n);
// Parameter n as the reference of the variable it names (its element index, scope and frame,
// no second index); false when it names no variable.
bool ArrayCommandVariable(const CommandCall* call, int16_t n, VariableRef* out);
// Whether parameter n is an operator, and its code.
bool ArrayCommandOperator(const CommandCall* call, int16_t n, uint8_t* code);
