// Checks the listing of the built-in commands' syntax and writes the "SYNT" 0 resource's bytes
// (SyntaxListing.h):
//
//   kz-syntax-table -o <output> <listing>...
//
// Several listings (one per theme of commands) make one table; a command listed in two of them
// is refused like one listed twice in one.
//
// Exits 0 only when the listing holds to every rule and the whole output was written; any
// other outcome names the file, and the line of the listing, and why.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SyntaxListing.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "kz-syntax-table: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], "-o") != 0)
        return Fail("usage: kz-syntax-table -o <output> <listing>...");
    const std::string output = argv[2];
    const std::vector<std::string> listings(argv + 3, argv + argc);
    std::vector<SyntaxCommand> commands;
    SyntaxProblem problem;
    for (size_t i = 0; i < listings.size() && problem.Ok(); ++i) {
        std::ifstream in(listings[i], std::ios::binary);
        if (!in) return Fail(listings[i] + ": cannot be read: " + std::strerror(errno));
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<SyntaxCommand> ofListing;
        problem = ReadSyntaxListing(text.str(), &ofListing, int32_t(i));
        commands.insert(commands.end(), ofListing.begin(), ofListing.end());
    }
    if (problem.Ok()) problem = CheckSyntaxCommands(commands);
    if (!problem.Ok())
        return Fail(listings[size_t(problem.listing)] + ":" + std::to_string(problem.line) + ": " +
                    problem.message);
    const std::vector<uint8_t> bytes = WriteSyntaxTable(commands);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(output + ": cannot be created: " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) return Fail(output + ": the write failed");
    return 0;
}
