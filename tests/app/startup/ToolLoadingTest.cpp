// What the programs load as they run, read from the system loader's own account of the files it
// opened: the check and the command-line compaction, which show nothing, load no plug-in of the
// application's folder (nor the libraries a plug-in stands on), while a run of the structure
// that shows its window loads them as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "StartupRuns.h"

namespace {

namespace fs = std::filesystem;

const std::string kKzMender = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";
const std::string kPluginsFolder = std::string(KZ_APP_BUNDLE) + "/Contents/Plugins/";

class ToolLoading : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = fBox.Path("work/sample");
        fs::create_directories(fFolder);
        const kztest::ProgramResult made = kzstartuptest::MakeSample(fFolder, 30);
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // Runs the program with the loader writing the files it opens into a folder of their own,
    // and answers what it wrote (every process of the run).
    std::string LoadedFiles(const std::string& program, const std::vector<std::string>& args) {
        const std::string folder = fBox.Path("tmp/loader-" + std::to_string(++fRuns));
        fs::create_directories(folder);
        kztest::ProgramRun run =
            fBox.Prepare(program, args, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + folder + "/ld"});
        run.input = "\n";
        run.timeLimitSeconds = 120;
        const kztest::ProgramResult r = kzstartuptest::RunToItsEnd(run);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string all;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        EXPECT_NE(all.find("libkzmac"), std::string::npos) << "the loader wrote no account";
        return all;
    }

    kztest::ProgramSandbox fBox{"toolload"};
    std::string fFolder;
    int fRuns = 0;
};

TEST_F(ToolLoading, TheCheckAndTheCompactionLoadNoPlugIn) {
    ASSERT_TRUE(fs::is_directory(kPluginsFolder)) << "the bundle holds no plug-in to leave out";
    const std::string check = LoadedFiles(KZ_KZCHECK_PROGRAM, {fFolder + "/Sample.KzB"});
    EXPECT_EQ(check.find(kPluginsFolder), std::string::npos);
    const std::string compaction =
        LoadedFiles(kKzMender, {"-compdata", fFolder + "/Sample.KzB", fFolder + "/Sample.KzD",
                                fFolder + "/Sample-compacted.KzD"});
    EXPECT_EQ(compaction.find(kPluginsFolder), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fFolder + "/Sample-compacted.KzD"));
}

TEST_F(ToolLoading, ARunOfTheStructureLoadsThePlugInsOfTheApplicationsFolder) {
    const std::string opened = LoadedFiles(kKzMender, {fFolder + "/Sample.KzB"});
    EXPECT_NE(opened.find(kPluginsFolder), std::string::npos);
}

} // namespace
