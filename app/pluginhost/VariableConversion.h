// Value cells and the variables exchanged with plug-ins. The two share their kinds and payload
// offsets, but a cell keeps its handles as 4-byte references where a variable has pointer-sized
// handles, and the elements of arrays of arrays (kind 13), texts (18) and pictures (19) hold
// handles too: such an array crosses with a new elements handle in the other side's layout,
// owned by the result (for kind 13 each row of kind 18 or 19 gets its own as well). Every other
// handle is shared, the texts and pictures the elements name included.
//
// A variable comes from a plug-in: its handles count only when they are live handles of the
// memory manager (else none), and sizes and counts are held to them. A picture handle under 6
// bytes (no trailer) is empty; an array count beyond its elements handle is cut to what the
// handle holds; a string array whose element width is below 2 has no elements.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/ValueCell.h"

// 0, or memFullErr when an elements handle cannot be made (the result is then undefined, kind
// 5, and owns nothing).
OSErr CellToVariable(const ValueCell& cell, PA_Variable& variable);
OSErr VariableToCell(const PA_Variable& variable, ValueCell& cell);

// Frees the elements handles a conversion made for kinds 13, 18 and 19 (and the rows' of kind
// 13), never the shared ones; the array is left empty with no elements handle.
void DisposeConvertedElements(PA_Variable& variable);
void DisposeConvertedElements(ValueCell& cell);

// Frees what a plug-in's variable holds, by the rules above (only live handles are freed, the
// elements handles of kinds 13, 18 and 19 too), and leaves it undefined (kind 5). memFullErr,
// with the variable unchanged, when the conversion that walks it cannot be made. A newer
// plug-in's kind 33 or 34 frees the Unistrings the host made and a kind-34 elements handle.
OSErr DisposeVariable(PA_Variable& variable);

// Pointer values and the pointer blocks exchanged with plug-ins. A host whose version word (low
// 16 bits of the stamp) is 0x0800 or lower exchanges 38-byte blocks that end after fIndice (no
// fTag); later hosts 42-byte blocks. A block read from a plug-in is held to its fields' ranges:
// a variable name of at most 31 characters, 0 to 5 subtables; fClass and fScope are kept as
// given (fClass 0 a table or field, anything else a variable).

// The pointer's block in a new handle of the version's block size, owned by the caller; null
// when memory runs out.
Handle PointerToBlockHandle(const VPointer& pointer, int32_t hostVersion);
// The block in a handle that a plug-in gave: false (and `pointer` cleared) unless it is a live
// handle of the memory manager holding at least the version's block size. A short block gives
// fTag 0; bytes past the version's block size are not read.
bool BlockHandleToPointer(PA_Handle block, int32_t hostVersion, VKzPointer& pointer);

// The pointer as a variable of kind 23 with a new block handle (owned by the variable's
// receiver); memFullErr, with an undefined variable, when the handle cannot be made.
OSErr PointerToVariable(const VPointer& pointer, int32_t hostVersion, PA_Variable& variable);
// A variable of kind 23 whose block handle holds a block (as BlockHandleToPointer); false for
// any other variable.
bool VariableToPointer(const PA_Variable& variable, int32_t hostVersion, VKzPointer& pointer);

// The variable parameters of plug-in routines: a cell named by reference crosses as a variable,
// with its reals in the plug-in's layout for a routine's type-10 parameter (a real as a 10-byte
// extended real in place, a real array's elements, and those of each real row of an array of
// arrays, in a new handle of extended reals, owned by the call) and in the host's own for type
// 15. A conversion that fails leaves the variable undefined and answers false; the cell is then
// the caller's to keep as it was (a failed crossing must not cost the variable its value). Back:
// the cell receives what the routine left, as VariableToCell reads it; a type-10 real array's
// extended elements, and each real row's, go back into the cell's own handle of doubles (of that
// row; a row the cell had not gets a new one) and the routine's handle is freed. The cell's
// elements handles of kinds 13, 18 and 19, which the crossing replaced, are freed; when the
// routine's variable cannot be read back for memory, the cell keeps them and its value.
bool CellToRoutineVariable(const ValueCell& cell, bool extendedReals, PA_Variable& variable);
void RoutineVariableToCell(PA_Variable& variable, bool extendedReals, ValueCell& cell);

// The same for a routine of the newer generation, where a text, string field or string (kinds
// 2, 0, 24) crosses as kind 33: a PA_Unistring the host makes (NewerHostObjects) from the Mac-set
// characters. Back, a kind-33 variable whose Unistring the host made gives the cell its
// characters in the cell's own kind (a string field cut to 81 characters, a string to its
// declared size, a text to 32767 in the cell's own handle); any other Unistring leaves the cell
// as it was. A sound text or string array (kinds 18, 21) crosses as kind 34, a new elements
// handle of such Unistrings; back, the cell receives a new array of its kind from the
// Unistrings the host made (a string array keeps its width and cuts to it), its old elements
// freed. `sent` is the variable as it crossed: every Unistring of the two that the host made is
// freed, and the elements handle made for the crossing; no other handle is.
bool CellToUnicodeRoutineVariable(const ValueCell& cell, bool extendedReals, PA_Variable& variable);
void UnicodeRoutineVariableToCell(PA_Variable& variable, const PA_Variable& sent,
                                  bool extendedReals, ValueCell& cell);

// Variables read and written by a newer plug-in through the host's variable services. A text,
// string field or string cell becomes kind 33 and a sound text or string array kind 34, with
// Unistrings (and an elements handle) the host makes for the plug-in; true when the cell was of
// such a kind (the variable is undefined when memory ran out), false for any other cell, which
// the caller converts as for the older generation.
bool CellToNewerVariable(const ValueCell& cell, PA_Variable& variable);
// Kind 33 or 34.
bool IsNewerTextVariable(const PA_Variable& variable);
// A kind-33 or kind-34 variable the plug-in hands over as a new cell of its own handles: a text
// takes the kind of `existing` when that is a text, string field or string (a string its declared
// size), else it is a text; an array takes the kind of an existing text or string array (a string
// array its width), else it is a text array. Unistrings the host did not make read as empty. When
// taken over, the variable's Unistrings and elements handle are freed (it is left undefined);
// false, with an undefined cell, when memory runs out.
bool NewerVariableToCell(PA_Variable& variable, const ValueCell* existing, ValueCell& cell,
                         bool takeOver = true);
