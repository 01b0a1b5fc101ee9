// Dialogs on host forms: thin calls of the host's dialog services. The dialog reference goes in
// fParam1 and variable names zero-terminated in fString; the family reports no errors, so the
// last error is 0 after a call unless a function says otherwise.
#include <algorithm>
#include <cstring>

#include "DialogServices.h"
#include "LibraryState.h"

namespace {

using namespace kzpa::dialogs;

constexpr size_t kNameMax = sizeof(EngineBlock::fString) - 1;

EngineBlock DialogBlock(PA_DialKz dialog) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = dialog;
    return block;
}

#ifndef KZ_PLUGIN_API_NEWER
// The block of a named variable or object: its name zero-terminated in fString, cut to what
// fString holds.
EngineBlock NamedBlock(PA_DialKz dialog, const char* name) {
    EngineBlock block = DialogBlock(dialog);
    if (!name) return block;
    char converted[257] = {};
    ToDialVarName(name, converted);
    const size_t length = std::min(strnlen(converted, sizeof converted - 1), kNameMax);
    std::memcpy(block.fString, converted, length);
    block.fString[length] = 0;
    return block;
}
#endif

EngineBlock Finish(DialogService service, EngineBlock block) {
    kzpa::Send(service, block);
    sErrorCode = eER_NoErr;
    return block;
}

#ifndef KZ_PLUGIN_API_NEWER
void SetName(EngineBlock& block, const char* text) {
    block.fName[0] = 0;
    if (text) FromUserString(text, block.fName);
}

void NameInto(const EngineBlock& block, char* buffer) {
    if (buffer) ToUserString(block.fName, buffer);
}

// A text handle the host answered, copied to the plug-in's buffer and freed.
int32_t TakeText(PA_Handle text, char* buffer) {
    if (!text) return 0;
    const int32_t length = ToUserText(text, buffer);
    PA_DisposeHandle(text);
    return length;
}

void SendFreeing(DialogService service, EngineBlock block) {
    PA_Handle made = block.fHandle;
    kzpa::Send(service, block);
    if (made) PA_DisposeHandle(made);
    sErrorCode = eER_NoErr;
}
#endif

} // namespace

PA_DialKz PA_NewDialog() {
    return static_cast<PA_DialKz>(Finish(kNewDialog, kzpa::NewBlock()).fParam1);
}

#ifndef KZ_PLUGIN_API_NEWER
PA_DialKz PA_OpenDialog(PA_DialKz dialog, const char* formName, char closeBox) {
    EngineBlock block = kzpa::NewBlock();
    PA_Rect none{};
    block.fParam4 = dialog;
    block.fManyToOne = static_cast<uint8_t>(closeBox);
    block.fParam2 = reinterpret_cast<intptr_t>(&none);
    block.fParam3 = 5;
    block.fShort = 1;
    block.fLongint = kOpenDialogTag;
    if (formName) {
        char converted[257] = {};
        ToDialVarName(formName, converted);
        const size_t length =
            std::min(strnlen(converted, sizeof converted - 1), sizeof block.fName - 1);
        std::memcpy(block.fName, converted, length);
        block.fName[length] = 0;
    }
    return static_cast<PA_DialKz>(Finish(kOpenDialog, block).fParam1);
}
#endif

char PA_ModalDialog(PA_DialKz dialog, char* /*variableName*/) {
    EngineBlock block = DialogBlock(dialog);
    block.fParam3 = sBinaryFormat;
    kzpa::Send(kModalDialog, block);
    if (block.fManyToOne) return 2;
    return block.fOneToMany ? 1 : 0;
}

void PA_CloseDialog(PA_DialKz dialog) {
    Finish(kCloseDialog, DialogBlock(dialog));
}

void PA_DialKzDisposeEmptyDialog(PA_DialKz dialog) {
    Finish(kDisposeEmptyDialog, DialogBlock(dialog));
}

void* PA_DialKzSaveVariables(PA_DialKz dialog) {
    return reinterpret_cast<void*>(Finish(kSaveVariables, DialogBlock(dialog)).fParam2);
}

void PA_DialKzRestoreVariables(PA_DialKz dialog, void* saved) {
    EngineBlock block = DialogBlock(dialog);
    block.fParam2 = reinterpret_cast<intptr_t>(saved);
    Finish(kRestoreVariables, block);
}

void PA_DialKzBeginUpdateVariables(PA_DialKz dialog) {
    Finish(kBeginUpdateVariables, DialogBlock(dialog));
}

void PA_DialKzEndUpdateVariables(PA_DialKz dialog) {
    Finish(kEndUpdateVariables, DialogBlock(dialog));
}

void PA_DialKzSetUserData(PA_DialKz dialog, void* data) {
    EngineBlock block = DialogBlock(dialog);
    block.fParam2 = reinterpret_cast<intptr_t>(data);
    Finish(kSetUserData, block);
}

void* PA_DialKzGetUserData(PA_DialKz dialog) {
    return reinterpret_cast<void*>(Finish(kGetUserData, DialogBlock(dialog)).fParam2);
}

PA_DialKz PA_DialKzDialKzFromWindow(PA_WindowRef window) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam2 = window;
    return static_cast<PA_DialKz>(Finish(kDialogOfWindow, block).fParam1);
}

PA_WindowRef PA_DialKzWindowFromDialKz(PA_DialKz dialog) {
    return static_cast<PA_WindowRef>(Finish(kWindowOfDialog, DialogBlock(dialog)).fParam2);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_DialKzGetLastObject(PA_DialKz dialog, char* objectName) {
    const EngineBlock block = Finish(kGetLastObject, DialogBlock(dialog));
    NameInto(block, objectName);
    sErrorCode = eER_NoErr;
}
#endif

void PA_DialKzCancelValidate(PA_DialKz dialog, char cancel) {
    // The host takes the dialog in fHandle and the flag in fParam1.
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(static_cast<intptr_t>(dialog));
    block.fParam1 = cancel;
    Finish(kCancelValidate, block);
}

void PA_DialKzAllowXResize(PA_DialKz dialog, char allow) {
    EngineBlock block = DialogBlock(dialog);
    block.fParam2 = allow;
    Finish(kAllowXResize, block);
}

void PA_DialKzAllowYResize(PA_DialKz dialog, char allow) {
    EngineBlock block = DialogBlock(dialog);
    block.fParam2 = allow;
    Finish(kAllowYResize, block);
}

void PA_DialKzGetWindowMinMaxInfo(PA_DialKz dialog, int32_t* minWidth, int32_t* maxWidth,
                                  int32_t* minHeight, int32_t* maxHeight) {
    const EngineBlock block = Finish(kGetWindowMinMaxInfo, DialogBlock(dialog));
    if (minWidth) *minWidth = static_cast<int32_t>(block.fParam1);
    if (maxWidth) *maxWidth = static_cast<int32_t>(block.fParam2);
    if (minHeight) *minHeight = static_cast<int32_t>(block.fParam3);
    if (maxHeight) *maxHeight = static_cast<int32_t>(block.fParam4);
}

void PA_DialKzSetWindowSize(PA_DialKz dialog, int32_t width, int32_t height) {
    EngineBlock block = DialogBlock(dialog);
    block.fParam2 = width;
    block.fParam3 = height;
    Finish(kSetWindowSize, block);
}

void PA_DialKzGotoPage(PA_DialKz dialog, int16_t page) {
    EngineBlock block = DialogBlock(dialog);
    block.fParam2 = page;
    Finish(kGotoPage, block);
}

int16_t PA_DialKzGetCurrentPage(PA_DialKz dialog) {
    return static_cast<int16_t>(Finish(kGetCurrentPage, DialogBlock(dialog)).fParam2);
}

#ifndef KZ_PLUGIN_API_NEWER
PA_Variable PA_DialKzGetVariable(PA_DialKz dialog, const char* variable) {
    PA_Variable value;
    std::memset(&value, 0, sizeof value);
    value.fType = eVK_Undefined;
    EngineBlock block = NamedBlock(dialog, variable);
    block.fHandle = reinterpret_cast<PA_Handle>(&value);
    Finish(kGetVariable, block);
    return value;
}

void PA_DialKzSetVariable(PA_DialKz dialog, const char* variable, PA_Variable value) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fHandle = reinterpret_cast<PA_Handle>(&value);
    Finish(kSetVariable, block);
}

int32_t PA_DialKzGetLong(PA_DialKz dialog, const char* variable) {
    return Finish(kGetLong, NamedBlock(dialog, variable)).fLongint;
}

void PA_DialKzSetLong(PA_DialKz dialog, const char* variable, int32_t value) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fLongint = value;
    Finish(kSetLong, block);
}

double PA_DialKzGetReal(PA_DialKz dialog, const char* variable) {
    return Finish(kGetReal, NamedBlock(dialog, variable)).fReal;
}

void PA_DialKzSetReal(PA_DialKz dialog, const char* variable, double value) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fReal = value;
    Finish(kSetReal, block);
}

void PA_DialKzGetString(PA_DialKz dialog, const char* variable, char* string) {
    NameInto(Finish(kGetString, NamedBlock(dialog, variable)), string);
    sErrorCode = eER_NoErr;
}

void PA_DialKzSetString(PA_DialKz dialog, const char* variable, const char* string) {
    EngineBlock block = NamedBlock(dialog, variable);
    SetName(block, string);
    Finish(kSetString, block);
}

void PA_DialKzGetDate(PA_DialKz dialog, const char* variable, int16_t* day, int16_t* month,
                      int16_t* year) {
    const EngineBlock block = Finish(kGetDate, NamedBlock(dialog, variable));
    if (day) *day = block.fDate.fDay;
    if (month) *month = block.fDate.fMonth;
    if (year) *year = block.fDate.fYear;
}

void PA_DialKzSetDate(PA_DialKz dialog, const char* variable, int16_t day, int16_t month,
                      int16_t year) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fDate = PA_Date{day, month, year};
    Finish(kSetDate, block);
}

int32_t PA_DialKzGetTime(PA_DialKz dialog, const char* variable) {
    return Finish(kGetTime, NamedBlock(dialog, variable)).fLongint;
}

void PA_DialKzSetTime(PA_DialKz dialog, const char* variable, int32_t time) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fLongint = time;
    Finish(kSetTime, block);
}

int32_t PA_DialKzGetText(PA_DialKz dialog, const char* variable, char* text) {
    const EngineBlock block = Finish(kGetText, NamedBlock(dialog, variable));
    const int32_t length = TakeText(block.fHandle, text);
    sErrorCode = eER_NoErr;
    return length;
}

void PA_DialKzSetText(PA_DialKz dialog, const char* variable, const char* text, int32_t len) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fHandle = FromUserText(text, &len);
    Finish(kSetText, block);
}

void PA_DialKzSetPictureHandle(PA_DialKz dialog, const char* variable, PA_Handle picture,
                               PA_PictureInfo info) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fHandle = FromUserPictureHandle(picture, info);
    Finish(kSetPictureHandle, block);
}

void PA_DialKzNewArrayString(PA_DialKz dialog, const char* array) {
    Finish(kNewArrayString, NamedBlock(dialog, array));
}

void PA_DialKzNewArrayLong(PA_DialKz dialog, const char* array) {
    Finish(kNewArrayLong, NamedBlock(dialog, array));
}

void PA_DialKzNewArrayPicture(PA_DialKz dialog, const char* array) {
    Finish(kNewArrayPicture, NamedBlock(dialog, array));
}

void PA_DialKzNewArrayReal(PA_DialKz dialog, const char* array) {
    Finish(kNewArrayReal, NamedBlock(dialog, array));
}

void PA_DialKzNewArrayText(PA_DialKz dialog, const char* array) {
    Finish(kNewArrayText, NamedBlock(dialog, array));
}

int32_t PA_DialKzGetArraySize(PA_DialKz dialog, const char* array) {
    return static_cast<int32_t>(Finish(kGetArraySize, NamedBlock(dialog, array)).fParam2);
}

void PA_DialKzDeleteArrayElements(PA_DialKz dialog, const char* array, int32_t position,
                                  int32_t amount) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    block.fParam3 = amount;
    Finish(kDeleteArrayElements, block);
}

int32_t PA_DialKzGetArrayLong(PA_DialKz dialog, const char* array, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    return static_cast<int32_t>(Finish(kGetArrayLong, block).fParam3);
}

void PA_DialKzSetArrayLong(PA_DialKz dialog, const char* array, int32_t value, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    block.fParam3 = value;
    Finish(kSetArrayLong, block);
}

double PA_DialKzGetArrayReal(PA_DialKz dialog, const char* array, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    return Finish(kGetArrayReal, block).fReal;
}

void PA_DialKzSetArrayReal(PA_DialKz dialog, const char* array, double value, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fReal = value;
    block.fParam2 = position;
    Finish(kSetArrayReal, block);
}

void PA_DialKzGetArrayString(PA_DialKz dialog, const char* array, char* string, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    NameInto(Finish(kGetArrayString, block), string);
    sErrorCode = eER_NoErr;
}

void PA_DialKzSetArrayString(PA_DialKz dialog, const char* array, const char* string,
                             int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    SetName(block, string);
    Finish(kSetArrayString, block);
}

int32_t PA_DialKzGetArrayText(PA_DialKz dialog, const char* array, char* text, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    block.fHandle = PA_NewHandle(0);
    PA_Handle made = block.fHandle;
    block = Finish(kGetArrayText, block);
    // The host fills the handle it was given; should it answer another, both are freed.
    if (block.fHandle != made && made) PA_DisposeHandle(made);
    const int32_t length = TakeText(block.fHandle, text);
    sErrorCode = eER_NoErr;
    return length;
}

void PA_DialKzSetArrayText(PA_DialKz dialog, const char* array, const char* text, int32_t len,
                           int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    block.fHandle = FromUserText(text, &len);
    SendFreeing(kSetArrayText, block);
}

void PA_DialKzSetArrayPicture(PA_DialKz dialog, const char* array, const void* picture, int32_t len,
                              PA_PictureInfo info, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    block.fHandle = FromUserPicture(picture, len, info);
    SendFreeing(kSetArrayPicture, block);
}

void PA_DialKzSetArrayPictureHandle(PA_DialKz dialog, const char* array, PA_Handle picture,
                                    PA_PictureInfo info, int32_t position) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = position;
    block.fHandle = FromUserPictureHandle(picture, info);
    Finish(kSetArrayPicture, block);
}

void PA_DialKzSetArrayPictureFromResources(PA_DialKz dialog, const char* array, int16_t* ids,
                                           int32_t count) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fHandle = reinterpret_cast<PA_Handle>(ids);
    block.fParam2 = count;
    Finish(kSetArrayPictureFromResources, block);
}

void PA_DialKzSetArrayTextFromResource(PA_DialKz dialog, const char* array, int16_t id) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = kStringListType;
    block.fParam3 = id;
    Finish(kSetArrayTextFromResource, block);
}

void PA_DialKzSetArrayTextFromTableList(PA_DialKz dialog, const char* array) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam4 = sVirtualStructureMode;
    Finish(kSetArrayTextFromTableList, block);
}

void PA_DialKzSetArrayTextFromFieldList(PA_DialKz dialog, const char* array, int16_t table) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fTable = table;
    block.fParam2 = 0;
    block.fParam4 = sVirtualStructureMode;
    Finish(kSetArrayTextFromFieldList, block);
}

void PA_DialKzSetArrayTextFromTTR(PA_DialKz dialog, const char* array, const char* text,
                                  int32_t len) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fParam2 = 0;
    block.fHandle = FromUserText(text, &len);
    SendFreeing(kSetArrayTextFromTTR, block);
}

int32_t PA_DialKzFindArrayLong(PA_DialKz dialog, const char* array, int32_t value, int32_t start) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fLongint = value;
    block.fParam2 = start;
    return static_cast<int32_t>(Finish(kFindArrayLong, block).fParam2);
}

int32_t PA_DialKzFindArrayReal(PA_DialKz dialog, const char* array, double value, int32_t start) {
    EngineBlock block = NamedBlock(dialog, array);
    block.fReal = value;
    block.fParam2 = start;
    return static_cast<int32_t>(Finish(kFindArrayReal, block).fParam2);
}

void PA_DialKzNewTableFieldHList(PA_DialKz dialog, const char* list, int16_t table,
                                 char showRelatedTables, char showRelatedFields, char useIcons,
                                 char sorted) {
    EngineBlock block = NamedBlock(dialog, list);
    block.fTable = table;
    block.fField = showRelatedTables;
    block.fManyToOne = static_cast<uint8_t>(showRelatedFields);
    block.fOneToMany = static_cast<uint8_t>(useIcons);
    block.fParam2 = 0;
    // The host sorts the list when fParam3 is 0.
    block.fParam3 = sorted ? 0 : 1;
    block.fParam4 = sVirtualStructureMode;
    Finish(kNewTableFieldHList, block);
}

void PA_DialKzDisposeHList(PA_DialKz dialog, const char* list) {
    Finish(kDisposeHList, NamedBlock(dialog, list));
}

void PA_DialKzGetTableFieldHListCurrent(PA_DialKz dialog, const char* list, int16_t* table,
                                        int16_t* field) {
    EngineBlock block = NamedBlock(dialog, list);
    block.fParam4 = sVirtualStructureMode;
    block = Finish(kGetTableFieldHListCurrent, block);
    if (table) *table = block.fTable;
    if (field) *field = block.fField;
}

void PA_DialKzSetTableFieldHListCurrent(PA_DialKz dialog, const char* list, int16_t table,
                                        int16_t field) {
    EngineBlock block = NamedBlock(dialog, list);
    block.fTable = table;
    block.fField = field;
    block.fParam4 = sVirtualStructureMode;
    Finish(kSetTableFieldHListCurrent, block);
}

void PA_DialKzSetEnable(PA_DialKz dialog, const char* variable, char enabled) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fManyToOne = static_cast<uint8_t>(enabled);
    Finish(kSetEnable, block);
}

void PA_DialKzSetEnterable(PA_DialKz dialog, const char* variable, char enterable) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fManyToOne = static_cast<uint8_t>(enterable);
    const int16_t kept = sErrorCode;
    kzpa::Send(kSetEnterable, block);
    sErrorCode = kept;
}

void PA_DialKzShowHideVariable(PA_DialKz dialog, const char* variable, char visible) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = visible;
    Finish(kShowHideVariable, block);
}

void PA_DialKzShowHideObject(PA_DialKz dialog, const char* object, char visible) {
    EngineBlock block = NamedBlock(dialog, object);
    block.fParam2 = visible;
    Finish(kShowHideObject, block);
}

void PA_DialKzSet3StatesCheckBox(PA_DialKz dialog, const char* variable, char state) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = state;
    Finish(kSet3StatesCheckBox, block);
}

void PA_DialKzSetObjectTitle(PA_DialKz dialog, const char* object, const char* title) {
    EngineBlock block = NamedBlock(dialog, object);
    block.fManyToOne = 0;
    SetName(block, title);
    Finish(kSetObjectTitle, block);
}

void PA_DialKzUpdateObjectTitle(PA_DialKz dialog, const char* variable) {
    Finish(kUpdateObjectTitle, NamedBlock(dialog, variable));
}

void PA_DialKzSetEntryFilter(PA_DialKz dialog, const char* variable, const char* filter) {
    EngineBlock block = NamedBlock(dialog, variable);
    SetName(block, filter);
    Finish(kSetEntryFilter, block);
}

void PA_DialKzSetDisplayFormat(PA_DialKz dialog, const char* variable, const char* format) {
    EngineBlock block = NamedBlock(dialog, variable);
    SetName(block, format);
    Finish(kSetDisplayFormat, block);
}

void PA_DialKzSetMin(PA_DialKz dialog, const char* variable, double minimum) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = kRealBound;
    block.fReal = minimum;
    Finish(kSetMin, block);
}

void PA_DialKzSetMax(PA_DialKz dialog, const char* variable, double maximum) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = kRealBound;
    block.fReal = maximum;
    Finish(kSetMax, block);
}

void PA_DialKzSetMinDate(PA_DialKz dialog, const char* variable, int16_t day, int16_t month,
                         int16_t year) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = kDateBound;
    block.fDate = PA_Date{day, month, year};
    Finish(kSetMin, block);
}

void PA_DialKzSetMaxDate(PA_DialKz dialog, const char* variable, int16_t day, int16_t month,
                         int16_t year) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = kDateBound;
    block.fDate = PA_Date{day, month, year};
    Finish(kSetMax, block);
}

void PA_DialKzGetVariableRect(PA_DialKz dialog, const char* variable, PA_Rect* rect) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = reinterpret_cast<intptr_t>(rect);
    Finish(kGetVariableRect, block);
}

void PA_DialKzSetVariableRect(PA_DialKz dialog, const char* variable, PA_Rect rect) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = reinterpret_cast<intptr_t>(&rect);
    Finish(kSetVariableRect, block);
}

void PA_DialKzRedrawExternalArea(PA_DialKz dialog, const char* variable) {
    Finish(kRedrawExternalArea, NamedBlock(dialog, variable));
}

void PA_DialKzGotoVariable(PA_DialKz dialog, const char* variable) {
    Finish(kGotoVariable, NamedBlock(dialog, variable));
}

void PA_DialKzHighlightText(PA_DialKz dialog, const char* variable, int16_t first, int16_t last) {
    EngineBlock block = NamedBlock(dialog, variable);
    block.fParam2 = first;
    block.fParam3 = last;
    kzpa::Send(kGotoVariable, block);
    Finish(kHighlightText, block);
}

void PA_DialKzSetAreaHandler(PA_DialKz dialog, const char* variable, PA_DialAreaHandler handler,
                             void* privateData) {
    EngineBlock block = NamedBlock(dialog, variable);
    // The host takes the procedure from the pointer-sized fParam4, where a whole address fits.
    block.fParam4 = reinterpret_cast<intptr_t>(handler);
    block.fHandle = static_cast<PA_Handle>(privateData);
    block.fParam2 = kAreaHandlerTag;
    block.fParam3 = sBinaryFormat;
    Finish(kSetAreaHandler, block);
}

void PA_DialKzGetDragInfo(PA_DialKz dialog, char* dropVariable, int16_t* dropX, int16_t* dropY,
                          PA_DialKz* dragDialog, char* dragVariable, int32_t* dropElement,
                          int32_t* dragElement) {
    const EngineBlock block = Finish(kGetDragInfo, DialogBlock(dialog));
    if (dropVariable) {
        // The drop variable's name comes zero-terminated in fString.
        uint8_t name[sizeof block.fString + 1] = {};
        name[0] = static_cast<uint8_t>(
            strnlen(reinterpret_cast<const char*>(block.fString), sizeof block.fString - 1));
        std::memcpy(name + 1, block.fString, name[0]);
        ToUserString(name, dropVariable);
    }
    // The drop point: the vertical half high in fParam2, the horizontal low.
    const auto point = static_cast<uint32_t>(block.fParam2);
    if (dropY) *dropY = static_cast<int16_t>(point >> 16);
    if (dropX) *dropX = static_cast<int16_t>(point & 0xFFFF);
    if (dragDialog) *dragDialog = static_cast<PA_DialKz>(block.fParam4);
    if (dragVariable) ToUserString(block.fName, dragVariable);
    if (dropElement) *dropElement = static_cast<int32_t>(block.fParam3);
    if (dragElement) *dragElement = block.fLongint;
    sErrorCode = eER_NoErr;
}
#endif
