// The Windows template: the least module of the newer generation that a host loads and
// hand-shakes with. It has no plug-in API library and no PluginMain; it keeps the host's
// callback and answers the API level, and never calls the host.
//
// The 32-bit hand-shake block of messages -1 and -200, in the host's byte order:
//   0  host version stamp       4  size of the block        8  the constant 2
//   12 the older callback      16  the API level the module writes back
//   20 the callback that serves UnicodeEngineBlock
#include <cstdint>
#include <cstring>

static_assert(sizeof(void*) == 4, "the Windows template is a 32-bit module");

namespace {

constexpr int32_t kClientInit = -1;
constexpr int32_t kServerInit = -200;
constexpr size_t kHandShakeLevelOffset = 16;
constexpr size_t kHandShakeUnicodeCallbackOffset = 20;
constexpr int32_t kTemplateApiLevel = 0x660;

} // namespace

// The host's callback, kept from the hand-shake for a plug-in built on the template; external,
// so that the store stays although the template itself never calls it. Not exported (the .def
// file names the entry point only).
void* gCallKz = nullptr;

// Four 32-bit arguments that the callee removes: selector, parameters, data, result.
extern "C" void __stdcall KazenPackex(int32_t selector, void* parameters, void* data,
                                      void* result) {
    (void)data;
    (void)result;
    if ((selector != kClientInit && selector != kServerInit) || !parameters) return;
    auto* block = static_cast<uint8_t*>(parameters);
    std::memcpy(&gCallKz, block + kHandShakeUnicodeCallbackOffset, sizeof gCallKz);
    const int32_t level = kTemplateApiLevel;
    std::memcpy(block + kHandShakeLevelOffset, &level, sizeof level);
}
