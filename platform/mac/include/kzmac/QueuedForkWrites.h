// A data fork written forward in large amounts (a new file being filled): its writes are handed
// to a thread of the file layer, which writes them in the order given while the caller goes on,
// so that the system's work of taking the bytes runs beside the caller's own.
//
// The bytes of each FSWriteFork are copied at the call, which answers at once. Every other call
// on the fork sees them as written: reads, sizes, set sizes, flushes, closes and mappings wait
// for what is still on its way (the size counts it without waiting). Another fork of the same
// file, or a look at the file by its name, sees them once the fork is flushed or closed: only a
// fork that alone writes and reads its file is to queue. A write that fails is
// answered by the fork's next write, flush or close, and by every one after (its later bytes
// are not written): a caller that checks its flush or close learns of every failure. The bytes
// are on the disk only after a flush, as always; while the fork is filled, the file layer also
// syncs its data now and then (every few MB written), so that the flush finds little left to
// do, and a sync so refused is answered as a failed write is.
//
// Queueing is a shortcut only: it is not had for a resource fork, a fork that does not write,
// while a test injects faults into file operations or counts them (those must meet every write
// at its call), or when the system gives no thread; the writes are then made at the call as
// before.
#pragma once

#include <kzmac/Files.h>

extern "C" {

// From now until the fork is closed, its writes are queued where that is had. rfNumErr for an
// unknown fork; noErr otherwise, whether or not queueing is had.
OSErr KzQueueForkWrites(FSIORefNum fork);

// A buffer of size bytes (at most 1 MB) that a writer of a queued fork fills in place and hands
// over whole (KzWriteForkBuffer), so that its bytes are not copied again on their way to the
// writing thread; null when the fork's writes are not queued (the writer then keeps a buffer
// of its own). A buffer not written goes back with KzDropForkWriteBuffer.
void* KzTakeForkWriteBuffer(FSIORefNum fork, ByteCount size);
void KzDropForkWriteBuffer(void* buffer, ByteCount size);
// FSWriteFork from the start of the fork of the buffer's first requestCount bytes (a buffer of
// KzTakeForkWriteBuffer of size bytes), with the same answers; the buffer is taken back whatever
// the answer.
OSErr KzWriteForkBuffer(FSIORefNum fork, void* buffer, ByteCount size, int64_t offset,
                        ByteCount requestCount, ByteCount* actualCount);

} // extern "C"
