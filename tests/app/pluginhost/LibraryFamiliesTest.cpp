// The plug-in API library's packed-record, method, token, user, window, web, editor, dialog,
// process, printing, log, server and area functions end to end: the families module is loaded
// from a temporary application's Contents/Plugins/ by the real loader, its routine runs one
// function per row, and each answer and last error is what the real host gives. The services
// this host does not serve answer -1 where the function reports the host's error, and the
// function's presets otherwise.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <KzPluginTypes.h>

#include "ApiFamiliesPlugin.h"
#include "PluginFolderFixture.h"
#include "ShellTestSupport.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginProcessMessages.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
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
        RowCall call{};
        call.row = row;
        int n = 0;
        for (int32_t a : args)
            call.args[n++] = a;
        std::strncpy(call.text, text, sizeof call.text - 1);
        call.result = -999;
        void* parameters[] = {&call, nullptr};
        CallPluginCommand(kzfamilies::kRowRoutine, parameters, 0, nullptr, false);
        return call;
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
    Run(kzfamilies::kCloseWindow, {a});
    Run(kzfamilies::kCloseWindow, {b});
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {a}).result, 0);
    EXPECT_EQ(Run(kzfamilies::kIsWindowFocused, {b}).result, 0);
    EXPECT_EQ(Run(kzfamilies::kGetWindowFocused).result, 0);
    PurgeDeadWindows();
    EXPECT_EQ(GetWindowTableCount(), windows);
}

} // namespace
