// KzMender run headless under an event script (KZ_EVENT_SCRIPT), on a sample database of its
// own: a script that quits ends the run with 0, by the 'QUIT' message and by the File menu's
// Quit; a script that does not read ends the run at once with its file, line and cause.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "StartupRuns.h"

namespace {

const std::string kProgram = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";

// Whether the application's resources hold the maintenance window's form.
bool HasMaintenanceWindowForm() {
    std::ifstream in(KZ_APP_RESOURCES, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find("FDOtherOps") != std::string::npos;
}

class EventScriptRun : public ::testing::Test {
protected:
    void MakeSample() {
        fFolder = fBox.Path("work/db");
        std::filesystem::create_directories(fFolder);
        const kztest::ProgramResult made = kzstartuptest::MakeSample(fFolder, 20);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    std::string WriteScript(const std::string& text) {
        const std::string path = fBox.Path("work/script.txt");
        std::ofstream(path) << text;
        return path;
    }
    kztest::ProgramResult Run(const std::vector<std::string>& args, const std::string& script) {
        kztest::ProgramRun run = fBox.Prepare(kProgram, args, {"KZ_EVENT_SCRIPT=" + script});
        run.timeLimitSeconds = 60;
        return kzstartuptest::RunToItsEnd(run);
    }

    kztest::ProgramSandbox fBox{"kzscript"};
    std::string fFolder;
};

TEST_F(EventScriptRun, ABadScriptEndsTheRunBeforeAnythingOpens) {
    MakeSample();
    const std::string script = WriteScript("10 quit\n20 menu 8000\n");
    const std::vector<std::string> before = fBox.Files("work/db");
    const kztest::ProgramResult r = Run({fFolder + "/Sample.KzB"}, script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, script + ":2: menu needs a menu id and an item: menu <id> <item>\n");
    EXPECT_EQ(fBox.Files("work/db"), before); // no log, nothing opened

    const std::string missing = fBox.Path("work/none.txt");
    const kztest::ProgramResult m = Run({fFolder + "/Sample.KzB"}, missing);
    EXPECT_EQ(m.status, 1);
    EXPECT_EQ(m.err, missing + ": the event script cannot be read (No such file or directory)\n");
}

TEST_F(EventScriptRun, AScriptThatQuitsEndsTheRunWith0) {
    if (!HasMaintenanceWindowForm()) GTEST_SKIP() << "the form \"FDOtherOps\" is not built yet";
    MakeSample();
    for (const char* script : {"30 quit\n", "30 menu 8000 3\n", "30 key q cmd\n"}) {
        SCOPED_TRACE(script);
        const kztest::ProgramResult r = Run({fFolder + "/Sample.KzB"}, WriteScript(script));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::exists(fFolder + "/Maintenance Log.txt"));
    }
}

// With an empty script the run still ends: once the script is over nothing feeds events.
TEST_F(EventScriptRun, AScriptThatEndsWithoutQuittingStillEnds) {
    if (!HasMaintenanceWindowForm()) GTEST_SKIP() << "the form \"FDOtherOps\" is not built yet";
    MakeSample();
    const kztest::ProgramResult r = Run({fFolder + "/Sample.KzB"}, WriteScript("# nothing\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

} // namespace
