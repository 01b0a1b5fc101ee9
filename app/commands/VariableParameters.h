// The parameter records that the commands on variables, declarations and whole arrays read: a
// value cell (its flag byte 0), an operator written as a symbol, or a reference record naming a
// variable, a field or a method parameter (language/ParameterAccess.h reads the last).
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"
#include "commands/TextCells.h"
#include "language/VariableRefs.h"
#include "toolbox/core/ValueCell.h"

// Parameter n (1-based) of the call as its record's bytes; null past the count.
const uint8_t* ParameterRecordAt(const CommandCall* call, int16_t n);
// The value cell of parameter n is the commands' ValueParameter (commands/TextCells.h).
// The operator code (language/TokenFormat.h) of parameter n when it is an operator symbol, else
// 0.
uint8_t OperatorParameterAt(const CommandCall* call, int16_t n);
// The reference of parameter n when it names a variable (with its element index); false for
// any other parameter.
bool VariableParameterAt(const CommandCall* call, int16_t n, VariableRef* ref);
// A number parameter as a long: a long or time as it is, a real rounded in the current rounding
// mode, an 8-byte number's value held to 32 bits; 0 for other kinds.
int32_t LongOfNumber(const ValueCell& cell);
// The number into the call's result cell: a long result stays a long, any other becomes a real.
void StoreNumberResult(const CommandCall* call, int32_t value);
