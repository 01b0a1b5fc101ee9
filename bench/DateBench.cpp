// Dates moved by years, months and days, as command 393 moves them: a spread of dates and
// offsets, and month ends that need the day walked back (31 January plus months).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "commands/CommandCall.h"
#include "commands/DateCommands.h"
#include "toolbox/core/ValueCell.h"

namespace {

ValueCell Long(int32_t v) {
    ValueCell c{};
    c.fType = ValueKind::kLongint;
    c.uValue.fLongint = v;
    return c;
}

// The parameter array holds the addresses of the cells, in the order date, years, months, days.
// The loop can therefore change just the values and reuse one call.
void ShiftDates(benchmark::State& state, bool monthEnds) {
    ValueCell date{};
    date.fType = ValueKind::kDate;
    ValueCell years = Long(0);
    ValueCell months = Long(0);
    ValueCell days = Long(0);
    ValueCell result{};
    void* parameters[] = {&date, &years, &months, &days};
    CommandCall call{};
    call.commandNumber = 393;
    call.result = &result;
    call.parameters = parameters;
    call.parameterCount = 4;
    int32_t i = 0;
    for (auto _ : state) {
        // The fields are day, month, year. Days 1 to 28 exist in every month, so each starting
        // date is valid.
        date.uValue.fDate = CellDate{static_cast<int16_t>(monthEnds ? 31 : 1 + i % 28),
                                     static_cast<int16_t>(monthEnds ? 1 : 1 + i % 12),
                                     static_cast<int16_t>(1950 + i % 100)};
        years.uValue.fLongint = i % 7 - 3;
        // Months run from -18 to 18, or 1 to 11 from a month end. With i = 0, the month-end case
        // moves 31 January 1950 by -3 years and 1 month, into February 1947, which has no day 31.
        months.uValue.fLongint = monthEnds ? 1 + i % 11 : i % 37 - 18;
        days.uValue.fLongint = monthEnds ? 0 : i % 401 - 200;
        ShiftDateCommand(&call);
        benchmark::DoNotOptimize(result);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ShiftDate(benchmark::State& state) {
    ShiftDates(state, false);
}
BENCHMARK(BM_ShiftDate);

void BM_ShiftDateMonthEnds(benchmark::State& state) {
    ShiftDates(state, true);
}
BENCHMARK(BM_ShiftDateMonthEnds);

} // namespace
