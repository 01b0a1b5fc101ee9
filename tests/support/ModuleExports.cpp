/*
 * Runs nm on a module's dynamic symbol table and picks the symbol names out of its output.
 */
#include "ModuleExports.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ProgramRun.h"

namespace kztest {

std::vector<std::string> ExportedNames(const std::string& module) {
    ProgramRun run;
    run.program = "/usr/bin/nm";
    run.args = {"-D", "--defined-only", module};
    run.env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    const ProgramResult done = RunProgram(run);
    if (!done.exited || done.status != 0) {
        ADD_FAILURE() << "nm " << module << ": " << done.err;
        return {};
    }
    std::vector<std::string> exported;
    std::istringstream lines(done.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // A line such as "0000000000001139 T KazenPackex" splits into address, kind and name. A
        // line with fewer than three fields leaves the name empty and is dropped below.
        fields >> address >> kind >> name;
        // Text, data and other code symbols; the linker's own section marks are none of ours.
        if (!name.empty() && kind != "A" && kind != "w" && kind != "v") exported.push_back(name);
    }
    return exported;
}

} // namespace kztest
