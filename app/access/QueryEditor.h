// The query editor ("Search Form"), its web form ("Search On Web") and the query-by-form window,
// which make a query's lines for RunQuery (access/QueryExecution.h). Least form: no dialog or
// form window is shown yet; each answers "not validated" (the run flag stays clear, the window
// counts as cancelled, no line is collected), so that a query without lines runs nothing and
// leaves the OK value at 0.
#pragma once

#include "access/QueryLines.h"

// Shows the editor until the user runs the query or cancels: sets the definition's run flag
// (and, on a run, the process's query-in-selection setting).
void RunQueryEditor(DataFileContext& db, QueryDefinition& d);
// The same with the web form.
void RunWebQueryForm(DataFileContext& db, QueryDefinition& d);
// Runs the query-by-form window of the main table; true when it was validated.
[[nodiscard]] bool RunQueryByForm(DataFileContext& db, QueryDefinition& d, bool newWindow);
// Makes the lines from the values entered in the query-by-form window.
void CollectFormQueryLines(DataFileContext& db, QueryDefinition& d);
