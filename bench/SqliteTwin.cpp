#include "SqliteTwin.h"

#include <cerrno>
#include <cstdio>

#include "SampleDatabase.h"

bool ExecSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s: SQLite: %s\n", program_invocation_short_name,
                 message ? message : "error");
    sqlite3_free(message);
    return false;
}

bool MakeSqliteTwin(const std::string& path, int32_t records, bool analyze) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    bool ok = ExecSql(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;") &&
              ExecSql(db, "CREATE TABLE Bench (Key INTEGER, First TEXT, Second TEXT, Amount REAL, "
                          "Count INTEGER, Note TEXT)") &&
              ExecSql(db, "CREATE UNIQUE INDEX BenchKey ON Bench(Key)") &&
              ExecSql(db, "CREATE INDEX BenchFirst ON Bench(First)") &&
              ExecSql(db, "CREATE INDEX BenchSecond ON Bench(Second)") && ExecSql(db, "BEGIN");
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
    ok = ok && ExecSql(db, "COMMIT") && (!analyze || ExecSql(db, "ANALYZE"));
    sqlite3_close(db);
    return ok;
}
