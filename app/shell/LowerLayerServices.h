// What the shell installs for the layers below it: the process records as database access
// sees them (each process's security token, the structure-open flag) and the memory calls of
// the database files' value streams.
#pragma once

class VSecurityToken;
class taskuser;

void InstallLowerLayerServices();
void RemoveLowerLayerServices();

// The cache process and the index builder act for the first process's user: when a record of
// either kind has no token, it gets the first process's (retained). Other kinds are left alone.
void GiveFirstProcessToken(taskuser* record);

// kShellServices of the process-wide table: the two calls above.
void RegisterLowerLayerServices();
