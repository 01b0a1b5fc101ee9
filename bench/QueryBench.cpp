// kz_query_bench [--records N] [--repeat R] [--folder F] [--keep]: queries against SQLite on the
// same records.
// The sample maker's benchmark profile makes the database in this process (one table of six
// fields: a long key with a unique index, two indexed alpha fields, a real, a long and a
// 60-character text, every third record deleted); the sample library's generator (BenchRecord)
// gives the same values to an SQLite table of the same columns, indexes and deletions, made as
// kz_maintenance_bench makes it. With the data file flushed and its record image cache emptied, it
// times, each against the same SELECT COUNT(*) in SQLite (texts compare as the database compares
// them, without regard to case, as LIKE does):
//   - image: a line on the real, which no index answers: the records are read in file order and
//     tested on their stored images;
//   - text: a "contains" line on the text, which images cannot answer: every record is loaded;
//   - range: an indexed long range (two lines on the key, one search);
//   - prefix: an indexed alpha prefix (the wildcard at the end).
// Each query runs in R rounds (5 by default), both sides once a round, the one that starts turning
// from round to round, our record image caches emptied before each of our runs. It prints one
// line per query: its name, the medians of our seconds and SQLite's, the median and the smallest
// of the rounds' ratios (ours over theirs), and both counts; then the machine's load before the
// rounds. Measured, not asserted; status 0 when every query ran and both sides agree on the
// count.
#include <kzmac/MacMemory.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "SqliteTwin.h"
#include "access/AccessServices.h"
#include "access/QueryExecution.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kBenchTable = 1;
constexpr int16_t kKeyField = 1;
constexpr int16_t kFirstField = 2;
constexpr int16_t kAmountField = 4;
constexpr int16_t kNoteField = 6;

struct Options {
    int32_t records = 1000000;
    int32_t repeat = 5;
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
        } else {
            return false;
        }
    }
    return true;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QueryLine MakeLine(int16_t field, uint8_t comparison, uint8_t op, FieldType type) {
    QueryLine l{};
    l.fField = field;
    l.fComparison = comparison;
    l.fOperator = op;
    l.fValueType = static_cast<uint8_t>(type);
    return l;
}

QueryLine AlphaLine(int16_t field, uint8_t comparison, const char* text, FieldType type) {
    QueryLine l = MakeLine(field, comparison, eQO_NoOperator, type);
    l.fValue.fAlpha[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(l.fValue.fAlpha + 1, text, l.fValue.fAlpha[0]);
    return l;
}

struct BenchQuery {
    const char* name;
    std::vector<QueryLine> lines;
    const char* sql;
};

// Runs the lines through RunQuery with the count destination; the count, or -1.
int32_t RunOurs(DataFileContext& db, const std::vector<QueryLine>& lines, double* seconds) {
    Handle l = NewHandle(static_cast<Size>(lines.size() * sizeof(QueryLine)));
    Handle p = NewHandleClear(static_cast<Size>(lines.size() * sizeof(QueryLinePath)));
    if (!l || !p) return -1;
    std::memcpy(*l, lines.data(), lines.size() * sizeof(QueryLine));
    int16_t count = static_cast<int16_t>(lines.size());
    AccessQuerySettings& settings = *AccessProcessServices().QuerySettings();
    settings.fDestination = 3;
    settings.fCountToField = 1;
    settings.fFoundCount = -1;
    const auto start = std::chrono::steady_clock::now();
    RunQuery(db, kBenchTable, false, &l, &p, &count, true, false);
    *seconds = Seconds(start);
    return settings.fFoundCount;
}

int64_t RunSqlite(sqlite3* db, const char* sql, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* statement = nullptr;
    int64_t count = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    *seconds = Seconds(start);
    return count;
}

std::vector<BenchQuery> Queries() {
    std::vector<BenchQuery> out;
    out.push_back({"image",
                   {MakeLine(kAmountField, eQC_IsGreater, eQO_NoOperator, FieldType::kReal)},
                   "SELECT COUNT(*) FROM Bench WHERE Amount > 500000.0"});
    out.back().lines[0].fValue.fReal = 500000.0;
    out.push_back({"text",
                   {AlphaLine(kNoteField, eQC_Contains, "abc", FieldType::kText)},
                   "SELECT COUNT(*) FROM Bench WHERE Note LIKE '%abc%'"});
    QueryLine low =
        MakeLine(kKeyField, eQC_IsGreaterOrEqual, eQO_NoOperator, FieldType::kLongInteger);
    low.fValue.fLong = 100000000;
    QueryLine high = MakeLine(kKeyField, eQC_IsLess, eQO_LogicalAND, FieldType::kLongInteger);
    high.fValue.fLong = 600000000;
    out.push_back({"range",
                   {low, high},
                   "SELECT COUNT(*) FROM Bench WHERE Key >= 100000000 AND Key < 600000000"});
    out.push_back({"prefix",
                   {AlphaLine(kFirstField, eQC_IsEqual, "Ab@", FieldType::kAlpha)},
                   "SELECT COUNT(*) FROM Bench WHERE First >= 'Ab' AND First < 'Ac'"});
    return out;
}

// One query's figures over the rounds: the medians of both sides' seconds, the median and the
// smallest of the rounds' ratios, and both counts (of the last round).
struct QueryFigures {
    double ours = 0, theirs = 0, ratio = 0, minRatio = 0;
    int32_t count = -1;
    int64_t expected = -1;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the query on both sides once a round, the side that starts turning from round to round,
// so that a load that comes and goes on the machine falls on both alike; before each of our
// runs the record image caches are emptied, so that every run reads the records from the file,
// as after an open. The 1-minute load before each round goes into loads.
QueryFigures MeasureQuery(DataFileContext& db, sqlite3* sqlite, const BenchQuery& q, int32_t rounds,
                          std::vector<double>* loads) {
    QueryFigures f;
    std::vector<double> ours, theirs, ratios;
    for (int32_t r = 0; r < rounds; ++r) {
        double load[1] = {-1};
        if (::getloadavg(load, 1) == 1) loads->push_back(load[0]);
        double a = 0, b = 0;
        for (int32_t k = 0; k < 2; ++k) {
            if ((k + r) % 2 == 0) {
                DisposeRecordImageCaches(db);
                f.count = RunOurs(db, q.lines, &a);
            } else {
                f.expected = RunSqlite(sqlite, q.sql, &b);
            }
        }
        ours.push_back(a);
        theirs.push_back(b);
        if (b > 0) ratios.push_back(a / b);
    }
    f.ours = Median(ours);
    f.theirs = Median(theirs);
    f.ratio = Median(ratios);
    f.minRatio = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    return f;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: kz_query_bench [--records N] [--repeat R] [--folder F] [--keep]\n");
        return 2;
    }
    std::error_code ec;
    const std::string root =
        options.folder.empty()
            ? (fs::temp_directory_path() / ("kz_query_bench." + std::to_string(::getpid())))
                  .string()
            : options.folder;
    fs::create_directories(root + "/kz", ec);
    if (ec) {
        std::fprintf(stderr, "kz_query_bench: %s: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    MakeSampleProcessState(KZ_APP_RESOURCES);

    int status = 0;
    const std::string sqlitePath = root + "/bench.sqlite";
    const auto made = std::chrono::steady_clock::now();
    if (!MakeSqliteTwin(sqlitePath, options.records, /*analyze=*/true)) {
        std::fprintf(stderr, "kz_query_bench: the SQLite twin could not be made\n");
        status = 1;
    }
    std::printf("made the SQLite twin of %d records in %.3f s\n", options.records, Seconds(made));
    sqlite3* sqlite = nullptr;
    if (status == 0 &&
        sqlite3_open_v2(sqlitePath.c_str(), &sqlite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "kz_query_bench: %s cannot be opened\n", sqlitePath.c_str());
        status = 1;
    }

    SampleOptions sample;
    sample.folder = root + "/kz";
    sample.recordCount = options.records;
    sample.profile = "bench";
    sample.whileOpen = [&](DataFileContext& db) -> OSErr {
        std::printf("query seconds sqlite ratio min-ratio count sqlite-count (%d rounds)\n",
                    options.repeat);
        std::vector<double> loads;
        for (const BenchQuery& q : Queries()) {
            const QueryFigures f = MeasureQuery(db, sqlite, q, options.repeat, &loads);
            std::printf("%s %.4f %.4f %.2f %.2f %d %lld\n", q.name, f.ours, f.theirs, f.ratio,
                        f.minRatio, f.count, static_cast<long long>(f.expected));
            if (f.count < 0 || f.expected < 0 || f.count != f.expected) status = 1;
        }
        std::sort(loads.begin(), loads.end());
        if (!loads.empty())
            std::printf("load %.2f %.2f %.2f (1-minute average before each round: min median "
                        "max, %d cores)\n",
                        loads.front(), loads[loads.size() / 2], loads.back(),
                        int(::sysconf(_SC_NPROCESSORS_ONLN)));
        return noErr;
    };
    if (status == 0) {
        const auto start = std::chrono::steady_clock::now();
        OSErr err = MakeSampleStructure(sample);
        if (err == noErr) err = MakeSampleData(sample);
        if (err != noErr) {
            std::fprintf(stderr, "kz_query_bench: the sample database could not be made (%d)\n",
                         err);
            status = 1;
        }
        std::printf("made and queried our database in %.3f s\n", Seconds(start));
    }
    if (sqlite) sqlite3_close(sqlite);
    DestroyProcessWideState();
    if (!options.keep && options.folder.empty()) fs::remove_all(root, ec);
    return status;
}
