// Variables named by reference: name, scope, element index and second index, as built-in
// commands, expression evaluation and the plug-in callback name them. A reference loads the
// process's variable reference state (gVariableRefState) and reads or writes the variable
// tables (language/VariableTables.h) or one element of an array variable
// (language/ArrayElements.h).
//
// An element of a variable that is not an array names another variable: the element index is
// appended to the name ("total" element 3 is "total3"), or, with the strict option, error 52 is
// raised as well. The indexable kinds are the arrays 13 to 22, 26, 31 and 32, and a BLOB (30),
// indexed as its bytes.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

struct VariableRef {
    Str31 name = {0};     // at most 31 characters
    int32_t element = -1; // -1: the whole variable
    int32_t second = -1;  // -1, or the element within a row of a two-dimensional array
    uint8_t scope = 1;    // 0 local, 1 process, 2 interprocess
    int32_t frame = 0;    // the local frame of the parsed parameter
};

// A reference of the name (cut at 31 characters), element index and scope; second index -1.
VariableRef MakeVariableRef(ConstStr255Param name, int32_t element, uint8_t scope,
                            int32_t frame = 0);

// Load the reference state from the reference, then read or write through it.
void GetVariableThroughRef(VariableRef& ref, ValueCell* out);
void SetVariableThroughRef(VariableRef& ref, const ValueCell& cell);
// Read through the loaded state: the whole variable (a copy sharing its handles) or a
// duplicate of the element. A missing variable reads undefined.
void GetVariableByRefCore(VariableRef& ref, ValueCell* out, int32_t frame);
// Write through the loaded state: the whole variable takes over what the cell owns; an element
// receives copies (the cell stays the caller's) and the variable's change stamp rises.
void SetVariableByRefCore(VariableRef& ref, const ValueCell& cell, int32_t frame);
// The converting store: the whole variable as AssignVariableInScope stores it, an element when
// the cell converts into the element's kind. Answers whether it converted.
bool AssignThroughRef(VariableRef& ref, const ValueCell& cell, bool convert);
// Each reads the current value, releases it when it is the whole variable or an element that
// is not an array, and writes the new one. A text into an inline string is cut to its capacity
// and stays one; a long into a long stays long, anything else becomes a real.
void SetTextThroughRef(VariableRef& ref, ConstStr255Param text);
void SetLongThroughRef(VariableRef& ref, int32_t value);
void SetBooleanThroughRef(VariableRef& ref, bool value);
void SetDateThroughRef(VariableRef& ref, int16_t day, int16_t month, int16_t year);
// After GetVariableThroughRef: releases the cell when the reference names an element and the
// cell is not an array (an element read is a copy), then marks it undefined.
void ReleaseRefValue(const VariableRef& ref, ValueCell* cell);

// Whether a value of the kind has elements that a reference can index.
bool IsIndexableKind(ValueKind kind);
