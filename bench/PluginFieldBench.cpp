// kz_plugin_field_bench [--records N] [--repeat R]: a plug-in's field reads through the plug-in
// API library and the host's real dispatcher. The sample maker's benchmark profile makes the
// database in this process (one table, a long key first); with every live record selected and the
// first one current, it times 10^6 reads of the key (PA_GetLongintField, one host call each),
// in R rounds (3 by default), and prints the median nanoseconds per call. Measured, not asserted;
// status 0 when every read gave the current record's key.
#include <KzPluginAPI.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "LibraryState.h"
#include "SampleBenchRun.h"
#include "access/CurrentRecords.h"
#include "pluginhost/DispatchExternCall.h"

// The library calls the plug-in's dispatcher for every message; this program calls the library.
void PluginMain(int32_t, PA_PluginParameters) {}

namespace {

constexpr int16_t kBenchTable = 1;
constexpr int16_t kKeyField = 1;
constexpr int32_t kReads = 1000000;

// One round: the median's sample, in nanoseconds per read; false when a read disagreed.
bool Round(int32_t key, double* nanoseconds) {
    bool same = true;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kReads; ++i)
        same &= PA_GetLongintField(kBenchTable, kKeyField) == key;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *nanoseconds = seconds * 1e9 / kReads;
    return same && PA_GetLastError() == eER_NoErr;
}

} // namespace

int main(int argc, char** argv) {
    const char* program = "kz_plugin_field_bench";
    SampleBenchOptions options;
    if (!ParseSampleBenchOptions(program, argc, argv, &options)) return 2;
    return RunOnBenchSample(program, options, [&](DataFileContext& db) {
        SelectAllRecords(db, kBenchTable);
        kzpa::HandShakeWith(DispatchExternCall);
        PA_FirstRecord(kBenchTable);
        const int32_t key = PA_GetLongintField(kBenchTable, kKeyField);
        if (PA_GetLastError() != eER_NoErr) {
            std::fprintf(stderr, "%s: no current record (error %d)\n", program, PA_GetLastError());
            return false;
        }
        std::vector<double> times;
        bool same = true;
        for (int32_t r = 0; r < options.repeat; ++r) {
            double ns = 0;
            same = Round(key, &ns) && same;
            times.push_back(ns);
        }
        std::sort(times.begin(), times.end());
        std::printf("PA_GetLongintField through the dispatcher: %.1f ns per call (median of %d "
                    "rounds of %d reads), key %d\n",
                    times[times.size() / 2], options.repeat, kReads, key);
        return same;
    });
}
