// The pseudo resource calls: how the rest of the system reaches structure files, in the manner
// of the classic resource calls (open, create, make current, get by type and id, add, mark
// changed, remove, lock, release, update, close).
//
// Every call leaves its outcome in gPseudoLastError, the per-process last error that the
// scheduler saves and restores on every switch (the current file is process-wide and is not
// saved). Three ways of finding the file a call works on:
//   - the chain: from the current file to the older files (a file opened after the current one
//     is not searched);
//   - the current file only: -4 when there is none (-3 for PseudoCount1Resources and
//     PseudoUnique1ID);
//   - the registry, by handle (from the most recently made object; companion files and files
//     outside the chain are found too), or by file number (-4 when none; 0 is never found).
// A call on a missing file, handle or resource changes nothing else.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResRegistry.h"

class VPtrArray;
class VWordArray;

// The last pseudo resource error, gPseudoLastError, is PseudoResRegistry.h's.
// The reference number of the open structure's resource map in the platform's resource chain
// (its companion resource file), or -1 when no structure is open; the structure opener sets it.
extern int16_t gStructureResFile;

// Files.
[[nodiscard]] int16_t PseudoCreateResFile(const FSSpec* spec, OSType creator, OSType fileType);
// The same, where no file is only: the file is made exclusively, and one that exists (whatever
// it is) is left untouched, answering 0 with -48.
[[nodiscard]] int16_t PseudoCreateNewResFile(const FSSpec* spec, OSType creator, OSType fileType);
[[nodiscard]] int16_t PseudoOpenResFile(const FSSpec* spec, bool readOnly);
// Opens the file for writing on a copy of it (CPseudoResFile::WriteThroughCopy): what is written
// reaches the file at PseudoCloseResFile(ref, true) in one step, whose error is then the last
// error; every other end leaves the file as it was.
[[nodiscard]] int16_t PseudoOpenResFileToReplace(const FSSpec* spec);
// -1 when the path gives no FSSpec, with the path's error as the last error.
[[nodiscard]] int16_t PseudoOpenResFileByPath(const char* path);
void PseudoCloseResFile(int16_t fileRef, bool update);
[[nodiscard]] bool PseudoUpdateResFile(int16_t fileRef);
[[nodiscard]] bool PseudoWriteChangedData(int16_t fileRef);
void PseudoUseResFile(int16_t fileRef);
int16_t PseudoCurResFile();
CPseudoResFile* PseudoFindResFile(int16_t fileRef);
void PseudoSetStructureFile(CPseudoResFile* file);
bool PseudoIsNativeResFile(int16_t fileRef);
// Answers the previous setting.
bool PseudoSetResLoad(bool on);

// Resources.
Handle PseudoGetResource(ResType type, int16_t id, bool withHidden);
Handle PseudoGet1Resource(ResType type, int16_t id);
Handle PseudoGet1IndResource(ResType type, int16_t index, bool flag);
Handle PseudoGetResourceHandle(ResType type, int16_t id);
int32_t PseudoGetResourceSize(ResType type, int16_t id);
void PseudoAddResource(Handle data, ResType type, int16_t id);
void PseudoAddResourceNoFlag(Handle data, ResType type, int16_t id);
void PseudoAddResourceData(Handle data, ResType type, int16_t id);
void PseudoChangedResource(Handle data);
// The handle, now the caller's, or null (-3) when no file owns it.
Handle PseudoRemoveResource(Handle data);
bool PseudoRemoveResourceByID(ResType type, int16_t id, bool withHidden);
void PseudoLockResource(Handle data);
void PseudoUnlockResource(Handle data);
void PseudoPurgeableResource(Handle data);
void PseudoNoPurgeResource(Handle data);
void PseudoDetachResource(Handle data);
void PseudoSetResScramble(Handle data, bool variant);
bool PseudoGetResScramble(Handle data, bool* variant);
bool PseudoGetResInfo(Handle data, int16_t* id, ResType* type);
uint32_t PseudoGetResDate(Handle data);
uint32_t PseudoGetResDateByID(ResType type, int16_t id, bool withHidden);
void PseudoLoadResource(Handle data);
int16_t PseudoGetNamedResource(ResType type, const unsigned char* name, bool nameOnly);
// name: 32 bytes.
bool PseudoGetResName(ResType type, int16_t id, unsigned char* name);
bool PseudoSetResName(ResType type, int16_t id, const unsigned char* name);

// The current file.
int16_t PseudoCount1Resources(ResType type, bool withHidden);
int16_t PseudoUnique1ID(ResType type);
int16_t PseudoCount1Types();
ResType PseudoGet1IndType(int16_t index);
Handle PseudoGet1Types();
Handle PseudoGet1ResIDs(ResType type, int16_t* count);
Handle PseudoGet1ResNames(ResType type);
int32_t PseudoCollect1Resources(ResType type, int32_t count, VPtrArray* handles, VWordArray* ids,
                                VPtrArray* names);
bool PseudoGet1IndResScrambled(ResType type, int16_t index, int16_t* id);
bool PseudoCheckAllocation(PseudoProgressProc progress, void* userData);

// By file number.
Handle PseudoListResources(int16_t fileRef);
void PseudoGetResFileUsage(int16_t fileRef, int32_t* dataBytes, int32_t* bookkeeping,
                           int32_t* physicalLength);
Handle PseudoFindDuplicateIDs(int16_t fileRef, PseudoProgressProc progress, void* userData);

// Releases cached resource data when memory runs short (the grow-zone step passes the amount
// still missing plus 2500); answers the bytes released.
int32_t PseudoPurgeMemory(int32_t bytes);

// Closes and deletes every file object (without update), forgets the structure file, puts the
// file numbers, resource loading, the last error and the scrambling keys back to their start.
void ResetPseudoResources();
// Whether they are as that reset leaves them.
bool ArePseudoResourcesAtStart();
