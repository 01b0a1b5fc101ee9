// A data fork's bytes seen in place, for a reader that goes through a large file once (the
// maintenance scans): the system's copy of the file is read where it lies, with no copy into a
// buffer of the reader's. The bytes are those of the file on disk, read-only.
//
// The mapping is a shortcut only: where it is not had, the caller reads through FSReadFork as
// before. It is not had for a resource fork, an unknown reference, an empty fork, when the
// system does not map the file, or while a test injects faults into file operations or reads
// (those must meet every read). Should another program make the file shorter while it is mapped,
// touching the lost bytes ends the process (status 1) with a message on standard error that names
// the file: its reader cannot go on, and stopping there changes no file.
#pragma once

#include <kzmac/Files.h>

#include <cstdint>

extern "C" {

// The fork's first `length` bytes (no more than its size now): *mapped receives the bytes
// mapped, and they stay valid until KzUnmapForkBytes, also after the fork is closed. Null
// (*mapped 0) when the mapping is not had.
const uint8_t* KzMapForkBytes(FSIORefNum fork, int64_t length, int64_t* mapped);
// Gives back a mapping of KzMapForkBytes with its size; null does nothing.
void KzUnmapForkBytes(const uint8_t* bytes, int64_t mapped);

} // extern "C"
