// A command call into a module of the newer generation: its string and text parameters arrive
// as Unistrings by reference, what the routine leaves in them comes back into the blocks, and
// characters the routine points to on its own are never read.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "PluginFolderFixture.h"
#include "pluginhost/HostUnistrings.h"
#include "pluginhost/RoutineCalls.h"

namespace {

std::string HandleText(const PA_Text& text) {
    Handle h = reinterpret_cast<Handle>(text.fHandle);
    return h ? std::string(*h, *h + GetHandleSize(h)) : std::string();
}

PA_Text NewText(const std::string& characters) {
    Handle h = NewHandle(static_cast<Size>(characters.size()));
    std::memcpy(*h, characters.data(), characters.size());
    return PA_Text{static_cast<int16_t>(characters.size()), reinterpret_cast<PA_Handle>(h)};
}

class UnicodeParameters : public ::testing::Test {
protected:
    kztest::PluginFolderFixture fPlugins{"kzunicodeparams", KZ_UNICODE_PARAMS_PLUGIN_BUNDLE,
                                         "UnicodeParamsPlugin"};
};

TEST_F(UnicodeParameters, TextAndStringCrossAsUnistringsAndComeBackChanged) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    // é is 0x8E in the Mac set, É 0x83.
    PA_Text text = NewText("caf\x8E au lait");
    uint8_t string[256] = {5, 'h', 'e', 'l', 'l', 'o'};
    void* blocks[] = {&text, string};
    intptr_t result = 0;
    CallRoutineWithBlocks(1, blocks, 2, &result);
    EXPECT_EQ(result, 12 * 1000 + 5);
    EXPECT_EQ(HandleText(text), "CAF\x83 AU LAIT");
    EXPECT_EQ(+text.fSize, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(string + 1), string[0]), "he");
    // Every Unistring made for the call is gone with it.
    EXPECT_TRUE(HostUnistringsAtStart());
    DisposeHandle(reinterpret_cast<Handle>(text.fHandle));
}

TEST_F(UnicodeParameters, CharactersTheRoutinePointsToOnItsOwnAreNeverRead) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    PA_Text text = NewText("kept");
    void* blocks[] = {&text};
    intptr_t result = 0;
    CallRoutineWithBlocks(2, blocks, 1, &result);
    EXPECT_EQ(HandleText(text), "kept");
    EXPECT_EQ(+text.fSize, 4);
    EXPECT_TRUE(HostUnistringsAtStart());
    DisposeHandle(reinterpret_cast<Handle>(text.fHandle));
}

TEST_F(UnicodeParameters, ATextResultComesBackIntoTheHostsBuffer) {
    ASSERT_EQ(fPlugins.Loaded(), 1);
    PA_Text buffer = NewText("old");
    intptr_t result = reinterpret_cast<intptr_t>(&buffer);
    CallRoutineWithBlocks(3, nullptr, 0, &result);
    EXPECT_EQ(result, reinterpret_cast<intptr_t>(&buffer));
    // The routine left its result empty.
    EXPECT_EQ(HandleText(buffer), "");
    EXPECT_EQ(+buffer.fSize, 0);
    EXPECT_TRUE(HostUnistringsAtStart());
    DisposeHandle(reinterpret_cast<Handle>(buffer.fHandle));
}

} // namespace
