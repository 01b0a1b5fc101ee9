// The library linked straight into a test program that also holds the host: its callback is the
// host's real dispatcher, so each PA_ call runs the host's handler. Each test starts with a fresh
// scheduler and the library's load-time state, hand-shaken with the dispatcher.
#pragma once

#include "LibraryReset.h"
#include "LibraryState.h"
#include "ShellTestSupport.h"

namespace kztest {

// The library's hand-shake with the host's dispatcher.
void HandShakeLibraryWithHost();

class HostLibraryTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace kztest
