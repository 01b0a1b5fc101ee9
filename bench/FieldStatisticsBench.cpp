// kz_field_statistics_bench [--records N] [--repeat R]: the field statistics (sum, average,
// maximum, minimum) of a table field over the current selection, by the field's index and
// record by record. The sample maker's benchmark profile makes the database in this process (one
// table, a long key with a unique index, a real without index, every third record deleted);
// with every live record selected it times each statistic of the key by its index, of the key
// with its index set aside (record by record), and of the real (record by record), in R rounds
// (3 by default), and prints the median seconds of each with the result. Then the same over a
// selection of one record in 200. Measured, not asserted; status 0 when both routes agree.
#include <kzmac/MacMemory.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/Selections.h"
#include "commands/CommandCall.h"
#include "commands/FieldStatistics.h"
#include "language/ParameterAccess.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ValueCell.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kBenchTable = 1;
constexpr int16_t kKeyField = 1;
constexpr int16_t kAmountField = 4;
constexpr int32_t kSparseStep = 200;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The statistic of the field over the current selection, as the command gives it.
double Statistic(int16_t command, int16_t field) {
    ParsedParameter p;
    p.kind = kParameterField;
    p.field.fTable = kBenchTable;
    p.field.fField = field;
    uint8_t record[kParameterRecordSize] = {};
    MakeParameterRecord(p, record);
    void* parameters[1] = {record};
    ValueCell result{};
    result.fType = ValueKind::kUndefined;
    CommandCall call{};
    call.commandNumber = command;
    call.result = &result;
    call.parameters = parameters;
    call.parameterCount = 1;
    FieldAggregateCommand(&call);
    return result.fType == ValueKind::kReal ? double(result.uValue.fReal) : std::nan("");
}

struct Timed {
    double seconds = 0;
    double value = 0;
};

Timed Measure(int32_t repeat, int16_t command, int16_t field) {
    std::vector<double> times;
    Timed t;
    for (int32_t r = 0; r < repeat; ++r) {
        const auto start = std::chrono::steady_clock::now();
        t.value = Statistic(command, field);
        times.push_back(Seconds(start));
    }
    std::sort(times.begin(), times.end());
    t.seconds = times[times.size() / 2];
    return t;
}

const char* const kNames[] = {"sum", "average", "maximum", "minimum"};

// Times the four statistics over the current selection; false when the routes disagree.
bool MeasureSelection(DataFileContext& db, int32_t repeat, const char* label) {
    Handle d = TableDescriptorOf(db, kBenchTable);
    const uint8_t attributes = FieldAttributes(d, kKeyField);
    const int32_t size = GetCurrentTableState(kBenchTable)->fRecord.fSelectionSize;
    std::printf("%s: %d of %d records selected\n", label, size, CountTableRecords(db, kBenchTable));
    std::printf("statistic key-by-index key-by-selection amount-by-selection (seconds; value)\n");
    bool agree = true;
    for (int16_t command = 1; command <= 4; ++command) {
        const Timed byIndex = Measure(repeat, command, kKeyField);
        SetFieldAttributes(d, kKeyField, uint8_t(attributes & ~kFieldIndexed));
        const Timed bySelection = Measure(repeat, command, kKeyField);
        SetFieldAttributes(d, kKeyField, attributes);
        const Timed amount = Measure(repeat, command, kAmountField);
        std::printf("%s %.5f %.5f %.5f; %.17g %.17g %.17g\n", kNames[command - 1], byIndex.seconds,
                    bySelection.seconds, amount.seconds, byIndex.value, bySelection.value,
                    amount.value);
        if (std::fabs(byIndex.value - bySelection.value) > 1e-9 * std::fabs(byIndex.value))
            agree = false;
    }
    return agree;
}

// Every kSparseStep-th live record.
void SelectSparse(DataFileContext& db) {
    const int32_t all = GetCurrentTableState(kBenchTable)->fRecord.fSelectionSize;
    std::vector<int32_t> kept;
    for (int32_t p = 0; p < all; p += kSparseStep)
        kept.push_back(GetSelectedRecordNumber(p, kBenchTable));
    ResizeTableSelection(db, kBenchTable, int32_t(kept.size()));
    for (size_t p = 0; p < kept.size(); ++p)
        (void)SetSelectedRecordNumber(int32_t(p), kBenchTable, kept[p]);
}

} // namespace

int main(int argc, char** argv) {
    int32_t records = 100000, repeat = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const long n = std::strtol(argv[i + 1], nullptr, 10);
        if ((arg != "--records" && arg != "--repeat") || n < 1 || n > 10000000) {
            std::fprintf(stderr, "usage: kz_field_statistics_bench [--records N] [--repeat R]\n");
            return 2;
        }
        (arg == "--records" ? records : repeat) = int32_t(n);
    }
    const std::string root =
        (fs::temp_directory_path() / ("kz_field_statistics_bench." + std::to_string(::getpid())))
            .string();
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        std::fprintf(stderr, "kz_field_statistics_bench: %s: %s\n", root.c_str(),
                     ec.message().c_str());
        return 1;
    }
    MakeSampleProcessState(KZ_APP_RESOURCES);
    int status = 0;
    SampleOptions sample;
    sample.folder = root;
    sample.recordCount = records;
    sample.profile = "bench";
    sample.whileOpen = [&](DataFileContext& db) -> OSErr {
        DataFileContext* kept = GetOpenDataFile();
        SetOpenDataFile(&db);
        SelectAllRecords(db, kBenchTable);
        UnloadCurrentRecord(db, kBenchTable);
        if (!MeasureSelection(db, repeat, "every record")) status = 1;
        SelectSparse(db);
        if (!MeasureSelection(db, repeat, "one record in 200")) status = 1;
        SetOpenDataFile(kept);
        return noErr;
    };
    OSErr err = MakeSampleStructure(sample);
    if (err == noErr) err = MakeSampleData(sample);
    if (err != noErr) {
        std::fprintf(stderr, "kz_field_statistics_bench: the sample could not be made (%d)\n", err);
        status = 1;
    }
    DestroyProcessWideState();
    fs::remove_all(root, ec);
    return status;
}
