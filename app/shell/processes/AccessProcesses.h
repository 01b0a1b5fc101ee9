// The process records as database access sees them (access/AccessServices.h): each process's
// security token, its propagation to the processes of the kinds that take it, and the
// structure-open flag (the process records give a new cache process or index builder the first
// process's token themselves).
#pragma once

// Puts these in place for database access; a second call changes nothing.
void InstallAccessProcessServices();
// Puts database access's defaults back when these are the ones installed.
void RemoveAccessProcessServices();
