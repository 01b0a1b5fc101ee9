// The end of a process's database state, apart from the quit so that the event layer and the
// Apple-event process may end their records without depending on the quit (defined with the
// quit, which ends every record the same way).
#pragma once

#include <cstdint>

// Ends the database state of process n (1-based): plug-ins are told, the process's database
// state, documents, handles, table states and token are released and its entry retired. 0, a
// number outside the table and a closed record do nothing.
void CloseProcessRecord(int16_t n);
