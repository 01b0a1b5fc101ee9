// The shell's part of the structure open (dbfiles/StructureOpen.h): the splash window, the
// tool bar's busy mark, the cursor, the database cache, the plug-in folder names, the per-table
// process states, the scheduler settings and interface fonts of the structure, the command-name
// tables, the structure's palette, and the cache process; with it the
// designer password of a command-line compaction for the access layer's login.
#pragma once

void InstallShellStructureOpen();
void RemoveShellStructureOpen();
