// A plug-in built on the library whose one routine runs a PA_ function of the packed-record,
// method, token, user, window, web, editor, dialog, process, printing, log, server and area
// families on request (ApiFamiliesPlugin.h), so that the host's tests see each function's answer
// end to end: the library in a loaded module calling the host's dispatcher.
#include <KzPluginAPI.h>

#include <cstring>
#include <string>

#include "ApiFamiliesPlugin.h"
#include "LibraryState.h"

namespace {

using kzfamilies::RowCall;

void HostProcedure() {}

// A window reference handed back as a 32-bit number of the host's low arena.
int32_t Ref(PA_WindowRef w) {
    return static_cast<int32_t>(w);
}

PA_Rect RectOf(const RowCall& c) {
    return PA_Rect{int16_t(c.args[0]), int16_t(c.args[1]), int16_t(c.args[2]), int16_t(c.args[3])};
}

// The text argument's bytes, for the functions that take a buffer and its length.
int32_t TextLength(const RowCall& c) {
    return int32_t(std::strlen(c.text));
}

void RunMethodRows(RowCall& c) {
    switch (c.row) {
    case kzfamilies::kGetPackedRecord:
        c.result = PA_GetPackedRecord(int16_t(c.args[0]), nullptr);
        break;
    case kzfamilies::kCreateSet:
        PA_CreateSet(int16_t(c.args[0]), c.text);
        break;
    case kzfamilies::kUseSet:
        PA_UseSet(c.text);
        break;
    case kzfamilies::kCreateMethod: {
        PA_MethodFlags flags{};
        PA_CreateMethod(c.text, flags, "$0:=1", 5, "");
        break;
    }
    case kzfamilies::kGetMethodID:
        c.result = PA_GetMethodID(c.text);
        break;
    case kzfamilies::kExecuteMethodByID: {
        const PA_Variable v = PA_ExecuteMethodByID(c.args[0], nullptr, 0);
        c.result = v.fType;
        break;
    }
    case kzfamilies::kExecuteFunction: {
        const PA_Variable v = PA_ExecuteFunction(c.text, TextLength(c));
        c.result = v.fType;
        c.outs[0] = v.fType == eVK_Real ? int32_t(v.uValue.fReal) : 0;
        break;
    }
    case kzfamilies::kTokenize: {
        char tokens[256] = {};
        c.result = PA_Tokenize(c.text, TextLength(c), tokens);
        std::memcpy(c.out, tokens, sizeof c.out);
        break;
    }
    case kzfamilies::kTokenizeSwapTwice: {
        char tokens[256] = {};
        const int32_t n = PA_Tokenize(c.text, TextLength(c), tokens);
        char kept[256];
        std::memcpy(kept, tokens, sizeof kept);
        PA_ByteSwapTokens(tokens, n);
        c.outs[0] = n > 0 && std::memcmp(kept, tokens, size_t(n)) != 0;
        PA_ByteSwapTokens(tokens, n);
        c.outs[1] = n > 0 && std::memcmp(kept, tokens, size_t(n)) == 0;
        c.result = n;
        break;
    }
    case kzfamilies::kDetokenize: {
        std::strcpy(c.out, "kept");
        c.result = PA_Detokenize(c.text, TextLength(c), c.out);
        break;
    }
    case kzfamilies::kExecuteTokensForged:
        // Bytes that are no token line of the host's.
        PA_ExecuteTokens(c.text, TextLength(c));
        break;
    default:
        break;
    }
}

void RunUserRows(RowCall& c) {
    switch (c.row) {
    case kzfamilies::kGetUserName:
        PA_GetUserName(c.out);
        break;
    case kzfamilies::kGetCurrentUserID:
        c.result = PA_GetCurrentUserID();
        break;
    case kzfamilies::kCountUsers:
        c.result = PA_CountUsers(PA_UserKind(c.args[0]));
        break;
    case kzfamilies::kGetIndUserName:
        std::strcpy(c.out, "kept");
        PA_GetIndUserName(c.args[0], PA_UserKind(c.args[1]), c.out);
        break;
    case kzfamilies::kCountConnectedUsers:
        c.result = PA_CountConnectedUsers();
        break;
    default:
        break;
    }
}

void RunWindowRows(RowCall& c) {
    const PA_WindowRef window = c.args[0];
    switch (c.row) {
    case kzfamilies::kNewWindow:
        c.result = Ref(PA_NewWindow(RectOf(c), eWL_Window, 0, c.text, 1));
        break;
    case kzfamilies::kCloseWindow:
        PA_CloseWindow(window);
        break;
    case kzfamilies::kSetWindowFocused:
        PA_SetWindowFocused(window);
        break;
    case kzfamilies::kGetWindowFocused:
        c.result = Ref(PA_GetWindowFocused());
        break;
    case kzfamilies::kIsWindowFocused:
        c.result = PA_IsWindowFocused(window);
        break;
    case kzfamilies::kIsWindowFocusable:
        c.result = PA_IsWindowFocusable(window);
        break;
    case kzfamilies::kSetWindowFocusable:
        PA_SetWindowFocusable(window, char(c.args[1]));
        break;
    case kzfamilies::kRedrawWindow:
        PA_RedrawWindow();
        break;
    case kzfamilies::kGetCurrentTEHandle:
        c.result = PA_GetCurrentTEHandle() != nullptr;
        break;
    case kzfamilies::kSetWebListeners:
        PA_SetWebListeners(HostProcedure, HostProcedure, HostProcedure, HostProcedure,
                           HostProcedure, HostProcedure);
        break;
    case kzfamilies::kSetWebFilters:
        PA_SetWebFilters(HostProcedure, HostProcedure, HostProcedure, 1);
        break;
    case kzfamilies::kStartWebServer:
        PA_StartWebServer();
        break;
    case kzfamilies::kStopWebServer:
        PA_StopWebServer();
        break;
    case kzfamilies::kGetWebServerInfo:
        c.outs[0] = c.outs[1] = 77;
        PA_GetWebServerInfo(&c.outs[0], &c.outs[1]);
        break;
    case kzfamilies::kSetWebTCPport:
        PA_SetWebTCPport(c.args[0]);
        break;
    case kzfamilies::kGetWebContext:
        c.outs[0] = c.outs[1] = 77;
        std::strcpy(c.out, "kept");
        PA_GetWebContext(&c.outs[0], &c.outs[1], c.out);
        break;
    case kzfamilies::kGetWebTimeOut:
        c.result = PA_GetWebTimeOut();
        break;
    case kzfamilies::kSetWebTimeOut:
        PA_SetWebTimeOut(c.args[0]);
        break;
    case kzfamilies::kInstallSpeller:
        PA_InstallKzQuillSpeller(HostProcedure);
        break;
    case kzfamilies::kGetSpeller:
        c.result = PA_GetKzQuillSpellerProcPtr() != nullptr;
        break;
    case kzfamilies::kConvertPicture:
        c.result = PA_ConvertPicture(c.text, TextLength(c), 0x504E4766 /* 'PNGf' */) != nullptr;
        break;
    case kzfamilies::kPictureToGIF:
        c.result = PA_PictureToGIF(c.text, TextLength(c)) != nullptr;
        break;
    case kzfamilies::kPictureToEMF:
        c.result = PA_PictureToEMF(c.text, TextLength(c)) != nullptr;
        break;
    case kzfamilies::kMethodEditor:
        PA_MethodEditor(c.text, 1);
        break;
    case kzfamilies::kFormulaEditor: {
        std::strcpy(c.out, c.text);
        int32_t len = TextLength(c);
        c.result = PA_FormulaEditor(1, c.out, &len);
        c.outs[0] = len;
        break;
    }
    case kzfamilies::kPictureEditor:
        c.result = PA_PictureEditor(c.text, "PICT", 4) != nullptr;
        break;
    default:
        break;
    }
}

void RunDialogRows(RowCall& c) {
    switch (c.row) {
    case kzfamilies::kNewDialog:
        c.result = PA_NewDialog();
        break;
    case kzfamilies::kOpenDialog:
        c.result = PA_OpenDialog(c.args[0], c.text, 1);
        break;
    case kzfamilies::kCloseDialog:
        PA_CloseDialog(c.args[0]);
        break;
    default:
        break;
    }
}

void RunProcessRows(RowCall& c) {
    switch (c.row) {
    case kzfamilies::kLockDatabase:
        PA_LockDatabase();
        break;
    case kzfamilies::kUnlockDatabase:
        PA_UnlockDatabase();
        break;
    case kzfamilies::kNewLog:
        PA_NewLog(c.text);
        break;
    case kzfamilies::kOpenLog:
        PA_OpenLog(c.text);
        break;
    case kzfamilies::kGetLogInfo: {
        PA_LogHeader header;
        std::memset(&header, 0x5A, sizeof header);
        PA_GetLogInfo(&header);
        c.result = header.fNbOperations;
        break;
    }
    case kzfamilies::kPerformLogAction: {
        PA_LogTag tag{};
        PA_PerformLogAction(&tag, c.text, TextLength(c));
        break;
    }
    case kzfamilies::kCountActiveProcess:
        c.result = PA_CountActiveProcess();
        break;
    case kzfamilies::kCountTotalProcess:
        c.result = PA_CountTotalProcess();
        break;
    case kzfamilies::kGetCurrentProcessNumber:
        c.result = PA_GetCurrentProcessNumber();
        break;
    case kzfamilies::kGetProcessInfo:
        std::strcpy(c.out, "kept");
        c.outs[0] = c.outs[1] = 77;
        PA_GetProcessInfo(c.args[0], c.out, &c.outs[0], &c.outs[1]);
        break;
    case kzfamilies::kIsProcessDying:
        c.result = PA_IsProcessDying();
        break;
    case kzfamilies::kGetFrontWindowProcess:
        c.result = PA_GetFrontWindowProcess(char(c.args[0]));
        break;
    case kzfamilies::kGetWindowProcess:
        c.result = PA_GetWindowProcess(c.args[0]);
        break;
    case kzfamilies::kTryToOpenPrinterSession:
        c.result = PA_TryToOpenPrinterSession();
        break;
    case kzfamilies::kClosePrinterSession:
        PA_ClosePrinterSession();
        break;
    case kzfamilies::kReceiveDocumentFromServer:
        c.result = PA_ReceiveDocumentFromServer(c.text, nullptr);
        break;
    case kzfamilies::kDocumentExistOnServer:
        c.result =
            PA_DocumentExistOnServer(c.text, 0x54455854 /* 'TEXT' */, 0x4B7A4D64 /* 'KzMd' */);
        break;
    case kzfamilies::kSendDataToServer:
        PA_SendDataToServer(1, 2, 3, c.text, TextLength(c));
        break;
    case kzfamilies::kReceiveDataFromServer:
        c.result = PA_ReceiveDataFromServer(1, 2, 3, c.out);
        break;
    case kzfamilies::kGetUpdateHDC:
        c.result = PA_GetUpdateHDC();
        break;
    default:
        break;
    }
}

void RunRow(RowCall& c) {
    sErrorCode = kzfamilies::kErrorUntouched;
    if (c.row <= kzfamilies::kExecuteTokensForged)
        RunMethodRows(c);
    else if (c.row <= kzfamilies::kCountConnectedUsers)
        RunUserRows(c);
    else if (c.row <= kzfamilies::kPictureEditor)
        RunWindowRows(c);
    else if (c.row <= kzfamilies::kCloseDialog)
        RunDialogRows(c);
    else
        RunProcessRows(c);
    c.lastError = PA_GetLastError();
}

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    if (selector != kzfamilies::kRowRoutine || !params || !params->fParameters ||
        !params->fParameters[0])
        return;
    RunRow(*static_cast<RowCall*>(params->fParameters[0]));
}
