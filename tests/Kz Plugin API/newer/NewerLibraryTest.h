// The newer library linked straight into a test program, its callback the recording host's
// Unicode callback: each test starts from the library's load-time state, hand-shaken, with the
// recording emptied.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FixtureHost.h"
#include "LibraryState.h"

namespace kztest {

class NewerLibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static const std::vector<int32_t>& PluginMainSelectors();
    // The recorded Unicode blocks of one service (a positive number).
    static std::vector<UnicodeEngineBlock> CallsOf(int32_t service);
    // Service 434 from the memory manager, as the host serves it.
    static void ServeHandles();
};

// UTF-16 text of `n` units cycling through a..z, zero-terminated.
std::vector<PA_Unichar> Units(size_t n);
// A field's units up to its zero unit (at most 256).
std::vector<PA_Unichar> UpToZero(const PA_Unichar* field);

// A packed field by value.
template <typename T> T Value(T v) {
    return v;
}

} // namespace kztest
