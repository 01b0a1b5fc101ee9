// The library linked straight into a test program that also holds the host: its callback is the
// host's real dispatcher, so each PA_ call runs the host's handler. Each test starts with a fresh
// scheduler and the library's load-time state, hand-shaken with the dispatcher.
#pragma once

#include "LibraryState.h"
#include "ShellTestSupport.h"

namespace kztest {

class HostLibraryTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace kztest
