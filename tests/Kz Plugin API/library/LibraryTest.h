// The library linked straight into a test program, its callback the recording host's: each test
// starts from the library's load-time state, hand-shaken with a host of version 0x0807, with the
// recording emptied. Scripted answers (kzfixture::Answer) stand in for the host's services; the
// memory handles and string conversions can be served as a host serves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FixtureHost.h"
#include "LibraryState.h"

namespace kztest {

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hand-shakes again (message -1, or -200), the host answering `version` to service 56;
    // answers the API level the library wrote.
    int32_t HandShake(uint32_t version, int32_t message = -1);
    // The selectors PluginMain received, in order.
    static const std::vector<int32_t>& PluginMainSelectors();
    // The recorded calls of one service (a positive number), as the library sent them.
    static std::vector<EngineBlock> CallsOf(int32_t service);

    // Service 434 from the memory manager, as the host serves it.
    static void ServeHandles();
    // Service 424 as the host serves it, with é and ü as the characters that differ between the
    // Mac and the ANSI sets.
    static void ServeConversions();
    // Whether the library had the host free this handle (its master cell may be reused at once).
    static bool DisposedByHost(PA_Handle handle);
};

// A length-byte string from text.
std::vector<uint8_t> PString(const std::string& text);

} // namespace kztest
