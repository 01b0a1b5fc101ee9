// kz_method_by_id_bench [--records N] [--repeat R]: a plug-in's run of a project method by number
// through the plug-in API library and the host's real dispatcher. The sample maker makes the
// standard profile with its project methods in this process; with the structure's method list
// and the language's own line evaluator in place, it times 10^5 runs of the method that does
// nothing (PA_ExecuteMethodByID with no parameter, one host call each), in R rounds (3 by
// default), and prints the median nanoseconds per run. Measured, not asserted; status 0 when
// every run reported no error.
#include <KzPluginAPI.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "LibraryState.h"
#include "SampleBenchRun.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/TableDefinitions.h"
#include "forms/definitions/MethodResources.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LineExecution.h"
#include "language/MethodLookup.h"
#include "pluginhost/DispatchExternCall.h"
#include "storage/DataFile.h"

// The library calls the plug-in's dispatcher for every message; this program calls the library.
void PluginMain(int32_t, PA_PluginParameters) {}

namespace {

constexpr int32_t kRuns = 100000;

// One round: the median's sample, in nanoseconds per run; false when a run reported an error.
bool Round(int32_t method, double* nanoseconds) {
    bool clean = true;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kRuns; ++i) {
        (void)PA_ExecuteMethodByID(method, nullptr, 0);
        clean &= PA_GetLastError() == eER_NoErr;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *nanoseconds = seconds * 1e9 / kRuns;
    return clean;
}

// The methods of the open structure made the project's, the language running their lines.
class StructureMethods {
public:
    StructureMethods() {
        Handle list = PseudoGet1Resource(kProjectMethodsType, 0);
        const Size size = list ? GetHandleSize(list) : 0;
        SetProjectMethodList(list, int16_t(size / kProjectMethodEntrySize));
        InstallMethodResourceLoader();
        fKept = LineEvaluator();
        SetLineEvaluator(&LanguageLineEvaluator());
    }
    ~StructureMethods() {
        SetLineEvaluator(fKept);
        RemoveMethodResourceLoader();
        SetProjectMethodList(nullptr, 0);
    }
    StructureMethods(const StructureMethods&) = delete;
    StructureMethods& operator=(const StructureMethods&) = delete;

private:
    ILineEvaluator* fKept = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    const char* program = "kz_method_by_id_bench";
    SampleBenchOptions options;
    options.records = 10;
    options.profile = "standard";
    options.methods = true;
    if (!ParseSampleBenchOptions(program, argc, argv, &options)) return 2;
    return RunOnBenchSample(program, options, [&](DataFileContext&) {
        StructureMethods methods;
        kzpa::HandShakeWith(DispatchExternCall);
        const int32_t method = PA_GetMethodID("Empty");
        if (method < 1) {
            std::fprintf(stderr, "%s: the sample has no method Empty (%d)\n", program, method);
            return false;
        }
        std::vector<double> times;
        bool clean = true;
        for (int32_t r = 0; r < options.repeat; ++r) {
            double ns = 0;
            clean = Round(method, &ns) && clean;
            times.push_back(ns);
        }
        std::sort(times.begin(), times.end());
        std::printf("PA_ExecuteMethodByID of an empty method through the dispatcher: %.1f ns per "
                    "run (median of %d rounds of %d runs)\n",
                    times[times.size() / 2], options.repeat, kRuns);
        if (!clean) std::fprintf(stderr, "%s: a run reported an error\n", program);
        return clean;
    });
}
