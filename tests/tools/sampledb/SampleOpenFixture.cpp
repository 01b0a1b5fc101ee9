/*
 * Lets a test work on a freshly generated sample database, opened through the application's own
 * structure opening. SetUp opens the resources and installs the services the opening depends on;
 * TearDown lets the cache process end and removes them. In between, Make must come first, as it
 * fills the folder that Opened reads from. Opened runs the test's body inside a scripted process,
 * on a database state that lives only for that callback and that the global pointers refer to
 * meanwhile.
 */
#include "SampleOpenFixture.h"

#include <kzmac/Files.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "access/AccessProcessState.h"
#include "access/DbFilesSecurity.h"
#include "dbfiles/StructureOpen.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/helpers/IndexTextServices.h"
#include "shell/lifecycle/Quit.h"
#include "shell/lifecycle/ShellStructureOpen.h"
#include "shell/processes/AccessProcesses.h"
#include "shell/processes/CacheProcess.h"
#include "shell/processes/StorageScheduling.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/file/SwapTemplates.h"

namespace kzsampletest {

// Runs kzsample into the folder with the options.
void RunSample(const std::string& folder, std::vector<std::string> options) {
    kztest::ProgramRun run;
    run.program = KZ_SAMPLE_PROGRAM;
    run.args = {folder};
    run.args.insert(run.args.end(), options.begin(), options.end());
    run.timeLimitSeconds = 120;
    const kztest::ProgramResult result = kztest::RunProgram(run);
    ASSERT_EQ(0, result.status) << result.err;
    // Anything on the error output fails the run, even with status 0, so a mere warning is noticed
    // too.
    ASSERT_EQ("", result.err);
}

void InstallSampleOpenServices() {
    const std::string templates =
        kztest::ReadFileText(std::string(KZ_EXTENSIONS_DIR) + "/ByteSwap.txt");
    // A failed load returns before any service is installed, and SetUp passes the failure on.
    ASSERT_EQ(noErr, LoadSwapTemplatesFromText(templates.data(), templates.size()));
    InstallStorageProcessServices();
    InstallAccessProcessServices();
    InstallShellDbFilesServices();
    InstallDbFilesSecurity();
    InstallShellStructureOpen();
    InstallIndexTextServices();
    InstallAccessStorageServices();
}

// Undoes the installation in reverse order, so the swap templates, loaded first, are disposed
// last.
void RemoveSampleOpenServices() {
    RemoveAccessStorageServices();
    RemoveIndexTextServices();
    RemoveShellStructureOpen();
    RemoveDbFilesSecurity();
    RemoveShellDbFilesServices();
    RemoveAccessProcessServices();
    RemoveStorageProcessServices();
    DisposeSwapTemplates();
}

void SampleOpen::SetUp() {
    // The application's resources: the texts, the character sets and the templates' keywords.
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
    ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
    ShellTest::SetUp();
    // A fatal failure in the called function returns from that function only; this wrapper makes
    // it end the set-up as well.
    ASSERT_NO_FATAL_FAILURE(InstallSampleOpenServices());
}

void SampleOpen::TearDown() {
    // Both flags are raised before the passes run, so the cache process can end by itself. The
    // services are removed only after the wait, which gives up after 10000 passes.
    AppState().shuttingDown = true;
    gCacheProcessMayEnd = true;
    kztest::RunPassesUntil([] { return AppState().cacheProcessNumber == 0; }, 10000);
    RemoveSampleOpenServices();
    // The flags are global and would otherwise carry over into the next test of the same program.
    AppState().shuttingDown = false;
    gCacheProcessMayEnd = false;
    ShellTest::TearDown();
}

// The options are a copy, so the additions here don't reach the caller's list.
void SampleOpen::Make(std::vector<std::string> options) {
    if (otherOrder) options.push_back("--other-order");
    options.push_back("--records");
    options.push_back(std::to_string(kSampleTestRecords));
    RunSample(folder.Path(), options);
}

void SampleOpen::Opened(const std::function<void(DatabaseOpenState&)>& body) {
    FSSpec spec;
    ASSERT_EQ(noErr, SampleFileSpec(folder.Path(), kSampleStructureName, &spec));
    bool done = false;
    // The callback captures this function's locals by reference, so the function has to keep
    // running passes until done is set.
    const int16_t process = kztest::StartScriptedProcess(
        "sample",
        [&] {
            DatabaseOpenState state;
            InitDatabaseOpenState(state);
            SetOpenDatabase(&state);
            // The open makes the process's table states for the data file being opened.
            SetOpenDataFile(&state.fData);
            OpenStructure(state, spec);
            AppState().databaseOpen = state.fDatabaseOpen;
            // Not fatal, so that after a failed opening the state is still closed and done is
            // still set.
            EXPECT_TRUE(state.fDatabaseOpen) << gLastError;
            EXPECT_FALSE(state.fDataFileUnusable);
            if (state.fDatabaseOpen) {
                SetOpenDataFile(&state.fData);
                body(state);
                // Current records are unloaded before the flush; tables without a current state
                // are passed over.
                for (int16_t t = 1; t <= state.fTableCount; ++t)
                    if (GetCurrentTableState(t)) UnloadCurrentRecord(state.fData, t);
                (void)FlushDatabaseCache(state.fData, true);
                // The flush's own result is dropped above, so a write error is looked for in the
                // flush state.
                EXPECT_EQ(noErr, GetCacheFlushState().fFlushError);
            }
            AppState().databaseOpen = false;
            // The state is local to the callback, so both global pointers are cleared before it
            // goes: the data file's before the close, the database's after it.
            SetOpenDataFile(nullptr);
            CloseStructure(state);
            SetOpenDatabase(nullptr);
            // Set last, so the wait below ends only once the database is closed.
            done = true;
            return false;
        },
        1, 1 << 20);
    ASSERT_NE(0, process);
    const int passes = kztest::RunPassesUntil([&] { return done; }, 100000);
    EXPECT_LT(passes, 100000);
    ASSERT_TRUE(done);
}

} // namespace kzsampletest
