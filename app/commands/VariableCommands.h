// The commands on variables, pointers, declarations and whole arrays, for the command table.
#pragma once

#include "commands/ArraySearchSort.h"
#include "commands/Declarations.h"
#include "commands/VariablePointers.h"
