// The tables' forms as the built-in commands reach them through this layer, over a hand-built
// structure: a form found by name in its table's forms list with its id and the group of its
// entry, and whether its definition reads.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <vector>

#include "Bytes.h"
#include "HandMadeForms.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "commands/CommandDialogs.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/CommandDialogServices.h"
#include "forms/definitions/FormLoading.h"
#include "forms/definitions/FormStream.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"

namespace {

using kztest::Bytes;

// Looks up forms through the interface the commands use, against a structure file made in a
// temporary folder and tables made by hand. SetUp resets the shell state, creates the pseudo
// resource manager, and then makes the file and names it the structure file, so that the resources
// a test adds can be found. The test adds a forms list and one form definition, then asks by table
// and name, and by form id. TearDown clears the global look manager and resets the shared state
// for the next test.
class CommandFormServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        const int16_t ref = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(ref, 0);
        PseudoSetStructureFile(PseudoFindResFile(ref));
        fTables.Make(fDb, 2);
        gLookManager = new VI_Manager;
    }
    void TearDown() override {
        delete gLookManager;
        gLookManager = nullptr;
        fTables.Dispose(fDb);
        ResetPseudoResources();
        ResetShellState();
    }
    void Add(ResType type, int16_t id, const Bytes& bytes) {
        // The new handle is passed on and not disposed here. The error is checked at once, as a
        // later call could replace it.
        PseudoAddResource(kztest::NewHandleWith(bytes), type, id);
        ASSERT_EQ(gPseudoLastError, noErr);
    }

    kztest::TempFolder fFolder;
    DataFileContext fDb;
    kztest::HandMadeTables fTables;
};

TEST_F(CommandFormServicesTest, AFormIsFoundWithItsGroupAndItsDefinitionRead) {
    Add(kFieldDisplayInfoType, 1, kztest::FormsList({{"Input", 100, 0}, {"Staff", 101, 15001}}));
    Add(kFormResourceType, 100, kztest::Hex("0D 00 00 02  00 00  00 00"));
    ICommandDialogs& forms = DialogsForCommands();
    // The forms list has id 1 and so belongs to table 1; tables 2 and 3 have none. "staff" finds
    // "Staff", so case does not count, and an empty name finds nothing.
    const struct {
        int16_t table;
        const char* name;
        bool found;
        int16_t id;
        int32_t group;
    } rows[] = {
        {1, "Input", true, 100, 0}, {1, "staff", true, 101, 15001}, {1, "Missing", false, 0, 0},
        {1, "", false, 0, 0},       {2, "Input", false, 0, 0},      {3, "Input", false, 0, 0},
    };
    for (const auto& row : rows) {
        // Starting from -1 shows that a failed search writes 0 to both results and does not leave
        // them as they were.
        int16_t id = -1;
        int32_t group = -1;
        EXPECT_EQ(row.found,
                  forms.FindTableForm(fDb, row.table, kztest::PStr(row.name), &id, &group))
            << row.table << " " << row.name;
        EXPECT_EQ(row.id, id) << row.name;
        EXPECT_EQ(row.group, group) << row.name;
    }
    EXPECT_TRUE(forms.FormDefinitionReadable(fDb, 100));
    EXPECT_FALSE(forms.FormDefinitionReadable(fDb, 101)) << "no definition";
}

} // namespace
