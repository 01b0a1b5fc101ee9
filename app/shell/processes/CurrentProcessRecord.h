// The running process's record as a pointer only, for the code that saves and restores it with
// the other per-process globals without reading the record (defined with the process records).
#pragma once

class taskuser;

// The running process's record (null: none), switched by the scheduler.
extern taskuser* gCurrentProcessRecord;
