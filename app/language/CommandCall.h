// The call of a built-in command from a method line: its parameters are read from the line,
// matched against the command's state machine in the syntax table (SyntaxTable.h), each made a
// parameter record, and the command runs through the dispatcher (LanguageCommands.h).
//
// Parameter records, one per parameter, each in a handle of its own; the dispatcher receives
// the array of their addresses (byte 1 of each record tells the two first forms apart):
//  - a value (kinds 1 to 10): a 260-byte value cell holding the evaluated value, byte 1 0;
//  - a reference (kinds 11 to 19): an 88-byte block holding the ReferenceRecord that
//    ReferenceReading made (kind 9 a variable, 3 a field or table), or for a method parameter
//    the parameter token (kind 13, its number big-endian at 2, negative when computed); byte 1
//    1;
//  - an operator (kinds 20 to 30): the 88-byte operator token (kind 0, its code at 2), byte 1 1;
//  - the rest of the line (kind 31): three slots without handles: the line's handle, the
//    position where the rest begins, and null.
//
// Only the language's commands run from a line: a number outside 1 to 971 (the runtime's
// internal operations from 2049 included, which take value cells of their own) raises error 48
// and runs nothing, as does a command the table gives no block. A command that takes more than
// 127 parameter slots, or whose syntax tries more than 21 kinds at one place, does not run
// (error 59).
#pragma once

#include <cstdint>

#include "language/ExpressionEvaluator.h"

// The language's command numbers.
constexpr int16_t kFirstLanguageCommand = 1;
constexpr int16_t kLastLanguageCommand = 971;

constexpr int32_t kMaxCommandParameters = 127;
constexpr int32_t kMaxKindsTried = 21;
constexpr int32_t kReferenceParameterSize = 88;
// Byte 1 of a parameter record: 0 for a value cell, 1 for the 88-byte records.
constexpr int32_t kParameterFlagAt = 1;

// Runtime errors of the call.
constexpr int16_t kErrorNoParameterList = 1;
constexpr int16_t kErrorDelimiterExpected = 24;
constexpr int16_t kErrorListShouldEnd = 58;
constexpr int16_t kErrorParameterMismatch = 59;

// Reads the parameters, runs the command numbered by gCurrentCommandNumber, frees the
// parameters. The cursor stands after the command token, and after its parameter list once
// done; the result is in *result (which the caller preset). The context becomes the current
// method context after the command.
void CallBuiltinCommand(ValueCell* result, MethodContext* context, LineCursor* cursor);

// Installs the call for the evaluator (CommandCaller.h), and removes it.
void InstallCommandCall();
void RemoveCommandCall();
bool CommandCallInstalled();
