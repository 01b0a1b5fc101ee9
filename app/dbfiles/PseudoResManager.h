// The pseudo resource manager: the chain of open pseudo resource files with its current file,
// the registry of every file object that exists (also those outside the chain), the
// structure file, resource loading and the counter of file numbers.
//
// The chain links the open files through their next field, newest first; a search starts at
// the current file and follows the links to older files. A file leaving the chain hands the
// current place to its next file, or, when it was the oldest, to the file before it.
//
// The registry keeps the objects in order of making; an object enters it when it is made and
// leaves it when it is deleted. A file number is taken from a counter that starts at 1; numbers
// that are not positive, and numbers of objects still registered, are never handed out.
//
// The registry's calls, the chain's for a file object and the last error are
// PseudoResRegistry.h's, below the file objects.
//
// Everything here is process-wide and shared by every process; calls run to completion without
// yielding. The manager object is made by the process-wide table's start-up (or by
// CreatePseudoResManager in a test); the registry exists whether or not it is made.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "dbfiles/PseudoResRegistry.h"
#include "toolbox/core/VObject.h"

class CPseudoResFile;
class IPseudoResVisitor;
class VWordArray;
class VLongArray;

class CPseudoResManager : public VObject {
public:
    CPseudoResManager() = default;
    ~CPseudoResManager() override = default;

    // Virtual operations, in slot order.
    [[nodiscard]] virtual bool AddToCurrent(Handle data, ResType type, int16_t id, bool flag);
    [[nodiscard]] virtual bool AddDataToCurrent(const void* data, int32_t length, ResType type,
                                                int16_t id, uint32_t date);
    virtual Handle GetFromChain(ResType type, int16_t id, bool withHidden);
    virtual bool VisitInChain(ResType type, int16_t id, bool withHidden,
                              IPseudoResVisitor* visitor);
    virtual int16_t GetNamedInChain(ResType type, const unsigned char* name, bool nameOnly);
    virtual bool GetNameInChain(ResType type, int16_t id, unsigned char* name);
    virtual bool SetNameInChain(ResType type, int16_t id, const unsigned char* name);
    virtual Handle NamesOfCurrent(ResType type);
    virtual VWordArray* IDsOfCurrent(ResType type);
    virtual VLongArray* TypesOfCurrent();
    virtual int32_t SizeInChain(ResType type, int16_t id);
    virtual bool ChangedByHandle(Handle data);
    virtual Handle HandleInChain(ResType type, int16_t id);
    virtual CPseudoResFile* OwnerOfHandle(Handle data);

    CPseudoResFile* GetCurrent() const { return fCurrent; }
    CPseudoResFile* GetHead() const { return fHead; }
    void SetCurrent(CPseudoResFile* file) { fCurrent = file; }
    // Pushes the file at the front of the chain and makes it current.
    void Push(CPseudoResFile* file);
    // Takes the file out of the chain (nothing when it is not in it).
    void Unlink(CPseudoResFile* file);
    bool InChain(const CPseudoResFile* file) const;

private:
    CPseudoResFile* fCurrent = nullptr;
    CPseudoResFile* fHead = nullptr;
};

// The one manager, or null before it is made.
extern CPseudoResManager* gPseudoResManager;
// Makes the manager (once; a second call changes nothing) and sets the last error to 0.
void CreatePseudoResManager();
// Deletes every registered file object (closed without update), the registry and the manager.
void DisposePseudoResManager();

// Deletes every file object (closed without update), forgets the structure file, starts the
// file numbers at 1 again and turns resource loading on; the manager stays, with no current
// file.
void ResetPseudoResourceRegistry();
// Whether the registry is as that reset leaves it.
bool IsPseudoResourceRegistryAtStart();
