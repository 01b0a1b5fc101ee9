// The process records as database access sees them (access/AccessServices.h): each process's
// security token, its propagation to the processes of the kinds that take it, and the
// structure-open flag.
#pragma once

class taskuser;

// Puts these in place for database access; a second call changes nothing.
void InstallAccessProcessServices();
// Puts database access's defaults back when these are the ones installed.
void RemoveAccessProcessServices();

// The cache process and the index builder act for the first process's user: when a record of
// either kind has no token, it gets the first process's (retained). Other kinds are left alone.
void GiveFirstProcessToken(taskuser* record);
