// The user and group commands run from method lines over a structure file's password tables
// and the real security manager: who may change which user or group (a table over the
// Designer, the Administrator, a group's owner, a plain user and a user editing their own
// record; a refusal leaves every record byte for byte as it was), the edge cases of creating,
// renaming and reading users, the throttle of failed password checks on the virtual clock, and
// no password in an alert, the error dialog or standard error; a plug-in's group set, read
// and lifted.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "AccessTestSupport.h"
#include "CommandLineRun.h"
#include "PascalStrings.h"
#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "commands/UsersGroupsPlugins.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginTables.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::PStr;
using namespace kzaccesstest;

// The code a refused caller is shown. RunShown reads it from the alert log, because a refusal is
// an alert and leaves the line's runtime error at 0.
constexpr OSErr kRefused = kErrUserChangeRefused;
// Shown for an id that names no user or group, and also for a user name another user already has:
// renaming user 4 to "Owner", the name of user 3, gives this code and not kRefused.
constexpr OSErr kUnknown = -9979;
// Both the id of the plug-in entry added in SetUp and the id of the "grac" resource that keeps its
// group. The command lines spell it out as 15100, so the two must change together.
constexpr int16_t kPluginId = 15100;

// The alerts shown: message item and code.
class AlertLog final : public ILanguageAlerts {
public:
    // Both kinds of alert go into one list in the order shown, so the last entry is the latest
    // alert whichever method received it. Callers read the item from first and the code from
    // second.
    void ErrorAlertLanguage(int16_t message, OSErr err) override {
        shown.push_back({message, err});
    }
    void ErrorAlertOS(int16_t message, OSErr err) override { shown.push_back({message, err}); }
    std::vector<std::pair<int16_t, OSErr>> shown;
};

// As a preset result it leaves the kind to the command: Check Password answers a Boolean through
// it. As a variable's value it gives a command an untyped variable to fill.
ValueCell Undefined() {
    ValueCell c{};
    c.fType = K::kUndefined;
    return c;
}

ValueCell LongCell(int32_t v) {
    ValueCell c{};
    c.fType = K::kLongint;
    c.uValue.fLongint = v;
    return c;
}

// Users 1 Designer, 2 Admin, 3 Owner, 4 Plain, 5 Other; groups 15001 "Staff" owned by 3 with
// 3 and 4, 15002 "Managers" owned by 1 with 2. The second list: three users and one group.
Bytes FirstList() {
    // A user's id is its place in this list, counted from 1, and a group's is 15000 plus its
    // place. Reordering the entries would change the ids and owners that the command lines and
    // expected values rely on.
    return Table({{"Designer", "des", ""},
                  {"Admin", "adm", ""},
                  {"Owner", "own", ""},
                  {"Plain", "pla", ""},
                  {"Other", "oth", ""}},
                 {{"Staff", {3, 4}, 3}, {"Managers", {2}, 1}});
}

Bytes SecondList() {
    // Member 4 is the positive id of Plain in the first list, so a group of the second list may
    // hold a user of the first. Reading user 4 therefore gives both 15001 and -15001.
    return Table({{"Remote", "rem", ""}, {"Far1", "f1", ""}, {"Far2", "f2", ""}},
                 {{"Far", {4}, 1}});
}

class UsersCommandsTest : public kztest::CommandLineTest {
protected:
    // The order matters: the structure file and its password resources must exist before the
    // security manager opens its provider, and the dialog and process services are set before the
    // manager is made.
    void SetUp() override {
        CommandLineTest::SetUp();
        CreatePseudoResManager();
        InstallStorageStructureServices();
        FSSpec spec;
        // A new file each time: a table of cases starts every row afresh.
        const std::string name = "Base" + std::to_string(++files);
        // The expected answer is fnfErr: the spec is filled for a file that must not exist yet,
        // and PseudoCreateResFile then creates it.
        ASSERT_EQ(fnfErr, MakeFSSpecFromPath(folder.Colon(name).c_str(), &spec, false));
        const int16_t ref =
            PseudoCreateResFile(&spec, kzpseudotest::kCreator, kzpseudotest::kStructureKind);
        structure = PseudoFindResFile(ref);
        ASSERT_NE(nullptr, structure);
        PseudoSetStructureFile(structure);
        Bytes prefs(78, 0);
        prefs[4] = 15;
        Put(kzpseudotest::Code("PRKz"), 0, prefs);
        // The tables are stored XORed with the default key, so the plain bytes of FirstList must
        // pass through Xor first. The resource id is the index of the list: 0 for the positive
        // ids, 1 for the negative ones.
        Put(kzpseudotest::Code("PAKz"), 0, Xor(FirstList(), kDefaultTableKey));
        Put(kzpseudotest::Code("PAKz"), 1, Xor(SecondList(), kDefaultTableKey));
        SetAccessDialogServices(&dialogs);
        SetAccessProcessServices(&processes);
        MakeSecurityManager();
        ASSERT_EQ(noErr, gSecurityManager->OpenProviderWith(nullptr));
        SetLanguageAlerts(&alerts);
        // The answer 1 is the index of the new entry, which the plug-in tests use again in
        // GetPluginEntry(1).
        ASSERT_EQ(1, AddPlugin(MakePluginEntry(PStr("Charts"), kPluginId)));
        InstallPluginTables();
    }
    // The installed services and alerts are members of this fixture, so the global pointers to
    // them are cleared here, before the fixture goes. The rights and failing-step tests also call
    // this by hand, so it must leave a state from which SetUp can run again.
    void TearDown() override {
        RemovePluginTables();
        SetLanguageAlerts(nullptr);
        DestroySecurityManager();
        processes.Clear();
        SetAccessDialogServices(nullptr);
        SetAccessProcessServices(nullptr);
        RemoveStorageStructureServices();
        ResetPseudoResources();
        CommandLineTest::TearDown();
    }
    // Adds one resource and updates the file at once. The data is written as given, so a password
    // table must already be XORed.
    void Put(ResType type, int16_t id, const Bytes& data) {
        ASSERT_TRUE(structure->AddResourceFromData(data.data(), int32_t(data.size()), type, id, 0));
        ASSERT_TRUE(structure->Update());
    }
    // Valid once the provider is open. The tables are asked for afresh on each call, so no test
    // keeps a reference over a TearDown and SetUp.
    PasswordTables& Tables() { return *gSecurityManager->GetTables(); }
    // The user's token becomes the running process's.
    void Act(int16_t id, const char* password) {
        // A wrong password gives no token, so a null here means that the id and password do not
        // match the tables. The tests use the same call to see which password is in force.
        VSecurityToken* token = gSecurityManager->GetUserToken(id, PStr(password), false);
        ASSERT_NE(nullptr, token) << id;
        FakeProcesses::Put(&processes.current, token);
        // Gives up the reference obtained above; from here on the process record is what holds the
        // token.
        token->Release();
    }
    // Every record of both lists in memory, and both resources as stored.
    Bytes Snapshot() {
        // Runs the bytes of the records, the plug-in's resource and the stored tables together.
        // Two snapshots are equal only if the bytes agree throughout, so a change in memory that
        // was never saved, or the reverse, shows as a difference.
        Bytes all;
        for (int list = 0; list < 2; ++list) {
            // Ids of the second list are negative and start after -10: k = 1 gives -11 (Remote)
            // and k = 3 gives -13 (Far2). Groups mirror the positive ids instead, so k = 1 gives
            // -15001.
            for (int16_t k = 1; k <= Tables().userCounts[list]; ++k)
                Append(all, GetUserRecordById(Tables(), list == 0 ? k : int16_t(-(10 + k))));
            for (int32_t k = 1; k <= Tables().groupCounts[list]; ++k)
                Append(all, GetGroupRecordById(Tables(), list == 0 ? 15000 + k : -(15000 + k)));
            // A plug-in's group has a resource of its own outside the password tables. Without
            // these bytes the row that sets a plug-in's group would show no change.
            Handle access =
                structure->ReadResourceCopy(kzpseudotest::Code("grac"), kPluginId, nullptr);
            const Bytes a = kztest::HandleBytes(access);
            if (access) DisposeHandle(access);
            all.insert(all.end(), a.begin(), a.end());
            Handle stored =
                structure->ReadResourceCopy(kzpseudotest::Code("PAKz"), int16_t(list), nullptr);
            const Bytes b = kztest::HandleBytes(stored);
            if (stored) DisposeHandle(stored);
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }
    // Every record of both lists in memory, then as the stored resources read back.
    Bytes RecordsInMemoryAndStored() {
        // Unlike Snapshot, this loads the stored tables and compares them as records, so memory
        // and file are gathered in the same form. The plug-in's resource is left out, as the edits
        // that use this do not touch it.
        Bytes all = Records(Tables());
        PasswordTables reread;
        EXPECT_EQ(noErr, LoadPasswordTables(reread, 1));
        const Bytes stored = Records(reread);
        // Records has already copied the bytes, so the tables read again can go.
        DisposePasswordTables(reread);
        all.insert(all.end(), stored.begin(), stored.end());
        return all;
    }
    // Takes the tables as a parameter, and so serves both the live tables and a set just loaded
    // from the file.
    static Bytes Records(const PasswordTables& tables) {
        Bytes all;
        for (int list = 0; list < 2; ++list) {
            for (int16_t k = 1; k <= tables.userCounts[list]; ++k)
                Append(all, GetUserRecordById(tables, list == 0 ? k : int16_t(-(10 + k))));
            for (int32_t k = 1; k <= tables.groupCounts[list]; ++k)
                Append(all, GetGroupRecordById(tables, list == 0 ? 15000 + k : -(15000 + k)));
        }
        return all;
    }
    static void Append(Bytes& all, Handle h) {
        // An id within the counts must have a record; a missing one fails the test instead of
        // silently shortening the bytes compared.
        ASSERT_NE(nullptr, h);
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        all.insert(all.end(), p, p + GetHandleSize(h));
    }
    // Runs the line; answers the code shown (0 when none) and the result.
    OSErr RunShown(const std::string& line, int32_t* result = nullptr) {
        // The log is emptied first, so that a code left by an earlier line is not taken for this
        // one's.
        alerts.shown.clear();
        // The result starts at -7, which no test expects as an answer. A refused Write User that
        // reads 0 has therefore had its result set by the command and not merely left alone.
        const kztest::LineOutcome out = Run(line, LongCell(-7));
        EXPECT_EQ(0, out.error) << line << ": " << ShownError();
        if (result) *result = out.result.uValue.fLongint;
        return alerts.shown.empty() ? OSErr{noErr} : alerts.shown.back().second;
    }
    std::string UserName(int16_t id) {
        Str255 name;
        GetUserRecordName(GetUserRecordById(Tables(), id), name);
        return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    // The group must exist, as its handle is used unchecked. A record holds a big-endian 16-bit
    // count and then the ids, two bytes each: for Staff the count is 2, and the ids 3 and 4 lie at
    // kGroupMembersOffset and 2 bytes further on.
    std::vector<int16_t> Members(int32_t group) {
        Handle h = GetGroupRecordById(Tables(), group);
        std::vector<int16_t> out;
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        for (int16_t i = 0; i < LoadS16BE(p + kGroupCountOffset); ++i)
            out.push_back(LoadS16BE(p + kGroupMembersOffset + 2 * i));
        return out;
    }
    // vGroups becomes a long array of the ids.
    void PutGroups(const std::vector<int32_t>& ids) {
        // Clearing the variable first lets the same name be used again for an array of another
        // size within a test.
        PutVariable("vGroups", Undefined());
        const std::string line = "Long Array(vGroups;" + std::to_string(ids.size()) + ")";
        ASSERT_EQ(0, Run(line, Undefined()).error) << ShownError();
        ValueCell cell{};
        VariableRef ref = MakeVariableRef(PStr("vGroups"), -1, 1, 0);
        GetVariableThroughRef(ref, &cell);
        // Array elements count from 1, hence i + 1. The elements are set through the fetched cell
        // and nothing is written back to the variable, so the cell must refer to the variable's
        // own array and not to a copy.
        for (size_t i = 0; i < ids.size(); ++i)
            ASSERT_TRUE(SetNumberArrayElement(cell, int32_t(i + 1), ids[i]));
    }
    void PutDate() {
        ValueCell d{};
        d.fType = K::kDate;
        d.uValue.fDate.fDay = 9;
        d.uValue.fDate.fMonth = 10;
        d.uValue.fDate.fYear = 2011;
        PutVariable("vDate", d);
    }

    kztest::TempFolder folder{"users"};
    // Not reset by SetUp: the tests that call TearDown and SetUp by hand keep the same fixture
    // object, and the next file becomes Base2, Base3 and so on.
    int files = 0;
    CPseudoResFile* structure = nullptr;
    RecordingDialogs dialogs;
    FakeProcesses processes;
    AlertLog alerts;
};

// The callers; "self" is the plain user acting on their own record: "@" in a line is the
// caller's own id for it, user 5 for the others.
struct Actor {
    const char* who;
    int16_t id;
    const char* password;
    // Kept as text because it replaces the "@" in a command line before the line is tokenized.
    const char* target;
};

// The order is that of the columns in RightsRow::expected. The ids and passwords must match
// FirstList, or Act gets no token.
const Actor kActors[] = {{"Designer", 1, "des", "5"},
                         {"Administrator", 2, "adm", "5"},
                         {"owner", 3, "own", "5"},
                         {"plain user", 4, "pla", "5"},
                         {"self", 4, "pla", "4"}};

// An expected noErr also demands that something changed, and kRefused that nothing did, so a row
// must name an edit that differs from what the tables already hold.
struct RightsRow {
    const char* what;
    const char* line;
    OSErr expected[5]; // Designer, Administrator, owner, plain user, self
};

// The rows come in pairs that differ in one thing. Users may edit themselves, but not once vGroups
// is passed; user 3 may change 15001, which they own, but not 15002; and Plain, a member of Staff,
// gains no right from membership. Deleting user 2 is refused even to the Designer.
const RightsRow kRights[] = {
    {"612 renames a user and sets the password",
     "Write User(@;\"Renamed\";\"\";\"pw\";1;vDate)",
     {noErr, noErr, kRefused, kRefused, noErr}},
    {"612 rewrites a user's memberships",
     "Write User(@;\"Renamed\";\"\";*;1;vDate;vGroups)",
     {noErr, noErr, kRefused, kRefused, kRefused}},
    {"612 changes the Designer",
     "Write User(1;\"Boss\";\"\";*;1;vDate)",
     {noErr, kRefused, kRefused, kRefused, kRefused}},
    {"612 -1 creates a user",
     "Write User(-1;\"New\";\"\";\"n\";0;vDate)",
     {noErr, noErr, kRefused, kRefused, kRefused}},
    {"612 -2 creates a user",
     "Write User(-2;\"New\";\"\";\"n\";0;vDate)",
     {noErr, noErr, kRefused, kRefused, kRefused}},
    {"614 changes an owned group",
     "Write Group(15001;\"Crew\";3)",
     {noErr, noErr, noErr, kRefused, kRefused}},
    {"614 changes a group of another owner",
     "Write Group(15002;\"Chiefs\";1)",
     {noErr, noErr, kRefused, kRefused, kRefused}},
    {"614 -1 creates a group",
     "Write Group(-1;\"Fresh\";3)",
     {noErr, noErr, kRefused, kRefused, kRefused}},
    {"614 -2 creates a group",
     "Write Group(-2;\"Fresh\";3)",
     {noErr, noErr, kRefused, kRefused, kRefused}},
    {"615 deletes a user", "Delete User(-12)", {noErr, noErr, kRefused, kRefused, kRefused}},
    {"615 deletes the Administrator",
     "Delete User(2)",
     {kRefused, kRefused, kRefused, kRefused, kRefused}},
    {"845 sets a plug-in's group",
     "Set Plug-in Group(15100;\"Staff\")",
     {noErr, noErr, kRefused, kRefused, kRefused}},
};

TEST_F(UsersCommandsTest, RightsOverUsersGroupsAndPluginsByCaller) {
    // Twelve rows by five callers make sixty runs, each on new tables, so that one caller's
    // successful edit cannot affect the outcome for the next.
    for (const RightsRow& row : kRights) {
        for (int a = 0; a < 5; ++a) {
            SCOPED_TRACE(std::string(row.what) + " by " + kActors[a].who);
            // The first pass takes down what the framework set up, and the framework's own
            // TearDown takes down the last SetUp made here, so the calls stay paired.
            TearDown();
            SetUp();
            PutDate();
            PutGroups({15002});
            Act(kActors[a].id, kActors[a].password);
            std::string line = row.line;
            // Rows without "@" name a fixed target, so the last two callers, both user 4, then run
            // the very same line.
            if (const size_t at = line.find('@'); at != std::string::npos)
                line.replace(at, 1, kActors[a].target);
            // Taken after the caller's token is in place and just before the command, so that a
            // difference can come only from the command.
            const Bytes before = Snapshot();
            int32_t result = 0;
            const OSErr shown = RunShown(line, &result);
            EXPECT_EQ(row.expected[a], shown);
            if (shown == kRefused) {
                EXPECT_EQ(before, Snapshot()) << "a refusal changed the tables";
            } else if (shown == noErr) {
                EXPECT_NE(before, Snapshot()) << "nothing was done";
            }
            // The Write commands answer the id written, and 0 when they fail. The delete and
            // plug-in commands are not checked for a result.
            if (line.rfind("Write", 0) == 0 && shown != noErr) {
                EXPECT_EQ(0, result);
            }
        }
    }
}

TEST_F(UsersCommandsTest, SelfEditChangesNameMethodAndPasswordOnly) {
    PutDate();
    Act(4, "pla");
    const Bytes before = Snapshot();
    Handle record = GetUserRecordById(Tables(), 4);
    // Copied out before the edit, as the record is changed by it. The range runs from the counter
    // to the end of the record, which is the part a user may not change in their own record.
    const Bytes tail(reinterpret_cast<uint8_t*>(*record) + kUserCounterOffset,
                     reinterpret_cast<uint8_t*>(*record) + kUserRecordSize);
    int32_t id = 0;
    // The count 99 and vDate are passed on purpose: the command accepts them without an error, yet
    // neither may reach the record.
    EXPECT_EQ(noErr, RunShown("Write User(4;\"Plainer\";\"Start\";\"new\";99;vDate)", &id));
    EXPECT_EQ(4, id);
    EXPECT_EQ("Plainer", UserName(4));
    // The record is looked up again, since the edit may have put another handle in its place.
    record = GetUserRecordById(Tables(), 4);
    EXPECT_EQ(tail, Bytes(reinterpret_cast<uint8_t*>(*record) + kUserCounterOffset,
                          reinterpret_cast<uint8_t*>(*record) + kUserRecordSize))
        << "count, date and long stay";
    EXPECT_NE(nullptr, gSecurityManager->GetUserToken(4, PStr("new"), false));
    EXPECT_EQ((std::vector<int16_t>{3, 4}), Members(15001));
    EXPECT_NE(before, Snapshot());
    processes.Clear();
}

TEST_F(UsersCommandsTest, CreatingRenamingAndKeepingPasswords) {
    PutDate();
    Act(1, "des");
    int32_t id = 0;
    // -2 asks for a new user in the second list and -1 for one in the first. The lists hold three
    // and five users, so the new ids are -14 and 6.
    EXPECT_EQ(noErr, RunShown("Write User(-2;\"Fourth\";\"\";\"x\";0;vDate)", &id));
    EXPECT_EQ(-14, id);
    EXPECT_EQ(noErr, RunShown("Write User(-1;\"Sixth\";\"\";\"x\";0;vDate)", &id));
    EXPECT_EQ(6, id);
    // "Plain" belongs to user 4, so no user is created and the result is 0. The same name is
    // accepted two lines on, where user 4 writes it to their own record.
    EXPECT_EQ(kUnknown, RunShown("Write User(-1;\"Plain\";\"\";\"x\";0;vDate)", &id));
    EXPECT_EQ(0, id);
    EXPECT_EQ(noErr, RunShown("Write User(4;\"Plain\";\"\";*;0;vDate)", &id)) << "own name";
    EXPECT_EQ(4, id);
    EXPECT_EQ(kUnknown, RunShown("Write User(4;\"Owner\";\"\";*;0;vDate)", &id));
    EXPECT_EQ("Plain", UserName(4));
    EXPECT_EQ(kUnknown, RunShown("Write User(77;\"Nobody\";\"\";*;0;vDate)", &id));
    // `*` kept the stored password.
    VSecurityToken* token = gSecurityManager->GetUserToken(4, PStr("pla"), false);
    EXPECT_NE(nullptr, token);
    if (token) token->Release();
    // The new users are in the stored tables once they are read again.
    PasswordTables reread;
    ASSERT_EQ(noErr, LoadPasswordTables(reread, 1));
    // Three users and one added, then five and one added: the attempts that failed left no record
    // behind.
    EXPECT_EQ(4, reread.userCounts[1]);
    EXPECT_EQ(6, reread.userCounts[0]);
    DisposePasswordTables(reread);
}

TEST_F(UsersCommandsTest, MembershipsRebuiltByTheDesigner) {
    PutDate();
    // One id of each sort: a group to join (15002), one the user is already in (-15001) and one
    // that does not exist (15099).
    PutGroups({15002, -15001, 15099});
    Act(1, "des");
    EXPECT_EQ(noErr, RunShown("Write User(4;\"Plain\";\"\";*;0;vDate;vGroups)"));
    // Staff is not in the array, so user 4 leaves it and {3, 4} becomes {3}. The group already
    // joined keeps a single entry for 4, and 15099 is passed over without an alert.
    EXPECT_EQ((std::vector<int16_t>{3}), Members(15001));
    EXPECT_EQ((std::vector<int16_t>{2, 4}), Members(15002));
    EXPECT_EQ((std::vector<int16_t>{4}), Members(-15001));
}

TEST_F(UsersCommandsTest, ReadingAUserGivesNoPassword) {
    PutVariable("vName", Undefined());
    PutVariable("vMethod", Undefined());
    PutVariable("vPass", Undefined());
    PutVariable("vCount", Undefined());
    PutVariable("vDate", Undefined());
    PutVariable("vGroups", Undefined());
    Act(1, "des");
    EXPECT_EQ(noErr, RunShown("Read User(4;vName;vMethod;vPass;vCount;vDate;vGroups)"));
    ValueCell cell{};
    VariableRef ref = MakeVariableRef(PStr("vName"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    Str255 text;
    ValueToString80(cell, text);
    EXPECT_EQ("Plain", std::string(reinterpret_cast<char*>(text + 1), text[0]));
    ref = MakeVariableRef(PStr("vPass"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    ValueToString80(cell, text);
    EXPECT_EQ(0, text[0]) << "the password reads empty";
    ref = MakeVariableRef(PStr("vCount"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    EXPECT_EQ(7, ValueToLong(cell));
    ref = MakeVariableRef(PStr("vGroups"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    // The groups are found by membership in both lists: Staff and Far contain 4, and Managers does
    // not.
    ASSERT_EQ(2, GetArraySize(cell));
    EXPECT_EQ(15001, GetNumberArrayElement(cell, 1));
    EXPECT_EQ(-15001, GetNumberArrayElement(cell, 2));
    EXPECT_EQ(kUnknown, RunShown("Read User(9;vName;vMethod;vPass;vCount;vDate;vGroups)"));
    EXPECT_EQ(107, alerts.shown.back().first);
    GetVariableThroughRef(ref, &cell);
    // After a failed read the array is empty; the two groups of the earlier read do not stay
    // behind to be taken for user 9's.
    EXPECT_EQ(0, GetArraySize(cell));
}

// The failed checks advance the shared counter (a success does not reset it, a built-in
// dialog's own checks leave it alone); the third ends the cycle, and delays the process by 600
// ticks when the three came within 600 ticks of the first.
TEST_F(UsersCommandsTest, FailedChecksThrottledOnTheVirtualClock) {
    const ValueCell preset = Undefined();
    // Checks the kind before the value, because the result was preset undefined and fBoolean means
    // something only if the command made it a Boolean.
    auto check = [&](const char* line) {
        const kztest::LineOutcome out = Run(line, preset);
        EXPECT_EQ(K::kBoolean, out.result.fType);
        return out.result.uValue.fBoolean != 0;
    };
    EXPECT_TRUE(check("Check Password(4;\"pla\")"));
    EXPECT_EQ(0, gSecurityManager->FailedChecksInCycle());
    EXPECT_FALSE(check("Check Password(4;\"bad\")"));
    // An id with no user counts as a failure just as a wrong password does, so this is the second
    // of the cycle.
    EXPECT_FALSE(check("Check Password(99;\"pla\")"));
    EXPECT_TRUE(check("Check Password(4;\"pla\")"));
    EXPECT_EQ(2, gSecurityManager->FailedChecksInCycle());
    // While this flag of the running process is set, a failed check still answers false but leaves
    // the count at 2. With the flag cleared, the same line becomes the third failure.
    gCurrentProcessRecord->dialogFlags2[1] = 1;
    EXPECT_FALSE(check("Check Password(3;\"bad\")"));
    EXPECT_EQ(2, gSecurityManager->FailedChecksInCycle());
    gCurrentProcessRecord->dialogFlags2[1] = 0;
    EXPECT_FALSE(check("Check Password(3;\"bad\")"));
    EXPECT_EQ(0, gSecurityManager->FailedChecksInCycle()) << "the third failure ends the cycle";

    struct Cycle {
        uint32_t gaps[3]; // ticks before each failure
        uint32_t delay;
    };
    // The limit is the time from the first failure to the third, and it is inclusive: 300 + 300 =
    // 600 gives the delay, 300 + 301 = 601 gives none. Each row starts a new cycle because the
    // third failure before it ended the last one, so rows need three gaps.
    const Cycle cycles[] = {
        {{0, 200, 200}, 600}, {{0, 300, 300}, 600}, {{0, 300, 301}, 0}, {{0, 650, 650}, 0}};
    for (const Cycle& c : cycles) {
        uint32_t delay = 1;
        for (uint32_t gap : c.gaps) {
            kzplat::AdvanceTicks(gap);
            // Overwritten at each failure, so the value compared below is the answer to the third,
            // the one that closes the cycle.
            delay = gSecurityManager->NoteFailedPasswordCheck(TickCount());
        }
        EXPECT_EQ(c.delay, delay) << c.gaps[1] << " " << c.gaps[2];
    }
}

TEST_F(UsersCommandsTest, ChangingThePasswordOfTheCurrentUser) {
    Act(3, "own");
    // The command names no user: it acts on the one whose token the process holds, here user 3.
    EXPECT_EQ(0, Run("Change Password(\"fresh\")", Undefined()).error);
    EXPECT_EQ(nullptr, gSecurityManager->GetUserToken(3, PStr("own"), false));
    VSecurityToken* token = gSecurityManager->GetUserToken(3, PStr("fresh"), false);
    EXPECT_NE(nullptr, token);
    if (token) token->Release();
}

// No password reaches an alert, the error dialog or standard error, whatever the command
// answers.
TEST_F(UsersCommandsTest, NoPasswordShownOrPrinted) {
    PutDate();
    const char* secret = "Zq7Secret";
    // The lines take different ways out: a change of one's own password, an edit of one's own
    // record, a refused edit of the Designer, and failed checks for a known and an unknown user.
    const std::string lines[] = {
        std::string("Change Password(\"") + secret + "\")",
        std::string("Write User(4;\"Plain\";\"\";\"") + secret + "\";0;vDate)",
        std::string("Write User(1;\"Plain\";\"\";\"") + secret + "\";0;vDate)",
        std::string("Check Password(4;\"") + secret + "\")",
        std::string("Check Password(99;\"") + secret + "\")",
    };
    Act(4, "pla");
    ::testing::internal::CaptureStderr();
    std::string shown;
    for (const std::string& line : lines) {
        // Run is used and not RunShown, which would empty the alert log before each line; the
        // checks below need the alerts of all five.
        Run(line, LongCell(0));
        shown += ShownError();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string::npos, err.find(secret));
    EXPECT_EQ(std::string::npos, shown.find(secret));
    // At least the refused edit must have shown an alert, otherwise the loop below would pass
    // without looking at anything.
    EXPECT_FALSE(alerts.shown.empty());
    for (const auto& [item, code] : alerts.shown)
        EXPECT_TRUE(item == 106 || item == 0) << item;
}

} // namespace

namespace {

// Reads the process variable OK, which the plug-in group commands set to 1 when they succeed and
// to 0 for an unknown group or plug-in. Read it right after the command, as the next one may set
// it again.
int32_t OK() {
    ValueCell cell{};
    VariableRef ref = MakeVariableRef(PStr("OK"), -1, kVariableScopeProcess, 0);
    GetVariableThroughRef(ref, &cell);
    return ValueToLong(cell);
}

std::string TextOf(const ValueCell& cell) {
    Str255 text;
    ValueToString80(cell, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(UsersCommandsTest, PluginGroupSetReadAndLifted) {
    Act(1, "des");
    EXPECT_EQ(noErr, RunShown("Set Plug-in Group(15100;\"Managers\")"));
    EXPECT_EQ(1, OK());
    Handle stored = structure->ReadResourceCopy(kzpseudotest::Code("grac"), kPluginId, nullptr);
    // The resource is four bytes long and holds 2 for Managers, the second group of the first
    // list, while the entry in memory holds the full id 15002. Both are checked because the
    // command must keep them in step.
    EXPECT_EQ((Bytes{0, 0, 0, 2}), kztest::HandleBytes(stored));
    if (stored) DisposeHandle(stored);
    EXPECT_EQ(15002, GetPluginEntry(1)->fAccessGroup);
    kztest::LineOutcome out = Run("Plug-in Group(15100)", Undefined());
    EXPECT_EQ("Managers", TextOf(out.result));
    DisposeValue(out.result);
    EXPECT_EQ(1, OK());
    // The name is looked for in both lists: Far exists only in the second, so the entry gets a
    // negative id.
    EXPECT_EQ(noErr, RunShown("Set Plug-in Group(15100;\"Far\")"));
    EXPECT_EQ(-15001, GetPluginEntry(1)->fAccessGroup);
    out = Run("Plug-in Group(15100)", Undefined());
    EXPECT_EQ("Far", TextOf(out.result));
    DisposeValue(out.result);
    // A name of no group changes nothing.
    EXPECT_EQ(noErr, RunShown("Set Plug-in Group(15100;\"Nobody\")"));
    // An unknown name shows no alert, so OK is the only sign of the failure; the entry keeps the
    // group set before.
    EXPECT_EQ(0, OK());
    EXPECT_EQ(-15001, GetPluginEntry(1)->fAccessGroup);
    // The empty name lifts the restriction.
    EXPECT_EQ(noErr, RunShown("Set Plug-in Group(15100;\"\")"));
    EXPECT_EQ(1, OK());
    EXPECT_EQ(0, GetPluginEntry(1)->fAccessGroup);
    stored = structure->ReadResourceCopy(kzpseudotest::Code("grac"), kPluginId, nullptr);
    EXPECT_EQ((Bytes{0, 0, 0, 0}), kztest::HandleBytes(stored));
    if (stored) DisposeHandle(stored);
    out = Run("Plug-in Group(15100)", Undefined());
    EXPECT_EQ("", TextOf(out.result));
    DisposeValue(out.result);
    // An unknown plug-in.
    out = Run("Plug-in Group(3)", Undefined());
    DisposeValue(out.result);
    EXPECT_EQ(0, OK());
}

TEST_F(UsersCommandsTest, ListsOfUsersGroupsAndPlugins) {
    PutVariable("vNames", Undefined());
    PutVariable("vIds", Undefined());
    // Joins the two arrays into rows such as "Designer=1". They are parallel, with element k of
    // one belonging to element k of the other, so their sizes must agree. The variables are found
    // by name, so it does not matter in which order a command takes them.
    auto read = [&]() {
        std::vector<std::string> rows;
        ValueCell names{}, ids{};
        VariableRef n = MakeVariableRef(PStr("vNames"), -1, 1, 0);
        VariableRef i = MakeVariableRef(PStr("vIds"), -1, 1, 0);
        GetVariableThroughRef(n, &names);
        GetVariableThroughRef(i, &ids);
        EXPECT_EQ(GetArraySize(names), GetArraySize(ids));
        for (int32_t k = 1; k <= GetArraySize(names); ++k) {
            Str255 text;
            GetTextArrayElement(names, k, text, 255);
            rows.push_back(std::string(reinterpret_cast<char*>(text + 1), text[0]) + "=" +
                           std::to_string(GetNumberArrayElement(ids, k)));
        }
        return rows;
    };
    // The untyped variables become arrays of the kinds the command needs. Users of the second list
    // follow those of the first, with their negative ids.
    EXPECT_EQ(0, Run("User List(vNames;vIds)", Undefined()).error);
    EXPECT_EQ((std::vector<std::string>{"Designer=1", "Admin=2", "Owner=3", "Plain=4", "Other=5",
                                        "Remote=-11", "Far1=-12", "Far2=-13"}),
              read());
    EXPECT_EQ(0, Run("Group List(vNames;vIds)", Undefined()).error);
    EXPECT_EQ((std::vector<std::string>{"Staff=15001", "Managers=15002", "Far=-15001"}), read());
    // This command takes the ids first and the names second, the reverse of the other two. The
    // arrays still hold three groups and must shrink to one row.
    EXPECT_EQ(0, Run("Plug-in List(vIds;vNames)", Undefined()).error);
    EXPECT_EQ((std::vector<std::string>{"Charts=15100"}), read());
}

} // namespace

namespace {

// Does nothing when called: what the test needs is a callback that is not null, which puts the
// language in compiled mode.
void CompiledCodeStandIn(void*) {}

TEST_F(UsersCommandsTest, WhileCompiledListsIntoArraysOfAnotherKindAreError61) {
    PutVariable("vNames", Undefined());
    PutVariable("vIds", Undefined());
    // The arrays are made before compiled mode is turned on, so that their kinds, text and long,
    // are settled when the lists are read into them.
    ASSERT_EQ(0, Run("Text Array(vNames;0)", Undefined()).error);
    ASSERT_EQ(0, Run("Long Array(vIds;0)", Undefined()).error);
    gCompiledCodeCallback = CompiledCodeStandIn;
    EXPECT_EQ(kErrorArrayTypeMismatch, Run("User List(vIds;vNames)", Undefined()).error);
    // Only the second parameter is of the wrong kind here, which shows that the ids array is
    // checked as well as the names.
    EXPECT_EQ(kErrorArrayTypeMismatch, Run("Group List(vNames;vNames)", Undefined()).error);
    EXPECT_EQ(kErrorArrayTypeMismatch, Run("Plug-in List(vNames;vIds)", Undefined()).error);
    EXPECT_EQ(0, Run("User List(vNames;vIds)", Undefined()).error);
    EXPECT_EQ(0, Run("Plug-in List(vIds;vNames)", Undefined()).error);
    // The callback is a global, so it is cleared before the test ends and later lines run
    // interpreted again.
    ResetCompiledMode();
}

} // namespace

namespace {

// 614 rebuilds the members in the array's order, keeping existing groups and user records only;
// an owner that is no live user leaves the owner; 613 reads them back.
TEST_F(UsersCommandsTest, GroupMembersRebuiltAndRead) {
    Act(3, "own");
    // 77 is no user and 15099 no group, so both are dropped. What remains is 4, 15002, -15001 and
    // -11 in that order, and -11 moves from sixth place to fourth. User 3 is not in the array and
    // leaves the members while still owning the group.
    PutGroups({4, 15002, 77, -15001, 15099, -11});
    int32_t id = 0;
    EXPECT_EQ(noErr, RunShown("Write Group(15001;\"Crew\";99;vGroups)", &id));
    EXPECT_EQ(15001, id);
    EXPECT_EQ((std::vector<int16_t>{4, 15002, -15001, -11}), Members(15001));
    PutVariable("vName", Undefined());
    PutVariable("vOwner", Undefined());
    PutVariable("vMembers", Undefined());
    EXPECT_EQ(noErr, RunShown("Read Group(15001;vName;vOwner;vMembers)"));
    ValueCell cell{};
    VariableRef ref = MakeVariableRef(PStr("vName"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    Str255 text;
    ValueToString80(cell, text);
    EXPECT_EQ("Crew", std::string(reinterpret_cast<char*>(text + 1), text[0]));
    ref = MakeVariableRef(PStr("vOwner"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    EXPECT_EQ(3, ValueToLong(cell)) << "99 is no user: the owner stays";
    ref = MakeVariableRef(PStr("vMembers"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    ASSERT_EQ(4, GetArraySize(cell));
    EXPECT_EQ(-11, GetNumberArrayElement(cell, 4));
    // A new group of the second list belongs to its maker.
    Act(2, "adm");
    // Owner 0 is no user, and a new group has no earlier owner to keep, so the caller, user 2,
    // becomes its owner. The second list had one group, which makes the new id -15002.
    EXPECT_EQ(noErr, RunShown("Write Group(-2;\"Night\";0)", &id));
    EXPECT_EQ(-15002, id);
    // The members variable is left out, which the command accepts.
    EXPECT_EQ(noErr, RunShown("Read Group(-15002;vName;vOwner)"));
    ref = MakeVariableRef(PStr("vOwner"), -1, 1, 0);
    GetVariableThroughRef(ref, &cell);
    EXPECT_EQ(2, ValueToLong(cell));
    EXPECT_EQ(kUnknown, RunShown("Read Group(15009;vName;vOwner;vMembers)"));
    EXPECT_EQ(108, alerts.shown.back().first);
    GetVariableThroughRef(ref, &cell);
    // The owner read before was 2; a failed read sets it to 0, so an old value cannot pass for the
    // answer.
    EXPECT_EQ(0, ValueToLong(cell));
    EXPECT_EQ(kUnknown, RunShown("Write Group(15009;\"X\";1)"));
}

// An edit whose any one step fails (an allocation, a file operation) leaves the tables, in
// memory and as stored, either as they were or as the whole edit makes them: no later save may
// write half an edit.
TEST_F(UsersCommandsTest, AnEditThatFailsAtAnyStepLeavesTheTablesAsTheyWere) {
    // A user and a group, each both changed and created, all with vGroups, so that an edit touches
    // several records and could stop halfway.
    const char* const kEdits[] = {"Write User(4;\"Plain\";\"\";*;0;vDate;vGroups)",
                                  "Write User(-1;\"New\";\"\";\"n\";0;vDate;vGroups)",
                                  "Write Group(15001;\"Crew\";3;vGroups)",
                                  "Write Group(-2;\"Night\";0;vGroups)"};
    for (const char* line : kEdits) {
        for (const kzplat::StepKind kind :
             {kzplat::StepKind::Allocation, kzplat::StepKind::FileOperation}) {
            // Failing at 0 fails none and counts the steps of a whole edit.
            long steps = 0;
            // The result of the run in which nothing fails; later runs are compared with it, so
            // that run must come first.
            Bytes edited;
            // The test on 0 lets the first pass run while steps is still 0. That pass sets steps,
            // and the loop then goes on from 1 up to it: a command of five steps is run six times.
            for (long failAt = 0; failAt == 0 || failAt <= steps; ++failAt) {
                SCOPED_TRACE(std::string(line) + " failing step " + std::to_string(failAt));
                TearDown();
                SetUp();
                PutDate();
                PutGroups({15002, -15001, 3});
                Act(1, "des");
                // Taken before any step is set to fail, since gathering the records allocates
                // memory and reads the file itself.
                const Bytes before = RecordsInMemoryAndStored();
                alerts.shown.clear();
                // Only the command's own steps are counted and failed, not the line's tokenizing.
                const kztest::LineOutcome out =
                    Run(line, LongCell(-7), [&] { kzplat::FailStep(kind, failAt); });
                // A failure may appear as an alert or as the line's runtime error, so either
                // counts. RunShown would not do here, as it expects the runtime error to be 0.
                const OSErr shown = alerts.shown.empty() ? OSErr{out.error}
                                                         : alerts.shown.back().second;
                // Read before the records are gathered below, so that their allocations and file
                // reads are not counted as steps of the command.
                if (failAt == 0) steps = kzplat::StepsCounted(kind);
                // Turns the failing off before the tables are loaded again; otherwise the check
                // itself could be the one to fail.
                kzplat::FailStep(kind, 0);
                const Bytes now = RecordsInMemoryAndStored();
                if (failAt == 0) {
                    EXPECT_EQ(noErr, shown);
                    edited = now;
                } else if (shown != noErr) {
                    // Both outcomes are allowed because a step may fail after the whole edit has
                    // been stored. A mixture, such as new records in memory with the old ones in
                    // the file, equals neither.
                    EXPECT_TRUE(now == before || now == edited) << "error " << shown;
                }
            }
            // Guards against a test that proves nothing: if no steps were counted, the loop would
            // end after the run without a failure.
            EXPECT_GT(steps, 1) << line;
        }
    }
}

} // namespace
