// kz_maintenance_bench [--records N] [--repeat R] [--cold] [--folder F] [--keep]: the
// maintenance tools against SQLite on the same records. kzsample's benchmark profile makes the
// database (one table of six fields: a long key, two indexed alpha fields, a real, a long and a
// 60-character text, every third record deleted); the sample library's generator (BenchRecord)
// gives the same values to an SQLite table of the same columns, indexes and deletions. Then it
// times:
//   - the data file check (kzcheck, through KzMender's start-up) against PRAGMA quick_check,
//     which checks the same things of each page and row (structure, sizes, order of the keys in
//     each index) without looking up every index entry's row; and, as a further line, against
//     PRAGMA integrity_check, which also matches every index against every row;
//   - the command-line compaction (KzMender -compdata) against VACUUM INTO a new file (the
//     compaction too writes a new file and keeps the old one), and against the machine's copy
//     floor: reading the data file and its segments once, writing a file of the compacted
//     file's size and syncing it, the least any compaction can do here.
// Both sides are timed as whole programs on the same records, start-up, open and quit included:
// SQLite's statements run in a program of their own (this one, started again with
// --sqlite-quick, --sqlite-integrity or --sqlite-vacuum); their time inside this process is
// shown too. The peers of a comparison run in rounds (R, 3 by default): each peer once a round,
// the order turning by one from round to round, so that a load that comes and goes on the
// machine falls on every peer alike; each ratio is taken within a round, and its smallest and
// median value over the rounds are shown, with the machine's load before the rounds. Both
// databases are made, then flushed to the disk, before anything is timed, so that neither
// side's timing pays for writing out the other's or its own making; and before each timed run,
// whichever peer it is, the bench's file system is synced (syncfs, untimed), so that no run
// pays for writing back what an earlier run wrote (the compactions write a new file each). With
// --cold, every input file (ours, SQLite's) is then dropped from the page cache
// (POSIX_FADV_DONTNEED) before each run.
//
// For each peer it also shows what the program read and wrote through its system calls (rchar
// and wchar of /proc/<pid>/io, read while the ended program is not yet reaped) over the input's
// size (the data file and its segments; the SQLite file), with --cold what the disk gave it
// (read_bytes), and how many fsyncs it made (see SyncCountFile). Bytes that a program reads
// through a mapping of the file (the place-ordered scans of ours map the segments where they
// can) are not among rchar's: ours counts the bytes it maps (KZ_MAPPED_BYTES_OUT) and its read
// figure is both together, with the mapped part shown apart. The closing lines are
//   verify <our seconds> <quick_check's seconds> <ours over theirs> min <least ratio>
//   integrity <our seconds> <integrity_check's seconds> <ours over theirs> min <least ratio>
//   load <min> <median> <max> (...)
//   compact <our seconds> <VACUUM INTO's seconds> <ours over theirs> min <least ratio>
//   floor <our compaction's seconds> <the floor's seconds> <ours over the floor> min <least>
//   load <min> <median> <max> (...)
// (seconds and ratios the medians of the rounds) so that runs can be compared over time. Status
// 0 when every step succeeded.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "SqliteTwin.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
    int32_t records = 1000000;
    int32_t repeat = 3;
    bool cold = false;
    std::string folder;
    bool keep = false;
};

bool ParseOptions(int argc, char** argv, Options* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--records" || arg == "--repeat") && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || n < 1 || n > 100000000) return false;
            if (arg == "--repeat" && n > 99) return false;
            (arg == "--records" ? out->records : out->repeat) = static_cast<int32_t>(n);
        } else if (arg == "--folder" && i + 1 < argc) {
            out->folder = argv[++i];
        } else if (arg == "--keep") {
            out->keep = true;
        } else if (arg == "--cold") {
            out->cold = true;
        } else {
            return false;
        }
    }
    return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// How the fsyncs of a program are counted, without tracing it: each program counts its own and
// writes the count at exit into the file an environment variable names, and a run's count is
// the sum of what it wrote. Ours count in the platform's file layer, through which every
// fsync(2) of our programs goes (Sync, SyncAll and the whole-file writes; KZ_SYNC_COUNT_OUT).
// SQLite's program counts every xSync of its files through a VFS of its own over the default
// one (CountingOpen; each xSync is one fsync or fdatasync of the file, and the first of a journal
// it made one more, of the journal's folder, as the default VFS does); it writes its count into
// a file of its own, since the platform layer this program links writes its own count (0) at
// exit too. A run that wrote no count shows "-".
constexpr char kSyncCountVariable[] = "KZ_SYNC_COUNT_OUT";
constexpr char kSqliteSyncCountVariable[] = "KZ_BENCH_SQLITE_SYNC_COUNT_OUT";
constexpr char kMappedBytesVariable[] = "KZ_MAPPED_BYTES_OUT";

// What one whole-program run took: its time, the bytes its read and write calls moved and its
// read and write calls (rchar, wchar, syscr, syscw of /proc/<pid>/io: what it asked for), the
// bytes the disk gave it (read_bytes: what it asked for that the page cache did not hold), and
// its fsyncs (-1: not counted).
struct RunCost {
    double seconds = 0;
    bool io = false; // the counts below were read
    uint64_t readBytes = 0, writtenBytes = 0, readCalls = 0, writeCalls = 0;
    uint64_t diskReadBytes = 0;
    int64_t syncs = -1;
    uint64_t mappedBytes = 0; // bytes of files mapped for reading (ours), among readBytes
};

// The counts of /proc/<pid>/io of a program that has ended and is not yet reaped.
bool ReadProcessIo(pid_t pid, RunCost* cost) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    if (!in) return false;
    std::string name;
    uint64_t value = 0;
    int found = 0;
    while (in >> name >> value) {
        if (name == "rchar:") cost->readBytes = value, ++found;
        if (name == "wchar:") cost->writtenBytes = value, ++found;
        if (name == "syscr:") cost->readCalls = value, ++found;
        if (name == "syscw:") cost->writeCalls = value, ++found;
        if (name == "read_bytes:") cost->diskReadBytes = value;
    }
    return found == 4;
}

// Runs a program with a home, a temporary folder and a local domain inside the bench's folder;
// answers its exit status (-1 when it did not start or did not exit), its run time and costs in
// *cost. What a failed run printed is shown unless showFailure is false.
int RunMeasured(const std::vector<std::string>& args, const std::string& root, RunCost* cost,
                bool showFailure = true) {
    *cost = RunCost{};
    const std::string syncs[] = {root + "/tmp/syncs.txt", root + "/tmp/sqlite-syncs.txt"};
    const std::string mappedFile = root + "/tmp/mapped.txt";
    std::error_code ec;
    for (const std::string& f : syncs)
        fs::remove(f, ec);
    fs::remove(mappedFile, ec);
    std::vector<std::string> env = {"HOME=" + root + "/home",
                                    "TMPDIR=" + root + "/tmp",
                                    "KZ_LOCAL_DOMAIN=" + root + "/local",
                                    "PATH=/usr/bin:/bin",
                                    std::string(kSyncCountVariable) + "=" + syncs[0],
                                    std::string(kSqliteSyncCountVariable) + "=" + syncs[1],
                                    std::string(kMappedBytesVariable) + "=" + mappedFile};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0 ||
            std::strncmp(*e, "UBSAN_OPTIONS=", 14) == 0)
            env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // What the program prints goes to a file of the bench's folder, shown when it fails.
    const std::string output = root + "/tmp/run.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    // Waited for without reaping it, so that its /proc entry still holds its counts.
    siginfo_t info{};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0)
        if (errno != EINTR) return -1;
    cost->seconds = Seconds(start);
    cost->io = ReadProcessIo(pid, cost);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    for (const std::string& f : syncs) {
        std::ifstream in(f);
        int64_t n = -1;
        if (in >> n && n >= 0) cost->syncs = std::max<int64_t>(cost->syncs, 0) + n;
    }
    {
        std::ifstream in(mappedFile);
        int64_t n = 0;
        if (in >> n && n > 0) {
            cost->mappedBytes = uint64_t(n);
            cost->readBytes += uint64_t(n);
        }
    }
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (result != 0 && showFailure) {
        std::ifstream in(output);
        std::string line;
        while (std::getline(in, line))
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    return result;
}

// The bytes of a file, and, for a data file, of its segment files (".KzS") beside it.
uint64_t InputBytes(const std::string& path) {
    std::error_code ec;
    uint64_t bytes = fs::file_size(path, ec);
    if (ec) bytes = 0;
    if (fs::path(path).extension() == ".KzD")
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ec))
            if (entry.path().extension() == ".KzS") bytes += entry.file_size(ec);
    return bytes;
}

// The data file and its segments (".KzS" beside it), the data file first.
std::vector<std::string> DataFileAndSegments(const std::string& path) {
    std::vector<std::string> files = {path};
    std::vector<std::string> segments;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ec))
        if (entry.path().extension() == ".KzS") segments.push_back(entry.path().string());
    std::sort(segments.begin(), segments.end());
    files.insert(files.end(), segments.begin(), segments.end());
    return files;
}

// --- SQLite's side ---

// Counts the xSync calls of every file SQLite opens through the default VFS, which this VFS
// wraps; every other call goes to the wrapped one unchanged.
std::atomic<int64_t> gSqliteSyncs{0};
sqlite3_vfs* gRealVfs = nullptr;
sqlite3_io_methods gCountingMethods{};
const sqlite3_io_methods* gRealMethods = nullptr;

struct CountingFile {
    sqlite3_file base;
    sqlite3_file* real; // the wrapped VFS's file, right after this one
    // A journal the open made: the default VFS syncs its folder too at its first xSync.
    bool folderSyncPending;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<CountingFile*>(f)->real;
}

int CountingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                 int* outFlags) {
    auto* counting = reinterpret_cast<CountingFile*>(file);
    counting->real = reinterpret_cast<sqlite3_file*>(counting + 1);
    counting->base.pMethods = nullptr;
    constexpr int kJournals =
        SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;
    counting->folderSyncPending = (flags & SQLITE_OPEN_CREATE) && (flags & kJournals);
    const int rc = gRealVfs->xOpen(gRealVfs, name, counting->real, flags, outFlags);
    if (counting->real->pMethods) {
        // The wrappers are made once, from the first file's methods (the default VFS's files all
        // have methods of the same version).
        if (!gRealMethods) {
            gRealMethods = counting->real->pMethods;
            gCountingMethods = *gRealMethods;
            gCountingMethods.xClose = [](sqlite3_file* f) {
                const int r = Real(f)->pMethods->xClose(Real(f));
                f->pMethods = nullptr;
                return r;
            };
            gCountingMethods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                return Real(f)->pMethods->xRead(Real(f), p, n, at);
            };
            gCountingMethods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                return Real(f)->pMethods->xWrite(Real(f), p, n, at);
            };
            gCountingMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return Real(f)->pMethods->xTruncate(Real(f), size);
            };
            gCountingMethods.xSync = [](sqlite3_file* f, int flags) {
                auto* counting = reinterpret_cast<CountingFile*>(f);
                gSqliteSyncs.fetch_add(counting->folderSyncPending ? 2 : 1,
                                       std::memory_order_relaxed);
                counting->folderSyncPending = false;
                return Real(f)->pMethods->xSync(Real(f), flags);
            };
            gCountingMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return Real(f)->pMethods->xFileSize(Real(f), size);
            };
            gCountingMethods.xLock = [](sqlite3_file* f, int lock) {
                return Real(f)->pMethods->xLock(Real(f), lock);
            };
            gCountingMethods.xUnlock = [](sqlite3_file* f, int lock) {
                return Real(f)->pMethods->xUnlock(Real(f), lock);
            };
            gCountingMethods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
            };
            gCountingMethods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Real(f)->pMethods->xFileControl(Real(f), op, arg);
            };
            gCountingMethods.xSectorSize = [](sqlite3_file* f) {
                return Real(f)->pMethods->xSectorSize(Real(f));
            };
            gCountingMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
            };
            if (gRealMethods->iVersion >= 2 && gRealMethods->xShmMap) {
                gCountingMethods.xShmMap = [](sqlite3_file* f, int page, int size, int extend,
                                              void volatile** out) {
                    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
                };
                gCountingMethods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
                };
                gCountingMethods.xShmBarrier = [](sqlite3_file* f) {
                    Real(f)->pMethods->xShmBarrier(Real(f));
                };
                gCountingMethods.xShmUnmap = [](sqlite3_file* f, int remove) {
                    return Real(f)->pMethods->xShmUnmap(Real(f), remove);
                };
            }
            if (gRealMethods->iVersion >= 3 && gRealMethods->xFetch) {
                gCountingMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
                };
                gCountingMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                    return Real(f)->pMethods->xUnfetch(Real(f), at, p);
                };
            }
        }
        // The wrappers call each file's own methods.
        counting->base.pMethods = &gCountingMethods;
    }
    return rc;
}

sqlite3_vfs gCountingVfs{};

// Makes the counting VFS the default one.
bool InstallCountingVfs() {
    gRealVfs = sqlite3_vfs_find(nullptr);
    if (!gRealVfs) return false;
    gCountingVfs = *gRealVfs;
    gCountingVfs.zName = "kz-counting";
    gCountingVfs.szOsFile = int(sizeof(CountingFile)) + gRealVfs->szOsFile;
    gCountingVfs.pNext = nullptr;
    gCountingVfs.xOpen = CountingOpen;
    // The wrapped VFS's own calls get the wrapped VFS.
    gCountingVfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
        return gRealVfs->xDelete(gRealVfs, name, syncDir);
    };
    gCountingVfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
        return gRealVfs->xAccess(gRealVfs, name, flags, out);
    };
    gCountingVfs.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
        return gRealVfs->xFullPathname(gRealVfs, name, n, out);
    };
    gCountingVfs.xRandomness = [](sqlite3_vfs*, int n, char* out) {
        return gRealVfs->xRandomness(gRealVfs, n, out);
    };
    gCountingVfs.xSleep = [](sqlite3_vfs*, int micro) { return gRealVfs->xSleep(gRealVfs, micro); };
    gCountingVfs.xCurrentTime = [](sqlite3_vfs*, double* out) {
        return gRealVfs->xCurrentTime(gRealVfs, out);
    };
    gCountingVfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
        return gRealVfs->xGetLastError(gRealVfs, n, out);
    };
    if (gRealVfs->iVersion >= 2 && gRealVfs->xCurrentTimeInt64)
        gCountingVfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
            return gRealVfs->xCurrentTimeInt64(gRealVfs, out);
        };
    // No extensions are loaded, and no system call is replaced.
    gCountingVfs.xDlOpen = nullptr;
    gCountingVfs.xDlError = nullptr;
    gCountingVfs.xDlSym = nullptr;
    gCountingVfs.xDlClose = nullptr;
    if (gCountingVfs.iVersion >= 3) {
        gCountingVfs.xSetSystemCall = nullptr;
        gCountingVfs.xGetSystemCall = nullptr;
        gCountingVfs.xNextSystemCall = nullptr;
    }
    return sqlite3_vfs_register(&gCountingVfs, 1) == SQLITE_OK;
}

void WriteSqliteSyncCount() {
    const char* path = std::getenv(kSqliteSyncCountVariable);
    if (!path || !*path) return;
    std::ofstream out(path, std::ios::trunc);
    out << gSqliteSyncs.load() << "\n";
}

// PRAGMA quick_check or integrity_check over the whole file: true when it answers "ok".
bool SqliteCheck(const std::string& path, const char* pragma, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* check = nullptr;
    const std::string sql = std::string("PRAGMA ") + pragma;
    ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &check, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_step(check) == SQLITE_ROW &&
         std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    sqlite3_close(db);
    *seconds = Seconds(start);
    return ok;
}

// VACUUM INTO a new file, as the compaction writes a new data file and keeps the old one.
bool SqliteVacuum(const std::string& path, const std::string& into, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    sqlite3_stmt* vacuum = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_bind_text(vacuum, 1, into.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
    ok = ok && sqlite3_step(vacuum) == SQLITE_DONE;
    sqlite3_finalize(vacuum);
    sqlite3_close(db);
    *seconds = Seconds(start);
    return ok;
}

// The bench started again for one of SQLite's statements: --sqlite-quick PATH,
// --sqlite-integrity PATH or --sqlite-vacuum PATH INTO. Answers -1 when argv asks for none,
// else the exit status.
int RunSqliteProgram(int argc, char** argv) {
    if (argc < 2) return -1;
    const std::string mode = argv[1];
    if (mode != "--sqlite-quick" && mode != "--sqlite-integrity" && mode != "--sqlite-vacuum")
        return -1;
    if (!InstallCountingVfs()) return 1;
    double seconds = 0;
    int status = 1;
    if (mode == "--sqlite-quick" && argc == 3)
        status = SqliteCheck(argv[2], "quick_check", &seconds) ? 0 : 1;
    else if (mode == "--sqlite-integrity" && argc == 3)
        status = SqliteCheck(argv[2], "integrity_check", &seconds) ? 0 : 1;
    else if (mode == "--sqlite-vacuum" && argc == 4)
        status = SqliteVacuum(argv[2], argv[3], &seconds) ? 0 : 1;
    WriteSqliteSyncCount();
    return status;
}

// --- the copy floor ---

// Reads every file of inputs once from start to end, writes a new file of outBytes bytes (the
// bytes read, over and over) and syncs it: the least a compaction of the inputs into a file of
// that size does. The new file is removed afterwards. False when a step failed.
bool CopyFloor(const std::vector<std::string>& inputs, uint64_t outBytes,
               const std::string& outPath, double* seconds) {
    constexpr size_t kChunk = 1 << 20;
    std::vector<uint8_t> buffer(kChunk);
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (const std::string& input : inputs) {
        const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), kChunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
        }
        ::close(fd);
    }
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return false;
    for (uint64_t done = 0; ok && done < outBytes;) {
        const size_t want = size_t(std::min<uint64_t>(kChunk, outBytes - done));
        const ssize_t n = ::write(out, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += uint64_t(n);
    }
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    *seconds = Seconds(start);
    std::error_code ec;
    fs::remove(outPath, ec);
    return ok;
}

// --- the rounds ---

// One peer of a round: a program (or, for the floor, a step in this process) run once per round,
// with what to do untimed before each run, the input it reads, and each round's costs.
struct Peer {
    const char* label = "";
    std::function<bool(RunCost*)> run;
    std::function<void()> prepare = [] {};
    uint64_t inputBytes = 0;
    std::vector<RunCost> costs;
    bool ok = true;

    double Median() const {
        std::vector<double> times;
        for (const RunCost& c : costs)
            times.push_back(c.seconds);
        if (times.empty()) return 0;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
};

// The machine's load over the last minute (the first of the load averages), -1 when unknown.
double LoadNow() {
    double load[1] = {-1};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Writes back whatever is waiting to be written on the file system that holds folder, so that
// the run after it starts with no write-back of an earlier run's files going on.
void SettleWrites(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::syncfs(fd);
    ::close(fd);
}

// Runs the rounds: in each, every peer once, the order turning by one peer from round to round
// (so that none always runs first, or always after the same neighbour, while the machine's load
// comes and goes); before each run the peer's preparation, then the writes waiting on the
// folder's file system written back, then evict (the page cache's copy of the inputs dropped,
// for a cold run). The load is taken before each round.
void RunRounds(const std::vector<Peer*>& peers, int32_t rounds, const std::string& folder,
               const std::function<void()>& evict, std::vector<double>* loads) {
    for (int32_t r = 0; r < rounds; ++r) {
        loads->push_back(LoadNow());
        for (size_t k = 0; k < peers.size(); ++k) {
            Peer& peer = *peers[(size_t(r) + k) % peers.size()];
            peer.prepare();
            SettleWrites(folder);
            evict();
            RunCost cost;
            if (!peer.run(&cost)) peer.ok = false;
            peer.costs.push_back(cost);
        }
    }
}

// The smallest and the median of the rounds' ratios a over b.
struct RatioFigures {
    double min = 0, median = 0;
};

RatioFigures Ratios(const Peer& a, const Peer& b) {
    std::vector<double> ratios;
    for (size_t r = 0; r < a.costs.size() && r < b.costs.size(); ++r)
        if (b.costs[r].seconds > 0) ratios.push_back(a.costs[r].seconds / b.costs[r].seconds);
    if (ratios.empty()) return {};
    std::sort(ratios.begin(), ratios.end());
    return {ratios.front(), ratios[ratios.size() / 2]};
}

// Drops the page cache's copy of each file (its pages are clean: the bench synced them).
void EvictFiles(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void PrintRun(const Peer& p, int32_t records, bool cold) {
    const double median = p.Median();
    const double s = median > 0 ? median : 1e-9;
    const double mb = double(p.inputBytes) / (1024.0 * 1024.0);
    std::printf("%-32s %9.3f s %9.1f MB/s %11.0f records/s", p.label, median, mb / s,
                double(records) / s);
    const double in = p.inputBytes ? double(p.inputBytes) : 1.0;
    const RunCost last = p.costs.empty() ? RunCost{} : p.costs.back();
    if (last.io) {
        std::printf("  read %.2fx (%llu calls", double(last.readBytes) / in,
                    (unsigned long long)last.readCalls);
        if (last.mappedBytes) std::printf(", %.2fx mapped", double(last.mappedBytes) / in);
        std::printf(")");
        if (cold) std::printf(" from disk %.1f MB", double(last.diskReadBytes) / 1048576.0);
        std::printf(" written %.2fx (%llu calls)", double(last.writtenBytes) / in,
                    (unsigned long long)last.writeCalls);
    } else
        std::printf("  read - written -");
    if (last.syncs >= 0)
        std::printf("  fsyncs %lld\n", (long long)last.syncs);
    else
        std::printf("  fsyncs -\n");
}

void PrintInside(const char* what, double seconds) {
    std::printf("%-32s %9.3f s\n", what, seconds);
}

// A ratio's closing line: name, both medians, the median and the smallest ratio of the rounds.
void PrintRatio(const char* name, const Peer& a, const Peer& b) {
    const RatioFigures r = Ratios(a, b);
    std::printf("%s %.3f %.3f %.3f min %.3f\n", name, a.Median(), b.Median(), r.median, r.min);
}

void PrintLoads(std::vector<double> loads) {
    std::sort(loads.begin(), loads.end());
    if (loads.empty()) return;
    std::printf("load %.2f %.2f %.2f (1-minute average before each round: min median max, %d "
                "cores)\n",
                loads.front(), loads[loads.size() / 2], loads.back(),
                int(::sysconf(_SC_NPROCESSORS_ONLN)));
}

// This program's own path, to start it again.
std::string OwnPath(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : self.string();
}

// The bench's folder and the paths in it.
struct BenchPaths {
    std::string root, kz, structure, data, compacted, sqlite, sqliteCompacted, floorFile;
    explicit BenchPaths(const std::string& r)
        : root(r), kz(r + "/kz"), structure(kz + "/" + kSampleStructureName),
          data(kz + "/" + kSampleDataName), compacted(kz + "/Sample-compacted.KzD"),
          sqlite(r + "/bench.sqlite"), sqliteCompacted(r + "/bench-vacuumed.sqlite"),
          floorFile(r + "/floor.bin") {}
};

// A peer that runs a program with args; failure (shown unless quiet) makes it not ok.
Peer ProgramPeer(const char* label, std::vector<std::string> args, const std::string& root,
                 uint64_t inputBytes) {
    Peer p;
    p.label = label;
    p.inputBytes = inputBytes;
    p.run = [args = std::move(args), root](RunCost* cost) {
        return RunMeasured(args, root, cost) == 0;
    };
    return p;
}

// Both databases made, flushed to the disk, and each program run once untimed, so that both
// sides are timed with their programs and files as warm. False when a database was not made.
bool MakeDatabases(const BenchPaths& paths, const Options& options, const std::string& self) {
    RunCost cost;
    if (RunMeasured({KZ_SAMPLE_PROGRAM, paths.kz, "--records", std::to_string(options.records),
                     "--profile", "bench"},
                    paths.root, &cost) != 0) {
        std::fprintf(stderr, "kz_maintenance_bench: kzsample could not make the database\n");
        return false;
    }
    std::printf("made %d records (every third deleted) in %.3f s\n", options.records, cost.seconds);
    const auto start = std::chrono::steady_clock::now();
    if (!MakeSqliteTwin(paths.sqlite, options.records, /*analyze=*/false)) {
        std::fprintf(stderr, "kz_maintenance_bench: the SQLite twin could not be made\n");
        return false;
    }
    std::printf("made the SQLite twin in %.3f s\n", Seconds(start));
    // On the disk, so that no timed run writes out what their making left in memory.
    ::sync();
    // The compaction's first run goes to a structure that is not there (it stops at the open).
    RunMeasured({KZ_KZCHECK_PROGRAM, paths.structure}, paths.root, &cost);
    RunMeasured({self, "--sqlite-quick", paths.sqlite}, paths.root, &cost);
    RunMeasured({self, "--sqlite-integrity", paths.sqlite}, paths.root, &cost);
    RunMeasured(
        {KZ_KZMENDER_PROGRAM, "-compdata", paths.kz + "/None.KzB", paths.data, paths.compacted},
        paths.root, &cost, false);
    return true;
}

// Verify: kzcheck against quick_check and integrity_check, in rounds. False when one failed.
bool MeasureVerify(const BenchPaths& paths, const Options& options, const std::string& self,
                   const std::function<void()>& evict) {
    const uint64_t ours = InputBytes(paths.data), theirs = InputBytes(paths.sqlite);
    Peer check =
        ProgramPeer("verify: kzcheck", {KZ_KZCHECK_PROGRAM, paths.structure}, paths.root, ours);
    Peer quick = ProgramPeer("verify: PRAGMA quick_check", {self, "--sqlite-quick", paths.sqlite},
                             paths.root, theirs);
    Peer integrity = ProgramPeer("verify: PRAGMA integrity_check",
                                 {self, "--sqlite-integrity", paths.sqlite}, paths.root, theirs);
    std::vector<double> loads;
    RunRounds({&check, &quick, &integrity}, options.repeat, paths.root, evict, &loads);
    double quickInside = 0, integrityInside = 0;
    bool ok = check.ok && quick.ok && integrity.ok;
    ok = SqliteCheck(paths.sqlite, "quick_check", &quickInside) && ok;
    ok = SqliteCheck(paths.sqlite, "integrity_check", &integrityInside) && ok;
    PrintRun(check, options.records, options.cold);
    PrintRun(quick, options.records, options.cold);
    PrintInside("  (the statement alone)", quickInside);
    PrintRun(integrity, options.records, options.cold);
    PrintInside("  (the statement alone)", integrityInside);
    PrintRatio("verify", check, quick);
    PrintRatio("integrity", check, integrity);
    PrintLoads(loads);
    return ok;
}

// Compact: the compaction against VACUUM INTO and the copy floor, in rounds; each run writes
// its new files afresh (what a run made in the database's folder is removed before the next).
bool MeasureCompaction(const BenchPaths& paths, const Options& options, const std::string& self,
                       const std::function<void()>& evict) {
    std::error_code ec;
    const uint64_t ours = InputBytes(paths.data), theirs = InputBytes(paths.sqlite);
    const std::vector<std::string> inputs = DataFileAndSegments(paths.data);
    std::vector<fs::path> before;
    for (const auto& entry : fs::directory_iterator(paths.kz, ec))
        before.push_back(entry.path());
    const auto removeNew = [&] {
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(paths.kz, ec))
            if (std::find(before.begin(), before.end(), entry.path()) == before.end())
                made.push_back(entry.path());
        for (const fs::path& p : made)
            fs::remove_all(p, ec);
    };
    Peer compact = ProgramPeer(
        "compact: KzMender -compdata",
        {KZ_KZMENDER_PROGRAM, "-compdata", paths.structure, paths.data, paths.compacted},
        paths.root, ours);
    compact.prepare = removeNew;
    Peer vacuum = ProgramPeer("compact: VACUUM INTO",
                              {self, "--sqlite-vacuum", paths.sqlite, paths.sqliteCompacted},
                              paths.root, theirs);
    vacuum.prepare = [&] { fs::remove(paths.sqliteCompacted, ec); };
    // The floor writes a file of the compacted file's size: a first compaction, untimed, tells
    // it (and warms the compaction's program as the others are warm).
    {
        RunCost untimed;
        removeNew();
        RunMeasured(
            {KZ_KZMENDER_PROGRAM, "-compdata", paths.structure, paths.data, paths.compacted},
            paths.root, &untimed);
    }
    uint64_t compactedBytes = fs::file_size(paths.compacted, ec);
    if (ec || compactedBytes == 0) compactedBytes = ours;
    Peer floor;
    floor.label = "floor: read D and S, write N";
    floor.inputBytes = ours;
    floor.run = [&](RunCost* cost) {
        return CopyFloor(inputs, compactedBytes, paths.floorFile, &cost->seconds);
    };
    std::vector<double> loads;
    RunRounds({&compact, &vacuum, &floor}, options.repeat, paths.root, evict, &loads);
    fs::remove(paths.sqliteCompacted, ec);
    double vacuumInside = 0;
    const bool ok = compact.ok && vacuum.ok && floor.ok &&
                    SqliteVacuum(paths.sqlite, paths.sqliteCompacted, &vacuumInside);
    PrintRun(compact, options.records, options.cold);
    std::printf("%-32s %llu bytes (%.2fx the input)\n", "  (the compacted file)",
                (unsigned long long)compactedBytes, ours ? double(compactedBytes) / ours : 0.0);
    PrintRun(vacuum, options.records, options.cold);
    PrintInside("  (the statement alone)", vacuumInside);
    std::printf("%-32s %9.3f s  read 1.00x written %.2fx  fsyncs 1\n", floor.label, floor.Median(),
                ours ? double(compactedBytes) / double(ours) : 0.0);
    PrintRatio("compact", compact, vacuum);
    PrintRatio("floor", compact, floor);
    PrintLoads(loads);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (const int sqlite = RunSqliteProgram(argc, argv); sqlite >= 0) return sqlite;
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fputs("usage: kz_maintenance_bench [--records N] [--repeat R] [--cold] [--folder F] "
                   "[--keep]\n",
                   stderr);
        return 2;
    }
    std::string root = options.folder;
    bool made = false;
    if (root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzbench-XXXXXX";
        if (!::mkdtemp(templ.data())) {
            std::perror("kz_maintenance_bench: mkdtemp");
            return 1;
        }
        root = templ;
        made = true;
    }
    std::error_code ec;
    for (const char* sub : {"home", "tmp", "local", "kz"})
        fs::create_directories(root + "/" + sub, ec);
    const BenchPaths paths(root);
    const std::string self = OwnPath(argv[0]);
    if (!MakeDatabases(paths, options, self)) return 1;

    std::vector<std::string> inputs = DataFileAndSegments(paths.data);
    inputs.push_back(paths.structure);
    inputs.push_back(paths.sqlite);
    const std::function<void()> evict = [&] {
        if (options.cold) EvictFiles(inputs);
    };
    std::printf("inputs: data file and segments %llu bytes, SQLite file %llu bytes; %d rounds, "
                "each peer once a round in turning order%s\n",
                (unsigned long long)InputBytes(paths.data),
                (unsigned long long)InputBytes(paths.sqlite), options.repeat,
                options.cold ? ", the inputs evicted from the page cache before each run" : "");
    int status = 0;
    if (!MeasureVerify(paths, options, self, evict)) {
        std::fprintf(stderr, "kz_maintenance_bench: a check failed\n");
        status = 1;
    }
    if (!MeasureCompaction(paths, options, self, evict)) {
        std::fprintf(stderr, "kz_maintenance_bench: a compaction failed\n");
        status = 1;
    }
    std::fflush(stdout);
    if (made && !options.keep) fs::remove_all(root, ec);
    return status;
}
