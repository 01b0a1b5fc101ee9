// The language's calls of plug-in routines, over the host's tables: a routine's signature as
// its description declares it (the codes 18, 19 and 20 read as 13, 10 and 1), and the call with
// the language's parameter blocks (language/PluginTables.h gives what each block holds).
//
// The blocks of types 10 and 15 hold value cells; they cross as variables (VariableConversion)
// and come back into the cells. What the routine hands back as a handle (the text handle of a
// type-5 block, the handle of a type-9 or type-16 block, a type-9 or type-16 result, the text
// handle of the buffer a type-5 result slot points to) counts only when it is a live handle of
// the memory manager: a forged or freed one becomes null and is never followed. A type-5 text
// length is held to its handle's size.
//
// A routine of a module of the newer generation receives each string (4) and text (5) block,
// and a string or text result slot, as the address of a PA_Unistring the host makes for the
// call (HostUnistrings); after the call what the Unistring then holds, when the host made it,
// goes back into the block in the Mac set (a string at most 255 characters, a text at most
// 32767), and every Unistring of the call is freed.
#pragma once

#include <cstdint>

#include "language/PluginTables.h"

bool GetRoutineSignature(int16_t routine, RoutineSignature* out);
// Runs routine entry `routine` with the blocks (count held to the declared parameters) and the
// result slot, through CallPluginCommand.
void CallRoutineWithBlocks(int16_t routine, void** blocks, int16_t count, intptr_t* result);
