// The newer generation's entry point and its callback: every block goes to the host as a
// Unicode block, and the hand-shake touches only the callback word and the level word.
#include <cstring>

#include "LibraryState.h"

HostCallbackPtr gCallKz = nullptr;

namespace {

// The newer hand-shake block lays the older one out first (its callback at 12, pointer-sized,
// and the API level after it), then the Unicode callback: 24 and 20 on a 64-bit build, 20 and
// 16 on a 32-bit one.
constexpr size_t kHandShakeLevelOffset = 12 + sizeof(void*);
constexpr size_t kHandShakeCallbackOffset = kHandShakeLevelOffset + sizeof(int32_t);
constexpr size_t kHandShakeSize = kHandShakeCallbackOffset + sizeof(void*);
constexpr int32_t kClientInit = -1;
constexpr int32_t kServerInit = -200;

void TakeHandShake(void* handShake) {
    auto* bytes = static_cast<uint8_t*>(handShake);
    std::memcpy(&gCallKz, bytes + kHandShakeCallbackOffset, sizeof gCallKz);
    const int32_t level = kPA_APILevel;
    std::memcpy(bytes + kHandShakeLevelOffset, &level, sizeof level);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
KazenPackex(int32_t selector, void* parameters, intptr_t* data, intptr_t* result) {
    if ((selector == kClientInit || selector == kServerInit) && parameters)
        TakeHandShake(parameters);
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

int32_t HandShakeWith(HostCallbackPtr callback, int32_t message) {
    uint8_t block[kHandShakeSize] = {};
    std::memcpy(block + kHandShakeCallbackOffset, &callback, sizeof callback);
    intptr_t data = 0, result = 0;
    KazenPackex(message, block, &data, &result);
    int32_t level = 0;
    std::memcpy(&level, block + kHandShakeLevelOffset, sizeof level);
    return level;
}

// The newer host always exchanges the 42-byte pointer blocks.
int32_t PointerBlockSize() {
    return static_cast<int32_t>(sizeof(PointerBlock));
}

} // namespace kzpa
