/*
 * Declines every request for query lines, which makes RunQuery skip ExecuteQuery and set its
 * interrupted flag.
 */
#include "access/QueryEditor.h"

void RunQueryEditor(DataFileContext&, QueryDefinition& d) {
    d.fRun = 0;
}

void RunWebQueryForm(DataFileContext&, QueryDefinition& d) {
    d.fRun = 0;
}

bool RunQueryByForm(DataFileContext&, QueryDefinition&, bool) {
    return false;
}

void CollectFormQueryLines(DataFileContext&, QueryDefinition&) {}
