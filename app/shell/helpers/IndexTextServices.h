// The shell's text comparison for the alpha keys of indexes (storage/Indexes.h): entries
// in the database's sort mode, searches by the comparison of names. Installed with the shell's
// state, so that no index is built or searched with the engine's byte comparison.
#pragma once

void InstallIndexTextServices();
void RemoveIndexTextServices();
