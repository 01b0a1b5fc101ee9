// kz-rescomp -o OUTPUT [-I DIR]... SOURCE...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Compiler.h"

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> includes, sources;
    for (int i = 1; i < argc; ++i) {
        // A "-o" or "-I" that ends the command line has no value, so it fails this test and falls
        // to the '-' branch: "unknown option", exit status 2.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "-I") == 0 && i + 1 < argc) {
            includes.push_back(argv[++i]);
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "kz-rescomp: unknown option %s\n", argv[i]);
            return 2;
        } else {
            sources.push_back(argv[i]);
        }
    }
    if (output.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: kz-rescomp -o OUTPUT [-I DIR]... SOURCE...\n");
        return 2;
    }
    kzrescomp::Compiler compiler(includes);
    bool ok = true;
    // AddSourceFile stands to the left of &&, so a source with errors does not stop the loop: the
    // later sources are still compiled and their errors are listed in the same run, while nothing
    // is written.
    for (const std::string& s : sources)
        ok = compiler.AddSourceFile(s) && ok;
    std::vector<uint8_t> bytes;
    std::string error;
    if (ok) ok = compiler.Write(bytes);
    if (ok && !kzrescomp::WriteFileAtomically(output, bytes, error)) {
        std::fprintf(stderr, "kz-rescomp: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& e : compiler.Errors())
        std::fprintf(stderr, "%s\n", e.c_str());
    return ok ? 0 : 1;
}
