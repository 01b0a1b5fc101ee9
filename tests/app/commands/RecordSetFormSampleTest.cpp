// The record, set and form commands over the sample, run from method lines: the last sub-record
// of Contacts; sets made by the system's own calls tested, left and stored, with the records
// of a transaction (numbers from 18,000,000) in the companion set and a set of another table
// refused; the form checks and the form run as a dialog through a stand-in of the forms that sit
// above the commands, with a form of a group the current user is not in refused before it runs.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "SampleCommandRun.h"
#include "SampleDatabase.h"
#include "access/CurrentRecords.h"
#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "access/TableContexts.h"
#include "access/VSecurityManager.h"
#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/CommandTable.h"
#include "commands/RecordSetFormCommands.h"
#include "dbfiles/DatabaseOpenState.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "storage/Transactions.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using kztest::UndefinedCell;

// Each test builds the sample with Make and works inside Opened, where Line runs one method line
// and hands back its runtime error. Before a line the tests set the table state directly
// (selection, position, loaded record); after it they read the named sets, the field info or OK.
// Lines of one test share that state, gSecurityManager and the process record, so their order
// matters, and globals changed for one line are put back after it. The form tests add
// StandInForms, installed through SetCommandDialogs, whose recorded runs and alerts show which
// path a command took.
constexpr int16_t kCustomers = 1, kOrders = 2;
constexpr int16_t kContacts = 14;

// Turns a 32-bit reference, as buffer headers and field info entries hold it, back into a Handle
// that can be compared with one a call returned.
Handle RefHandle(uint32_t ref) {
    return FromRef32As<std::remove_pointer_t<Handle>>(ref);
}

// Builds a Pascal string in the caller's buffer: "Three" becomes the byte 5 and five characters.
// The text may have at most 255 bytes, since the length is one byte. The result points into the
// buffer, so the next call with the same buffer replaces the name.
const uint8_t* Name(const std::string& text, uint8_t (&out)[256]) {
    out[0] = uint8_t(text.size());
    std::memcpy(out + 1, text.data(), text.size());
    return out;
}

class RecordSetFormSampleTest : public kztest::SampleCommandTest {
protected:
    void TearDown() override {
        ResetCommandImplementations();
        SampleCommandTest::TearDown();
    }

    // The line run with Customers as the default table (or none) and its runtime error.
    int16_t Line(DatabaseOpenState& state, const std::string& text, bool customersDefault = true,
                 ValueCell* result = nullptr) {
        // A null table means the line has no default table; a command that needs one and names
        // none then raises 5.
        Handle table = customersDefault ? TableDescriptorOf(state.fData, kCustomers) : nullptr;
        const kztest::LineOutcome o = Run(state, text, UndefinedCell(), table);
        if (result) *result = o.result;
        return o.error;
    }

    // Asks with Customers as the default table about the record the table state points at. It
    // expects error 0, so a missing set has to be tested through Line instead.
    bool InSet(DatabaseOpenState& state, const std::string& name) {
        ValueCell result{};
        EXPECT_EQ(0, Line(state, "Record In Set(\"" + name + "\")", true, &result)) << name;
        EXPECT_EQ(K::kBoolean, result.fType) << name;
        return result.uValue.fBoolean != 0;
    }

    // Replaces the selection of Customers by these record numbers, in this order. The position is
    // left alone, so callers set it with AtPosition. A failed ASSERT leaves this helper only, not
    // the test that called it.
    static void Select(DatabaseOpenState& state, const std::vector<int32_t>& records) {
        ResizeTableSelection(state.fData, kCustomers, int32_t(records.size()));
        for (size_t p = 0; p < records.size(); ++p)
            ASSERT_EQ(1, SetSelectedRecordNumber(int32_t(p), kCustomers, records[p]));
        // The table state keeps its own count beside the selection, so both are given the same
        // size.
        GetCurrentTableState(kCustomers)->fRecord.fSelectionSize = int32_t(records.size());
    }

    // Positions count from 0 and are not checked here, which lets a test place one outside the
    // selection on purpose.
    static void AtPosition(int32_t position) {
        GetCurrentTableState(kCustomers)->fRecord.fPosition = position;
    }

    // The live records of the sample's Customers (record n holds the sample's n + 1).
    static std::vector<int32_t> LiveRecords() {
        // Deleted records are left out, so an index into this list need not equal the record
        // number: if sample record 2 were deleted, the list would start 0, 2.
        std::vector<int32_t> live;
        for (int32_t i = 1; i <= kzsampletest::kSampleTestRecords; ++i)
            if (!IsSampleRecordDeleted(i)) live.push_back(i - 1);
        return live;
    }
};

TEST_F(RecordSetFormSampleTest, SetsAreTestedLeftAndStoredForTheirTableOnly) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        ASSERT_GE(live.size(), 6u);
        // With no record loaded, the lines below work on the record at the selection's position.
        UnloadCurrentRecord(state.fData, kCustomers);
        // A set of the first three live records, made by the system's own call; the selection
        // then holds all of them.
        Select(state, {live[0], live[1], live[2]});
        uint8_t name[256];
        // The set takes the selection as it is now. Growing the selection to five records
        // afterwards does not change the set, which is what tells members from non-members below.
        ASSERT_EQ(noErr, CreateNamedSet(state.fData, Name("Three", name), kCustomers, 0));
        ASSERT_EQ(noErr, CreateNamedSet(state.fData, Name("Orders set", name), kOrders, 0));
        Select(state, {live[0], live[1], live[2], live[3], live[4]});
        struct Row {
            int32_t position;
            bool member;
        };
        // Position 3 holds live[3], which is selected but not in the set; 5 is one past the five
        // selected records, and 40 and -1 lie further outside. Positions outside answer false
        // without an error.
        for (const Row row : {Row{0, true}, Row{2, true}, Row{3, false}, Row{5, false},
                              Row{40, false}, Row{-1, false}}) {
            AtPosition(row.position);
            EXPECT_EQ(row.member, InSet(state, "Three")) << "position " << row.position;
        }
        // A missing set raises 39 (and answers false); the engine error is cleared after.
        EXPECT_EQ(39, Line(state, "Record In Set(\"None\")"));
        EXPECT_EQ(0, gLastError);
        // The current record leaves the set; without one the record at the position does.
        LoadCurrentRecord(state.fData, live[1], kCustomers, false, false);
        // The position was last set to -1, outside the selection, before live[1] was loaded, so
        // the record to remove comes from the loaded one. It is then looked for at position 1,
        // with nothing loaded.
        EXPECT_EQ(0, Line(state, "Remove From Set([Customers];\"Three\")"));
        UnloadCurrentRecord(state.fData, kCustomers);
        AtPosition(1);
        EXPECT_FALSE(InSet(state, "Three"));
        AtPosition(2);
        // Nothing is loaded now, so the record at position 2, live[2], leaves, and live[0] remains
        // as the set's one member.
        EXPECT_EQ(0, Line(state, "Remove From Set(\"Three\")"));
        EXPECT_FALSE(InSet(state, "Three"));
        AtPosition(0);
        EXPECT_TRUE(InSet(state, "Three"));
        // A set of another table and a missing set raise 39, no table 5; nothing changes.
        const struct {
            std::string line;
            bool customersDefault;
            int16_t error;
        } refusals[] = {
            {"Remove From Set([Customers];\"Orders set\")", true, 39},
            {"Remove From Set(\"Orders set\")", true, 39},
            {"Remove From Set([Customers];\"None\")", true, 39},
            {"Remove From Set(\"Three\")", false, 5},
        };
        for (const auto& row : refusals)
            EXPECT_EQ(row.error, Line(state, row.line, row.customersDefault)) << row.line;
        // The position is still 0, so this shows that live[0] survived the four refused removals.
        EXPECT_TRUE(InSet(state, "Three"));
        EXPECT_EQ(kOrders, NamedSetTable(FindNamedSet(Name("Orders set", name))));
    });
}

TEST_F(RecordSetFormSampleTest, TheSelectionIsStoredUnderTheFirstEightyCharacters) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int32_t> live = LiveRecords();
        UnloadCurrentRecord(state.fData, kCustomers);
        Select(state, {live[3], live[5]});
        // The record at this position, live[5], is expected to become the stored set's current
        // record.
        AtPosition(1);
        const std::string longName(100, 'n');
        // OK starts at the opposite of the expected value, so the 1 read below must come from the
        // command.
        SetCommandOK(0);
        EXPECT_EQ(0, Line(state, "Store Selection As Set([Customers];\"" + longName + "\")"));
        EXPECT_EQ(1, CommandOK());
        uint8_t name[256];
        // Finding the set under 80 of the 100 characters shows that the command cut the name
        // before storing it.
        Handle set = FindNamedSet(Name(longName.substr(0, 80), name));
        ASSERT_NE(nullptr, set);
        EXPECT_EQ(kCustomers, NamedSetTable(set));
        EXPECT_EQ(live[5], NamedSetCurrentRecord(set));
        EXPECT_EQ(set, FindNamedSet(Name(longName.substr(0, 80), name))) << "one set only";
        // The condition reads as (n is live[3] or live[5]) ? 1 : 0, because || binds tighter than
        // ?:. Going through all live records also catches a record that should not be in the set.
        // The name buffer still holds the 80 characters.
        for (int32_t n : live)
            EXPECT_EQ(n == live[3] || n == live[5] ? 1 : 0, IsInNamedSet(name, n)) << n;
        // The same name again replaces the set's records with the selection's.
        Select(state, {live[0]});
        EXPECT_EQ(0, Line(state, "Store Selection As Set([Customers];\"" + longName + "\")"));
        // The same handle is expected, so the second store refills the existing set rather than
        // making another beside it.
        EXPECT_EQ(set, FindNamedSet(name));
        EXPECT_EQ(1, IsInNamedSet(name, live[0]));
        EXPECT_EQ(0, IsInNamedSet(name, live[3]));
        // With the name alone the table is the running form's: none runs, nothing is stored.
        SetCommandOK(1);
        // Customers is passed as the default table here too, yet it is not used; the command
        // reports this through OK alone and raises no runtime error.
        EXPECT_EQ(0, Line(state, "Store Selection As Set(\"Alone\")"));
        EXPECT_EQ(0, CommandOK());
        EXPECT_EQ(nullptr, FindNamedSet(Name("Alone", name)));
    });
}

TEST_F(RecordSetFormSampleTest, RecordsOfATransactionLiveInTheCompanionSet) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        StartTransaction(state.fData, true, false);
        ASSERT_EQ(0, gLastError);
        // Loading kNewRecordNumber starts a new record, which gets a number of its own when it is
        // saved.
        LoadCurrentRecord(state.fData, kNewRecordNumber, kCustomers, false, false);
        const int32_t id = 800001;
        SetFieldValue(customers, GetTableRecordBuffer(&state.fData, customers), 1, &id);
        SaveCurrentRecord(state.fData, kCustomers, 0, false);
        const int32_t added = GetCurrentRecordNumber(kCustomers);
        // A record saved inside the transaction gets a temporary number at or above this base, and
        // that is what sends it to the companion set. The rest of the test depends on it.
        ASSERT_GE(added, kTemporaryRecordBase);
        UnloadCurrentRecord(state.fData, kCustomers);
        const std::vector<int32_t> live = LiveRecords();
        // One stored and one temporary record in the same selection make the command fill both the
        // set and its companion.
        Select(state, {live[0], added});
        EXPECT_EQ(0, Line(state, "Store Selection As Set([Customers];\"With new\")"));
        AtPosition(1);
        EXPECT_TRUE(InSet(state, "With new"));
        AtPosition(0);
        EXPECT_TRUE(InSet(state, "With new"));
        // The new record leaves the companion set; the stored record stays in the set.
        LoadCurrentRecord(state.fData, added, kCustomers, false, false);
        // The loaded record's temporary number decides that the companion set is changed; live[0]
        // at position 0 must still be a member afterwards.
        EXPECT_EQ(0, Line(state, "Remove From Set(\"With new\")"));
        UnloadCurrentRecord(state.fData, kCustomers);
        AtPosition(1);
        EXPECT_FALSE(InSet(state, "With new"));
        AtPosition(0);
        EXPECT_TRUE(InSet(state, "With new"));
        // Ends the transaction before the database is left, so the added customer is not kept.
        CancelTransaction(state.fData, false);
    });
}

TEST_F(RecordSetFormSampleTest, TheLastSubrecordBecomesTheFieldsCurrentOne) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        Handle contacts = SubtableDescriptor(customers, kContacts);
        // Looks the entry up afresh at each use, so that no pointer into the field info is held
        // while a command runs.
        auto entry = [&] {
            return GetFieldInfoEntry(GetTableFieldInfo(state.fData, customers), kContacts);
        };
        // Covers a chain with records to step over, one whose first record is also its last, and
        // an empty one. Each round loads a new parent record, so no subrecords carry over.
        for (int32_t count : {3, 1, 0}) {
            LoadCurrentRecord(state.fData, kNewRecordNumber, kCustomers, false, false);
            VDBTableContext* sub = MakeTableContext(&state.fData, contacts);
            ASSERT_NE(nullptr, sub);
            for (int32_t i = 0; i < count; ++i)
                EXPECT_EQ(1, sub->CreateRecord());
            // Going back to the first subrecord makes the move visible; otherwise the one created
            // last might already be current.
            sub->SetCurrentPosition(0);
            Handle buffer = GetTableRecordBuffer(&state.fData, customers);
            // Finds the expected buffer without the command by following the links: for 3 records
            // it starts at the first and takes two steps. For 0 the loop does not run and the
            // chain's own empty answer is expected.
            Handle last = GetSubrecordChain(customers, buffer, kContacts);
            for (int32_t i = 1; i < count; ++i)
                last = RefHandle(BufferHeader(last)->fSubselectionLink);
            const int32_t counter = entry()->fChangeCounters[0];
            EXPECT_EQ(0, Line(state, "Last Subrecord([Customers]Contacts)")) << count;
            EXPECT_EQ(last, RefHandle(entry()->fCurrentSubrecord)) << count;
            EXPECT_EQ(last, sub->CurrentRecordBuffer()) << count;
            const int32_t after = entry()->fChangeCounters[0];
            // The counter goes up by one even when there is no subrecord to move to.
            EXPECT_EQ(counter + 1, after) << count;
            sub->Release();
            UnloadCurrentRecord(state.fData, kCustomers);
        }
        // A field that is no subtable field raises 6; without a loaded record nothing happens.
        LoadCurrentRecord(state.fData, LiveRecords()[0], kCustomers, false, false);
        EXPECT_EQ(6, Line(state, "Last Subrecord([Customers]Name)"));
        UnloadCurrentRecord(state.fData, kCustomers);
        const int32_t counter = entry()->fChangeCounters[0];
        EXPECT_EQ(0, Line(state, "Last Subrecord([Customers]Contacts)"));
        const int32_t after = entry()->fChangeCounters[0];
        EXPECT_EQ(counter, after);
    });
}

// The forms of the tables as the layers above the commands would answer: each form's id and
// group by table and name, the ids whose definitions read, what a run answers; the runs and
// the alerts shown are recorded.
class StandInForms final : public ICommandDialogs {
public:
    // Group 0 stands for no group; such a form passes the check even without a security manager.
    struct Form {
        int16_t id;
        int32_t group;
    };
    std::map<std::string, Form> forms; // of Customers
    std::vector<int16_t> readable;
    bool accept = true;
    std::vector<std::string> runs;
    std::vector<OSErr> alerts;

    void ErrorAlertRuntime(OSErr err) override { alerts.push_back(err); }
    // The name is a Pascal string, so its first byte gives the length for the lookup. On false the
    // two results are left untouched.
    bool FindTableForm(DataFileContext&, int16_t table, ConstStr255Param name, int16_t* formId,
                       int32_t* group) override {
        const auto found =
            forms.find(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
        if (table != kCustomers || found == forms.end()) return false;
        *formId = found->second.id;
        *group = found->second.group;
        return true;
    }
    bool FormDefinitionReadable(DataFileContext&, int16_t formId) override {
        return std::find(readable.begin(), readable.end(), formId) != readable.end();
    }
    // A form that is not there opens nothing and answers false.
    bool RunTableFormByName(DataFileContext& db, int16_t table, ConstStr255Param name) override {
        // The run is recorded before the lookup, so an attempt to run a form that does not exist
        // shows up in the list as well.
        runs.push_back(std::to_string(table) + " " +
                       std::string(reinterpret_cast<const char*>(name + 1), name[0]));
        int16_t id = 0;
        int32_t group = 0;
        return FindTableForm(db, table, name, &id, &group) && accept;
    }
    bool RunNamedDialog(ConstStr255Param name) override {
        // The prefix tells this path from a table's form, which is recorded with its table number,
        // as in "1 Staff".
        runs.push_back("dialog " + std::string(reinterpret_cast<const char*>(name + 1), name[0]));
        return accept;
    }
};

class RecordSetFormsTest : public RecordSetFormSampleTest {
protected:
    void SetUp() override {
        RecordSetFormSampleTest::SetUp();
        // Entry has no group, Staff belongs to group 15001, and Broken can be found but is missing
        // from the readable ids, so each outcome of the checks has its form.
        forms.forms = {{"Entry", {5001, 0}}, {"Staff", {5002, 15001}}, {"Broken", {5003, 0}}};
        forms.readable = {5001, 5002};
        before = SetCommandDialogs(&forms);
    }
    void TearDown() override {
        // The earlier dialogs go back before this fixture is destroyed, because the installed
        // pointer refers to its member.
        SetCommandDialogs(before);
        RecordSetFormSampleTest::TearDown();
    }
    StandInForms forms;
    ICommandDialogs* before = nullptr;
};

TEST_F(RecordSetFormsTest, TheFormChecksAnswerByNameGroupAndDefinition) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        VSecurityManager* const manager = gSecurityManager;
        ASSERT_NE(nullptr, manager);
        // Without the security manager no group but none grants anyone: the checks fail closed.
        const struct {
            std::string line;
            bool customersDefault;
            bool withManager;
            OSErr code;
        } rows[] = {
            {"Check Form([Customers];\"Entry\")", false, true, 0},
            {"Check Form(\"Entry\")", true, true, 0},
            {"Check Form Texts([Customers];\"Staff\";\"a\";\"b\")", false, true, 0},
            {"Check Form Text([Customers];\"Staff\";\"a\")", false, false, kFormCheckRefused},
            {"Check Form Label(\"Entry\";\"a\")", true, false, kFormCheckRefused},
            {"Check Form Label(\"Broken\";\"a\")", true, true, kFormCheckUnreadable},
            {"Check Form Text([Customers];\"Nowhere\";\"a\")", false, true, kFormCheckNotFound},
            {"Check Form([Orders];\"Entry\")", false, true, kFormCheckNotFound},
            {"Check Form(\"\")", true, true, kFormCheckNotFound},
            {"Check Form(\"Entry\")", false, true, kFormCheckNotFound},
        };
        for (const auto& row : rows) {
            forms.alerts.clear();
            gSecurityManager = row.withManager ? manager : nullptr;
            // OK is preset to the opposite of the expected answer. The runtime error stays 0 in
            // all rows: a failed check shows as OK 0 and exactly one alert with its code.
            SetCommandOK(row.code == 0 ? 0 : 1);
            EXPECT_EQ(0, Line(state, row.line, row.customersDefault)) << row.line;
            // Put back before the expectations, so nothing after the line runs without the
            // manager.
            gSecurityManager = manager;
            EXPECT_EQ(row.code == 0 ? 1 : 0, CommandOK()) << row.line;
            EXPECT_EQ(row.code == 0 ? std::vector<OSErr>{} : std::vector<OSErr>{row.code},
                      forms.alerts)
                << row.line;
        }
        EXPECT_TRUE(forms.runs.empty());
    });
}

TEST_F(RecordSetFormsTest, AFormRunsAsADialogOnlyForItsGroup) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        ASSERT_NE(nullptr, CommandImplementation(40)) << "the dispatcher runs the form command";
        VSecurityManager* const manager = gSecurityManager;
        taskuser* process = gCurrentProcessRecord;
        ASSERT_NE(nullptr, process);
        process->dialogsAllowed = 1;
        const struct {
            std::string what;
            std::string line;
            bool accept;
            bool withManager;
            bool inDialog;
            int16_t error;
            int16_t ok;
            std::vector<std::string> runs;
            std::vector<OSErr> alerts;
        } rows[] = {
            {"accepted",
             "Run Form As Dialog([Customers];\"Staff\")",
             true,
             true,
             false,
             0,
             1,
             {"1 Staff"},
             {}},
            {"cancelled",
             "Run Form As Dialog(\"Entry\")",
             false,
             true,
             false,
             0,
             0,
             {"1 Entry"},
             {}},
            {"refused",
             "Run Form As Dialog([Customers];\"Staff\")",
             true,
             false,
             false,
             0,
             0,
             {},
             {kFormCheckRefused}},
            {"no such form",
             "Run Form As Dialog(\"Nowhere\")",
             true,
             true,
             false,
             0,
             0,
             {"1 Nowhere"},
             {}},
            {"nested",
             "Run Form As Dialog(\"Staff\")",
             true,
             false,
             true,
             0,
             1,
             {"dialog Staff"},
             {}},
        };
        for (const auto& row : rows) {
            forms.runs.clear();
            forms.alerts.clear();
            forms.accept = row.accept;
            // In this mode the command is expected to call RunNamedDialog with the name alone. The
            // nested row therefore records "dialog Staff" and gives OK 1 with no manager set.
            process->applicationResourcesMode = row.inDialog ? 1 : 0;
            gSecurityManager = row.withManager ? manager : nullptr;
            // Presets the opposite again: a row expecting 1 starts at 0, and one expecting 0
            // starts at 1.
            SetCommandOK(1 - row.ok);
            EXPECT_EQ(row.error, Line(state, row.line)) << row.what;
            gSecurityManager = manager;
            process->applicationResourcesMode = 0;
            EXPECT_EQ(row.ok, CommandOK()) << row.what;
            EXPECT_EQ(row.runs, forms.runs) << row.what;
            EXPECT_EQ(row.alerts, forms.alerts) << row.what;
        }
        // No table raises 5, a process that may not open dialogs 79: nothing runs, OK 0.
        forms.runs.clear();
        SetCommandOK(1);
        EXPECT_EQ(5, Line(state, "Run Form As Dialog(\"Entry\")", false));
        EXPECT_EQ(0, CommandOK());
        process->dialogsAllowed = 0;
        SetCommandOK(1);
        EXPECT_EQ(79, Line(state, "Run Form As Dialog(\"Entry\")"));
        process->dialogsAllowed = 1;
        EXPECT_EQ(0, CommandOK());
        EXPECT_TRUE(forms.runs.empty());
        // A process asked to stop gives way at once: no form runs and OK stays as it was.
        process->abort = 1;
        SetCommandOK(1);
        // The same line runs the form in the accepted row, so the empty list is due to the abort
        // flag. OK was 1 before and must still be 1, unlike the two errors above, which set it to
        // 0.
        EXPECT_EQ(0, Line(state, "Run Form As Dialog([Customers];\"Staff\")"));
        process->abort = 0;
        EXPECT_EQ(1, CommandOK());
        EXPECT_TRUE(forms.runs.empty());
    });
}

} // namespace
