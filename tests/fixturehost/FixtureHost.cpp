#include "FixtureHost.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace kzfixture {

namespace {

std::vector<Callback> gCalls;
std::map<int32_t, std::function<void(EngineBlock&)>> gScript;

// The hand-shake as the host builds it: stamp, size, the constant 2, the callback at 12, the
// API level after it.
#pragma pack(push, 2)
struct HandShakeBlock {
    uint32_t stamp;
    int32_t size;
    int32_t constant;
    EngineProcPtr callback;
    int32_t level;
};
#pragma pack(pop)
static_assert(sizeof(HandShakeBlock) == 16 + sizeof(void*));

} // namespace

void Reset() {
    gCalls.clear();
    gScript.clear();
}

void Answer(int32_t selector, std::function<void(EngineBlock&)> answer) {
    gScript[selector] = std::move(answer);
}

const std::vector<Callback>& Calls() {
    return gCalls;
}

std::vector<int32_t> Selectors() {
    std::vector<int32_t> selectors;
    for (const Callback& c : gCalls)
        selectors.push_back(c.selector);
    return selectors;
}

void RecordingCallback(int32_t selector, EngineBlock* block) {
    if (!block) return;
    gCalls.push_back({selector, *block});
    block->fNativeReal = selector < 0;
    block->fError = 0;
    const auto answer = gScript.find(selector < 0 ? -selector : selector);
    if (answer == gScript.end()) {
        block->fError = eER_CallNotImplemented;
        return;
    }
    answer->second(*block);
}

Module::Module(const std::string& bundle) {
    const std::filesystem::path path(bundle);
    const std::string name = path.stem().string();
    const std::string executable = (path / "Contents" / "MacOS" / name).string();
    fHandle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fHandle) fEntry = reinterpret_cast<EntryProc>(dlsym(fHandle, "KazenPack"));
}

Module::~Module() {
    if (fHandle) dlclose(fHandle);
}

int32_t Module::HandShake() {
    if (!fEntry) return 0;
    HandShakeBlock block{0xF0030807, static_cast<int32_t>(sizeof(HandShakeBlock)), 2,
                         RecordingCallback, 0};
    intptr_t result = -1;
    fEntry(-1, &block, &fData, &result);
    return block.level;
}

intptr_t Module::Call(int32_t routine, void** parameters, intptr_t result) {
    if (fEntry) fEntry(routine, parameters, &fData, &result);
    return result;
}

} // namespace kzfixture
