// Name lookups of project methods and plug-in routines, and the application's own method list.
//
// Project method list (the open structure's 'TPKz' 0, dbfiles/TableDefinitions.h): 44-byte
// big-endian records, the method number being the 1-based position:
//   0  32  the name, a length-byte string of at most 31 characters (a longer length byte is
//          read as 31)
//  32   2  the id of the method's 'CCKz' resource
//  40   2  the access group (0 everybody)
//
// Method name indexes: two blocks of 16-bit 0-based positions into the project method list,
// sorted by name (CompareNameStrings): one over every method, one over the methods of the
// current module (those the module manager lets the language use). They stand for the list and
// count set by SetProjectMethodList; any other list or count is scanned. When either block
// cannot be had, both are dropped and every lookup scans.
//
// Routine name index: a block of 16-bit 0-based positions into the host's external routine
// table (language/PluginTables.h) of the routines whose name is neither empty nor begins with
// the at sign, sorted by name; built by the first lookup by name, released when the host's
// tables change and when the language closes.
//
// Encoded routine references (the name of a plug-in routine token, language/TokenFormat.h): the
// plug-in's identifier and the routine's index in the plug-in, and in the 7-byte form a module
// number (-1 none): the plug-in is then the last one with the identifier and the key of that
// module (-1 when the number names no module). Any other name is a routine's name.
//
// Application method list: 40-byte records made from the application's 'TPKz' 0, sorted by name
// (CompareNameStrings, the comparison its binary search makes):
//   0  32  the name
//  32   2  the 'CCKz' id
//  34   2  the line count (0 until the lines are loaded)
//  36   4  the lines block (32-bit reference, 0 until loaded)
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int32_t kProjectMethodGroupOffset = 40;
constexpr int32_t kProjectMethodNameMax = 31;
// FindPluginEntry's module key that matches every key.
constexpr int16_t kAnyModuleKey = -2;
constexpr int32_t kApplicationMethodRecordSize = 40;
constexpr int32_t kApplicationMethodIdOffset = 32;
constexpr int32_t kApplicationMethodLineCountOffset = 34;
constexpr int32_t kApplicationMethodLinesOffset = 36;

// The project method list of the open structure and its count; the indexes are dropped (null:
// no structure). The list stays the structure's.
void SetProjectMethodList(Handle methods, int16_t count);
Handle ProjectMethodList();
int16_t ProjectMethodCount();

// Drops both method name indexes; with build, makes and sorts them again over the project
// method list.
void BuildMethodNameIndex(bool build);
// Whether the indexes are there (false after a drop or a failed build).
bool HasMethodNameIndex();
// The method number (1-based) of the first method named `name` (compared with
// CompareNameStrings), 0 when none; allModules false keeps only the current module's methods.
// A count beyond what the list holds is held to it.
int16_t FindProjectMethodByName(Handle list, int16_t count, ConstStr255Param name, bool allModules);
// The number of the first method with that 'CCKz' id, 0 when none.
int16_t FindProjectMethodByResourceId(Handle list, int16_t count, int16_t resourceId);
// Method `method`'s 'CCKz' id, 0 for a number outside 1 to the count (held to the list).
int16_t ProjectMethodResourceId(Handle list, int16_t count, int16_t method);
// Method `method`'s access group (0 everybody), 0 for a number outside 1 to the count.
int16_t ProjectMethodGroup(Handle list, int16_t count, int16_t method);
// Method `method`'s name (at most 31 characters), empty for a number outside 1 to the count.
void GetProjectMethodName(Handle list, int16_t count, int16_t method, Str255 name);

// The last plug-in with the identifier and the module key (any key for kAnyModuleKey), 0 when
// none; FindPluginById on the identifier alone.
int16_t FindPluginEntry(int16_t identifier, int16_t moduleKey);
int16_t FindPluginById(int16_t identifier);
// The routine number of a routine token's name, encoded or plain, 0 when no routine answers to
// it. With upperCase the table's names are upper-cased before they are compared.
int16_t ResolveExternalRoutine(ConstStr255Param name, bool upperCase);
void ReleaseRoutineNameIndex();
// Puts the lookups above in place for the tokenizers and detokenizers
// (language/LanguageNames.h): a project method by name among those the current module may use,
// a routine token's payload, and a routine's name, plug-in identifier and index in its plug-in.
void InstallMethodNameLookups();
// Whether the routine name index is there (it is built by the first lookup by name).
bool HasRoutineNameIndex();
// Whether no project method list is set and no index is built.
bool MethodListAtStart();

// Turns a method resource ('CCKz') into its lines (an array of 4-byte references to the line
// handles) and its stored line count; installed by the form definitions, which own the method
// resource's format. Until then no lines are loaded.
using MethodResourceParser = Handle (*)(Handle resource, int16_t* lineCount);
void SetMethodResourceParser(MethodResourceParser parser);

// The application's own methods from 'TPKz' 0 of the resource chain, sorted; none when the
// resource is missing or memory runs short.
Handle LoadApplicationMethodList();
// Frees every loaded method's lines (each line and the array) and the list.
void DisposeApplicationMethodList(Handle list);
// The built-in dialogs' method list: the application method list of the resource chain current
// at the first call (a dialog's own resources then), kept with the lines it loads until
// ForgetDialogMethodList, which the language's modules call when they close. None when it
// cannot be loaded (asked again on the next call).
Handle DialogMethodList();
void ForgetDialogMethodList();
// The lines of the application method named `name`, loaded from its 'CCKz' resource the first
// time and kept in the list; out the line count and the 'CCKz' id (0 and 0 when no method has
// the name). None when there is no such method or its lines cannot be loaded.
Handle FindApplicationMethod(Handle list, ConstStr255Param name, int16_t* lineCount,
                             int16_t* resourceNumber);
