// The index part of a query: the leading lines that B-tree indexes resolve, each as one range
// search into record sets (storage/Indexes.h), combined into the run's result
// set by the lines' operators. The records left in the result set are the candidates that the scan
// tests against the other lines (access/QueryExecution.h).
//
// A line is indexable when index use is on, the line has a test (access/QueryLines.h, L1 to L3),
// its field is of a keyed type (alpha, real, date, boolean, integer, long integer, time, 64-bit
// integer), indexed through a valid index that is not being built, on the main table; an alpha
// line's wildcards must stand where a key walk can honour them (a pattern the search key cannot
// hold whole is not indexable). A subtable line with comparison 2 or 8 is not indexable: the index
// answers "no sub-record equals", the record test "some sub-record differs".
//
// Bounds: each side of a range is the line's value itself, strict comparisons through the
// search's exclusive flags; an open high side is no bound at all, an open low side an undefined
// value, which lies below every key. Two range lines on one field (not of sub-records) joined by
// AND become one search, when the first of them is joined by none or AND (the merge changes
// nothing of the left-to-right reading then).
//
// With all operators none or AND, the indexable lines move in front; the order reached stays in
// the definition's lines (the caller's handle, changed in place).
#pragma once

#include <cstdint>

#include "access/QueryLines.h"

// Whether line j (0-based) of the run's definition is indexable.
bool QueryLineIndexable(QueryRun& run, int32_t j, bool indexUseDisabled);

// Fills the run's index part count and all-by-index flag and leaves in the result sets the
// records that satisfy the index part. A damaged free record chain leaves -10503 as the engine
// error (the records walked before the damage are cleared).
void RunIndexPart(QueryRun& run, bool indexUseDisabled);
