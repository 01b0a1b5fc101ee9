// The older generation's entry point, its callback and its string settings.
#include "LibraryState.h"

CallKzProcPtr gCallKz = nullptr;
uint8_t gUseOldStylePointers = 0;
PA_CharSet sUserCharSet = eCS_Macintosh;
PA_StringKind sUserStringKind = eSK_CString;
uint8_t sReturnNullTerminatedText = 0;

namespace {

void TakeHandShake(void* handShake) {
    kzpa::TakeHandShakeWords(handShake);
    // The version question goes through the callback just taken.
    const uint32_t version = PA_GetKzVersion();
    gUseOldStylePointers =
        static_cast<int32_t>(version & 0xFFFF) <= kPA_ShortPointerBlockLastVersion ? 1 : 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void KazenPack(int32_t selector, void* parameters,
                                                                 intptr_t* data, intptr_t* result) {
    if ((selector == kzpa::kClientInit || selector == kzpa::kServerInit) && parameters)
        TakeHandShake(parameters);
    kzpa::RunPluginMain(selector, parameters, data, result);
}

namespace kzpa {

void CallHost(int32_t selector, EngineBlock& block) {
    if (!gCallKz) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    gCallKz(selector, &block);
}

int32_t PointerBlockSize() {
    return gUseOldStylePointers ? kPA_ShortPointerBlockSize
                                : static_cast<int32_t>(sizeof(PointerBlock));
}

} // namespace kzpa

void PA_UseMacCharacters() {
    sUserCharSet = eCS_Macintosh;
}

void PA_UseAnsiCharacters() {
    sUserCharSet = eCS_Ansi;
}

PA_CharSet PA_GetUserCharSet() {
    return sUserCharSet;
}

void PA_UsePStrings() {
    sUserStringKind = eSK_PString;
}

void PA_UseCStrings() {
    sUserStringKind = eSK_CString;
}

PA_StringKind PA_GetUserStringKind() {
    return sUserStringKind;
}

void PA_SetUserStringKind(PA_StringKind kind) {
    sUserStringKind = kind;
}

void PA_ReturnNullTerminatedText(int32_t flag) {
    sReturnNullTerminatedText = static_cast<uint8_t>(flag);
}

uint8_t PA_IsReturningNullTerminatedText() {
    return sReturnNullTerminatedText;
}
