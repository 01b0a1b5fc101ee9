// The plug-in host's tables as the language reads them to resolve plug-in routines. The host
// above installs its tables here (pluginhost/PluginTables.h); until then all three are empty.
//
// - Plug-ins, numbered from 1: each with its identifier (the resource id of the plug-in), a
//   module key, and the base of its routines (the number of its first routine minus one).
// - External routines, numbered from 1: each with its name (a length-byte string) and the
//   number of the plug-in that owns it.
// - Modules, numbered from 0: each with the 16-bit module key its plug-ins carry.
//
// The host tells the language when its routine table changes (ReleaseRoutineNameIndex in
// language/MethodLookup.h), so that no index over an older table is used.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct PluginTableEntry {
    int16_t identifier = 0;
    int16_t moduleKey = -1;
    int16_t routineBase = 0;
};

class ILanguagePluginTables {
public:
    // Defaults: every table is empty and every read answers false.
    virtual int16_t CountPlugins();
    virtual bool GetPlugin(int16_t plugin, PluginTableEntry* out);
    virtual int16_t CountRoutines();
    // Copies the routine's name (at most 255 characters) and its plug-in's number.
    virtual bool GetRoutine(int16_t routine, Str255 name, int16_t* plugin);
    virtual int16_t CountModules();
    virtual bool GetModuleKey(int16_t module, int16_t* key);

protected:
    ~ILanguagePluginTables() = default;
};

// Null puts the empty tables back. The object stays the caller's. Defined with the method
// lookup (MethodLookup.cpp), whose routine name index over the tables they invalidate.
void SetLanguagePluginTables(ILanguagePluginTables* tables);
// Never null.
ILanguagePluginTables& LanguagePluginTables();
