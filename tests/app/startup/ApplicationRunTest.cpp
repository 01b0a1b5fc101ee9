// The whole program, run from the build tree's application bundle with a home, a temporary
// folder and a local domain of its own: the usage texts, the compaction command line, the
// structure path of the command line, and the exit status with its line on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "StartupRuns.h"

namespace {

const std::string kProgram = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";

const std::string kUsage =
    "-- Kazenia --\n"
    "usage: KzMender [-h] [-u username] [-g groupname] [-d data_path] structure_path [-s]\n"
    "if username is specified, it will be used to setuid after initialization\n"
    "if groupname is specified, it will be used to setgid after initialization\n"
    "prefered way to quit from the command line: kill -s INT process_id\n"
    "if -s parameter is specified, Kz Server will start as service\n";
const std::string kCompactionUsage =
    "Use KzMender -compdata StructurePath DataPath NewDataPath ...\n";

class ApplicationRun : public ::testing::Test {
protected:
    kztest::ProgramResult Run(const std::vector<std::string>& args) {
        kztest::ProgramRun run = fBox.Prepare(kProgram, args);
        run.timeLimitSeconds = 60;
        return kzstartuptest::RunToItsEnd(run);
    }

    // Every file below the run's folders, relative to the root.
    std::vector<std::string> FilesWritten() const { return fBox.Files(); }
    std::vector<std::string> FilesIn(const std::string& folder) const { return fBox.Files(folder); }

    kztest::ProgramSandbox fBox{"kzapp"};
};

TEST_F(ApplicationRun, TheUsageIsPrintedWhereverMinusHStands) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"-compdata", "-h"}, {"Base.KzB", "-h"}}) {
        SCOPED_TRACE(args.front());
        const kztest::ProgramResult r = Run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, kUsage);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(FilesWritten(), std::vector<std::string>{});
    }
}

TEST_F(ApplicationRun, MinusCapitalHPrintsTheCompactionLine) {
    const kztest::ProgramResult r = Run({"-H"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kCompactionUsage);
    EXPECT_EQ(r.err, "");
}

TEST_F(ApplicationRun, ACompactionWithoutItsThreePathsEndsWith2) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-compdata"}, {"-compdata", "S"}, {"-compdata", "S", "D"}}) {
        SCOPED_TRACE(args.size());
        const kztest::ProgramResult r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, kCompactionUsage);
        EXPECT_EQ(FilesIn("work"), std::vector<std::string>{});
    }
}

// Three paths make a complete request: it goes on to find its files, and a path that names no
// file ends the run with its line and 1 (a run without its files is no success).
TEST_F(ApplicationRun, ACompactionWhosePathsNameNoFileEndsWith1) {
    const kztest::ProgramResult r = Run({"-compdata", "S.KzB", "D.KzD", "New.KzD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Cannot find the structure file \"S.KzB\": it does not exist (error -43)\n");
    EXPECT_EQ(FilesIn("work"), std::vector<std::string>{});
}

TEST_F(ApplicationRun, AStructurePathThatNamesNoFileEndsWith1) {
    // Unknown options such as -s are ignored.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"Missing.KzB"}, {"-s", "Missing.KzB"}}) {
        SCOPED_TRACE(args.size());
        const kztest::ProgramResult r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(
            r.err,
            "Cannot find the structure file \"Missing.KzB\": it does not exist (error -43)\n");
    }
}

TEST_F(ApplicationRun, WithoutAStructurePathNothingIsChosenAndTheRunEndsWith1) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"-s"}, {"-d", "Data.KzD"}}) {
        SCOPED_TRACE(args.size());
        const kztest::ProgramResult r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "No structure file was chosen (error -128)\n");
    }
}

TEST_F(ApplicationRun, AFileThatIsNoStructureEndsWith1) {
    const std::string path = fBox.Path("work/notes.txt");
    { std::ofstream(path) << "text"; }
    const kztest::ProgramResult r = Run({path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Not a structure file \"" + path + "\" (error -1)\n");
}

// The sample database (kzsample) opens headless, the maintenance loop runs, the run quits with
// 0; a second run opens what the first one closed.
TEST_F(ApplicationRun, TheSampleDatabaseOpensAndTheRunEndsWith0) {
    for (const char* order : {"host", "other"}) {
        SCOPED_TRACE(order);
        const std::string folder = fBox.Path(std::string("work/") + order);
        std::filesystem::create_directories(folder);
        const kztest::ProgramResult made = kzstartuptest::MakeSample(
            folder, 30,
            std::string(order) == "other" ? std::vector<std::string>{"--other-order"}
                                          : std::vector<std::string>{});
        ASSERT_EQ(made.status, 0) << made.err;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const kztest::ProgramResult r = Run({folder + "/Sample.KzB"});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "");
        }
    }
}

// The compaction of the command line, its paths given in the '/' form (absolute, and relative
// to the working folder): the run ends with 0 and writes nothing on standard error (a pipe, so
// no progress line); the new data file is there, and the structure opens it next time.
TEST_F(ApplicationRun, TheSampleCompactsFromTheCommandLineAndTheStructureNamesTheNewFile) {
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative paths" : "absolute paths");
        const std::string name = relative ? "relative" : "absolute";
        const std::string folder = fBox.Path("work/" + name);
        std::filesystem::create_directories(folder);
        const kztest::ProgramResult made = kzstartuptest::MakeSample(folder, 30);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string base = relative ? name + "/" : folder + "/";
        kztest::ProgramRun run =
            fBox.Prepare(kProgram, {"-compdata", base + "Sample.KzB", base + "Sample.KzD",
                                    base + "Sample-compacted.KzD"});
        run.input = "\n";
        run.timeLimitSeconds = 120;
        const kztest::ProgramResult r = kztest::RunProgram(run);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/Sample-compacted.KzD"));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/Sample.KzD"));
        // The old data file moved aside: opening the structure finds the new one by its path.
        std::filesystem::rename(folder + "/Sample.KzD", folder + "/Old.KzD");
        const kztest::ProgramResult reopened = Run({folder + "/Sample.KzB"});
        EXPECT_EQ(reopened.status, 0);
        EXPECT_EQ(reopened.err, "");
    }
}

// A real root that names a user the system does not know would go on as root: the run ends.
TEST_F(ApplicationRun, ARealRootNamingAnUnknownUserEndsWith1) {
    if (::getuid() != 0) GTEST_SKIP() << "needs a real root";
    const kztest::ProgramResult r = Run({"-u", "no-such-user-kz", "Missing.KzB"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unknown user \"no-such-user-kz\" (error -1)\n");
}

} // namespace
