// The table and index selection dialogs on their forms "FDSelectTable" and "FDSelectIndex",
// driven as the user drives them: presses of the buttons and clicks on rows of the lists, over
// an open database whose tables are listed by number in the table dialog and by name in the
// index dialog, the choice going back in the caller's table entries and index bytes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PascalStrings.h"
#include "TableDescriptorBytes.h"
#include "ToolDialogsTestSupport.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dialogs/DialKzPressScript.h"
#include "maintenancewindow/ADetailsDial.h"
#include "maintenancewindow/AIndexSelectDial.h"
#include "maintenancewindow/ATableSelectDial.h"
#include "shell/helpers/TextComparison.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

using tooldialogtest::Marks;
using tooldialogtest::PageOf;
using tooldialogtest::RowPoint;
using tooldialogtest::Texts;

// One thing the user does: press the object, or click row `row` of list `list` when one is
// given (the press scripted, of a static text, is then made on the row instead).
struct Step {
    std::string object;
    std::string list;
    // Counted from 1: row 2 of "vTableName" in the table dialog is "Archive". It has no meaning
    // while `list` is empty.
    int32_t row = 0;
};
// The empty list name is what makes this a plain press: Observe tests it to decide whether the
// event is moved to a row.
Step Press(const std::string& object) {
    return {object, "", 0};
}
// The carrier's own position is used only to find the window. Post then replaces it with the row's
// point, so the press lands in `list`.
Step ClickThen(const std::string& list, int32_t row, const std::string& carrier) {
    return {carrier, list, row};
}

// What the dialog showed just before its last press.
struct Shown {
    // The tests expect page 1 or 2, so -1 stands out when no press was observed at all.
    int32_t page = -1;
    std::map<std::string, std::vector<std::string>> texts;
    std::map<std::string, std::vector<int16_t>> marks;
    // Filled for the index form only; it stays empty for the table form.
    std::string currentTable;
    bool acceptEnabled = false;
    // The number read from each list object. The tests expect 0 for the mark lists, which means no
    // row is left selected.
    std::map<std::string, int32_t> selected;
};

// An open database of three tables and five indexes: 1 "Orders" (indexes 1 "Total" and 3
// "Customer"), 2 "Archive" (none), 3 "Clients" (indexes 2 "Name", 4 "City" and 5 "Zip").
class SelectionDialogsTest : public tooldialogtest::ToolDialogTest {
protected:
    // Builds the database by hand in three parts that refer to each other by number: the table
    // list, the packed table names and the index descriptors. It is made the open one only when
    // all are filled, because the dialogs and the helpers below reach it through GetOpenDataFile.
    void SetUp() override {
        ToolDialogTest::SetUp();
        const std::vector<std::string> tables = {"Orders", "Archive", "Clients"};
        const std::vector<std::vector<std::string>> fields = {
            {"Total", "Customer"}, {"Note"}, {"Name", "City", "Zip"}};
        fDb.fTableList = NewTableList(int32_t(tables.size()));
        fDb.fTableNames = NewHandleClear(Size(32 * tables.size()));
        ASSERT_NE(nullptr, fDb.fTableList);
        ASSERT_NE(nullptr, fDb.fTableNames);
        for (size_t t = 0; t < tables.size(); ++t) {
            // Table t + 1 has its name in a 32-byte slot at 32 * t, a length byte followed by the
            // characters. "Archive" (t = 1) starts at offset 32 with the byte 7. A name may
            // therefore have at most 31 characters.
            auto* p = reinterpret_cast<uint8_t*>(*fDb.fTableNames) + 32 * t;
            p[0] = uint8_t(tables[t].size());
            std::memcpy(p + 1, tables[t].data(), tables[t].size());
            std::vector<kztest::DescriptorField> described(fields[t].size(),
                                                           {FieldType::kAlpha, 20, 0});
            Handle descriptor = kztest::MakeTableDescriptor(described, 40);
            ASSERT_NE(nullptr, descriptor);
            for (size_t f = 0; f < fields[t].size(); ++f) {
                // The names of fields 1, 2 and 3 start at offsets 30, 96 and 162 of the
                // descriptor. Each is cleared to its full 32 bytes before the length and the
                // characters go in, so nothing remains behind a short name.
                uint8_t* name = reinterpret_cast<uint8_t*>(*descriptor) + 30 + 66 * f;
                std::memset(name, 0, 32);
                name[0] = uint8_t(fields[t][f].size());
                std::memcpy(name + 1, fields[t][f].data(), fields[t][f].size());
            }
            // The table entry stores only a 32-bit reference, so the handle itself is kept here
            // for TearDown to dispose of.
            fDescriptors.push_back(descriptor);
            GetTableEntry(fDb.fTableList, int32_t(t + 1))->fDescriptor = ToRef32(descriptor);
        }
        // Index i: table, field.
        const std::pair<int16_t, int16_t> indexes[] = {{1, 1}, {3, 1}, {1, 2}, {3, 2}, {3, 3}};
        fDb.fIndexDescriptors = NewHandleClear(Size(sizeof(IndexDescriptor) * 5));
        ASSERT_NE(nullptr, fDb.fIndexDescriptors);
        for (int32_t i = 1; i <= 5; ++i) {
            // Index numbers start at 1 and the array above at 0, hence i - 1. Index 4 takes {3,
            // 2}: table 3, field 2, which is "City".
            IndexDescriptor* d = GetIndexDescriptor(fDb.fIndexDescriptors, i);
            d->fTable = indexes[i - 1].first;
            d->fFirstField = indexes[i - 1].second;
        }
        SetOpenDataFile(&fDb);
        // Post is a static function without an instance argument, so it finds the running fixture
        // through this pointer.
        sTest = this;
    }
    void TearDown() override {
        // From here on Post passes events through unchanged and no longer touches this fixture.
        // The open database is withdrawn next, before its handles go, so that GetOpenDataFile
        // cannot lead to disposed memory.
        sTest = nullptr;
        SetOpenDataFile(nullptr);
        DisposeHandle(fDb.fIndexDescriptors);
        DisposeHandle(fDb.fTableNames);
        DisposeHandle(fDb.fTableList);
        fDb.fIndexDescriptors = fDb.fTableNames = fDb.fTableList = nullptr;
        // The descriptors go after the table list, whose entries refer to them.
        for (Handle h : fDescriptors)
            DisposeHandle(h);
        ToolDialogTest::TearDown();
    }

    // Scripts the steps on the form; the state is read before every press, the clicks on rows
    // posted just before theirs.
    void Script(const std::string& form, const std::vector<Step>& steps) {
        // Starts the script anew, so a test can run one dialog after another. It must be called
        // before the dialog is opened, since the selection call returns only when the dialog has
        // ended.
        fForm = form;
        fSteps = steps;
        fNext = 0;
        std::vector<std::string> objects;
        for (const Step& s : steps)
            objects.push_back(s.object);
        // One object per step in the same order: this is what lets Observe match the press being
        // posted with fSteps[fNext].
        fPresses.Press(form, objects);
        // Each press is seen as it is posted; a row's click takes its place.
        DialKzSetEventPoster(Post);
    }
    // Stands between the press script and the event queue. A mouse down first has the dialog's
    // state recorded, then every event is posted, at the row's point if the step asks for one.
    static void Post(const EventRecord& event) {
        EventRecord posted = event;
        if (sTest && event.what == mouseDown) {
            // The window is looked up at the original point, before any move to a row, as the
            // state has to be read from the dialog the press was meant for.
            WindowRef window = nullptr;
            FindWindow(event.where, &window);
            // Cleared before Observe, which can return early or not be called at all; otherwise
            // the row of the previous step would be clicked again.
            sTest->fRowClick = false;
            if (DialKzRecord* dialog = DialKzFromWindow(window)) sTest->Observe(dialog);
        }
        // Not limited to the mouse down: events that follow it, such as the release, go to the
        // same row until the next mouse down decides anew.
        if (sTest && sTest->fRowClick) posted.where = sTest->fRowWhere;
        kzplat::PostEvent(posted);
    }
    void Observe(DialKzRecord* dialog) {
        // A press beyond the script fails here and returns, before fSteps could be read past its
        // end.
        ASSERT_LT(fNext, fSteps.size());
        const Step step = fSteps[fNext++];
        Shown& s = fShown;
        // Each press replaces the whole record, so the tests see only the state before the last
        // one. With vNoTable, bRepair, bCancel that is the state after bRepair was refused.
        // Starting from an empty record also keeps out entries of the other form.
        s = Shown{};
        s.page = PageOf(dialog);
        const bool tables = fForm == "FDSelectTable";
        for (const char* text : tables ? std::vector<const char*>{"vTableName"}
                                       : std::vector<const char*>{"vTableName", "vFieldName"})
            s.texts[text] = Texts(dialog, text);
        if (tables) {
            s.marks["vTableUse"] =
                Marks(dialog, "vTableUse", {kTableChosenMark, kTableLeftOutMark});
        } else {
            for (const char* marks : {"vTableStatus", "vFieldStatus"})
                s.marks[marks] =
                    Marks(dialog, marks, {kIndexNoneMark, kIndexAllMark, kIndexSomeMark});
            s.currentTable = kzdialogtest::DialogString(dialog, "vCurTable");
        }
        // All four names are read for either form; a test compares only the list that belongs to
        // the form it drives.
        for (const char* list : {"vTableUse", "vTableName", "vTableStatus", "vFieldStatus"})
            s.selected[list] = DialKzGetLong(dialog, list);
        // "bRepair" is the accepting button of both forms, also when the dialog is opened for a
        // check.
        s.acceptEnabled = DialKzIsEnabled(dialog, "bRepair");
        if (!step.list.empty()) {
            // The point is worked out now, from the list as it stands after the earlier steps: the
            // rows of "vFieldStatus" depend on the table clicked before. If no point is found, the
            // event stays on the carrier and the expectation below reports it.
            fRowClick = RowPoint(dialog, step.list.c_str(), step.row, &fRowWhere);
            EXPECT_TRUE(fRowClick) << step.list;
        }
    }

    // The formatted names of the indexes (1-based) in the order the index list shows them.
    static std::vector<int32_t> ByName(std::vector<int32_t> indexes) {
        const DataFileContext* db = GetOpenDataFile();
        auto name = [db](int32_t i) {
            Str255 text;
            FormatIndexName(GetOpenDataFile(), *GetIndexDescriptor(db->fIndexDescriptors, i), text);
            // Copies the length byte along with the characters, so that data() is again a Pascal
            // string for the comparison: a name of 5 characters gives 6 bytes.
            return std::vector<uint8_t>(text, text + text[0] + 1);
        };
        // Only "smaller" counts as before, so equal names compare as equivalent and the stable
        // sort leaves them in the order given.
        std::stable_sort(indexes.begin(), indexes.end(), [&](int32_t a, int32_t b) {
            return ComparePStringsMode(name(a).data(), name(b).data(), kCompareModeSort) ==
                   kCompareSmaller;
        });
        return indexes;
    }
    static std::vector<std::string> NamesOf(const std::vector<int32_t>& indexes) {
        std::vector<std::string> names;
        for (int32_t i : indexes) {
            Str255 text;
            FormatIndexName(GetOpenDataFile(),
                            *GetIndexDescriptor(GetOpenDataFile()->fIndexDescriptors, i), text);
            // Skips the length byte and passes the length explicitly, as a Pascal string has no
            // terminating zero to rely on.
            names.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return names;
    }

    DataFileContext fDb;
    std::vector<Handle> fDescriptors;
    kzdialogtest::DialogPresses fPresses;
    std::string fForm;
    std::vector<Step> fSteps;
    size_t fNext = 0;
    Shown fShown;
    // Whether the current step is a click on a row; Observe sets it and Post uses it together with
    // fRowWhere.
    bool fRowClick = false;
    Point fRowWhere{0, 0};
    static SelectionDialogsTest* sTest;
};

SelectionDialogsTest* SelectionDialogsTest::sTest = nullptr;

constexpr int16_t kOn = kTableChosenMark;
constexpr int16_t kOff = kTableLeftOutMark;

// Each case scripts its steps, runs the dialog to its end and compares what was shown before the
// last press. The entries are compared by position: entry i must hold table i + 1.
TEST_F(SelectionDialogsTest, TheTableDialogChoosesTablesInTableNumberOrder) {
    const struct {
        const char* what;
        bool repair;
        std::vector<Step> steps;
        bool accepted;
        int32_t page;
        // In table number order, as the dialog shows them before the last press, with the effect
        // of all earlier steps.
        std::vector<int16_t> marks;
        bool acceptEnabled;
        // Compared only in accepted cases; in the others it merely mirrors the marks.
        std::vector<uint8_t> chosen;
    } rows[] = {
        {"a check opens on page 1 with every table chosen",
         false,
         {Press("bRepair")},
         true,
         1,
         {kOn, kOn, kOn},
         true,
         {1, 1, 1}},
        {"a repair opens on page 2",
         true,
         {Press("bRepair")},
         true,
         2,
         {kOn, kOn, kOn},
         true,
         {1, 1, 1}},
        {"a click on a name leaves its table out",
         false,
         {ClickThen("vTableName", 2, "tCheckTitle"), Press("bRepair")},
         true,
         1,
         {kOn, kOff, kOn},
         true,
         {1, 0, 1}},
        {"a click on a mark leaves its table out, a second takes it back",
         false,
         {ClickThen("vTableUse", 3, "tCheckTitle"), ClickThen("vTableUse", 1, "tCheckTitle"),
          ClickThen("vTableUse", 3, "tCheckTitle"), Press("bRepair")},
         true,
         1,
         {kOff, kOn, kOn},
         true,
         {0, 1, 1}},
        {"none chosen turns OK off: its press does not end the dialog",
         true,
         {Press("vNoTable"), Press("bRepair"), Press("bCancel")},
         false,
         2,
         {kOff, kOff, kOff},
         false,
         {0, 0, 0}},
        {"none, then all",
         false,
         {Press("vNoTable"), Press("vAllTables"), Press("bRepair")},
         true,
         1,
         {kOn, kOn, kOn},
         true,
         {1, 1, 1}},
        {"cancelled",
         false,
         {ClickThen("vTableName", 1, "tCheckTitle"), Press("bCancel")},
         false,
         1,
         {kOff, kOn, kOn},
         true,
         {0, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Script("FDSelectTable", row.steps);
        // Fresh for each case, so no choice is carried over from the one before.
        TableSelectEntry entries[3];
        EXPECT_EQ(row.accepted, SelectTables(GetOpenDataFile(), entries, 3, row.repair));
        // Shows that every step was reached. In the case with none chosen, a bRepair that ended
        // the dialog would leave fNext at 2 instead of 3.
        EXPECT_EQ(fNext, row.steps.size());
        EXPECT_EQ(DialKzCountScriptedPresses(kztest::PStr("FDSelectTable")), 0);
        EXPECT_EQ(fShown.page, row.page);
        EXPECT_EQ(fShown.texts["vTableName"],
                  (std::vector<std::string>{"Orders", "Archive", "Clients"}));
        EXPECT_EQ(fShown.marks["vTableUse"], row.marks);
        EXPECT_EQ(fShown.selected["vTableUse"], 0) << "the marks are deselected after a click";
        EXPECT_EQ(fShown.acceptEnabled, row.acceptEnabled);
        // The caller reads the entries only after OK.
        for (int32_t i = 0; i < 3 && row.accepted; ++i) {
            EXPECT_EQ(entries[i].fTable, i + 1);
            EXPECT_EQ(entries[i].fSelected, row.chosen[size_t(i)]) << "table " << i + 1;
        }
    }
}

// Without a table nothing can be chosen: OK is off from the start.
TEST_F(SelectionDialogsTest, TheTableDialogWithoutTablesCannotBeAccepted) {
    // The second press is needed to end the dialog, since the first is made on a disabled button.
    Script("FDSelectTable", {Press("bRepair"), Press("bCancel")});
    // An array cannot have zero elements, so it has one, while the count passed is 0.
    TableSelectEntry none[1];
    EXPECT_FALSE(SelectTables(GetOpenDataFile(), none, 0, false));
    EXPECT_EQ(fNext, 2u);
    EXPECT_TRUE(fShown.texts["vTableName"].empty());
    EXPECT_FALSE(fShown.acceptEnabled);
}

constexpr int16_t kNone = kIndexNoneMark;
constexpr int16_t kAll = kIndexAllMark;
constexpr int16_t kSome = kIndexSomeMark;

// The tables are listed Archive, Clients, Orders; the first, without index, is current.
TEST_F(SelectionDialogsTest, TheIndexDialogListsByNameAndKeepsTheBytesInIndexOrder) {
    // Row order and byte order differ. If ByName gave {4, 2, 5}, row 1 would be index 4, and
    // leaving that row out would clear the fourth byte, not the second.
    const std::vector<int32_t> clients = ByName({2, 4, 5});
    const std::vector<int32_t> orders = ByName({1, 3});
    // Index bytes with those of the indexes given set to the value.
    auto bytes = [](std::vector<uint8_t> all, const std::vector<int32_t>& indexes, uint8_t v) {
        for (int32_t i : indexes)
            all[size_t(i - 1)] = v;
        return all;
    };
    const std::vector<uint8_t> every(5, 1);
    const struct {
        const char* what;
        bool repair;
        std::vector<Step> steps;
        bool accepted;
        int32_t page;
        std::string current;
        std::vector<int32_t> listed; // the indexes the index list shows, in its order
        // In the order of the listed names, Archive, Clients, Orders, and not by table number:
        // {kNone, kSome, kAll} says that Clients has some of its indexes chosen.
        std::vector<int16_t> tableMarks;
        std::vector<int16_t> indexMarks;
        bool acceptEnabled;
        // In index number order, whatever the lists show. For Orders alone it is {1, 0, 1, 0, 0},
        // as indexes 1 and 3 are its own.
        std::vector<uint8_t> chosen;
    } rows[] = {
        {"a check opens on page 1: a table without index is none and lists nothing",
         false,
         {Press("bRepair")},
         true,
         1,
         "Archive",
         {},
         {kNone, kAll, kAll},
         {},
         true,
         every},
        {"a repair opens on page 2",
         true,
         {Press("bRepair")},
         true,
         2,
         "Archive",
         {},
         {kNone, kAll, kAll},
         {},
         true,
         every},
        {"a click on a table lists its indexes by name",
         false,
         {ClickThen("vTableName", 2, "tTables"), Press("bRepair")},
         true,
         1,
         "Clients",
         clients,
         {kNone, kAll, kAll},
         {kAll, kAll, kAll},
         true,
         every},
        {"an index left out makes its table some",
         false,
         {ClickThen("vTableName", 2, "tTables"), ClickThen("vFieldStatus", 1, "tTables"),
          Press("bRepair")},
         true,
         1,
         "Clients",
         clients,
         {kNone, kSome, kAll},
         {kNone, kAll, kAll},
         true,
         bytes(every, {clients[0]}, 0)},
        {"the mark of a table with some chooses all of them",
         false,
         {ClickThen("vTableName", 2, "tTables"), ClickThen("vFieldStatus", 1, "tTables"),
          ClickThen("vTableStatus", 2, "tTables"), Press("bRepair")},
         true,
         1,
         "Clients",
         clients,
         {kNone, kAll, kAll},
         {kAll, kAll, kAll},
         true,
         every},
        {"clicked again, none of them",
         false,
         {ClickThen("vTableName", 2, "tTables"), ClickThen("vFieldStatus", 1, "tTables"),
          ClickThen("vTableStatus", 2, "tTables"), ClickThen("vTableStatus", 2, "tTables"),
          Press("bRepair")},
         true,
         1,
         "Clients",
         clients,
         {kNone, kNone, kAll},
         {kNone, kNone, kNone},
         true,
         bytes(every, clients, 0)},
        {"the mark of a table without index stays none",
         false,
         {ClickThen("vTableStatus", 1, "tTables"), Press("bRepair")},
         true,
         1,
         "Archive",
         {},
         {kNone, kAll, kAll},
         {},
         true,
         every},
        {"no table turns OK off: its press does not end the dialog",
         true,
         {Press("bNoTable"), Press("bRepair"), Press("bCancel")},
         false,
         2,
         "Archive",
         {},
         {kNone, kNone, kNone},
         {},
         false,
         std::vector<uint8_t>(5, 0)},
        {"no table, then all indexes of Orders: only its bytes are set",
         false,
         {Press("bNoTable"), ClickThen("vTableName", 3, "tTables"), Press("bAllFields"),
          Press("bRepair")},
         true,
         1,
         "Orders",
         orders,
         {kNone, kNone, kAll},
         {kAll, kAll},
         true,
         {1, 0, 1, 0, 0}},
        {"no index of Clients, then all tables",
         false,
         {ClickThen("vTableName", 2, "tTables"), Press("bNoField"), Press("bAllTables"),
          Press("bRepair")},
         true,
         1,
         "Clients",
         clients,
         {kNone, kAll, kAll},
         {kAll, kAll, kAll},
         true,
         every},
        {"no index of Clients",
         false,
         {ClickThen("vTableName", 2, "tTables"), Press("bNoField"), Press("bRepair")},
         true,
         1,
         "Clients",
         clients,
         {kNone, kNone, kAll},
         {kNone, kNone, kNone},
         true,
         bytes(every, clients, 0)},
        {"cancelled",
         false,
         {ClickThen("vTableName", 3, "tTables"), Press("bCancel")},
         false,
         1,
         "Orders",
         orders,
         {kNone, kAll, kAll},
         {kAll, kAll},
         true,
         every},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Script("FDSelectIndex", row.steps);
        // Filled with 7, which no case expects, so a byte the dialog failed to write shows up in
        // the comparison.
        std::vector<uint8_t> chosen(5, 7);
        EXPECT_EQ(row.accepted, SelectIndexes(GetOpenDataFile(), chosen.data(), 5, row.repair));
        // Together with the next line this shows that the dialog ended at the last step: no step
        // was left unobserved and no press remains for the next case.
        EXPECT_EQ(fNext, row.steps.size());
        EXPECT_EQ(DialKzCountScriptedPresses(kztest::PStr("FDSelectIndex")), 0);
        EXPECT_EQ(fShown.page, row.page);
        // Row numbers in the steps follow this order: row 2 is Clients, although it is table 3.
        EXPECT_EQ(fShown.texts["vTableName"],
                  (std::vector<std::string>{"Archive", "Clients", "Orders"}));
        EXPECT_EQ(fShown.currentTable, row.current);
        // Compares names and order at once; for Archive, which has no index, both sides are empty.
        EXPECT_EQ(fShown.texts["vFieldName"], NamesOf(row.listed));
        EXPECT_EQ(fShown.marks["vTableStatus"], row.tableMarks);
        EXPECT_EQ(fShown.marks["vFieldStatus"], row.indexMarks);
        EXPECT_EQ(fShown.selected["vFieldStatus"], 0);
        EXPECT_EQ(fShown.acceptEnabled, row.acceptEnabled);
        // After a cancel the bytes are not examined, so the test requires nothing of them.
        if (row.accepted) {
            EXPECT_EQ(chosen, row.chosen);
        }
    }
}

} // namespace
