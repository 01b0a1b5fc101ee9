// Internal seam between the Resource Manager and whatever holds a fork's bytes: a file's data
// fork by POSIX path (the system and application files), or a fork opened through the File
// Manager (a data fork, or the resource fork kept in the file's AppleDouble companion). The
// open and create calls over FSSpec and FSRef wrap OpenResFileOnFork and CreateResFileOnFork.
#pragma once

#include <kzmac/Resources.h>

#include <memory>
#include <string>
#include <vector>

#include "ResourceFormat.h"

namespace kzplat::res {

class ForkStore : public resfmt::ForkReader {
public:
    virtual bool Writable() const = 0;
    // Replaces the whole fork with the bytes; a failure leaves the old bytes.
    virtual OSErr Rewrite(const std::vector<uint8_t>& bytes) = 0;
    // Equal for two stores of the same fork of the same file.
    virtual std::string Identity() const = 0;
};

// Opens a file's data fork. Write permissions (2, 3, 4) need write access; fsCurPerm takes
// write access when it can have it. With `create` a missing file is made.
OSErr OpenPosixDataFork(const std::string& path, SignedByte permission, bool create,
                        std::unique_ptr<ForkStore>& out);

// Puts the fork's map on top of the chain and makes it current; answers its reference number,
// or -1 with ResError set. A fork already open answers the reference it has.
short OpenResFileOnFork(std::unique_ptr<ForkStore> fork, SignedByte permission);
// Writes an empty map into an empty fork; a non-empty fork answers dupFNErr.
OSErr CreateResFileOnFork(ForkStore& fork);

// What every Resource Manager call does first: opens the chain when needed, clears ResError.
void BeginCall();
// Sets ResError and answers it.
OSErr SetResError(OSErr err);
// The reference number of the map open on the fork with this identity, or -1. `inChain` tells
// whether a look-up from the current file reaches it.
short OpenRefOf(const std::string& identity, bool* inChain);

short OpenResFileAtPath(const std::string& path, SignedByte permission);
OSErr CreateResFileAtPath(const std::string& path);

// Where the stand-in library itself lies, and the running program's path ("" when unknown).
std::string LibraryDirectory();
std::string ExecutablePath();

void ResetResourcesForTest();

} // namespace kzplat::res
