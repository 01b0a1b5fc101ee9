// The state and the block routines that both generations of the library share; each
// generation's entry point, callback and sending live with its entry point.
#include <cstring>

#include "LibraryState.h"

// Holds the module-wide settings and last error, and carries blocks between plug-in and host.
// SendKeepError goes through Send to CallHost and then records fError, while plain Send leaves
// sErrorCode to its caller. HandShakeWith fills the block offsets that TakeHandShakeWords reads,
// and reads back the level written there.
int16_t sErrorCode = 0;
int16_t sVirtualStructureMode = 0;
uint8_t sManyToOne = 1;
uint8_t sOneToMany = 1;
uint32_t sBinaryFormat = kPA_MachCodeTag;
const uint8_t tabTrue[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
const uint8_t tabFalse[8] = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};

namespace kzpa {

void TakeHandShakeWords(void* handShake) {
    auto* bytes = static_cast<uint8_t*>(handShake);
    // Copied as bytes because the offset need not suit a pointer: 12 is no multiple of 8.
    std::memcpy(&gCallKz, bytes + kHandShakeCallbackOffset, sizeof gCallKz);
    const int32_t level = kPA_APILevel;
    std::memcpy(bytes + kHandShakeLevelOffset, &level, sizeof level);
}

int32_t HandShakeWith(HostCallbackPtr callback, int32_t message) {
    // Zeroed, so the answer is 0 if the entry point writes no level.
    uint8_t block[kHandShakeSize] = {};
    std::memcpy(block + kHandShakeCallbackOffset, &callback, sizeof callback);
    intptr_t data = 0, result = 0;
    kEntryPoint(message, block, &data, &result);
    int32_t level = 0;
    std::memcpy(&level, block + kHandShakeLevelOffset, sizeof level);
    return level;
}

void RunPluginMain(int32_t selector, void* parameters, intptr_t* data, intptr_t* result) {
    PluginBlock block;
    block.fParameters = static_cast<void**>(parameters);
    block.fResult = result;
    block.fData = data;
    PluginMain(selector, &block);
}

EngineBlock NewBlock() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    return block;
}

void Send(int32_t service, EngineBlock& block) {
    // The sign marks native reals: service 434 goes out as selector -434.
    CallHost(-service, block);
}

void SendKeepError(int32_t service, EngineBlock& block) {
    Send(service, block);
    sErrorCode = block.fError;
}

} // namespace kzpa

PA_ErrorCode PA_GetLastError() {
    return static_cast<PA_ErrorCode>(sErrorCode);
}
