// Memory Manager: relocatable blocks (handles) and fixed blocks (pointers), all served from
// one arena below 4 GiB so that every such address fits a 32-bit field.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

// Handle state bits answered by HGetState.
enum : SignedByte {
    kHandleLockedMask = static_cast<SignedByte>(0x80),
    kHandlePurgeableMask = 0x40,
    kHandleIsResourceMask = 0x20,
};

typedef long (*GrowZoneUPP)(Size cbNeeded);

OSErr MemError(void);

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
Handle NewEmptyHandle(void);
Handle TempNewHandle(Size byteCount, OSErr* resultCode);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
OSErr HandToHand(Handle* theHndl);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size);
OSErr PtrAndHand(const void* ptr1, Handle hand2, long size);
void EmptyHandle(Handle h);
void ReallocateHandle(Handle h, Size byteCount);

void HLock(Handle h);
void HLockHi(Handle h);
void HUnlock(Handle h);
SignedByte HGetState(Handle h);
void HSetState(Handle h, SignedByte flags);
void HPurge(Handle h);
void HNoPurge(Handle h);
void HSetRBit(Handle h);
void HClrRBit(Handle h);
void MoveHHi(Handle h);

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
void SetPtrSize(Ptr p, Size newSize);

long FreeMem(void);
long MaxBlock(void);
Size CompactMem(Size cbNeeded);
void SetGrowZone(GrowZoneUPP growZone);

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);

} // extern "C"
