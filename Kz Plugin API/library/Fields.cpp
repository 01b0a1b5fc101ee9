// The fields of the current records, the language's variables by name and the PA_Variable
// values the plug-in builds and reads.
#include <cstring>

#include "FieldServices.h"

using namespace kzpa::fields;

namespace {

// The size the host reads with a picture or BLOB in fText: the handle's own.
constexpr int16_t kHandleSizedValue = -1;

void SetHandleField(int16_t table, int16_t field, PA_Handle handle) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    block.fText.fHandle = handle;
    block.fText.fSize = kHandleSizedValue;
    SetField(block);
}

int32_t SizeOrZero(PA_Handle handle) {
    const int32_t size = kzpa::LiveHandleSize(handle);
    return size < 0 ? 0 : size;
}

void DeliverDate(const PA_Date& date, int16_t* day, int16_t* month, int16_t* year) {
    if (day) *day = date.fDay;
    if (month) *month = date.fMonth;
    if (year) *year = date.fYear;
}

#ifndef KZ_PLUGIN_API_NEWER
// The name as the host keeps it, without its interprocess prefix; answers whether it had one.
bool HostVariableName(const char* variableName, uint8_t* name) {
    FromUserString(variableName, name);
    return StripInterprocessVariableName(name) != 0;
}
#endif

void DisposeIfHeld(const PA_Variable& variable, PA_VariableKind kind, PA_Handle handle,
                   PA_Handle kept = nullptr) {
    if (variable.fType == kind && handle && handle != kept) PA_DisposeHandle(handle);
}

// A data handle of `size` bytes, cleared; null when none can be made.
PA_Handle NewClearedHandle(int32_t size) {
    PA_Handle handle = PA_NewHandle(size);
    if (kzpa::LiveHandleSize(handle) < size) return nullptr;
    if (size > 0) std::memset(*handle, 0, static_cast<size_t>(size));
    return handle;
}

void CreateArray(PA_Variable& variable, int32_t dataSize) {
    variable.uValue.fArray.fNbElements = 0;
    variable.uValue.fArray.fCurrent = 0;
    variable.uValue.fArray.fData = NewClearedHandle(dataSize);
}

} // namespace

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetStringField(int16_t table, int16_t field, char* string) {
    const EngineBlock block = GetField<EngineBlock>(table, field);
    if (!string) return;
    // An alpha value is at most what the 82 bytes of fString hold, whatever its length byte says.
    uint8_t value[256] = {};
    if (!block.fError) std::memcpy(value, block.fString, sizeof block.fString);
    if (value[0] > sizeof block.fString - 1) value[0] = sizeof block.fString - 1;
    const int16_t error = sErrorCode;
    ToUserString(value, string);
    sErrorCode = error;
}

int32_t PA_GetTextField(int16_t table, int16_t field, char* text) {
    const EngineBlock block = GetField<EngineBlock>(table, field);
    if (block.fError) return 0;
    const int16_t error = sErrorCode;
    // The host's handle may be longer than its text: the text's characters alone are delivered,
    // and never more than the handle holds.
    int32_t length = block.fText.fSize < 0 ? 0 : block.fText.fSize;
    const int32_t live = SizeOrZero(block.fText.fHandle);
    if (length > live) length = live;
    PA_Handle copy = PA_NewHandle(length);
    int32_t delivered = 0;
    if (kzpa::LiveHandleSize(copy) >= length) {
        if (length > 0) std::memcpy(*copy, *block.fText.fHandle, static_cast<size_t>(length));
        delivered = ToUserText(copy, text);
    }
    PA_DisposeHandle(copy);
    sErrorCode = error;
    return delivered;
}
#endif

int32_t PA_GetBlobField(int16_t table, int16_t field, void* blob) {
    const EngineBlock block = GetField<EngineBlock>(table, field);
    return block.fError ? 0 : ToUserData(block.fText.fHandle, blob);
}

PA_Handle PA_GetBlobHandleField(int16_t table, int16_t field) {
    const EngineBlock block = GetField<EngineBlock>(table, field);
    return block.fError ? nullptr : block.fText.fHandle;
}

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetPictureField(int16_t table, int16_t field, void* picture, PA_PictureInfo* info) {
    const EngineBlock block = GetField<EngineBlock>(table, field);
    if (block.fError) return 0;
    const int16_t error = sErrorCode;
    const int32_t size = ToUserPicture(block.fText.fHandle, picture, info);
    sErrorCode = error;
    return size;
}

PA_Handle PA_GetPictureHandleField(int16_t table, int16_t field, PA_PictureInfo* info) {
    const EngineBlock block = GetField<EngineBlock>(table, field);
    const int16_t error = sErrorCode;
    GetPictureInfo(block.fText.fHandle, info);
    sErrorCode = error;
    return block.fError ? nullptr : block.fText.fHandle;
}
#endif

double PA_GetRealField(int16_t table, int16_t field) {
    return GetField<EngineBlock>(table, field).fReal;
}

int32_t PA_GetLongintField(int16_t table, int16_t field) {
    return GetField<EngineBlock>(table, field).fLongint;
}

int32_t PA_GetTimeField(int16_t table, int16_t field) {
    return GetField<EngineBlock>(table, field).fLongint;
}

int16_t PA_GetIntegerField(int16_t table, int16_t field) {
    return GetField<EngineBlock>(table, field).fShort;
}

void PA_GetDateField(int16_t table, int16_t field, int16_t* day, int16_t* month, int16_t* year) {
    DeliverDate(GetField<EngineBlock>(table, field).fDate, day, month, year);
}

uint8_t PA_GetBooleanField(int16_t table, int16_t field) {
    return static_cast<uint8_t>(GetField<EngineBlock>(table, field).fShort & 0xFF);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetStringField(int16_t table, int16_t field, const char* string) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    uint8_t name[256] = {};
    FromUserString(string, name);
    // The host reads an alpha value from the 82 bytes of fString: 81 characters at most.
    if (name[0] > sizeof block.fString - 1) name[0] = sizeof block.fString - 1;
    std::memcpy(block.fString, name, sizeof block.fString);
    SetField(block);
}

void PA_SetTextField(int16_t table, int16_t field, const char* text, int32_t len) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    block.fText.fHandle = FromUserText(text, &len);
    block.fText.fSize = static_cast<int16_t>(SizeOrZero(block.fText.fHandle));
    SetField(block);
}
#endif

void PA_SetBlobField(int16_t table, int16_t field, const void* blob, int32_t len) {
    SetHandleField(table, field, FromUserData(blob, len));
}

void PA_SetBlobHandleField(int16_t table, int16_t field, PA_Handle hblob) {
    SetHandleField(table, field, hblob);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetPictureField(int16_t table, int16_t field, const void* picture, int32_t len,
                        PA_PictureInfo info) {
    SetHandleField(table, field, FromUserPicture(picture, len, info));
}

void PA_SetPictureHandleField(int16_t table, int16_t field, PA_Handle hpicture,
                              PA_PictureInfo info) {
    SetHandleField(table, field, FromUserPictureHandle(hpicture, info));
}
#endif

void PA_SetRealField(int16_t table, int16_t field, double value) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    block.fReal = value;
    SetField(block);
}

void PA_SetLongintField(int16_t table, int16_t field, int32_t value) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    block.fLongint = value;
    SetField(block);
}

void PA_SetTimeField(int16_t table, int16_t field, int32_t value) {
    PA_SetLongintField(table, field, value);
}

void PA_SetIntegerField(int16_t table, int16_t field, int32_t value) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    block.fShort = static_cast<int16_t>(value);
    SetField(block);
}

void PA_SetDateField(int16_t table, int16_t field, int16_t day, int16_t month, int16_t year) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    block.fDate = PA_Date{day, month, year};
    SetField(block);
}

void PA_SetBooleanField(int16_t table, int16_t field, int32_t value) {
    EngineBlock block = FieldBlock<EngineBlock>(table, field);
    block.fShort = static_cast<int8_t>(value & 0xFF);
    SetField(block);
}

#ifndef KZ_PLUGIN_API_NEWER
PA_Variable PA_GetVariable(const char* variableName) {
    PA_Variable result = UndefinedVariable();
    EngineBlock block = kzpa::NewBlock();
    const bool interprocess = HostVariableName(variableName, block.fName);
    SendVariable(block, false, interprocess, &result);
    return result;
}

void PA_SetVariable(const char* variableName, PA_Variable variable, int32_t clearOldValue) {
    EngineBlock block = kzpa::NewBlock();
    const bool interprocess = HostVariableName(variableName, block.fName);
    block.fClearOldVariable = static_cast<uint8_t>(clearOldValue & 0xFF);
    SendVariable(block, true, interprocess, &variable);
}
#endif

void PA_ClearVariable(PA_Variable* variable) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(variable);
    kzpa::Send(kClearVariable, block);
    sErrorCode = eER_NoErr;
}

PA_VariableKind PA_GetPointerValueKind(PA_Pointer pointer) {
    PA_Variable value = PA_GetPointerValue(pointer);
    const auto kind = static_cast<PA_VariableKind>(value.fType);
    PA_ClearVariable(&value);
    return kind;
}

PA_VariableKind PA_GetVariableKind(PA_Variable variable) {
    return static_cast<PA_VariableKind>(variable.fType);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetStringVariable(PA_Variable variable, char* string) {
    if (!string) return;
    const uint8_t* source = nullptr;
    if (variable.fType == eVK_String) source = variable.uValue.fString.fString;
    if (variable.fType == eVK_StringField) source = variable.uValue.fStringField.fString;
    if (!source) return;
    const int16_t error = sErrorCode;
    ToUserString(source, string);
    sErrorCode = error;
}

int32_t PA_GetTextVariable(PA_Variable variable, char* text) {
    if (variable.fType != eVK_Text) return 0;
    return ToUserText(variable.uValue.fText.fHandle, text);
}
#endif

int32_t PA_GetBlobVariable(PA_Variable variable, void* blob) {
    if (variable.fType != eVK_Blob) return 0;
    return ToUserData(variable.uValue.fBlob.fHandle, blob);
}

PA_Handle PA_GetBlobHandleVariable(PA_Variable variable) {
    return variable.fType == eVK_Blob ? variable.uValue.fBlob.fHandle : nullptr;
}

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetPictureVariable(PA_Variable variable, void* picture, PA_PictureInfo* info) {
    if (variable.fType != eVK_Picture) return 0;
    const int16_t error = sErrorCode;
    const int32_t size = ToUserPicture(variable.uValue.fPicture.fHandle, picture, info);
    sErrorCode = error;
    return size;
}

PA_Handle PA_GetPictureHandleVariable(PA_Variable variable, PA_PictureInfo* info) {
    PA_Handle handle = variable.fType == eVK_Picture ? variable.uValue.fPicture.fHandle : nullptr;
    const int16_t error = sErrorCode;
    GetPictureInfo(handle, info);
    sErrorCode = error;
    return handle;
}
#endif

PA_Handle PA_CopyPictureHandleVariable(PA_Variable variable) {
    if (variable.fType != eVK_Picture) return nullptr;
    PA_Handle picture = variable.uValue.fPicture.fHandle;
    const int32_t size = kzpa::LiveHandleSize(picture) - kPA_PictureInfoSize;
    if (size < 1) return nullptr;
    const int16_t error = sErrorCode;
    PA_Handle copy = PA_NewHandle(size);
    sErrorCode = error;
    if (kzpa::LiveHandleSize(copy) < size) return nullptr;
    std::memcpy(*copy, *picture, static_cast<size_t>(size));
    return copy;
}

double PA_GetRealVariable(PA_Variable variable) {
    return variable.fType == eVK_Real ? variable.uValue.fReal : 0.0;
}

int32_t PA_GetLongintVariable(PA_Variable variable) {
    return variable.fType == eVK_Longint ? variable.uValue.fLongint : 0;
}

int32_t PA_GetTimeVariable(PA_Variable variable) {
    return variable.fType == eVK_Time ? variable.uValue.fTime : 0;
}

void PA_GetDateVariable(PA_Variable variable, int16_t* day, int16_t* month, int16_t* year) {
    if (variable.fType == eVK_Date) DeliverDate(variable.uValue.fDate, day, month, year);
}

uint8_t PA_GetBooleanVariable(PA_Variable variable) {
    return variable.fType == eVK_Boolean ? variable.uValue.fBoolean : 0;
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetStringVariable(PA_Variable* variable, const char* string) {
    if (!variable) return;
    variable->fType = eVK_String;
    variable->uValue.fString.fSize = 256;
    FromUserString(string, variable->uValue.fString.fString);
}

void PA_SetTextVariable(PA_Variable* variable, const char* text, int32_t len) {
    if (!variable) return;
    DisposeIfHeld(*variable, eVK_Text, variable->uValue.fText.fHandle);
    variable->fType = eVK_Text;
    PA_Handle handle = FromUserText(text, &len);
    variable->uValue.fText.fHandle = handle;
    variable->uValue.fText.fSize = static_cast<int16_t>(SizeOrZero(handle));
}
#endif

void PA_SetBlobVariable(PA_Variable* variable, const void* blob, int32_t len) {
    if (!variable) return;
    DisposeIfHeld(*variable, eVK_Blob, variable->uValue.fBlob.fHandle);
    variable->fType = eVK_Blob;
    PA_Handle handle = FromUserData(blob, len);
    variable->uValue.fBlob.fHandle = handle;
    // No handle, no bytes: the size never claims more than the variable holds.
    variable->uValue.fBlob.fSize = handle ? len : 0;
}

void PA_SetBlobHandleVariable(PA_Variable* variable, PA_Handle hblob) {
    if (!variable) return;
    DisposeIfHeld(*variable, eVK_Blob, variable->uValue.fBlob.fHandle, hblob);
    variable->fType = eVK_Blob;
    variable->uValue.fBlob.fHandle = hblob;
    variable->uValue.fBlob.fSize = SizeOrZero(hblob);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetPictureVariable(PA_Variable* variable, const void* picture, int32_t len,
                           PA_PictureInfo info) {
    if (!variable) return;
    DisposeIfHeld(*variable, eVK_Picture, variable->uValue.fPicture.fHandle);
    variable->fType = eVK_Picture;
    PA_Handle handle = FromUserPicture(picture, len, info);
    variable->uValue.fPicture.fHandle = handle;
    variable->uValue.fPicture.fSize = SizeOrZero(handle);
}

void PA_SetPictureHandleVariable(PA_Variable* variable, PA_Handle hpicture, PA_PictureInfo info) {
    if (!variable) return;
    DisposeIfHeld(*variable, eVK_Picture, variable->uValue.fPicture.fHandle, hpicture);
    variable->fType = eVK_Picture;
    PA_Handle handle = FromUserPictureHandle(hpicture, info);
    variable->uValue.fPicture.fHandle = handle;
    variable->uValue.fPicture.fSize = SizeOrZero(handle);
}
#endif

void PA_SetRealVariable(PA_Variable* variable, double value) {
    if (!variable) return;
    variable->fType = eVK_Real;
    variable->uValue.fReal = value;
}

void PA_SetLongintVariable(PA_Variable* variable, int32_t value) {
    if (!variable) return;
    variable->fType = eVK_Longint;
    variable->uValue.fLongint = value;
}

void PA_SetTimeVariable(PA_Variable* variable, int32_t value) {
    if (!variable) return;
    variable->fType = eVK_Time;
    variable->uValue.fTime = value;
}

void PA_SetDateVariable(PA_Variable* variable, int16_t day, int16_t month, int16_t year) {
    if (!variable) return;
    variable->fType = eVK_Date;
    variable->uValue.fDate = PA_Date{day, month, year};
}

void PA_SetBooleanVariable(PA_Variable* variable, int32_t value) {
    if (!variable) return;
    variable->fType = eVK_Boolean;
    variable->uValue.fBoolean = static_cast<uint8_t>(value & 0xFF);
}

PA_Variable PA_CreateVariable(PA_VariableKind kind, int16_t stringSize) {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = static_cast<uint8_t>(kind);
    switch (kind) {
    case eVK_Text:
        variable.uValue.fText.fHandle = PA_NewHandle(0);
        break;
    case eVK_Picture:
        variable.uValue.fPicture.fHandle = PA_NewHandle(0);
        break;
    case eVK_Blob:
        variable.uValue.fBlob.fHandle = PA_NewHandle(0);
        break;
    case eVK_ArrayReal:
        CreateArray(variable, sizeof(double));
        break;
    case eVK_ArrayInteger:
    case eVK_ArrayBoolean:
        CreateArray(variable, sizeof(int16_t));
        break;
    case eVK_ArrayLongint:
        CreateArray(variable, sizeof(int32_t));
        break;
    case eVK_ArrayDate:
        CreateArray(variable, sizeof(PA_Date));
        break;
    case eVK_ArrayText:
        CreateArray(variable, sizeof(PA_Text));
        if (PA_Handle data = variable.uValue.fArray.fData) {
            const PA_Text empty{0, PA_NewHandle(0)};
            std::memcpy(*data, &empty, sizeof empty);
        }
        break;
    case eVK_ArrayPicture:
        CreateArray(variable, sizeof(PA_Handle));
        if (PA_Handle data = variable.uValue.fArray.fData) {
            const PA_Handle empty = PA_NewHandle(0);
            std::memcpy(*data, &empty, sizeof empty);
        }
        break;
    case eVK_ArrayString: {
        const int16_t slot = stringSize < 0 ? 0 : stringSize;
        CreateArray(variable, slot + 2);
        if (PA_Handle data = variable.uValue.fArray.fData) std::memcpy(*data, &slot, sizeof slot);
        break;
    }
    case eVK_String:
        variable.uValue.fString.fSize = stringSize;
        break;
    default:
        // Reals, dates, booleans, longints and times are 0; the other kinds carry no value.
        break;
    }
    return variable;
}
