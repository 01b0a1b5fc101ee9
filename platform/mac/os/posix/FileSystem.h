// POSIX file access for the File Manager. Internal to the stand-in layer. Every failure answers
// the File Manager's error number for the errno it met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kzplat::os {

struct FileStat {
    uint64_t dev = 0;
    uint64_t ino = 0;
    uint32_t mode = 0; // st_mode, type bits included
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t nlink = 0;
    int64_t size = 0;
    int64_t atime = 0; // Unix seconds
    int64_t mtime = 0;
    int64_t ctime = 0;
    // The same two times in nanoseconds since 1970, as exact as the file system keeps them.
    int64_t mtimeNanos = 0;
    int64_t ctimeNanos = 0;
    bool IsDir() const;
    bool IsLink() const;
    bool IsRegular() const;
};

struct Identity {
    uint32_t uid = 0;
    std::vector<uint32_t> gids; // effective group first
};

int16_t MapErrno(int err);

// The clock the file systems stamp changes with (in nanoseconds since 1970): a change made after
// this call is stamped no earlier than what it answers.
int64_t ChangeClockNanos();

// Without following a final symbolic link.
int16_t LinkStat(const std::string& path, FileStat& out);
// Following links.
int16_t Stat(const std::string& path, FileStat& out);
int16_t FdStat(int fd, FileStat& out);

// Opens an existing file without following a final link; write opens for read and write.
// Only a regular file is opened, and the open never waits (for a pipe's writer, a device):
// anything else answers notAFileErr.
int16_t OpenExisting(const std::string& path, bool write, int& fd);
// The same open of a regular file with the given access flags, outside the step count and the
// bookkeeping of what was written (the caller's own).
int16_t OpenRegularFile(const std::string& path, int flags, int& fd);
// Creates a new file (O_EXCL, links not followed).
int16_t CreateExclusive(const std::string& path, uint32_t mode, int& fd);
int16_t CloseFd(int fd);
int16_t ReadAt(int fd, void* buf, size_t count, int64_t offset, size_t& done);
// The file's first `length` bytes (no more than its size now) mapped read-only and shared, read
// ahead for a reader that goes front to back; mapped receives the bytes mapped. Null (mapped 0)
// for an empty file, one the system does not map, or while the test hook watches the steps
// (steps::Watched): the caller then reads with ReadAt, whose steps count. Should another program
// make the file shorter while it is mapped, touching the lost bytes ends the process (status 1)
// with a message on standard error naming the file, as nothing can be read there any more.
// With wholeAhead the mapping is read ahead whole (ReadMappingAhead); without, nothing is read
// ahead but around a touched page that the system's copy of the file does not hold.
const uint8_t* MapForReading(int fd, int64_t length, int64_t& mapped, bool wholeAhead);
void Unmap(const uint8_t* bytes, int64_t mapped);
// The mapping at bytes (of mapped bytes) read ahead whole, front to back, while its reader goes
// on, and a touch of it reading ahead of the place touched.
void ReadMappingAhead(const uint8_t* bytes, int64_t mapped);
// Count bytes at offset of the mapping at bytes (of mapped bytes) read ahead the same way, so that
// its reader finds them mapped; nothing outside the mapping is touched.
void ReadMappedBytesAhead(const uint8_t* bytes, int64_t mapped, int64_t offset, int64_t count);
// Advice that count bytes at offset of the file are read soon (the system reads them now).
void ReadBytesAhead(int fd, int64_t offset, int64_t count);
int16_t WriteAt(int fd, const void* buf, size_t count, int64_t offset, size_t& done);
// From now on WriteAt hands fd's bytes to the layer's writing thread, which writes them in
// order, and answers at once; every other call on fd (read, stat, truncate, sync, close, map)
// sees them as written (other descriptors of the file once fd is synced or closed). The first write
// that fails is answered by fd's next write, sync or close and by every one after (and by SyncAll).
// False, and the writes stay direct, while the test hook watches the steps (steps::Watched; a later
// watch makes them direct again) or without a thread. Closing fd ends it.
bool QueueWrites(int fd);
// A buffer of size bytes (at most a piece of the queue, 1 MB) for bytes to be written to fd,
// filled by the caller and handed over whole with WriteBufferAt, so that they are not copied
// again on their way: null when fd does not queue its writes (or without memory). A buffer
// not written goes back with DropWriteBuffer.
void* TakeWriteBuffer(int fd, size_t size);
void DropWriteBuffer(void* buffer, size_t size);
// Writes the first count bytes of a buffer of TakeWriteBuffer (of size bytes) at offset, as
// WriteAt does; the buffer is taken back whatever the answer.
int16_t WriteBufferAt(int fd, void* buffer, size_t size, size_t count, int64_t offset,
                      size_t& done);
// Waits until fd's queued writes are written and ends the queueing (before a descriptor is
// closed other than by CloseFd); the first failure among them.
int16_t FinishQueuedWrites(int fd);
int16_t Truncate(int fd, int64_t size);
// Lengthens the file from `from` to `to` bytes with their blocks reserved, not as a hole.
// dskFulErr when the filesystem has less room than that (checked before anything is
// reserved); on failure the length stays `from`.
int16_t Lengthen(int fd, int64_t from, int64_t to);

// Claims on an open file that other open files, in this process or another, see: an
// exclusive claim conflicts with every other claim, shared claims only with an exclusive one.
// Each slot is claimed apart (the data fork is slot 0). permErr on a conflict; a filesystem
// without locks grants every claim. Closing the descriptor gives its claims back.
enum class Claim { Exclusive, Shared };
int16_t ClaimOpenFile(int fd, Claim claim, int slot);
int16_t Sync(int fd);
// Makes durable what this process changed through these calls since the last time: the files
// it wrote (open or closed since), and the folders whose entries it made, removed or renamed.
// What other processes have pending is theirs to flush. Answers the error of the first sync
// that failed (noErr when all reached the disk); what failed stays pending for the next call.
int16_t SyncAll();
// The fsync(2) calls made through Sync, SyncAll and the whole-file writes since the process
// started (the only ones the File Manager makes).
int64_t SyncCallsMade();
// The bytes MapForReading has mapped since the process started.
int64_t MappedBytesMade();
// Whole-program runs whose pictures show a disk's free space see this many bytes free on every
// disk instead of the machine's own figure, which changes from run to run; negative: the real one.
void ReportFreeBytes(int64_t bytes);

int16_t MakeDir(const std::string& path, uint32_t mode);
int16_t RemoveFile(const std::string& path);
int16_t RemoveDir(const std::string& path);
int16_t RenameNoReplace(const std::string& from, const std::string& to);
// Replaces `to` atomically.
int16_t RenameReplace(const std::string& from, const std::string& to);
int16_t ListDir(const std::string& path, std::vector<std::string>& names);
int16_t ReadLink(const std::string& path, std::string& target);
int16_t ChangeMode(const std::string& path, uint32_t mode);
int16_t SetTimes(const std::string& path, int64_t atime, int64_t mtime);
// Free and total bytes of the filesystem holding path.
int16_t FsSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes,
                uint32_t& blockSize);

// Whole small files (companions); a path that holds no regular file answers notAFileErr.
int16_t ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Writes through a temporary file and a rename, so a failed write keeps the old bytes. The
// bytes are synced before the rename; with syncLater they are only handed to the disk before it,
// and the file is synced at the next SyncAll with the other files changed since (a file written
// into a folder of its own and moved from there before that SyncAll names it).
int16_t WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, uint32_t mode,
                       bool syncLater = false);
// While set, the whole files written (WriteWholeFile with syncLater, ReplaceWholeFile) leave
// their syncs to the next SyncAll (kzmac/CompanionSyncs.h).
void LeaveWholeFileSyncs(bool leave);
bool WholeFileSyncsLeft();
// Replaces the contents of an existing file the same way: the bytes go into a new file beside
// it (mode bits copied), synced (or left to SyncAll, as above), then renamed over it. On success fd
// is the new file, open for reading and writing, and st its status; on failure the old file is
// untouched.
int16_t ReplaceWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, int& fd,
                         FileStat& st);

// A new file beside path under a hidden name of this layer's: ".kzsave-" + the process id + "-" +
// a number, made exclusively (never over an item that is there) with the mode; made receives
// its path. A file under such a name is a save on its way, removed once it took its place; one
// whose process is no longer running is a leftover (RemoveEndedSaves).
int16_t CreateSaveBeside(const std::string& path, uint32_t mode, int& fd, std::string& made);
// Removes the saves of ended processes in the folder; removed receives their paths.
void RemoveEndedSaves(const std::string& folder, std::vector<std::string>& removed);

// Makes the folder's entries durable now (they are not synced again by SyncAll until they
// change once more).
int16_t SyncFolder(const std::string& folder);
// The item at path needs no sync from now on: a file (its bytes and its companion) or a
// folder's entries; SyncAll leaves it alone (see kzmac/FileCommits.h).
void LeaveUnsynced(const std::string& path);
// A second name for an existing file beside it (a hard link under a save's name, as
// CreateSaveBeside gives them); made receives it.
int16_t LinkSaveBeside(const std::string& path, std::string& made);
// A job's claim on an open file (kzmac/FileCommits.h): fBsyErr when another descriptor holds
// one.
int16_t ClaimForJob(int fd);
void EndJob(int fd);

Identity CurrentIdentity();
std::string CurrentDirectory();
std::string EnvOr(const char* name, const char* fallback);
// A fresh private (0700) folder under parent, O_EXCL-style.
int16_t MakePrivateDir(const std::string& parent, const std::string& prefix, std::string& out);
// Removes a folder and everything in it, never following a link and never leaving its
// filesystem. Housekeeping, not a counted file operation step (so no fault hook fires in it).
int16_t RemoveTree(const std::string& path);

} // namespace kzplat::os
