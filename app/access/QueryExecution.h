// Query execution: RunQuery takes a query's lines from its caller (or from the editor or the
// query-by-form window, access/QueryEditor.h), runs them and hands them back for the next
// opening of the editor; ExecuteQuery makes the start set (all records or the current
// selection), runs the index part (access/QueryIndexPart.h) and, when lines remain, scans the
// candidates against them (access/QueryLines.h); the result goes to the table's current
// selection, a named set, a named selection or, as a count, to a field or a variable, by the
// process's query settings (access/AccessServices.h), which RunQuery clears at its end.
//
// The scans: inside a transaction or with lock, records in number order (the plain scan);
// otherwise, when every remaining line can be read from stored images, records read in file
// order by a SequentialRecordReader and tested on their images, loaded only when an image cannot
// tell (the image scan); else records with cached images first, then by number, each loaded (the
// cursor scan). Found records of a selection destination are appended as they are found.
//
// The maximum number of records (0: none): a scan stops at that many matches; a query all by
// index keeps the lowest record numbers, and keeps temporary records of a transaction only while
// the maximum leaves room for them. Inside a transaction the temporary records found follow the
// others in the selection, whether the index part or a scan found them.
//
// Before running, every line's value is converted once to its field's type (a number to another
// number type when it fits, alpha to text and back); a value that does not convert leaves its
// line without a test (it matches nothing), and every boolean line's value becomes 0 or 1.
#pragma once

#include <cstdint>

#include "access/QueryLines.h"

// Progress window kinds of the query.
constexpr int16_t kProgressKindQuery = 21;
constexpr int16_t kProgressKindQueryScan = 7;
// The table value (of the three a table state copies from the table list) that is the table's
// query-in-selection threshold: a query in a selection of s of the table's n records uses no
// index when 100000 x s / n is at most this.
constexpr int32_t kQueryThresholdValue = 2;
// Record number of a transaction's first temporary record.
constexpr int32_t kQueryTemporaryBase = 18000000;
// Ticks a query with lock waits between two looks at a record another process holds.
constexpr uint32_t kQueryLockRetryTicks = 2;
// The progress text of that wait: item 10 of this list, then the holder's process number.
constexpr int16_t kQueryLockWaitList = 171;
constexpr int16_t kQueryLockWaitItem = 10;

// Runs one query of table t. lines, paths and count are the caller's (a count of 1 or more:
// the lines to run; 0 or less: none, the editor or the form makes them; a negative count hands
// the lines of the previous query to the editor). Afterwards they hold the lines (count negated,
// kept for the next opening), or none (0) with discardLines.
void RunQuery(DataFileContext& db, int16_t t, bool byForm, Handle* lines, Handle* paths,
              int16_t* count, bool discardLines, bool newWindow);

// Runs the lines of a definition whose run flag is set.
void ExecuteQuery(DataFileContext& db, QueryDefinition& d);

// Tests the candidates of the run's result set against the lines after the index part: into the
// result sets with into, else to the destination.
void ScanQueryCandidates(QueryRun& run, bool into, bool lock);

// 0 for a line on the main table, 1 for one on a table the main table reaches through an
// automatic many-to-one relation, 2 through an automatic one-to-many relation; mask is the scan's
// 32-byte table mask (changed as the relation says).
int16_t RelationKindOfLine(QueryRun& run, int16_t t, int16_t f, uint8_t* mask);

// Converts every line's value to its field's type, once, and makes every boolean value 0 or 1.
void ConvertQueryLineValues(DataFileContext& db, QueryDefinition& d);
