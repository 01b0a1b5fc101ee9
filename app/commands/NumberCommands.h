// The number commands: the integer and decimal parts (8, 9), rounding and truncation to a number
// of places (94, 95), the remainder (98), the absolute value (99), the six standard functions
// (17 to 22) and the tolerance of real comparisons (623).
//
// Binary artefacts are kept out of the results: the integer and decimal parts and the quotient of
// the remainder are taken from the number's decimal text, rounding treats a fraction of 0.4999999
// as one half, truncation adds 9e-9 before cutting. The cuts downward switch the processor's
// rounding mode to downward and back (or use floor when the process runs translated, where
// switching the mode is unreliable). Every command here computes with the mode at
// round-to-nearest and leaves it there, however it ends.
//
// Result cells: the caller presets the kind. 8, 9, 94, 95, 98 and 99 keep a long or an 8-byte
// result and make any other a real. A long takes the result rounded to nearest; an 8-byte result
// takes the 64-bit integer of the result (8 its integer part, 98 with three 8-byte cells the
// exact 64-bit remainder), never the real's bytes.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// Whether the application's process runs under processor translation. Set once at start-up
// (the built-in commands' process-wide entry); a native process, as on this build, leaves it
// clear. Tests set it to check that floor gives the same results.
extern bool RunsTranslated;

// The limits and constants of the number commands.
constexpr double kHalfFraction = 0.4999999;         // a scaled fraction at least this rounds away
constexpr double kHalfUpStep = 0.51;                // added before the cut when it does
constexpr double kHalfStep = 0.5;                   // added before the cut otherwise
constexpr double kTruncationSlack = 9e-9;           // added before truncation's cut
constexpr double kTextIntegerLimit = 1e13;          // 8 takes positive reals below this from text
constexpr double kTextFractionLimit = 1e18;         // 9 and 98 take reals below this from text
constexpr double kNearlyWhole = 0.9999999999999991; // a fraction above this is a whole step
constexpr double kFractionNoise = 8.881784197001252e-16; // 2^-50: smaller fractions are 0
constexpr double kMaxRealTolerance = 0.001;              // 623 accepts 0 to this

// 8, 9, 94, 95, 98 and 99, chosen by the call's number.
void NumberPartCommand(CommandCall* call);
// 17 to 22: sine, cosine, tangent, arc tangent, exponential, natural logarithm of a real.
void NumberFunctionCommand(CommandCall* call);
// 623: a number from 0 to 0.001 becomes the tolerance of real comparisons (gRealEpsilon), and
// compiled code is told of it; any other number is ignored.
void SetRealToleranceCommand(CommandCall* call);
