// The syntax listing and the "SYNT" 0 resource it compiles into: the bytes of a small listing
// against a fixture written by hand from the layout, the listings the checker refuses with the
// line and the reason, the application's own listing, and the tool's runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SyntaxListing.h"
#include "TempFolder.h"

namespace {

using kztest::Hex;
using kztest::ToHex;

// Runs the three steps in order: read the rows, check them together, write the table. A failed
// read skips the check, and a failed read or check skips the writer, so an empty vector means the
// listing was refused and *problem says where and why.
std::vector<uint8_t> Compile(const std::string& text, SyntaxProblem* problem) {
    std::vector<SyntaxCommand> commands;
    *problem = ReadSyntaxListing(text, &commands);
    if (problem->Ok()) *problem = CheckSyntaxCommands(commands);
    return problem->Ok() ? WriteSyntaxTable(commands) : std::vector<uint8_t>{};
}

// A file that cannot be opened gives an empty string, so a wrong path shows up in the tests as a
// size of 0. Binary mode keeps the bytes of a table as they are on disk.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The listing names its commands out of order (1, 2065, 5) to show that the writer sorts the
// blocks itself. Command 2065 has no rows but still gets a block, four zero bytes, while commands
// that are not listed keep the offset 0.
TEST(SyntaxListingTest, AListingCompilesIntoTheTableLaidOutByHand) {
    const std::string listing = "# one number, then the end\n"
                                "command 1\n"
                                "  1 -1 0 0 1 2 -1   # a number followed by ; or )\n"
                                "  0 -1 0 0 0 -1 -1\n"
                                "\n"
                                "command 2065\n"
                                "command 5\n"
                                "  31 -1 1 3 0 -1 -1\n";
    SyntaxProblem problem;
    const std::vector<uint8_t> bytes = Compile(listing, &problem);
    ASSERT_TRUE(problem.Ok()) << problem.message;
    // The offset table of 2066 entries, blocks from 8264 (0x2048) in command order: command 1
    // at 0x2048 (4 + 2 × 12 bytes), command 5 at 0x2064 (4 + 12), command 2065 at 0x2074.
    std::vector<uint8_t> expected(8264, 0);
    // Puts a command's big-endian block offset in its slot of the offset table: command 5 goes to
    // byte 20.
    const auto offset = [&](int command, const char* hex) {
        const kztest::Bytes b = Hex(hex);
        std::copy(b.begin(), b.end(), expected.begin() + 4 * command);
    };
    offset(1, "00 00 20 48");
    offset(5, "00 00 20 64");
    offset(2065, "00 00 20 74");
    // Each block is a 16-bit count of states and two zero bytes, then 12 bytes a state. In a state
    // the first number takes one byte and a zero byte, the second 16 bits, the next three one byte
    // each with a zero byte after them, and the last two 16 bits each. So the row "31 -1 1 3 0 -1
    // -1" becomes 1F 00, FF FF, 01 03 00 00, FF FF, FF FF.
    const kztest::Bytes blocks = Hex("00 02 00 00"
                                     " 01 00 FF FF 00 00 01 00 00 02 FF FF"
                                     " 00 00 FF FF 00 00 00 00 FF FF FF FF"
                                     " 00 01 00 00"
                                     " 1F 00 FF FF 01 03 00 00 FF FF FF FF"
                                     " 00 00 00 00");
    expected.insert(expected.end(), blocks.begin(), blocks.end());
    EXPECT_EQ(ToHex(bytes), ToHex(expected));
}

// The line is the one of the row at fault, but a mismatch cycle belongs to the whole command and
// is reported at its "command" line. States count from 1, so with two rows the refused state 7 is
// measured against 1 to 2.
TEST(SyntaxListingTest, TheCheckerRefusesABrokenListingNamingItsLine) {
    const struct {
        const char* what;
        std::string listing;
        int32_t line;
        std::string says;
    } cases[] = {
        {"kind 32", "command 3\n 32 -1 0 0 0 -1 -1\n", 2, "kind outside 0 to 31"},
        {"state 0", "command 3\n 1 -1 0 0 0 0 -1\n", 2, "state 0 is not -1 or 1 to 1"},
        {"state N + 5", "command 3\n 1 -1 0 0 0 -1 -1\n 0 7 0 0 0 -1 -1\n", 3,
         "state 7 is not -1 or 1 to 2"},
        {"a mismatch cycle", "command 3\n 1 2 0 0 0 -1 -1\n 2 1 0 0 0 -1 -1\n", 1,
         "come back to state 1"},
        {"a mismatch to itself", "command 3\n 1 1 0 0 0 -1 -1\n", 1, "come back to state 1"},
        {"mode 4", "command 3\n 1 -1 0 4 0 -1 -1\n", 2, "mode outside 0 to 3"},
        {"skippable 2", "command 3\n 1 -1 2 0 0 -1 -1\n", 2, "0 or 1"},
        {"command 2066", "command 2066\n", 1, "outside 0 to 2065"},
        {"command -1", "command -1\n", 1, "outside 0 to 2065"},
        {"listed twice", "command 4\ncommand 4\n", 2, "listed twice"},
        {"six numbers", "command 3\n 1 -1 0 0 0 -1\n", 2, "seven numbers"},
        {"eight numbers", "command 3\n 1 -1 0 0 0 -1 -1 5\n", 2, "more than seven"},
        {"a word", "command 3\n 1 -1 zero 0 0 -1 -1\n", 2, "seven numbers"},
        {"no command", "1 -1 0 0 0 -1 -1\n", 1, "before the first"},
        {"a command without its number", "command\n", 1, "one number"},
        {"a number past 32 bits", "command 3\n 1 99999999999 0 0 0 -1 -1\n", 2, "seven numbers"},
    };
    for (const auto& c : cases) {
        SyntaxProblem problem;
        // Only a part of each message is compared, so its wording around that part may change
        // without touching the cases.
        EXPECT_TRUE(Compile(c.listing, &problem).empty()) << c.what;
        EXPECT_EQ(problem.line, c.line) << c.what;
        EXPECT_NE(problem.message.find(c.says), std::string::npos)
            << c.what << ": " << problem.message;
    }
}

TEST(SyntaxListingTest, TheApplicationsListingsCompileIntoOneTable) {
    std::vector<std::filesystem::path> listings;
    for (const auto& entry : std::filesystem::directory_iterator(KZ_SYNTAX_LISTINGS))
        if (entry.path().extension() == ".txt") listings.push_back(entry.path());
    // The directory iterator gives no fixed order; sorting makes the listing numbers the same on
    // every run.
    std::sort(listings.begin(), listings.end());
    ASSERT_FALSE(listings.empty());
    std::vector<SyntaxCommand> commands;
    for (size_t i = 0; i < listings.size(); ++i) {
        std::vector<SyntaxCommand> ofListing;
        // The listing's index goes along with its commands, so that a problem found later, in the
        // check over all listings, can still name its file through problem.listing.
        const SyntaxProblem problem =
            ReadSyntaxListing(ReadFile(listings[i].string()), &ofListing, int32_t(i));
        ASSERT_TRUE(problem.Ok()) << listings[i] << ":" << problem.line << ": " << problem.message;
        commands.insert(commands.end(), ofListing.begin(), ofListing.end());
    }
    // Checked as one set, because a command listed in two files is an error that no single file
    // shows.
    const SyntaxProblem problem = CheckSyntaxCommands(commands);
    ASSERT_TRUE(problem.Ok()) << listings[size_t(problem.listing)] << ":" << problem.line << ": "
                              << problem.message;
    size_t states = 0;
    for (const SyntaxCommand& c : commands)
        states += c.states.size();
    // The offset table takes 8264 bytes, each command a 4-byte block header and each state 12
    // bytes.
    EXPECT_EQ(WriteSyntaxTable(commands).size(), 8264 + 4 * commands.size() + 12 * states);
}

TEST(SyntaxListingTest, TheToolWritesTheTableOrNamesTheFileAndLine) {
    kztest::TempFolder folder("kzsynt");
    const std::string good = folder.Path("good.txt");
    const std::string bad = folder.Path("bad.txt");
    // The unnamed streams close at the end of their statements, so both listings are complete on
    // disk before the tool runs.
    std::ofstream(good) << "command 0\n 0 -1 0 0 0 -1 -1\n";
    std::ofstream(bad) << "command 0\n\n 40 -1 0 0 0 -1 -1\n";
    kztest::ProgramRun run;
    run.program = KZ_SYNTAX_TABLE_TOOL;
    run.args = {"-o", folder.Path("good.synt"), good};
    kztest::ProgramResult r = kztest::RunProgram(run);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    // One command with one state: 4 + 12 bytes after the offset table.
    EXPECT_EQ(ReadFile(folder.Path("good.synt")).size(), 8264u + 16u);

    run.args = {"-o", folder.Path("bad.synt"), bad};
    r = kztest::RunProgram(run);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad + ":3: command 0 state 1: kind outside 0 to 31"), std::string::npos)
        << r.err;
    // A refused listing must leave no output file behind.
    EXPECT_FALSE(std::ifstream(folder.Path("bad.synt")).good());

    // Two listings make one table; a command in both is refused at the second one.
    const std::string other = folder.Path("other.txt");
    std::ofstream(other) << "command 5\n 0 -1 0 0 0 -1 -1\n";
    run.args = {"-o", folder.Path("two.synt"), good, other};
    r = kztest::RunProgram(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(folder.Path("two.synt")).size(), 8264u + 2 * 16u);
    run.args = {"-o", folder.Path("twice.synt"), good, other, good};
    r = kztest::RunProgram(run);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(good + ":1: command 0 listed twice"), std::string::npos) << r.err;

    run.args = {"-o", folder.Path("none.synt"), folder.Path("missing.txt")};
    r = kztest::RunProgram(run);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.txt: cannot be read"), std::string::npos) << r.err;
    // The listing is a good one here, so the failure can only come from the output path.
    run.args = {"-o", folder.Path("no/such/folder.synt"), good};
    r = kztest::RunProgram(run);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("folder.synt: cannot be created"), std::string::npos) << r.err;
}

} // namespace
