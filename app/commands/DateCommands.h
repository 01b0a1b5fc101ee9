// The date commands: the day, month and year of a date (23, 24, 25), its day of the week (114),
// and a date moved by years, months and days (393).
//
// A date is three 16-bit numbers (day, month, year); the null date has all three 0 and passes
// through every command (0, 0, 0, 2, and the null date for 393 unless it gains a month and a
// year). Calendar arithmetic goes through the system's date conversions: the 32-bit ones when
// the settings' date form asks for them, else their long forms.
//
// In 393 the month sum and the day number plus the days are computed in 64 bits, so that no
// count a method gives wraps; the year stays 16-bit, as dates keep it.
#pragma once

#include "commands/CommandCall.h"

// The day of the week of the null date, and what the system's record starts with.
constexpr int16_t kNullDateWeekday = 2;

// 23, 24, 25 and 114, chosen by the call's number; a long result takes the number, any other
// result becomes a real.
void DatePartCommand(CommandCall* call);
// 393: parameter 1 a date, 2 to 4 the years, months and days (numbers read as longs).
void ShiftDateCommand(CommandCall* call);
