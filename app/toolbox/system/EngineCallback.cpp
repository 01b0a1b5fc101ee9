/*
 * Packs keyboard requests to the host into zeroed parameter blocks, sends them through the one
 * shared callback pointer and reads the answer back from the same block, so the callback must be
 * stored before requests can reach the host.
 */
#include "toolbox/system/EngineCallback.h"

#include <cstring>

#include "toolbox/system/KeyboardSettings.h"

EngineProcPtr EngineCallback = nullptr;

void SendEngineRequest(int32_t selector, EngineBlock& block) {
    if (!EngineCallback) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    EngineCallback(selector, &block);
}

int16_t EngineLoadKeyboardMapping(Handle* out) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    // The request constants are positive and go out negated; SendEngineRequest passes the selector
    // on as it gets it.
    SendEngineRequest(-kEngineReadKeyboardMapping, block);
    if (out) *out = reinterpret_cast<Handle>(block.fHandle);
    return block.fError;
}

int16_t EngineDisposeKeyboardMapping(Handle record) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fHandle = reinterpret_cast<PA_Handle>(record);
    SendEngineRequest(-kEngineDisposeKeyboardMapping, block);
    return block.fError;
}

VKeyboardSettings* EngineLoadKeyboardSettings() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    SendEngineRequest(-kEngineLoadOldKeyboardSettings, block);
    // The block's error is not read here: without a callback the cleared fHandle stays null, and
    // FromLiveAddress judges the address.
    return VKeyboardSettings::FromLiveAddress(block.fHandle);
}

int16_t EngineSaveKeyboardSettings(VKeyboardSettingsV2* settings) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fHandle = reinterpret_cast<PA_Handle>(settings);
    SendEngineRequest(-kEngineSaveKeyboardSettings, block);
    return block.fError;
}
