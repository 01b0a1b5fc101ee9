#include "HostLibraryTest.h"

#include <cstring>

#include "LibraryReset.h"

#include "pluginhost/DispatchExternCall.h"

// The library calls the plug-in's dispatcher for every message; these tests call the library
// themselves.
void PluginMain(int32_t, PA_PluginParameters) {}

namespace kztest {

void HandShakeLibraryWithHost() {
    kzpa::HandShakeWith(DispatchExternCall);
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
