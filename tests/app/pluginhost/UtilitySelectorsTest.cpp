// The host's utilities through the dispatcher: the plug-in list, the users and groups, the
// current user, the thermometer's place, the table check, the tool bar, project methods by
// name and id, the form requests and the event messages posted to a process.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>
#include <kzmac/Resources.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AccessTestSupport.h"
#include "ApiFamiliesPlugin.h"
#include "PascalStrings.h"
#include "PluginFolderFixture.h"
#include "RecordTestSupport.h"
#include "ShellTestSupport.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "language/MethodLookup.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/PluginFormServices.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKzEvent.h"

namespace {

// Takes its argument by value, so that gtest's macros, which bind their operands to const
// references, refer to a temporary and not to the block's field itself. The unary plus used
// elsewhere, as in `+result.fType`, does the same for small integers.
template <typename T> T Value(T v) {
    return v;
}

// The 32-byte names of a users' or groups' array.
std::vector<std::string> Names(PA_Handle h, int32_t count) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(kztest::PascalText(reinterpret_cast<const uint8_t*>(*h) + 32 * i));
    return names;
}

// Does nothing and is not called by these tests; only its address matters, as the code that
// package info must answer for the native plug-in.
void PluginEntryPoint(int32_t, void*, intptr_t*, intptr_t*) {}

// Three plug-ins, the first and the last with one id.
class PluginList : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty table, so that the three entries get the indexes 1, 2 and 3 that
        // the tests expect.
        ClearPluginTables();
        // The length byte is a literal of its own because a hex escape takes in all hex digits
        // that follow: in "\x05First" the F would become part of the number.
        Add("\x05"
            "First",
            15000, 11, false);
        Add("\x06"
            "Module",
            15001, 22, true);
        Add("\x04"
            "Last",
            15000, 33, false);
    }
    void TearDown() override { ClearPluginTables(); }
    // Adds one entry. The data value is what the calls 64 and 169 give back in fHandle, so each
    // plug-in has a different one and a mix-up shows.
    static void Add(const char* name, int16_t id, intptr_t data, bool module) {
        PluginEntry entry = MakePluginEntry(reinterpret_cast<const uint8_t*>(name), id);
        entry.fDataSlot = data;
        entry.fCodeKind = kPluginCodeKindOld;
        // Only a native plug-in gets a bundle, an entry point and a resource file. The others keep
        // what MakePluginEntry gave them, for which package info is expected to answer code 0 and
        // resource file -1.
        if (module) {
            entry.fBundle = 1;
            entry.fEntryPoint = PluginEntryPoint;
            entry.fCodeKind = kPluginCodeKindNative;
            entry.fResourceFile = 7;
        }
        AddPlugin(entry);
    }
};

// Call 64 takes an id in fParam1 and answers a 1-based index in fParam2 and the plug-in's data in
// fHandle. Id 15000 belongs to entries 1 and 3 and must give 3 with data 33. Only the low 16 bits
// of the id count: 0x10000 + 15001 finds entry 2. An unknown id gives index 0 and no error.
TEST_F(PluginList, FindPackageAnswersTheLastPluginOfTheId) {
    struct Row {
        int32_t param1;
        int32_t index;
        intptr_t data; // -1: fHandle untouched
    };
    for (const Row& row :
         {Row{15000, 3, 33}, Row{15001, 2, 22}, Row{0x10000 + 15001, 2, 22}, Row{999, 0, -1}}) {
        EngineBlock block{};
        block.fParam1 = row.param1;
        // Preset to -1 and not to null, so that a handle left alone can be told from one the call
        // cleared.
        block.fHandle = reinterpret_cast<PA_Handle>(intptr_t{-1});
        DispatchExternCall(-64, &block);
        EXPECT_EQ(block.fError, 0) << row.param1;
        EXPECT_EQ(Value(block.fParam2), row.index) << row.param1;
        EXPECT_EQ(reinterpret_cast<intptr_t>(Value(block.fHandle)), row.data) << row.param1;
    }
}

TEST_F(PluginList, PackageInfoOfAnIndexOutsideTheTableClearsTheAnswers) {
    // The indexes just outside 1 to 3 on both sides, a negative one, and 40000, which would turn
    // into -25536 if it were cut to a signed 16-bit number.
    for (int32_t index : {0, -1, 4, 40000}) {
        EngineBlock block{};
        block.fParam1 = index;
        // Every answer starts with something other than zero or empty, so the checks below pass
        // only if the call itself clears each of them, though it reports no error.
        block.fParam2 = block.fParam3 = block.fParam4 = 9;
        block.fHandle = reinterpret_cast<PA_Handle>(intptr_t{9});
        kztest::SetPascal(block.fName, "old");
        DispatchExternCall(-169, &block);
        EXPECT_EQ(block.fError, 0) << index;
        EXPECT_EQ(Value(block.fParam2), 0) << index;
        EXPECT_EQ(Value(block.fParam3), 0) << index;
        EXPECT_EQ(Value(block.fParam4), 0) << index;
        EXPECT_EQ(Value(block.fHandle), nullptr) << index;
        EXPECT_EQ(kztest::PascalText(block.fName), "") << index;
    }
}

TEST_F(PluginList, PackageInfoOfAPlugin) {
    struct Row {
        int32_t index;
        intptr_t code;
        intptr_t data;
        int32_t kind;
        int32_t resourceFile;
        int32_t id;
        const char* name;
    };
    // Entry 2 is the native one and carries everything Add gave it; entry 3 shows what is answered
    // when there is no bundle or entry point.
    const Row rows[] = {
        {2, reinterpret_cast<intptr_t>(PluginEntryPoint), 22, kPluginCodeKindNative, 7, 15001,
         "Module"},
        // An old code resource has no code this host would give.
        {3, 0, 33, kPluginCodeKindOld, -1, 15000, "Last"},
    };
    for (const Row& row : rows) {
        EngineBlock block{};
        block.fParam1 = row.index;
        DispatchExternCall(-169, &block);
        EXPECT_EQ(block.fError, 0) << row.name;
        EXPECT_EQ(Value(block.fParam2), row.code) << row.name;
        EXPECT_EQ(reinterpret_cast<intptr_t>(Value(block.fHandle)), row.data) << row.name;
        EXPECT_EQ(Value(block.fParam3), row.kind) << row.name;
        EXPECT_EQ(Value(block.fParam4), row.resourceFile) << row.name;
        // fParam1 works both ways: it goes in as the index and comes back as the plug-in's id, so
        // a caller loses the index (2 becomes 15001).
        EXPECT_EQ(Value(block.fParam1), row.id) << row.name;
        EXPECT_EQ(kztest::PascalText(block.fName), row.name);
    }
}

// The users and groups of both lists, the designer's first, and the current user.
class UsersAndGroups : public kzaccesstest::AccessTest {
protected:
    void SetUp() override {
        // The calls are not logged (the logger would outlive the test).
        ResetDebugLogger();
        SetDebugLogLevel(0);
        AccessTest::SetUp();
        // The first table is the designer's list, the second the administrator's. Group members
        // are user ids: 3 is the third user of the first list, and -11 is the first user of the
        // second, the id under which Act later finds Remote. Member carries the deleted mark.
        PutTables(kzaccesstest::Table(
                      {{"Designer", "des", ""}, {"Admin", "adm", ""}, {"Member", "mem", "", true}},
                      {{"Writers", {3}}, {"Readers", {}}}),
                  kzaccesstest::Table({{"Remote", "rem", ""}}, {{"Far", {-11}}}));
        ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    }
    // Makes a user the acting one by putting its token into the fake process, then gives up the
    // reference that GetUserToken handed out. A wrong id or password ends only this helper, not
    // the test that called it; the test then fails on the id it reads back.
    void Act(int16_t id, const char* password) {
        VSecurityToken* token = gSecurityManager->GetUserToken(id, kztest::PStr(password), false);
        ASSERT_NE(nullptr, token) << id;
        kzaccesstest::FakeProcesses::Put(&processes.current, token);
        token->Release();
    }
};

// Call 112 answers the users and 145 the groups: fParam1 is the count of the first list, fParam2
// that of the second, and fHandle one array with the second list straight after the first. The
// deleted Member is counted, which makes 3 and 1 for the users.
TEST_F(UsersAndGroups, TheArraysHoldBothListsInOrderAndTheCurrentUserIsTheActingOne) {
    struct Row {
        int32_t selector;
        int32_t first;
        int32_t second;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        // A deleted user keeps its place, so that a position still gives the user's id.
        {112, 3, 1, {"Designer", "Admin", "Member", "Remote"}},
        {145, 2, 1, {"Writers", "Readers", "Far"}},
    };
    for (const Row& row : rows) {
        EngineBlock block{};
        block.fParam1 = block.fParam2 = -5;
        DispatchExternCall(-row.selector, &block);
        EXPECT_EQ(block.fError, 0) << row.selector;
        EXPECT_EQ(Value(block.fParam1), row.first) << row.selector;
        EXPECT_EQ(Value(block.fParam2), row.second) << row.selector;
        ASSERT_NE(Value(block.fHandle), nullptr) << row.selector;
        // The size must match exactly, with no spare entry: four users take 128 bytes and three
        // groups 96. Names relies on this when it walks the array.
        EXPECT_EQ(GetHandleSize(block.fHandle), Size{32} * (row.first + row.second));
        EXPECT_EQ(Names(block.fHandle, row.first + row.second), row.names) << row.selector;
        // The array belongs to the caller once the call returns, so each answer has to be disposed
        // here.
        DisposeHandle(block.fHandle);
    }

    // The current user's id and name: the acting token's.
    struct User {
        int16_t id;
        const char* password;
        const char* name;
    };
    // One user from each list: 2 is a place in the designer's list, and the negative id shows that
    // a user of the other list keeps its sign through call 400.
    for (const User& row : {User{2, "adm", "Admin"}, User{-11, "rem", "Remote"}}) {
        Act(row.id, row.password);
        EngineBlock id{};
        DispatchExternCall(-400, &id);
        EXPECT_EQ(id.fError, 0);
        EXPECT_EQ(Value(id.fParam1), row.id);
        EngineBlock name{};
        kztest::SetPascal(name.fName, "old");
        DispatchExternCall(-403, &name);
        EXPECT_EQ(name.fError, 0);
        EXPECT_EQ(kztest::PascalText(name.fName), row.name);
    }
}

// The library's group functions over the same tables, through the families module loaded by the
// real loader: each list's count, and each group's name by its place in its own list; a place
// outside the list leaves the caller's name as it was.
TEST_F(UsersAndGroups, TheLibraryCountsAndNamesTheGroupsOfEachList) {
    // Runs one row of the families module as a plug-in command. The command gets the address of
    // `call` and leaves its answers there, so the copy returned holds the result, the name and the
    // last error. The preset -999 stays if the command never ran.
    const auto run = [](kzfamilies::Row row, int32_t a, int32_t b) {
        kzfamilies::RowCall call{};
        call.row = row;
        call.args[0] = a;
        call.args[1] = b;
        call.result = -999;
        void* parameters[] = {&call, nullptr};
        CallPluginCommand(kzfamilies::kRowRoutine, parameters, 0, nullptr, false);
        return call;
    };
    // The same index means a different group in each list: 1 is Writers for the designer's and Far
    // for the administrator's. Index 3 is past two groups, 2 is past one, and 0 is below the first
    // place; those rows expect "kept" and still no error.
    const struct {
        int32_t index;
        PA_UserKind kind;
        const char* name;
    } rows[] = {{1, eUK_CreatedByDesigner, "Writers"},   {2, eUK_CreatedByDesigner, "Readers"},
                {1, eUK_CreatedByAdministrator, "Far"},  {3, eUK_CreatedByDesigner, "kept"},
                {2, eUK_CreatedByAdministrator, "kept"}, {0, eUK_CreatedByDesigner, "kept"}};
    // The first round leaves what the host keeps from a module's first command on; that much is
    // allowed for, and a second round must add nothing to it.
    const size_t beforeFirst = kzplat::ArenaBytesInUse();
    for (int round = 0; round < 2; ++round) {
        // Raises the fixture's starting count by what the first round left behind. If that round
        // leaves 500 bytes, the base rises by 500, and the fixture's own check then fails on any
        // byte the second round adds.
        if (round == 1) startBytes += kzplat::ArenaBytesInUse() - beforeFirst;
        // Declared inside the loop, so the module is unloaded at the end of each round, before the
        // bytes of the first round are measured.
        kztest::PluginFolderFixture plugins("kzgroups", KZ_API_FAMILIES_PLUGIN_BUNDLE,
                                            "ApiFamiliesPlugin");
        ASSERT_EQ(1, plugins.Loaded());
        // The count takes the list's kind as its first argument and ignores the second here; the
        // name call below takes the index first and the kind second.
        EXPECT_EQ(run(kzfamilies::kCountUserGroups, eUK_CreatedByDesigner, 0).result, 2);
        EXPECT_EQ(run(kzfamilies::kCountUserGroups, eUK_CreatedByAdministrator, 0).result, 1);
        for (const auto& row : rows) {
            const kzfamilies::RowCall got = run(kzfamilies::kGetIndGroupName, row.index, row.kind);
            EXPECT_STREQ(got.out, row.name) << row.index << " " << row.kind;
            EXPECT_EQ(got.lastError, 0) << row.index << " " << row.kind;
        }
    }
}

// Through the newer block the host writes the arrays into the variable fHandle points to, as
// kind 34 (element 0 empty, then the names as Unistrings the host made); the older answer's
// names handle is freed and fHandle stays the caller's. Clearing the variable (410) frees the
// Unistrings and the elements handle.
TEST_F(UsersAndGroups, ThroughTheNewerBlockTheArraysAreUnistringVariables) {
    // The names cross into UTF-16 through the international manager.
    int16_t resources = -1;
    // A failed assertion inside the helper would end only the helper. The wrapper stops the test
    // as well, before any name is converted without a manager.
    ASSERT_NO_FATAL_FAILURE(OpenResourcesWithIntlManager(&resources));
    struct Row {
        int32_t selector;
        int32_t first;
        int32_t second;
        std::vector<std::u16string> names;
    };
    const Row rows[] = {
        {112, 3, 1, {u"Designer", u"Admin", u"Member", u"Remote"}},
        {145, 2, 1, {u"Writers", u"Readers", u"Far"}},
    };
    for (const Row& row : rows) {
        // Counted anew for each row, so the later checks see only the strings this answer made.
        const int32_t live = newerhost::LiveUnistringCount();
        auto block = std::make_unique<UnicodeEngineBlock>();
        std::memset(block.get(), 0, sizeof *block);
        PA_Variable result;
        std::memset(&result, 0, sizeof result);
        // The field is typed as a handle but carries the plain address of the caller's variable,
        // which therefore has to outlive the call. The check further down makes sure the host did
        // not put a handle of its own in its place.
        block->fBlock.fHandle = reinterpret_cast<PA_Handle>(&result);
        DispatchUnicodeExternCall(-row.selector, block.get());
        EXPECT_EQ(+block->fBlock.fError, 0) << row.selector;
        EXPECT_EQ(Value(block->fBlock.fParam1), row.first) << row.selector;
        EXPECT_EQ(Value(block->fBlock.fParam2), row.second) << row.selector;
        EXPECT_EQ(Value(block->fBlock.fHandle), reinterpret_cast<PA_Handle>(&result));
        ASSERT_EQ(+result.fType, eVK_ArrayUnistring) << row.selector;
        const int32_t count = result.uValue.fArray.fNbElements;
        ASSERT_EQ(count, row.first + row.second) << row.selector;
        // Asks whether the array's data is a live handle before anything reads through it. The
        // same question is put again after the variable is cleared.
        Handle data = LiveHandleOf(result.uValue.fArray.fData);
        ASSERT_NE(data, nullptr);
        // One element more than fNbElements says, because element 0 is there but is not counted:
        // five for the users, four for the groups.
        EXPECT_EQ(GetHandleSize(data), Size{count + 1} * Size{sizeof(PA_Unistring)});
        std::vector<std::u16string> names;
        // Runs up to and including count, since the names are in elements 1 to count.
        for (int32_t i = 0; i <= count; ++i) {
            PA_Unistring element;
            // Each element is copied out of the handle's bytes, so the loop needs neither a typed
            // pointer into the block nor any given alignment.
            std::memcpy(&element, *data + i * sizeof element, sizeof element);
            int32_t length = 0;
            const PA_Unichar* units = newerhost::UnistringUnits(element, &length);
            // Element 0 must have no units at all, not merely an empty string; skipping it keeps
            // the list in step with the row's names.
            if (i == 0) {
                EXPECT_EQ(units, nullptr);
                continue;
            }
            ASSERT_NE(units, nullptr) << i;
            // Built from the length the host reports and not by looking for a terminating zero, so
            // a wrong length shows up as a wrong name.
            names.emplace_back(reinterpret_cast<const char16_t*>(units), size_t(length));
        }
        EXPECT_EQ(names, row.names) << row.selector;
        // Exactly one string was made for each name and none for element 0: four more for the
        // users, three more for the groups.
        EXPECT_EQ(newerhost::LiveUnistringCount(), live + count);

        auto clear = std::make_unique<UnicodeEngineBlock>();
        std::memset(clear.get(), 0, sizeof *clear);
        // Unlike the array calls, 410 takes the variable's address in fParam1.
        clear->fBlock.fParam1 = reinterpret_cast<intptr_t>(&result);
        DispatchUnicodeExternCall(-410, clear.get());
        EXPECT_EQ(+clear->fBlock.fError, 0);
        EXPECT_EQ(newerhost::LiveUnistringCount(), live);
        // The old handle's value is only looked up here, not followed, as its block should be gone
        // by now.
        EXPECT_EQ(LiveHandleOf(reinterpret_cast<PA_Handle>(data)), nullptr);
    }
    // Every block the crossing made is freed: the fixture counts the arena's bytes.
    DisposeIntlManagerRoot();
    // Closed after the manager that was set up together with this file, not before it.
    CloseResFile(resources);
}

// Without a security manager the arrays are empty handles and there is no current user.
TEST(UsersAndGroupsWithoutAStructure, EmptyArraysAndNoUser) {
    // A manager left over from another test would fill the arrays, and the checks below would fail
    // for the wrong reason.
    ASSERT_EQ(gSecurityManager, nullptr);
    for (int32_t selector : {112, 145}) {
        EngineBlock block{};
        DispatchExternCall(-selector, &block);
        EXPECT_EQ(block.fError, 0);
        EXPECT_EQ(Value(block.fParam1), 0);
        EXPECT_EQ(Value(block.fParam2), 0);
        // Empty still means a real handle of size 0, not null, so a caller may dispose it the same
        // way whatever the counts are.
        ASSERT_NE(Value(block.fHandle), nullptr);
        EXPECT_EQ(GetHandleSize(block.fHandle), 0);
        DisposeHandle(block.fHandle);
    }
    EngineBlock id{};
    DispatchExternCall(-400, &id);
    // No user is -1 and not the 0 a cleared block already holds, so this shows that the call wrote
    // its answer. The name is preset to "old" below for the same reason.
    EXPECT_EQ(Value(id.fParam1), -1);
    EngineBlock name{};
    kztest::SetPascal(name.fName, "old");
    DispatchExternCall(-403, &name);
    EXPECT_EQ(kztest::PascalText(name.fName), "");
}

// Call 121 takes top, left, bottom and right, in the order of a Rect's fields, and stores them in
// the current process's record. With no current process it must do nothing and report no error.
TEST(Thermometer, TheRectangleIsTheCurrentProcesssOwn) {
    taskuser process;
    taskuser* const saved = gCurrentProcessRecord;
    for (bool current : {true, false}) {
        // Set afresh in each round: otherwise the second one, without a current process, would
        // find the 40 and 10 of the first and could not tell an untouched rectangle from a written
        // one.
        process.progressLastRect = Rect{1, 2, 3, 4};
        gCurrentProcessRecord = current ? &process : nullptr;
        EngineBlock block{};
        block.fParam1 = 40;  // top
        block.fParam2 = 10;  // left
        block.fParam3 = 140; // bottom
        block.fParam4 = 310; // right
        DispatchExternCall(-121, &block);
        EXPECT_EQ(block.fError, 0);
        const Rect expected = current ? Rect{40, 10, 140, 310} : Rect{1, 2, 3, 4};
        EXPECT_EQ(process.progressLastRect.top, expected.top) << current;
        EXPECT_EQ(process.progressLastRect.left, expected.left) << current;
        EXPECT_EQ(process.progressLastRect.bottom, expected.bottom) << current;
        EXPECT_EQ(process.progressLastRect.right, expected.right) << current;
    }
    // The record put there in the first round is a local of this test, so the global must not keep
    // pointing at it.
    gCurrentProcessRecord = saved;
}

// A database of two tables, the second deleted (no descriptor).
class TableCheck : public ::testing::Test {
protected:
    void SetUp() override {
        kzstoragetest::GiveTables(fDb, {kzaccesstest::MakeDescriptor({}, 0, 1), nullptr});
        SetOpenDataFile(&fDb);
    }
    // The data file is taken away from the host before its tables are disposed. The other two
    // globals are reset here for the test that sets them, whose process record is a local and is
    // already gone.
    void TearDown() override {
        SetOpenDataFile(nullptr);
        kzstoragetest::DisposeTables(fDb);
        gCurrentProcessRecord = nullptr;
        gLockWaitCount = 0;
    }
    DataFileContext fDb;
};

// Only table 1 and -1 pass. Table 2 has a number but no descriptor, 3 is the first number past the
// end, and 0 and -2 lie on either side of the one negative value that is allowed.
TEST_F(TableCheck, ATableNumberOrMinusOne) {
    struct Row {
        int16_t table;
        int16_t error;
    };
    for (const Row& row : {Row{-1, 0}, Row{1, 0}, Row{2, 4001}, Row{3, 4001}, Row{0, 4001},
                           Row{-2, 4001}, Row{32000, 4001}}) {
        EngineBlock block{};
        block.fTable = row.table;
        DispatchExternCall(-146, &block);
        EXPECT_EQ(block.fError, row.error) << row.table;
    }
}

// The first process waiting for a record lock does not check.
TEST_F(TableCheck, NotWhileTheFirstProcessWaitsForALock) {
    taskuser first;
    first.processNumber = 1;
    first.free = 0;
    struct Row {
        int16_t process;
        int16_t lockWaits;
        int16_t error;
    };
    // Table 3 does not exist, so an error of 0 can only mean that the check was skipped. It takes
    // both conditions: process 1 without a waiting lock and process 2 with one still get 4001.
    for (const Row& row : {Row{1, 1, 0}, Row{1, 0, 4001}, Row{2, 1, 4001}}) {
        first.processNumber = row.process;
        gCurrentProcessRecord = &first;
        gLockWaitCount = row.lockWaits;
        EngineBlock block{};
        block.fTable = 3;
        DispatchExternCall(-146, &block);
        EXPECT_EQ(block.fError, row.error) << row.process << " " << row.lockWaits;
    }
}

// The tool bar of a test: a window adopted as the tool bar (this program makes none).
class ToolBar : public ::testing::Test {
protected:
    // Puts aside whatever tool bar the program has, so each test starts with none; TearDown puts
    // it back.
    void SetUp() override {
        fSaved = gToolBar;
        gToolBar = nullptr;
    }
    void TearDown() override {
        // Also cleans up after a test that stopped halfway. The window is closed first, through
        // the object that adopted it, and only then is the object deleted.
        if (gToolBar) {
            gToolBar->CloseWindow();
            delete gToolBar;
        }
        gToolBar = fSaved;
    }
    // The bounds go from 40 to 70, so the window is 30 high. A behind value of -1 puts the new
    // window in front of the others.
    static WindowRef NewWindow(bool visible) {
        const Rect bounds{40, 0, 70, 400};
        return NewCWindow(nullptr, &bounds, kztest::PStr("tools"), visible, 0,
                          reinterpret_cast<WindowRef>(-1), false, 0);
    }
    ToolBarKz* fSaved = nullptr;
};

TEST_F(ToolBar, InfoAnswersWhetherItIsShownAndItsHeight) {
    struct Row {
        bool toolBar;
        bool window;
        bool visible;
        int16_t kind;
        int32_t shown;
        int32_t height;
    };
    // The rows go from no tool bar, through one without a window, to a shown and a hidden window.
    // The shown one, of kind 2, answers its 30 of height; the hidden one, of kind 0, answers 55
    // although its bounds are the same. The -1 of the second row serves only as a label, as no
    // window is adopted.
    for (const Row& row : {Row{false, false, false, 0, 0, 0}, Row{true, false, false, -1, 0, 0},
                           Row{true, true, true, 2, 1, 30}, Row{true, true, false, 0, 0, 55}}) {
        // Each row builds its own tool bar, so the one of the row before is closed and deleted
        // first.
        if (gToolBar) {
            gToolBar->CloseWindow();
            delete gToolBar;
            gToolBar = nullptr;
        }
        if (row.toolBar) gToolBar = new ToolBarKz;
        if (row.window) gToolBar->AdoptWindow(NewWindow(row.visible), row.kind);
        EngineBlock block{};
        block.fParam1 = block.fParam2 = 7;
        DispatchExternCall(-178, &block);
        EXPECT_EQ(block.fError, 0);
        EXPECT_EQ(Value(block.fParam1), row.shown) << row.kind;
        EXPECT_EQ(Value(block.fParam2), row.height) << row.kind;
    }
}

// The window starts hidden. Request 1 shows it; the first 2 takes it away and closes it; the
// second 2 finds no window and brings none back; 0 then leaves things as they are. Each row
// depends on the state the one before it left.
TEST_F(ToolBar, ShowHideAndToggle) {
    gToolBar = new ToolBarKz;
    WindowRef window = NewWindow(false);
    gToolBar->AdoptWindow(window, 2);
    struct Row {
        int32_t request;
        bool shownAfter;
        bool windowKept;
    };
    // Shown, shown again, toggled away (the window closes), toggled with none to show.
    for (const Row& row :
         {Row{1, true, true}, Row{2, false, false}, Row{2, false, false}, Row{0, false, false}}) {
        EngineBlock block{};
        block.fParam1 = row.request;
        DispatchExternCall(-179, &block);
        EXPECT_EQ(block.fError, 0) << row.request;
        // Only the pointer's value is tested, as the window behind it may already be closed. This
        // tells a closed window from a merely hidden one, which call 178 alone would not.
        EXPECT_EQ(IsValidWindowPtr(window) != 0, row.windowKept) << row.request;
        EngineBlock info{};
        DispatchExternCall(-178, &info);
        EXPECT_EQ(Value(info.fParam1), row.shownAfter ? 1 : 0) << row.request;
    }
    // Without a tool bar nothing happens.
    delete gToolBar;
    // Set to null so that both the host and TearDown see no tool bar. No CloseWindow is needed
    // before the delete above, because the toggle has already closed the window.
    gToolBar = nullptr;
    EngineBlock block{};
    block.fParam1 = 1;
    DispatchExternCall(-179, &block);
    EXPECT_EQ(block.fError, 0);
}

// Project methods by name and by 'CCKz' id: a list of three methods.
class ProjectMethods : public ::testing::Test {
protected:
    void SetUp() override {
        // Each method's record takes 44 bytes; the handle is cleared, so whatever Put does not
        // write stays zero.
        fList = NewHandleClear(44 * 3);
        Put(0, "Alpha", 1001);
        Put(1, "Beta", 1002);
        Put(2, std::string(40, 'L'), 1003);
        SetProjectMethodList(fList, 3);
    }
    void TearDown() override {
        // The host lets go of the list before its handle is disposed.
        SetProjectMethodList(nullptr, 0);
        DisposeHandle(fList);
    }
    // A record has the name's length in byte 0, up to 31 characters from byte 1, and the id in
    // bytes 32 and 33, high byte first: 1002 is stored as 03 EA. The length is not cut, so the
    // 40-letter name has 40 in byte 0 but only 31 letters behind it; the host has to limit it when
    // it reads.
    void Put(int i, const std::string& name, int16_t id) {
        uint8_t* r = reinterpret_cast<uint8_t*>(*fList) + 44 * i;
        r[0] = static_cast<uint8_t>(name.size());
        std::memcpy(r + 1, name.data(), std::min<size_t>(name.size(), 31));
        r[32] = static_cast<uint8_t>(id >> 8);
        r[33] = static_cast<uint8_t>(id);
    }
    Handle fList = nullptr;
};

// Call 508 gives a name's id, 117 its 1-based place in the list, and 509 the name of an id.
// Unknown and empty names give 0 and unknown ids an empty name, none of them with an error. The
// overlong method is found, and named, by its first 31 letters.
TEST_F(ProjectMethods, TheIdOfANameAndTheNameOfAnId) {
    struct ByName {
        std::string name;
        int32_t id;
        int32_t number;
    };
    for (const ByName& row :
         {ByName{"Beta", 1002, 2}, ByName{"Alpha", 1001, 1}, ByName{std::string(31, 'L'), 1003, 3},
          ByName{"Gamma", 0, 0}, ByName{"", 0, 0}}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.name);
        // Not 0, so that the 0 of an unknown name is seen to come from the call.
        block.fParam1 = -1;
        DispatchExternCall(-508, &block);
        EXPECT_EQ(block.fError, 0) << row.name;
        EXPECT_EQ(Value(block.fParam1), row.id) << row.name;
        // 117 answers the method's number, the one 118 runs.
        EngineBlock number{};
        kztest::SetPascal(number.fName, row.name);
        DispatchExternCall(-117, &number);
        EXPECT_EQ(Value(number.fParam1), row.number) << row.name;
    }
    struct ById {
        int16_t id;
        std::string name;
    };
    for (const ById& row :
         {ById{1002, "Beta"}, ById{1003, std::string(31, 'L')}, ById{7, ""}, ById{0, ""}}) {
        EngineBlock block{};
        block.fShort = row.id;
        kztest::SetPascal(block.fString, "old");
        DispatchExternCall(-509, &block);
        EXPECT_EQ(block.fError, 0) << row.id;
        EXPECT_EQ(kztest::PascalText(block.fString), row.name) << row.id;
    }
}

// The form requests as the form runtime receives them.
class RecordingForms final : public IPluginFormServices {
public:
    // Each request is kept as one line of text, so a test can compare what was called, with which
    // arguments and how often, in a single check.
    void GotoArea(const uint8_t* name, bool byVariable) override {
        calls.push_back("goto " + kztest::PascalText(name) + (byVariable ? " by variable" : ""));
    }
    void RedrawNamedObjects(const uint8_t* name) override {
        calls.push_back("redraw " + kztest::PascalText(name));
    }
    void RedrawFieldObjects(int16_t table, int16_t field) override {
        calls.push_back("redraw " + std::to_string(table) + "/" + std::to_string(field));
    }
    bool IsPrintingPort() override { return printing; }
    std::vector<std::string> calls;
    bool printing = false;
};

TEST(FormRequests, ReachTheFormRuntimeWithTheirNamesCut) {
    struct Row {
        int32_t selector;
        std::string name;
        int32_t param1;
        int16_t table, field;
        std::string call;
    };
    // For 306 a nonzero fParam1 means that the name is a variable's. Names of 40 and 200
    // characters both arrive with 31. Call 512 goes by fTable and fField and sends no name.
    const Row rows[] = {
        {306, "Area1", 0, 0, 0, "goto Area1"},
        {306, "vArea", 1, 0, 0, "goto vArea by variable"},
        {306, std::string(40, 'a'), 0, 0, 0, "goto " + std::string(31, 'a')},
        {511, "bOK", 0, 0, 0, "redraw bOK"},
        {511, std::string(200, 'b'), 0, 0, 0, "redraw " + std::string(31, 'b')},
        {512, "", 0, 2, 3, "redraw 2/3"},
    };
    RecordingForms forms;
    SetPluginFormServices(&forms);
    for (const Row& row : rows) {
        forms.calls.clear();
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.name);
        block.fParam1 = row.param1;
        block.fTable = row.table;
        block.fField = row.field;
        DispatchExternCall(-row.selector, &block);
        EXPECT_EQ(block.fError, 0) << row.call;
        // Compares the whole list, so a request that reached the runtime twice, or through a
        // second method as well, fails too.
        EXPECT_EQ(forms.calls, std::vector<std::string>{row.call});
    }
    for (bool printing : {false, true}) {
        forms.printing = printing;
        EngineBlock block{};
        // Neither of the two possible answers, so both the 1 and the 0 must be written by the
        // call.
        block.fParam1 = 7;
        DispatchExternCall(-550, &block);
        EXPECT_EQ(Value(block.fParam1), printing ? 1 : 0);
    }
    // Must come before `forms` goes out of scope, as the host was given only its address.
    SetPluginFormServices(nullptr);
    // Without a form runtime nothing is done and nothing prints.
    EngineBlock block{};
    block.fParam1 = 7;
    DispatchExternCall(-550, &block);
    EXPECT_EQ(Value(block.fParam1), 0);
    kztest::SetPascal(block.fName, "Area1");
    DispatchExternCall(-306, &block);
    EXPECT_EQ(block.fError, 0);
}

class PostedMessages : public kztest::ShellTest {};

// The message goes into the queue of the process that fParam1 names; an address that names no
// live event is refused and never followed.
TEST_F(PostedMessages, OnlyALiveEventReachesALiveProcess) {
    bool stop = false;
    // The process yields on each pass and ends once `stop` is true. It captures that local by
    // reference, so it has to be ended before the test returns.
    const int16_t n = kztest::StartScriptedProcess("receiver", [&] {
        YieldNow();
        return !stop;
    });
    ASSERT_GT(n, 0);
    const int16_t slot = LiveProcessSlot(n);
    ASSERT_GT(slot, 0);
    // The test's passes do not mark a process alive as the application's scheduler does.
    GetSchedulerSlot(slot)->alive = 1;
    EventRecord record{};
    record.what = 20;
    record.message = 0xABC;
    auto* message = new VKzEvent(record);
    // Made and released at once, to get an address that was an event's but no longer is. Only the
    // address is kept for the table below.
    auto* gone = new VKzEvent(record);
    void* goneAddress = gone;
    gone->Release();
    struct Row {
        const char* what;
        void* address;
        int32_t process;
        int16_t error;
        bool queued;
    };
    // The forged address points at readable memory that holds an EventRecord and not a VKzEvent,
    // so only a check against the known events can refuse it. A live event sent to process 999 is
    // no error; it is simply not queued. The delivered row comes last, so the queue is still empty
    // for the others.
    const Row rows[] = {
        {"a stale address", goneAddress, n, -1, false},
        {"a forged address", &record, n, -1, false},
        {"no process", message, 999, 0, false},
        {"the process", message, n, 0, true},
    };
    for (const Row& row : rows) {
        EngineBlock block{};
        block.fHandle = reinterpret_cast<PA_Handle>(row.address);
        block.fParam1 = row.process;
        DispatchExternCall(-560, &block);
        EXPECT_EQ(block.fError, row.error) << row.what;
        // The mask lets every kind of event through, so one that was queued by mistake would be
        // found as well. In the first three rows nothing is found, and the Release below is called
        // with null.
        VKzEvent* queued = FindProcessEvent(slot, kKzEveryEventMask, true);
        EXPECT_EQ(queued, row.queued ? message : nullptr) << row.what;
        VKzEvent::Release(queued);
    }
    // The reference the test has held since it made the event, separate from the one released in
    // the loop.
    VKzEvent::Release(message);
    GetSchedulerSlot(slot)->alive = 0;
    stop = true;
    kztest::EndAllScriptedProcesses();
}

// The plug-ins' PA_Event (pointer-sized message and time) crosses field by field into the
// posted event and back out of the wait: no field lands in another's place.
TEST_F(PostedMessages, APluginsEventIsPostedAndAwaitedFieldByField) {
    PA_Event sent;
    // The two events are filled with different patterns, 0x5A here and 0xA5 in the receiver, so a
    // field that was never carried over cannot match by chance. The values set below all differ,
    // so two swapped fields would show.
    std::memset(&sent, 0x5A, sizeof sent);
    sent.fWhat = 15;
    sent.fMessage = 0x11223344;
    sent.fWhen = 0x01020304;
    sent.fWhereV = -7;
    sent.fWhereH = 300;
    sent.fModifiers = 0x0900;
    // What the waiting process shares with the test, by one pointer: the process body's copy of
    // a larger capture would stay with a fiber that is ended without unwinding.
    struct Waiter {
        PA_Event received;
        int16_t waited = -1;
        bool posted = false;
        bool stop = false;
    } waiter;
    std::memset(&waiter.received, 0xA5, sizeof waiter.received);
    // Waits once only: not before `posted` is set, so that the event is already in the queue, and
    // not again once `waited` holds a result. On its other passes the process just yields.
    const int16_t n = kztest::StartScriptedProcess("waiter", [w = &waiter] {
        if (w->posted && w->waited < 0) {
            EngineBlock block{};
            block.fHandle = reinterpret_cast<PA_Handle>(&w->received);
            block.fParam1 = kKzEveryEventMask;
            block.fParam2 = 3;
            DispatchExternCall(-361, &block);
            // Stored last, after the event has been written to `received`, because the test takes
            // a value of 0 or more as the sign that it may read the event.
            w->waited = static_cast<int16_t>(block.fParam4);
        }
        YieldNow();
        return !w->stop;
    });
    ASSERT_GT(n, 0);
    const int16_t slot = LiveProcessSlot(n);
    GetSchedulerSlot(slot)->alive = 1;

    EngineBlock post{};
    post.fHandle = reinterpret_cast<PA_Handle>(&sent);
    post.fParam1 = n;
    // Call 165 takes the plug-in's own PA_Event in fHandle, where 560 takes the address of a
    // VKzEvent; both name the process in fParam1.
    DispatchExternCall(-165, &post);
    EXPECT_EQ(+post.fError, 0);
    waiter.posted = true;
    // The process gets its turns only while passes run, so the test has to drive them until the
    // wait has returned.
    kztest::RunPassesUntil([&] { return waiter.waited >= 0; });

    const PA_Event& received = waiter.received;
    EXPECT_EQ(waiter.waited, 257);
    EXPECT_EQ(+received.fWhat, 15);
    EXPECT_EQ(Value(received.fMessage), intptr_t{0x11223344});
    EXPECT_EQ(Value(received.fWhen), intptr_t{0x01020304});
    EXPECT_EQ(+received.fWhereV, -7);
    EXPECT_EQ(+received.fWhereH, 300);
    EXPECT_EQ(+received.fModifiers, 0x0900);
    GetSchedulerSlot(slot)->alive = 0;
    // `waiter` is a local that the process reaches through its pointer, so the process is told to
    // stop and is ended before this function returns.
    waiter.stop = true;
    kztest::EndAllScriptedProcesses();
}

} // namespace
