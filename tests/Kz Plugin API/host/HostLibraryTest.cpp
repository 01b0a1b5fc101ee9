#include "HostLibraryTest.h"

#include <cstring>

#include "LibraryReset.h"

#include "pluginhost/DispatchExternCall.h"

// The library calls the plug-in's dispatcher for every message; these tests call the library
// themselves.
void PluginMain(int32_t, PA_PluginParameters) {}

namespace kztest {

void HandShakeLibraryWithHost() {
    uint8_t block[16 + sizeof(void*) + 4] = {};
    EngineProcPtr callback = DispatchExternCall;
    std::memcpy(block + 12, &callback, sizeof callback);
    intptr_t data = 0, result = 0;
    KazenPack(-1, block, &data, &result);
}

void HostLibraryTest::SetUp() {
    ShellTest::SetUp();
    ResetLibraryState();
    HandShakeLibraryWithHost();
}

void HostLibraryTest::TearDown() {
    ResetLibraryState();
    ShellTest::TearDown();
}

} // namespace kztest
