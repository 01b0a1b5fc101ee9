// The one line each failure of kzcheck, KzMender -compdata and kzsample ends with, run as whole
// programs on damaged copies of the sample database: the exact last line of standard error
// (the file concerned, the cause in words, the code), the same code from kzcheck and from the
// compaction for one file, and status 1. Also the tools' -h and --help, their wrong use, and
// kzsample's making of a folder that does not exist.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "ToolRuns.h"

namespace {

namespace fs = std::filesystem;
using kztest::LastLine;
using kztest::Replaced;

const std::string kKzMender = KZ_KZMENDER_PROGRAM;

// Base of both the table test and the single tests below: they take fBox, MakeSample and Run from
// ToolRuns through it, so the table's class adds nothing but its parameter.
class FailureLines : public kztest::ToolRuns {
protected:
    FailureLines() : ToolRuns("failurelines") {}
};

// Each case damages a fresh sample in folder F (or names places that are not there); "@" in
// the lines stands for F. The compaction writes N = F/N.KzD unless the case names
// another N.
struct LineCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold
    // nothing but letters, digits and underscores, as GoogleTest demands.
    const char* name;
    bool otherOrder;
    // A plain function pointer, so a row's lambda can capture nothing and gets the folder as its
    // argument. It is called once per sample made, up to twice a case, and must do the same damage
    // both times.
    void (*damage)(const std::string& F);
    const char* checkLine;   // kzcheck's last line; null: kzcheck is not run
    const char* compactLine; // the compaction's last line
    // May hold "@" too, replaced by F as in the lines. Null stands for F/N.KzD; a row that needs
    // env but no path of its own, such as DiskFull, must write the null out, as the fields are
    // filled by position.
    const char* newData = nullptr;
    // One NAME=value string for the tools' runs; null adds nothing to their environment.
    const char* env = nullptr;
};

// resize_file throws when the file is missing, so a misspelt path fails the test instead of
// leaving the sample undamaged. A size above the file's length would lengthen it with zero bytes,
// so a row must give a smaller one.
void Truncate(const std::string& path, uintmax_t size) {
    fs::resize_file(path, size);
}

// Turns over all eight bits, so a touched byte surely differs from what it was (0x47 becomes 0xB8)
// while the file keeps its length. A second call on the same range would restore it.
void XorBytes(const std::string& path, size_t from, size_t count) {
    kztest::Bytes bytes = kztest::ReadFileBytes(path);
    // A range that runs past the end is cut there: from 0, count 16 on a file of 10 bytes changes
    // 10.
    for (size_t i = from; i < from + count && i < bytes.size(); ++i)
        bytes[i] ^= 0xFF;
    kztest::WriteFileBytes(path, bytes);
}

// The cause depends on where the file stops, not on the code alone: the data file cut to 0 bytes
// ends in its header, cut to 2048 in its segment table, both with -39. Where a row gives both
// lines they agree, except in DataFileMissing, where kzcheck "cannot open" the file and the
// compaction "cannot find" it, with the same code -43. Rows with a null checkLine leave the sample
// sound and fail on the new data file instead.
const LineCase kCases[] = {
    {"DataFileEmpty", false, [](const std::string& F) { Truncate(F + "/Sample.KzD", 0); },
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: it ends inside its header "
     "(error -39)",
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: it ends inside its header "
     "(error -39)"},
    {"DataFileUnder4KB", false, [](const std::string& F) { Truncate(F + "/Sample.KzD", 2048); },
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: it ends inside its "
     "segment table (error -39)",
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: it ends inside its "
     "segment table (error -39)"},
    {"DataFileOfTheOtherOrderUnder4KB", true,
     [](const std::string& F) { Truncate(F + "/Sample.KzD", 2048); },
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: it ends inside its "
     "segment table (error -39)",
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: it ends inside its "
     "segment table (error -39)"},
    {"DataFileHeaderDamaged", false,
     [](const std::string& F) { XorBytes(F + "/Sample.KzD", 0, 16); },
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: its header is not valid "
     "(error 3)",
     "Cannot open the data file \"@/Sample.KzD\": the file is damaged: its header is not valid "
     "(error 3)"},
    {"SegmentMissing", false, [](const std::string& F) { fs::remove(F + "/Sample.KzS"); },
     "Cannot open the segment \"@/Sample.KzS\": it does not exist (error -43)",
     "Cannot open the segment \"@/Sample.KzS\": it does not exist (error -43)"},
    {"SegmentEmpty", false, [](const std::string& F) { Truncate(F + "/Sample.KzS", 0); },
     "Cannot open the segment \"@/Sample.KzS\": the file is damaged: it ends inside its segment "
     "number (error -39)",
     "Cannot open the segment \"@/Sample.KzS\": the file is damaged: it ends inside its segment "
     "number (error -39)"},
    {"DataFileMissing", false, [](const std::string& F) { fs::remove(F + "/Sample.KzD"); },
     "Cannot open the data file \"@/Sample.KzD\": it does not exist (error -43)",
     "Cannot find the data file \"@/Sample.KzD\": it does not exist (error -43)"},
    {"StructureMissing", false, [](const std::string& F) { fs::remove(F + "/Sample.KzB"); },
     "Cannot find the structure file \"@/Sample.KzB\": it does not exist (error -43)",
     "Cannot find the structure file \"@/Sample.KzB\": it does not exist (error -43)"},
    {"StructureCut", false, [](const std::string& F) { Truncate(F + "/Sample.KzB", 1684); },
     "Cannot open the structure file \"@/Sample.KzB\": the file is damaged: its resource map is "
     "not valid (error -2)",
     "Cannot open the structure file \"@/Sample.KzB\": the file is damaged: its resource map is "
     "not valid (error -2)"},
    {"StructureCompanionCut", false, [](const std::string& F) { Truncate(F + "/Sample.RSR", 10); },
     "Cannot open the structure's companion file \"@/Sample.RSR\": the file is damaged: its "
     "resource map is not valid (error -199)",
     "Cannot open the structure's companion file \"@/Sample.RSR\": the file is damaged: its "
     "resource map is not valid (error -199)"},
    {"NewDataFileInAMissingFolder", false, [](const std::string&) {}, nullptr,
     "Cannot make the new data file \"@/missing/N.KzD\": the folder \"@/missing\" does not "
     "exist (error -120)",
     "@/missing/N.KzD"},
    {"NewDataFileUnderARegularFile", false, [](const std::string&) {}, nullptr,
     "Cannot make the new data file \"@/Sample.KzB/N.KzD\": \"@/Sample.KzB\" is not a folder "
     "(error -120)",
     "@/Sample.KzB/N.KzD"},
    {"DiskFull", false, [](const std::string&) {}, nullptr,
     "Cannot write the new data file \"@/N.KzD\": the disk is full (error -34)", nullptr,
     "KZ_FILE_FAULT=diskfull:100000"},
};

class FailureLineTable : public FailureLines, public ::testing::WithParamInterface<LineCase> {};

TEST_P(FailureLineTable, TheLastLineNamesTheFileAndTheCause) {
    const LineCase& c = GetParam();
    const std::string F = fBox.Path("db");
    std::vector<std::string> env;
    // The variable goes to the tools' runs and is not passed to MakeSample, so a fault such as the
    // full disk strikes the tool and not the making of its sample.
    if (c.env) env.push_back(c.env);
    if (c.checkLine) {
        // An ASSERT inside MakeSample leaves MakeSample alone; this wrapper also ends the test, so
        // no damage is tried on a sample that was not made.
        ASSERT_NO_FATAL_FAILURE(MakeSample(F, c.otherOrder));
        c.damage(F);
        const kztest::ProgramResult r = Run(KZ_KZCHECK_PROGRAM, {F + "/Sample.KzB"}, env);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(LastLine(r.err), Replaced(c.checkLine, "@", F)) << r.err;
    }
    // Made and damaged afresh, so the compaction's result does not depend on anything the check's
    // run did to the folder.
    ASSERT_NO_FATAL_FAILURE(MakeSample(F, c.otherOrder));
    c.damage(F);
    const std::string N = c.newData ? Replaced(c.newData, "@", F) : F + "/N.KzD";
    const kztest::ProgramResult r =
        Run(kKzMender, {"-compdata", F + "/Sample.KzB", F + "/Sample.KzD", N}, env);
    EXPECT_EQ(r.status, 1);
    // With F = /b/db the missing-folder row expects /b/db/missing/N.KzD and then /b/db/missing:
    // both "@" in the line must be replaced. The whole error text is shown on a mismatch, as the
    // comparison covers its last line alone.
    EXPECT_EQ(LastLine(r.err), Replaced(c.compactLine, "@", F)) << r.err;
    // A run of the command line asks nobody for a segment.
    EXPECT_EQ(r.err.find("attention:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("selectsegs"), std::string::npos) << r.err;
    // Also holds for N below the regular file Sample.KzB: exists() reports such a path as not
    // there and does not throw.
    EXPECT_FALSE(fs::exists(N));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureLineTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder that cannot be written, where the mode stops the user (not root).
TEST_F(FailureLines, ANewDataFileInAFolderThatCannotBeWrittenIsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "the mode does not stop root";
    const std::string F = fBox.Path("db");
    ASSERT_NO_FATAL_FAILURE(MakeSample(F));
    const std::string locked = fBox.Path("locked");
    // The folder lies outside F, so the database stays writable and the refusal can come from the
    // new file's place alone. Mode 0555 lets it be entered and read, but no name be made in it.
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0555);
    const kztest::ProgramResult r =
        Run(kKzMender, {"-compdata", F + "/Sample.KzB", F + "/Sample.KzD", locked + "/N.KzD"});
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    const std::string line = LastLine(r.err);
    // rfind from position 0 that returns 0 is a test of the line's start. It stops after "(error
    // ", leaving the number open.
    EXPECT_EQ(line.rfind("Cannot make the new data file \"" + locked +
                             "/N.KzD\": permission denied "
                             "(error ",
                         0),
              0u)
        << r.err;
}

TEST_F(FailureLines, KzsampleNamesTheFolderItCannotMake) {
    const std::string F = fBox.Path("db");
    ASSERT_NO_FATAL_FAILURE(MakeSample(F));
    // A regular file stands where a parent folder is needed, which fails for root as well, so this
    // test needs no skip.
    const kztest::ProgramResult r = Run(KZ_SAMPLE_PROGRAM, {F + "/Sample.KzB/inner"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kzsample: Cannot make the folder \"" + F + "/Sample.KzB/inner\": \"" + F +
                         "/Sample.KzB\" is not a folder (error -120)\n");
}

TEST_F(FailureLines, KzsampleNamesTheFileWhenTheDiskIsFull) {
    const std::string F = fBox.Path("db");
    // No sample is made first: kzsample itself writes into F under the fault, and the expected
    // line requires that the structure file is the one it fails on.
    const kztest::ProgramResult r = Run(KZ_SAMPLE_PROGRAM, {F}, {"KZ_FILE_FAULT=diskfull:1000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LastLine(r.err), "kzsample: Cannot write the structure file \"" + F +
                                   "/Sample.KzB\": the disk is full (error -34)");
}

// A folder that does not exist is made, with the folders above it.
TEST_F(FailureLines, KzsampleMakesAFolderThatDoesNotExist) {
    const std::string F = fBox.Path("new/deeper/db");
    // With the topmost folder absent, the two below it are absent too, so kzsample has three
    // levels to make.
    ASSERT_FALSE(fs::exists(fBox.Path("new")));
    const kztest::ProgramResult r = Run(KZ_SAMPLE_PROGRAM, {F});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* name : {kSampleStructureName, kSampleDataName, kSampleSegmentName}) {
        EXPECT_TRUE(fs::is_regular_file(F + "/" + name)) << name;
    }
    // That the three files exist does not show they belong together; a check ending with 0 does.
    const kztest::ProgramResult check = Run(KZ_KZCHECK_PROGRAM, {F + "/" + kSampleStructureName});
    EXPECT_EQ(check.status, 0) << check.err;
}

// -h and --help print the usage on standard output and end with 0; a wrong use prints it on
// standard error and ends with 2.
TEST_F(FailureLines, HelpIsOnStandardOutputAndAWrongUseOnStandardError) {
    struct Tool {
        std::string program;
        std::string usage;
        std::vector<std::string> wrong;
    };
    // Each usage is the complete expected output, its newline included, since the streams are
    // compared whole. The wrong uses are one path too many for kzcheck and a lone --records for
    // kzsample.
    const Tool tools[] = {
        {KZ_KZCHECK_PROGRAM, "usage: kzcheck structure_path\n", {"a.KzB", "b.KzB"}},
        {KZ_SAMPLE_PROGRAM, std::string(kSampleUsage) + "\n", {"--records"}},
    };
    for (const Tool& t : tools) {
        for (const char* help : {"-h", "--help"}) {
            SCOPED_TRACE(t.program + " " + help);
            const kztest::ProgramResult r = Run(t.program, {help});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, t.usage);
            EXPECT_EQ(r.err, "");
        }
        // The trace of the help runs ended with their loop's block, so a failure from here on is
        // reported under this one alone.
        SCOPED_TRACE(t.program + " wrong use");
        const kztest::ProgramResult r = Run(t.program, t.wrong);
        // Status 2 keeps a wrong command line apart from the 1 that a failed run ends with.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, t.usage);
    }
}

} // namespace
