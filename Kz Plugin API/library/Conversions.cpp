// The conversions between the plug-in's strings, texts, data and pictures and the host's. Every
// conversion is done by the host (service 424); the library only chooses the codes. The newer
// generation keeps only the data copies: it has no character set or string kind of its own, and
// its texts and pictures are the host's Unicode strings and picture references.
#include <cstring>

#include "LibraryState.h"

namespace {

constexpr int32_t kConvertService = 424;

#ifndef KZ_PLUGIN_API_NEWER
int32_t CharacterConversionOf(PA_CharSet from, PA_CharSet to) {
    if (from == eCS_Macintosh && to == eCS_Ansi) return eSC_MacToAnsi;
    if (from == eCS_Ansi && to == eCS_Macintosh) return eSC_AnsiToMac;
    return eSC_Copy;
}

// The string form conversion between two kinds; -1 for any other kind.
int32_t StringFormConversionOf(PA_StringKind from, PA_StringKind to) {
    const bool known =
        (from == eSK_CString || from == eSK_PString) && (to == eSK_CString || to == eSK_PString);
    if (!known) return -1;
    if (from == eSK_PString)
        return to == eSK_PString ? eSF_LengthByteToLengthByte : eSF_LengthByteToZeroTerminated;
    return to == eSK_PString ? eSF_ZeroTerminatedToLengthByte : eSF_ZeroTerminatedToZeroTerminated;
}

#endif

EngineBlock TextCall(PA_StringConversion operation, PA_Handle handle, const void* buffer,
                     intptr_t length) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = operation;
    block.fParam2 = 0;
    block.fHandle = handle;
    block.fParam3 = reinterpret_cast<intptr_t>(buffer);
    block.fParam4 = length;
    kzpa::Send(kConvertService, block);
    return block;
}

#ifndef KZ_PLUGIN_API_NEWER
// A picture handle's size as the host answers it, when the handle is live and holds as much.
int32_t PictureHandleSize(PA_Handle handle) {
    const int32_t size = PA_GetHandleSize(handle);
    return kzpa::LiveHandleSize(handle) >= size ? size : 0;
}

#endif

} // namespace

#ifndef KZ_PLUGIN_API_NEWER
void PA_ConvertStrings(const char* string1, PA_StringKind kind1, PA_CharSet charSet1, char* string2,
                       PA_StringKind kind2, PA_CharSet charSet2) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = CharacterConversionOf(charSet1, charSet2);
    block.fParam2 = StringFormConversionOf(kind1, kind2);
    block.fParam3 = reinterpret_cast<intptr_t>(string1);
    block.fParam4 = reinterpret_cast<intptr_t>(string2);
    kzpa::SendKeepError(kConvertService, block);
}

void ToUserString(const uint8_t* source, char* dest) {
    PA_ConvertStrings(reinterpret_cast<const char*>(source), eSK_PString, eCS_Macintosh, dest,
                      sUserStringKind, sUserCharSet);
}

void FromUserString(const char* source, uint8_t* dest) {
    PA_ConvertStrings(source, sUserStringKind, sUserCharSet, reinterpret_cast<char*>(dest),
                      eSK_PString, eCS_Macintosh);
}

void ToDialVarName(const char* source, char* dest) {
    PA_ConvertStrings(source, sUserStringKind, sUserCharSet, dest, eSK_CString, eCS_Macintosh);
}

int32_t ToUserText(PA_Handle handle, char* dest) {
    if (!handle) {
        if (!sReturnNullTerminatedText) return 0;
        if (dest) dest[0] = 0;
        return 1;
    }
    const PA_StringConversion operation = sUserCharSet == eCS_Macintosh ? eSC_Copy : eSC_MacToAnsi;
    int32_t length = static_cast<int32_t>(TextCall(operation, handle, dest, 0).fParam4);
    if (sReturnNullTerminatedText) {
        if (dest) dest[length] = 0;
        ++length;
    }
    return length;
}

PA_Handle FromUserText(const char* text, int32_t* len) {
    if (!text || !len) return nullptr;
    PA_StringConversion operation = eSC_AnsiToMac;
    if (sUserCharSet == eCS_Macintosh) {
        operation = eSC_NewHandleCopy;
        if (*len > kMaxTextLength) *len = kMaxTextLength;
    }
    const EngineBlock block = TextCall(operation, nullptr, text, *len);
    *len = static_cast<int32_t>(block.fParam4);
    return block.fHandle;
}

namespace kzpa {

void SendNamed(int32_t service, EngineBlock& block, const NameChar* name) {
    block.fName[0] = 0;
    if (name) FromUserString(name, block.fName);
    Send(service, block);
}

} // namespace kzpa
#endif

int32_t ToUserData(PA_Handle handle, void* dest) {
    if (!handle) return 0;
    return static_cast<int32_t>(TextCall(eSC_Copy, handle, dest, 0).fParam4);
}

PA_Handle FromUserData(const void* data, int32_t len) {
    if (!data) return nullptr;
    return TextCall(eSC_NewHandleCopy, nullptr, data, len).fHandle;
}

namespace kzpa {

int32_t SendAndTakeData(int32_t service, EngineBlock& block, void* buffer) {
    Send(service, block);
    const int16_t error = block.fError;
    int32_t count = 0;
    if (block.fHandle) {
        count = ToUserData(block.fHandle, buffer);
        PA_DisposeHandle(block.fHandle);
    }
    sErrorCode = error;
    return count;
}

} // namespace kzpa

#ifndef KZ_PLUGIN_API_NEWER
void GetPictureInfo(PA_Handle handle, PA_PictureInfo* info) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    if (!handle) return;
    const int32_t size = PictureHandleSize(handle);
    if (size >= kPA_PictureInfoSize)
        std::memcpy(info, *handle + size - kPA_PictureInfoSize, sizeof *info);
}

int32_t ToUserPicture(PA_Handle handle, void* dest, PA_PictureInfo* info) {
    if (!handle) return 0;
    const int32_t picture = PictureHandleSize(handle) - kPA_PictureInfoSize;
    if (picture < 0) return picture;
    const char* bytes = PA_LockHandle(handle);
    if (bytes) {
        if (dest) std::memcpy(dest, bytes, static_cast<size_t>(picture));
        if (info) std::memcpy(info, bytes + picture, sizeof *info);
    }
    PA_UnlockHandle(handle);
    return picture;
}

PA_Handle FromUserPicture(const void* picture, int32_t len, PA_PictureInfo info) {
    if (!picture || len < 0) return nullptr;
    PA_Handle handle = PA_NewHandle(len + kPA_PictureInfoSize);
    if (!handle || kzpa::LiveHandleSize(handle) < len + kPA_PictureInfoSize) return nullptr;
    std::memcpy(*handle, picture, static_cast<size_t>(len));
    std::memcpy(*handle + len, &info, sizeof info);
    return handle;
}

PA_Handle FromUserPictureHandle(PA_Handle handle, PA_PictureInfo info) {
    if (!handle) return nullptr;
    const int32_t size = PictureHandleSize(handle);
    if (!PA_SetHandleSize(handle, size + kPA_PictureInfoSize)) return handle;
    if (kzpa::LiveHandleSize(handle) < size + kPA_PictureInfoSize) return handle;
    std::memcpy(*handle + size, &info, sizeof info);
    return handle;
}

#endif

uint8_t StripInterprocessVariableName(uint8_t* name) {
    if (!name) return 0;
    const uint8_t length = name[0];
    if (length >= 2 && name[1] == 0xD7) {
        std::memmove(name + 1, name + 2, length - 1);
        name[0] = static_cast<uint8_t>(length - 1);
        return 1;
    }
    if (length >= 3 && name[1] == '<' && name[2] == '>') {
        std::memmove(name + 1, name + 3, length - 2);
        name[0] = static_cast<uint8_t>(length - 2);
        return 2;
    }
    return 0;
}
