// Resource Manager: a chain of open resource files, newest first, searched from the current
// file down to the system file. Resource handles are Memory Manager handles with the resource
// bit set in their state.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

extern "C" {

typedef unsigned char** StringHandle;

enum : OSErr {
    resNotFound = -192,
    resFNotFound = -193,
    addResFailed = -194,
    addRefFailed = -195,
    rmvResFailed = -196,
    rmvRefFailed = -197,
    resAttrErr = -198,
    mapReadErr = -199,
};

// Resource attributes.
enum : short {
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2,
};

// Resource map attributes.
enum : short {
    mapReadOnly = 128,
    mapCompact = 64,
    mapChanged = 32,
};

// The system file's reference number for UseResFile.
enum : short { kSystemResFile = 0 };

// Chain.
short CurResFile(void);
void UseResFile(short refNum);
void SetResLoad(Boolean load);
OSErr ResError(void);
void UpdateResFile(short refNum);
void CloseResFile(short refNum);

// Files. A file's resource fork is entry 2 of its AppleDouble companion; a missing companion or
// entry is an empty fork (eofErr). Opening a map that is already open answers its reference
// number; a new one goes on top of the chain and becomes current.
short FSpOpenResFile(const FSSpec* spec, SignedByte permission);
// The named fork: the data-fork name (empty) or the resource-fork name.
OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                         SignedByte permissions, short* refNum);
// Makes the file when missing, then an empty map in its resource fork; a fork that already
// holds something answers dupFNErr in ResError.
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
// Makes a new file (dupFNErr when it exists) with an empty map in the named fork.
OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                           FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                           UniCharCount forkNameLength, const UniChar* forkName, FSRef* newRef,
                           FSSpec* newSpec);
// An empty map in the named fork of a file that exists; a fork that already holds something
// answers dupFNErr. flags must be 0.
OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                           uint32_t flags);
// True when a map of the file (its resource fork, else its data fork) is open.
Boolean FSpResourceFileAlreadyOpen(const FSSpec* resourceFile, Boolean* inChain, short* refNum);

// Look-ups: the plain calls search the chain, the "1" calls the current file only.
Handle GetResource(ResType theType, short theID);
Handle Get1Resource(ResType theType, short theID);
Handle GetNamedResource(ResType theType, ConstStr255Param name);
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
Handle GetIndResource(ResType theType, short index);
Handle Get1IndResource(ResType theType, short index);
short CountResources(ResType theType);
short Count1Resources(ResType theType);
short CountTypes(void);
short Count1Types(void);
void GetIndType(ResType* theType, short index);
void Get1IndType(ResType* theType, short index);
short UniqueID(ResType theType);
short Unique1ID(ResType theType);

// Information.
void GetResInfo(Handle theResource, short* theID, ResType* theType, StringPtr name);
void SetResInfo(Handle theResource, short theID, ConstStr255Param name);
// The reference number of the map that holds the resource; -1 (resNotFound) for none.
short HomeResFile(Handle theResource);
short GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, short attrs);
long GetResourceSizeOnDisk(Handle theResource);

// Changes.
void AddResource(Handle theData, ResType theType, short theID, ConstStr255Param name);
void RemoveResource(Handle theResource);
void ReleaseResource(Handle theResource);
void DetachResource(Handle theResource);
void LoadResource(Handle theResource);
void ChangedResource(Handle theResource);
void WriteResource(Handle theResource);
void SetResourceSize(Handle theResource, long newSize);

// Strings: item `index` (from 1) of 'STR#' `strListID`, and the 'STR ' resource `strID`.
void GetIndString(Str255 theString, short strListID, short index);
StringHandle GetString(short strID);

} // extern "C"
