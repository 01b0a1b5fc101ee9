// Windows, focus, tips, the Edit menu, the web server hooks, URLs, the speller, the host's
// editors and standard dialogs, and picture conversion: one host call each (two for NewWindow).
#include <algorithm>
#include <cstring>

#include "WindowServices.h"

using namespace kzpa::windows;

namespace {

constexpr size_t kAreaNameMax = 81;

#ifndef KZ_PLUGIN_API_NEWER
void SetName(EngineBlock& block, const char* name) {
    block.fName[0] = 0;
    if (name) FromUserString(name, block.fName);
}
#endif

PA_Handle ConvertPicture(const void* picture, int32_t len, intptr_t converter, intptr_t format) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = FromUserData(picture, len);
    PA_Handle copy = block.fHandle;
    block.fParam2 = converter;
    block.fParam3 = format;
    kzpa::Send(kConvertPicture, block);
    if (copy) PA_DisposeHandle(copy);
    sErrorCode = eER_NoErr;
    return reinterpret_cast<PA_Handle>(block.fParam1);
}

} // namespace

#ifndef KZ_PLUGIN_API_NEWER
PA_PluginRef PA_OpenPluginWindow(const char* areaName, const char* title, PA_Rect rect) {
    EngineBlock block = kzpa::NewBlock();
    if (areaName) {
        const size_t length = std::min(std::strlen(areaName), kAreaNameMax);
        std::memcpy(block.fString, areaName, length);
        block.fString[length] = 0;
    }
    SetName(block, title);
    block.fParam1 = Packed(rect.fTop, rect.fLeft);
    block.fParam2 = Packed(rect.fBottom, rect.fRight);
    return static_cast<PA_PluginRef>(
        ReferenceOf(SendClearingError(kOpenPluginWindow, block).fHandle));
}
#endif

void PA_ClosePluginWindow(PA_PluginRef pluginRef) {
    SendClearingError(kClosePluginWindow, WindowBlock<EngineBlock>(pluginRef));
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetPluginWindowTitle(PA_PluginRef pluginRef, const char* title) {
    EngineBlock block = WindowBlock<EngineBlock>(pluginRef);
    SetName(block, title);
    kzpa::SendKeepError(kSetPluginWindowTitle, block);
}
#endif

void PA_SetPluginAreaClipMode(PA_PluginRef pluginRef, char clipChildren) {
    EngineBlock block = WindowBlock<EngineBlock>(pluginRef);
    block.fManyToOne = static_cast<uint8_t>(clipChildren);
    kzpa::SendKeepError(kSetPluginAreaClipMode, block);
}

#ifndef KZ_PLUGIN_API_NEWER
PA_WindowRef PA_NewWindow(PA_Rect rect, PA_WindowLevel level, int16_t kind, const char* title,
                          char closeBox) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = level;
    kzpa::Send(kNextWindowKind, block);
    SetName(block, title);
    block.fParam1 = reinterpret_cast<intptr_t>(&rect);
    block.fParam2 = kind;
    block.fParam3 = closeBox;
    block.fParam4 = 0;
    return static_cast<PA_WindowRef>(ReferenceOf(SendClearingError(kNewWindow, block).fHandle));
}
#endif

void PA_CloseWindow(PA_WindowRef window) {
    SendClearingError(kCloseWindow, WindowBlock<EngineBlock>(window));
}

void PA_RedrawWindow() {
    SendClearingError(kRedrawWindow, kzpa::NewBlock());
}

void PA_UpdateVariables() {
    SendClearingError(kUpdateVariables, kzpa::NewBlock());
}

void* PA_GetHWND(PA_WindowRef window) {
    EngineBlock block = WindowBlock<EngineBlock>(window);
    kzpa::SendKeepError(kCurrentPort, block);
    return block.fHandle;
}

void* PA_GetWindowPtr(PA_WindowRef window) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(window));
}

int16_t PA_GetCurrentPage() {
    EngineBlock block = kzpa::NewBlock();
    kzpa::SendKeepError(kCurrentPage, block);
    return static_cast<int16_t>(block.fParam1);
}

void PA_SetWindowFocusable(PA_WindowRef window, char focusable) {
    EngineBlock block = WindowBlock<EngineBlock>(window);
    block.fManyToOne = static_cast<uint8_t>(focusable);
    SendClearingError(kSetWindowFocusable, block);
}

char PA_IsWindowFocusable(PA_WindowRef window) {
    EngineBlock block = WindowBlock<EngineBlock>(window);
    kzpa::SendKeepError(kIsWindowFocusable, block);
    return static_cast<char>(block.fManyToOne);
}

PA_WindowRef PA_GetWindowFocused() {
    return static_cast<PA_WindowRef>(
        ReferenceOf(SendClearingError(kFocusedWindow, kzpa::NewBlock()).fHandle));
}

void PA_SetWindowFocused(PA_WindowRef window) {
    SendClearingError(kSetWindowFocused, WindowBlock<EngineBlock>(window));
}

char PA_IsWindowFocused(PA_WindowRef window) {
    EngineBlock block = WindowBlock<EngineBlock>(window);
    kzpa::SendKeepError(kFocusedWindow, block);
    return static_cast<char>(block.fManyToOne);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GotoArea(const char* variableName) {
    EngineBlock block = kzpa::NewBlock();
    SetName(block, variableName);
    block.fParam1 = StripInterprocessVariableName(block.fName) ? 1 : 0;
    SendClearingError(kGotoArea, block);
}
#endif

void PA_UpdateEditMenu(char undo, char redo, char cut, char copy, char paste, char clear,
                       char selectAll) {
    EngineBlock block = kzpa::NewBlock();
    const char flags[] = {undo, redo, cut, copy, paste, clear, selectAll};
    intptr_t bits = 0;
    for (size_t i = 0; i < sizeof flags; ++i)
        if (flags[i]) bits |= intptr_t{1} << i;
    block.fParam1 = bits;
    SendClearingError(kUpdateEditMenu, block);
}

PA_Handle PA_GetCurrentTEHandle() {
    return SendClearingError(kCurrentTEHandle, kzpa::NewBlock()).fHandle;
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_CreateTip(const char* text, char /*rtf*/, int16_t x, int16_t y, PA_Rect rect) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(&rect);
    if (x != -1 || y != -1) {
        block.fParam2 = kPositionTag;
        block.fParam3 = x;
        block.fParam4 = y;
    }
    block.fLongint = static_cast<int32_t>(kTipsTag);
    SetName(block, text);
    SendClearingError(kShowTip, block);
}
#endif

void PA_SetWebListeners(PA_HostProc listen, PA_HostProc close, PA_HostProc read, PA_HostProc write,
                        PA_HostProc idle, PA_HostProc error) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(listen);
    block.fParam2 = reinterpret_cast<intptr_t>(close);
    block.fParam3 = reinterpret_cast<intptr_t>(read);
    block.fParam4 = reinterpret_cast<intptr_t>(write);
    // The idle and error procedures travel in the 32-bit fields: only addresses that fit them.
    block.fLongint = static_cast<int32_t>(reinterpret_cast<intptr_t>(idle));
    block.fRecord = static_cast<int32_t>(reinterpret_cast<intptr_t>(error));
    block.fHandle = reinterpret_cast<PA_Handle>(static_cast<uintptr_t>(sBinaryFormat));
    SendClearingError(kSetWebListeners, block);
}

void PA_SetWebFilters(PA_HostProc filterIn, PA_HostProc filterOut, PA_HostProc releasePointer,
                      char webFilterMacChars) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(filterIn);
    block.fParam2 = reinterpret_cast<intptr_t>(filterOut);
    block.fParam3 = reinterpret_cast<intptr_t>(releasePointer);
    block.fParam4 = webFilterMacChars;
    block.fHandle = reinterpret_cast<PA_Handle>(static_cast<uintptr_t>(sBinaryFormat));
    SendClearingError(kSetWebFilters, block);
}

void PA_StartWebServer() {
    SendClearingError(kStartWebServer, kzpa::NewBlock());
}

void PA_StopWebServer() {
    SendClearingError(kStopWebServer, kzpa::NewBlock());
}

void PA_GetWebServerInfo(int32_t* webServerProcess, int32_t* TCPport) {
    const EngineBlock block = SendClearingError(kWebServerInfo, kzpa::NewBlock());
    if (webServerProcess) *webServerProcess = static_cast<int32_t>(block.fParam2);
    if (TCPport) *TCPport = static_cast<int32_t>(block.fParam1);
}

void PA_SetWebTCPport(int32_t TCPport) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = TCPport;
    SendClearingError(kSetWebPort, block);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetWebContext(int32_t* context, int32_t* subContext, char* name) {
    const EngineBlock block = SendClearingError(kWebContext, kzpa::NewBlock());
    if (context) *context = static_cast<int32_t>(block.fParam1);
    if (subContext) *subContext = static_cast<int32_t>(block.fParam2);
    if (name) {
        ToUserString(block.fName, name);
        sErrorCode = eER_NoErr;
    }
}
#endif

int32_t PA_GetWebTimeOut() {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = -1;
    return static_cast<int32_t>(SendClearingError(kWebTimeOut, block).fParam2);
}

void PA_SetWebTimeOut(int32_t timeOut) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = timeOut;
    SendClearingError(kWebTimeOut, block);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_OpenURL(const char* url, int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = FromUserText(url, &len);
    PA_Handle text = block.fHandle;
    kzpa::Send(kOpenURL, block);
    if (text) PA_DisposeHandle(text);
    sErrorCode = eER_NoErr;
}
#endif

void PA_InstallKzQuillSpeller(PA_HostProc speller) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(speller);
    block.fParam1 = sBinaryFormat;
    SendClearingError(kInstallSpeller, block);
}

PA_HostProc PA_GetKzQuillSpellerProcPtr() {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = sBinaryFormat;
    return reinterpret_cast<PA_HostProc>(SendClearingError(kSpellerProc, block).fHandle);
}

#ifndef KZ_PLUGIN_API_NEWER
char PA_FormulaEditor(int16_t defaultTable, char* text, int32_t* len) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = defaultTable;
    int32_t length = len ? *len : 0;
    block.fHandle = FromUserText(text, &length);
    if (len) *len = length;
    PA_Handle formula = block.fHandle;
    kzpa::Send(kFormulaEditor, block);
    const char accepted = static_cast<char>(block.fParam1 & 0xFF);
    if (block.fParam1 != 0 && block.fHandle) {
        const int32_t edited = ToUserText(block.fHandle, text);
        if (len) *len = edited;
    }
    if (block.fHandle && block.fHandle != formula) PA_DisposeHandle(block.fHandle);
    if (formula) PA_DisposeHandle(formula);
    sErrorCode = eER_NoErr;
    return accepted;
}
#endif

void PA_QueryDialog(int16_t table) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    SendClearingError(kQueryDialog, block);
}

void PA_OrderByDialog(int16_t table) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    SendClearingError(kOrderByDialog, block);
}

#ifndef KZ_PLUGIN_API_NEWER
PA_Handle PA_PictureEditor(const char* windowTitle, const void* picture, int32_t len) {
    EngineBlock block = kzpa::NewBlock();
    SetName(block, windowTitle);
    block.fHandle = FromUserData(picture, len);
    block.fParam4 = kPictureTag;
    return reinterpret_cast<PA_Handle>(SendClearingError(kPictureEditor, block).fParam1);
}

void PA_MethodEditor(const char* methodName, int32_t lineNumber) {
    EngineBlock block = kzpa::NewBlock();
    block.fManyToOne = 1;
    SetName(block, methodName);
    block.fParam2 = lineNumber;
    kzpa::SendKeepError(kMethodEditor, block);
}

void PA_Alert(const char* message) {
    uint8_t text[256] = {};
    if (message) FromUserString(message, text);
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(text);
    SendClearingError(kAlert, block);
}

char PA_Confirm(const char* message) {
    uint8_t text[256] = {};
    if (message) FromUserString(message, text);
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(text);
    return static_cast<char>(SendClearingError(kConfirm, block).fParam2 & 0xFF);
}

char PA_Request(const char* message, char* value, const char* okButtonTitle,
                const char* cancelButtonTitle) {
    uint8_t strings[4][256] = {};
    const char* given[] = {message, value, okButtonTitle, cancelButtonTitle};
    for (int i = 0; i < 4; ++i)
        if (given[i]) FromUserString(given[i], strings[i]);
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(strings[0]);
    block.fParam2 = reinterpret_cast<intptr_t>(strings[1]);
    block.fParam3 = reinterpret_cast<intptr_t>(strings[2]);
    block.fParam4 = reinterpret_cast<intptr_t>(strings[3]);
    kzpa::Send(kRequest, block);
    if (value) ToUserString(strings[1], value);
    sErrorCode = eER_NoErr;
    return static_cast<char>(block.fManyToOne);
}
#endif

void PA_AboutDialog() {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kAbout, block);
}

PA_Handle PA_ConvertPicture(const void* picture, int32_t len, uint32_t format) {
    return ConvertPicture(picture, len, kQuickTimeTag, static_cast<int32_t>(format));
}

PA_Handle PA_PictureToGIF(const void* picture, int32_t len) {
    return ConvertPicture(picture, len, kGifTag, 0);
}

PA_Handle PA_PictureToEMF(const void* picture, int32_t len) {
    return ConvertPicture(picture, len, kEmfTag, 0);
}
