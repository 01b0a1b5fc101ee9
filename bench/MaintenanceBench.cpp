// kz_maintenance_bench [--records N] [--folder F] [--keep]: the maintenance tools against
// SQLite on the same records. kzsample's benchmark profile makes the database (one table of six
// fields: a long key, two indexed alpha fields, a real, a long and a 60-character text, every
// third record deleted); the sample library's generator (BenchRecord) gives the same values to
// an SQLite table of the same columns, indexes and deletions. Then, in one run, it times the
// data file check (kzcheck, through KzMender's start-up) against PRAGMA integrity_check, and the
// command-line compaction (KzMender -compdata) against VACUUM INTO a new file (the compaction
// too writes a new file and keeps the old one), printing MB/s, records/s and our time over
// SQLite's. Both sides are timed as whole programs, start-up, open and quit included: SQLite's
// statements run in a program of their own (this one, started again with --sqlite-verify or
// --sqlite-vacuum); their time inside this process is shown too. Both databases are made, then
// flushed to the disk, before anything is timed, so that neither side's timing pays for
// writing out the other's or its own making. The last two lines are
//   verify <our seconds> <SQLite seconds> <ours over SQLite>
//   compact <our seconds> <SQLite seconds> <ours over SQLite>
// so that runs can be compared over time. Status 0 when every step succeeded.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SampleDatabase.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
    int32_t records = 1000000;
    std::string folder;
    bool keep = false;
};

bool ParseOptions(int argc, char** argv, Options* out) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--records" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || n < 1 || n > 100000000) return false;
            out->records = static_cast<int32_t>(n);
        } else if (arg == "--folder" && i + 1 < argc) {
            out->folder = argv[++i];
        } else if (arg == "--keep") {
            out->keep = true;
        } else {
            return false;
        }
    }
    return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs a program with a home, a temporary folder and a local domain inside the bench's folder;
// answers its exit status (-1 when it did not start or did not exit), its run time in *seconds.
// What a failed run printed is shown unless showFailure is false.
int RunTimed(const std::vector<std::string>& args, const std::string& root, double* seconds,
             bool showFailure = true) {
    std::vector<std::string> env = {"HOME=" + root + "/home", "TMPDIR=" + root + "/tmp",
                                    "KZ_LOCAL_DOMAIN=" + root + "/local", "PATH=/usr/bin:/bin"};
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
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    *seconds = Seconds(start);
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (result != 0 && showFailure) {
        std::ifstream in(output);
        std::string line;
        while (std::getline(in, line))
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    return result;
}

// The megabytes of a file, and, for a data file, of its segment files (".KzS") beside it.
double FileMegabytes(const std::string& path) {
    std::error_code ec;
    uint64_t bytes = fs::file_size(path, ec);
    if (ec) bytes = 0;
    if (fs::path(path).extension() == ".KzD")
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path(), ec))
            if (entry.path().extension() == ".KzS") bytes += entry.file_size(ec);
    return double(bytes) / (1024.0 * 1024.0);
}

bool Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "kz_maintenance_bench: SQLite: %s\n", message ? message : "error");
    sqlite3_free(message);
    return false;
}

// The SQLite twin of the sample's benchmark table: the same columns, the same indexes (the key's
// unique, the two alpha fields'), the same values from the sample's generator, the same records
// deleted.
bool MakeSqliteTwin(const std::string& path, int32_t records) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    bool ok = Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;") &&
              Exec(db, "CREATE TABLE Bench (Key INTEGER, First TEXT, Second TEXT, Amount REAL, "
                       "Count INTEGER, Note TEXT)") &&
              Exec(db, "CREATE UNIQUE INDEX BenchKey ON Bench(Key)") &&
              Exec(db, "CREATE INDEX BenchFirst ON Bench(First)") &&
              Exec(db, "CREATE INDEX BenchSecond ON Bench(Second)") && Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "INSERT INTO Bench VALUES (?, ?, ?, ?, ?, ?)", -1, &insert,
                                nullptr) == SQLITE_OK;
    for (int32_t i = 1; ok && i <= records; ++i) {
        const BenchValues v = BenchRecord(kBenchSeed, i);
        sqlite3_bind_int(insert, 1, v.key);
        sqlite3_bind_text(insert, 2, v.first.c_str(), int(v.first.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, v.second.c_str(), int(v.second.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, v.amount);
        sqlite3_bind_int(insert, 5, v.count);
        sqlite3_bind_text(insert, 6, v.note.c_str(), int(v.note.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    // The records the sample deletes once all are saved, by their rows (row i is record i).
    sqlite3_stmt* remove = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "DELETE FROM Bench WHERE rowid = ?", -1, &remove, nullptr) ==
             SQLITE_OK;
    for (int32_t i = 1; ok && i <= records; ++i) {
        if (!IsBenchRecordDeleted(i)) continue;
        sqlite3_bind_int64(remove, 1, i);
        ok = sqlite3_step(remove) == SQLITE_DONE && sqlite3_reset(remove) == SQLITE_OK;
    }
    sqlite3_finalize(remove);
    ok = ok && Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// PRAGMA integrity_check over the whole file: true when it answers "ok".
bool SqliteIntegrityCheck(const std::string& path, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* check = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK;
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

void PrintRates(const char* what, double seconds, double megabytes, int32_t records) {
    const double s = seconds > 0 ? seconds : 1e-9;
    std::printf("%-28s %9.3f s %10.1f MB/s %12.0f records/s\n", what, seconds, megabytes / s,
                double(records) / s);
}

// The bench started again for one of SQLite's statements: --sqlite-verify PATH or
// --sqlite-vacuum PATH INTO. Answers -1 when argv asks for neither, else the exit status.
int RunSqliteProgram(int argc, char** argv) {
    if (argc < 2) return -1;
    const std::string mode = argv[1];
    double seconds = 0;
    if (mode == "--sqlite-verify" && argc == 3)
        return SqliteIntegrityCheck(argv[2], &seconds) ? 0 : 1;
    if (mode == "--sqlite-vacuum" && argc == 4)
        return SqliteVacuum(argv[2], argv[3], &seconds) ? 0 : 1;
    return -1;
}

// This program's own path, to start it again.
std::string OwnPath(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : self.string();
}

} // namespace

int main(int argc, char** argv) {
    if (const int sqlite = RunSqliteProgram(argc, argv); sqlite >= 0) return sqlite;
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fputs("usage: kz_maintenance_bench [--records N] [--folder F] [--keep]\n", stderr);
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
    const std::string kz = root + "/kz";
    const std::string structure = kz + "/" + kSampleStructureName;
    const std::string data = kz + "/" + kSampleDataName;
    const std::string compacted = kz + "/Sample-compacted.KzD";
    const std::string sqlite = root + "/bench.sqlite";
    const std::string sqliteCompacted = root + "/bench-vacuumed.sqlite";

    int status = 0;
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "kz_maintenance_bench: %s\n", what);
        status = 1;
    };

    // Our database, made by kzsample with the benchmark profile.
    {
        double seconds = 0;
        if (RunTimed({KZ_SAMPLE_PROGRAM, kz, "--records", std::to_string(options.records),
                      "--profile", "bench"},
                     root, &seconds) != 0) {
            fail("kzsample could not make the database");
            return 1;
        }
        std::printf("made %d records (every third deleted) in %.3f s\n", options.records, seconds);
    }
    {
        const auto start = std::chrono::steady_clock::now();
        if (!MakeSqliteTwin(sqlite, options.records)) {
            fail("the SQLite twin could not be made");
            return 1;
        }
        std::printf("made the SQLite twin in %.3f s\n", Seconds(start));
    }

    // Both databases on the disk, so that no timed run writes out what their making left in
    // memory (the page cache stays warm for both).
    ::sync();
    const std::string self = OwnPath(argv[0]);
    // A first run of each program, untimed, so that both sides are timed with their programs
    // and files as warm: the check and SQLite's check on the databases, the compaction on a
    // structure that is not there (it stops at the open).
    {
        double untimed = 0;
        RunTimed({KZ_KZCHECK_PROGRAM, structure}, root, &untimed);
        RunTimed({self, "--sqlite-verify", sqlite}, root, &untimed);
        RunTimed({KZ_KZMENDER_PROGRAM, "-compdata", kz + "/None.KzB", data, compacted}, root,
                 &untimed, false);
    }

    // Verify.
    double ourVerify = 0, theirVerify = 0, theirVerifyInside = 0;
    const double ourMB = FileMegabytes(data);
    const double theirMB = FileMegabytes(sqlite);
    if (RunTimed({KZ_KZCHECK_PROGRAM, structure}, root, &ourVerify) != 0)
        fail("kzcheck did not find the data file sound");
    if (RunTimed({self, "--sqlite-verify", sqlite}, root, &theirVerify) != 0)
        fail("PRAGMA integrity_check failed");
    if (!SqliteIntegrityCheck(sqlite, &theirVerifyInside)) fail("PRAGMA integrity_check failed");
    PrintRates("verify: kzcheck", ourVerify, ourMB, options.records);
    PrintRates("verify: PRAGMA integrity_check", theirVerify, theirMB, options.records);
    PrintRates("  (the statement alone)", theirVerifyInside, theirMB, options.records);

    // Compact.
    double ourCompact = 0, theirCompact = 0, theirCompactInside = 0;
    if (RunTimed({KZ_KZMENDER_PROGRAM, "-compdata", structure, data, compacted}, root,
                 &ourCompact) != 0)
        fail("KzMender -compdata failed");
    if (RunTimed({self, "--sqlite-vacuum", sqlite, sqliteCompacted}, root, &theirCompact) != 0)
        fail("VACUUM INTO failed");
    fs::remove(sqliteCompacted, ec);
    if (!SqliteVacuum(sqlite, sqliteCompacted, &theirCompactInside)) fail("VACUUM INTO failed");
    PrintRates("compact: KzMender -compdata", ourCompact, ourMB, options.records);
    PrintRates("compact: VACUUM INTO", theirCompact, theirMB, options.records);
    PrintRates("  (the statement alone)", theirCompactInside, theirMB, options.records);

    const auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
    std::printf("verify %.3f %.3f %.3f\n", ourVerify, theirVerify, ratio(ourVerify, theirVerify));
    std::printf("compact %.3f %.3f %.3f\n", ourCompact, theirCompact,
                ratio(ourCompact, theirCompact));
    std::fflush(stdout);

    if (made && !options.keep) fs::remove_all(root, ec);
    return status;
}
