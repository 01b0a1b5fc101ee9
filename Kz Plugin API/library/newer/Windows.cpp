// Windows, tips, the web context, URLs and the host's editors of the newer generation: titles and
// names travel as UTF-16 in fUName (the area name in fUString), the URL and a formula as a
// Unistring, the edited picture as a picture reference; the standard dialogs' strings as UTF-16.
#include "NewerSupport.h"
#include "WindowServices.h"

using namespace kzpa::windows;

PA_PluginRef PA_OpenPluginWindow(const PA_Unichar* areaName, const PA_Unichar* title,
                                 PA_Rect rect) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::PutUnichars(areaName, block.fUString);
    kzpa::PutUnichars(title, block.fUName);
    block.fBlock.fParam1 = Packed(rect.fTop, rect.fLeft);
    block.fBlock.fParam2 = Packed(rect.fBottom, rect.fRight);
    return static_cast<PA_PluginRef>(
        ReferenceOf(SendClearingError(kOpenPluginWindow, block).fBlock.fHandle));
}

void PA_SetPluginWindowTitle(PA_PluginRef pluginRef, const PA_Unichar* title) {
    UnicodeEngineBlock block = WindowBlock<UnicodeEngineBlock>(pluginRef);
    kzpa::PutUnichars(title, block.fUName);
    kzpa::SendKeepError(kSetPluginWindowTitle, block);
}

PA_WindowRef PA_NewWindow(PA_Rect rect, PA_WindowLevel level, int16_t kind, const PA_Unichar* title,
                          char closeBox) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = level;
    kzpa::Send(kNextWindowKind, block);
    kzpa::PutUnichars(title, block.fUName);
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(&rect);
    block.fBlock.fParam2 = kind;
    block.fBlock.fParam3 = closeBox;
    block.fBlock.fParam4 = 0;
    return static_cast<PA_WindowRef>(
        ReferenceOf(SendClearingError(kNewWindow, block).fBlock.fHandle));
}

void PA_GotoArea(const PA_Unichar* variableName) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::PutUnichars(variableName, block.fUName);
    block.fBlock.fParam1 = kzpa::StripInterprocessName(block.fUName) ? 1 : 0;
    SendClearingError(kGotoArea, block);
}

void PA_CreateTip(const PA_Unichar* text, char /*rtf*/, int16_t x, int16_t y, PA_Rect rect) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(&rect);
    if (x != -1 || y != -1) {
        block.fBlock.fParam2 = kPositionTag;
        block.fBlock.fParam3 = x;
        block.fBlock.fParam4 = y;
    }
    block.fBlock.fLongint = static_cast<int32_t>(kTipsTag);
    kzpa::PutUnichars(text, block.fUName);
    SendClearingError(kShowTip, block);
}

void PA_GetWebContext(int32_t* context, int32_t* subContext, PA_Unichar* name) {
    const UnicodeEngineBlock block = SendClearingError(kWebContext, kzpa::NewUnicodeBlock());
    if (context) *context = static_cast<int32_t>(block.fBlock.fParam1);
    if (subContext) *subContext = static_cast<int32_t>(block.fBlock.fParam2);
    kzpa::TakeUnichars(block.fUName, name);
}

void PA_OpenURL(PA_Unistring* url) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    if (url) block.fUnistring = *url;
    SendClearingError(kOpenURL, block);
}

char PA_FormulaEditor(int16_t defaultTable, PA_Unistring* text) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fTable = defaultTable;
    if (text) block.fUnistring = *text;
    kzpa::Send(kFormulaEditor, block);
    sErrorCode = eER_NoErr;
    if (block.fBlock.fParam1 != 0 && text) *text = block.fUnistring;
    return static_cast<char>(block.fBlock.fParam1 & 0xFF);
}

PA_PictureRef PA_PictureEditor(const PA_Unichar* windowTitle, PA_PictureRef picture) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::PutUnichars(windowTitle, block.fUName);
    block.fPictureRef = picture;
    block.fBlock.fParam4 = kPictureTag;
    return SendClearingError(kPictureEditor, block).fPictureRef;
}

void PA_MethodEditor(const PA_Unichar* methodName, int32_t lineNumber) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fManyToOne = 1;
    kzpa::PutUnichars(methodName, block.fUName);
    block.fBlock.fParam2 = lineNumber;
    kzpa::SendKeepError(kMethodEditor, block);
}

// The standard dialogs read their strings in place: held copies of at most 255 units, sent by
// their addresses. (The alert sends its message in fUString, with the byte alert.)
char PA_Confirm(const PA_Unichar* message) {
    PA_Unichar text[256] = {};
    kzpa::PutUnichars(message, text);
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(text);
    return static_cast<char>(SendClearingError(kConfirm, block).fBlock.fParam2 & 0xFF);
}

char PA_Request(const PA_Unichar* message, PA_Unichar* value, const PA_Unichar* okButtonTitle,
                const PA_Unichar* cancelButtonTitle) {
    PA_Unichar strings[4][256] = {};
    const PA_Unichar* given[] = {message, value, okButtonTitle, cancelButtonTitle};
    for (int i = 0; i < 4; ++i)
        kzpa::PutUnichars(given[i], strings[i]);
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(strings[0]);
    block.fBlock.fParam2 = reinterpret_cast<intptr_t>(strings[1]);
    block.fBlock.fParam3 = reinterpret_cast<intptr_t>(strings[2]);
    block.fBlock.fParam4 = reinterpret_cast<intptr_t>(strings[3]);
    kzpa::Send(kRequest, block);
    // The host may fill the whole buffer: the copy back stops at 255 units and terminates.
    kzpa::TakeUnichars(strings[1], value);
    sErrorCode = eER_NoErr;
    return static_cast<char>(block.fBlock.fManyToOne);
}
