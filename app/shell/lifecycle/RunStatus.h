// How the run ends for the one who started it: the exit status and the line on standard error
// that names why a run did not do what it was asked. 0 when the run did what was asked (usage
// or help printed, the program installed set-uid, a database opened and quit, a compaction
// done); 1 when it did not; 2 for a compaction command line without its three paths. The first
// cause that is reported decides.
#pragma once

#include <cstdint>

struct FileFailure;

constexpr int kRunSucceeded = 0;
constexpr int kRunFailed = 1;
constexpr int kRunUsageError = 2;

// The status the run ends with.
int GetRunExitStatus();
// Keeps the status unless an earlier cause set one already.
void SetRunExitStatus(int status);
// Prints "<cause> (error <code>)" and a newline on standard error and makes the run fail.
void ReportRunFailure(const char* cause, int32_t code);
// Prints the failure's line (toolbox/system/FileFailure.h: the file, the cause in words, the
// code) on standard error, behind prefix (a program's name and ": ", or empty), and makes the
// run fail.
void ReportFileFailure(const FileFailure& failure, const char* prefix = "");

void ResetRunStatus();
