// Input and output of the data file and its segments: positioning at data addresses, reads and
// writes with one retry of an input/output error, lengthening a segment file with zeros, the
// write test of a file and the flush of the volumes that hold database files.
//
// Every operation answers the file system's result and stores it as the engine error. An
// input/output error (-36) is retried once: the operation waits until the tick counter has
// moved by 10 ticks (spinning, without yielding), puts the position back and tries again; a
// success at the second attempt is counted in the context's statistics. Positions are set from
// the start of a file. A position just past a segment file's physical end may be created: when
// it lies below the segment end + 512, the file is first lengthened with zeros to that size.
//
// Reading never changes a file's length. Space that allocation handed out is written (and the
// file lengthened by the positioning for that write) before any table names it on disk, so a
// read that a header, a table or a directory sends past the end of its file finds damage: it
// answers -39 (eofErr), leaves the file as it is, and the caller reports that file as damaged.
// Only the positioning for a write (SeekDataAddress, SetFilePosExtend) lengthens, and only a
// file opened for writing can be lengthened.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/file/DataFileContext.h"

// Ticks the retry waits, and the block that lengthening a file writes.
constexpr uint32_t kRetryWaitTicks = 10;
constexpr int32_t kExtendBlockSize = 512;
// A segment file may be lengthened on positioning up to its segment end + this much.
constexpr int32_t kExtendSlack = 512;
// Reads above this size ask the file system not to cache the data.
constexpr int32_t kUncachedReadThreshold = 32768;

// Reads count bytes at the file's position; no retry.
[[nodiscard]] OSErr ReadFileOnce(void* buffer, int32_t count, FSIORefNum file);
// Reads count bytes at the file's position, with the retry.
[[nodiscard]] OSErr DataFileRead(DataFileContext& db, void* buffer, int32_t count, FSIORefNum file);
// Writes count bytes at the file's position, with the retry; a count of 0 writes nothing and
// leaves the engine error as it was.
[[nodiscard]] OSErr DataFileWrite(DataFileContext& db, const void* buffer, int32_t count,
                                  FSIORefNum file);
// A 32- or 16-bit value at the file's position, in the file's order (swapped unless native).
[[nodiscard]] OSErr WriteLongSwapped(DataFileContext& db, int32_t value, FSIORefNum file,
                                     bool native);
[[nodiscard]] OSErr WriteShortSwapped(DataFileContext& db, int16_t value, FSIORefNum file,
                                      bool native);

// Reads count bytes from the segment of address (the current segment stays), at the address's
// offset + delta when positioned, else at that file's position. An invalid address answers
// -39 and reads nothing; a read that reaches past the file's end answers -39.
[[nodiscard]] OSErr ReadDataAtAddress(DataFileContext& db, void* buffer, int32_t count,
                                      DataAddress address, int32_t delta, bool positioned);

// Makes the address's segment current and positions its file at the offset + delta for a
// write, creating the position by lengthening when it lies below the segment end + 512. An
// invalid address answers -39 and changes nothing.
[[nodiscard]] OSErr SeekDataAddress(DataFileContext& db, DataAddress address, int32_t delta);
// Makes the address's segment current and positions its file at the offset + delta for a
// read. A position past the file's end answers -39 (damage: the file is shorter than its
// tables say) and the file keeps its length; an invalid address answers -39 too.
[[nodiscard]] OSErr SeekDataAddressToRead(DataFileContext& db, DataAddress address, int32_t delta);
// Positions file for a write; when it is the current segment's file and the position lies past
// its end but below the segment end + 512, lengthens it first.
[[nodiscard]] OSErr SetFilePosExtend(DataFileContext& db, int32_t position, FSIORefNum file);
// Lengthens file with zero bytes to target and sets its end there; a file that is already as
// long is left alone.
[[nodiscard]] OSErr ExtendFileWithZeros(DataFileContext& db, FSIORefNum file, int32_t target);

// Closes the file.
[[nodiscard]] OSErr CloseFileRecordError(FSIORefNum file);

// True when the file cannot be written: its fork does not open for reading and writing, its
// length cannot be read, or (when not empty) its first byte cannot be read and written back.
// The file is closed again.
bool IsFileReadOnly(const FSSpec& spec, bool resourceFork);

// Flushes each volume that holds database files once: the application's, the structure
// file's, the data file's, every writable segment's, and the default volume unless it was
// among them. The flushes are asynchronous: each writes its volume out before it is queued,
// and only its completion waits (for the next event poll). Answers the first error of the
// requests (a write-out the disk refused among them), also left in the engine error; nothing
// waits for the completions.
OSErr FlushDatabaseVolumes(const DataFileContext* db);
// Flushes whose completion has not come yet.
int32_t PendingVolumeFlushes();
// Takes back every parameter block, as after the file system dropped its pending completions
// (the platform's reset between tests).
void ForgetVolumeFlushes();
