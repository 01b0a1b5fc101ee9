// What the tests that run the application share: the sample database kzsample makes into a
// folder (the records of each table, and further options such as the other byte order), and a
// run of a program that must start and end by itself within its time limit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramRun.h"

namespace kzstartuptest {

// Runs the program; a run that does not start, is stopped at its time limit or does not exit
// fails the test. Its result.
inline kztest::ProgramResult RunToItsEnd(const kztest::ProgramRun& run) {
    kztest::ProgramResult result = kztest::RunProgram(run);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.exited);
    return result;
}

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
