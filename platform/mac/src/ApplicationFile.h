// The file the Process Manager reports for the current process.
#pragma once

#include <string>

namespace kzplat::processes {

// The POSIX path of the current process's application file: the path a test set, else the
// running executable.
std::string ApplicationFilePath();
// Back to the running executable.
void ResetApplicationFile();

} // namespace kzplat::processes
