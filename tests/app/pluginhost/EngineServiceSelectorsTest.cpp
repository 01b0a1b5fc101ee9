// The engine services answered in the dispatcher, through the dispatcher: processes and their
// windows and events, the quit, the database's selections and flags, the language's methods,
// commands and variables, reals converted in a handle.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "RecordTestSupport.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "language/Tokenizer.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/StructureEditing.h"
#include "storage/Tables.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/ExtendedReals.h"

namespace {

// EXPECT_EQ binds its arguments by reference, so this hands it a copy in place of the block's own
// field. The unary plus on the small fields does the same and also promotes to int, so that an
// fManyToOne of 9 is printed as a number and not as a character.
template <typename T> T Value(T v) {
    return v;
}

// Two application event kinds that concern no window.
constexpr EventKind kKindA = 12;
// The masks further down are built as 1 << kind, so the two kinds must differ and stay small
// enough for a 32-bit shift: 12 gives 0x1000 and 13 gives 0x2000.
constexpr EventKind kKindB = 13;

TEST(EngineServices, ConstantAnswers) {
    const int16_t savedResource = gCurrentPluginResourceId;
    // A number set just for this test, so that the answer to selector 23 can only have been read
    // from the global. It is put back at the end because other tests share the global.
    gCurrentPluginResourceId = 15077;
    struct Row {
        int32_t selector;
        int32_t param1;
    };
    // The plug-in resource id, no backup, no event-call process.
    for (const Row& row : {Row{23, 15077}, Row{149, 0}, Row{567, 0}}) {
        EngineBlock block{};
        // No row expects -9, so a selector that leaves the parameter alone fails here.
        block.fParam1 = -9;
        // Selectors reach the dispatcher negated: the row for 23 calls with -23.
        DispatchExternCall(-row.selector, &block);
        EXPECT_EQ(+block.fError, 0) << row.selector;
        EXPECT_EQ(Value(block.fParam1), row.param1) << row.selector;
    }
    gCurrentPluginResourceId = savedResource;
}

TEST(EngineServices, TheMessagesSwitchOfTheCurrentProcess) {
    taskuser process;
    taskuser* const saved = gCurrentProcessRecord;
    // The record is a local variable, so the global must point away from it again before the test
    // returns.
    gCurrentProcessRecord = &process;
    struct Row {
        int32_t param1;
        uint8_t hidden;
    };
    // Zero hides the messages and any other value shows them, -5 as well as 1. The second 0 comes
    // after a 1, which shows that the flag goes back and is not merely left at its first state.
    for (const Row& row : {Row{0, 1}, Row{1, 0}, Row{0, 1}, Row{-5, 0}}) {
        EngineBlock block{};
        block.fParam1 = row.param1;
        DispatchExternCall(-57, &block);
        EXPECT_EQ(+block.fError, 0);
        EXPECT_EQ(process.hideMessages, row.hidden) << row.param1;
    }
    // With no current process there is no record to write to, and the call must still answer 0.
    gCurrentProcessRecord = nullptr;
    EngineBlock block{};
    DispatchExternCall(-57, &block);
    EXPECT_EQ(+block.fError, 0);
    gCurrentProcessRecord = saved;
}

// The quit is asked for; it runs once the call has returned, from the main loop.
TEST(EngineServices, TheQuitIsFinalAndRunsAfterTheCall) {
    // Each of the three flags starts opposite to what is expected afterwards: finalQuit and
    // quitRequested go from false to true, and restartRequested from true to false, so a call that
    // did nothing would fail all three checks.
    AppState().finalQuit = false;
    AppState().restartRequested = true;
    AppState().quitRequested = false;
    EngineBlock block{};
    DispatchExternCall(-136, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_TRUE(AppState().quitRequested);
    EXPECT_TRUE(AppState().finalQuit);
    EXPECT_FALSE(AppState().restartRequested);
    // The request alone is recorded; a quit begun inside the call would already show here.
    EXPECT_FALSE(AppState().quitInProgress);
    // The request is withdrawn, or a main loop run by a later test would find it pending.
    AppState().finalQuit = false;
    AppState().quitRequested = false;
}

TEST(EngineServices, TheCurrentPortWhenNoWindowIsGiven) {
    GrafPtr port = nullptr;
    GetPort(&port);
    EngineBlock none{};
    DispatchExternCall(-161, &none);
    EXPECT_EQ(+none.fError, 0);
    EXPECT_EQ(reinterpret_cast<GrafPtr>(Value(none.fHandle)), port);
    EngineBlock given{};
    // 0x40 is not an address that can be read, so the check passes only if a window that is given
    // comes back as it is, without being looked into.
    given.fHandle = reinterpret_cast<PA_Handle>(uintptr_t{0x40});
    DispatchExternCall(-161, &given);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Value(given.fHandle)), 0x40u);
}

// Doubles become 10-byte reals and back, in the caller's own handle.
TEST(EngineServices, RealsConvertInTheirHandle) {
    // A 10-byte real has a wider mantissa and exponent than a double, so every double survives the
    // trip without rounding. That is why the checks below compare exactly, even for 1e300.
    const double values[] = {1.5, -2.25, 1e300};
    Handle h = NewHandle(sizeof values);
    std::memcpy(*h, values, sizeof values);
    EngineBlock toExtended{};
    toExtended.fHandle = h;
    // The block carries no count, so the number of reals has to come from the handle's size: 24
    // bytes / 8 = 3 doubles, which become 3 * 10 = 30 bytes. On the way back 30 / 10 = 3 gives 24
    // bytes again.
    DispatchExternCall(-156, &toExtended);
    EXPECT_EQ(+toExtended.fError, 0);
    EXPECT_EQ(Value(toExtended.fHandle), h);
    ASSERT_EQ(GetHandleSize(h), 30);
    for (int i = 0; i < 3; ++i) {
        extended80 x;
        // The handle is dereferenced afresh after the call, since growing it from 24 to 30 bytes
        // may have moved its block. The copy into x avoids reading a 10-byte real at an unaligned
        // address.
        std::memcpy(&x, *h + 10 * i, sizeof x);
        EXPECT_EQ(x80tod(&x), values[i]) << i;
    }
    EngineBlock toDoubles{};
    toDoubles.fHandle = h;
    DispatchExternCall(-157, &toDoubles);
    EXPECT_EQ(+toDoubles.fError, 0);
    ASSERT_EQ(GetHandleSize(h), Size{sizeof values});
    EXPECT_EQ(std::memcmp(*h, values, sizeof values), 0);
    // Disposed of here on purpose: the loop below passes the same h again as its stale handle.
    DisposeHandle(h);
    // A null or stale handle converts nothing.
    for (PA_Handle given : {static_cast<PA_Handle>(nullptr), h}) {
        EngineBlock block{};
        block.fHandle = given;
        DispatchExternCall(-156, &block);
        EXPECT_EQ(+block.fError, 0);
    }
}

// A text variable whose handle is live loses it; a forged one frees nothing.
TEST(EngineServices, ClearingAVariableFreesOnlyLiveHandles) {
    // The handle is kept in a local as well, because the variable is expected to lose it and the
    // test must still be able to ask about it afterwards.
    Handle text = NewHandle(5);
    std::memcpy(*text, "hello", 5);
    PA_Variable live{};
    live.fType = 2;
    live.uValue.fText.fSize = 5;
    live.uValue.fText.fHandle = text;
    EngineBlock block{};
    block.fParam1 = reinterpret_cast<intptr_t>(&live);
    DispatchExternCall(-410, &block);
    EXPECT_EQ(+block.fError, 0);
    // A cleared variable has type 5, whether it was a text (2), a text array (18) or a text with a
    // forged handle.
    EXPECT_EQ(live.fType, 5);
    // Called for the error it leaves behind, not for the size: memWZErr says that the handle
    // refers to a block already free.
    GetHandleSize(text);
    EXPECT_EQ(MemError(), memWZErr); // freed

    // A text array: its elements handle and every live text in it.
    Handle first = NewHandle(2);
    // Three entries for an array of two elements, because element 0 exists beside the counted
    // ones. It stays zero here, with a null handle, while element 1 gets the live text and element
    // 2 the forged one.
    Handle elements = NewHandleClear(3 * sizeof(PA_Text));
    PA_Text element{};
    element.fSize = 2;
    element.fHandle = first;
    std::memcpy(*elements + sizeof(PA_Text), &element, sizeof element);
    element.fHandle = reinterpret_cast<PA_Handle>(uintptr_t{0x7777}); // forged
    // The forged element keeps the size of 2 from the live one, so nothing but its handle tells
    // the two apart.
    std::memcpy(*elements + 2 * sizeof(PA_Text), &element, sizeof element);
    PA_Variable array{};
    array.fType = 18;
    // The count leaves out element 0: with 2 here, the entries run from index 0 to index 2, and a
    // loop that stopped at index 1 would miss the last text.
    array.uValue.fArray.fNbElements = 2;
    array.uValue.fArray.fData = elements;
    block.fParam1 = reinterpret_cast<intptr_t>(&array);
    DispatchExternCall(-410, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(array.fType, 5);
    // Both the text inside the array and the handle that held the elements must be gone; the
    // forged element between them must not have stopped the work.
    for (Handle h : {first, elements}) {
        GetHandleSize(h);
        EXPECT_EQ(MemError(), memWZErr);
    }

    PA_Variable forged{};
    forged.fType = 2;
    // The same forgery in a plain text variable: a non-null handle with a believable size. The
    // variable is still cleared, and the address is not treated as a handle.
    forged.uValue.fText.fHandle = reinterpret_cast<PA_Handle>(uintptr_t{0x1234});
    forged.uValue.fText.fSize = 10;
    block.fParam1 = reinterpret_cast<intptr_t>(&forged);
    DispatchExternCall(-410, &block);
    EXPECT_EQ(forged.fType, 5);
    // A null variable is accepted as nothing to clear.
    block.fParam1 = 0;
    DispatchExternCall(-410, &block);
    EXPECT_EQ(+block.fError, 0);
}

TEST(EngineServices, TheStructuresFullPath) {
    kztest::TempFolder folder("structure");
    const FSSpec saved = AppGlobals().structureFileSpec;
    FSSpec spec{};
    // The file is made; the answer is still that it was not there.
    (void)MakeFSSpecFromPath(folder.Colon("Base.KzB"), &spec, true);
    // The first byte of a Pascal string is its length, so a value above 0 shows that the spec was
    // filled in even though the result of the call is ignored.
    ASSERT_GT(spec.name[0], 0);
    struct Row {
        bool open;
        std::string path;
    };
    for (const Row& row : {Row{true, folder.Colon("Base.KzB")}, Row{false, ""}}) {
        // An empty spec stands for no open structure, and the expected path is then the empty
        // string.
        AppGlobals().structureFileSpec = row.open ? spec : FSSpec{};
        EngineBlock block{};
        // Old text in the field makes the empty answer provable: it has to be written over "old",
        // not left out.
        kztest::SetPascal(block.fName, "old");
        DispatchExternCall(-411, &block);
        EXPECT_EQ(+block.fError, 0);
        EXPECT_EQ(kztest::PascalText(block.fName), row.path);
    }
    // The spec names a file in a folder that lasts no longer than this test, so the earlier one
    // goes back.
    AppGlobals().structureFileSpec = saved;
}

// The built-in command names of the application's resources.
TEST(EngineServices, CommandNumbersAndNames) {
    const int16_t resources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GE(resources, 0);
    // The sorted list of command names that start-up builds.
    BuildCommandAndThemeLists();
    // Done here and again at the end, so that no name offset remembered under one set of resources
    // is used under another.
    ForgetCommandNameOffsets();
    struct ByNumber {
        int16_t number;
        const char* name;
    };
    // 0 and -3 name no command. They give an empty name and no error, so a caller has to test the
    // name and not fError.
    for (const ByNumber& row : {ByNumber{8, "Integer Part"}, ByNumber{41, "Show Alert"},
                                ByNumber{0, ""}, ByNumber{-3, ""}}) {
        EngineBlock block{};
        block.fShort = row.number;
        kztest::SetPascal(block.fString, "old");
        DispatchExternCall(-507, &block);
        EXPECT_EQ(+block.fError, 0) << row.number;
        EXPECT_EQ(kztest::PascalText(block.fString), row.name) << row.number;
    }
    struct ByName {
        const char* name;
        int32_t number;
    };
    // "Sinus" shares its first three letters with "Sine" but is no command, so a match on a prefix
    // would show up here. An unknown name answers number 0 with no error; the -1 put in beforehand
    // shows that the 0 was written.
    for (const ByName& row : {ByName{"Field Average", 2}, ByName{"Sine", 17}, ByName{"Sinus", 0}}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.name);
        block.fParam1 = -1;
        DispatchExternCall(-506, &block);
        EXPECT_EQ(+block.fError, 0) << row.name;
        EXPECT_EQ(Value(block.fParam1), row.number) << row.name;
    }
    // The lists built from the resource file are dropped before the file closes.
    ResetCommandLists();
    ForgetCommandNameOffsets();
    CloseResFile(resources);
}

TEST(EngineServices, TheCurrentTableAndTheTablesBeingDeleted) {
    taskuser process;
    process.currentTable = 6;
    taskuser* const saved = gCurrentProcessRecord;
    gCurrentProcessRecord = &process;
    EngineBlock current{};
    DispatchExternCall(-523, &current);
    EXPECT_EQ(+current.fTable, 6);
    gCurrentProcessRecord = nullptr;
    // The block is used again on purpose: it still holds table 6 from the call before, so the 0
    // must have been written by this one.
    DispatchExternCall(-523, &current);
    EXPECT_EQ(+current.fTable, 0);
    gCurrentProcessRecord = saved;

    uint8_t* deleting = StorageProcessServices().RecordLoadTables();
    // Table 3 is the one marked as being deleted, by its bit in the mask the storage services hand
    // out.
    SetBitInMask(deleting, 3, kTableMaskBytes);
    struct Row {
        int16_t table;
        uint8_t notDeleted;
    };
    // The answer is inverted: 0 for a table being deleted and 1 for one that is not. The marked
    // table 3 answers 0 and its neighbour 4 answers 1. The odd numbers -7 and 9000 are not
    // refused; they answer 1 without an error.
    for (const Row& row : {Row{3, 0}, Row{4, 1}, Row{-7, 1}, Row{9000, 1}}) {
        EngineBlock block{};
        block.fTable = row.table;
        DispatchExternCall(-537, &block);
        EXPECT_EQ(+block.fError, 0);
        EXPECT_EQ(+block.fManyToOne, row.notDeleted) << row.table;
    }
    // The marked mask is shared state, so it is reset for the tests that follow.
    ResetDefaultRecordLoadTables();
}

// An open data file of two tables, of two fields and of one, neither field related.
class OpenTables : public ::testing::Test {
protected:
    void SetUp() override {
        Handle one = kzaccesstest::MakeDescriptor(
            {{FieldType::kLongInteger, 0, 0}, {FieldType::kLongInteger, 0, 4}}, 8, 1);
        Handle two = kzaccesstest::MakeDescriptor({{FieldType::kLongInteger, 0, 0}}, 4, 2);
        kzstoragetest::GiveTables(fDb, {one, two});
        ASSERT_TRUE(InitTitleLists(fDb));
        // Made the open file last, once its tables and title lists exist, because the selectors
        // reach the database through this global and not through the block.
        SetOpenDataFile(&fDb);
    }
    void TearDown() override {
        // The reverse of the set-up: the global lets go of the file first, so that nothing can
        // reach tables that are being freed.
        SetOpenDataFile(nullptr);
        DisposeTitleLists(fDb);
        kzstoragetest::DisposeTables(fDb);
    }
    // Google Test builds a new fixture object for each test, so the flags and titles changed by
    // one test do not reach the next.
    DataFileContext fDb;
};

TEST_F(OpenTables, TheChangeFlagsAndTheVirtualStructure) {
    // Cleared by hand so that the checks see the call set both flags, not what building the tables
    // left in them.
    fDb.fDataChanged = false;
    fDb.fDirectoryChanged = false;
    EngineBlock mark{};
    DispatchExternCall(-114, &mark);
    EXPECT_EQ(+mark.fError, 0);
    EXPECT_TRUE(fDb.fDataChanged);
    EXPECT_TRUE(fDb.fDirectoryChanged);

    EngineBlock before{};
    // A value that is not the expected 0, so that the answer has to be written.
    before.fParam1 = 7;
    DispatchExternCall(-301, &before);
    EXPECT_EQ(Value(before.fParam1), 0);
    // The answer follows the title lists: adding one entry for table 1 turns it from 0 to 1, with
    // the tables themselves unchanged.
    Handle entry = NewTitleEntry(TableDescriptorOf(fDb, 1), kztest::PStr("Clients"), -1);
    ASSERT_TRUE(AddTitleEntry(fDb, 0, entry));
    EngineBlock after{};
    DispatchExternCall(-301, &after);
    EXPECT_EQ(Value(after.fParam1), 1);
}

// Table and field numbers are checked before the relations run; a field that relates to
// nothing relates nothing.
TEST_F(OpenTables, RelationsOfASelectionTakeOnlyRealTablesAndFields) {
    struct Row {
        int16_t table, field;
        int16_t oneError, manyError;
    };
    // The file has tables 1 and 2, with two fields and one. Each refused row has a single wrong
    // number: tables 0, 3 and -1 answer 4001, while fields 0 and 3 of table 1 and field 9 of table
    // 2 answer 4003. In the last row both numbers are good, and the two selectors differ: -412
    // answers no error and -413 answers -9951.
    const Row rows[] = {
        {0, 1, 4001, 4001}, {3, 1, 4001, 4001}, {-1, 1, 4001, 4001}, {1, 0, 4003, 4003},
        {1, 3, 4003, 4003}, {2, 9, 4003, 4003}, {1, 1, 0, -9951}, // no relation: nothing related
    };
    for (const Row& row : rows) {
        EngineBlock one{};
        one.fTable = row.table;
        one.fField = row.field;
        // The 9 must be replaced by 0 in every row, the refused ones included.
        one.fManyToOne = 9;
        DispatchExternCall(-412, &one);
        EXPECT_EQ(+one.fError, row.oneError) << row.table << "/" << row.field;
        EXPECT_EQ(+one.fManyToOne, 0) << row.table << "/" << row.field;
        EngineBlock many{};
        many.fTable = row.table;
        many.fField = row.field;
        DispatchExternCall(-413, &many);
        EXPECT_EQ(+many.fError, row.manyError) << row.table << "/" << row.field;
    }
}

// The same missing name gives two different errors: -9977 when the selection is to be used and
// -9946 when it is to be cleared.
TEST(EngineServices, NamedSelectionsThatDoNotExist) {
    EngineBlock use{};
    kztest::SetPascal(use.fName, "nowhere");
    DispatchExternCall(-355, &use);
    EXPECT_EQ(+use.fError, -9977);
    EngineBlock clear{};
    kztest::SetPascal(clear.fName, "nowhere");
    DispatchExternCall(-356, &clear);
    EXPECT_EQ(+clear.fError, -9946);
}

// Two processes of the test's scheduler, marked alive as the application's scheduler marks
// them, and windows registered for them.
class ProcessWindows : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            // A step that returns true is run again and one that returns false ends its process.
            // The steps read fStop through the fixture, so the processes must be ended before the
            // fixture goes away, which TearDown sees to.
            fNumbers[i] = kztest::StartScriptedProcess("p" + std::to_string(i), [this] {
                YieldNow();
                return !fStop;
            });
            ASSERT_GT(fNumbers[i], 0);
            // A process has a number and a slot, and they are not interchangeable: the selectors
            // take the number, while the window table, the scheduler and the event queues take the
            // slot.
            fSlots[i] = LiveProcessSlot(fNumbers[i]);
            ASSERT_GT(fSlots[i], 0);
            GetSchedulerSlot(fSlots[i])->alive = 1;
        }
    }
    void TearDown() override {
        // A test may have closed some of its windows through the dispatcher, so each is checked
        // before it is touched. A window leaves the table before it is disposed of, so that the
        // table does not keep a pointer to it.
        for (WindowRef w : fWindows)
            if (IsValidWindowPtr(w)) {
                UnregisterWindow(w);
                DisposeWindow(w);
            }
        for (int16_t slot : fSlots)
            if (SchedulerSlot* s = GetSchedulerSlot(slot)) s->alive = 0;
        // Set before the processes are ended, so that a step which still gets a turn returns false
        // instead of asking for another.
        fStop = true;
        kztest::EndAllScriptedProcesses();
        ShellTest::TearDown();
    }
    WindowRef NewWindow(int16_t slot) {
        // A Rect is top, left, bottom, right: this window is 100 high and 200 wide.
        const Rect bounds{50, 50, 150, 250};
        // The behind argument of -1 puts the new window in front of all others, so the last one
        // made is the front window. The tests that ask for the front window count on this.
        WindowRef w = NewCWindow(nullptr, &bounds, kztest::PStr("w"), true, 0,
                                 reinterpret_cast<WindowRef>(-1), false, 0);
        RegisterWindow(w, slot, 0, nullptr, 0);
        fWindows.push_back(w);
        return w;
    }
    bool fStop = false;
    int16_t fNumbers[2] = {0, 0};
    int16_t fSlots[2] = {0, 0};
    std::vector<WindowRef> fWindows;
};

TEST_F(ProcessWindows, TheProcessOfAWindowAndAWindowGivenToAnother) {
    WindowRef w = NewWindow(fSlots[0]);
    // A readable address that is not a window: following it would not crash, so the call has to
    // find out by looking the window up.
    int32_t forgedAt = 0;
    const PA_Handle forged = reinterpret_cast<PA_Handle>(&forgedAt);
    struct Row {
        const char* what;
        PA_Handle window;
        int32_t front;
        int32_t process;
        PA_Handle answered;
    };
    // A forged window is no error here: it answers process 0 and comes back unchanged. With no
    // window and fParam2 at 0, the front window is filled in along with its process.
    const Row rows[] = {
        {"the window", reinterpret_cast<PA_Handle>(w), 0, fNumbers[0],
         reinterpret_cast<PA_Handle>(w)},
        {"a forged window", forged, 0, 0, forged},
        {"the front window", nullptr, 0, fNumbers[0], reinterpret_cast<PA_Handle>(w)},
    };
    for (const Row& row : rows) {
        EngineBlock block{};
        block.fHandle = row.window;
        block.fParam2 = row.front;
        DispatchExternCall(-90, &block);
        EXPECT_EQ(+block.fError, 0) << row.what;
        EXPECT_EQ(Value(block.fParam1), row.process) << row.what;
        EXPECT_EQ(Value(block.fHandle), row.answered) << row.what;
    }

    struct Give {
        const char* what;
        PA_Handle window;
        int32_t process;
        int16_t error;
        int16_t owner;
    };
    // The rows build on each other. The first moves the window to the second process, and the two
    // refused ones must leave it there, which is why all three expect fSlots[1].
    const Give gives[] = {
        {"to the second process", reinterpret_cast<PA_Handle>(w), fNumbers[1], 0, fSlots[1]},
        {"to no process", reinterpret_cast<PA_Handle>(w), 999, -1, fSlots[1]},
        {"a forged window", forged, fNumbers[0], -1, fSlots[1]},
    };
    for (const Give& row : gives) {
        EngineBlock block{};
        block.fHandle = row.window;
        block.fParam1 = row.process;
        DispatchExternCall(-92, &block);
        EXPECT_EQ(+block.fError, row.error) << row.what;
        EXPECT_EQ(GetWindowProcess(w), row.owner) << row.what;
    }

    for (const auto& [number, error] : {std::pair<int32_t, int16_t>{fNumbers[0], 0}, {999, -1}}) {
        EngineBlock block{};
        block.fParam1 = number;
        DispatchExternCall(-97, &block);
        EXPECT_EQ(+block.fError, error) << number;
    }
}

// The focusable flag is the window's modal state; the front modal window answers it.
TEST_F(ProcessWindows, FocusableWindowsAndTheFrontModalOne) {
    WindowRef back = NewWindow(fSlots[0]);
    WindowRef front = NewWindow(fSlots[0]);
    ASSERT_EQ(FrontWindow(), front);
    struct Row {
        WindowRef window;
        uint8_t focusable;
        WindowRef asked;
        WindowRef answer;
        uint8_t isFocused;
    };
    // The states add up from row to row. With both windows modal, asking about the back one
    // answers the front one and 0; once the front one is cleared, the back one answers for itself
    // again. With none modal the answer is null, and the flag is 0 although null was also what was
    // asked.
    const Row rows[] = {
        {back, 1, back, back, 1},
        {front, 1, back, front, 0},
        {front, 0, back, back, 1},
        {back, 0, nullptr, nullptr, 0},
    };
    for (const Row& row : rows) {
        EngineBlock set{};
        set.fHandle = reinterpret_cast<PA_Handle>(row.window);
        set.fManyToOne = row.focusable;
        DispatchExternCall(-418, &set);
        EXPECT_EQ(+set.fError, 0);
        EXPECT_EQ(GetWindowModalState(row.window), row.focusable != 0);
        EngineBlock get{};
        get.fHandle = reinterpret_cast<PA_Handle>(row.asked);
        DispatchExternCall(-420, &get);
        EXPECT_EQ(+get.fError, 0);
        EXPECT_EQ(reinterpret_cast<WindowRef>(Value(get.fHandle)), row.answer);
        EXPECT_EQ(+get.fManyToOne, row.isFocused);
    }
    // A forged window is not registered.
    int32_t forgedAt = 0;
    EngineBlock forged{};
    forged.fHandle = reinterpret_cast<PA_Handle>(&forgedAt);
    forged.fManyToOne = 1;
    DispatchExternCall(-418, &forged);
    // Setting the flag must not add a record for a window the table does not know.
    EXPECT_EQ(FindWindowRecord(reinterpret_cast<WindowRef>(&forgedAt), nullptr, false), 0);

    // Selecting brings a window to the front.
    EngineBlock select{};
    select.fHandle = reinterpret_cast<PA_Handle>(back);
    DispatchExternCall(-421, &select);
    EXPECT_EQ(+select.fError, 0);
    EXPECT_EQ(FrontWindow(), back);
}

// Only a window no part of the application holds closes.
TEST_F(ProcessWindows, APluginClosesOnlyAWindowNothingHolds) {
    WindowRef plain = NewWindow(fSlots[0]);
    WindowRef carrying = NewWindow(fSlots[0]);
    int32_t object = 0;
    // Any non-null address will do as the object; what matters is that the window carries one.
    SetWindowAttachedObject(&object, carrying);
    int32_t forgedAt = 0;
    struct Row {
        const char* what;
        WindowRef window;
        int16_t error;
        bool gone;
    };
    const Row rows[] = {
        {"a window that carries an object", carrying, -1, false},
        {"the hidden main window", gHiddenMainWindow, -1, false},
        {"a forged window", reinterpret_cast<WindowRef>(&forgedAt), -1, false},
        {"a plain window", plain, 0, true},
    };
    for (const Row& row : rows) {
        // There may be no hidden main window when the test runs, and a null window is not the case
        // meant by that row.
        if (!row.window) continue;
        EngineBlock block{};
        block.fHandle = reinterpret_cast<PA_Handle>(row.window);
        DispatchExternCall(-380, &block);
        EXPECT_EQ(+block.fError, row.error) << row.what;
        // The forged address never was a window, so whether it is gone is not asked.
        if (row.window != reinterpret_cast<WindowRef>(&forgedAt)) {
            EXPECT_EQ(!IsValidWindowPtr(row.window), row.gone) << row.what;
        }
    }
    // Closing removes the window from the table too, not just from the screen.
    EXPECT_EQ(FindWindowRecord(plain, nullptr, false), 0);
    // Detached while the object still exists, and before TearDown disposes of the window.
    SetWindowAttachedObject(nullptr, carrying);
}

// An event posted to a process (or to the front window's, -2) is taken from within it.
TEST_F(ProcessWindows, EventsPostedAndTaken) {
    // The window belongs to the second process, so that -2 has a receiver other than the one in
    // the first row.
    WindowRef w = NewWindow(fSlots[1]);
    ASSERT_EQ(FrontWindow(), w);
    // The plug-ins' event record, as PA_PostMacEvent passes it.
    PA_Event posted{};
    posted.fWhat = static_cast<int16_t>(kKindA);
    posted.fMessage = 0x51;
    struct Row {
        const char* what;
        int32_t process;
        int16_t error;
        int16_t receiver; // slot, 0: none
    };
    const Row rows[] = {
        {"to the first", fNumbers[0], 0, fSlots[0]},
        {"to the front window's", -2, 0, fSlots[1]},
        {"to no process", 999, -1, 0},
    };
    for (const Row& row : rows) {
        EngineBlock block{};
        // The field carries the plain address of the event record, not a handle to it.
        block.fHandle = reinterpret_cast<PA_Handle>(&posted);
        block.fParam1 = row.process;
        DispatchExternCall(-165, &block);
        EXPECT_EQ(+block.fError, row.error) << row.what;
        for (int16_t slot : fSlots) {
            // With false the event is only looked at and stays queued, so both slots can be
            // checked for who received it.
            VKzEvent* e = FindProcessEvent(slot, kKzEveryEventMask, false);
            EXPECT_EQ(e != nullptr, slot == row.receiver) << row.what << " " << slot;
            VKzEvent::Release(e);
        }
        // Now the event is really taken. Left in the first slot, it would be found there again in
        // the second row, where only the second slot may have one.
        if (row.receiver)
            VKzEvent::Release(FindProcessEvent(row.receiver, kKzEveryEventMask, true));
    }
}

// The running process takes its next event that the mask accepts, into the caller's record.
TEST_F(ProcessWindows, TheRunningProcessTakesItsNextEventOfTheMask) {
    EventRecord posted{};
    posted.what = kKindB;
    posted.message = 0x52;
    struct Taken {
        uint8_t found;
        EventRecord record;
    };
    // The step only collects its results; they are checked after it has finished, back in the
    // test.
    std::vector<Taken> taken;
    bool done = false;
    int turns = 0;
    const int16_t n = kztest::StartScriptedProcess("taker", [&] {
        // The first turn runs while the process is being created.
        if (turns++ == 0) return true;
        SchedulerSlot* slot = GetSchedulerSlot(GetCurrentProcessSlot());
        // The fixture marks its own two processes alive, but this one is started later, so it
        // marks itself and clears the mark before it ends.
        slot->alive = 1;
        // One event of kind 13 is posted. The first mask, 0x1000, does not accept it and must
        // leave it queued. The second, 0x12000, has the bit 0x2000 and takes it, the extra high
        // bit doing no harm. The third has the right bit too but finds nothing, which shows that
        // the event was removed.
        PostMessageToProcess(posted, GetCurrentProcessSlot());
        // A mask without the kind, then one with it, then again: nothing is left.
        for (int32_t mask :
             {int32_t{1 << kKindA}, int32_t{0x10000 | (1 << kKindB)}, int32_t{1 << kKindB}}) {
            Taken t{};
            EngineBlock block{};
            block.fHandle = reinterpret_cast<PA_Handle>(&t.record);
            block.fParam1 = mask;
            DispatchExternCall(-362, &block);
            t.found = block.fManyToOne;
            taken.push_back(t);
        }
        slot->alive = 0;
        done = true;
        return false;
    });
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([&] { return done; });
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].found, 0);
    EXPECT_EQ(taken[1].found, 1);
    EXPECT_EQ(Value(taken[1].record.what), kKindB);
    EXPECT_EQ(Value(taken[1].record.message), 0x52u);
    EXPECT_EQ(taken[2].found, 0);
    // Outside every process nothing is taken.
    EventRecord out{};
    EngineBlock block{};
    block.fHandle = reinterpret_cast<PA_Handle>(&out);
    block.fParam1 = 0xFFFF;
    // Set to 1 beforehand, so that the 0 must be written even when no process is running.
    block.fManyToOne = 1;
    DispatchExternCall(-362, &block);
    EXPECT_EQ(+block.fManyToOne, 0);
}

// A control is tracked only when it is a live one; a press outside it answers part 0.
TEST_F(ProcessWindows, OnlyALiveControlIsTracked) {
    WindowRef w = NewWindow(fSlots[0]);
    const Rect bounds{10, 10, 30, 90};
    // A visible push button with value 0, minimum 0 and maximum 1.
    ControlRef button = NewControl(w, &bounds, kztest::PStr("OK"), true, 0, 0, 1, 0, 0);
    ASSERT_NE(button, nullptr);
    int32_t forgedAt = 0;
    struct Row {
        const char* what;
        intptr_t control;
        int16_t error;
    };
    const Row rows[] = {
        {"a live control, pressed outside", reinterpret_cast<intptr_t>(button), 0},
        {"a forged control", reinterpret_cast<intptr_t>(&forgedAt), -1},
        {"none", 0, -1},
    };
    for (const Row& row : rows) {
        EngineBlock block{};
        block.fParam1 = row.control;
        // The point is packed with v in the high word and h in the low one. The button covers v 10
        // to 30 and h 10 to 90, so 200, 300 lies well outside it.
        block.fParam2 = (200 << 16) | 300; // v 200, h 300
        // Every row must replace the 9 by part 0, the refused ones as well.
        block.fShort = 9;
        DispatchExternCall(-300, &block);
        EXPECT_EQ(+block.fError, row.error) << row.what;
        EXPECT_EQ(+block.fShort, 0) << row.what;
    }
    DisposeControl(button);
}

// The calling process ends, whichever process fParam1 names.
TEST_F(ProcessWindows, KillEndsTheCaller) {
    // What the ending process's step keeps: the step holds one pointer, so that the step's copy
    // on the process's stack, which is never unwound, owns no memory.
    struct Kill {
        bool reached = false;
        bool after = false;
        int32_t named = 0;
    } kill;
    kill.named = fNumbers[0];
    const int16_t n = kztest::StartScriptedProcess("victim", [k = &kill] {
        // The first turn belongs to the creation of the process, so it only notes that it ran; the
        // call is made on the second.
        if (!k->reached) {
            k->reached = true;
            return true;
        }
        EngineBlock block{};
        // Names another living process, to show that the number does not choose who ends.
        block.fParam1 = k->named;
        DispatchExternCall(-86, &block);
        k->after = true; // never reached
        return false;
    });
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([&] {
        // The record may be gone or merely marked free, depending on when it is looked at; either
        // means that the process has ended.
        taskuser* record = GetLiveProcessRecord(n);
        return kill.reached && (!record || record->free);
    });
    EXPECT_TRUE(kill.reached);
    EXPECT_FALSE(kill.after);
    taskuser* record = GetLiveProcessRecord(n);
    EXPECT_TRUE(!record || record->free);
    // The process that was named must have come through unharmed.
    taskuser* other = GetLiveProcessRecord(fNumbers[0]);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->free);
}

// 135 asks the process it names, by its number in the table, to bring its forms' variables up
// to date, and -1 asks every process; other numbers ask nothing.
TEST_F(ProcessWindows, AnUpdateOfVariablesIsAskedOfTheProcessNamed) {
    auto ask = [](intptr_t number) {
        EngineBlock block{};
        block.fParam1 = number;
        DispatchExternCall(-135, &block);
    };
    taskuser* first = GetLiveProcessRecord(fNumbers[0]);
    taskuser* second = GetLiveProcessRecord(fNumbers[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Numbers just outside what is accepted: 0, the value below -1, and one past the last record.
    for (intptr_t forged : {intptr_t{0}, intptr_t{-2}, intptr_t{gProcessRecordCount + 1}})
        ask(forged);
    EXPECT_EQ(first->variablesUpdateRequested, 0);
    EXPECT_EQ(second->variablesUpdateRequested, 0);
    EXPECT_EQ(gUpdateEveryProcessVariables, 0);
    ask(fNumbers[1]);
    EXPECT_EQ(first->variablesUpdateRequested, 0);
    EXPECT_EQ(second->variablesUpdateRequested, 1);
    // The request to every process is a single global mark and not a flag set in each record, so
    // the first process's own flag stays 0.
    ask(-1);
    EXPECT_EQ(gUpdateEveryProcessVariables, kUpdateEveryProcess);
    EXPECT_EQ(first->variablesUpdateRequested, 0);
    // Both requests are still standing, as no process has acted on them, and are withdrawn by
    // hand.
    second->variablesUpdateRequested = 0;
    gUpdateEveryProcessVariables = 0;
}

} // namespace
