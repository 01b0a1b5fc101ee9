// kz_selection_arrays_bench [--records N] [--repeat R]: the values of fields of the current
// selection copied into arrays, by the walk that reads the stored images in file order and by
// the walk that loads every record. The sample maker's benchmark profile makes the database in
// this process (one table: a long key, two alpha fields, a real, a long and a text, every third
// record deleted); with every live record selected (the bitmap form, then the flat form in
// reverse order) it fills five arrays (the key, the first alpha, the real, the long and the
// record numbers) over the whole selection by each walk, in R rounds (3 by default), the record
// image cache emptied before each run, and prints the median seconds of each and their ratio.
// Measured, not asserted; status 0 when both walks fill the same arrays.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SampleBenchRun.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/SelectionToArrays.h"
#include "access/Selections.h"
#include "language/QueryVariables.h"
#include "language/ValueCells.h"
#include "storage/DataFile.h"
#include "storage/Records.h"

namespace {

constexpr int16_t kBenchTable = 1;
// Key, First, Amount, Count and the record number.
constexpr int16_t kFields[] = {1, 2, 4, 5, 0};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One walk over the whole selection; the arrays' bytes go into *arrays.
double Walk(DataFileContext& db, bool loadOnly, std::string* arrays) {
    ProcessTableState* state = GetCurrentTableState(kBenchTable);
    const uint8_t readAhead = state->fReadAheadAllowed;
    if (loadOnly) state->fReadAheadAllowed = 0;
    DisposeRecordImageCaches(db);
    ACVCritArray list(db, kBenchTable);
    for (int16_t field : kFields) {
        ShortValueCell cell{};
        cell.fType = ValueKind::kUndefined;
        if (!AddFieldTarget(list, cell, kBenchTable, field)) return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    const OSErr err = SelectionRangeToArrays(list, 0, state->fRecord.fSelectionSize - 1, true);
    const double seconds = Seconds(start);
    state->fReadAheadAllowed = readAhead;
    arrays->clear();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        ValueCell cell{};
        const TargetItem item = list.GetTarget(i);
        std::memcpy(&cell, &item.fCell, sizeof item.fCell);
        if (Handle h = cell.uValue.fArray.fData) arrays->append(*h, size_t(GetHandleSize(h)));
        DisposeValue(cell);
    }
    return err == noErr ? seconds : -1;
}

bool MeasureSelection(DataFileContext& db, int32_t repeat, const char* label) {
    std::printf("%s: %d records selected\n", label,
                GetCurrentTableState(kBenchTable)->fRecord.fSelectionSize);
    std::vector<double> image, loaded;
    std::string a, b;
    for (int32_t r = 0; r < repeat; ++r) {
        image.push_back(Walk(db, false, &a));
        loaded.push_back(Walk(db, true, &b));
    }
    std::sort(image.begin(), image.end());
    std::sort(loaded.begin(), loaded.end());
    const double i = image[image.size() / 2], l = loaded[loaded.size() / 2];
    std::printf("image walk %.5f s, loading walk %.5f s, ratio %.2f, same arrays: %s\n", i, l,
                i > 0 ? l / i : 0.0, a == b ? "yes" : "no");
    return a == b && i >= 0 && l >= 0;
}

void SelectReversed(DataFileContext& db) {
    const int32_t all = GetCurrentTableState(kBenchTable)->fRecord.fSelectionSize;
    std::vector<int32_t> records;
    for (int32_t p = 0; p < all; ++p)
        records.push_back(GetSelectedRecordNumber(p, kBenchTable));
    std::reverse(records.begin(), records.end());
    ResizeTableSelection(db, kBenchTable, int32_t(records.size()));
    for (size_t p = 0; p < records.size(); ++p)
        (void)SetSelectedRecordNumber(int32_t(p), kBenchTable, records[p]);
}

} // namespace

int main(int argc, char** argv) {
    const char* program = "kz_selection_arrays_bench";
    SampleBenchOptions options;
    if (!ParseSampleBenchOptions(program, argc, argv, &options)) return 2;
    InstallQueryLanguageServices();
    const int status = RunOnBenchSample(program, options, [&](DataFileContext& db) {
        SelectAllRecords(db, kBenchTable);
        UnloadCurrentRecord(db, kBenchTable);
        bool same = MeasureSelection(db, options.repeat, "every record, bitmap");
        SelectReversed(db);
        same = MeasureSelection(db, options.repeat, "every record, flat, reversed") && same;
        return same;
    });
    RemoveQueryLanguageServices();
    return status;
}
