// The newer generation's entry point and its callback: every block goes to the host as a
// Unicode block, and the hand-shake touches only the callback word and the level word.
#include <cstring>

#include "LibraryState.h"

HostCallbackPtr gCallKz = nullptr;

extern "C" __attribute__((visibility("default"))) void
KazenPackex(int32_t selector, void* parameters, intptr_t* data, intptr_t* result) {
    if ((selector == kzpa::kClientInit || selector == kzpa::kServerInit) && parameters)
        kzpa::TakeHandShakeWords(parameters);
    kzpa::RunPluginMain(selector, parameters, data, result);
}

namespace kzpa {

UnicodeEngineBlock NewUnicodeBlock() {
    UnicodeEngineBlock block;
    std::memset(&block, 0, sizeof block);
    return block;
}

void Send(int32_t service, UnicodeEngineBlock& block) {
    if (!gCallKz) {
        block.fBlock.fError = eER_CallNotImplemented;
        return;
    }
    gCallKz(-service, &block);
}

void SendKeepError(int32_t service, UnicodeEngineBlock& block) {
    Send(service, block);
    sErrorCode = block.fBlock.fError;
}

void CallHost(int32_t selector, EngineBlock& block) {
    UnicodeEngineBlock unicode = NewUnicodeBlock();
    unicode.fBlock = block;
    if (gCallKz)
        gCallKz(selector, &unicode);
    else
        unicode.fBlock.fError = eER_CallNotImplemented;
    block = unicode.fBlock;
}

void SendNamed(int32_t service, EngineBlock& block, const NameChar* name) {
    UnicodeEngineBlock unicode = NewUnicodeBlock();
    unicode.fBlock = block;
    PutUnichars(name, unicode.fUName);
    Send(service, unicode);
    block = unicode.fBlock;
}

void PutUnichars(const PA_Unichar* text, PA_Unichar (&field)[256]) {
    size_t n = 0;
    if (text)
        for (; n < 255 && text[n]; ++n)
            field[n] = text[n];
    field[n] = 0;
}

void TakeUnichars(const PA_Unichar (&field)[256], PA_Unichar* dest) {
    if (!dest) return;
    size_t n = 0;
    for (; n < 255 && field[n]; ++n)
        dest[n] = field[n];
    dest[n] = 0;
}

// The newer host always exchanges the 42-byte pointer blocks.
int32_t PointerBlockSize() {
    return static_cast<int32_t>(sizeof(PointerBlock));
}

} // namespace kzpa
