#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "access/VSecurityManager.h"
#include "dbfiles/PseudoResources.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/CpuAccounting.h"
#include "storage/StorageErrors.h"

namespace {

// What a test plug-in saw: its tag (kept in its data slot), the selector and the argument.
struct Seen {
    intptr_t tag;
    int32_t selector;
    void* argument;
};

std::vector<Seen> gSeen;
// The answer each tag writes per selector; none written when absent.
std::map<std::pair<intptr_t, int32_t>, intptr_t> gAnswers;
// The API level each tag writes back at init.
std::map<intptr_t, int32_t> gLevels;
PluginInitBlock gLastInit;
// The Unicode callback of the last newer hand-shake (null for an older one).
UnicodeEngineProcPtr gLastUnicodeCallback = nullptr;
// Something the plug-in does while it runs.
void (*gDuring)(int32_t selector) = nullptr;

void TestEntry(int32_t selector, void* argument, intptr_t* data, intptr_t* result) {
    gSeen.push_back({*data, selector, argument});
    if (selector == kPackMsgClientInit || selector == kPackMsgServerInit) {
        auto* init = static_cast<PluginInitBlock*>(argument);
        gLastInit = *init;
        gLastUnicodeCallback = nullptr;
        if (init->fSize == int32_t(sizeof(PluginInitBlockNewer)))
            gLastUnicodeCallback = static_cast<PluginInitBlockNewer*>(argument)->fUnicodeCallback;
        auto level = gLevels.find(*data);
        init->fApiLevel = level == gLevels.end() ? kPA_APILevel : level->second;
    }
    auto answer = gAnswers.find({*data, selector});
    if (answer != gAnswers.end()) *result = answer->second;
    if (gDuring) gDuring(selector);
}

std::vector<intptr_t> TagsOf(int32_t selector) {
    std::vector<intptr_t> tags;
    for (const Seen& s : gSeen)
        if (s.selector == selector) tags.push_back(s.tag);
    return tags;
}

class PluginCalls : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        gAnswers.clear();
        gLevels.clear();
        gDuring = nullptr;
        std::memset(&gLastInit, 0, sizeof gLastInit);
        AppState().databaseOpen = true;
        ClearPluginTables();
    }
    void TearDown() override {
        ClearPluginTables();
        AppState().databaseOpen = false;
        gDuring = nullptr;
        SetPluginHostAlerts(nullptr);
    }
    // A module plug-in whose data slot holds its tag.
    static int16_t AddModule(intptr_t tag, int16_t pluginId = 15001) {
        const uint8_t name[] = "\x06Tester";
        PluginEntry entry = MakePluginEntry(name, pluginId);
        entry.fBundle = 1;
        entry.fEntryPoint = TestEntry;
        entry.fDataSlot = tag;
        return AddPlugin(entry);
    }
};

TEST_F(PluginCalls, AnEmptyTableAnswersMinusOneWithAStructureAndZeroWithout) {
    EXPECT_EQ(BroadcastPackMessage(kPackMsgProcessInit, 0), -1);
    AppState().databaseOpen = false;
    EXPECT_EQ(BroadcastPackMessage(kPackMsgProcessInit, 0), 0);
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(PluginCalls, TheHandShakeCarriesTheCallbackAndTakesTheLevel) {
    const int16_t p = AddModule(1);
    gLevels[1] = 0x650;
    BroadcastPackMessage(kPackMsgClientInit, 0);
    ASSERT_EQ(TagsOf(kPackMsgClientInit), std::vector<intptr_t>{1});
    // The packed fields are copied out before they are compared.
    const uint32_t stamp = gLastInit.fStamp;
    const int32_t size = gLastInit.fSize;
    const int32_t constant = gLastInit.fConstant;
    EXPECT_EQ(stamp, kHostVersionStamp);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(constant, 2);
    const EngineProcPtr callback = gLastInit.fCallback; // copied: the field is packed
    EXPECT_EQ(callback, &DispatchExternCall);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&gLastInit);
    EngineProcPtr at12 = nullptr;
    std::memcpy(&at12, bytes + 12, sizeof at12);
    EXPECT_EQ(at12, &DispatchExternCall);
    EXPECT_EQ(offsetof(PluginInitBlock, fApiLevel), 20u);
    const PluginEntry* entry = GetPluginEntry(p);
    EXPECT_TRUE(entry->fInitialised);
    EXPECT_TRUE(entry->fUsable);
    EXPECT_TRUE(entry->fLevel600);
    EXPECT_TRUE(entry->fLevel650);
    EXPECT_FALSE(entry->fLevel660);
}

TEST_F(PluginCalls, ANewerModuleGetsTheLongerHandShakeWithBothCallbacks) {
    const int16_t older = AddModule(1);
    const int16_t newer = AddModule(2);
    GetPluginEntry(newer)->fNewerGeneration = 1;
    gLevels[2] = 0x660;
    struct Row {
        int16_t plugin;
        int32_t size;
        UnicodeEngineProcPtr unicode;
    };
    for (const Row& row : {Row{older, 24, nullptr}, Row{newer, 32, &DispatchUnicodeExternCall}}) {
        BroadcastPackMessage(kPackMsgClientInit, row.plugin);
        const int32_t size = gLastInit.fSize;
        const EngineProcPtr callback = gLastInit.fCallback;
        EXPECT_EQ(size, row.size) << row.plugin;
        EXPECT_EQ(callback, &DispatchExternCall) << row.plugin;
        EXPECT_EQ(gLastUnicodeCallback, row.unicode) << row.plugin;
    }
    EXPECT_TRUE(GetPluginEntry(newer)->fLevel660);
    EXPECT_EQ(offsetof(PluginInitBlockNewer, fUnicodeCallback), 24u);
}

TEST_F(PluginCalls, MessagesVisitTheEntriesInOrderAndTheDeinitInReverse) {
    AddModule(1);
    AddModule(2);
    AddModule(3);
    BroadcastPackMessage(kPackMsgClientInit, 0);
    EXPECT_EQ(TagsOf(kPackMsgClientInit), (std::vector<intptr_t>{1, 2, 3}));
    BroadcastPackMessage(kPackMsgProcessInit, 0);
    EXPECT_EQ(TagsOf(kPackMsgProcessInit), (std::vector<intptr_t>{1, 2, 3}));
    BroadcastPackMessage(kPackMsgClientDeInit, 0);
    EXPECT_EQ(TagsOf(kPackMsgClientDeInit), (std::vector<intptr_t>{3, 2, 1}));
}

TEST_F(PluginCalls, APluginThatRefusesItsInitIsNotUsableButStillServed) {
    AddModule(1);
    const int16_t refusing = AddModule(2);
    gAnswers[{2, kPackMsgClientInit}] = kPluginNotUsable;
    gAnswers[{2, kPackMsgNotUsable}] = 7;
    EXPECT_EQ(BroadcastPackMessage(kPackMsgClientInit, 0), kPluginNotUsable);
    EXPECT_FALSE(GetPluginEntry(refusing)->fUsable);
    EXPECT_EQ(BroadcastPackMessage(kPackMsgNotUsable, 0), 7);
    EXPECT_EQ(TagsOf(kPackMsgNotUsable), std::vector<intptr_t>{2});
    BroadcastPackMessage(kPackMsgProcessInit, 0);
    EXPECT_EQ(TagsOf(kPackMsgProcessInit), (std::vector<intptr_t>{1, 2}));
    CallPluginRoutine(refusing, 3, nullptr, &GetPluginEntry(refusing)->fDataSlot, nullptr, false);
    EXPECT_EQ(TagsOf(3), std::vector<intptr_t>{2});
    BroadcastPackMessage(kPackMsgClientDeInit, 0);
    EXPECT_EQ(TagsOf(kPackMsgClientDeInit), (std::vector<intptr_t>{2, 1}));
}

TEST_F(PluginCalls, BroadcastAnswersAreCombinedByTheirRules) {
    struct Row {
        int32_t message;
        std::vector<std::pair<intptr_t, intptr_t>> answers; // tag, answer
        int32_t expected;
    };
    const std::vector<Row> rows = {
        {-5, {{1, 5}, {2, 6}}, 6},
        {-5, {{1, 5}}, 5},
        {-5, {{1, 5}, {2, -1}}, 5},
        {-10, {}, -1}, // usable plug-ins never get it
    };
    for (const Row& row : rows) {
        ClearPluginTables();
        gSeen.clear();
        gAnswers.clear();
        AddModule(1);
        AddModule(2);
        BroadcastPackMessage(kPackMsgClientInit, 0);
        for (auto [tag, answer] : row.answers)
            gAnswers[{tag, row.message}] = answer;
        EXPECT_EQ(BroadcastPackMessage(row.message, 0), row.expected) << row.message;
    }
}

TEST_F(PluginCalls, AMessageToOnePluginRunsWithoutAStructure) {
    AddModule(1);
    const int16_t second = AddModule(2);
    AppState().databaseOpen = false;
    BroadcastPackMessage(kPackMsgClientInit, second);
    EXPECT_EQ(TagsOf(kPackMsgClientInit), std::vector<intptr_t>{2});
}

TEST_F(PluginCalls, TheProcessMessagesNeedLevel650) {
    AddModule(1);
    AddModule(2);
    gLevels[1] = 0x600;
    BroadcastPackMessage(kPackMsgClientInit, 0);
    BroadcastPackMessage(kPackMsgProcessInit, 0);
    EXPECT_EQ(TagsOf(kPackMsgProcessInit), std::vector<intptr_t>{2});
}

TEST_F(PluginCalls, OnlyAModulesEntryPointIsEverCalled) {
    // An entry that is no module (an old code resource, or native code not loaded as a module)
    // is never run, whatever its resources hold: its code is never jumped into.
    PluginEntry codeResource = MakePluginEntry(nullptr, 15002);
    codeResource.fEntryPoint = TestEntry; // not a module: the address is never used
    codeResource.fDataSlot = 9;
    const int16_t p = AddPlugin(codeResource);
    PluginEntry oldKind = MakePluginEntry(nullptr, 15003);
    oldKind.fCodeKind = kPluginCodeKindOld;
    const int16_t q = AddPlugin(oldKind);
    BroadcastPackMessage(kPackMsgClientInit, 0);
    intptr_t result = 42;
    CallPluginRoutine(p, 1, nullptr, &GetPluginEntry(p)->fDataSlot, &result, false);
    CallPluginRoutine(q, 1, nullptr, &GetPluginEntry(q)->fDataSlot, &result, false);
    EXPECT_TRUE(gSeen.empty());
    EXPECT_EQ(result, 42);
    EXPECT_EQ(GetPluginEntry(p)->fCodeLockCount, 0);
    EXPECT_EQ(GetPluginEntry(q)->fCodeLockCount, 0);
}

TEST_F(PluginCalls, AnOldKindPluginGetsNoCallback) {
    PluginEntry entry = MakePluginEntry(nullptr, 15004);
    entry.fBundle = 1;
    entry.fEntryPoint = TestEntry;
    entry.fCodeKind = kPluginCodeKindOld;
    entry.fDataSlot = 4;
    AddPlugin(entry);
    PluginEntry vectors = entry;
    vectors.fCodeKind = kPluginCodeKindNative;
    vectors.fTransitionVectorCallback = 1;
    vectors.fDataSlot = 5;
    AddPlugin(vectors);
    std::vector<EngineProcPtr> callbacks;
    gDuring = nullptr;
    for (int16_t p : {int16_t(1), int16_t(2)}) {
        BroadcastPackMessage(kPackMsgClientInit, p);
        const EngineProcPtr callback = gLastInit.fCallback;
        callbacks.push_back(callback);
    }
    EXPECT_EQ(callbacks, (std::vector<EngineProcPtr>{nullptr, nullptr}));
}

struct AlertSeen {
    int16_t list = 0, item = 0, code = 0;
    std::string name;
    int count = 0;
};

class RecordingAlerts final : public IPluginHostAlerts {
public:
    void ErrorAlertPlugin(int16_t list, int16_t item, int16_t code,
                          ConstStr255Param name) override {
        seen.list = list;
        seen.item = item;
        seen.code = code;
        seen.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        ++seen.count;
        IPluginHostAlerts::ErrorAlertPlugin(list, item, code, name);
    }
    AlertSeen seen;
};

TEST_F(PluginCalls, RefusedCallsAreReportedUnlessQuiet) {
    RecordingAlerts alerts;
    SetPluginHostAlerts(&alerts);
    struct Row {
        bool enabled;
        int32_t group;
        bool alternate;
        bool quiet;
        bool runs;
        int16_t item;
        int16_t code;
    };
    // No security manager: every group but 0 is refused.
    const std::vector<Row> rows = {
        {false, 0, false, true, false, 0, 0},           {false, 0, false, false, false, 100, -9949},
        {false, 0, true, false, false, 125, -15507},    {true, 0, false, false, true, 0, 0},
        {true, 15000, false, false, false, 100, -9949}, {true, -15001, true, true, false, 0, 0},
    };
    for (const Row& row : rows) {
        ClearPluginTables();
        gSeen.clear();
        alerts.seen = {};
        gLastError = 0;
        const int16_t p = AddModule(1);
        PluginEntry* entry = GetPluginEntry(p);
        entry->fEnabled = row.enabled;
        entry->fAccessGroup = row.group;
        entry->fAlternateRefusal = row.alternate;
        intptr_t result = 77;
        CallPluginRoutine(p, 2, nullptr, &entry->fDataSlot, &result, row.quiet);
        EXPECT_EQ(!gSeen.empty(), row.runs) << row.group;
        EXPECT_EQ(result, 77);
        EXPECT_EQ(alerts.seen.count, row.item ? 1 : 0) << row.group;
        EXPECT_EQ(alerts.seen.item, row.item);
        EXPECT_EQ(alerts.seen.code, row.code);
        EXPECT_EQ(gLastError, row.code);
        if (row.item) {
            EXPECT_EQ(alerts.seen.list, kPluginAlertList);
            EXPECT_EQ(alerts.seen.name, "Tester");
        }
    }
}

TEST_F(PluginCalls, GroupZeroIsNoRestrictionWithoutAToken) {
    ASSERT_FALSE(CurrentUserInGroup(0)); // no manager and no token: the access check denies
    EXPECT_TRUE(PluginAccessAllowed(0));
    EXPECT_FALSE(PluginAccessAllowed(15000));
}

// What the plug-in found while it ran, and what it changed.
struct During {
    int16_t resourceId;
    uint8_t running;
    bool reserve;
};
std::vector<During> gDuringSeen;

TEST_F(PluginCalls, EverySavedGlobalComesBack) {
    const int16_t outer = AddModule(1, 15010);
    AddModule(2, 15020);
    GetPluginEntry(outer)->fCommandResourceId = 15011;
    gDuringSeen.clear();
    gDuring = [](int32_t selector) {
        gDuringSeen.push_back({gCurrentPluginResourceId, gPluginRunning, gReserveAllowed});
        // A nested call into the other plug-in, which changes what it can reach.
        if (selector == 1) {
            CallPluginRoutine(2, 9, nullptr, &GetPluginEntry(2)->fDataSlot, nullptr, false);
            return;
        }
        gCurrentPluginResourceId = 1;
        gPluginRunning = 0;
        gReserveAllowed = true;
        UseResFile(kSystemResFile);
    };
    gReserveAllowed = true;
    gCurrentPluginResourceId = 321;
    gPluginRunning = 0;
    const int16_t resFile = CurResFile();
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    intptr_t result = 0;
    CallPluginRoutine(outer, 1, nullptr, &GetPluginEntry(outer)->fDataSlot, &result, false);
    ASSERT_EQ(gDuringSeen.size(), 2u);
    EXPECT_EQ(gDuringSeen[0].resourceId, 15011);
    EXPECT_EQ(gDuringSeen[0].running, 1);
    EXPECT_FALSE(gDuringSeen[0].reserve);
    EXPECT_EQ(gDuringSeen[1].resourceId, 15020);
    EXPECT_EQ(gCurrentPluginResourceId, 321);
    EXPECT_EQ(gPluginRunning, 0);
    EXPECT_TRUE(gReserveAllowed);
    EXPECT_EQ(CurResFile(), resFile);
    CGrafPtr portAfter = nullptr;
    GDHandle deviceAfter = nullptr;
    GetGWorld(&portAfter, &deviceAfter);
    EXPECT_EQ(portAfter, port);
    EXPECT_EQ(GetPluginEntry(outer)->fCodeLockCount, 0);
    EXPECT_EQ(GetPluginEntry(2)->fCodeLockCount, 0);
}

std::vector<int16_t> gCategories;

// A plug-in's routine and its messages count as plug-in code; the category before comes back.
TEST_F(PluginCalls, PluginCodeRunsUnderItsCpuCategory) {
    const int16_t p = AddModule(1);
    gCategories.clear();
    gDuring = [](int32_t) { gCategories.push_back(GetCpuAccountingCategory()); };
    for (int16_t before : {kCpuCategoryNone, int16_t{5}}) {
        SetCpuAccountingCategory(before);
        intptr_t result = 0;
        CallPluginRoutine(p, 1, nullptr, &GetPluginEntry(p)->fDataSlot, &result, false);
        EXPECT_EQ(GetCpuAccountingCategory(), before);
        BroadcastPackMessage(kPackMsgClientInit, p);
        EXPECT_EQ(GetCpuAccountingCategory(), before);
    }
    EXPECT_EQ(gCategories, (std::vector<int16_t>{2, 2, 2, 2}));
    SetCpuAccountingCategory(kCpuCategoryNone);
}

TEST_F(PluginCalls, ACommandRunsItsPluginsRoutineWithItsDataSlot) {
    AddModule(1);
    const int16_t second = AddModule(2);
    const uint8_t a[] = "\x01"
                        "a";
    const uint8_t b[] = "\x01"
                        "b";
    const uint8_t c[] = "\x01"
                        "c";
    AddExternalRoutine(a, 1);
    AddExternalRoutine(b, second);
    AddExternalRoutine(c, second);
    GetPluginEntry(second)->fRoutineBase = 1;
    gAnswers[{2, 2}] = 99;
    intptr_t result = 0;
    CallPluginCommand(3, nullptr, 0, &result, false);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].tag, 2);
    EXPECT_EQ(gSeen[0].selector, 2);
    EXPECT_EQ(result, 99);
    CallPluginCommand(4, nullptr, 0, &result, false); // outside the table: nothing
    CallPluginCommand(0, nullptr, 0, &result, false);
    EXPECT_EQ(gSeen.size(), 1u);
}

TEST_F(PluginCalls, TheKeptPluginsDataSlotIsCopied) {
    AddModule(1, kKeptDataSlotPlugin);
    gPlugin14500DataSlot = 0;
    BroadcastPackMessage(kPackMsgClientInit, 0);
    EXPECT_EQ(gPlugin14500DataSlot, 1);
}

TEST_F(PluginCalls, ResourceMessagesGoWhereThePatternResourceIsAndMinus100KeepsOnly254) {
    // The first plug-in has no resource file, so the application's chain is current for it; the
    // second has a file with 'Pat#' 700.
    kztest::TempFolder folder{"kzpat"};
    const std::string path = folder.Path("Patterns.rsrc");
    const int16_t saved = CurResFile();
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    const int16_t file = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_NE(file, -1);
    Handle pattern = NewHandleClear(2);
    AddResource(pattern, kPluginResourceMessageType, 700, reinterpret_cast<const uint8_t*>("\0"));
    UpdateResFile(file);
    UseResFile(saved);
    AddModule(1);
    const int16_t with = AddModule(2);
    GetPluginEntry(with)->fResourceFile = file;
    BroadcastPackMessage(kPackMsgClientInit, 0);

    struct Row {
        int32_t message;
        int16_t resourceId; // the current plug-in resource id during the broadcast
        intptr_t answer;    // what the second plug-in answers
        bool reached;       // whether it got the message
        int32_t expected;
    };
    const std::vector<Row> rows = {
        {-100, 700, 254, true, 254}, {-100, 700, 7, true, -1},  {-100, 701, 254, false, -1},
        {-150, 700, 7, true, 7},     {-199, 700, -1, true, -1}, {-199, 701, 7, false, -1},
    };
    for (const Row& row : rows) {
        gSeen.clear();
        gAnswers.clear();
        gAnswers[{1, row.message}] = 254; // never reached: the first has no 'Pat#'
        gAnswers[{2, row.message}] = row.answer;
        gCurrentPluginResourceId = row.resourceId;
        EXPECT_EQ(BroadcastPackMessage(row.message, 0), row.expected) << row.message;
        EXPECT_EQ(TagsOf(row.message),
                  row.reached ? std::vector<intptr_t>{2} : std::vector<intptr_t>{})
            << row.message << " " << row.resourceId;
        EXPECT_EQ(gCurrentPluginResourceId, row.resourceId);
    }
    gCurrentPluginResourceId = 0;
    EXPECT_EQ(CurResFile(), saved);
    CloseResFile(file);
}

TEST_F(PluginCalls, NumbersOutsideTheTableDoNothing) {
    AddModule(1);
    intptr_t result = 5;
    for (int16_t p : {int16_t(0), int16_t(-1), int16_t(2), int16_t(32767)}) {
        CallPluginRoutine(p, 1, nullptr, nullptr, &result, false);
        EXPECT_EQ(BroadcastPackMessage(kPackMsgClientInit, p == 0 ? int16_t(5) : p), -1);
    }
    EXPECT_TRUE(gSeen.empty());
    EXPECT_EQ(result, 5);
}

// What a call can change, as the running process sees it.
struct CallGlobals {
    int16_t resourceId;
    uint8_t running;
    bool reserve;
    int16_t resFile;
    int16_t plugin;
    CGrafPtr port;
    bool operator==(const CallGlobals&) const = default;
};

CallGlobals GlobalsNow() {
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    return {gCurrentPluginResourceId,
            gPluginRunning,
            gReserveAllowed,
            CurResFile(),
            gCurrentProcessRecord ? gCurrentProcessRecord->currentPlugin : int16_t(-1),
            port};
}

// Routine 1 yields through the callback until the other process has called routine 2 of the
// same plug-in, which changes everything it can reach.
std::vector<CallGlobals> gAroundYield;
bool gYielded = false;
bool gOtherCalled = false;

void YieldingEntry(int32_t selector, void*, intptr_t*, intptr_t*) {
    if (selector == 1) {
        gAroundYield.push_back(GlobalsNow());
        gYielded = true;
        while (!gOtherCalled) {
            EngineBlock block{};
            DispatchExternCall(-122, &block);
        }
        gAroundYield.push_back(GlobalsNow());
    } else if (selector == 2) {
        gCurrentPluginResourceId = 1;
        gPluginRunning = 0;
        gReserveAllowed = true;
        UseResFile(kSystemResFile);
        SetGWorld(nullptr, nullptr);
        if (gCurrentProcessRecord) gCurrentProcessRecord->currentPlugin = 9;
    }
}

class PluginCallsInProcesses : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallPluginHostShellServices();
        AppState().databaseOpen = true;
        ClearPluginTables();
        gAroundYield.clear();
        gYielded = false;
        gOtherCalled = false;
    }
    void TearDown() override {
        ClearPluginTables();
        AppState().databaseOpen = false;
        ShellTest::TearDown();
        RemovePluginHostShellServices();
    }
};

TEST_F(PluginCallsInProcesses, EverySavedGlobalComesBackWhenTheCallYieldsAndAnotherCallsIn) {
    const uint8_t name[] = "\x07Yielder";
    PluginEntry entry = MakePluginEntry(name, 15030);
    entry.fBundle = 1;
    entry.fEntryPoint = YieldingEntry;
    entry.fCommandResourceId = 15031;
    const int16_t p = AddPlugin(entry);
    CallGlobals firstBefore{}, firstAfter{}, otherBefore{}, otherAfter{};
    bool firstDone = false;
    kztest::StartScriptedProcess("first", [&] {
        gReserveAllowed = true;
        firstBefore = GlobalsNow();
        CallPluginRoutine(p, 1, nullptr, &GetPluginEntry(p)->fDataSlot, nullptr, false);
        firstAfter = GlobalsNow();
        firstDone = true;
        return false;
    });
    kztest::StartScriptedProcess("other", [&] {
        if (!gYielded) return true;
        otherBefore = GlobalsNow();
        CallPluginRoutine(p, 2, nullptr, &GetPluginEntry(p)->fDataSlot, nullptr, false);
        otherAfter = GlobalsNow();
        gOtherCalled = true;
        return false;
    });
    kztest::RunPassesUntil([&] { return firstDone; });
    ASSERT_TRUE(firstDone);
    ASSERT_EQ(gAroundYield.size(), 2u);
    // Inside the call, across the yield: what the call set, as it set it.
    EXPECT_TRUE(gAroundYield[1] == gAroundYield[0]);
    EXPECT_EQ(gAroundYield[0].resourceId, 15031);
    EXPECT_EQ(gAroundYield[0].running, 1);
    EXPECT_FALSE(gAroundYield[0].reserve);
    EXPECT_EQ(gAroundYield[0].plugin, p);
    // After each call: what its process had before.
    EXPECT_TRUE(firstAfter == firstBefore);
    EXPECT_TRUE(otherAfter == otherBefore);
    EXPECT_EQ(GetPluginEntry(p)->fCodeLockCount, 0);
    kztest::EndAllScriptedProcesses();
}

} // namespace
