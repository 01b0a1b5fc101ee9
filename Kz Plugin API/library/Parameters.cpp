// Command parameters and results, and the language's pointers.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "LibraryState.h"

namespace {

constexpr int32_t kMakePointerService = 513;
constexpr int32_t kGetVariableService = 19;
constexpr int32_t kSetVariableService = 20;
constexpr int32_t kGetInterprocessVariableService = 125;
constexpr int32_t kSetInterprocessVariableService = 126;
constexpr int32_t kGetPointerValueService = 585;
constexpr int32_t kSetPointerValueService = 586;
constexpr uint8_t kVariablePointerClass = 1;
constexpr uint8_t kInterprocessScope = 2;

void* Parameter(PA_PluginParameters params, int16_t index) {
    return params->fParameters[index - 1];
}

// A packed record's scalar may lie at any even address: scalars are copied in and out.
template <typename T> T Load(PA_PluginParameters params, int16_t index) {
    T value;
    std::memcpy(&value, Parameter(params, index), sizeof value);
    return value;
}

template <typename T> void Store(PA_PluginParameters params, int16_t index, T value) {
    std::memcpy(Parameter(params, index), &value, sizeof value);
}

// The records of 2-byte packing (texts, dates, variables) are reached in place.
template <typename T> T& ParameterAs(PA_PluginParameters params, int16_t index) {
    static_assert(alignof(T) <= 2, "a packed record");
    return *static_cast<T*>(Parameter(params, index));
}

template <typename T> T* ResultBuffer(PA_PluginParameters params) {
    return reinterpret_cast<T*>(*params->fResult);
}

PA_Variable UndefinedVariable() {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
    return variable;
}

// Whether the host runs a compiled database; asking leaves the last error as it was.
bool HostRunsCompiled() {
    const int16_t kept = sErrorCode;
    const bool compiled = PA_IsCompiled() != 0;
    sErrorCode = kept;
    return compiled;
}

// Frees the handle the parameter held unless the plug-in hands the same one back.
PA_Handle Replaced(PA_Handle old, PA_Handle replacement) {
    if (old && old != replacement) PA_DisposeHandle(old);
    return replacement;
}

// Copies the value bytes of source's kind into the parameter's variable; the handles of source
// are handed over, the parameter's old text, picture or BLOB handle freed.
void TakeValue(PA_Variable& p, const PA_Variable& source) {
    switch (source.fType) {
    case eVK_StringField:
        p.uValue.fStringField = source.uValue.fStringField;
        break;
    case eVK_Real:
        p.uValue.fReal = source.uValue.fReal;
        break;
    case eVK_Text:
        p.uValue.fText.fSize = source.uValue.fText.fSize;
        p.uValue.fText.fHandle = Replaced(p.uValue.fText.fHandle, source.uValue.fText.fHandle);
        break;
    case eVK_Date:
        p.uValue.fDate = source.uValue.fDate;
        break;
    case eVK_Boolean:
        p.uValue.fBoolean = source.uValue.fBoolean;
        break;
    case eVK_Longint:
    case eVK_Time:
        p.uValue.fLongint = source.uValue.fLongint;
        break;
    case eVK_Picture:
    case eVK_Blob:
        p.uValue.fPicture.fSize = source.uValue.fPicture.fSize;
        p.uValue.fPicture.fHandle =
            Replaced(p.uValue.fPicture.fHandle, source.uValue.fPicture.fHandle);
        break;
    case eVK_Pointer:
        p.uValue.fPointer = source.uValue.fPointer;
        break;
    case eVK_String:
        p.uValue.fString = source.uValue.fString;
        break;
    default:
        // The array's old data handle stays with whoever else holds it.
        if (PA_IsArrayKind(source.fType)) p.uValue.fArray = source.uValue.fArray;
        // Other kinds carry no value: only the kind changes.
        break;
    }
}

// Sends a variable service with fHandle at `variable` and fName the pointer's name.
void SendForPointerVariable(int32_t service, PA_Pointer pointer, PA_Variable* variable) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(variable);
    const uint8_t* name = pointer->uValue.fVariable.fName;
    const size_t length = std::min<size_t>(name[0], sizeof pointer->uValue.fVariable.fName - 1);
    std::memcpy(block.fName, name, length + 1);
    block.fName[0] = static_cast<uint8_t>(length);
    kzpa::SendKeepError(service, block);
}

void SendForPointerValue(int32_t service, PA_Pointer pointer, PA_Variable* variable) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(variable);
    block.fParam1 = reinterpret_cast<intptr_t>(pointer);
    kzpa::SendKeepError(service, block);
}

} // namespace

uint8_t PA_ParameterIsNull(PA_PluginParameters params, int16_t index) {
    return Parameter(params, index) == nullptr ? 1 : 0;
}

int16_t PA_GetShortParameter(PA_PluginParameters params, int16_t index) {
    return Load<int16_t>(params, index);
}

int32_t PA_GetLongParameter(PA_PluginParameters params, int16_t index) {
    return Load<int32_t>(params, index);
}

int32_t PA_GetTimeParameter(PA_PluginParameters params, int16_t index) {
    return Load<int32_t>(params, index);
}

double PA_GetDoubleParameter(PA_PluginParameters params, int16_t index) {
    return Load<double>(params, index);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetStringParameter(PA_PluginParameters params, int16_t index, char* string) {
    ToUserString(static_cast<const uint8_t*>(Parameter(params, index)), string);
}

int32_t PA_GetTextParameter(PA_PluginParameters params, int16_t index, char* text) {
    return ToUserText(ParameterAs<PA_Text>(params, index).fHandle, text);
}

int32_t PA_GetPictureParameter(PA_PluginParameters params, int16_t index, void* picture,
                               PA_PictureInfo* info) {
    return ToUserPicture(Load<PA_Handle>(params, index), picture, info);
}

PA_Handle PA_GetPictureHandleParameter(PA_PluginParameters params, int16_t index,
                                       PA_PictureInfo* info) {
    PA_Handle handle = Load<PA_Handle>(params, index);
    GetPictureInfo(handle, info);
    return handle;
}
#endif

PA_Handle PA_CopyPictureHandleParameter(PA_PluginParameters params, int16_t index) {
    PA_Handle picture = Load<PA_Handle>(params, index);
    if (!picture) return nullptr;
    const int32_t size = kzpa::LiveHandleSize(picture) - kPA_PictureInfoSize;
    if (size < 1) return nullptr;
    PA_Handle copy = PA_NewHandle(size);
    if (!copy || kzpa::LiveHandleSize(copy) < size) return nullptr;
    std::memcpy(*copy, *picture, static_cast<size_t>(size));
    return copy;
}

int32_t PA_GetBlobParameter(PA_PluginParameters params, int16_t index, void* blob) {
    return ToUserData(Load<PA_Handle>(params, index), blob);
}

PA_Handle PA_GetBlobHandleParameter(PA_PluginParameters params, int16_t index) {
    return Load<PA_Handle>(params, index);
}

void PA_GetDateParameter(PA_PluginParameters params, int16_t index, int16_t* day, int16_t* month,
                         int16_t* year) {
    const PA_Date& date = ParameterAs<PA_Date>(params, index);
    if (day) *day = date.fDay;
    if (month) *month = date.fMonth;
    if (year) *year = date.fYear;
}

PA_Variable PA_GetVariableParameter(PA_PluginParameters params, int16_t index) {
    return ParameterAs<PA_Variable>(params, index);
}

PA_Pointer PA_GetPointerParameter(PA_PluginParameters params, int16_t index) {
    if (!HostRunsCompiled()) return static_cast<PA_Pointer>(Parameter(params, index));
    PA_Variable& variable = ParameterAs<PA_Variable>(params, index);
    if (variable.fType != eVK_Pointer) return nullptr;
    if (!variable.uValue.fPointer) {
        const int32_t size = kzpa::PointerBlockSize();
        PA_Handle block = PA_NewHandle(size);
        if (!block || kzpa::LiveHandleSize(block) < size) return nullptr;
        std::memset(*block, 0, static_cast<size_t>(size));
        variable.uValue.fPointer = block;
    }
    return reinterpret_cast<PA_Pointer>(*variable.uValue.fPointer);
}

void PA_SetShortParameter(PA_PluginParameters params, int16_t index, int16_t value) {
    Store<int16_t>(params, index, value);
}

void PA_SetLongParameter(PA_PluginParameters params, int16_t index, int32_t value) {
    Store<int32_t>(params, index, value);
}

void PA_SetTimeParameter(PA_PluginParameters params, int16_t index, int32_t value) {
    Store<int32_t>(params, index, value);
}

void PA_SetDoubleParameter(PA_PluginParameters params, int16_t index, double value) {
    Store<double>(params, index, value);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetStringParameter(PA_PluginParameters params, int16_t index, const char* string) {
    FromUserString(string, static_cast<uint8_t*>(Parameter(params, index)));
}

void PA_SetTextParameter(PA_PluginParameters params, int16_t index, const char* text, int32_t len) {
    PA_Text& slot = ParameterAs<PA_Text>(params, index);
    if (slot.fHandle) PA_DisposeHandle(slot.fHandle);
    slot.fHandle = FromUserText(text, &len);
    slot.fSize = static_cast<int16_t>(len);
}

void PA_SetPictureParameter(PA_PluginParameters params, int16_t index, const void* picture,
                            int32_t len, PA_PictureInfo info) {
    if (PA_Handle old = Load<PA_Handle>(params, index)) PA_DisposeHandle(old);
    Store(params, index, FromUserPicture(picture, len, info));
}

void PA_SetPictureHandleParameter(PA_PluginParameters params, int16_t index, PA_Handle hpicture,
                                  PA_PictureInfo info) {
    Replaced(Load<PA_Handle>(params, index), hpicture);
    Store(params, index, FromUserPictureHandle(hpicture, info));
}
#endif

void PA_SetBlobParameter(PA_PluginParameters params, int16_t index, const void* blob, int32_t len) {
    if (PA_Handle old = Load<PA_Handle>(params, index)) PA_DisposeHandle(old);
    Store(params, index, FromUserData(blob, len));
}

void PA_SetBlobHandleParameter(PA_PluginParameters params, int16_t index, PA_Handle hblob) {
    Store(params, index, Replaced(Load<PA_Handle>(params, index), hblob));
}

void PA_SetDateParameter(PA_PluginParameters params, int16_t index, int16_t day, int16_t month,
                         int16_t year) {
    PA_Date& date = ParameterAs<PA_Date>(params, index);
    date.fDay = day;
    date.fMonth = month;
    date.fYear = year;
}

void PA_SetVariableParameter(PA_PluginParameters params, int16_t index, PA_Variable variable,
                             int8_t clearOldValue) {
    PA_Variable& p = ParameterAs<PA_Variable>(params, index);
    if (clearOldValue) PA_ClearVariable(&p);
    p.fType = variable.fType;
    p.fFiller = variable.fFiller;
    TakeValue(p, variable);
}

void PA_ReturnShort(PA_PluginParameters params, int16_t value) {
    *params->fResult = static_cast<intptr_t>(static_cast<int32_t>(value));
}

void PA_ReturnLong(PA_PluginParameters params, int32_t value) {
    *params->fResult = static_cast<intptr_t>(value);
}

void PA_ReturnTime(PA_PluginParameters params, int32_t value) {
    *params->fResult = static_cast<intptr_t>(value);
}

void PA_ReturnDouble(PA_PluginParameters params, double value) {
    std::memcpy(ResultBuffer<double>(params), &value, sizeof value);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_ReturnString(PA_PluginParameters params, const char* string) {
    FromUserString(string, ResultBuffer<uint8_t>(params));
}

void PA_ReturnText(PA_PluginParameters params, const char* text, int32_t len) {
    PA_Text* slot = ResultBuffer<PA_Text>(params);
    if (slot->fHandle) PA_DisposeHandle(slot->fHandle);
    slot->fHandle = FromUserText(text, &len);
    slot->fSize = static_cast<int16_t>(len);
}

void PA_ReturnPicture(PA_PluginParameters params, const void* picture, int32_t len,
                      PA_PictureInfo info) {
    *params->fResult = reinterpret_cast<intptr_t>(FromUserPicture(picture, len, info));
}

void PA_ReturnPictureHandle(PA_PluginParameters params, PA_Handle hpicture, PA_PictureInfo info) {
    *params->fResult = reinterpret_cast<intptr_t>(FromUserPictureHandle(hpicture, info));
}
#endif

void PA_ReturnBlob(PA_PluginParameters params, const void* blob, int32_t len) {
    *params->fResult = reinterpret_cast<intptr_t>(FromUserData(blob, len));
}

void PA_ReturnBlobHandle(PA_PluginParameters params, PA_Handle hblob) {
    *params->fResult = reinterpret_cast<intptr_t>(hblob);
}

void PA_ReturnDate(PA_PluginParameters params, int16_t day, int16_t month, int16_t year) {
    PA_Date* date = ResultBuffer<PA_Date>(params);
    date->fDay = day;
    date->fMonth = month;
    date->fYear = year;
}

PA_PointerKind PA_GetPointerKind(PA_Pointer pointer) {
    if (!pointer) return ePK_InvalidPointer;
    if (pointer->fClass == kVariablePointerClass) return ePK_PointerToVariable;
    return pointer->uValue.fTableField.fField == 0 ? ePK_PointerToTable : ePK_PointerToField;
}

void PA_GetPointerTableField(PA_Pointer pointer, int16_t* table, int16_t* field) {
    const bool tableField = pointer && pointer->fClass == 0;
    if (table) *table = tableField ? pointer->uValue.fTableField.fTable : 0;
    if (field) *field = tableField ? pointer->uValue.fTableField.fField : 0;
}

PA_Pointer PA_GetPointer(PA_Pointer inPointerBlock, PA_Pointer outPointerBlock) {
    if (!inPointerBlock) return nullptr;
    PA_Pointer out = outPointerBlock;
    if (!out) out = static_cast<PA_Pointer>(std::calloc(1, sizeof(PointerBlock)));
    if (!out) return nullptr;
    // A host of 38-byte blocks gave only that many: the bytes after them are not the block's.
    std::memcpy(out, inPointerBlock, static_cast<size_t>(kzpa::PointerBlockSize()));
    return out;
}

PA_Variable PA_GetPointerVariable(PA_Pointer pointer, int32_t* indice) {
    sErrorCode = eER_NoErr;
    if (indice) *indice = 0;
    PA_Variable variable = UndefinedVariable();
    if (!pointer || pointer->fClass != kVariablePointerClass) return variable;
    SendForPointerVariable(pointer->fScope == kInterprocessScope ? kGetInterprocessVariableService
                                                                 : kGetVariableService,
                           pointer, &variable);
    if (indice) *indice = pointer->uValue.fVariable.fIndice;
    return variable;
}

void PA_SetPointerVariable(PA_Pointer pointer, PA_Variable variable) {
    if (!pointer || pointer->fClass != kVariablePointerClass) {
        sErrorCode = eER_NotAVariablePointer;
        return;
    }
    SendForPointerVariable(pointer->fScope == kInterprocessScope ? kSetInterprocessVariableService
                                                                 : kSetVariableService,
                           pointer, &variable);
}

PA_Variable PA_GetPointerValue(PA_Pointer pointer) {
    sErrorCode = eER_NoErr;
    PA_Variable variable = UndefinedVariable();
    if (pointer) SendForPointerValue(kGetPointerValueService, pointer, &variable);
    return variable;
}

void PA_SetPointerValue(PA_Pointer pointer, PA_Variable variable) {
    sErrorCode = eER_NoErr;
    if (!pointer) {
        sErrorCode = eER_NotAVariablePointer;
        return;
    }
    SendForPointerValue(kSetPointerValueService, pointer, &variable);
}

void PA_SetPointerByVariableName(PA_Pointer pointer, const uint8_t* name) {
    if (!pointer || !name) return;
    EngineBlock block = kzpa::NewBlock();
    std::memcpy(block.fName, name, size_t(name[0]) + 1);
    // This service goes with a positive selector: the host's pointer blocks have no reals.
    kzpa::CallHost(kMakePointerService, block);
    PA_Handle made = block.fHandle;
    if (made) {
        const int32_t size = kzpa::PointerBlockSize();
        if (kzpa::LiveHandleSize(made) >= size)
            std::memcpy(pointer, *made, static_cast<size_t>(size));
        PA_DisposeHandle(made);
    }
    sErrorCode = block.fError;
}
