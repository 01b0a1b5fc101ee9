// The sample database kzsample makes into a folder for the runs of the application: the
// records of each table, and further options (the other byte order).
#pragma once

#include <string>
#include <vector>

#include "ProgramRun.h"

namespace kzstartuptest {

inline kztest::ProgramResult MakeSample(const std::string& folder, int records,
                                        const std::vector<std::string>& options = {},
                                        int timeLimitSeconds = 120) {
    kztest::ProgramRun sample;
    sample.program = KZ_SAMPLE_PROGRAM;
    sample.args = {folder, "--records", std::to_string(records)};
    sample.args.insert(sample.args.end(), options.begin(), options.end());
    sample.timeLimitSeconds = timeLimitSeconds;
    return kztest::RunProgram(sample);
}

} // namespace kzstartuptest
