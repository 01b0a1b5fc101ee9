// The host's memory handles (service 434) and the plain block copy.
#include <kzmac/MacMemory.h>

#include "LibraryState.h"

namespace {

// Turns each handle request into one engine block for a single host service, with the operation
// code in fParam1, the handle in fHandle and a size or state in fParam2. HandleCall sends it and
// returns the answered block, from which each wrapper picks its own field. Every such call
// overwrites sErrorCode, so code that frees a handle after another host call must save that call's
// error first.
constexpr int32_t kHandleService = 434;

enum HandleOperation : int32_t {
    kNewHandle = 1,
    kDisposeHandle = 2,
    kSetHandleSize = 3,
    kGetHandleSize = 4,
    kLockHandle = 5,
    kUnlockHandle = 6,
    kGetHandleState = 7,
    kSetHandleState = 8,
};

EngineBlock HandleCall(HandleOperation operation, PA_Handle handle, intptr_t param2 = 0) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = operation;
    block.fHandle = handle;
    block.fParam2 = param2;
    kzpa::SendKeepError(kHandleService, block);
    return block;
}

} // namespace

namespace kzpa {

PA_Handle AddressOfReference(int32_t reference) {
    return reinterpret_cast<PA_Handle>(static_cast<uintptr_t>(static_cast<uint32_t>(reference)));
}

// Asks the memory manager directly, so sErrorCode keeps its value.
int32_t LiveHandleSize(PA_Handle handle) {
    if (!handle) return -1;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(handle));
    return MemError() == noErr ? size : -1;
}

} // namespace kzpa

PA_Handle PA_NewHandle(int32_t len) {
    return HandleCall(kNewHandle, nullptr, len).fHandle;
}

void PA_DisposeHandle(PA_Handle handle) {
    // A null handle counts as success: the last error is cleared and the host isn't called.
    if (!handle) {
        sErrorCode = eER_NoErr;
        return;
    }
    HandleCall(kDisposeHandle, handle);
}

uint8_t PA_SetHandleSize(PA_Handle handle, int32_t newlen) {
    return HandleCall(kSetHandleSize, handle, newlen).fError == 0 ? 1 : 0;
}

int32_t PA_GetHandleSize(PA_Handle handle) {
    return static_cast<int32_t>(HandleCall(kGetHandleSize, handle, 0).fParam2);
}

char* PA_LockHandle(PA_Handle handle) {
    return reinterpret_cast<char*>(HandleCall(kLockHandle, handle).fParam3);
}

void PA_UnlockHandle(PA_Handle handle) {
    HandleCall(kUnlockHandle, handle);
}

uint8_t PA_GetHandleState(PA_Handle handle) {
    return static_cast<uint8_t>(HandleCall(kGetHandleState, handle).fParam2 & 0xFF);
}

void PA_SetHandleState(PA_Handle handle, uint8_t state) {
    // The state widens with its sign: 0x80 is sent as -128, and the 0xFF mask in PA_GetHandleState
    // turns that same value back into 0x80.
    HandleCall(kSetHandleState, handle, static_cast<int8_t>(state));
}

void PA_MoveBlock(const void* source, void* dest, int32_t len) {
    if (!source || !dest || len <= 0) return;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(dest);
    // Ascending, one byte at a time: an overlapping copy forwards behaves as the callers expect.
    for (int32_t i = 0; i < len; ++i)
        to[i] = from[i];
}
