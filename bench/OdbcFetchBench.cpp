// kz_odbc_fetch_bench [--rows N] [--repeat R]: rows per second fetched through the ODBC bridge
// next to sqlite3's own sqlite3_step, on the same SQLite file of N rows (10^5 by default) of a
// longint, a real and a text. The bridge is the product bundle of the build tree's application,
// loaded by the host's loader; its commands run as method lines through the language, with
// column binds on host arrays and a row-array size of 1000 (the arrays emptied after each
// fetch). The two readers take turns, R rounds (3 by default); the medians and their ratio are
// printed. Measured, not asserted; status 0 when every round read every row.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PluginAppBenchSupport.h"
#include "dbfiles/SpecialFolders.h"
#include "language/ExpressionEvaluator.h"
#include "language/LanguageArrays.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LineTokens.h"
#include "language/MethodLookup.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenTexts.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"

namespace {

constexpr char kProgram[] = "kz_odbc_fetch_bench";
// Rows asked for by one fetch. The default 100,000 rows take 100 fetches with data and one more
// that reports the end.
constexpr int32_t kRowArraySize = 1000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool MakeFile(const std::string& path, int32_t rows) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE t (id INTEGER, amount REAL, label TEXT); BEGIN",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr) ==
                   SQLITE_OK;
    for (int32_t i = 1; ok && i <= rows; ++i) {
        const std::string label = "Caf\xC3\xA9 row " + std::to_string(i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_double(insert, 2, i * 0.5);
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the label dies at the end of the
        // turn.
        sqlite3_bind_text(insert, 3, label.data(), int(label.size()), SQLITE_TRANSIENT);
        // A stepped statement has to be reset before its parameters can be bound again.
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has
    // statements. A null statement, left by a failed prepare, is accepted.
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// sqlite3's own reading of every row: the values taken as the bridge takes them.
int64_t StepRows(const std::string& path) {
    // A failed open or prepare leaves the count at 0, which the caller sees as a mismatch with the
    // rows it wrote.
    sqlite3* db = nullptr;
    int64_t rows = 0;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT id, amount, label FROM t", -1, &select, nullptr) ==
            SQLITE_OK) {
        std::string label;
        int64_t sum = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            sum += sqlite3_column_int(select, 0);
            sum += int64_t(sqlite3_column_double(select, 1));
            const auto* text = sqlite3_column_text(select, 2);
            // The column's pointer is only good until the next step, and copying the text makes
            // this reader pay for it too.
            label.assign(reinterpret_cast<const char*>(text),
                         size_t(sqlite3_column_bytes(select, 2)));
            ++rows;
        }
        // The ids are positive, so the sum is never -1 and nothing is printed; the test merely
        // gives the values read a use, so the reads cannot be dropped as dead.
        if (sum == -1) std::puts(label.c_str());
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// The language's view: a process record with its variables, the application's resources, the
// bundle's routines known by name.
class BridgeWorld {
public:
    explicit BridgeWorld(const std::string& folder) {
        // The character-set tables the texts cross through come from the application's
        // resources.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 0);
        // Registration comes before MakeProcessWideState, which is undone by
        // DestroyProcessWideState as the destructor's last step.
        RegisterToolboxCoreState();
        RegisterToolboxSystemState();
        MakeProcessWideState(ProcessWideStart{});
        InitApplicationTextGlobals();
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ReloadTokenTexts();
        // Held by the record until the destructor releases it. The record is a member of this
        // object, so the global set next is valid only while this object lives.
        fRecord.processVariables = new VKzVariables;
        gCurrentProcessRecord = &fRecord;
        // The loader takes the application's plug-ins folder: an application of its own whose
        // Plugins folder holds the product bundle.
        loaded = kzbench::LoadBundleInOwnApplication(folder, KZ_ODBC_BRIDGE_BUNDLE,
                                                     "ODBC Bridge.bundle");
        InstallMethodNameLookups();
    }
    // Plug-ins go first, while the process record and its variables still exist; the process-wide
    // state goes last.
    ~BridgeWorld() {
        UnloadPlugins();
        RemovePluginTables();
        RemoveFolderServices();
        gCurrentProcessRecord = nullptr;
        fRecord.processVariables->Release();
        if (fAppFile > 0) CloseResFile(fAppFile);
        DestroyProcessWideState();
    }
    BridgeWorld(const BridgeWorld&) = delete;
    BridgeWorld& operator=(const BridgeWorld&) = delete;

    // Turns the text into a tokenized line that can be run many times. The caller disposes of the
    // handle.
    Handle Line(const std::string& text) {
        Handle line = NewHandleClear(kLineOverhead);
        TokenizeMethodLine(nullptr, nullptr, line, reinterpret_cast<const uint8_t*>(text.data()),
                           int32_t(text.size()), false);
        return line;
    }
    void Run(Handle line) {
        // A fresh cursor for each run starts at the head of the line, which is what lets the fetch
        // line be reused.
        LineCursor cursor = MakeLineCursor(line, fContext);
        ExecuteStatement(kStatementRun, &cursor);
    }
    // Runs the text as a statement; the value of its "rc".
    double Statement(const std::string& text) {
        Handle line = Line(text);
        Run(line);
        DisposeHandle(line);
        // The text is expected to assign rc; otherwise this reads whatever an earlier statement
        // left there.
        return Number("rc");
    }
    // Answers -999 for a variable that is missing or not a number. That is neither 0, 1 nor 100,
    // so callers checking a return code take it as a failure.
    double Number(const char* name) {
        ValueCell c{};
        Str255 pascal;
        pascal[0] = uint8_t(std::strlen(name));
        std::memcpy(pascal + 1, name, pascal[0]);
        if (!GetVariableValueByName(kVariableScopeProcess, pascal, &c)) return -999;
        if (c.fType == ValueKind::kReal) return c.uValue.fReal;
        if (c.fType == ValueKind::kLongint) return c.uValue.fLongint;
        return -999;
    }
    // Empty when the variable is missing, is not a text or has no handle. The length comes from
    // the cell, as the bytes need no terminator.
    std::string Text(const char* name) {
        ValueCell c{};
        Str255 pascal;
        pascal[0] = uint8_t(std::strlen(name));
        std::memcpy(pascal + 1, name, pascal[0]);
        if (!GetVariableValueByName(kVariableScopeProcess, pascal, &c) ||
            c.fType != ValueKind::kText || !c.uValue.fText.fHandle.get())
            return {};
        return std::string(*c.uValue.fText.fHandle.get(), size_t(c.uValue.fText.fSize));
    }
    // Disposes of the value held under the name before storing the new one, so repeated rounds do
    // not pile up old texts and arrays. Callers do not dispose of what they put here.
    void Put(const char* name, const ValueCell& cell) {
        Str255 pascal;
        pascal[0] = uint8_t(std::strlen(name));
        std::memcpy(pascal + 1, name, pascal[0]);
        ValueCell old{};
        if (GetVariableValueByName(kVariableScopeProcess, pascal, &old)) DisposeValue(old);
        SetVariableValueByName(kVariableScopeProcess, pascal, &cell);
    }
    // Replaces the variable with an array of no elements, dropping those the last fetch added.
    void EmptyArray(const char* name, ValueKind kind) {
        ValueCell array{};
        InitEmptyArrayOfKind(array, kind, 0);
        Put(name, array);
    }
    // What the loader answered; main treats anything below 1 as a bundle that did not load.
    int loaded = 0;

private:
    // Stays at or below 0 when the file could not be opened, and the destructor then skips the
    // close.
    short fAppFile = -1;
    taskuser fRecord;
    MethodContext fContext;
};

// One reading of every row through the bridge: the rows fetched, -1 on an error.
int64_t BridgeRows(BridgeWorld& w, const std::string& connection) {
    ValueCell text{};
    Handle h = NewHandle(Size(connection.size()));
    std::memcpy(*h, connection.data(), connection.size());
    text.fType = ValueKind::kText;
    // The size field has 16 bits, so the connection string must stay below 32,768 bytes.
    text.uValue.fText.fSize = int16_t(connection.size());
    text.uValue.fText.fHandle = h;
    w.Put("cs", text);
    ValueCell rows{};
    rows.fType = ValueKind::kLongint;
    rows.uValue.fLongint = kRowArraySize;
    w.Put("rowSize", rows);
    rows.uValue.fLongint = 0;
    // Both variables must exist before the setup lines take pointers to them: rowSize is read as
    // the row-array size and fetchedRows receives the count of each fetch.
    w.Put("fetchedRows", rows);
    for (const char* setup :
         {"rc:=ODBC_SQLAllocConnect(c)", "rc:=ODBC_SQLDriverConnect(c;cs;0)",
          "rc:=ODBC_SQLAllocStmt(c;s)", "rc:=ODBC_SQLSetStmtAttr(s;27;->rowSize)",
          "rc:=ODBC_SQLSetStmtAttr(s;26;->fetchedRows)",
          "rc:=ODBC_SQLExecDirect(s;\"SELECT id, amount, label FROM t\")"}) {
        if (w.Statement(setup) != 0) {
            // The code is saved first, since the diagnostic statement assigns rc as well.
            const double rc = w.Number("rc");
            w.Statement("rc:=ODBC_SQLGetDiagRec(2;c;1;state;native;message)");
            std::fprintf(stderr, "%s: %s answered %g (%s %s)\n", kProgram, setup, rc,
                         w.Text("state").c_str(), w.Text("message").c_str());
            return -1;
        }
    }
    // The arrays are created before the binds, which take pointers to these variables by name.
    w.EmptyArray("ids", ValueKind::kArrayLongint);
    w.EmptyArray("amounts", ValueKind::kArrayReal);
    w.EmptyArray("labels", ValueKind::kArrayText);
    for (const char* bind : {"rc:=ODBC_SQLBindCol(s;1;->ids)", "rc:=ODBC_SQLBindCol(s;2;->amounts)",
                             "rc:=ODBC_SQLBindCol(s;3;->labels)"})
        if (w.Statement(bind) != 0) return -1;
    int64_t fetched = 0;
    // Tokenized once outside the loop, so a round's time holds the fetches and not a repeated
    // parse of the same line.
    Handle fetch = w.Line("rc:=ODBC_SQLFetch(s)");
    for (;;) {
        w.Run(fetch);
        const double rc = w.Number("rc");
        // In ODBC 100 means no more data, 0 success and 1 success with information. With 2,500
        // rows, three fetches count 1000, 1000 and 500, and the fourth ends the loop.
        if (rc == 100) break;
        if (rc != 0 && rc != 1) {
            fetched = -1;
            break;
        }
        // Each fetch appends the whole row array; the rows it read come back in fetchedRows.
        fetched += int64_t(w.Number("fetchedRows"));
        w.EmptyArray("ids", ValueKind::kArrayLongint);
        w.EmptyArray("amounts", ValueKind::kArrayReal);
        w.EmptyArray("labels", ValueKind::kArrayText);
    }
    DisposeHandle(fetch);
    w.Statement("rc:=ODBC_SQLFreeConnect(c)");
    return fetched;
}

// Sorts its own copy, so the caller's rounds keep their order. The list must not be empty. Three
// rounds give the middle one; four give the third smallest, not an average.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Accepts a whole decimal number from 1 to 10,000,000. Text such as 12x fails on the leftover
// character and an empty one on its value of 0; the output is then left as it was.
bool ReadCount(const char* text, int32_t* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 1 || value > 10000000) return false;
    *out = int32_t(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int32_t rows = 100000, repeat = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The value after an option is consumed here with it. An unknown option, a missing value
        // or a bad count ends in the usage text and status 2.
        if (a == "--rows" && i + 1 < argc && ReadCount(argv[i + 1], &rows)) {
            ++i;
        } else if (a == "--repeat" && i + 1 < argc && ReadCount(argv[i + 1], &repeat)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--rows N] [--repeat R]\n", kProgram);
            return 2;
        }
    }
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/kzodbcbenchXXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const std::string folder = made;
    const std::string file = folder + "/rows.sqlite";
    // A private odbcinst.ini naming the SQLite driver; connections are DSN-less.
    std::ofstream(folder + "/odbcinst.ini")
        << "[ODBC Drivers]\nKzSQLite3 = Installed\n\n[KzSQLite3]\nDriver = " KZ_SQLITE_ODBC_DRIVER
           "\n";
    std::ofstream(folder + "/odbc.ini") << "[ODBC Data Sources]\n";
    ::setenv("ODBCINSTINI", (folder + "/odbcinst.ini").c_str(), 1);
    ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    int status = 0;
    if (!MakeFile(file, rows)) {
        std::fprintf(stderr, "%s: the SQLite file %s cannot be written\n", kProgram, file.c_str());
        status = 1;
    }
    {
        // The inner block makes this object end, and its bundle unload, before the folder is
        // removed below.
        BridgeWorld world(folder);
        if (status == 0 && world.loaded < 1) {
            std::fprintf(stderr, "%s: %s did not load\n", kProgram, KZ_ODBC_BRIDGE_BUNDLE);
            status = 1;
        }
        const std::string connection = "DRIVER={KzSQLite3};DATABASE=" + file;
        std::vector<double> bridge, step;
        for (int32_t r = 0; status == 0 && r < repeat; ++r) {
            auto start = std::chrono::steady_clock::now();
            const int64_t viaBridge = BridgeRows(world, connection);
            // A failed round gives a negative rate here, but it also sets the status, which stops
            // the rounds and suppresses the medians.
            bridge.push_back(double(viaBridge) / Seconds(start));
            start = std::chrono::steady_clock::now();
            const int64_t viaStep = StepRows(file);
            step.push_back(double(viaStep) / Seconds(start));
            if (viaBridge < rows || viaStep != rows) {
                std::fprintf(stderr,
                             "%s: round %d read %lld rows through the bridge and %lld "
                             "through sqlite3_step of %d\n",
                             kProgram, r + 1, (long long)viaBridge, (long long)viaStep, rows);
                status = 1;
            }
        }
        if (status == 0) {
            std::printf("%d rows of a longint, a real and a text, median of %d rounds:\n", rows,
                        repeat);
            std::printf("  through the ODBC bridge (row-array size %d): %.0f rows/s\n",
                        kRowArraySize, Median(bridge));
            std::printf("  sqlite3_step: %.0f rows/s\n", Median(step));
            // A ratio of 4.0 means that sqlite3_step read four times as many rows per second as
            // the bridge.
            std::printf("  ratio sqlite3_step / bridge: %.1f\n", Median(step) / Median(bridge));
        }
    }
    // Reached on failure too, so the temporary folder does not outlive the run.
    std::filesystem::remove_all(folder);
    return status;
}
