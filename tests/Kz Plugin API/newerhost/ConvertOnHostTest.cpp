// The newer library linked straight into a program with the host: its callback is the host's
// real Unicode dispatcher, so the character-set conversion runs the host's own handler.
#include <cstring>
#include <vector>

#include "LibraryReset.h"
#include "LibraryState.h"
#include "ShellTestSupport.h"

#include "pluginhost/DispatchExternCall.h"

// The library calls the plug-in's dispatcher for every message; these tests call the library
// themselves.
void PluginMain(int32_t, PA_PluginParameters) {}

namespace kztest {
namespace {

class ConvertOnHostTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ResetLibraryState();
        kzpa::HandShakeWith(DispatchUnicodeExternCall);
    }
    void TearDown() override {
        ResetLibraryState();
        ShellTest::TearDown();
    }
};

TEST_F(ConvertOnHostTest, Utf16ToUtf8AndBackThroughTheHost) {
    const PA_Unichar original[] = {'C', 0xE9, 0x20AC, 0xD83D, 0xDE00, 'z'};
    const std::vector<uint8_t> expected = {'C',  0xC3, 0xA9, 0xE2, 0x82, 0xAC,
                                           0xF0, 0x9F, 0x98, 0x80, 'z'};
    char bytes[32] = {};
    sErrorCode = 4001;
    const int32_t size =
        PA_ConvertCharsetToCharset(reinterpret_cast<const char*>(original), sizeof original,
                                   ePA_CharSetUTF16, bytes, sizeof bytes, ePA_CharSetUTF8);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    ASSERT_EQ(size, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::memcmp(bytes, expected.data(), expected.size()), 0);

    PA_Unichar back[16] = {};
    const int32_t backSize = PA_ConvertCharsetToCharset(
        bytes, size, ePA_CharSetUTF8, reinterpret_cast<char*>(back), sizeof back, ePA_CharSetUTF16);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    ASSERT_EQ(backSize, static_cast<int32_t>(sizeof original));
    EXPECT_EQ(std::memcmp(back, original, sizeof original), 0);
}

TEST_F(ConvertOnHostTest, TheHostRefusesAnUnknownSetAndNothingIsWritten) {
    const PA_Unichar text[] = {'a'};
    char bytes[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(PA_ConvertCharsetToCharset(reinterpret_cast<const char*>(text), sizeof text,
                                         ePA_CharSetUTF16, bytes, sizeof bytes, 7),
              0);
    EXPECT_EQ(PA_GetLastError(), -50);
    EXPECT_EQ(bytes[0], '#');
    // A destination too small for the whole character takes none of it.
    const PA_Unichar euro[] = {0x20AC};
    EXPECT_EQ(PA_ConvertCharsetToCharset(reinterpret_cast<const char*>(euro), sizeof euro,
                                         ePA_CharSetUTF16, bytes, 2, ePA_CharSetUTF8),
              0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(bytes[0], '#');
}

} // namespace
} // namespace kztest
