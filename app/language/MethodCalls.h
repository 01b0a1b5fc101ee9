// Calls of project methods and plug-in routines from method lines, inside an expression (the
// call gives a value) or as a statement. The evaluator reaches them through this header alone;
// they are defined with the calls (ProjectMethodCalls.cpp, ExternalRoutineCalls.cpp), which read
// their parameters through it.
//
// A project method (name token, kind 11) is found by name in the structure's method list (in a
// built-in dialog's context, among the dialogs' methods) and runs with its parameters in cells 1
// to n of a new handle of 260-byte cells; cell 0, undefined at the start, is its result ($0). A
// method restricted to a group runs only for a member.
//
// A plug-in routine (routine token, kind 22) names a routine of the host's external routine
// table (language/PluginTables.h); its declared types say how each parameter is read from the
// line and handed to the routine, and what comes back.
//
// Each parameter gets a block of its type's layout (host order; handles pointer-sized):
//   1  2 bytes   16-bit integer: a real rounded, a long's low 16 bits, an 8-byte number's low
//                16 bits, a boolean's byte, else 0                    back as a long
//   2  4 bytes   32-bit integer: a real rounded to nearest (even), a long or time as it is, an
//                8-byte number's low 32 bits, else 0                  back as a long
//   3  10 bytes  a double in the first 8 bytes (from a real, long, time or 8-byte number, else
//                0), read back as a double                            back as a real
//   4  256       a length-byte string: a text's first 255 characters  back as a text
//   5  PA_Text   a text's length and its own handle (an inline string becomes one; else length
//                0 and a new empty handle)                            back as a text taking it
//   6  PA_Date   a date, else zeros                                   back as a date
//   9  handle    a picture's handle, else null                        back as a picture
//   10, 15       a 260-byte cell of the variable the parameter names (undefined for anything
//                else); the host hands it across as a variable        written back into it
//   11  42       a pointer's record, else an empty pointer (element -1) back as a pointer
//   12  8        an 8-byte number; a real converted; a long or time keeps its value
//   13  10       a real as a 10-byte extended real                    back as a real
//   14  8        a real as a double                                   back as a real
//   16  handle   a BLOB's handle, else null                           back as a BLOB
//   17  4        a time's seconds, else 0                             back as a time
// Codes 7, 8, 0 and any above 17 have no block: a routine that declares one raises 21 and is
// not called. A parameter written as a plain variable (a variable token followed by ";" or
// ")") receives the block's value afterwards, converted into the variable's kind; an expression
// is written nowhere. The handles a parameter's value held move into its block and the value
// made afterwards owns what the routine left there.
//
// The result slot is pointer-sized: types 1 presets 1; 2, 9, 16 and 17 preset 2; 3, 4, 5, 6,
// 12, 13 and 14 hold the address of a buffer of the result's layout (3 and 14 a double, 13 an
// extended real, 5 a PA_Text of length 0 and no handle). Types 1 and 2 give a real of the
// slot's signed 32-bit value, 17 a time, 9 and 16 a picture or BLOB of the slot's handle (a
// slot still holding 2 has none), the others the value their buffer holds.
#pragma once

#include <cstdint>

#include <kzmac/MacTypes.h>

#include "language/TokenFormat.h"
#include "toolbox/core/ValueCell.h"

struct LineCursor;
struct PointerBlock;

constexpr int16_t kErrorUnknownRoutine = 21;
constexpr int16_t kErrorRoutineResultInStatement = 38;
constexpr int16_t kErrorRoutineWithoutResult = 40;
constexpr int16_t kErrorUnknownMethod = 44;
// The alert of a method the current user may not run: message 63 with this code.
constexpr int16_t kAlertMethodRefused = 63;
constexpr int16_t kErrorMethodRefused = -9991;

// Calls the project method of the name (at most 31 characters): the result cell becomes
// undefined, then receives $0. With "(" after the name token the parameters are evaluated one
// after the other while each ends at ";". The cursor stands after the parameters. An unknown
// name raises 44; a method of a group the current user is not in shows the alert and does not
// run. Inside a built-in dialog's context (the process's application-resources mode) the method
// is looked for in the dialogs' method list (DialogMethodList, whose lines stay loaded), then as
// a named 'CCKz' resource of the current resource files, and groups do not apply. A method
// whose 'CCKz' id is 0 is not called.
void CallProjectMethod(ConstStr255Param name, ValueCell* result, LineCursor* cursor);
// While compiled code runs (its callback installed), a pointer value a method receives as a
// parameter and that names a variable by a plain name takes the compiled code's encoded form of
// it: length 5, the byte 3 and the 32-bit reference (host order) of the storage the compiled
// code answers for the name (asked with request 13 for an interprocess variable, 4 otherwise).
// A name already in that form, a pointer to a table or field, a name the compiled code does not
// know and any other value stay as they are. Nothing here follows an encoded name.
void ConvertPointerForCompiledCode(ValueCell& value);
// The same conversion on a pointer block itself (its name cut to 31 characters first).
void ConvertPointerBlockForCompiledCode(PointerBlock& block);

// The routine as an operand of an expression: the cursor stands after the routine token; the
// result cell (not released first; the caller's to release) receives the routine's value, or
// becomes undefined when nothing runs. Without "(" after the token every parameter receives its
// type's empty value.
void CallExternalRoutine(const MethodToken& token, ValueCell* result, LineCursor* cursor);
// The routine as a statement: a routine with a result raises 38 and does not run. The token
// after the routine is always taken as the list's "(", and every parameter is read from the line,
// also after the list ended.
void CallExternalRoutineStatement(const MethodToken& token, LineCursor* cursor);
