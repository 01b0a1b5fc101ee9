// The database access layer's login and rights as the database files ask for them
// (dbfiles/DbFilesServices.h, IDbFilesSecurity): the security provider of the structure being
// opened, its password tables, the login of the first process and the release of its token;
// with them the access options an open structure sets (IDbFilesAccess).
#pragma once

void InstallDbFilesSecurity();
void RemoveDbFilesSecurity();
