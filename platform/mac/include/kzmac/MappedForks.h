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
// (*mapped 0) when the mapping is not had. The mapping is read ahead whole, front to back, while
// its reader goes on, and a touch reads ahead of the place touched.
const uint8_t* KzMapForkBytes(FSIORefNum fork, int64_t length, int64_t* mapped);
// Gives back a mapping of KzMapForkBytes with its size; null does nothing.
void KzUnmapForkBytes(const uint8_t* bytes, int64_t mapped);
// The same for a reader that knows which bytes it will take: nothing of the mapping is read
// ahead. The reader names the bytes with KzReadForkBytesAhead (a touch of them then waits for
// them at most), or has the mapping read ahead whole after all (KzReadMappingAhead).
const uint8_t* KzMapForkBytesToPlan(FSIORefNum fork, int64_t length, int64_t* mapped);
// A mapping of KzMapForkBytesToPlan (of mapped bytes) read ahead whole, front to back, as
// KzMapForkBytes reads its mappings, while the reader goes on.
void KzReadMappingAhead(const uint8_t* bytes, int64_t mapped);
// Count bytes at offset of such a mapping read ahead the same way (the reader finds them mapped
// rather than stopping at each touch to have them mapped); only advice.
void KzReadMappedBytesAhead(const uint8_t* bytes, int64_t mapped, int64_t offset, int64_t count);
// Asks the system to read count bytes of the fork at offset into its copy of the file now,
// while the caller goes on (a mapped reader's touch of the bytes then waits for them at most);
// only advice, nothing is answered.
void KzReadForkBytesAhead(FSIORefNum fork, int64_t offset, int64_t count);

} // extern "C"
