// The plug-in callback's operation that copies the values of fields of a range of the current
// selection into array variables, one element per record, over the database access layer's
// selection-to-arrays walk (access/SelectionToArrays.h).
#pragma once

#include "commands/CommandCall.h"

// A pair whose field lies in a subtable or is a subtable field.
constexpr int16_t kErrSubtableFieldPair = 2;

// Slots 1 and 2: the first and last positions (1-based numbers); then pairs of a field
// reference and a variable (parameter records, language/ParameterAccess.h). The range runs from
// first - 1 to last - 1 of the walk's table's selection (empty when last is below first). A
// pair with a subtable field raises runtime error 2 and nothing is copied; a pair that cannot
// be registered (no field, no variable, memory) stops likewise. The current records of the
// pairs' tables are parked and come back as they were, edits included. Without the right to
// read the table, -9991 is shown and no variable changes.
void SelectionRangeToVariables(CommandCall* call);
