// The plug-in host's tables as the language reads them to resolve plug-in routines. The host
// above installs its tables here (pluginhost/PluginTables.h); until then all three are empty.
//
// - Plug-ins, numbered from 1: each with its identifier (the resource id of the plug-in), a
//   module key, the base of its routines (the number of its first routine minus one), its name
//   and the access group it caches.
// - External routines, numbered from 1: each with its name (a length-byte string) and the
//   number of the plug-in that owns it.
// - Modules, numbered from 0: each with the 16-bit module key its plug-ins carry.
// - Routine signatures: a routine's result type (0: none) and its parameter types, as its
//   plug-in's description declares them.
//
// The host tells the language when its routine table changes (ReleaseRoutineNameIndex in
// language/MethodLookup.h), so that no index over an older table is used.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The most parameters a routine declares.
constexpr int32_t kRoutineParametersMax = 32;

struct RoutineSignature {
    uint8_t resultType = 0;
    int16_t parameterCount = 0;
    uint8_t parameterTypes[kRoutineParametersMax] = {0};
};

struct PluginTableEntry {
    int16_t identifier = 0;
    int16_t moduleKey = -1;
    int16_t routineBase = 0;
};

// The plug-in access resource of a structure: 'grac' with the plug-in id as its id, a big-endian
// long. A stored i > 0 names the group 15000 + i of the first list, -i the group -(15000 + i) of
// the second; 0, a missing resource or one shorter than a long is no restriction.
constexpr uint32_t kPluginAccessType = 0x67726163; // 'grac'

class ILanguagePluginTables {
public:
    // Defaults: every table is empty and every read answers false.
    virtual int16_t CountPlugins();
    virtual bool GetPlugin(int16_t plugin, PluginTableEntry* out);
    // The plug-in's name (a length-byte string, at most 31 characters); false for none.
    virtual bool GetPluginName(int16_t plugin, Str255 name);
    // The plug-in's cached access group, from the value its 'grac' resource now stores
    // (i: group 15000 + i, -i: group -(15000 + i), 0: none). The default keeps nothing.
    virtual void SetPluginAccessValue(int16_t plugin, int32_t stored);
    virtual int16_t CountRoutines();
    // Copies the routine's name (at most 255 characters) and its plug-in's number.
    virtual bool GetRoutine(int16_t routine, Str255 name, int16_t* plugin);
    virtual int16_t CountModules();
    virtual bool GetModuleKey(int16_t module, int16_t* key);
    // The routine's declared types; false for a routine without a description.
    virtual bool GetRoutineSignature(int16_t routine, RoutineSignature* out);
    // Runs the routine with the addresses of its parameter blocks (one per declared parameter,
    // in the layouts the language's routine calls give) and the pointer-sized result slot. The
    // blocks of types 10 and 15 hold 260-byte value cells: the host hands each across in the
    // plug-in's layout and puts back, in the cell, what the routine left, owned by the cell.
    // Handles the routine leaves in blocks 5, 9 and 16 and in the result slot of types 9 and
    // 16 (and in the text buffer a type-5 result slot points to) are kept only when they are
    // live handles of the memory manager; any other becomes null. The default runs nothing.
    virtual void CallRoutine(int16_t routine, void** blocks, int16_t count, intptr_t* result);

protected:
    ~ILanguagePluginTables() = default;
};

// Null puts the empty tables back. The object stays the caller's. Defined with the method
// lookup (MethodLookup.cpp), whose routine name index over the tables they invalidate.
void SetLanguagePluginTables(ILanguagePluginTables* tables);
// Never null.
ILanguagePluginTables& LanguagePluginTables();
