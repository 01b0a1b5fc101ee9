// The plug-in API library's packed-record, method, token, user, window, web, editor, dialog,
// process, printing, log, server and area functions end to end: the families module is loaded
// from a temporary application's Contents/Plugins/ by the real loader, its routine runs one
// function per row, and each answer and last error is what the real host gives. The services
// this host does not serve answer -1 where the function reports the host's error, and the
// function's presets otherwise.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <KzPluginTypes.h>

#include "ApiFamiliesPlugin.h"
#include "FamiliesRowRun.h"
#include "PluginFolderFixture.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginProcessMessages.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/WindowTable.h"

namespace {

using kzfamilies::kErrorUntouched;
using kzfamilies::Row;
using kzfamilies::RowCall;

class LibraryFamilies : public kztest::ShellTest {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ShellTest::SetUp();
        InitWindowKindRegistry();
        fPlugins = std::make_unique<kztest::PluginFolderFixture>(
            "kzfamilies", KZ_API_FAMILIES_PLUGIN_BUNDLE, "ApiFamiliesPlugin");
        ASSERT_EQ(1, fPlugins->Loaded());
        InstallPluginHostShellServices();
    }
    void TearDown() override {
        RemovePluginHostShellServices();
        fPlugins.reset();
        ShellTest::TearDown();
        ::unsetenv("KZ_APP_RSRC");
    }
    // Runs the row in the module with the arguments and the text.
    static RowCall Run(Row row, std::initializer_list<int32_t> args = {}, const char* text = "") {
        return kztest::RunFamiliesRow(row, args, text);
    }
    std::unique_ptr<kztest::PluginFolderFixture> fPlugins;
};

struct AnswerRow {
    const char* name;
    Row row;
    const char* text;
    int64_t result;
    int32_t lastError;
};

// Each function alone, outside any process, on a host without a database: what it answers
// (-999: the function answers nothing) and its last error.
const AnswerRow kAnswerRows[] = {
    // Not served by this host: -1 where the function reports the host's error.
    {"PA_CreateMethod", kzfamilies::kCreateMethod, "Made", -999, -1},
    {"PA_Detokenize", kzfamilies::kDetokenize, "tokens", 0, -1},
    {"PA_RedrawWindow", kzfamilies::kRedrawWindow, "", -999, 0},
    {"PA_GetCurrentTEHandle", kzfamilies::kGetCurrentTEHandle, "", 0, 0},
    {"PA_SetWebListeners", kzfamilies::kSetWebListeners, "", -999, 0},
    {"PA_SetWebFilters", kzfamilies::kSetWebFilters, "", -999, 0},
    {"PA_StartWebServer", kzfamilies::kStartWebServer, "", -999, 0},
    {"PA_StopWebServer", kzfamilies::kStopWebServer, "", -999, 0},
    {"PA_GetWebServerInfo", kzfamilies::kGetWebServerInfo, "", -999, 0},
    {"PA_SetWebTCPport", kzfamilies::kSetWebTCPport, "", -999, 0},
    {"PA_GetWebContext", kzfamilies::kGetWebContext, "", -999, 0},
    {"PA_GetWebTimeOut", kzfamilies::kGetWebTimeOut, "", 0, 0},
    {"PA_SetWebTimeOut", kzfamilies::kSetWebTimeOut, "", -999, 0},
    {"PA_InstallKzQuillSpeller", kzfamilies::kInstallSpeller, "", -999, 0},
    {"PA_GetKzQuillSpellerProcPtr", kzfamilies::kGetSpeller, "", 0, 0},
    {"PA_ConvertPicture", kzfamilies::kConvertPicture, "PICT", 0, 0},
    {"PA_PictureToGIF", kzfamilies::kPictureToGIF, "PICT", 0, 0},
    {"PA_PictureToEMF", kzfamilies::kPictureToEMF, "PICT", 0, 0},
    {"PA_LockDatabase", kzfamilies::kLockDatabase, "", -999, 0},
    {"PA_UnlockDatabase", kzfamilies::kUnlockDatabase, "", -999, 0},
    {"PA_NewLog", kzfamilies::kNewLog, "Log", -999, -1},
    {"PA_OpenLog", kzfamilies::kOpenLog, "Log", -999, -1},
    {"PA_GetLogInfo", kzfamilies::kGetLogInfo, "", 0x5A5A5A5A, 0},
    {"PA_PerformLogAction", kzfamilies::kPerformLogAction, "data", -999, -1},
    {"PA_SendDataToServer", kzfamilies::kSendDataToServer, "data", -999, -1},
    {"PA_ReceiveDataFromServer", kzfamilies::kReceiveDataFromServer, "", 0, -1},
    // Served.
    {"PA_GetMethodID", kzfamilies::kGetMethodID, "NoSuchMethod", 0, 0},
    {"PA_ExecuteMethodByID", kzfamilies::kExecuteMethodByID, "", eVK_Undefined, -1},
    {"PA_ExecuteTokens", kzfamilies::kExecuteTokensForged, "forged tokens", -999, 0},
    {"PA_GetUserName", kzfamilies::kGetUserName, "", -999, 0},
    {"PA_GetCurrentUserID", kzfamilies::kGetCurrentUserID, "", -1, 0},
    {"PA_CountUsers", kzfamilies::kCountUsers, "", 0, 0},
    {"PA_GetIndUserName", kzfamilies::kGetIndUserName, "", -999, 0},
    {"PA_CountConnectedUsers", kzfamilies::kCountConnectedUsers, "", 0, 0},
    {"PA_IsWindowFocused", kzfamilies::kIsWindowFocused, "", 0, 0},
    {"PA_IsWindowFocusable", kzfamilies::kIsWindowFocusable, "", 0, -1},
    {"PA_MethodEditor", kzfamilies::kMethodEditor, "NoSuchMethod", -999, -1},
    {"PA_FormulaEditor", kzfamilies::kFormulaEditor, "1+1", 0, 0},
    {"PA_PictureEditor", kzfamilies::kPictureEditor, "Picture", 0, 0},
    {"PA_NewDialog", kzfamilies::kNewDialog, "", 0, 0},
    {"PA_CountActiveProcess", kzfamilies::kCountActiveProcess, "", 0, 0},
    {"PA_CountTotalProcess", kzfamilies::kCountTotalProcess, "", 0, 0},
    {"PA_GetCurrentProcessNumber", kzfamilies::kGetCurrentProcessNumber, "", 0, 0},
    {"PA_GetProcessInfo", kzfamilies::kGetProcessInfo, "", -999, 0},
    {"PA_IsProcessDying", kzfamilies::kIsProcessDying, "", 0, 0},
    {"PA_GetFrontWindowProcess", kzfamilies::kGetFrontWindowProcess, "", 0, 0},
    {"PA_GetWindowProcess", kzfamilies::kGetWindowProcess, "", 0, 0},
    {"PA_ReceiveDocumentFromServer", kzfamilies::kReceiveDocumentFromServer, "Doc", 0, 0},
    {"PA_DocumentExistOnServer", kzfamilies::kDocumentExistOnServer, "Doc", 0, -1},
    {"PA_GetUpdateHDC", kzfamilies::kGetUpdateHDC, "", 0, 0},
    {"PA_GetPackedRecord", kzfamilies::kGetPackedRecord, "", 0, 4001},
    {"PA_CreateSet", kzfamilies::kCreateSet, "Set", -999, 4001},
    {"PA_UseSet", kzfamilies::kUseSet, "Set", -999, 0},
    {"PA_ExecuteFunction", kzfamilies::kExecuteFunction, "1+1", eVK_Real, 0},
    {"PA_Tokenize", kzfamilies::kTokenize, "$0:=1", 72, 0},
};

TEST_F(LibraryFamilies, EachFunctionAnswersAsTheHostServesIt) {
    for (const AnswerRow& row : kAnswerRows) {
        SCOPED_TRACE(row.name);
        const RowCall got = Run(row.row, {}, row.text);
        EXPECT_EQ(got.result, row.result);
        EXPECT_EQ(got.lastError, row.lastError);
    }
}

// What the functions wrote besides their answer: the presets of the unserved web rows, the
// buffers that a refusal leaves alone, the evaluated formula and the token header.
TEST_F(LibraryFamilies, OutputsAreThePresetsOrTheHostsAnswer) {
    const RowCall server = Run(kzfamilies::kGetWebServerInfo);
    EXPECT_EQ(server.outs[0], 0);
    EXPECT_EQ(server.outs[1], -1);
    const RowCall context = Run(kzfamilies::kGetWebContext);
    EXPECT_EQ(context.outs[0], 0);
    EXPECT_EQ(context.outs[1], 0);
    EXPECT_STREQ(context.out, "");
    EXPECT_STREQ(Run(kzfamilies::kDetokenize, {}, "tokens").out, "kept");
    EXPECT_STREQ(Run(kzfamilies::kGetIndUserName, {1, 0}).out, "kept");
    // A number that is no process: the host writes nothing and reports no error, so the
    // library's presets come back.
    const RowCall info = Run(kzfamilies::kGetProcessInfo, {424242});
    EXPECT_EQ(info.lastError, 0);
    EXPECT_EQ(info.outs[0], 0);
    EXPECT_EQ(info.outs[1], 0);
    EXPECT_STREQ(info.out, "");
    const RowCall formula = Run(kzfamilies::kFormulaEditor, {}, "1+1");
    EXPECT_STREQ(formula.out, "1+1");
    EXPECT_EQ(formula.outs[0], 3);
    const RowCall sum = Run(kzfamilies::kExecuteFunction, {}, "1+1");
    ASSERT_EQ(sum.result, eVK_Real);
    EXPECT_EQ(sum.outs[0], 2);
    const RowCall tokens = Run(kzfamilies::kTokenize, {}, "$0:=1");
    EXPECT_EQ(std::string(tokens.out, 4), "NKOT");
    // Swapped once the tokens differ, swapped back they are the same.
    const RowCall swapped = Run(kzfamilies::kTokenizeSwapTwice, {}, "$0:=1");
    EXPECT_EQ(swapped.result, 72);
    EXPECT_EQ(swapped.outs[0], 1);
    EXPECT_EQ(swapped.outs[1], 1);
}

// Windows made through the library: the focused one (the front window that may take the
// focus) answers 1, another 0, and the focus query names it; closed, neither is focused.
TEST_F(LibraryFamilies, TheFocusedWindowAnswersOneAndAnotherZero) {
    const int16_t windows = GetWindowTableCount();
    const RowCall first = Run(kzfamilies::kNewWindow, {100, 100, 200, 300}, "First");
    const RowCall second = Run(kzfamilies::kNewWindow, {120, 120, 220, 320}, "Second");
    ASSERT_NE(first.result, 0);
    ASSERT_NE(second.result, 0);
    EXPECT_EQ(first.lastError, 0);
    const int32_t a = int32_t(first.result), b = int32_t(second.result);
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {a}).result, 0);
    EXPECT_EQ(Run(kzfamilies::kSetWindowFocusable, {a, 1}).lastError, 0);
    const RowCall focusable = Run(kzfamilies::kIsWindowFocusable, {a});
    EXPECT_EQ(focusable.result, 1);
    EXPECT_EQ(focusable.lastError, 0);
    EXPECT_EQ(Run(kzfamilies::kGetWindowFocused).result, a);
    const RowCall focused = Run(kzfamilies::kIsWindowFocused, {a});
    EXPECT_EQ(focused.result, 1);
    EXPECT_EQ(focused.lastError, 0);
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {b}).result, 0);
    Run(kzfamilies::kSetWindowFocusable, {b, 1});
    EXPECT_EQ(Run(kzfamilies::kSetWindowFocused, {b}).lastError, 0);
    EXPECT_EQ(Run(kzfamilies::kGetWindowFocused).result, b);
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {b}).result, 1);
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {a}).result, 0);
    // The system window of a window is the window itself.
    const RowCall system = Run(kzfamilies::kGetHWND, {a});
    EXPECT_EQ(system.result, a);
    EXPECT_EQ(system.lastError, 0);
    // A number that is no window closes nothing.
    const int16_t open = GetWindowTableCount();
    EXPECT_EQ(Run(kzfamilies::kCloseWindow, {a + 8}).lastError, 0);
    PurgeDeadWindows();
    EXPECT_EQ(GetWindowTableCount(), open);
    Run(kzfamilies::kCloseWindow, {a});
    Run(kzfamilies::kCloseWindow, {b});
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {a}).result, 0);
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {b}).result, 0);
    EXPECT_EQ(Run(kzfamilies::kGetWindowFocused).result, 0);
    PurgeDeadWindows();
    EXPECT_EQ(GetWindowTableCount(), windows);
}

// Inside a process of its own: the library learns its number, its name and that it is not
// being aborted.
TEST_F(LibraryFamilies, AProcessLearnsItselfThroughTheLibrary) {
    RowCall number{}, total{}, active{}, info{}, dying{};
    int16_t running = 0;
    bool asked = false;
    const int16_t self = kztest::StartScriptedProcess("Rows", [&] {
        running = gCurrentProcessRecord->processNumber;
        number = Run(kzfamilies::kGetCurrentProcessNumber);
        total = Run(kzfamilies::kCountTotalProcess);
        active = Run(kzfamilies::kCountActiveProcess);
        info = Run(kzfamilies::kGetProcessInfo, {running});
        dying = Run(kzfamilies::kIsProcessDying);
        asked = true;
        return false;
    });
    ASSERT_GT(self, 0);
    kztest::RunPassesUntil([&] { return asked; });
    ASSERT_TRUE(asked);
    EXPECT_EQ(running, self);
    EXPECT_EQ(number.result, self);
    EXPECT_EQ(number.lastError, 0);
    EXPECT_GE(total.result, 1);
    EXPECT_GE(active.result, 1);
    EXPECT_LE(active.result, total.result);
    EXPECT_EQ(info.lastError, 0);
    EXPECT_STREQ(info.out, "Rows");
    EXPECT_EQ(dying.result, 0);
    kztest::RunPassesUntil([&] {
        const TaskUserBasic* record = GetProcessRecord(self);
        return !record || record->free;
    });
}

// A process the module starts for its own function carries the name it gave, and runs it.
TEST_F(LibraryFamilies, AModulesProcessCarriesItsNameAndRunsItsFunction) {
    const RowCall started = Run(kzfamilies::kNewProcess, {}, "Worker");
    EXPECT_EQ(started.lastError, 0);
    const auto number = int16_t(started.result);
    ASSERT_GT(number, 0);
    const TaskUserBasic* record = GetProcessRecord(number);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->name + 1), record->name[0]),
              "Worker");
    kztest::RunPassesUntil([&] {
        const TaskUserBasic* r = GetProcessRecord(number);
        return !r || r->free;
    });
    EXPECT_EQ(Run(kzfamilies::kProcessRuns).result - started.outs[0], 1)
        << "the function ran once in its process";
}

// A URL goes to the system's opener as its one argument (recorded, launches not allowed); one
// with a control character launches nothing.
TEST_F(LibraryFamilies, AURLReachesTheOpenerAloneAndAControlCharacterNothing) {
    ::unsetenv("KZ_ALLOW_LAUNCH");
    const size_t before = kzplat::Launches().size();
    const std::string url = "https://example.org/a b;c'd";
    EXPECT_EQ(Run(kzfamilies::kOpenURL, {}, url.c_str()).lastError, 0);
    ASSERT_EQ(kzplat::Launches().size(), before + 1);
    EXPECT_EQ(kzplat::Launches().back().targets, std::vector<std::string>{url});
    EXPECT_TRUE(kzplat::Launches().back().pids.empty());
    EXPECT_EQ(Run(kzfamilies::kOpenURL, {}, "https://example.org/\n--help").lastError, 0);
    EXPECT_EQ(kzplat::Launches().size(), before + 1);
}

// Text made into tokens and run as a function through the host.
TEST_F(LibraryFamilies, TokensMadeFromTextRunAsAFunction) {
    const RowCall got = Run(kzfamilies::kTokensAsFunction, {}, "20+22");
    EXPECT_EQ(got.lastError, 0);
    ASSERT_EQ(got.result, eVK_Real);
    EXPECT_EQ(got.outs[0], 42);
}

// Resources of a file the host opened, made, read, counted, named and removed by the module.
TEST_F(LibraryFamilies, AResourceIsMadeReadCountedNamedAndRemoved) {
    InstallStorageStructureServices();
    CreatePseudoResManager();
    kztest::TempFolder folder{"kzfamilyres"};
    FSSpec spec;
    (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &spec, false);
    const int16_t file =
        PseudoCreateResFile(&spec, 0x4B7A3036 /* 'Kz06' */, 0x42415335 /* 'BAS5' */);
    ASSERT_GT(file, 0) << gPseudoLastError;
    const RowCall made = Run(kzfamilies::kCreateResource, {file, -1}, "first");
    EXPECT_EQ(made.lastError, 0);
    const int32_t id = int32_t(made.result);
    EXPECT_GT(id, 0);
    const RowCall read = Run(kzfamilies::kGetResource, {file, id});
    EXPECT_EQ(read.result, 4);
    EXPECT_EQ(std::string(read.out, 4), "abcd");
    EXPECT_EQ(Run(kzfamilies::kCountResources, {file}).result, 1);
    EXPECT_STREQ(Run(kzfamilies::kGetResourceName, {file, id}).out, "first");
    EXPECT_EQ(Run(kzfamilies::kRemoveResourceByID, {file, id}).lastError, 0);
    EXPECT_EQ(Run(kzfamilies::kCountResources, {file}).result, 0);
    const RowCall gone = Run(kzfamilies::kGetResource, {file, id});
    EXPECT_EQ(gone.result, 0);
    EXPECT_NE(gone.lastError, 0);
    PseudoCloseResFile(file, false);
    RemoveStorageStructureServices();
}

// The record, selection, set, group, plug-in window, scheduling and log-field functions on a host
// without a database and outside any process: forged plug-in window and process numbers change
// nothing, and what each answers and its last error (table 7777 is none: 4001; no open log:
// -10502). The window pointer is the library's own conversion and calls no host.
const AnswerRow kLaterAnswerRows[] = {
    {"PA_SetPackedRecord", kzfamilies::kSetPackedRecord, "bytes", -999, 4001},
    {"PA_CopyNamedSelection", kzfamilies::kCopyNamedSelection, "Sel", -999, 4001},
    {"PA_CutNamedSelection", kzfamilies::kCutNamedSelection, "Sel", -999, 4001},
    {"PA_UseNamedSelection", kzfamilies::kUseNamedSelection, "Sel", -999, -9977},
    {"PA_ClearNamedSelection", kzfamilies::kClearNamedSelection, "Sel", -999, -9946},
    {"PA_CreateEmptySet", kzfamilies::kCreateEmptySet, "Set", -999, 4001},
    {"PA_DeleteSet", kzfamilies::kDeleteSet, "Set", -999, 0},
    {"PA_AddToSet", kzfamilies::kAddToSet, "Set", -999, 4001},
    {"PA_ExecuteMethod", kzfamilies::kExecuteMethod, "$0:=1", -999, 0},
    {"PA_CountUserGroups", kzfamilies::kCountUserGroups, "", 0, 0},
    {"PA_GetIndGroupName", kzfamilies::kGetIndGroupName, "", -999, 0},
    {"PA_ClosePluginWindow", kzfamilies::kClosePluginWindow, "", -999, 0},
    {"PA_SetPluginWindowTitle", kzfamilies::kSetPluginWindowTitle, "Title", -999, 0},
    {"PA_SetPluginAreaClipMode", kzfamilies::kSetPluginAreaClipMode, "", -999, 0},
    {"PA_UpdateVariables", kzfamilies::kUpdateVariables, "", -999, 0},
    {"PA_GetWindowPtr", kzfamilies::kGetWindowPtr, "", 7777, kErrorUntouched},
    {"PA_GotoArea", kzfamilies::kGotoArea, "vNone", -999, 0},
    {"PA_UpdateEditMenu", kzfamilies::kUpdateEditMenu, "", -999, 0},
    {"PA_CreateTip", kzfamilies::kCreateTip, "Tip", -999, 0},
    {"PA_SetWindowProcess", kzfamilies::kSetWindowProcess, "", -999, 0},
    {"PA_FreezeProcess", kzfamilies::kFreezeProcess, "", -999, -1},
    {"PA_UnfreezeProcess", kzfamilies::kUnfreezeProcess, "", -999, -1},
    {"PA_PutProcessToSleep", kzfamilies::kPutProcessToSleep, "", -999, -1},
    {"PA_Yield", kzfamilies::kYield, "", -999, 0},
    {"PA_YieldAbsolute", kzfamilies::kYieldAbsolute, "", -999, 0},
    {"PA_WaitNextEvent", kzfamilies::kWaitNextEvent, "", 0, 0},
    {"PA_PostMacEvent", kzfamilies::kPostMacEvent, "", -999, 0},
    {"PA_GetLogFieldKind", kzfamilies::kGetLogFieldKind, "data", -1, -10502},
    {"PA_GetLogField", kzfamilies::kGetLogField, "data", -999, -10502},
    {"PA_GetTextLogField", kzfamilies::kGetTextLogField, "data", 0, -10502},
    {"PA_GetPictureLogField", kzfamilies::kGetPictureLogField, "data", 0, -10502},
};

TEST_F(LibraryFamilies, TheLaterFunctionsAnswerAsTheHostServesThem) {
    for (const AnswerRow& row : kLaterAnswerRows) {
        SCOPED_TRACE(row.name);
        const RowCall got = Run(row.row, {7777, 0, 0, 0}, row.text);
        EXPECT_EQ(got.result, row.result);
        EXPECT_EQ(got.lastError, row.lastError);
    }
}

// What the later functions leave in their outputs: the group name and the text field keep the
// caller's buffer, the wait answers the null event, and a forged process leaves a live window's
// process alone.
TEST_F(LibraryFamilies, TheLaterFunctionsOutputsAndALiveWindowsProcess) {
    EXPECT_STREQ(Run(kzfamilies::kGetIndGroupName, {1, 0}).out, "kept");
    EXPECT_STREQ(Run(kzfamilies::kGetTextLogField, {1}, "data").out, "kept");
    const RowCall wait = Run(kzfamilies::kWaitNextEvent);
    EXPECT_EQ(wait.result, 0);
    EXPECT_EQ(wait.outs[0], 0) << "the null event";
    const RowCall made = Run(kzfamilies::kNewWindow, {100, 100, 200, 300}, "Rows");
    ASSERT_NE(made.result, 0);
    const auto window = int32_t(made.result);
    const int64_t owner = Run(kzfamilies::kGetWindowProcess, {window}).result;
    EXPECT_EQ(Run(kzfamilies::kGetWindowPtr, {window}).result, window);
    Run(kzfamilies::kSetWindowProcess, {window, 7777});
    EXPECT_EQ(Run(kzfamilies::kGetWindowProcess, {window}).result, owner);
    EXPECT_EQ(Run(kzfamilies::kSetPluginWindowTitle, {window + 8}, "Forged").lastError, 0);
    Run(kzfamilies::kCloseWindow, {window});
    PurgeDeadWindows();
}

// An event one process posts to another reaches the other's wait whole: kind, message, time,
// place and modifiers each in its own field of the plug-in's record. The receiver waits a
// bounded number of turns; a process that sleeps takes its event all the same.
TEST_F(LibraryFamilies, AnEventPostedToAnotherProcessReachesItsWaitWhole) {
    constexpr int32_t kKind = 12;
    RowCall got{};
    bool received = false;
    int turns = 0;
    const int16_t receiver = kztest::StartScriptedProcess("receiver", [&] {
        if (received || ++turns > 300) return false;
        const RowCall wait = Run(kzfamilies::kWaitNextEvent);
        if (wait.outs[0] != kKind) return true;
        got = wait;
        received = true;
        return false;
    });
    ASSERT_GT(receiver, 0);
    RowCall slept{};
    RowCall post{};
    bool posted = false;
    const int16_t poster = kztest::StartScriptedProcess("poster", [&] {
        slept = Run(kzfamilies::kPutProcessToSleep, {receiver, 5});
        post = Run(kzfamilies::kPostMacEvent, {receiver, kKind, 0x51, 4321});
        posted = true;
        return false;
    });
    ASSERT_GT(poster, 0);
    kztest::RunPassesUntil([&] { return received || turns > 300; }, 20000);
    ASSERT_TRUE(posted);
    EXPECT_EQ(slept.lastError, 0);
    EXPECT_EQ(post.lastError, 0);
    ASSERT_TRUE(received) << "the receiver never took the event";
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.outs[1], 0x51);
    EXPECT_EQ(got.outs[2], 4321);
    EXPECT_EQ(got.outs[3], 12 << 16 | 34);
    // The modifiers, and the whole message: nothing else landed in its upper half.
    EXPECT_STREQ(got.out, "512 81");
    kztest::EndAllScriptedProcesses();
}

// ---- Area events ----

// An area's event as the caller gives it, and what comes back.
struct AreaEvent {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    int16_t whereV, whereH;
    uint16_t modifiers;
};

class LibraryFamilyAreas : public LibraryFamilies {
protected:
    void TearDown() override {
        for (Handle h : fRecords)
            DisposeHandle(h);
        LibraryFamilies::TearDown();
    }
    // A fresh area of the module's area routine (so that paired events are never held back),
    // bound to "vFamilies", at 10, 20, 110, 220, whose reference names the row.
    FormRecordHandle NewArea(kzfamilies::AreaRow row) {
        const std::string routine = "FR_Area";
        Handle h = NewHandleClear(Size(kActiveObjectRecordFixedSize + routine.size()));
        fRecords.push_back(h);
        auto record = reinterpret_cast<FormRecordHandle>(h);
        auto* fields = RecordAs<ActiveObjectRecord>(record);
        fields->common.type = kActiveObjectRecordType;
        fields->common.bounds = Rect{10, 20, 110, 220};
        fields->displayKind = 11;
        const std::string variable = "vFamilies";
        fields->variableName[0] = uint8_t(variable.size());
        std::memcpy(fields->variableName + 1, variable.data(), variable.size());
        fields->displayFormat[0] = uint8_t(routine.size());
        std::memcpy(fields->displayFormat + 1, routine.data(), routine.size());
        fields->reservedLong0 = row;
        return record;
    }
    // Runs the row on the event through the host's area call; the event as it came back and the
    // row's answer (the area's reference stays the row unless the row sets it).
    AreaEvent Call(kzfamilies::AreaRow row, const AreaEvent& given, RowCall* answer = nullptr,
                   int32_t* reference = nullptr) {
        FormRecordHandle area = NewArea(row);
        // A deselect reaches only a selected area.
        if (given.what == 22) {
            EventRecord select{};
            select.what = 21;
            CallPluginAreaEvent(reinterpret_cast<Handle>(area), &select, kPluginAreaCallEvent);
        }
        EventRecord event{};
        event.what = given.what;
        event.message = given.message;
        event.when = given.when;
        event.where = Point{given.whereV, given.whereH};
        event.modifiers = given.modifiers;
        CallPluginAreaEvent(reinterpret_cast<Handle>(area), &event, kPluginAreaCallEvent);
        const RowCall ran = Run(kzfamilies::kAreaAnswer);
        EXPECT_EQ(ran.row, row) << "the area routine ran the row";
        if (answer) *answer = ran;
        if (reference) *reference = RecordAs<ActiveObjectRecord>(area)->reservedLong0;
        return AreaEvent{event.what,    uint32_t(event.message), uint32_t(event.when),
                         event.where.v, event.where.h,           event.modifiers};
    }
    std::vector<Handle> fRecords;
};

// The replies: on their event each writes its field and clears the last error; on another it
// writes nothing and the last error is 4005. Given message 1, when 2 and modifiers 3.
TEST_F(LibraryFamilyAreas, EachReplyIsWrittenOnlyOnItsEvent) {
    struct Row {
        const char* name;
        kzfamilies::AreaRow row;
        uint16_t what;
        int32_t lastError;
        uint32_t message, when;
        uint16_t modifiers;
    } const rows[] = {
        {"PA_SetAreaFocusable", kzfamilies::kAreaSetFocusable, 20, 0, 101, 2, 3},
        {"PA_SetAreaFocusable elsewhere", kzfamilies::kAreaSetFocusable, 1, 4005, 1, 2, 3},
        {"PA_SetAreaIsVariableFrame", kzfamilies::kAreaSetVariableFrame, 27, 0, 104, 2, 3},
        {"PA_SetAreaIsVariableFrame elsewhere", kzfamilies::kAreaSetVariableFrame, 28, 4005, 1, 2,
         3},
        {"PA_SetPrintSize", kzfamilies::kAreaSetPrintSize, 28, 0, 321, 2, 3},
        {"PA_AcceptSelect refusing", kzfamilies::kAreaAcceptSelect, 21, 0, 103, 2, 3},
        {"PA_AcceptSelect elsewhere", kzfamilies::kAreaAcceptSelect, 22, 4005, 1, 2, 3},
        {"PA_AcceptDeselect accepting", kzfamilies::kAreaAcceptDeselect, 22, 0, 0, 2, 3},
        {"PA_CustomizeDragOver", kzfamilies::kAreaCustomizeDragOver, 81, 0, 1, 2, 1},
        {"PA_AllowDrop", kzfamilies::kAreaAllowDrop, 80, 0, 1, 2, 0x4F4B},
        {"PA_AllowDrop elsewhere", kzfamilies::kAreaAllowDrop, 82, 4005, 1, 2, 3},
        {"PA_CustomizeDesignMode", kzfamilies::kAreaCustomizeDesignMode, 26, 0, 102, 2, 3},
        {"PA_SetMenuIcon", kzfamilies::kAreaSetMenuIcon, 604, 0, 604, uint32_t(-5), 3},
        {"PA_SetAdvancedPropertiesEditable", kzfamilies::kAreaSetPropertiesEditable, 603, 0, 603, 2,
         3},
        {"PA_DontTakeEvent", kzfamilies::kAreaDontTakeEvent, 6, kErrorUntouched, 112, 2, 3},
        {"PA_CallPluginAreaMethod on idle", kzfamilies::kAreaCallMethod, 0, 0, 301, 2, 3},
        {"PA_CallPluginAreaMethod on a key", kzfamilies::kAreaCallMethod, 3, 0, 301, 2, 3},
        {"PA_CallPluginAreaMethod on mouse up", kzfamilies::kAreaCallMethod, 2, 4005, 1, 2, 3},
        {"PA_GotoNextField on auto key", kzfamilies::kAreaGotoNextField, 5, 0, 110, 2, 3},
        {"PA_GotoPreviousField on mouse down", kzfamilies::kAreaGotoPreviousField, 1, 0, 111, 2, 3},
        {"PA_PublishWebPicture", kzfamilies::kAreaPublishWebPicture, 128, 0, 1, 2, 3},
        {"PA_RequestRedraw", kzfamilies::kAreaRequestRedraw, 72, 0, 1, 2, 1},
        {"PA_RequestRedraw elsewhere", kzfamilies::kAreaRequestRedraw, 71, 4005, 1, 2, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RowCall answer{};
        const AreaEvent got = Call(row.row, AreaEvent{row.what, 1, 2, 0, 0, 3}, &answer);
        EXPECT_EQ(got.what, row.what);
        EXPECT_EQ(got.message, row.message);
        EXPECT_EQ(got.when, row.when);
        EXPECT_EQ(got.modifiers, row.modifiers);
        EXPECT_EQ(answer.lastError, row.lastError);
    }
}

// The readers: what each reads of the event the host passes (what, message, when, where), and
// 0 or nothing on another; those bound to events set the last error 0 on theirs, 4005 on
// another. An answer of -999 is none; out0 and out1 are what the pointers received (77: left).
TEST_F(LibraryFamilyAreas, EachReaderReadsItsEvent) {
    struct Row {
        const char* name;
        kzfamilies::AreaRow row;
        uint16_t what;
        uint32_t message, when;
        int16_t v, h;
        int64_t result;
        int32_t out0, out1, lastError;
    } const rows[] = {
        {"PA_GetAreaEvent", kzfamilies::kAreaGetEvent, 39, 0, 0, 0, 0, 39, 0, 0, kErrorUntouched},
        {"PA_GetClick", kzfamilies::kAreaGetClick, 1, 0, 0, 30, 40, -999, 40, 30, 0},
        {"PA_GetClick on a key", kzfamilies::kAreaGetClick, 3, 0, 0, 30, 40, -999, 0, 0, 4005},
        {"PA_GetMouseWheelIncrement", kzfamilies::kAreaGetWheel, 39, 0xFFFE, 0, 0, 0, -2, 0, 0, 0},
        {"PA_GetMouseWheelIncrement elsewhere", kzfamilies::kAreaGetWheel, 1, 0xFFFE, 0, 0, 0, 0, 0,
         0, 4005},
        {"PA_GetKey", kzfamilies::kAreaGetKey, 3, 0x0161, 0, 0, 0, 0x61, 0, 0, 0},
        {"PA_GetKey on auto key", kzfamilies::kAreaGetKey, 5, 0x0162, 0, 0, 0, 0x62, 0, 0, 0},
        {"PA_GetKey elsewhere", kzfamilies::kAreaGetKey, 1, 0x0161, 0, 0, 0, 0, 0, 0, 4005},
        {"PA_GetPageChange", kzfamilies::kAreaGetPageChange, 71, 0, 0x10005, 0, 3, -999, 3, 5, 0},
        {"PA_GetPageChange elsewhere", kzfamilies::kAreaGetPageChange, 1, 0, 0x10005, 0, 3, -999,
         77, 77, 4005},
        {"PA_IsActivated", kzfamilies::kAreaIsActivated, 21, 0, 1, 0, 0, 1, 0, 0, 0},
        {"PA_IsActivated elsewhere", kzfamilies::kAreaIsActivated, 22, 0, 1, 0, 0, 0, 0, 0, 4005},
        {"PA_IsDeActivated", kzfamilies::kAreaIsDeActivated, 22, 0, 1, 0, 0, 1, 0, 0, 0},
        {"PA_IsDeActivated not when 1", kzfamilies::kAreaIsDeActivated, 22, 0, 2, 0, 0, 0, 0, 0, 0},
        {"PA_GetWebDataToDispose", kzfamilies::kAreaGetWebDataToDispose, 130, 0, 0, 1, 2,
         0x00010002, 0, 0, 0},
        {"PA_GetWebDataToDispose elsewhere", kzfamilies::kAreaGetWebDataToDispose, 131, 0, 0, 1, 2,
         0, 0, 0, 4005},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RowCall answer{};
        Call(row.row, AreaEvent{row.what, row.message, row.when, row.v, row.h, 0}, &answer);
        EXPECT_EQ(answer.result, row.result);
        EXPECT_EQ(answer.outs[0], row.out0);
        EXPECT_EQ(answer.outs[1], row.out1);
        EXPECT_EQ(answer.lastError, row.lastError);
    }
}

// The rectangle and name the host gives the area, and the reference the plug-in keeps.
TEST_F(LibraryFamilyAreas, TheAreasRectangleNameAndReference) {
    RowCall rect{};
    Call(kzfamilies::kAreaGetRect, AreaEvent{6, 0, 0, 0, 0, 0}, &rect);
    EXPECT_EQ(rect.outs[0], 10);
    EXPECT_EQ(rect.outs[1], 20);
    EXPECT_EQ(rect.outs[2], 110);
    EXPECT_EQ(rect.outs[3], 220);
    RowCall name{};
    Call(kzfamilies::kAreaGetName, AreaEvent{6, 0, 0, 0, 0, 0}, &name);
    EXPECT_STREQ(name.out, "vFamilies");
    int32_t reference = 0;
    RowCall set{};
    Call(kzfamilies::kAreaSetReference, AreaEvent{6, 0, 0, 0, 0, 0}, &set, &reference);
    EXPECT_EQ(reference, 4242);
    EXPECT_EQ(set.lastError, kErrorUntouched);
}

} // namespace
