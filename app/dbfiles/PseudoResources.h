// The pseudo resource calls over the structure file, least form: the structure's resources are
// read and written through the platform's resource chain, from the structure's resource file
// down. The pseudo resource manager and its own file format replace this in place.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The pseudo resource manager's error value.
constexpr int16_t kPseudoErrNoFile = -3;
constexpr int16_t kPseudoErrUnknownReference = -4;
constexpr int16_t kPseudoErrMissing = -5;

// The last pseudo resource error (0 = none); saved per process.
extern int16_t gPseudoLastError;
// The open structure's resource file reference, or -1 when no structure is open.
extern int16_t gStructureResFile;

// A resource of the open pseudo files (the structure), or null (kPseudoErrNoFile without a
// structure, kPseudoErrMissing when absent). With load false the handle may be empty.
Handle PseudoGetResource(ResType type, int16_t id, bool load);
// From the current pseudo file (the structure) only.
Handle PseudoGet1Resource(ResType type, int16_t id);
// An id of the type that the structure does not use; 0 without a structure.
int16_t PseudoUnique1ID(ResType type);
// Stores the handle as resource (type, id) of the structure; the file then owns it.
void PseudoAddResource(Handle handle, ResType type, int16_t id);
void PseudoChangedResource(Handle handle);
// Writes a changed resource of the structure and, with flush, the structure's map.
OSErr WriteStructureResource(Handle handle, bool flush);
// Frees purgeable resource memory; answers the bytes freed (none are kept purgeable yet).
int32_t PseudoPurgeMemory(int32_t bytes);
// The number of tables of the open structure (0: none open).
int16_t CountStructureTables();

void ResetPseudoResources();
