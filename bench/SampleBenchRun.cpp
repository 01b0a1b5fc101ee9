#include "SampleBenchRun.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SampleDatabase.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ProcessWideState.h"

bool ParseSampleBenchOptions(const char* program, int argc, char** argv, SampleBenchOptions* out) {
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        const long n = i + 1 < argc ? std::strtol(argv[i + 1], nullptr, 10) : 0;
        if ((arg != "--records" && arg != "--repeat") || n < 1 || n > 10000000) {
            std::fprintf(stderr, "usage: %s [--records N] [--repeat R]\n", program);
            return false;
        }
        (arg == "--records" ? out->records : out->repeat) = int32_t(n);
    }
    return true;
}

int RunOnBenchSample(const char* program, const SampleBenchOptions& options,
                     const std::function<bool(DataFileContext&)>& measure) {
    namespace fs = std::filesystem;
    const std::string root =
        (fs::temp_directory_path() / (std::string(program) + "." + std::to_string(::getpid())))
            .string();
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s: %s\n", program, root.c_str(), ec.message().c_str());
        return 1;
    }
    MakeSampleProcessState(KZ_APP_RESOURCES);
    int status = 0;
    SampleOptions sample;
    sample.folder = root;
    sample.recordCount = options.records;
    sample.profile = options.profile;
    sample.methods = options.methods;
    sample.whileOpen = [&](DataFileContext& db) -> OSErr {
        DataFileContext* kept = GetOpenDataFile();
        SetOpenDataFile(&db);
        if (!measure(db)) status = 1;
        SetOpenDataFile(kept);
        return noErr;
    };
    OSErr err = MakeSampleStructure(sample);
    if (err == noErr) err = MakeSampleData(sample);
    if (err != noErr) {
        std::fprintf(stderr, "%s: the sample could not be made (%d)\n", program, err);
        status = 1;
    }
    DestroyProcessWideState();
    fs::remove_all(root, ec);
    return status;
}
