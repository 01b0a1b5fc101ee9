// The wiring of the database open: once installed, the shell's structure open goes to the
// database layers, which refuse a structure that is not there and leave nothing open; removed,
// the shell's defaults are back.
#include <gtest/gtest.h>
#include <kzmac/Files.h>

#include <cstring>

#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/StructureOpen.h"
#include "shell/AppState.h"
#include "shell/ShellDatabase.h"
#include "startup/DatabaseOpening.h"
#include "storage/StorageErrors.h"
#include "storage/StorageProcessState.h"

namespace {

TEST(DatabaseOpening, TheShellsOpenGoesToTheDatabaseLayers) {
    FSSpec missing = {};
    missing.vRefNum = -1;
    missing.parID = 2;
    missing.name[0] = 12;
    std::memcpy(missing.name + 1, "NoSuch.KzB!!", 12);

    // Without the wiring: the shell's default answers that nothing opens.
    gLastError = noErr;
    ShellDatabase().OpenStructure(missing);
    EXPECT_EQ(gLastError, fnfErr);

    InstallDatabaseOpening();
    gLastError = noErr;
    ShellDatabase().OpenStructure(missing);
    EXPECT_FALSE(gDatabaseOpen);
    EXPECT_NE(gLastError, noErr);
    EXPECT_EQ(GetOpenDataFile(), nullptr);
    EXPECT_EQ(OpenDatabase(), nullptr);
    EXPECT_EQ(ShellDatabase().CountQueuedIndexJobs(), 0);
    RemoveDatabaseOpening();

    gLastError = noErr;
    ShellDatabase().OpenStructure(missing);
    EXPECT_EQ(gLastError, fnfErr);
}

} // namespace
