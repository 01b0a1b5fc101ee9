// The commands on variables, method parameters and pointers:
//   89  Clear Variable: a variable becomes undefined (what it owned freed), or the process
//       variable a text names is removed;
//   259 the number of parameters of the running method (0 without one);
//   295 the type of a field (as the table definition stores it), a variable or a method
//       parameter (5 for none, and without a running method); an element of an array gives the
//       elements' type, a picture 3;
//   304 a pointer to the variable a text names: "name{12}" names element 12, a leading "<>" an
//       interprocess variable; a malformed element index raises 77 and the pointer names the
//       whole text;
//   308 a pointer to the form object whose method runs (nil outside object methods);
//   315 whether a pointer is nil;
//   635 pairs of variables (destination, source): each destination variable of another process
//       receives the source's value, converted to the destination's kind. A process number is
//       taken positive; 0, a number with no positive form, one past the table or a free process
//       does nothing, and the pairs stop at the first that is not two variables.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

struct PointerBlock;

constexpr int16_t kCommandClearVariable = 89;
constexpr int16_t kCommandParameterCount = 259;
constexpr int16_t kCommandTypeOf = 295;
constexpr int16_t kCommandPointerFromName = 304;
constexpr int16_t kCommandRunningObjectPointer = 308;
constexpr int16_t kCommandIsNilPointer = 315;
constexpr int16_t kCommandSetProcessVariables = 635;

// The runtime error of a malformed element index in a name given to 304.
constexpr int16_t kErrorBadIndexInName = 77;
// What 295 answers for a picture, and for nothing at all.
constexpr int16_t kTypeOfPicture = 3;
constexpr int16_t kTypeOfNothing = 5;

// The call's result becomes a pointer to a new record holding the block (a nil pointer when
// memory runs short); what the result held is released.
void StorePointerResult(const CommandCall* call, const PointerBlock& block);
// The pointer 304 makes of a name (a length-byte string): false when its element index is
// malformed, and the pointer then names the whole text.
bool VariablePointerOfName(const uint8_t* name, PointerBlock* out);

void ClearVariable(CommandCall* call);
void ParameterCount(CommandCall* call);
void TypeOf(CommandCall* call);
void PointerFromName(CommandCall* call);
void RunningObjectPointer(CommandCall* call);
void IsNilPointer(CommandCall* call);
void SetProcessVariables(CommandCall* call);
