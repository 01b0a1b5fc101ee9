// The statistics of a numeric field: sum (1), average (2), maximum (3), minimum (4), standard
// deviation (26), variance (27) and sum of squares (28). The field is parameter 1, a field
// reference.
//
// A reference through a subtable field runs over the sub-records of the current record of that
// subtable, in chain order: 1 to 4 take real, integer, long, time and 8-byte fields, 26 to 28
// real, integer and long ones; any other type raises 3 and writes nothing. Over no sub-record the
// sum and average are 0, the maximum -1e50 and the minimum 1e50; 26 and 27 over fewer than two
// give not a number (26 and 27 are the sample's standard deviation and variance).
//
// 1 to 4 also take a field of a table and then run over the running process's current selection
// of it, transaction records included, the current record's value taken from its buffer. A field
// with a usable index (not being built) walks the index when the selection holds more than 1 %
// of the table's records; otherwise each selected record is read. Both give 0 over an empty
// selection. A table form of 26 to 28, another kind of parameter, table 0, field 0 or a
// field that is not numeric give nothing and raise nothing.
//
// Result cells: an undefined cell becomes a real, or a time (the result rounded) for a time
// field; a time cell takes the rounded result and a real cell the result; any other kind keeps
// its value. 26 to 28 always make the result a real.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The starting points of the maximum and the minimum over sub-records.
constexpr double kNoMaximum = -1e50;
constexpr double kNoMinimum = 1e50;
// The share of a table's records a selection must pass for the index route.
constexpr double kIndexRouteShare = 0.01;

// 1 to 4, chosen by the call's number.
void FieldAggregateCommand(CommandCall* call);
// 26 to 28, chosen by the call's number.
void FieldSpreadCommand(CommandCall* call);
