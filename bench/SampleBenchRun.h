// What a benchmark over the sample maker's benchmark profile shares: its options (--records,
// --repeat), a temporary folder of its own, the profile made in this process, and the
// measurement run while the data file is open and its tables' states are the running process's.
#pragma once

#include <cstdint>
#include <functional>

struct DataFileContext;

struct SampleBenchOptions {
    int32_t records = 100000;
    int32_t repeat = 3;
    // The sample's field profile, and its project methods stored in the structure.
    const char* profile = "bench";
    bool methods = false;
};

// Reads --records N and --repeat R (1 to 10,000,000 each); false, with the usage on standard
// error, for anything else.
bool ParseSampleBenchOptions(const char* program, int argc, char** argv, SampleBenchOptions* out);

// Makes the process-wide state and the profile's records in a new temporary folder, runs
// measure on the open data file (made the open one meanwhile), then removes the folder and the
// state. Answers the exit status: 0 when the sample was made and measure answered true.
int RunOnBenchSample(const char* program, const SampleBenchOptions& options,
                     const std::function<bool(DataFileContext&)>& measure);
