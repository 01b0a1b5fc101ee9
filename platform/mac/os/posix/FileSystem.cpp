#include "FileSystem.h"

#include "FaultSteps.h"
#include "Identity.h"

#include <kzmac/Files.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <pthread.h>
#include <set>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace kzplat::os {

namespace {

// Before the layer starts a thread of its own: a fork from then on leaves the child a layer
// that works (see BeforeFork).
void KeepForksWorking();

// Every fsync(2) this layer makes goes through here, so that a run can tell how many it made
// (SyncCallsMade).
std::atomic<int64_t> gSyncCalls{0};
// The bytes mapped for reading since the process started (MappedBytesMade): what a reader saw
// in place, which the system's read counts do not show.
std::atomic<int64_t> gMappedBytes{0};

int CountedFsync(int fd) {
    if (steps::SyncFails()) { // an injected fault: the disk refused the writing
        errno = EIO;
        return -1;
    }
    gSyncCalls.fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd);
}

// The data sync of a file whose writes are queued, made while they go on (WriteQueuedPieces);
// counted and met by an injected fault as every fsync is.
int CountedDataSync(int fd) {
    if (steps::SyncFails()) {
        errno = EIO;
        return -1;
    }
    gSyncCalls.fetch_add(1, std::memory_order_relaxed);
    return ::fdatasync(fd);
}

// Write-back started early. A file that is written forward, as a new file is while it is
// filled, has the disk write what it got in the background every kWriteBehindBytes, so that
// its final fsync finds little left to do. Only data past what was already handed to the disk
// this way counts: rewrites of earlier parts (tables updated in place) start nothing, since
// pages rewritten while the disk writes them would have to wait. This only starts the writing
// (sync_file_range with SYNC_FILE_RANGE_WRITE: it may wait for room in the disk's queue, never
// for the writing itself, and promises nothing); what is durable still comes from the fsync of
// Sync and SyncAll alone, and with the disk syncs turned off (tests) nothing is started. The
// step is small so that the disk is busy from the start of a copy of a few tens of MB, not idle
// until a large step was written; the calls cost about the same per byte handed over.
constexpr int64_t kWriteBehindBytes = int64_t(1) << 20;

struct WriteBehind {
    int64_t from = 0; // the first byte not yet handed to the disk this way
    int64_t to = 0;   // the end of what was written past from
};

// What this process changed on disk since the last SyncAll: the files open for writing (by
// descriptor, with their paths), those written since their last sync, the files closed with
// writes not synced, and the folders whose entries changed.
struct Unsynced {
    std::mutex lock;
    std::map<int, std::string> openForWriting;
    std::map<int, WriteBehind> writeBehind; // of the files open for writing
    std::set<int> written;
    std::set<std::string> closedFiles;
    std::set<std::string> folders;
    // The items that need no sync (LeaveUnsynced), with what lies below them.
    std::set<std::string> leftUnsynced;
};

Unsynced& Pending() {
    static auto* pending = new Unsynced; // never destroyed: files close during static teardown
    return *pending;
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void NoteOpenForWriting(int fd, const std::string& path) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.openForWriting[fd] = path;
    u.writeBehind[fd] = WriteBehind{};
    u.written.erase(fd);
}

// After count bytes were written at offset: starts the write-back of what was written forward
// once it reaches kWriteBehindBytes.
void NoteWrittenRange(int fd, int64_t offset, int64_t count) {
    if (count <= 0 || !steps::DiskSync()) return;
    int64_t from = 0, length = 0;
    {
        Unsynced& u = Pending();
        std::lock_guard<std::mutex> guard(u.lock);
        const auto it = u.writeBehind.find(fd);
        if (it == u.writeBehind.end()) return;
        WriteBehind& w = it->second;
        const int64_t end = offset + count;
        if (end <= w.from) return;
        if (end > w.to) w.to = end;
        if (w.to - w.from < kWriteBehindBytes) return;
        from = w.from;
        length = w.to - w.from;
        w.from = w.to;
    }
    // A filesystem that cannot do it writes everything back at the fsync, as without it.
    while (::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE) != 0 && errno == EINTR) {
    }
}

void NoteWritten(int fd) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.written.insert(fd);
}

void NoteSynced(int fd) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.written.erase(fd);
}

void NoteClosed(int fd) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    const auto open = u.openForWriting.find(fd);
    if (u.written.erase(fd) && open != u.openForWriting.end()) u.closedFiles.insert(open->second);
    if (open != u.openForWriting.end()) u.openForWriting.erase(open);
    u.writeBehind.erase(fd);
}

void NoteFileChanged(const std::string& path) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.closedFiles.insert(path);
}

void NoteEntriesChanged(const std::string& path) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.folders.insert(FolderOfPath(path));
}

// A path at or below from now lies at or below to.
bool Moved(const std::string& path, const std::string& from, const std::string& to,
           std::string* moved) {
    if (path.compare(0, from.size(), from) != 0) return false;
    if (path.size() != from.size() && path[from.size()] != '/') return false;
    *moved = to + path.substr(from.size());
    return true;
}

// Whether path is an item that needs no sync (a file, or a folder's entries), or the companion
// of one.
bool IsLeftUnsynced(const Unsynced& u, const std::string& path) {
    if (u.leftUnsynced.count(path)) return true;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.compare(slash + 1, 2, "._") != 0) return false;
    return u.leftUnsynced.count(path.substr(0, slash + 1) + path.substr(slash + 3)) != 0;
}

// An item removed: its folder's entries changed, unless the item needs no sync (what the disk
// keeps of its removal does not matter either), which is forgotten.
void NoteRemoved(const std::string& path) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    if (IsLeftUnsynced(u, path)) {
        u.leftUnsynced.erase(path);
        return;
    }
    u.folders.insert(FolderOfPath(path));
}

void NoteRenamed(const std::string& from, const std::string& to) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.folders.insert(FolderOfPath(from));
    u.folders.insert(FolderOfPath(to));
    std::string moved;
    for (auto& [fd, path] : u.openForWriting)
        if (Moved(path, from, to, &moved)) path = moved;
    std::set<std::string> closed;
    for (const std::string& path : u.closedFiles)
        closed.insert(Moved(path, from, to, &moved) ? moved : path);
    u.closedFiles.swap(closed);
    std::set<std::string> folders;
    for (const std::string& path : u.folders)
        folders.insert(Moved(path, from, to, &moved) ? moved : path);
    u.folders.swap(folders);
}

// Writes handed to a worker (QueueWrites). The caller's bytes are copied into pieces of
// kQueuedPieceBytes (or one write's size, when larger), one after the other while they are of
// the same file and fit (a write that continues the one before it joins it), and one thread
// writes the pieces' runs in the order they were handed over, starting their write-back as
// WriteAt does. The last piece is taken once it is half full, or when a caller waits for the
// file's pieces or for room, so that the worker wakes once a piece rather than once a write.
// At most kQueuedBytesMost wait at once: a writer past that waits for room. Emptied pieces are
// kept for the next ones while a file queues. The first failure of a file's piece is kept for
// the file (its later pieces are not written) and is the answer of its next write, sync or
// close, and of every one after.
//
// Once a file has had kEarlySyncBytes written by the worker since its last data sync, a second
// thread syncs its data (fdatasync) while the writes go on: the disk's own cache is emptied
// while the file is filled rather than all at its final fsync, which then finds little to do.
// Only with the disk syncs on (never in a test that turns them off or watches the steps). A
// failed data sync is the file's failure as a failed piece is; the file's sync and close wait
// for a data sync on its way (the system reports a write-back failure to one sync alone, and
// the descriptor must stay open while it is synced), its reads and writes do not.
constexpr size_t kQueuedPieceBytes = size_t(1) << 20;
constexpr size_t kQueuedBytesMost = size_t(16) << 20;
constexpr int64_t kEarlySyncBytes = int64_t(16) << 20;
constexpr size_t kSpareBytesMost = kQueuedBytesMost + 2 * kQueuedPieceBytes;

struct QueuedRun {
    int64_t offset; // in the file
    size_t at;      // in the piece's bytes
    size_t length;
};

struct QueuedPiece {
    int fd = -1;
    std::vector<QueuedRun> runs;
    size_t used = 0;
    size_t capacity = 0;
    std::unique_ptr<uint8_t[]> bytes;
};

struct QueuedFile {
    int64_t pieces = 0;   // waiting or being written
    int64_t end = 0;      // the end of the furthest byte handed over
    int error = 0;        // errno of the first piece that failed
    int64_t unsynced = 0; // bytes the worker wrote since the last data sync started
    bool syncing = false; // a data sync of the file is on its way
};

struct WriteQueue {
    std::mutex lock;
    std::condition_variable work;    // pieces to write
    std::condition_variable written; // a piece was written
    std::deque<QueuedPiece> pieces;  // the front one is being written once taken
    std::vector<QueuedPiece> spare;  // emptied pieces kept for reuse
    size_t spareBytes = 0;
    // The buffers lent (TakeWriteBuffer) and not yet given back, with their sizes: a buffer
    // handed back is one of these, never any other address.
    std::map<const void*, size_t> lent;
    std::map<int, QueuedFile> files;
    size_t bytes = 0;        // waiting or being written
    size_t waitingBytes = 0; // waiting
    int waiting = 0;         // callers waiting for pieces to be written
    bool started = false;
    std::condition_variable syncWork; // files to sync (toSync)
    std::deque<int> toSync;
    int syncing = 0; // data syncs waiting or on their way
    bool syncStarted = false;
    bool syncRefused = false; // no thread was had for the data syncs
    // Whether the worker takes the front piece now.
    // Lent buffers are small pieces of their own: the worker takes them once they hold half a
    // piece's bytes together, so that it wakes about once a piece as for copied writes.
    bool FrontTaken() const {
        if (pieces.empty()) return false;
        const QueuedPiece& front = pieces.front();
        if (front.capacity < kQueuedPieceBytes)
            return waiting > 0 || 2 * waitingBytes >= kQueuedPieceBytes;
        return pieces.size() > 1 || waiting > 0 || 2 * front.used >= front.capacity;
    }
};

WriteQueue& Queue() {
    static auto* queue = new WriteQueue; // never destroyed: the worker outlives static teardown
    return *queue;
}

// Whether any file has its writes queued: the files that never had take no lock.
std::atomic<int> gQueuedFiles{0};

// Under the queue's lock: an emptied piece (one written, or a lent buffer given back) kept for
// reuse while a file queues, within kSpareBytesMost.
void KeepSpare(WriteQueue& q, QueuedPiece&& piece) {
    if (!piece.bytes || piece.capacity > kQueuedPieceBytes || gQueuedFiles.load() == 0 ||
        q.spareBytes + piece.capacity > kSpareBytesMost)
        return;
    piece.fd = -1;
    piece.used = 0;
    piece.runs.clear();
    try {
        q.spare.push_back(std::move(piece));
    } catch (const std::bad_alloc&) {
        return;
    }
    q.spareBytes += q.spare.back().capacity;
}

// Under the queue's lock: a kept piece of exactly capacity bytes (false when none).
bool TakeSpare(WriteQueue& q, size_t capacity, QueuedPiece* out) {
    for (size_t k = q.spare.size(); k-- > 0;) {
        if (q.spare[k].capacity != capacity) continue;
        *out = std::move(q.spare[k]);
        q.spare.erase(q.spare.begin() + static_cast<std::ptrdiff_t>(k));
        q.spareBytes -= capacity;
        return true;
    }
    return false;
}

int WritePiece(const QueuedPiece& piece) {
    for (const QueuedRun& run : piece.runs) {
        size_t done = 0;
        while (done < run.length) {
            const int64_t at = run.offset + static_cast<int64_t>(done);
            const ssize_t n =
                ::pwrite(piece.fd, piece.bytes.get() + run.at + done, run.length - done, at);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return ENOSPC;
            NoteWrittenRange(piece.fd, at, n);
            done += static_cast<size_t>(n);
        }
    }
    return 0;
}

// The data syncs of the files whose writes are queued, one after the other.
void SyncQueuedFiles() {
    WriteQueue& q = Queue();
    std::unique_lock<std::mutex> guard(q.lock);
    for (;;) {
        q.syncWork.wait(guard, [&] { return !q.toSync.empty(); });
        const int fd = q.toSync.front();
        q.toSync.pop_front();
        guard.unlock();
        const int failed = CountedDataSync(fd) != 0 ? errno : 0;
        guard.lock();
        QueuedFile& file = q.files[fd];
        if (failed != 0 && file.error == 0) file.error = failed;
        file.syncing = false;
        --q.syncing;
        q.written.notify_all();
    }
}

// Under the queue's lock, after the worker wrote count bytes of fd: hands the file to the data
// sync thread once kEarlySyncBytes were written since its last data sync.
void NoteQueuedBytesWritten(WriteQueue& q, int fd, QueuedFile& file, size_t count) {
    if (!steps::DiskSync() || steps::Watched() || file.error != 0) return;
    file.unsynced += static_cast<int64_t>(count);
    if (file.syncing || file.unsynced < kEarlySyncBytes || q.syncRefused) return;
    if (!q.syncStarted) {
        try {
            std::thread(SyncQueuedFiles).detach();
        } catch (...) { // without a thread the final sync does it all
            q.syncRefused = true;
            return;
        }
        q.syncStarted = true;
    }
    try {
        q.toSync.push_back(fd);
    } catch (const std::bad_alloc&) {
        return;
    }
    file.unsynced = 0;
    file.syncing = true;
    ++q.syncing;
    q.syncWork.notify_one();
}

void WriteQueuedPieces() {
    WriteQueue& q = Queue();
    std::unique_lock<std::mutex> guard(q.lock);
    for (;;) {
        q.work.wait(guard, [&] { return q.FrontTaken(); });
        QueuedPiece piece = std::move(q.pieces.front());
        q.pieces.pop_front();
        q.waitingBytes -= piece.used;
        const bool failedBefore = q.files[piece.fd].error != 0;
        guard.unlock();
        const int failed = failedBefore ? 0 : WritePiece(piece);
        guard.lock();
        QueuedFile& file = q.files[piece.fd];
        if (failed != 0 && file.error == 0) file.error = failed;
        if (!failedBefore && failed == 0) NoteQueuedBytesWritten(q, piece.fd, file, piece.used);
        // With none left, the file's size on disk is its size again (FdStat).
        if (--file.pieces == 0) file.end = 0;
        q.bytes -= piece.used;
        piece.used = 0;
        piece.runs.clear();
        KeepSpare(q, std::move(piece));
        q.written.notify_all();
    }
}

// Waits under the queue's lock until done() holds, the worker told to take the last piece
// meanwhile.
template <typename Done> void WaitForWorker(std::unique_lock<std::mutex>& guard, Done done) {
    WriteQueue& q = Queue();
    if (done()) return;
    ++q.waiting;
    q.work.notify_one();
    q.written.wait(guard, done);
    --q.waiting;
}

// Waits until the file's pieces are written (and its data sync on its way is made, with
// synced or forget); its failure (an errno, 0 for none). The file stops queueing when forget
// is set (the pieces kept for reuse go with the last such file).
int WaitForQueuedFile(int fd, bool forget, bool synced = false) {
    if (gQueuedFiles.load(std::memory_order_acquire) == 0) return 0;
    WriteQueue& q = Queue();
    std::unique_lock<std::mutex> guard(q.lock);
    const auto it = q.files.find(fd);
    if (it == q.files.end()) return 0;
    const bool withSync = synced || forget;
    WaitForWorker(guard,
                  [&] { return it->second.pieces == 0 && (!withSync || !it->second.syncing); });
    const int error = it->second.error;
    if (forget) {
        q.files.erase(it);
        if (gQueuedFiles.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            q.spare.clear();
            q.spareBytes = 0;
        }
    }
    return error;
}

// Waits until every piece is written and every data sync made (SyncAll, exit); the first
// failure among the files.
int WaitForAllQueued() {
    if (gQueuedFiles.load(std::memory_order_acquire) == 0) return 0;
    WriteQueue& q = Queue();
    std::unique_lock<std::mutex> guard(q.lock);
    WaitForWorker(guard, [&] { return q.bytes == 0 && q.pieces.empty() && q.syncing == 0; });
    for (const auto& [fd, file] : q.files)
        if (file.error != 0) return file.error;
    return 0;
}

void WaitForAllQueuedAtExit() {
    (void)WaitForAllQueued();
}

enum class Queued { No, Taken, Failed };

// Hands count bytes at offset of fd to the worker when the file queues its writes (and no
// test watches the steps: then the file's pieces are waited for and the write is made here).
// Taken: the bytes are the worker's to write; Failed: *error is the file's earlier failure.
// The write is made at the call, after the file's pieces: No, or Failed with the file's failure.
Queued WriteAtCall(std::unique_lock<std::mutex>& guard, QueuedFile& file, int* error) {
    WaitForWorker(guard, [&] { return file.pieces == 0; });
    if (file.error == 0) return Queued::No;
    *error = file.error;
    return Queued::Failed;
}

// The queued file of fd once the queue has room for count more bytes; null with *refused set
// when the write is not queued (No: not a queued file, or a test watches the steps and the
// file's pieces are written; Failed: *error is the file's earlier failure).
QueuedFile* AdmitQueuedWrite(WriteQueue& q, std::unique_lock<std::mutex>& guard, int fd,
                             size_t count, int* error, Queued* refused) {
    *refused = Queued::No;
    const auto it = q.files.find(fd);
    if (it == q.files.end()) return nullptr;
    QueuedFile& file = it->second;
    if (steps::Watched()) {
        WaitForWorker(guard, [&] { return file.pieces == 0; });
        if (file.error == 0) return nullptr;
    }
    if (file.error != 0) {
        *error = file.error;
        *refused = Queued::Failed;
        return nullptr;
    }
    WaitForWorker(guard, [&] { return q.bytes == 0 || q.bytes + count <= kQueuedBytesMost; });
    return &file;
}

// A new piece of count bytes at offset of the file is counted and the worker woken.
void CountNewPiece(WriteQueue& q, QueuedFile& file, size_t count, int64_t offset) {
    q.bytes += count;
    q.waitingBytes += count;
    ++file.pieces;
    file.end = std::max(file.end, offset + static_cast<int64_t>(count));
    if (q.FrontTaken()) q.work.notify_one();
}

Queued QueueWrite(int fd, const void* buf, size_t count, int64_t offset, int* error) {
    if (gQueuedFiles.load(std::memory_order_acquire) == 0) return Queued::No;
    WriteQueue& q = Queue();
    std::unique_lock<std::mutex> guard(q.lock);
    Queued refused = Queued::No;
    QueuedFile* admitted = AdmitQueuedWrite(q, guard, fd, count, error, &refused);
    if (!admitted) return refused;
    QueuedFile& file = *admitted;
    // Without memory for the copy the write is made at the call, after the file's pieces.
    const auto direct = [&] { return WriteAtCall(guard, file, error); };
    const auto* from = static_cast<const uint8_t*>(buf);
    if (!q.pieces.empty()) {
        QueuedPiece& last = q.pieces.back();
        if (last.fd == fd && last.capacity - last.used >= count && !last.runs.empty()) {
            const bool wasTaken = q.FrontTaken();
            QueuedRun& run = last.runs.back();
            if (run.offset + static_cast<int64_t>(run.length) == offset) {
                run.length += count;
            } else {
                try {
                    last.runs.push_back(QueuedRun{offset, last.used, count});
                } catch (const std::bad_alloc&) {
                    return direct();
                }
            }
            std::memcpy(last.bytes.get() + last.used, from, count);
            last.used += count;
            q.bytes += count;
            q.waitingBytes += count;
            file.end = std::max(file.end, offset + static_cast<int64_t>(count));
            if (!wasTaken && q.FrontTaken()) q.work.notify_one();
            return Queued::Taken;
        }
    }
    QueuedPiece piece;
    if (count > kQueuedPieceBytes || !TakeSpare(q, kQueuedPieceBytes, &piece)) {
        const size_t capacity = std::max(count, kQueuedPieceBytes);
        piece.bytes.reset(new (std::nothrow) uint8_t[capacity]);
        if (!piece.bytes) return direct();
        piece.capacity = capacity;
    }
    piece.fd = fd;
    piece.used = count;
    try {
        piece.runs.push_back(QueuedRun{offset, 0, count});
        std::memcpy(piece.bytes.get(), from, count);
        q.pieces.push_back(std::move(piece));
    } catch (const std::bad_alloc&) {
        return direct();
    }
    CountNewPiece(q, file, count, offset);
    return Queued::Taken;
}

// Hands a lent buffer's first count bytes, to be written at offset of fd, to the worker as a
// piece of its own, without copying them; as QueueWrite otherwise. Taken: the buffer is the
// worker's; else it stays the caller's.
Queued QueueBuffer(int fd, uint8_t* buffer, size_t capacity, size_t count, int64_t offset,
                   int* error) {
    if (gQueuedFiles.load(std::memory_order_acquire) == 0) return Queued::No;
    WriteQueue& q = Queue();
    std::unique_lock<std::mutex> guard(q.lock);
    Queued refused = Queued::No;
    QueuedFile* admitted = AdmitQueuedWrite(q, guard, fd, count, error, &refused);
    if (!admitted) return refused;
    QueuedFile& file = *admitted;
    QueuedPiece piece;
    piece.fd = fd;
    piece.used = count;
    piece.capacity = capacity;
    try {
        piece.runs.push_back(QueuedRun{offset, 0, count});
        piece.bytes.reset(buffer);
        q.pieces.push_back(std::move(piece));
    } catch (const std::bad_alloc&) {
        // Without memory for the piece the write is made at the call, after the file's pieces.
        (void)piece.bytes.release();
        return WriteAtCall(guard, file, error);
    }
    CountNewPiece(q, file, count, offset);
    return Queued::Taken;
}

// The end of what was handed to the worker for fd (0 when nothing is).
int64_t QueuedEnd(int fd) {
    if (gQueuedFiles.load(std::memory_order_acquire) == 0) return 0;
    WriteQueue& q = Queue();
    std::lock_guard<std::mutex> guard(q.lock);
    const auto it = q.files.find(fd);
    return it == q.files.end() ? 0 : it->second.end;
}

// A file by its identity on the disk: an fsync through any descriptor of it makes all of it
// durable.
using FileIdentity = std::pair<dev_t, ino_t>;

// A descriptor to sync what is at path through, with its status in *st; -1 when there is
// nothing of it to sync (gone since, or neither a file nor a folder).
int OpenToSync(const std::string& path, int flags, struct stat* st) {
    // Without waiting: what another program put at the path since (a pipe) is not ours.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) return -1;
    if (::fstat(fd, st) != 0 || (!S_ISREG(st->st_mode) && !S_ISDIR(st->st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// 0, or the errno of the failed fsync.
int SyncPath(const std::string& path, int flags) {
    struct stat st {};
    const int fd = OpenToSync(path, flags, &st);
    if (fd < 0) return 0;
    const int failed = CountedFsync(fd) != 0 ? errno : 0;
    ::close(fd);
    return failed;
}

// One fsync of a SyncAll: what it is for, the descriptor it is made through (owned: opened for
// it), whether an injected fault refuses it (decided in the order of the syncs, before they
// start), its errno once made, and for a path its place in the caller's list.
struct SyncJob {
    enum class Kind { Written, ClosedFile, Folder };
    Kind kind;
    int fd;
    bool owned;
    bool refused;
    int failed;
    size_t path;
};

// The syncs are made side by side, on up to this many threads with the caller's: each waits
// mostly for the disk, and the file system's journal takes syncs that arrive together into one
// commit and one flush of the disk's cache, where syncs one after another wait for one each.
constexpr size_t kSideBySideSyncs = 8;

void MakeSyncs(std::vector<SyncJob>& jobs) {
    std::atomic<size_t> next{0};
    const auto work = [&jobs, &next] {
        for (size_t i = next.fetch_add(1); i < jobs.size(); i = next.fetch_add(1)) {
            SyncJob& job = jobs[i];
            if (job.refused) {
                job.failed = EIO;
                continue;
            }
            gSyncCalls.fetch_add(1, std::memory_order_relaxed);
            job.failed = ::fsync(job.fd) != 0 ? errno : 0;
        }
    };
    std::vector<std::thread> helpers;
    // Without a thread (or the memory for one), the caller makes the rest.
    try {
        const size_t wanted = std::min(jobs.size(), kSideBySideSyncs);
        helpers.reserve(wanted);
        for (size_t t = 1; t < wanted; ++t)
            helpers.emplace_back(work);
    } catch (...) {
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

bool FileStat::IsDir() const {
    return S_ISDIR(mode);
}
bool FileStat::IsLink() const {
    return S_ISLNK(mode);
}
bool FileStat::IsRegular() const {
    return S_ISREG(mode);
}

int16_t MapErrno(int err) {
    switch (err) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EEXIST:
        return dupFNErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return dskFulErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case EROFS:
        return wPrErr;
    case EBUSY:
    case ENOTEMPTY:
        return fBsyErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case EIO:
        return ioErr;
    case EINVAL:
        return paramErr;
    case ENOMEM:
        return memFullErr;
    case ELOOP:
        return fnfErr;
    default:
        return ioErr;
    }
}

// One file operation step of the test hook; true when it must fail.
static bool StepFails() {
    return steps::Fails(StepKind::FileOperation);
}

static void Fill(const struct stat& st, FileStat& out) {
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.mode = st.st_mode;
    out.uid = st.st_uid;
    out.gid = st.st_gid;
    out.nlink = static_cast<uint32_t>(st.st_nlink);
    out.size = st.st_size;
    out.atime = st.st_atime;
    out.mtime = st.st_mtime;
    out.ctime = st.st_ctime;
    out.mtimeNanos = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.ctimeNanos = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

int64_t ChangeClockNanos() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int16_t LinkStat(const std::string& path, FileStat& out) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return MapErrno(errno);
    Fill(st, out);
    return noErr;
}

int16_t Stat(const std::string& path, FileStat& out) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return MapErrno(errno);
    Fill(st, out);
    return noErr;
}

int16_t FdStat(int fd, FileStat& out) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return MapErrno(errno);
    Fill(st, out);
    // Bytes still on their way to the file lengthen it all the same.
    out.size = std::max<int64_t>(out.size, QueuedEnd(fd));
    return noErr;
}

int16_t OpenRegularFile(const std::string& path, int flags, int& fd) {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int failed = errno;
        // A socket cannot be opened at all, a folder not for writing: neither is a file.
        struct stat st;
        if (failed != ENOENT && failed != ELOOP && ::lstat(path.c_str(), &st) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return notAFileErr;
        return MapErrno(failed);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return notAFileErr;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return noErr;
}

int16_t OpenExisting(const std::string& path, bool write, int& fd) {
    fd = -1;
    if (StepFails()) return ioErr;
    identity::NoteFileOpen(path, write);
    const int16_t err = OpenRegularFile(path, write ? O_RDWR : O_RDONLY, fd);
    if (err != noErr) return err;
    if (write) NoteOpenForWriting(fd, path);
    return noErr;
}

int16_t CreateExclusive(const std::string& path, uint32_t mode, int& fd) {
    fd = -1;
    if (StepFails()) return ioErr;
    identity::NoteFileOpen(path, true);
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return MapErrno(errno);
    NoteOpenForWriting(fd, path);
    NoteEntriesChanged(path);
    return noErr;
}

namespace {
using FileKey = std::pair<uint64_t, uint64_t>;
std::optional<FileKey> FileWithMappingsGivenBack(int fd);
void WaitForGivenBackMappings(const FileKey& file);
} // namespace

int16_t CloseFd(int fd) {
    const int queued = WaitForQueuedFile(fd, true);
    const std::optional<FileKey> mappedFile = FileWithMappingsGivenBack(fd);
    NoteClosed(fd);
    int16_t err = ioErr;
    if (StepFails()) { // the descriptor goes all the same, as after a failed close(2)
        ::close(fd);
    } else {
        err = ::close(fd) != 0 ? MapErrno(errno) : OSErr(noErr);
    }
    // A mapping keeps the open file, and with it the file's claims, until it is given back:
    // once closed, the file is free for a claim of its next open.
    if (mappedFile) WaitForGivenBackMappings(*mappedFile);
    return queued != 0 ? MapErrno(queued) : err;
}

int16_t FinishQueuedWrites(int fd) {
    const int queued = WaitForQueuedFile(fd, true);
    return queued != 0 ? MapErrno(queued) : OSErr(noErr);
}

bool QueueWrites(int fd) {
    if (fd < 0 || steps::Watched()) return false;
    WriteQueue& q = Queue();
    std::lock_guard<std::mutex> guard(q.lock);
    if (!q.started) {
        KeepForksWorking();
        try {
            std::thread(WriteQueuedPieces).detach();
        } catch (...) { // no thread to be had: the writes stay the caller's
            return false;
        }
        q.started = true;
        std::atexit(WaitForAllQueuedAtExit);
    }
    if (q.files.count(fd)) return true;
    try {
        q.files.emplace(fd, QueuedFile{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    gQueuedFiles.fetch_add(1, std::memory_order_release);
    return true;
}

int16_t ReadAt(int fd, void* buf, size_t count, int64_t offset, size_t& done) {
    done = 0;
    if (StepFails()) return ioErr;
    (void)WaitForQueuedFile(fd, false); // a failed write is answered by the next write
    auto* p = static_cast<uint8_t*>(buf);
    while (done < count) {
        ssize_t n = ::pread(fd, p + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return MapErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return noErr;
}

namespace {

// The files mapped for reading, for the bus-error handler: a file that another program makes
// shorter while it is mapped faults where its lost bytes are touched. The fault then ends the
// process with a message naming the file, as a failed read would name it, instead of a crash
// without one. Slots are claimed and freed with atomics so that the handler can read them.
struct MappedFile {
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> size{0};
    char path[1024] = {0};
};
constexpr int kMappedFileSlots = 32;
MappedFile gMappedFiles[kMappedFileSlots];
std::atomic<bool> gBusHandlerInstalled{false};
struct sigaction gPreviousBusAction {};

void WriteToStandardError(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    for (MappedFile& file : gMappedFiles) {
        const uintptr_t start = file.start.load(std::memory_order_acquire);
        const size_t size = file.size.load(std::memory_order_acquire);
        if (start == 0 || at < start || at - start >= size) continue;
        WriteToStandardError(file.path[0] ? file.path : "a file being read");
        WriteToStandardError(": the file was made shorter by another program while it was being "
                             "read; nothing was changed by this run\n");
        ::_exit(1);
    }
    // Not one of ours: whoever handled the signal before handles it.
    if (gPreviousBusAction.sa_flags & SA_SIGINFO) {
        if (gPreviousBusAction.sa_sigaction) gPreviousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (gPreviousBusAction.sa_handler != SIG_IGN && gPreviousBusAction.sa_handler != SIG_DFL &&
        gPreviousBusAction.sa_handler) {
        gPreviousBusAction.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallBusHandler() {
    if (gBusHandlerInstalled.exchange(true)) return;
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGBUS, &action, &gPreviousBusAction) != 0) gBusHandlerInstalled = false;
}

void NoteMapped(const void* at, size_t size, int fd) {
    InstallBusHandler();
    for (MappedFile& file : gMappedFiles) {
        uintptr_t free = 0;
        if (!file.start.compare_exchange_strong(free, uintptr_t(1))) continue;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, file.path, sizeof file.path - 1);
        file.path[n > 0 ? size_t(n) : 0] = '\0';
        file.size.store(size, std::memory_order_release);
        file.start.store(reinterpret_cast<uintptr_t>(at), std::memory_order_release);
        return;
    }
    // More mappings than slots: the extra one faults without the message, as before.
}

void NoteUnmapped(const void* at) {
    for (MappedFile& file : gMappedFiles) {
        if (file.start.load(std::memory_order_acquire) != reinterpret_cast<uintptr_t>(at)) continue;
        file.size.store(0, std::memory_order_release);
        file.start.store(0, std::memory_order_release);
        return;
    }
}

// Mappings read ahead by a thread of the layer: it has the system map each new mapping's pages
// (MADV_POPULATE_READ, kReadAheadStep bytes at a time, up to kReadAheadMost of a mapping),
// reading from the disk what the system does not hold, while the reader works through the
// bytes before them; the reader then finds them mapped instead of stopping at each window of
// pages. Only advice: a system without it, or a step that fails (a file made shorter, whose
// lost bytes the reader meets as before), ends the mapping's read-ahead. Unmap waits for the
// step under way of its mapping. A second thread of the layer gives the mappings back: taking
// down the page tables of a mapping of hundreds of megabytes takes tens of milliseconds, which
// the reader spends going on instead (no address of the range is reused before it is given back).
constexpr size_t kReadAheadStep = size_t(4) << 20;
constexpr size_t kReadAheadMost = size_t(1) << 30;

// The file a mapping holds open, by device and inode.
using FileKey = std::pair<uint64_t, uint64_t>;

// A mapping's bytes still to read ahead, and all it was asked for so far (up to kReadAheadMost).
struct AheadMapping {
    uintptr_t mapping = 0;
    size_t asked = 0;
    std::deque<std::pair<uintptr_t, size_t>> parts; // start and length
};

struct ReadAhead {
    std::mutex lock;
    std::condition_variable work;    // mappings to read ahead
    std::condition_variable stepped; // a step ended
    std::deque<AheadMapping> mappings;
    size_t partsWaiting = 0;
    std::condition_variable unmapWork; // mappings to give back
    std::deque<std::tuple<uintptr_t, size_t, FileKey>> unmaps;
    std::condition_variable unmapped;   // a mapping was given back
    std::map<uintptr_t, FileKey> files; // the file of each live mapping
    std::map<FileKey, int> giving;      // the mappings of a file queued or being given back
    bool held = false;                  // HoldMappingsGivenBack
    uintptr_t current = 0;              // the mapping being read ahead
    bool stop = false;                  // its read-ahead is to stop after the step under way
    bool started = false;
    bool unmapperStarted = false;
};

std::atomic<int64_t> gAskedAhead{0};

ReadAhead& TheReadAhead() {
    static auto* readAhead = new ReadAhead; // never destroyed, as its thread
    return *readAhead;
}

void ReadMappingsAhead() {
#ifdef MADV_POPULATE_READ
    ReadAhead& r = TheReadAhead();
    std::unique_lock<std::mutex> guard(r.lock);
    for (;;) {
        r.work.wait(guard, [&] { return r.partsWaiting > 0; });
        auto it = std::find_if(r.mappings.begin(), r.mappings.end(),
                               [](const AheadMapping& m) { return !m.parts.empty(); });
        if (it == r.mappings.end()) { // not to be: the count follows the parts
            r.partsWaiting = 0;
            continue;
        }
        const uintptr_t mapping = it->mapping;
        const auto [start, size] = it->parts.front();
        it->parts.pop_front();
        --r.partsWaiting;
        r.current = mapping;
        r.stop = false;
        for (size_t done = 0; done < size && !r.stop;) {
            const size_t step = std::min(kReadAheadStep, size - done);
            guard.unlock();
            const int failed =
                ::madvise(reinterpret_cast<void*>(start + done), step, MADV_POPULATE_READ);
            guard.lock();
            if (failed != 0) break;
            done += step;
        }
        r.current = 0;
        r.stepped.notify_all();
    }
#endif
}

// Bytes [from, from + size) of the mapping at `at` read ahead by the layer's thread, as far as
// the mapping's kReadAheadMost allows.
void StartReadAhead(const void* at, const void* from, size_t size) {
#ifdef MADV_POPULATE_READ
    ReadAhead& r = TheReadAhead();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.started) {
        KeepForksWorking();
        try {
            std::thread(ReadMappingsAhead).detach();
        } catch (...) { // no thread: the reader's own faults map the pages, as without it
            return;
        }
        r.started = true;
    }
    const uintptr_t mapping = reinterpret_cast<uintptr_t>(at);
    const uintptr_t start = reinterpret_cast<uintptr_t>(from);
    try {
        auto it = std::find_if(r.mappings.begin(), r.mappings.end(),
                               [&](const AheadMapping& m) { return m.mapping == mapping; });
        if (it == r.mappings.end()) {
            r.mappings.emplace_back();
            it = std::prev(r.mappings.end());
            it->mapping = mapping;
        }
        size = std::min(size, kReadAheadMost - it->asked);
        if (size == 0) return;
        // A part that goes on from the last one waiting joins it.
        auto& parts = it->parts;
        if (!parts.empty() && start >= parts.back().first &&
            start <= parts.back().first + parts.back().second) {
            auto& last = parts.back();
            last.second = std::max(last.second, start + size - last.first);
        } else {
            parts.emplace_back(start, size);
            ++r.partsWaiting;
        }
        it->asked += size;
    } catch (const std::bad_alloc&) {
        return;
    }
    gAskedAhead.fetch_add(int64_t(size), std::memory_order_relaxed);
    r.work.notify_one();
#else
    (void)at;
    (void)from;
    (void)size;
#endif
}

// Gives back the mappings queued, one after the other, outside the lock.
void UnmapQueued() {
    ReadAhead& r = TheReadAhead();
    std::unique_lock<std::mutex> guard(r.lock);
    for (;;) {
        r.unmapWork.wait(guard, [&] { return !r.unmaps.empty() && !r.held; });
        const auto [start, size, file] = r.unmaps.front();
        r.unmaps.pop_front();
        guard.unlock();
        ::munmap(reinterpret_cast<void*>(start), size);
        guard.lock();
        const auto it = r.giving.find(file);
        if (it != r.giving.end() && --it->second <= 0) r.giving.erase(it);
        r.unmapped.notify_all();
    }
}

// The file fd has open, when mappings of some file wait to be given back (else none is needed).
std::optional<FileKey> FileWithMappingsGivenBack(int fd) {
    ReadAhead& r = TheReadAhead();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.giving.empty()) return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileKey(uint64_t(st.st_dev), uint64_t(st.st_ino));
}

// Returns once the mappings of the file that were handed to the unmapping thread are given back;
// those of other files, queued before or after, are not waited for.
void WaitForGivenBackMappings(const FileKey& file) {
    ReadAhead& r = TheReadAhead();
    std::unique_lock<std::mutex> guard(r.lock);
    r.unmapped.wait(guard, [&] { return !r.giving.count(file); });
}

// Notes the file of the mapping at `at` (of fd), which its unmapping then names.
bool NoteMappingFile(const void* at, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    ReadAhead& r = TheReadAhead();
    std::lock_guard<std::mutex> guard(r.lock);
    try {
        r.files[reinterpret_cast<uintptr_t>(at)] =
            FileKey(uint64_t(st.st_dev), uint64_t(st.st_ino));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The mapping given back by the layer's unmapping thread, or here when there is none (or its
// file is not known, which a close could then not wait for).
void UnmapLater(const void* at, size_t size) {
    ReadAhead& r = TheReadAhead();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        const auto known = r.files.find(reinterpret_cast<uintptr_t>(at));
        if (known != r.files.end()) {
            const FileKey file = known->second;
            r.files.erase(known);
            try {
                if (!r.unmapperStarted) {
                    KeepForksWorking();
                    std::thread(UnmapQueued).detach();
                    r.unmapperStarted = true;
                }
                ++r.giving[file];
                try {
                    r.unmaps.emplace_back(reinterpret_cast<uintptr_t>(at), size, file);
                } catch (...) {
                    if (--r.giving[file] <= 0) r.giving.erase(file);
                    throw;
                }
                r.unmapWork.notify_one();
                return;
            } catch (...) {
            }
        }
    }
    ::munmap(const_cast<void*>(at), size);
}

// fork(2) copies only the thread that calls it: the layer's threads are not in the child, and a
// lock one of them held at that moment would stay held there for ever. Before a fork the writes
// on their way and their data syncs are waited for, so that the child finds them on disk, and
// every lock of the layer is taken; after it the parent lets them go, and the child starts with
// none of the layer's threads, each started again when it is first needed.
void BeforeFork() {
    WriteQueue& q = Queue();
    std::unique_lock<std::mutex> queue(q.lock);
    WaitForWorker(queue, [&] { return q.bytes == 0 && q.pieces.empty() && q.syncing == 0; });
    (void)queue.release(); // held across the fork, let go by the handlers after it
    Pending().lock.lock();
    TheReadAhead().lock.lock();
}

void AfterForkInParent() {
    TheReadAhead().lock.unlock();
    Pending().lock.unlock();
    Queue().lock.unlock();
}

void AfterForkInChild() {
    // The parent's threads waited on these: in the child nothing does, so they start afresh.
    WriteQueue& q = Queue();
    new (&q.work) std::condition_variable;
    new (&q.written) std::condition_variable;
    new (&q.syncWork) std::condition_variable;
    // The files the parent queued write at the call in the child: their writes were waited for.
    q.files.clear();
    gQueuedFiles.store(0, std::memory_order_release);
    q.spare.clear();
    q.spareBytes = 0;
    q.toSync.clear();
    q.syncing = 0;
    q.waiting = 0;
    q.started = false;
    q.syncStarted = false;
    q.syncRefused = false;
    ReadAhead& r = TheReadAhead();
    new (&r.work) std::condition_variable;
    new (&r.stepped) std::condition_variable;
    new (&r.unmapWork) std::condition_variable;
    new (&r.unmapped) std::condition_variable;
    r.mappings.clear();
    r.partsWaiting = 0;
    r.current = 0;
    r.stop = false;
    r.started = false;
    // The child's copies of the mappings the parent was giving back go at once; one the parent's
    // thread was giving back at the fork stays mapped in the child, which no close waits for.
    for (const auto& [start, size, file] : r.unmaps)
        ::munmap(reinterpret_cast<void*>(start), size);
    r.unmaps.clear();
    r.giving.clear();
    r.unmapperStarted = false;
    r.lock.unlock();
    Pending().lock.unlock();
    q.lock.unlock();
}

void KeepForksWorking() {
    static std::once_flag registered;
    std::call_once(registered,
                   [] { (void)::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild); });
}

// The mapping at `at` is no longer read ahead once this answers.
void StopReadAhead(const void* at) {
    ReadAhead& r = TheReadAhead();
    std::unique_lock<std::mutex> guard(r.lock);
    if (!r.started) return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(at);
    const auto it = std::find_if(r.mappings.begin(), r.mappings.end(),
                                 [&](const AheadMapping& m) { return m.mapping == start; });
    if (it != r.mappings.end()) {
        r.partsWaiting -= std::min(r.partsWaiting, it->parts.size());
        r.mappings.erase(it);
    }
    if (r.current != start) return;
    r.stop = true;
    r.stepped.wait(guard, [&] { return r.current != start; });
}

} // namespace

const uint8_t* MapForReading(int fd, int64_t length, int64_t& mapped, bool wholeAhead) {
    mapped = 0;
    if (steps::Watched() || length <= 0) return nullptr;
    (void)WaitForQueuedFile(fd, false);
    // Bytes past the file's end would fault when touched: the mapping stops at the end.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int64_t size = std::min<int64_t>(length, st.st_size);
    if (size <= 0 || uint64_t(size) > SIZE_MAX) return nullptr;
    void* at = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) return nullptr;
    mapped = size;
    gMappedBytes.fetch_add(size, std::memory_order_relaxed);
    NoteMapped(at, size_t(size), fd);
    (void)NoteMappingFile(at, fd);
    // Without, the reader asks for what it touches ahead (ReadBytesAhead): a touch then finds
    // the pages in the system's copy, and reads around only a page that is not there.
    if (wholeAhead) ReadMappingAhead(static_cast<const uint8_t*>(at), size);
    return static_cast<const uint8_t*>(at);
}

void ReadMappingAhead(const uint8_t* bytes, int64_t mapped) {
    if (!bytes || mapped <= 0) return;
    // Only advice: a system that ignores it reads ahead less.
    (void)::madvise(const_cast<uint8_t*>(bytes), size_t(mapped), MADV_SEQUENTIAL);
    StartReadAhead(bytes, bytes, size_t(mapped));
}

void ReadMappedBytesAhead(const uint8_t* bytes, int64_t mapped, int64_t offset, int64_t count) {
    if (!bytes || offset < 0 || count <= 0 || offset >= mapped) return;
    // From the start of the page that holds offset: the system maps whole pages only.
    const int64_t page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
    const int64_t from = offset / page * page;
    const int64_t end = std::min(offset + count, mapped);
    StartReadAhead(bytes, bytes + from, size_t(end - from));
}

void ReadBytesAhead(int fd, int64_t offset, int64_t count) {
    (void)::posix_fadvise(fd, offset, count, POSIX_FADV_WILLNEED);
}

void Unmap(const uint8_t* bytes, int64_t mapped) {
    if (!bytes || mapped <= 0) return;
    StopReadAhead(bytes);
    NoteUnmapped(bytes);
    UnmapLater(bytes, size_t(mapped));
}

namespace {

// The write made at the call.
int16_t WriteDirect(int fd, const void* buf, size_t count, int64_t offset, size_t& done) {
    auto* p = static_cast<const uint8_t*>(buf);
    while (done < count) {
        NoteWritten(fd);
        ssize_t n = ::pwrite(fd, p + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return MapErrno(errno);
        }
        if (n == 0) return dskFulErr;
        NoteWrittenRange(fd, offset + static_cast<int64_t>(done), n);
        done += static_cast<size_t>(n);
    }
    return noErr;
}

} // namespace

int16_t WriteAt(int fd, const void* buf, size_t count, int64_t offset, size_t& done) {
    done = 0;
    if (StepFails()) return ioErr;
    int failed = 0;
    switch (QueueWrite(fd, buf, count, offset, &failed)) {
    case Queued::Taken:
        NoteWritten(fd);
        done = count;
        return noErr;
    case Queued::Failed:
        return MapErrno(failed);
    case Queued::No:
        break;
    }
    return WriteDirect(fd, buf, count, offset, done);
}

namespace {

// Under the queue's lock: whether buffer is lent, of size bytes; if so it is lent no longer.
bool GiveBackLent(WriteQueue& q, const void* buffer, size_t size) {
    const auto it = q.lent.find(buffer);
    if (!buffer || it == q.lent.end() || it->second != size) return false;
    q.lent.erase(it);
    return true;
}

} // namespace

void* TakeWriteBuffer(int fd, size_t size) {
    if (size == 0 || size > kQueuedPieceBytes || gQueuedFiles.load(std::memory_order_acquire) == 0)
        return nullptr;
    WriteQueue& q = Queue();
    QueuedPiece kept;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.files.count(fd) || steps::Watched()) return nullptr;
        (void)TakeSpare(q, size, &kept);
    }
    if (!kept.bytes) kept.bytes.reset(new (std::nothrow) uint8_t[size]);
    if (!kept.bytes) return nullptr;
    std::lock_guard<std::mutex> guard(q.lock);
    try {
        q.lent.emplace(kept.bytes.get(), size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return kept.bytes.release();
}

namespace {

// Under the queue's lock: a buffer given back (no longer lent) kept for reuse, or freed.
void KeepGivenBack(WriteQueue& q, void* buffer, size_t size) {
    QueuedPiece piece;
    piece.bytes.reset(static_cast<uint8_t*>(buffer));
    piece.capacity = size;
    KeepSpare(q, std::move(piece));
}

} // namespace

void DropWriteBuffer(void* buffer, size_t size) {
    WriteQueue& q = Queue();
    std::lock_guard<std::mutex> guard(q.lock);
    if (GiveBackLent(q, buffer, size)) KeepGivenBack(q, buffer, size);
}

int16_t WriteBufferAt(int fd, void* buffer, size_t size, size_t count, int64_t offset,
                      size_t& done) {
    done = 0;
    WriteQueue& q = Queue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (count > size || !GiveBackLent(q, buffer, size)) {
            // A buffer that is lent goes back all the same; any other address is not touched.
            if (GiveBackLent(q, buffer, size)) KeepGivenBack(q, buffer, size);
            return paramErr;
        }
    }
    int16_t err = noErr;
    int failed = 0;
    if (StepFails()) {
        err = ioErr;
    } else {
        switch (QueueBuffer(fd, static_cast<uint8_t*>(buffer), size, count, offset, &failed)) {
        case Queued::Taken:
            NoteWritten(fd);
            done = count;
            return noErr;
        case Queued::Failed:
            err = MapErrno(failed);
            break;
        case Queued::No:
            err = WriteDirect(fd, buffer, count, offset, done);
            break;
        }
    }
    std::lock_guard<std::mutex> guard(q.lock);
    KeepGivenBack(q, buffer, size);
    return err;
}

int16_t Truncate(int fd, int64_t size) {
    if (StepFails()) return ioErr;
    if (const int queued = WaitForQueuedFile(fd, false)) return MapErrno(queued);
    NoteWritten(fd);
    return ::ftruncate(fd, size) != 0 ? MapErrno(errno) : OSErr(noErr);
}

int16_t Lengthen(int fd, int64_t from, int64_t to) {
    if (StepFails()) return ioErr;
    if (to <= from) return noErr;
    // Bytes on their way past from would be cut by the shortening of a failure.
    if (QueuedEnd(fd) > from) {
        if (const int queued = WaitForQueuedFile(fd, false)) return MapErrno(queued);
    }
    struct statvfs vs {};
    if (::fstatvfs(fd, &vs) == 0) {
        const uint64_t blocks =
            vs.f_frsize ? (uint64_t(to - from) + vs.f_frsize - 1) / vs.f_frsize : 0;
        if (blocks > vs.f_bavail) return dskFulErr;
    }
    NoteWritten(fd);
    const int err = ::posix_fallocate(fd, from, to - from);
    if (err == 0) return noErr;
    while (::ftruncate(fd, from) != 0 && errno == EINTR) {
    }
    return MapErrno(err);
}

// Claims lie far past any data, so they never meet the byte ranges a program locks itself.
constexpr off_t kClaimOffset = INT64_MAX - 64;

int16_t ClaimOpenFile(int fd, Claim claim, int slot) {
    struct flock lock {};
    lock.l_type = claim == Claim::Exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kClaimOffset + slot;
    lock.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return permErr;
        return noErr; // no locks on this filesystem: nothing to enforce
    }
    return noErr;
}

int16_t Sync(int fd) {
    if (StepFails()) return ioErr;
    if (const int queued = WaitForQueuedFile(fd, false, true)) return MapErrno(queued);
    if (!steps::DiskSync()) return noErr;
    if (CountedFsync(fd) != 0) return MapErrno(errno);
    NoteSynced(fd);
    return noErr;
}

int64_t SyncCallsMade() {
    return gSyncCalls.load(std::memory_order_relaxed);
}

int64_t MappedBytesMade() {
    return gMappedBytes.load(std::memory_order_relaxed);
}

} // namespace kzplat::os

namespace kzplat {

void HoldMappingsGivenBack(bool hold) {
    os::ReadAhead& r = os::TheReadAhead();
    std::lock_guard<std::mutex> guard(r.lock);
    r.held = hold;
    if (!hold) r.unmapWork.notify_all();
}

int64_t MappedBytesAskedAhead() {
    return os::gAskedAhead.load(std::memory_order_relaxed);
}

} // namespace kzplat

namespace kzplat::os {

int16_t SyncAll() {
    if (const int queued = WaitForAllQueued()) return MapErrno(queued);
    Unsynced& u = Pending();
    std::set<int> written;
    std::set<std::string> closedFiles, folders;
    {
        std::lock_guard<std::mutex> guard(u.lock);
        written.swap(u.written);
        closedFiles.swap(u.closedFiles);
        folders.swap(u.folders);
        // What needs no sync is dropped (a file open for writing, by its path).
        if (!u.leftUnsynced.empty()) {
            for (auto it = written.begin(); it != written.end();) {
                const auto open = u.openForWriting.find(*it);
                const bool left = open != u.openForWriting.end() && IsLeftUnsynced(u, open->second);
                it = left ? written.erase(it) : std::next(it);
            }
            for (std::set<std::string>* paths : {&closedFiles, &folders})
                for (auto it = paths->begin(); it != paths->end();)
                    it = IsLeftUnsynced(u, *it) ? paths->erase(it) : std::next(it);
        }
    }
    if (!steps::DiskSync()) return noErr;
    // What did not reach the disk stays pending, so that a later sync tries it again; the
    // first failure is the answer.
    std::vector<SyncJob> jobs;
    std::vector<std::string> jobPaths; // the path of each job made for a path
    // A closed file open again (a file moved into place and reopened) is synced through its
    // descriptor: not again by its path, unless that sync failed.
    std::map<FileIdentity, size_t> byIdentity;
    std::vector<std::pair<std::string, size_t>> sameAsWritten;
    const auto addPath = [&](const std::string& path, int flags, SyncJob::Kind kind) {
        struct stat st {};
        const int fd = OpenToSync(path, flags, &st);
        if (fd < 0) return;
        if (kind == SyncJob::Kind::ClosedFile) {
            const auto same = byIdentity.find(FileIdentity(st.st_dev, st.st_ino));
            if (same != byIdentity.end()) {
                ::close(fd);
                sameAsWritten.emplace_back(path, same->second);
                return;
            }
        }
        jobs.push_back(SyncJob{kind, fd, true, steps::SyncFails(), 0, jobPaths.size()});
        jobPaths.push_back(path);
    };
    // Room for every job first: a descriptor opened for one is never lost to a failed push.
    jobs.reserve(written.size() + closedFiles.size() + folders.size());
    jobPaths.reserve(closedFiles.size() + folders.size());
    for (int fd : written) {
        struct stat st {};
        const bool stated = ::fstat(fd, &st) == 0;
        jobs.push_back(SyncJob{SyncJob::Kind::Written, fd, false, steps::SyncFails(), 0, 0});
        if (stated && !jobs.back().refused)
            byIdentity.emplace(FileIdentity(st.st_dev, st.st_ino), jobs.size() - 1);
    }
    for (const std::string& path : closedFiles)
        addPath(path, O_NOFOLLOW, SyncJob::Kind::ClosedFile);
    for (const std::string& path : folders)
        addPath(path, O_DIRECTORY, SyncJob::Kind::Folder);
    MakeSyncs(jobs);
    int firstFailure = 0;
    std::set<int> failedFiles;
    std::set<std::string> failedPaths, failedFolders;
    for (const SyncJob& job : jobs) {
        if (job.owned) ::close(job.fd);
        if (job.failed == 0) continue;
        if (firstFailure == 0) firstFailure = job.failed;
        if (job.kind == SyncJob::Kind::Written)
            failedFiles.insert(job.fd);
        else
            (job.kind == SyncJob::Kind::Folder ? failedFolders : failedPaths)
                .insert(jobPaths[job.path]);
    }
    for (const auto& [path, first] : sameAsWritten)
        if (jobs[first].failed != 0)
            if (const int failed = SyncPath(path, O_NOFOLLOW)) {
                if (firstFailure == 0) firstFailure = failed;
                failedPaths.insert(path);
            }
    if (firstFailure == 0) return noErr;
    {
        std::lock_guard<std::mutex> guard(u.lock);
        for (int fd : failedFiles)
            if (u.openForWriting.count(fd)) u.written.insert(fd);
        u.closedFiles.insert(failedPaths.begin(), failedPaths.end());
        u.folders.insert(failedFolders.begin(), failedFolders.end());
    }
    return MapErrno(firstFailure);
}

int16_t MakeDir(const std::string& path, uint32_t mode) {
    if (StepFails()) return ioErr;
    if (::mkdir(path.c_str(), mode) != 0) return MapErrno(errno);
    NoteEntriesChanged(path);
    return noErr;
}

int16_t RemoveFile(const std::string& path) {
    if (StepFails()) return ioErr;
    if (::unlink(path.c_str()) != 0) return MapErrno(errno);
    NoteRemoved(path);
    return noErr;
}

int16_t RemoveDir(const std::string& path) {
    if (StepFails()) return ioErr;
    if (::rmdir(path.c_str()) != 0) return MapErrno(errno);
    NoteRemoved(path);
    return noErr;
}

int16_t RenameNoReplace(const std::string& from, const std::string& to) {
    if (StepFails()) return ioErr;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        NoteRenamed(from, to);
        return noErr;
    }
    if (errno != EINVAL && errno != ENOSYS) return MapErrno(errno);
    // Filesystems without RENAME_NOREPLACE: check, then rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return dupFNErr;
    if (::rename(from.c_str(), to.c_str()) != 0) return MapErrno(errno);
    NoteRenamed(from, to);
    return noErr;
}

int16_t RenameReplace(const std::string& from, const std::string& to) {
    if (StepFails()) return ioErr;
    if (::rename(from.c_str(), to.c_str()) != 0) return MapErrno(errno);
    NoteRenamed(from, to);
    return noErr;
}

int16_t ListDir(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    DIR* d = ::opendir(path.c_str());
    if (!d) return MapErrno(errno);
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        names.push_back(std::move(n));
    }
    ::closedir(d);
    return noErr;
}

int16_t ReadLink(const std::string& path, std::string& target) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return MapErrno(errno);
    if (static_cast<size_t>(n) >= buf.size()) return bdNamErr;
    target.assign(buf.data(), static_cast<size_t>(n));
    return noErr;
}

int16_t ChangeMode(const std::string& path, uint32_t mode) {
    if (StepFails()) return ioErr;
    if (::chmod(path.c_str(), mode) != 0) return MapErrno(errno);
    NoteFileChanged(path);
    return noErr;
}

int16_t SetTimes(const std::string& path, int64_t atime, int64_t mtime) {
    if (StepFails()) return ioErr;
    struct timespec ts[2];
    ts[0].tv_sec = atime;
    ts[0].tv_nsec = atime < 0 ? UTIME_OMIT : 0;
    ts[1].tv_sec = mtime;
    ts[1].tv_nsec = 0;
    if (atime < 0) ts[0].tv_sec = 0;
    if (::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0) return MapErrno(errno);
    NoteFileChanged(path);
    return noErr;
}

namespace {
std::atomic<int64_t> gReportedFreeBytes{-1};
} // namespace

void ReportFreeBytes(int64_t bytes) {
    gReportedFreeBytes.store(bytes < 0 ? -1 : bytes);
}

int16_t FsSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes,
                uint32_t& blockSize) {
    struct statvfs sv;
    if (::statvfs(path.c_str(), &sv) != 0) return MapErrno(errno);
    blockSize = static_cast<uint32_t>(sv.f_frsize ? sv.f_frsize : sv.f_bsize);
    freeBytes = static_cast<uint64_t>(sv.f_bavail) * blockSize;
    if (const int64_t reported = gReportedFreeBytes.load(); reported >= 0)
        freeBytes = static_cast<uint64_t>(reported);
    totalBytes = static_cast<uint64_t>(sv.f_blocks) * blockSize;
    return noErr;
}

int16_t ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    if (StepFails()) return ioErr;
    int fd = -1;
    int16_t err = OpenRegularFile(path, O_RDONLY, fd);
    if (err != noErr) return err;
    FileStat st;
    err = FdStat(fd, st);
    if (err == noErr) {
        out.resize(static_cast<size_t>(st.size));
        size_t done = 0;
        err = ReadAt(fd, out.data(), out.size(), 0, done);
        out.resize(done);
    }
    ::close(fd);
    return err;
}

int16_t WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, uint32_t mode,
                       bool syncLater) {
    std::string tmp;
    int fd = -1;
    int16_t err = CreateSaveBeside(path, mode, fd, tmp);
    if (err != noErr) return err;
    size_t done = 0;
    err = WriteAt(fd, bytes.data(), bytes.size(), 0, done);
    // Left to a later sync, the bytes are still on their way to the disk before the name is
    // theirs, so that the fsync at SyncAll (after others made their own) has nothing to wait
    // for. CloseFd keeps the file among those with writes not synced, by the name it then
    // takes (RenameReplace).
    if (err == noErr && syncLater && steps::DiskSync() && !bytes.empty()) {
        while (::sync_file_range(fd, 0, int64_t(bytes.size()), SYNC_FILE_RANGE_WRITE) != 0 &&
               errno == EINTR) {
        }
    }
    if (err == noErr && !syncLater) err = Sync(fd);
    int16_t cerr = CloseFd(fd);
    if (err == noErr) err = cerr;
    if (err == noErr) err = RenameReplace(tmp, path);
    if (err != noErr) ::unlink(tmp.c_str());
    return err;
}

namespace {
std::atomic<bool> gWholeFileSyncsLeft{false};
} // namespace

void LeaveWholeFileSyncs(bool leave) {
    gWholeFileSyncsLeft.store(leave, std::memory_order_relaxed);
}

bool WholeFileSyncsLeft() {
    return gWholeFileSyncsLeft.load(std::memory_order_relaxed);
}

int16_t ReplaceWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, int& fd,
                         FileStat& st) {
    fd = -1;
    FileStat old;
    int16_t err = Stat(path, old);
    if (err != noErr) return err;
    // A hidden name beside the file that no other item has: never one that is removed first.
    std::string tmp;
    err = CreateSaveBeside(path, old.mode & 07777, fd, tmp);
    if (err != noErr) return err;
    ::fchmod(fd, old.mode & 07777); // the umask took bits the old file has
    size_t done = 0;
    err = WriteAt(fd, bytes.data(), bytes.size(), 0, done);
    // Left to the next SyncAll, the bytes are only on their way to the disk before the name is
    // theirs (see WriteWholeFile).
    if (err == noErr && WholeFileSyncsLeft()) {
        if (steps::DiskSync() && !bytes.empty())
            while (::sync_file_range(fd, 0, int64_t(bytes.size()), SYNC_FILE_RANGE_WRITE) != 0 &&
                   errno == EINTR) {
            }
    } else if (err == noErr) {
        err = Sync(fd);
    }
    if (err == noErr) err = FdStat(fd, st);
    if (err == noErr) err = RenameReplace(tmp, path);
    if (err != noErr) {
        NoteClosed(fd);
        ::close(fd);
        fd = -1;
        ::unlink(tmp.c_str());
    }
    return err;
}

namespace {

constexpr char kSavePrefix[] = ".kzsave-";

// The process id of a save's name (".kzsave-<id>-<number>"), 0 for any other name.
long SaveOwner(const std::string& name) {
    const size_t head = sizeof kSavePrefix - 1;
    if (name.compare(0, head, kSavePrefix) != 0) return 0;
    const size_t dash = name.find('-', head);
    if (dash == std::string::npos || dash == head || dash + 1 == name.size()) return 0;
    for (size_t i = head; i < name.size(); ++i)
        if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
    if (dash - head > 9) return 0;
    return std::atol(name.substr(head, dash - head).c_str());
}

// A save's name beside path that this process has not given before.
std::string SaveName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    return folder + "/" + kSavePrefix + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1) + 1);
}

} // namespace

int16_t CreateSaveBeside(const std::string& path, uint32_t mode, int& fd, std::string& made) {
    int16_t err = dupFNErr;
    for (int attempt = 0; attempt < 64 && err == dupFNErr; ++attempt) {
        made = SaveName(path);
        err = CreateExclusive(made, mode, fd);
    }
    return err;
}

void RemoveEndedSaves(const std::string& folder, std::vector<std::string>& removed) {
    std::vector<std::string> names;
    if (ListDir(folder, names) != noErr) return;
    for (const std::string& name : names) {
        const long owner = SaveOwner(name);
        if (owner <= 0 || owner == long(::getpid())) continue;
        if (::kill(pid_t(owner), 0) == 0 || errno != ESRCH) continue; // still running
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (RemoveFile(path) == noErr) removed.push_back(path);
    }
}

int16_t SyncFolder(const std::string& folder) {
    if (StepFails()) return ioErr;
    if (steps::DiskSync()) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return MapErrno(errno);
        const int failed = CountedFsync(fd) != 0 ? errno : 0;
        ::close(fd);
        if (failed != 0) return MapErrno(failed);
    }
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.folders.erase(folder);
    return noErr;
}

void LeaveUnsynced(const std::string& path) {
    Unsynced& u = Pending();
    std::lock_guard<std::mutex> guard(u.lock);
    u.leftUnsynced.insert(path);
}

int16_t LinkSaveBeside(const std::string& path, std::string& made) {
    if (StepFails()) return ioErr;
    int16_t err = dupFNErr;
    for (int attempt = 0; attempt < 64 && err == dupFNErr; ++attempt) {
        made = SaveName(path);
        err = ::link(path.c_str(), made.c_str()) == 0 ? OSErr(noErr) : MapErrno(errno);
    }
    if (err == noErr) NoteEntriesChanged(made);
    return err;
}

int16_t ClaimForJob(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return fBsyErr;
        return noErr; // no locks on this filesystem: nothing to enforce
    }
    return noErr;
}

void EndJob(int fd) {
    ::flock(fd, LOCK_UN);
}

Identity CurrentIdentity() {
    Identity id;
    id.uid = ::geteuid();
    id.gids.push_back(::getegid());
    int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(n));
        n = ::getgroups(n, groups.data());
        for (int i = 0; i < n; ++i)
            id.gids.push_back(groups[static_cast<size_t>(i)]);
    }
    return id;
}

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return "/";
    return buf.data();
}

std::string EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

int16_t MakePrivateDir(const std::string& parent, const std::string& prefix, std::string& out) {
    std::string templ = parent + "/" + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return MapErrno(errno);
    out = buf.data();
    NoteEntriesChanged(out);
    return noErr;
}

namespace {
int RemoveTreeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}
} // namespace

int16_t RemoveTree(const std::string& path) {
    if (::nftw(path.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0)
        return MapErrno(errno);
    NoteEntriesChanged(path);
    return noErr;
}

} // namespace kzplat::os
