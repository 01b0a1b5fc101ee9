// A plug-in built on the library whose one routine runs a PA_ function of the packed-record,
// method, token, user, window, web, editor, dialog, process, printing, log, server and area
// families on request (ApiFamiliesPlugin.h), so that the host's tests see each function's answer
// end to end: the library in a loaded module calling the host's dispatcher.
#include <KzPluginAPI.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ApiFamiliesPlugin.h"
#include "LibraryState.h"

namespace {

using kzfamilies::RowCall;

// The answer of the last area row, read back through kAreaAnswer.
RowCall gAreaAnswer{};

void HostProcedure() {}

// The body of the module's own processes: it runs and ends.
int32_t gProcessRuns = 0;
void ProcessWork() {
    ++gProcessRuns;
}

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
    case kzfamilies::kGetHWND:
        c.result = static_cast<int32_t>(reinterpret_cast<intptr_t>(PA_GetHWND(window)));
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
    case kzfamilies::kAreaAnswer:
        // Read once: its row names the area row that ran (0 when none ran since).
        c = gAreaAnswer;
        gAreaAnswer = RowCall{};
        return;
    default:
        break;
    }
}

void RunAreaReaders(int32_t row, PA_PluginParameters params, RowCall& c) {
    switch (row) {
    case kzfamilies::kAreaGetEvent:
        c.result = PA_GetAreaEvent(params);
        break;
    case kzfamilies::kAreaGetRect: {
        const PA_Rect r = PA_GetAreaRect(params);
        c.outs[0] = r.fTop;
        c.outs[1] = r.fLeft;
        c.outs[2] = r.fBottom;
        c.outs[3] = r.fRight;
        break;
    }
    case kzfamilies::kAreaGetName:
        PA_GetAreaName(params, c.out);
        break;
    case kzfamilies::kAreaGetClick: {
        int16_t x = 77, y = 77;
        PA_GetClick(params, &x, &y);
        c.outs[0] = x;
        c.outs[1] = y;
        break;
    }
    case kzfamilies::kAreaGetWheel:
        c.result = PA_GetMouseWheelIncrement(params);
        break;
    case kzfamilies::kAreaGetKey:
        c.result = static_cast<uint8_t>(PA_GetKey(params));
        break;
    case kzfamilies::kAreaGetPageChange: {
        int16_t from = 77, to = 77;
        PA_GetPageChange(params, &from, &to);
        c.outs[0] = from;
        c.outs[1] = to;
        break;
    }
    case kzfamilies::kAreaIsActivated:
        c.result = PA_IsActivated(params);
        break;
    case kzfamilies::kAreaIsDeActivated:
        c.result = PA_IsDeActivated(params);
        break;
    case kzfamilies::kAreaGetWebDataToDispose:
        c.result = reinterpret_cast<intptr_t>(PA_GetWebDataToDispose(params));
        break;
    default:
        break;
    }
}

void RunAreaReplies(int32_t row, PA_PluginParameters params) {
    switch (row) {
    case kzfamilies::kAreaSetFocusable:
        PA_SetAreaFocusable(params, 1);
        break;
    case kzfamilies::kAreaSetVariableFrame:
        PA_SetAreaIsVariableFrame(params);
        break;
    case kzfamilies::kAreaSetPrintSize:
        PA_SetPrintSize(params, 321);
        break;
    case kzfamilies::kAreaAcceptSelect:
        PA_AcceptSelect(params, 0);
        break;
    case kzfamilies::kAreaAcceptDeselect:
        PA_AcceptDeselect(params, 1);
        break;
    case kzfamilies::kAreaCustomizeDragOver:
        PA_CustomizeDragOver(params);
        break;
    case kzfamilies::kAreaAllowDrop:
        PA_AllowDrop(params, 1);
        break;
    case kzfamilies::kAreaCustomizeDesignMode:
        PA_CustomizeDesignMode(params);
        break;
    case kzfamilies::kAreaSetMenuIcon:
        PA_SetMenuIcon(params, -5);
        break;
    case kzfamilies::kAreaSetPropertiesEditable:
        PA_SetAdvancedPropertiesEditable(params, 1);
        break;
    case kzfamilies::kAreaDontTakeEvent:
        PA_DontTakeEvent(params);
        break;
    case kzfamilies::kAreaCallMethod:
        PA_CallPluginAreaMethod(params);
        break;
    case kzfamilies::kAreaGotoNextField:
        PA_GotoNextField(params);
        break;
    case kzfamilies::kAreaGotoPreviousField:
        PA_GotoPreviousField(params);
        break;
    case kzfamilies::kAreaPublishWebPicture:
        PA_PublishWebPicture(params, 1);
        break;
    case kzfamilies::kAreaRequestRedraw:
        PA_RequestRedraw(params);
        break;
    default:
        break;
    }
}

// The area row named by the area's reference; the reference stays the row unless the row sets
// it.
void RunAreaRow(PA_PluginParameters params) {
    const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(PA_GetAreaReference(params)));
    gAreaAnswer = RowCall{};
    gAreaAnswer.row = row;
    gAreaAnswer.result = -999;
    sErrorCode = kzfamilies::kErrorUntouched;
    if (row == kzfamilies::kAreaSetReference)
        PA_SetAreaReference(params, reinterpret_cast<void*>(intptr_t{4242}));
    else if (row < kzfamilies::kAreaSetFocusable)
        RunAreaReaders(row, params, gAreaAnswer);
    else
        RunAreaReplies(row, params);
    gAreaAnswer.lastError = PA_GetLastError();
}

// The type of the resources the rows make.
constexpr uint32_t kRowResourceType = 0x54455354; // 'TEST'

void RunLaterRows(RowCall& c) {
    const auto file = int16_t(c.args[0]);
    const auto id = int16_t(c.args[1]);
    switch (c.row) {
    case kzfamilies::kTokensAsFunction: {
        char tokens[256] = {};
        const int32_t n = PA_Tokenize(c.text, TextLength(c), tokens);
        const PA_Variable v = PA_ExecuteTokensAsFunction(tokens, n);
        c.result = v.fType;
        c.outs[0] = v.fType == eVK_Real ? int32_t(v.uValue.fReal) : 0;
        break;
    }
    case kzfamilies::kCreateResource:
        c.result = PA_CreateResource(file, kRowResourceType, id, c.text, "abcd", 4);
        break;
    case kzfamilies::kGetResource:
        c.result = PA_GetResource(file, kRowResourceType, id, c.out);
        break;
    case kzfamilies::kCountResources:
        c.result = PA_CountResources(file, kRowResourceType);
        break;
    case kzfamilies::kGetResourceName:
        PA_GetResourceName(file, kRowResourceType, id, c.out);
        break;
    case kzfamilies::kRemoveResourceByID:
        PA_RemoveResourceByID(file, kRowResourceType, id);
        break;
    case kzfamilies::kNewProcess:
        c.result = PA_NewProcess(ProcessWork, 65536, c.text);
        c.outs[0] = gProcessRuns;
        break;
    case kzfamilies::kProcessRuns:
        c.result = gProcessRuns;
        break;
    case kzfamilies::kOpenURL:
        PA_OpenURL(c.text, TextLength(c));
        break;
    default:
        break;
    }
}

void RunRecordRows(RowCall& c) {
    const auto table = int16_t(c.args[0]);
    switch (c.row) {
    case kzfamilies::kSetPackedRecord:
        PA_SetPackedRecord(table, c.text, TextLength(c));
        break;
    case kzfamilies::kCopyNamedSelection:
        PA_CopyNamedSelection(table, c.text);
        break;
    case kzfamilies::kCutNamedSelection:
        PA_CutNamedSelection(table, c.text);
        break;
    case kzfamilies::kUseNamedSelection:
        PA_UseNamedSelection(c.text);
        break;
    case kzfamilies::kClearNamedSelection:
        PA_ClearNamedSelection(c.text);
        break;
    case kzfamilies::kCreateEmptySet:
        PA_CreateEmptySet(table, c.text);
        break;
    case kzfamilies::kDeleteSet:
        PA_DeleteSet(c.text);
        break;
    case kzfamilies::kAddToSet:
        PA_AddToSet(table, c.text);
        break;
    case kzfamilies::kExecuteMethod:
        PA_ExecuteMethod(c.text, TextLength(c));
        break;
    case kzfamilies::kCountUserGroups:
        c.result = PA_CountUserGroups(PA_UserKind(c.args[0]));
        break;
    case kzfamilies::kGetIndGroupName:
        std::strcpy(c.out, "kept");
        PA_GetIndGroupName(c.args[0], PA_UserKind(c.args[1]), c.out);
        break;
    default:
        break;
    }
}

void RunPluginWindowRows(RowCall& c) {
    switch (c.row) {
    case kzfamilies::kClosePluginWindow:
        PA_ClosePluginWindow(c.args[0]);
        break;
    case kzfamilies::kSetPluginWindowTitle:
        PA_SetPluginWindowTitle(c.args[0], c.text);
        break;
    case kzfamilies::kSetPluginAreaClipMode:
        PA_SetPluginAreaClipMode(c.args[0], char(c.args[1]));
        break;
    case kzfamilies::kUpdateVariables:
        PA_UpdateVariables();
        break;
    case kzfamilies::kGetWindowPtr:
        c.result = static_cast<int32_t>(reinterpret_cast<intptr_t>(PA_GetWindowPtr(c.args[0])));
        break;
    case kzfamilies::kGotoArea:
        PA_GotoArea(c.text);
        break;
    case kzfamilies::kUpdateEditMenu:
        PA_UpdateEditMenu(1, 0, 1, 1, 0, 0, 1);
        break;
    case kzfamilies::kCreateTip:
        PA_CreateTip(c.text, 0, int16_t(c.args[0]), int16_t(c.args[1]), PA_Rect{1, 2, 3, 4});
        break;
    default:
        break;
    }
}

void RunSchedulingRows(RowCall& c) {
    const int32_t process = c.args[0];
    switch (c.row) {
    case kzfamilies::kSetWindowProcess:
        PA_SetWindowProcess(c.args[0], c.args[1]);
        break;
    case kzfamilies::kFreezeProcess:
        PA_FreezeProcess(process);
        break;
    case kzfamilies::kUnfreezeProcess:
        PA_UnfreezeProcess(process);
        break;
    case kzfamilies::kPutProcessToSleep:
        PA_PutProcessToSleep(process, c.args[1]);
        break;
    case kzfamilies::kYield:
        PA_Yield();
        break;
    case kzfamilies::kYieldAbsolute:
        PA_YieldAbsolute();
        break;
    case kzfamilies::kWaitNextEvent: {
        PA_Event event{};
        event.fWhat = 77;
        c.result = PA_WaitNextEvent(&event);
        c.outs[0] = event.fWhat;
        c.outs[1] = int32_t(event.fMessage);
        c.outs[2] = int32_t(event.fWhen);
        c.outs[3] = int32_t(uint32_t(uint16_t(event.fWhereV)) << 16 | uint16_t(event.fWhereH));
        std::snprintf(c.out, sizeof c.out, "%d %lld", int(event.fModifiers),
                      static_cast<long long>(event.fMessage));
        break;
    }
    case kzfamilies::kPostMacEvent: {
        // The kind, the message and the time from the arguments; the place 12, 34 and the shift
        // key always.
        PA_Event event{};
        event.fWhat = int16_t(c.args[1]);
        event.fMessage = c.args[2];
        event.fWhen = c.args[3];
        event.fWhereV = 12;
        event.fWhereH = 34;
        event.fModifiers = 0x0200;
        PA_PostMacEvent(process, &event);
        break;
    }
    default:
        break;
    }
}

void RunLogFieldRows(RowCall& c) {
    PA_LogTag tag{};
    const auto field = int16_t(c.args[0]);
    switch (c.row) {
    case kzfamilies::kGetLogFieldKind:
        c.result = static_cast<int32_t>(PA_GetLogFieldKind(&tag, field, c.text, TextLength(c)));
        break;
    case kzfamilies::kGetLogField:
        std::strcpy(c.out, "kept");
        PA_GetLogField(&tag, field, c.text, TextLength(c), c.out);
        break;
    case kzfamilies::kGetTextLogField:
        std::strcpy(c.out, "kept");
        c.result = PA_GetTextLogField(&tag, field, c.text, TextLength(c), c.out);
        break;
    case kzfamilies::kGetPictureLogField: {
        PA_PictureInfo info{};
        c.result = PA_GetPictureLogField(&tag, field, c.text, TextLength(c), c.out, &info);
        break;
    }
    default:
        break;
    }
}

void RunRow(RowCall& c) {
    const bool areaAnswer = c.row == kzfamilies::kAreaAnswer;
    sErrorCode = kzfamilies::kErrorUntouched;
    if (c.row >= kzfamilies::kGetLogFieldKind)
        RunLogFieldRows(c);
    else if (c.row >= kzfamilies::kSetWindowProcess)
        RunSchedulingRows(c);
    else if (c.row >= kzfamilies::kClosePluginWindow)
        RunPluginWindowRows(c);
    else if (c.row > kzfamilies::kOpenURL)
        RunRecordRows(c);
    else if (c.row > kzfamilies::kAreaAnswer)
        RunLaterRows(c);
    else if (c.row <= kzfamilies::kExecuteTokensForged)
        RunMethodRows(c);
    else if (c.row <= kzfamilies::kCountConnectedUsers)
        RunUserRows(c);
    else if (c.row <= kzfamilies::kPictureEditor)
        RunWindowRows(c);
    else if (c.row <= kzfamilies::kCloseDialog)
        RunDialogRows(c);
    else
        RunProcessRows(c);
    if (!areaAnswer) c.lastError = PA_GetLastError();
}

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    if (!params || !params->fParameters || !params->fParameters[0]) return;
    if (selector == kzfamilies::kRowRoutine)
        RunRow(*static_cast<RowCall*>(params->fParameters[0]));
    else if (selector == kzfamilies::kAreaRoutine)
        RunAreaRow(params);
}
