// The maintenance tools' table chooser on its form "ToolsSortTable" through the dialog engine:
// the tables' names sorted in "vTables" with row 1 selected and "vOK" enabled, "vOK" answering
// the table of the row selected when it is pressed (the user's selection changes between the
// presses), a cancel -1.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "DialogsTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dialogs/DatabaseFileDialogs.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "maintenance/DataCompaction.h"

namespace {

// Runs the table chooser against a new data file whose three tables are named out of alphabetical
// order, so a row of the list and the number of its table differ. SetUp writes the names straight
// into the state's name block and then installs the dialogs. The test scripts presses and watches
// the dialog through an observer at each of them. TearDown goes back in the reverse order and
// takes out a name block the fixture made before the data files are closed.
class ChooseTableDialogTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(kzdialogtest::OpenNewDataFile(fState, fFiles, 3));
        const std::vector<std::string> names = {"Zeta", "Alpha", "Mid"};
        // A name takes a 32-byte slot, a length byte and then its characters, so three names need
        // 96 bytes. fNames is set just when the block is made here, which is how TearDown knows
        // whether it has one to dispose.
        if (!fState.fData.fTableNames) {
            fNames = NewHandleClear(Size(names.size() * 32));
            fState.fData.fTableNames = fNames;
        }
        ASSERT_GE(GetHandleSize(fState.fData.fTableNames), Size(names.size() * 32));
        for (size_t t = 0; t < names.size(); ++t) {
            auto* p = reinterpret_cast<uint8_t*>(*fState.fData.fTableNames) + t * 32;
            std::memset(p, 0, 32);
            p[0] = uint8_t(names[t].size());
            std::memcpy(p + 1, names[t].data(), names[t].size());
        }
        InstallDatabaseFileDialogs();
    }
    void TearDown() override {
        RemoveDatabaseFileDialogs();
        if (fNames && fState.fData.fTableNames == fNames) {
            fState.fData.fTableNames = nullptr;
            DisposeHandle(fNames);
        }
        kzstoragetest::CloseDataFiles(fState.fData);
        DialKzFixture::TearDown();
    }
    kztest::TempFolder fFiles{"choose"};
    DatabaseOpenState fState;
    Handle fNames = nullptr;
    kzdialogtest::DialogPresses presses;
};

TEST_F(ChooseTableDialogTest, TheTableChooserListsTheTablesByName) {
    std::vector<std::string> listed;
    std::vector<std::pair<int32_t, bool>> seen; // the selected row and "vOK"'s enabling
    std::vector<int32_t> select;                // what the user selects before each press
    // What the dialog shows is recorded before the next selection is made, so a selection made at
    // one press appears in the pair recorded at the press after it.
    presses.Observe([&](DialKzRecord* d, const std::string&) {
        listed.clear();
        for (int32_t i = 1; i <= DialKzGetArraySize(d, "vTables"); ++i)
            listed.push_back(kzdialogtest::DialogArrayString(d, "vTables", i));
        seen.push_back({DialKzGetLong(d, "vTables"), DialKzIsEnabled(d, "vOK")});
        if (!select.empty()) {
            DialKzSetLong(d, "vTables", select.front());
            select.erase(select.begin());
        }
    });
    struct Case {
        const char* what;
        std::vector<std::string> pressed;
        std::vector<int32_t> select;
        int16_t answer;
        std::vector<std::pair<int32_t, bool>> seen;
    };
    // The answer is the table's number, not the row. Zeta is 1, Alpha 2 and Mid 3, and the list
    // shows Alpha, Mid, Zeta, so row 1 answers 2 and row 3 answers 1. In the second case row 0 is
    // set at the first press and row 3 at the second, before "vOK" comes.
    const Case cases[] = {
        {"row 1 as opened", {"vOK"}, {}, 2, {{1, true}}},
        {"no row, then row 3 selected",
         {"tMessage", "tMessage", "vOK"},
         {0, 3},
         1,
         {{1, true}, {0, true}, {3, true}}},
        {"cancelled", {"bCancel"}, {}, -1, {{1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        select = c.select;
        presses.Press("ToolsSortTable", c.pressed);
        EXPECT_EQ(ChooseTableDialog(fState), c.answer);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(presses.Left("ToolsSortTable"), 0);
        EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "Mid", "Zeta"}));
    }
}

} // namespace
