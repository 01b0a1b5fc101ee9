/*
 * Holds one process-wide path that replaces the running executable's path for as long as it is not
 * empty.
 */
#include "ApplicationFile.h"

#include <kzmac/Test.h>

#include "ResourceFork.h"

namespace kzplat::processes {

namespace {

std::string& Override() {
    static std::string path;
    return path;
}

} // namespace

std::string ApplicationFilePath() {
    if (!Override().empty()) return Override();
    return res::ExecutablePath();
}

void ResetApplicationFile() {
    Override().clear();
}

} // namespace kzplat::processes

namespace kzplat {

void SetApplicationFile(const char* posixPath) {
    try {
        // Null and "" both bring the executable's path back.
        processes::Override() = posixPath ? posixPath : "";
    } catch (...) {
        // Copying the path can throw; the override is then dropped rather than left at its former
        // value.
        processes::Override().clear();
    }
}

} // namespace kzplat
