// The plug-in host's tables, least form: the plug-in table, the external routine table and the
// module table, empty until plug-ins are loaded (no loader fills them yet; tests do). They are
// installed into the language (language/PluginTables.h), which resolves plug-in routines over
// them.
//
// Plug-ins are numbered from 1, routines from 1, modules from 0. A routine belongs to the plug-in
// whose number it carries; a plug-in's routines follow its base (the number of its first
// routine minus one).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/PluginTables.h"

// The size of an external routine entry: the routine's name first, then its plug-in.
constexpr int32_t kExternalRoutineEntrySize = 76;
constexpr int32_t kExternalRoutineNameMax = 63;

// Appends a plug-in; answers its number (0 when the table is full).
int16_t AddPluginEntry(const PluginTableEntry& entry);
// Appends a routine of plug-in `plugin` (its name cut to 63 characters); answers its number
// (0 when the table is full).
int16_t AddExternalRoutine(ConstStr255Param name, int16_t plugin);
// Appends a module with its key; answers its number (-1 when the table is full).
int16_t AddPluginModule(int16_t key);
// Empties the three tables.
void ClearPluginTables();

void InstallPluginTables();
void RemovePluginTables();
