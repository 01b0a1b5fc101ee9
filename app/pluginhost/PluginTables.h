// The plug-in host's tables: the plug-in table, the external routine table and the module
// table, empty until a loader fills them (tests fill them too). They are installed into the
// language (language/PluginTables.h), which resolves plug-in routines over them.
//
// Plug-ins are numbered from 1, routines from 1, modules from 0. Routine k of plug-in i is entry
// base + k of the routine table, where base is the number of routines of the plug-ins before
// it; each routine entry names its plug-in.
//
// PluginEntry is the host's record of a plug-in, in memory only; the data slot and the entry
// point are pointer-sized (a plug-in keeps a handle in its data slot). It is not packed: the
// data slot's address goes to the plug-in with every call and must be aligned.
// PluginInitBlock is the hand-shake block of messages -1 and -200, in the host's byte order:
//   0  host version stamp (32)       4  size of the block: 24 on a 64-bit build (32)
//   8  the constant 2 (32)          12  the callback, pointer-sized (null when not given)
//   12 + pointer  the API level the plug-in writes back (32; only its low 16 bits are read)
// A module of the newer generation (it exports KazenPackex) gets PluginInitBlockNewer: the same
// block with its size word 32 on a 64-bit build (24), followed by
//   16 + pointer  the callback that serves UnicodeEngineBlock, pointer-sized
#pragma once

#include <kzmac/MacTypes.h>

#include <KzPluginAPI.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "language/PluginTables.h"

// The size of an external routine entry: the routine's name first, then its plug-in.
constexpr int32_t kExternalRoutineEntrySize = 76;
constexpr int32_t kExternalRoutineNameMax = 63;
constexpr int32_t kPluginNameMax = 31;

// The host version stamp of the hand-shake; its low 16 bits are the version plug-ins compare.
constexpr uint32_t kHostVersionStamp = 0xF0030807;
constexpr int32_t kPluginInitConstant = 2;

// A module's entry point: selector, the pointer-sized argument (parameter array, hand-shake
// block or number), the plug-in's data slot and the call's result cell.
typedef void (*PluginEntryProc)(int32_t selector, void* argument, intptr_t* data, intptr_t* result);

// Code kinds: 0 an old code resource, never called; 1 native code (a module).
constexpr int32_t kPluginCodeKindOld = 0;
constexpr int32_t kPluginCodeKindNative = 1;

struct PluginEntry {
    uint8_t fName[32]; // length-byte, at most 31 characters
    int16_t fPluginId;
    int16_t fCommandResourceId;
    int16_t fCodeLockCount;
    int16_t fRoutineBase;
    int32_t fAccessGroup; // 0: no restriction
    intptr_t fDataSlot;   // the plug-in's own
    uint8_t fUsable;      // 0 once it answered 1022 to its init message
    uint8_t fEnabled;
    int32_t fCodeKind;
    uint8_t fInitialised; // set by its first phase message
    int16_t fBundle;      // nonzero: a loaded module whose entry point is called
    PluginEntryProc fEntryPoint;
    int16_t fResourceFile; // -1: none
    int32_t fSignature;
    uint8_t fLevel600;
    uint8_t fLevel650;
    uint8_t fLevel660;
    int16_t fTransitionVectorCallback; // never given a callback: no glue is made
    uint8_t fAlternateRefusal;
    int16_t fModuleKey;       // the language's module key, -1 none
    uint8_t fNewerGeneration; // the module exports KazenPackex: it gets the newer hand-shake
};
// The fields keep their declared widths and order; the data slot and the entry point are
// pointer-sized and aligned.
static_assert(offsetof(PluginEntry, fPluginId) == 32 &&
                  offsetof(PluginEntry, fCommandResourceId) == 34 &&
                  offsetof(PluginEntry, fCodeLockCount) == 36 &&
                  offsetof(PluginEntry, fRoutineBase) == 38 &&
                  offsetof(PluginEntry, fAccessGroup) == 40 &&
                  offsetof(PluginEntry, fDataSlot) % alignof(intptr_t) == 0,
              "PluginEntry's fields");
static_assert(sizeof(PluginEntry::fDataSlot) == sizeof(void*) &&
                  sizeof(PluginEntry::fEntryPoint) == sizeof(void*),
              "PluginEntry's pointer-sized fields");

// The plug-in table: the PluginEntry records numbered from 1, and their count. The records
// stay where they are while plug-ins are added (a deque), so that a data slot handed to a
// running call stays valid.
struct PluginTable {
    std::deque<PluginEntry> entries;
    int16_t Count() const { return static_cast<int16_t>(entries.size()); }
};

#pragma pack(push, 2)
struct PluginInitBlock {
    uint32_t fStamp;
    int32_t fSize;
    int32_t fConstant;
    EngineProcPtr fCallback;
    int32_t fApiLevel;
};
#pragma pack(pop)
static_assert(sizeof(PluginInitBlock) == 16 + sizeof(void*), "PluginInitBlock size");
static_assert(offsetof(PluginInitBlock, fCallback) == 12, "the callback's offset");

#pragma pack(push, 2)
struct PluginInitBlockNewer {
    PluginInitBlock fBlock;
    UnicodeEngineProcPtr fUnicodeCallback;
};
#pragma pack(pop)
static_assert(sizeof(PluginInitBlockNewer) == 16 + 2 * sizeof(void*), "PluginInitBlockNewer size");
static_assert(offsetof(PluginInitBlockNewer, fUnicodeCallback) == 16 + sizeof(void*),
              "the Unicode callback's offset");

// A cleared entry: enabled, usable, no resource file, no module key.
PluginEntry MakePluginEntry(ConstStr255Param name, int16_t pluginId);

// Appends a plug-in; answers its number (0 when the table is full).
int16_t AddPlugin(const PluginEntry& entry);
// Appends a plug-in known only by the language's view of it (its identifier, module key and
// routine base), otherwise as MakePluginEntry makes it.
int16_t AddPluginEntry(const PluginTableEntry& entry);
// Entry n (1-based), null for any other number. The pointer holds until the table changes.
PluginEntry* GetPluginEntry(int16_t plugin);
int16_t CountPluginEntries();
// Appends a routine of plug-in `plugin` (its name cut to 63 characters); answers its number
// (0 when the table is full).
int16_t AddExternalRoutine(ConstStr255Param name, int16_t plugin);
int16_t CountExternalRoutines();
// A routine's declared result type and parameter types, as its plug-in describes them.
void SetExternalRoutineSignature(int16_t routine, uint8_t resultType,
                                 const std::vector<uint8_t>& parameterTypes);
// False for a routine without one.
bool GetExternalRoutineSignature(int16_t routine, uint8_t* resultType,
                                 std::vector<uint8_t>* parameterTypes);
// The routine's name (at most 63 characters); false for a number outside the table.
bool GetExternalRoutineName(int16_t routine, Str255 name);
// The plug-in of routine entry n; false for a number outside the table.
bool GetExternalRoutinePlugin(int16_t routine, int16_t* plugin);
// Appends a module with its key; answers its number (-1 when the table is full).
int16_t AddPluginModule(int16_t key);
int16_t CountPluginModules();
// False for a number outside the module table.
bool GetPluginModuleKey(int16_t module, int16_t* key);
// Empties the three tables.
void ClearPluginTables();
bool PluginTablesAreEmpty();

// Installs the tables into the language with the host's routine calls, and takes them out
// again (emptied). Defined with the routine calls (RoutineCalls.cpp), whose call they install.
void InstallPluginTables();
void RemovePluginTables();
