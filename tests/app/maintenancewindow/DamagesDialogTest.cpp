// The damage assessment and the start-up damages dialog on a copy of the sample database whose
// registers are written by hand: the levels each register and mark gives, what "FDProblem" shows
// and offers for them (its page, its choices, which buttons are enabled), the clicks that
// change the choices, and "bRepair", which runs the data repair (the damaged record is sound
// afterwards) or the compaction, and shows its report on page 3.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DamagesOnSample.h"
#include "DialogPresses.h"
#include "SampleDatabase.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "maintenance/DataCheck.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenancewindow/AToolsShowDamagesDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

namespace {

using kzdamagestest::DialogText;
using kzdamagestest::Lines;
using kzdamagestest::StructureEntry;

constexpr char kForm[] = "FDProblem";
constexpr uint32_t kForms = 0x464F4B7A; // 'FOKz'
constexpr uint32_t kMenus = 0x4D454E55; // 'MENU'

// Gives the expected text for one entry of the damage texts list, read from the same resources at
// run time, so the tests compare item numbers and hold no copy of the wording. The result is a
// Pascal string: the first byte is the length and the text starts at the second. The zeroed buffer
// yields an empty string if the call leaves it untouched.
std::string Item(int16_t item) {
    Str255 s = {0};
    GetIndStringCached(s, kDamageTextsList, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// What the user sees of the dialog before a press.
struct Seen {
    // The default values describe a dialog with nothing set, so a field that Look failed to fill
    // would show up as zero, false or empty rather than as a random value.
    int16_t page = 0;
    std::string message, structure, data, indexes;
    // few, all, nothing of each area.
    int32_t s[3] = {0, 0, 0}, d[3] = {0, 0, 0}, x[3] = {0, 0, 0};
    // few and all enabled, per area.
    bool sOn[2] = {false, false}, dOn[2] = {false, false}, xOn[2] = {false, false};
    // Whether "bRepair" is enabled. It is kept apart from the radio buttons because the two can
    // differ: on the compaction page no repair button is offered, yet "bRepair" is enabled.
    bool repair = false;
    std::string report;
};

// Where the next look writes the dialog's picture (once), or null.
std::string gPicturePath;

// The dialog's window drawn whole, as a PNG.
void WritePicture(DialKzRecord* d, const std::string& path) {
    // The dialog is made to draw through its normal event path: an update event for its window is
    // built by hand and handed to the dialog's event handler. This has to come before the port is
    // written out, since the picture is taken from whatever the port holds at that moment.
    WindowRef window = DialKzWindowOf(d);
    EventRecord update{};
    update.what = updateEvt;
    update.message = uint32_t(reinterpret_cast<uintptr_t>(window));
    unsigned char name[32];
    bool hit = false;
    EXPECT_TRUE(DialKzHandleEvent(d, &update, name, &hit, nullptr));
    EXPECT_EQ(noErr, kzplat::WritePortPNG(GetWindowPort(window), path.c_str()));
}

// Reads the dialog's state through its object names and changes nothing in it. Run calls this from
// the observer, before a press takes effect, so a look shows the result of the presses before it
// and not of the one about to happen.
Seen Look(DialKzRecord* d) {
    if (!gPicturePath.empty()) {
        WritePicture(d, gPicturePath);
        // Clearing the path makes the picture a single one. Without it, the look before the second
        // press of the same run would overwrite page 1 with the report page.
        gPicturePath.clear();
    }
    Seen s;
    s.page = DialKzGetCurrentPage(d);
    s.message = kzdialogtest::DialogString(d, "sMessage");
    s.structure = kzdialogtest::DialogString(d, "srStatus");
    s.data = kzdialogtest::DialogString(d, "drStatus");
    s.indexes = kzdialogtest::DialogString(d, "xrStatus");
    // The rows go structure, data, indexes and the columns few, all, nothing, the same order as
    // the arrays in Seen and in the test tables. The two pointer arrays below must keep this row
    // order, or one area's values would land in another's.
    const char* const names[3][3] = {{"srFew", "srAll", "srNothing"},
                                     {"drFew", "drAll", "drNothing"},
                                     {"xrFew", "xrAll", "xrNothing"}};
    int32_t* values[3] = {s.s, s.d, s.x};
    bool* enabled[3] = {s.sOn, s.dOn, s.xOn};
    for (int a = 0; a < 3; ++a) {
        for (int i = 0; i < 3; ++i)
            values[a][i] = DialKzGetLong(d, names[a][i]);
        // The loop stops after few and all because the enabled arrays have two places; the state
        // of the "nothing" button is not recorded.
        for (int i = 0; i < 2; ++i)
            enabled[a][i] = DialKzIsEnabled(d, names[a][i]);
    }
    s.repair = DialKzIsEnabled(d, "bRepair");
    s.report = DialogText(d, "vReport");
    return s;
}

// Fixture for the tests that drive the real dialog. Run scripts the presses and collects what was
// visible before them, while the helpers that put damage into the files come from the base class
// or, for an already open structure, from PutStructureRegister.
class DamagesDialog : public kzdamagestest::DamagesOnSample {
protected:
    // Runs the dialog on a context assessed from the registers, pressing the objects; the seen
    // states before each press.
    int32_t Run(MaintenanceContext& context, const std::vector<std::string>& objects,
                std::vector<Seen>* seen) {
        // The choices are set to nothing before the dialog opens, so whatever a test reads from
        // the context afterwards was set by the dialog itself, from the levels or from a click.
        context.fStructureChoice = context.fDataChoice = context.fIndexChoice = kRepairNothing;
        kzdamagestest::ProcessPresses presses;
        // One look is stored per press, taken before it. A run with {"bRepair", "bDone"} therefore
        // gives two: the first with the dialog as it opened, the second with the report that the
        // repair left.
        presses.Observe([&](DialKzRecord* d) { seen->push_back(Look(d)); });
        presses.Press(kForm, objects);
        const int32_t answer = RunDamagesDialog(context);
        // No press may be left over. A dialog that closed too early would otherwise pass
        // unnoticed, with the later presses never made.
        EXPECT_EQ(presses.Left(kForm), 0);
        EXPECT_FALSE(IsReportActive()) << "the report lives as long as the dialog";
        EXPECT_EQ(context.fReport, nullptr);
        return answer;
    }
    // The structure's register, written into the open structure's resource file.
    static void PutStructureRegister(const kztest::Bytes& bytes) {
        // The Resource Manager calls below work on the current resource file, which is shared by
        // the whole process. It is saved here and put back at the end so that the code under test
        // finds the file it expects.
        const int16_t saved = CurResFile();
        UseResFile(gStructureResFile);
        // An older register with the same type and ID must go first, or the file would hold two
        // and a lookup could return the old one. Once removed from the map, the handle is ordinary
        // memory that belongs to the caller, which is why it is disposed of here.
        if (Handle old = Get1Resource(kDamagedStructureType, kDamageRegisterId)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        // On success the new handle belongs to the resource file, so it is not disposed of here.
        // ResError is read straight after, because the next Resource Manager call replaces its
        // value.
        AddResource(kztest::NewHandleWith(bytes), kDamagedStructureType, kDamageRegisterId,
                    reinterpret_cast<const uint8_t*>(""));
        EXPECT_EQ(ResError(), noErr);
        // Writes the changed map and data to disk now, while the structure stays open, instead of
        // leaving them in memory until the file is closed.
        UpdateResFile(gStructureResFile);
        UseResFile(saved);
    }
};

// The levels of each kind of damage, and what the dialog offers for them.
TEST_F(DamagesDialog, EachDamageGivesItsLevelsAndTheDialogOffersTheirRepairs) {
    // One kind of damage and what must follow from it. The fields up to the compiled flag are the
    // input; the levels are what AssessDamage must answer, the choices are what the dialog must
    // preset from them, and the rest is what the first look must show.
    struct Row {
        const char* what;
        std::vector<int32_t> records; // of table 2
        // The count written into the register, separate from the records listed. The 51-record row
        // lists three records and still expects level 2, so the level follows the count and not
        // the length of the list.
        int32_t recordCount;
        std::vector<int32_t> indexes;
        int32_t indexCount;
        // Works like the record count: the same two entries are written for 2 and for 11, and the
        // expected structure level goes from 1 to 2.
        int32_t objectCount; // registered structure objects (two entries written)
        bool badRecordRegister;
        uint8_t stateByte;
        bool unusableIndexes;
        bool compiled;
        int32_t levels[3];
        int16_t page;
        int32_t choices[3];
        // What the first look shows: statuses and the radio buttons.
        int16_t mItem, sItem, dItem, xItem;
        // In each triple at most one place is 1, since the buttons of an area exclude one another.
        // Level 1 presets {1, 0, 0} and level 2 presets {0, 1, 0}, while both an undamaged area
        // and level 3 show {0, 0, 1}.
        int32_t s[3], d[3], x[3];
        bool sOn[2], dOn[2], xOn[2];
        bool repair;
    };
    // Levels run from 0 (sound) through 1 (few) and 2 (all) to 3 (compaction). At level 1 both
    // repair buttons are enabled, at level 2 just "all". Two rows break the simple pattern:
    // compiled code has structure level 1 but choice 0, and compaction has choices of 3 with all
    // six repair buttons disabled. A text item of 0 stands for an empty status.
    const Row rows[] = {
        {"one damaged record",
         {30},
         1,
         {},
         0,
         0,
         false,
         0,
         false,
         false,
         {0, 1, 0},
         1,
         {0, 1, 0},
         3,
         3,
         6,
         3,
         {0, 0, 1},
         {1, 0, 0},
         {0, 0, 1},
         {false, false},
         {true, true},
         {false, false},
         true},
        {"51 damaged records: only all",
         {1, 2, 3},
         51,
         {},
         0,
         0,
         false,
         0,
         false,
         false,
         {0, 2, 0},
         1,
         {0, 2, 0},
         3,
         3,
         6,
         3,
         {0, 0, 1},
         {0, 1, 0},
         {0, 0, 1},
         {false, false},
         {false, true},
         {false, false},
         true},
        {"two damaged indexes",
         {},
         0,
         {2, 5},
         2,
         0,
         false,
         0,
         false,
         false,
         {0, 0, 1},
         1,
         {0, 0, 1},
         3,
         3,
         3,
         7,
         {0, 0, 1},
         {0, 0, 1},
         {1, 0, 0},
         {false, false},
         {false, false},
         {true, true},
         true},
        {"eleven damaged indexes: only all",
         {},
         0,
         {1, 2},
         11,
         0,
         false,
         0,
         false,
         false,
         {0, 0, 2},
         1,
         {0, 0, 2},
         3,
         3,
         3,
         7,
         {0, 0, 1},
         {0, 0, 1},
         {0, 1, 0},
         {false, false},
         {false, false},
         {false, true},
         true},
        {"two damaged structure objects",
         {},
         0,
         {},
         0,
         2,
         false,
         0,
         false,
         false,
         {1, 0, 0},
         1,
         {1, 0, 0},
         2,
         2,
         3,
         3,
         {1, 0, 0},
         {0, 0, 1},
         {0, 0, 1},
         {true, true},
         {false, false},
         {false, false},
         true},
        {"eleven damaged structure objects",
         {},
         0,
         {},
         0,
         11,
         false,
         0,
         false,
         false,
         {2, 0, 0},
         1,
         {2, 0, 0},
         2,
         2,
         3,
         3,
         {0, 1, 0},
         {0, 0, 1},
         {0, 0, 1},
         {false, true},
         {false, false},
         {false, false},
         true},
        {"a record register that cannot be read: the whole structure",
         {4},
         1,
         {},
         0,
         0,
         true,
         0,
         false,
         false,
         {2, 0, 0},
         1,
         {2, 0, 0},
         2,
         2,
         3,
         3,
         {0, 1, 0},
         {0, 0, 1},
         {0, 0, 1},
         {false, true},
         {false, false},
         {false, false},
         true},
        {"compiled code only: no structure repair",
         {30},
         1,
         {},
         0,
         2,
         false,
         0,
         false,
         true,
         {1, 1, 0},
         1,
         {0, 1, 0},
         4,
         2,
         6,
         3,
         {0, 0, 1},
         {1, 0, 0},
         {0, 0, 1},
         {false, false},
         {true, true},
         {false, false},
         true},
        {"a data file that needs compaction",
         {},
         0,
         {},
         0,
         0,
         false,
         2,
         false,
         false,
         {0, 3, 3},
         2,
         {0, 3, 3},
         3,
         3,
         0,
         0,
         {0, 0, 1},
         {0, 0, 1},
         {0, 0, 1},
         {false, false},
         {false, false},
         {false, false},
         true},
        {"an unusable index table: all records and indexes",
         {},
         0,
         {},
         0,
         0,
         false,
         0,
         true,
         false,
         {0, 2, 2},
         1,
         {0, 2, 2},
         3,
         3,
         6,
         7,
         {0, 0, 1},
         {0, 1, 0},
         {0, 1, 0},
         {false, false},
         {false, true},
         {false, true},
         true},
    };
    WithDialogs([&](DatabaseOpenState& state) {
        MaintenanceContext context;
        context.fDatabase = OpenDatabase();
        // The starting value 9 is not a level, so finding zeros afterwards proves that
        // AssessDamage writes all three results even when it answers that nothing is damaged.
        int32_t s = 9, d = 9, x = 9;
        EXPECT_FALSE(AssessDamage(OpenDatabase(), s, d, x)) << "the sample as made is sound";
        EXPECT_EQ((std::vector<int32_t>{s, d, x}), (std::vector<int32_t>{0, 0, 0}));
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            // The rows share one open database, so the registers of the row before must be emptied
            // first; otherwise its damage would add to the levels of this one.
            ClearDamageRegisters(GetOpenDataFile(), kDamagedRecordsRegister |
                                                        kDamagedIndexesRegister |
                                                        kDamagedStructureRegister);
            if (!r.records.empty()) RegisterRecords(2, r.records, r.recordCount);
            // The good register written just above is replaced by the same bytes with one bit
            // flipped. The expected levels then move from data 1 to structure 2: an unreadable
            // record register counts against the structure, and its single record is no longer
            // reported.
            if (r.badRecordRegister) {
                kztest::Bytes bad = kzdamagestest::RecordRegister(r.records, r.recordCount);
                bad[60] ^= 1; // the checksum no longer matches
                PutResource("Sample.KzR", kDamagedRecordsType, 2, bad);
            }
            if (!r.indexes.empty())
                PutResource("Sample.KzR", kDamagedIndexesType, 1,
                            kzdamagestest::IndexRegister(r.indexes, r.indexCount));
            if (r.objectCount)
                PutStructureRegister(kzdamagestest::StructureRegister(
                    {{kForms, 3, 7, "Entry"}, {kMenus, 0, 2, ""}}, r.objectCount));
            // Set for every row, also when it is 0. The value 2 is what makes the data and index
            // levels both 3 in the compaction row, with no register present.
            state.fData.fHeader.fConsistencyState = r.stateByte;
            TableDirectoryHeader header;
            auto* directory = reinterpret_cast<uint8_t*>(*state.fData.fDirectory);
            LoadTableDirectoryHeader(directory, &header);
            // The true count is kept before it may be overwritten, because the directory belongs
            // to the open data file and has to be whole again for the next row and for closing.
            const int16_t indexCount = header.fIndexCount;
            if (r.unusableIndexes) {
                // A count of -1 makes the index table unusable. The assessment then asks for all
                // records as well as all indexes, giving levels {0, 2, 2}.
                header.fIndexCount = -1;
                StoreTableDirectoryHeader(header, directory);
            }
            // A fresh context per row keeps the levels, choices and compiled flag of the previous
            // row from passing for results of this one.
            context = MaintenanceContext{};
            context.fCompiled = r.compiled ? 1 : 0;
            EXPECT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                     context.fIndexLevel));
            EXPECT_EQ((std::vector<int32_t>{context.fStructureLevel, context.fDataLevel,
                                            context.fIndexLevel}),
                      (std::vector<int32_t>{r.levels[0], r.levels[1], r.levels[2]}));
            std::vector<Seen> seen;
            // "bOther" leaves the dialog without a repair, so the choices still in the context are
            // the ones the dialog preset from the levels.
            EXPECT_EQ(Run(context, {"bOther"}, &seen), kStartupOtherOperations);
            EXPECT_EQ((std::vector<int32_t>{context.fStructureChoice, context.fDataChoice,
                                            context.fIndexChoice}),
                      (std::vector<int32_t>{r.choices[0], r.choices[1], r.choices[2]}));
            // A single press gives a single look. The check is a fatal one because the next line
            // reads the first element.
            ASSERT_EQ(seen.size(), 1u);
            const Seen& v = seen[0];
            EXPECT_EQ(v.page, r.page);
            EXPECT_EQ(v.message, Item(r.mItem));
            EXPECT_EQ(v.structure, Item(r.sItem));
            EXPECT_EQ(v.data, r.dItem ? Item(r.dItem) : "");
            EXPECT_EQ(v.indexes, r.xItem ? Item(r.xItem) : "");
            EXPECT_EQ((std::vector<int32_t>(v.s, v.s + 3)), (std::vector<int32_t>(r.s, r.s + 3)));
            EXPECT_EQ((std::vector<int32_t>(v.d, v.d + 3)), (std::vector<int32_t>(r.d, r.d + 3)));
            EXPECT_EQ((std::vector<int32_t>(v.x, v.x + 3)), (std::vector<int32_t>(r.x, r.x + 3)));
            EXPECT_EQ((std::vector<bool>(v.sOn, v.sOn + 2)), (std::vector<bool>(r.sOn, r.sOn + 2)));
            EXPECT_EQ((std::vector<bool>(v.dOn, v.dOn + 2)), (std::vector<bool>(r.dOn, r.dOn + 2)));
            EXPECT_EQ((std::vector<bool>(v.xOn, v.xOn + 2)), (std::vector<bool>(r.xOn, r.xOn + 2)));
            EXPECT_EQ(v.repair, r.repair);
            // Undoes the two changes that clearing the registers does not reach: the state byte
            // and the index count. The header copy may still hold -1, so the saved count goes into
            // it before it is stored back.
            state.fData.fHeader.fConsistencyState = 0;
            header.fIndexCount = indexCount;
            StoreTableDirectoryHeader(header, directory);
        }
        ClearDamageRegisters(GetOpenDataFile(), kDamagedRecordsRegister | kDamagedIndexesRegister |
                                                    kDamagedStructureRegister);
    });
}

// "drNothing" with records and indexes damaged leaves the indexes too; "xrNothing" leaves the
// records' choice alone; each click leaves "bRepair" enabled exactly while a choice is set.
TEST_F(DamagesDialog, LeavingTheRecordsLeavesTheIndexesButNotTheOtherWayRound) {
    // One record and one index keep both areas at level 1, so both choices start at 1 and all four
    // repair buttons are enabled. The clicks below can then be seen to change them.
    RegisterRecords(1, {3}, 1);
    PutResource("Sample.KzR", kDamagedIndexesType, 1, kzdamagestest::IndexRegister({2}, 1));
    WithDialogs([&](DatabaseOpenState&) {
        struct Row {
            const char* what;
            std::vector<std::string> presses;
            int32_t data, index;
            // What the index buttons show before the last press, when the dialog set them.
            std::vector<int32_t> x;
            bool repair;
        };
        // Traced from the starting choices 1 and 1: "drNothing" gives 0 and 0, which disables
        // "bRepair"; "xrNothing" gives 1 and 0, which keeps it enabled; "drAll" followed by
        // "xrAll" gives 2 and 2.
        const Row rows[] = {
            {"records left", {"drNothing", "bOther"}, 0, 0, {0, 0, 1}, false},
            {"indexes left", {"xrNothing", "bOther"}, 1, 0, {}, true},
            {"all records, then all indexes", {"drAll", "xrAll", "bOther"}, 2, 2, {}, true},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            MaintenanceContext context;
            // The damage is assessed again for each row. This works because "bOther" repairs
            // nothing, so the registers written at the top are still there.
            context.fDatabase = OpenDatabase();
            ASSERT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                     context.fIndexLevel));
            std::vector<Seen> seen;
            EXPECT_EQ(Run(context, r.presses, &seen), kStartupOtherOperations);
            EXPECT_EQ(context.fDataChoice, r.data);
            EXPECT_EQ(context.fIndexChoice, r.index);
            ASSERT_EQ(seen.size(), r.presses.size());
            EXPECT_TRUE(seen[0].repair);
            // The last look is taken before "bOther", so it shows the dialog after the final click
            // on a radio button. An empty list of index values in the row means that they are not
            // compared.
            const Seen& last = seen.back();
            if (!r.x.empty()) {
                EXPECT_EQ((std::vector<int32_t>(last.x, last.x + 3)), r.x);
            }
            EXPECT_EQ(last.repair, r.repair);
        }
    });
}

// "bQuit" sets the closing flag and answers 0: the event loop leaves without a restart.
TEST_F(DamagesDialog, QuitEndsTheApplication) {
    RegisterRecords(1, {3}, 1);
    WithDialogs([&](DatabaseOpenState&) {
        MaintenanceContext context;
        context.fDatabase = OpenDatabase();
        ASSERT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                 context.fIndexLevel));
        std::vector<Seen> seen;
        const int32_t answer = Run(context, {"bQuit"}, &seen);
        // The flag is global to the process. It is copied and cleared before anything is checked,
        // so that neither the closing of the database nor a later test runs with the application
        // marked as shutting down.
        const bool closing = AppState().shuttingDown;
        AppState().shuttingDown = false;
        // The answer alone does not prove a quit, since "bDone" after a repair gives the same one.
        // The closing flag is what tells the two apart.
        EXPECT_EQ(answer, kStartupQuit);
        EXPECT_TRUE(closing);
    });
}

// One damaged record: "bRepair" repairs the registered record, shows the report on page 3 with
// "bRepair" disabled, and "bDone" ends the dialog with nothing pending (0: the cycle starts
// again). The record is sound afterwards and the registers are empty.
TEST_F(DamagesDialog, RepairingTheRegisteredRecordLeavesTheDataFileSound) {
    int32_t record = 30;
    // The number is passed by address and read again for the register, so both use the value the
    // helper leaves. The wrapper is needed because a fatal failure inside a helper ends just the
    // helper; here it ends the test.
    ASSERT_NO_FATAL_FAILURE(DamageRecordBody(1, &record));
    RegisterRecords(1, {record}, 1);
    WithDialogs([&](DatabaseOpenState& state) {
        DataCheckRequest verify;
        // With repair off the check just reports. Otherwise it could mend the record itself, and
        // the dialog's repair would have nothing left to prove.
        verify.fRepair = false;
        const DataCheckOutcome before = CheckDataFile(state.fData, verify);
        EXPECT_TRUE(before.fDamage);
        EXPECT_FALSE(before.fHardDamage);
        MaintenanceContext context;
        context.fDatabase = OpenDatabase();
        ASSERT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                 context.fIndexLevel));
        std::vector<Seen> seen;
        // Set right before the run so that the first look, before "bRepair" is pressed, takes the
        // picture of page 1.
        gPicturePath = folder.Path("fdproblem_one_record.png");
        EXPECT_EQ(Run(context, {"bRepair", "bDone"}, &seen), kStartupQuit);
        // Page 1 as the user sees it (box glyphs): the records' status with "Registered
        // records" chosen, the structure's and the indexes' choices hidden.
        const kztest::Bytes picture =
            kztest::ReadFileBytes(folder.Path("fdproblem_one_record.png"));
        // When the variable is set, the picture is also copied to that directory. This happens
        // before the comparison, so the new image is available even when it differs from the
        // stored one.
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            kztest::WriteFileBytes(std::string(out) + "/fdproblem_one_record.png", picture);
        // The files are compared byte for byte, so a change in the PNG encoding fails this as much
        // as a change in the drawing.
        EXPECT_EQ(picture, kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) +
                                                 "/maintenance/fdproblem_one_record.png"));
        EXPECT_EQ(context.fStartupAction, kStartupRepaired);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].page, kDamagesPage);
        EXPECT_EQ((std::vector<int32_t>(seen[0].d, seen[0].d + 3)),
                  (std::vector<int32_t>{1, 0, 0}));
        EXPECT_TRUE(seen[0].repair);
        EXPECT_EQ(seen[1].page, kDamagesReportPage);
        EXPECT_FALSE(seen[1].repair);
        // Only the start of the report is fixed: the heading, the text for the chosen tables and a
        // CR. The repair's own lines are merely required to exist, so their wording can change
        // without breaking this test.
        const std::string heading = Item(kRepairHeadingText) + Item(kChosenTablesText) + "\r";
        EXPECT_EQ(seen[1].report.substr(0, heading.size()), heading) << Lines(seen[1].report);
        EXPECT_GT(seen[1].report.size(), heading.size()) << "the repair's own lines follow";
        EXPECT_EQ((std::vector<int32_t>{context.fStructureChoice, context.fDataChoice,
                                        context.fIndexChoice}),
                  (std::vector<int32_t>{0, 0, 0}));
        // The assessment is repeated while the database is still open, which shows that the dialog
        // would not be offered again on the next start-up cycle.
        int32_t s = 9, d = 9, x = 9;
        EXPECT_FALSE(AssessDamage(OpenDatabase(), s, d, x))
            << "the repair emptied the record registers";
    });
    WithDialogs([&](DatabaseOpenState& state) {
        DataCheckRequest verify;
        verify.fRepair = false;
        const DataCheckOutcome after = CheckDataFile(state.fData, verify);
        EXPECT_FALSE(after.fDamage) << "the record is sound after the repair";
    });
}

// Registered structure objects: "bRepair" runs the structure repair on them, whose lines follow
// the heading in the report (headless, the repair's choice of the new structure file is
// cancelled, so the repair ends stopped and the structure stays as it was).
TEST_F(DamagesDialog, RepairingRegisteredStructureObjectsRunsTheStructureRepair) {
    // Written into the file before the database is opened, so the usual resource helper is enough;
    // PutStructureRegister serves the case where the structure is already open.
    PutResource("Sample.RSR", kDamagedStructureType, kDamageRegisterId,
                kzdamagestest::StructureRegister({{kForms, 3, 7, "Entry"}}, 1));
    WithDialogs([&](DatabaseOpenState&) {
        MaintenanceContext context;
        context.fDatabase = OpenDatabase();
        ASSERT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                 context.fIndexLevel));
        EXPECT_EQ(context.fStructureLevel, kDamageFew);
        std::vector<Seen> seen;
        EXPECT_EQ(Run(context, {"bRepair", "bDone"}, &seen), kStartupQuit);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ((std::vector<int32_t>(seen[0].s, seen[0].s + 3)),
                  (std::vector<int32_t>{1, 0, 0}));
        const std::string heading =
            Item(kRepairHeadingText) + Item(kStructureFromDamagesText) + "\r";
        EXPECT_EQ(seen[1].report.substr(0, heading.size()), heading) << Lines(seen[1].report);
        EXPECT_GT(seen[1].report.size(), heading.size()) << Lines(seen[1].report);
    });
}

// Compiled code only: the data repair runs, the structure's never; nothing is left pending.
TEST_F(DamagesDialog, ACompiledStructureIsNeverRepairedFromTheDialog) {
    PutResource("Sample.RSR", kDamagedStructureType, kDamageRegisterId,
                kzdamagestest::StructureRegister({{kForms, 3, 7, "Entry"}}, 1));
    RegisterRecords(1, {3}, 1);
    WithDialogs([&](DatabaseOpenState&) {
        MaintenanceContext context;
        context.fDatabase = OpenDatabase();
        // The assessment does not receive this flag, so the structure level is still above 0. It
        // is the dialog that must hold back the structure's repair when it sees the flag.
        context.fCompiled = 1;
        ASSERT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                 context.fIndexLevel));
        std::vector<Seen> seen;
        EXPECT_EQ(Run(context, {"bRepair", "bDone"}, &seen), kStartupQuit);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].message, Item(kCompiledOnlyText));
        EXPECT_EQ((std::vector<bool>(seen[0].sOn, seen[0].sOn + 2)),
                  (std::vector<bool>{false, false}));
        const std::string report = seen[1].report;
        const std::string data = Item(kRepairHeadingText) + Item(kChosenTablesText) + "\r";
        EXPECT_EQ(report.substr(0, data.size()), data) << Lines(report);
        // The whole report is searched, not just its start, because a structure repair run after
        // the data repair would add its heading further down.
        EXPECT_EQ(report.find(Item(kStructureFromDamagesText)), std::string::npos) << Lines(report);
        EXPECT_EQ(context.fStructureChoice, kRepairNothing);
    });
}

// The details buttons open the details of their area over the dialog.
TEST_F(DamagesDialog, TheDetailsButtonsShowTheirAreasDetails) {
    RegisterRecords(3, {5}, 1);
    WithDialogs([&](DatabaseOpenState&) {
        MaintenanceContext context;
        context.fDatabase = OpenDatabase();
        ASSERT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                 context.fIndexLevel));
        std::string details;
        int16_t page = 0;
        kzdamagestest::ProcessPresses presses;
        // The observer is called for both dialogs, so it filters by form name, a Pascal string.
        // The text and page are copied out here because the details dialog is gone by the time the
        // checks run.
        presses.Observe([&](DialKzRecord* d) {
            const std::string form(reinterpret_cast<const char*>(d->name + 1), d->name[0]);
            if (form != "FDDetails") return;
            details = DialogText(d, "vDetails");
            page = DialKzGetCurrentPage(d);
        });
        // Presses are queued per form. "bDDetails" opens the second dialog, whose own "bOK" closes
        // it, and the first dialog then goes on to "bOther". Run is not used because it scripts a
        // single form.
        presses.Press(kForm, {"bDDetails", "bOther"});
        presses.Press("FDDetails", {"bOK"});
        EXPECT_EQ(RunDamagesDialog(context), kStartupOtherOperations);
        EXPECT_EQ(presses.Left(kForm), 0);
        EXPECT_EQ(presses.Left("FDDetails"), 0);
        // The variable starts at 0, so a 1 also proves that the observer met the details dialog.
        EXPECT_EQ(page, 1);
        EXPECT_EQ(Lines(details), Lines("Damaged records\r"
                                        "Last registered: 04/07/2004\r"
                                        "[Products] #5\r"
                                        "\r"));
    });
}

// A data file marked as needing compaction: page 2, choices 3, and "bRepair" compacts it; the
// compacted file checks sound.
TEST_F(DamagesDialog, ADataFileThatNeedsCompactionIsCompacted) {
    WithDialogs([&](DatabaseOpenState& state) {
        // The state byte in the open file's header is the whole of the damage here; no register is
        // written.
        state.fData.fHeader.fConsistencyState = 2;
        MaintenanceContext context;
        context.fDatabase = OpenDatabase();
        ASSERT_TRUE(AssessDamage(OpenDatabase(), context.fStructureLevel, context.fDataLevel,
                                 context.fIndexLevel));
        std::vector<Seen> seen;
        EXPECT_EQ(Run(context, {"bRepair", "bOther"}, &seen), kStartupOtherOperations);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].page, kCompactionPage);
        EXPECT_TRUE(seen[0].repair);
        EXPECT_EQ(seen[1].page, kDamagesReportPage);
        const std::string heading = Item(kRepairHeadingText) + Item(kByCompactionText) + "\r";
        EXPECT_EQ(seen[1].report.substr(0, heading.size()), heading) << Lines(seen[1].report);
        EXPECT_GT(seen[1].report.size(), heading.size()) << Lines(seen[1].report);
        DataCheckRequest verify;
        verify.fRepair = false;
        EXPECT_FALSE(CheckDataFile(state.fData, verify).fDamage);
        // The compaction must also reset the byte, or the next assessment would ask for another
        // compaction.
        EXPECT_EQ(state.fData.fHeader.fConsistencyState, 0);
    });
}

// A report too long to be shown whole shows its whole lines within 32,000 bytes.
TEST(DamagesReport, ALongReportShowsItsFirstWholeLines) {
    MaintenanceReport* report = NewMaintenanceReport(nullptr, kDamagesReportPage, 1);
    ASSERT_NE(report, nullptr);
    const std::string line(99, 'x'); // 100 bytes with its CR
    for (int i = 0; i < 400; ++i)
        ReportAppendString(report, line);
    // 400 lines of 100 bytes make 40,000, well over the limit. Since 320 lines fill 32,000 bytes
    // exactly, the shown text must reach the limit and still end with a CR.
    ASSERT_EQ(GetHandleSize(report->fStream), 40000);
    const std::string shown = ReportShownText(*report);
    EXPECT_EQ(shown.size(), 32000u);
    EXPECT_EQ(shown.back(), '\r');
    // A line cut by the limit is left out whole.
    ReportAppendString(report, std::string(49, 'y'));
    // Restarting empties the stream, the earlier lines included. If they stayed, the first 320 of
    // them would again give 32,000 bytes instead of the size expected below.
    RestartMaintenanceReport(*report);
    for (int i = 0; i < 319; ++i)
        ReportAppendString(report, line);
    // The 319 lines before it take 31,900 bytes, and this one adds 8,768 with its CR. It crosses
    // the limit, so the shown text must stop at 31,900 and not be filled up to 32,000.
    ReportAppendString(report, std::string(8767, 'z'));
    EXPECT_EQ(ReportShownText(*report).size(), 31900u);
    // No dialog owns this report, so the test disposes of it; afterwards no report may count as
    // active, or later tests would find one.
    DisposeMaintenanceReport(report);
    EXPECT_FALSE(IsReportActive());
}

} // namespace
