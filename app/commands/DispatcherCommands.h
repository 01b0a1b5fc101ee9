// The short commands that the dispatcher carries out itself: the clock, small tests and
// conversions of a value, flags of the running process and of the running form, and thin
// wrappers around one call of another subsystem. None raises a runtime error of its own; a
// command missing what it acts on (a form context, a process, a window) does nothing.
//
// Results: a number goes into a long result cell as a long and makes any other cell a real; a
// boolean makes the cell a boolean of 0 or 1; a text keeps an inline string cell and makes any
// other a text.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The tick setting of a number of seconds: 60 per second, a negative number counting as 0,
// held to what 32 bits hold.
int32_t TickSettingOfSeconds(int32_t seconds);

// The implementation of every command number it knows (the command table registers it for
// them); any other number does nothing.
void DispatcherCommand(CommandCall* call);
