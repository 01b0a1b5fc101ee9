// A plug-in that calls the host's selectors directly, as the older plug-ins do. At -1 it keeps
// the callback found at offset 12 of the hand-shake (and puts it in its data slot, for the host's
// tests to see), writes its API level at offset 20 and answers nothing. Its routine 1 takes a long
// and a text, calls the host back with 91, 434 (a new handle of the text's size, then freed) and
// 56, and sets the result to the long plus the text's size plus the host's answer to 56.
#include <KzPluginAPI.h>

#include <cstdint>
#include <cstring>

namespace {

EngineProcPtr gCallback = nullptr;
// The per-process count that the host must give back intact.
int32_t gCalls = 0;

void Call(int32_t selector, EngineBlock& block) {
    if (gCallback) gCallback(selector, &block);
}

EngineBlock Cleared() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    return block;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void KazenPack(int32_t selector, void* argument,
                                                                 intptr_t* data, intptr_t* result) {
    if (selector == -1) {
        auto* bytes = static_cast<uint8_t*>(argument);
        std::memcpy(&gCallback, bytes + 12, sizeof gCallback);
        const int32_t level = kPA_APILevel;
        std::memcpy(bytes + 12 + sizeof(void*), &level, sizeof level);
        if (data) *data = reinterpret_cast<intptr_t>(gCallback);
        return;
    }
    if (selector != 1 || !argument || !result) return;
    void** parameters = static_cast<void**>(argument);
    const int32_t number = *static_cast<const int32_t*>(parameters[0]);
    const auto* text = static_cast<const PA_Text*>(parameters[1]);
    ++gCalls;

    EngineBlock block = Cleared();
    Call(-91, block);
    block = Cleared();
    block.fParam1 = 1; // a new handle
    block.fParam2 = text ? text->fSize : 0;
    Call(-434, block);
    if (block.fHandle) {
        PA_Handle made = block.fHandle;
        block = Cleared();
        block.fParam1 = 2; // freed again
        block.fHandle = made;
        Call(-434, block);
    }
    block = Cleared();
    Call(-56, block);
    *result = number + (text ? text->fSize : 0) + block.fLongint;
}
