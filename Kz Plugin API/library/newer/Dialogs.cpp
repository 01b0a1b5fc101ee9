// Dialogs on host forms in the newer generation: the same host services as the older one, with
// variable and object names in fUString, strings in fUName, texts as Unistrings in fUnistring
// and pictures as references in fPictureRef. The family reports no errors: the last error is 0
// after a call unless a function says otherwise.
#include "DialogServices.h"
#include "NewerSupport.h"
#include "PA_Dialogs.h"

namespace {

using namespace kzpa::dialogs;

UnicodeEngineBlock DialogBlock(PA_DialKz dialog) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = dialog;
    return block;
}

// The block of a named variable, array, list or object.
UnicodeEngineBlock Named(PA_DialKz dialog, const PA_Unichar* name) {
    UnicodeEngineBlock block = DialogBlock(dialog);
    kzpa::PutUnichars(name, block.fUString);
    return block;
}

UnicodeEngineBlock Finish(DialogService service, UnicodeEngineBlock block) {
    kzpa::Send(service, block);
    sErrorCode = eER_NoErr;
    return block;
}

void Plain(DialogService service, PA_DialKz dialog, const PA_Unichar* name) {
    Finish(service, Named(dialog, name));
}

void WithParam2(DialogService service, PA_DialKz dialog, const PA_Unichar* name, intptr_t value) {
    UnicodeEngineBlock block = Named(dialog, name);
    block.fBlock.fParam2 = value;
    Finish(service, block);
}

UnicodeEngineBlock AtPosition(PA_DialKz dialog, const PA_Unichar* array, int32_t position) {
    UnicodeEngineBlock block = Named(dialog, array);
    block.fBlock.fParam2 = position;
    return block;
}

// A string that the older generation sent in fName.
void WithString(DialogService service, UnicodeEngineBlock block, const PA_Unichar* text) {
    kzpa::PutUnichars(text, block.fUName);
    Finish(service, block);
}

// A text as a Unistring; it stays the caller's.
void WithText(DialogService service, UnicodeEngineBlock block, const PA_Unistring* text) {
    if (text) block.fUnistring = *text;
    Finish(service, block);
}

void RealBound(DialogService service, PA_DialKz dialog, const PA_Unichar* name, double bound) {
    UnicodeEngineBlock block = Named(dialog, name);
    block.fBlock.fParam2 = kRealBound;
    block.fBlock.fReal = bound;
    Finish(service, block);
}

void DateBound(DialogService service, PA_DialKz dialog, const PA_Unichar* name, int16_t day,
               int16_t month, int16_t year) {
    UnicodeEngineBlock block = Named(dialog, name);
    block.fBlock.fParam2 = kDateBound;
    block.fBlock.fDate = PA_Date{day, month, year};
    Finish(service, block);
}

} // namespace

PA_DialKz PA_OpenDialog(PA_DialKz dialog, const PA_Unichar* formName, char closeBox) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    PA_Rect none{};
    block.fBlock.fParam4 = dialog;
    block.fBlock.fManyToOne = static_cast<uint8_t>(closeBox);
    block.fBlock.fParam2 = reinterpret_cast<intptr_t>(&none);
    block.fBlock.fParam3 = 5;
    block.fBlock.fShort = 1;
    block.fBlock.fLongint = kOpenDialogTag;
    kzpa::PutUnichars(formName, block.fUName);
    return static_cast<PA_DialKz>(Finish(kOpenDialog, block).fBlock.fParam1);
}

void PA_DialKzGetLastObject(PA_DialKz dialog, PA_Unichar* objectName) {
    const UnicodeEngineBlock block = Finish(kGetLastObject, DialogBlock(dialog));
    kzpa::TakeUnichars(block.fUName, objectName);
}

PA_Variable PA_DialKzGetVariable(PA_DialKz dialog, const PA_Unichar* variable) {
    PA_Variable value;
    std::memset(&value, 0, sizeof value);
    value.fType = eVK_Undefined;
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&value);
    Finish(kGetVariable, block);
    return value;
}

void PA_DialKzSetVariable(PA_DialKz dialog, const PA_Unichar* variable, PA_Variable value) {
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&value);
    Finish(kSetVariable, block);
}

int32_t PA_DialKzGetLong(PA_DialKz dialog, const PA_Unichar* variable) {
    return Finish(kGetLong, Named(dialog, variable)).fBlock.fLongint;
}

void PA_DialKzSetLong(PA_DialKz dialog, const PA_Unichar* variable, int32_t value) {
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fLongint = value;
    Finish(kSetLong, block);
}

double PA_DialKzGetReal(PA_DialKz dialog, const PA_Unichar* variable) {
    return Finish(kGetReal, Named(dialog, variable)).fBlock.fReal;
}

void PA_DialKzSetReal(PA_DialKz dialog, const PA_Unichar* variable, double value) {
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fReal = value;
    Finish(kSetReal, block);
}

void PA_DialKzGetString(PA_DialKz dialog, const PA_Unichar* variable, PA_Unichar* string) {
    kzpa::TakeUnichars(Finish(kGetString, Named(dialog, variable)).fUName, string);
}

void PA_DialKzSetString(PA_DialKz dialog, const PA_Unichar* variable, const PA_Unichar* string) {
    WithString(kSetString, Named(dialog, variable), string);
}

void PA_DialKzGetDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t* day, int16_t* month,
                      int16_t* year) {
    const UnicodeEngineBlock block = Finish(kGetDate, Named(dialog, variable));
    if (day) *day = block.fBlock.fDate.fDay;
    if (month) *month = block.fBlock.fDate.fMonth;
    if (year) *year = block.fBlock.fDate.fYear;
}

void PA_DialKzSetDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t day, int16_t month,
                      int16_t year) {
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fDate = PA_Date{day, month, year};
    Finish(kSetDate, block);
}

int32_t PA_DialKzGetTime(PA_DialKz dialog, const PA_Unichar* variable) {
    return Finish(kGetTime, Named(dialog, variable)).fBlock.fLongint;
}

void PA_DialKzSetTime(PA_DialKz dialog, const PA_Unichar* variable, int32_t time) {
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fLongint = time;
    Finish(kSetTime, block);
}

PA_Unistring PA_DialKzGetText(PA_DialKz dialog, const PA_Unichar* variable) {
    return Finish(kGetText, Named(dialog, variable)).fUnistring;
}

void PA_DialKzSetText(PA_DialKz dialog, const PA_Unichar* variable, PA_Unistring* text) {
    WithText(kSetText, Named(dialog, variable), text);
}

void PA_DialKzNewArrayString(PA_DialKz dialog, const PA_Unichar* array) {
    Plain(kNewArrayString, dialog, array);
}

void PA_DialKzNewArrayLong(PA_DialKz dialog, const PA_Unichar* array) {
    Plain(kNewArrayLong, dialog, array);
}

void PA_DialKzNewArrayPicture(PA_DialKz dialog, const PA_Unichar* array) {
    Plain(kNewArrayPicture, dialog, array);
}

void PA_DialKzNewArrayReal(PA_DialKz dialog, const PA_Unichar* array) {
    Plain(kNewArrayReal, dialog, array);
}

void PA_DialKzNewArrayText(PA_DialKz dialog, const PA_Unichar* array) {
    Plain(kNewArrayText, dialog, array);
}

int32_t PA_DialKzGetArraySize(PA_DialKz dialog, const PA_Unichar* array) {
    return static_cast<int32_t>(Finish(kGetArraySize, Named(dialog, array)).fBlock.fParam2);
}

void PA_DialKzDeleteArrayElements(PA_DialKz dialog, const PA_Unichar* array, int32_t position,
                                  int32_t amount) {
    UnicodeEngineBlock block = AtPosition(dialog, array, position);
    block.fBlock.fParam3 = amount;
    Finish(kDeleteArrayElements, block);
}

int32_t PA_DialKzGetArrayLong(PA_DialKz dialog, const PA_Unichar* array, int32_t position) {
    return static_cast<int32_t>(
        Finish(kGetArrayLong, AtPosition(dialog, array, position)).fBlock.fParam3);
}

void PA_DialKzSetArrayLong(PA_DialKz dialog, const PA_Unichar* array, int32_t value,
                           int32_t position) {
    UnicodeEngineBlock block = AtPosition(dialog, array, position);
    block.fBlock.fParam3 = value;
    Finish(kSetArrayLong, block);
}

double PA_DialKzGetArrayReal(PA_DialKz dialog, const PA_Unichar* array, int32_t position) {
    return Finish(kGetArrayReal, AtPosition(dialog, array, position)).fBlock.fReal;
}

void PA_DialKzSetArrayReal(PA_DialKz dialog, const PA_Unichar* array, double value,
                           int32_t position) {
    UnicodeEngineBlock block = AtPosition(dialog, array, position);
    block.fBlock.fReal = value;
    Finish(kSetArrayReal, block);
}

void PA_DialKzGetArrayString(PA_DialKz dialog, const PA_Unichar* array, PA_Unichar* string,
                             int32_t position) {
    kzpa::TakeUnichars(Finish(kGetArrayString, AtPosition(dialog, array, position)).fUName, string);
}

void PA_DialKzSetArrayString(PA_DialKz dialog, const PA_Unichar* array, const PA_Unichar* string,
                             int32_t position) {
    WithString(kSetArrayString, AtPosition(dialog, array, position), string);
}

PA_Unistring PA_DialKzGetArrayText(PA_DialKz dialog, const PA_Unichar* array, int32_t position) {
    return Finish(kGetArrayText, AtPosition(dialog, array, position)).fUnistring;
}

void PA_DialKzSetArrayText(PA_DialKz dialog, const PA_Unichar* array, PA_Unistring* text,
                           int32_t position) {
    WithText(kSetArrayText, AtPosition(dialog, array, position), text);
}

void PA_DialKzSetArrayPicture(PA_DialKz dialog, const PA_Unichar* array, PA_PictureRef picture,
                              int32_t position) {
    UnicodeEngineBlock block = AtPosition(dialog, array, position);
    block.fPictureRef = picture;
    Finish(kSetArrayPicture, block);
}

void PA_DialKzSetArrayPictureFromResources(PA_DialKz dialog, const PA_Unichar* array, int16_t* ids,
                                           int32_t count) {
    UnicodeEngineBlock block = Named(dialog, array);
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(ids);
    block.fBlock.fParam2 = count;
    Finish(kSetArrayPictureFromResources, block);
}

void PA_DialKzSetArrayTextFromResource(PA_DialKz dialog, const PA_Unichar* array, int16_t id) {
    UnicodeEngineBlock block = Named(dialog, array);
    block.fBlock.fParam2 = kStringListType;
    block.fBlock.fParam3 = id;
    Finish(kSetArrayTextFromResource, block);
}

void PA_DialKzSetArrayTextFromTableList(PA_DialKz dialog, const PA_Unichar* array) {
    UnicodeEngineBlock block = Named(dialog, array);
    block.fBlock.fParam4 = sVirtualStructureMode;
    Finish(kSetArrayTextFromTableList, block);
}

void PA_DialKzSetArrayTextFromFieldList(PA_DialKz dialog, const PA_Unichar* array, int16_t table) {
    UnicodeEngineBlock block = Named(dialog, array);
    block.fBlock.fTable = table;
    block.fBlock.fParam2 = 0;
    block.fBlock.fParam4 = sVirtualStructureMode;
    Finish(kSetArrayTextFromFieldList, block);
}

void PA_DialKzSetArrayTextFromTTR(PA_DialKz dialog, const PA_Unichar* array, PA_Unistring* text) {
    WithText(kSetArrayTextFromTTR, AtPosition(dialog, array, 0), text);
}

int32_t PA_DialKzFindArrayLong(PA_DialKz dialog, const PA_Unichar* array, int32_t value,
                               int32_t start) {
    UnicodeEngineBlock block = AtPosition(dialog, array, start);
    block.fBlock.fLongint = value;
    return static_cast<int32_t>(Finish(kFindArrayLong, block).fBlock.fParam2);
}

int32_t PA_DialKzFindArrayReal(PA_DialKz dialog, const PA_Unichar* array, double value,
                               int32_t start) {
    UnicodeEngineBlock block = AtPosition(dialog, array, start);
    block.fBlock.fReal = value;
    return static_cast<int32_t>(Finish(kFindArrayReal, block).fBlock.fParam2);
}

void PA_DialKzNewTableFieldHList(PA_DialKz dialog, const PA_Unichar* list, int16_t table,
                                 char showRelatedTables, char showRelatedFields, char useIcons,
                                 char sorted) {
    UnicodeEngineBlock block = Named(dialog, list);
    block.fBlock.fTable = table;
    block.fBlock.fField = showRelatedTables;
    block.fBlock.fManyToOne = static_cast<uint8_t>(showRelatedFields);
    block.fBlock.fOneToMany = static_cast<uint8_t>(useIcons);
    block.fBlock.fParam2 = 0;
    // The host sorts the list when fParam3 is 0.
    block.fBlock.fParam3 = sorted ? 0 : 1;
    block.fBlock.fParam4 = sVirtualStructureMode;
    Finish(kNewTableFieldHList, block);
}

void PA_DialKzDisposeHList(PA_DialKz dialog, const PA_Unichar* list) {
    Plain(kDisposeHList, dialog, list);
}

void PA_DialKzGetTableFieldHListCurrent(PA_DialKz dialog, const PA_Unichar* list, int16_t* table,
                                        int16_t* field) {
    UnicodeEngineBlock block = Named(dialog, list);
    block.fBlock.fParam4 = sVirtualStructureMode;
    block = Finish(kGetTableFieldHListCurrent, block);
    if (table) *table = block.fBlock.fTable;
    if (field) *field = block.fBlock.fField;
}

void PA_DialKzSetTableFieldHListCurrent(PA_DialKz dialog, const PA_Unichar* list, int16_t table,
                                        int16_t field) {
    UnicodeEngineBlock block = Named(dialog, list);
    block.fBlock.fTable = table;
    block.fBlock.fField = field;
    block.fBlock.fParam4 = sVirtualStructureMode;
    Finish(kSetTableFieldHListCurrent, block);
}

void PA_DialKzSetEnable(PA_DialKz dialog, const PA_Unichar* variable, char enabled) {
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fManyToOne = static_cast<uint8_t>(enabled);
    Finish(kSetEnable, block);
}

void PA_DialKzSetEnterable(PA_DialKz dialog, const PA_Unichar* variable, char enterable) {
    UnicodeEngineBlock block = Named(dialog, variable);
    block.fBlock.fManyToOne = static_cast<uint8_t>(enterable);
    kzpa::Send(kSetEnterable, block);
}

void PA_DialKzShowHideVariable(PA_DialKz dialog, const PA_Unichar* variable, char visible) {
    WithParam2(kShowHideVariable, dialog, variable, visible);
}

void PA_DialKzShowHideObject(PA_DialKz dialog, const PA_Unichar* object, char visible) {
    WithParam2(kShowHideObject, dialog, object, visible);
}

void PA_DialKzSet3StatesCheckBox(PA_DialKz dialog, const PA_Unichar* variable, char state) {
    WithParam2(kSet3StatesCheckBox, dialog, variable, state);
}

void PA_DialKzSetObjectTitle(PA_DialKz dialog, const PA_Unichar* object, const PA_Unichar* title) {
    WithString(kSetObjectTitle, Named(dialog, object), title);
}

void PA_DialKzUpdateObjectTitle(PA_DialKz dialog, const PA_Unichar* variable) {
    Plain(kUpdateObjectTitle, dialog, variable);
}

void PA_DialKzSetEntryFilter(PA_DialKz dialog, const PA_Unichar* variable,
                             const PA_Unichar* filter) {
    WithString(kSetEntryFilter, Named(dialog, variable), filter);
}

void PA_DialKzSetDisplayFormat(PA_DialKz dialog, const PA_Unichar* variable,
                               const PA_Unichar* format) {
    WithString(kSetDisplayFormat, Named(dialog, variable), format);
}

void PA_DialKzSetMin(PA_DialKz dialog, const PA_Unichar* variable, double minimum) {
    RealBound(kSetMin, dialog, variable, minimum);
}

void PA_DialKzSetMax(PA_DialKz dialog, const PA_Unichar* variable, double maximum) {
    RealBound(kSetMax, dialog, variable, maximum);
}

void PA_DialKzSetMinDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t day, int16_t month,
                         int16_t year) {
    DateBound(kSetMin, dialog, variable, day, month, year);
}

void PA_DialKzSetMaxDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t day, int16_t month,
                         int16_t year) {
    DateBound(kSetMax, dialog, variable, day, month, year);
}

void PA_DialKzGetVariableRect(PA_DialKz dialog, const PA_Unichar* variable, PA_Rect* rect) {
    WithParam2(kGetVariableRect, dialog, variable, reinterpret_cast<intptr_t>(rect));
}

void PA_DialKzSetVariableRect(PA_DialKz dialog, const PA_Unichar* variable, PA_Rect rect) {
    WithParam2(kSetVariableRect, dialog, variable, reinterpret_cast<intptr_t>(&rect));
}

void PA_DialKzRedrawExternalArea(PA_DialKz dialog, const PA_Unichar* variable) {
    Plain(kRedrawExternalArea, dialog, variable);
}

void PA_DialKzGotoVariable(PA_DialKz dialog, const PA_Unichar* variable) {
    Plain(kGotoVariable, dialog, variable);
}

void PA_DialKzHighlightText(PA_DialKz dialog, const PA_Unichar* variable, int16_t first,
                            int16_t last) {
    UnicodeEngineBlock block = AtPosition(dialog, variable, first);
    block.fBlock.fParam3 = last;
    kzpa::Send(kGotoVariable, block);
    Finish(kHighlightText, block);
}

void PA_DialKzSetAreaHandler(PA_DialKz dialog, const PA_Unichar* variable,
                             PA_DialAreaHandler handler, void* privateData) {
    UnicodeEngineBlock block = Named(dialog, variable);
    // The host takes the procedure from the pointer-sized fParam4, where a whole address fits.
    block.fBlock.fParam4 = reinterpret_cast<intptr_t>(handler);
    block.fBlock.fHandle = static_cast<PA_Handle>(privateData);
    block.fBlock.fParam2 = kAreaHandlerTag;
    block.fBlock.fParam3 = sBinaryFormat;
    Finish(kSetAreaHandler, block);
}

void PA_DialKzGetDragInfo(PA_DialKz dialog, PA_Unichar* dropVariable, int16_t* dropX,
                          int16_t* dropY, PA_DialKz* dragDialog, PA_Unichar* dragVariable,
                          int32_t* dropElement, int32_t* dragElement) {
    const UnicodeEngineBlock block = Finish(kGetDragInfo, DialogBlock(dialog));
    kzpa::TakeUnichars(block.fUString, dropVariable);
    // The drop point: the vertical half high in fParam2, the horizontal low.
    const auto point = static_cast<uint32_t>(block.fBlock.fParam2);
    if (dropY) *dropY = static_cast<int16_t>(point >> 16);
    if (dropX) *dropX = static_cast<int16_t>(point & 0xFFFF);
    if (dragDialog) *dragDialog = static_cast<PA_DialKz>(block.fBlock.fParam4);
    kzpa::TakeUnichars(block.fUName, dragVariable);
    if (dropElement) *dropElement = static_cast<int32_t>(block.fBlock.fParam3);
    if (dragElement) *dragElement = block.fBlock.fLongint;
}
