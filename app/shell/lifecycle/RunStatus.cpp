/*
 * Holds one exit status for the whole run; both report functions write and flush their line before
 * they call the shared setter, so a later failure is still printed when it can no longer change
 * the status.
 */
#include "shell/lifecycle/RunStatus.h"

#include <cstdio>
#include <string>

#include "toolbox/system/FileFailure.h"

namespace {

int gRunExitStatus = kRunSucceeded;

} // namespace

int GetRunExitStatus() {
    return gRunExitStatus;
}

void SetRunExitStatus(int status) {
    // With kRunUsageError (2) already set, a later kRunFailed (1) leaves 2.
    if (gRunExitStatus == kRunSucceeded) gRunExitStatus = status;
}

void ReportRunFailure(const char* cause, int32_t code) {
    std::fprintf(stderr, "%s (error %d)\n", cause ? cause : "", static_cast<int>(code));
    std::fflush(stderr);
    SetRunExitStatus(kRunFailed);
}

void ReportFileFailure(const FileFailure& failure, const char* prefix) {
    const std::string line = std::string(prefix ? prefix : "") + FileFailureLine(failure);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    SetRunExitStatus(kRunFailed);
}

void ResetRunStatus() {
    gRunExitStatus = kRunSucceeded;
}
