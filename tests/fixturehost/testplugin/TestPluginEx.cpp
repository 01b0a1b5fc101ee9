// A plug-in of the newer generation: it exports KazenPackex only. At -1 it keeps the Unicode
// callback found after the API level of the hand-shake (and puts it in its data slot, for the
// host's tests to see) and writes its API level. Its routine 1 takes a long and a text, asks the
// host for the current process number through the Unicode callback and sets the result to the
// long plus the text's size plus the error the host answered.
#include <KzPluginAPI.h>

#include <cstdint>
#include <cstring>

namespace {

UnicodeEngineProcPtr gCallback = nullptr;

// The hand-shake as this build lays it out: the older block (the callback at 12 and the API
// level after it), then the Unicode callback.
constexpr size_t kLevelOffset = 12 + sizeof(void*);
constexpr size_t kUnicodeCallbackOffset = kLevelOffset + 4;

} // namespace

extern "C" __attribute__((visibility("default"))) void
KazenPackex(int32_t selector, void* argument, intptr_t* data, intptr_t* result) {
    if (selector == -1 || selector == -200) {
        auto* bytes = static_cast<uint8_t*>(argument);
        std::memcpy(&gCallback, bytes + kUnicodeCallbackOffset, sizeof gCallback);
        const int32_t level = kPA_APILevel;
        std::memcpy(bytes + kLevelOffset, &level, sizeof level);
        if (data) *data = reinterpret_cast<intptr_t>(gCallback);
        return;
    }
    if (selector != 1 || !argument || !result) return;
    void** parameters = static_cast<void**>(argument);
    const int32_t number = *static_cast<const int32_t*>(parameters[0]);
    const auto* text = static_cast<const PA_Text*>(parameters[1]);
    UnicodeEngineBlock block;
    std::memset(&block, 0, sizeof block);
    if (gCallback) gCallback(-91, &block);
    *result = number + (text ? text->fSize : 0) + block.fBlock.fError;
}
