// The newer generation's further host services: alerts, the character-set conversion, what a
// pointer designates, picture data and duplicates, form elements from XML, calls in the main
// process and method texts.
#include "NewerSupport.h"

namespace {

constexpr int32_t kAlertService = 249;
constexpr int32_t kDuplicatePictureService = 654;
constexpr int32_t kXMLElementsService = 655;
constexpr int32_t kPointerPropertiesService = 662;
constexpr int32_t kRunInMainProcessService = 663;
constexpr int32_t kPictureDataService = 671;
constexpr int32_t kModifyMethodService = 672;
constexpr int32_t kConvertCharsetsService = 675;
constexpr uint8_t kVariablePointerClass = 1;
constexpr size_t kCharAlertMax = 254;

PA_VariableKind FieldVariableKind(PA_FieldKind kind) {
    switch (kind) {
    case PA_FieldKind::eFK_AlphaField:
    case PA_FieldKind::eFK_TextField:
        return eVK_Unistring;
    case PA_FieldKind::eFK_RealField:
        return eVK_Real;
    case PA_FieldKind::eFK_DateField:
        return eVK_Date;
    case PA_FieldKind::eFK_BooleanField:
        return eVK_Boolean;
    case PA_FieldKind::eFK_IntegerField:
        return eVK_Integer;
    case PA_FieldKind::eFK_LongintField:
        return eVK_Longint;
    case PA_FieldKind::eFK_PictureField:
        return eVK_Picture;
    case PA_FieldKind::eFK_TimeField:
        return eVK_Time;
    case PA_FieldKind::eFK_BlobField:
        return eVK_Blob;
    default:
        return eVK_Undefined;
    }
}

} // namespace

void PA_Alert(const PA_Unichar* message) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::PutUnichars(message, block.fUString);
    kzpa::Send(kAlertService, block);
}

void PA_CharAlert(const char* message, int32_t second) {
    // A length-byte string, as the host's alert reads it.
    uint8_t text[256] = {};
    if (message) {
        const size_t length = strnlen(message, kCharAlertMax);
        text[0] = static_cast<uint8_t>(length);
        std::memcpy(text + 1, message, length);
    }
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(text);
    block.fBlock.fParam2 = second;
    kzpa::Send(kAlertService, block);
    sErrorCode = eER_NoErr;
}

int32_t PA_ConvertCharsetToCharset(const char* source, int32_t sourceSize, int32_t sourceCharSet,
                                   char* target, int32_t targetSize, int32_t targetCharSet) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fRef1 = const_cast<char*>(source);
    block.fBlock.fParam1 = sourceSize;
    block.fBlock.fParam2 = sourceCharSet;
    block.fRef2 = target;
    block.fBlock.fParam3 = targetSize;
    block.fBlock.fParam4 = targetCharSet;
    kzpa::SendKeepError(kConvertCharsetsService, block);
    if (block.fBlock.fError != eER_NoErr) return 0;
    // A host answer past the target would name bytes that are not there.
    const int32_t written = block.fBlock.fLongint;
    if (written < 0 || written > targetSize) return 0;
    return written;
}

PA_VariableKind UnifyVarKind(PA_VariableKind kind) {
    switch (kind) {
    case eVK_StringField:
    case eVK_Text:
    case eVK_String:
        return eVK_Unistring;
    case eVK_ArrayText:
    case eVK_ArrayString:
        return eVK_ArrayUnistring;
    default:
        return kind;
    }
}

void PA_GetPointerValueProperties(PA_Pointer pointer, PA_VariableKind* kind, int32_t* second,
                                  int32_t* third) {
    if (kind) *kind = eVK_Undefined;
    if (!pointer) return;
    if (pointer->fClass != kVariablePointerClass) {
        PA_FieldKind fieldKind = PA_FieldKind::eFK_InvalidFieldKind;
        int16_t length = 0;
        PA_GetFieldProperties(pointer->uValue.fTableField.fTable,
                              pointer->uValue.fTableField.fField, &fieldKind, &length, nullptr,
                              nullptr);
        if (kind) *kind = FieldVariableKind(fieldKind);
        if (second) *second = length;
        return;
    }
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = reinterpret_cast<intptr_t>(pointer);
    kzpa::SendKeepError(kPointerPropertiesService, block);
    if (kind) *kind = UnifyVarKind(static_cast<PA_VariableKind>(block.fBlock.fParam2));
    if (second) *second = static_cast<int32_t>(block.fBlock.fParam3);
    if (third) *third = static_cast<int32_t>(block.fBlock.fParam4);
}

PA_PictureData PA_GetPictureData(int32_t param1, int32_t param2, int32_t param3) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = param1;
    block.fBlock.fParam2 = param2;
    block.fBlock.fParam3 = param3;
    kzpa::SendKeepError(kPictureDataService, block);
    PA_PictureData data;
    static_assert(sizeof data.fBytes == sizeof block.fReserved1);
    std::memcpy(data.fBytes, block.fReserved1, sizeof data.fBytes);
    return data;
}

PA_PictureRef PA_DuplicatePicture(PA_PictureRef picture, char flag) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fPictureRef = picture;
    block.fBlock.fParam1 = flag ? 0 : 1;
    kzpa::Send(kDuplicatePictureService, block);
    return block.fPictureRef;
}

void PA_CreateElementsFromXMLDefinition(const PA_Unistring* xml) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    if (xml) block.fUnistring = *xml;
    kzpa::SendKeepError(kXMLElementsService, block);
}

int32_t PA_RunInMainProcess(PA_RunInMainProcessProcPtr proc, void* data) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fRef1 = reinterpret_cast<void*>(proc);
    block.fRef2 = data;
    kzpa::Send(kRunInMainProcessService, block);
    return block.fBlock.fLongint;
}

void PA_ModifyMethod(const PA_Unichar* methodName, const PA_Unistring* text) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::PutUnichars(methodName, block.fUName);
    if (text) block.fUnistring = *text;
    kzpa::SendKeepError(kModifyMethodService, block);
}
