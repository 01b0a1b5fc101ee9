// The string conversions to and from UTF-16 and the worded time formats, with the international
// services and texts of the application's resources.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "pluginhost/DispatchExternCall.h"

namespace {

std::string PText(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The 200-character source is cut to what one length byte can count in whole UTF-16 units: 127
// units make 254 bytes, and a 128th would need 256.
TEST(UnicodeConversionSelectors, AMacStringToUtf16KeepsAtMost127Units) {
    uint8_t mac[256];
    mac[0] = 200;
    std::memset(mac + 1, 'a', 200);
    mac[1] = 0x8E; // é in the Mac set
    std::vector<uint8_t> wide(300, 0xEE);
    EngineBlock block{};
    // fParam1 gives the direction, 1 to UTF-16 and 0 back. With fParam2 at 1 the strings are read
    // from fParam3 and written to fParam4.
    block.fParam1 = 1;
    block.fParam2 = 1;
    block.fParam3 = reinterpret_cast<intptr_t>(mac);
    block.fParam4 = reinterpret_cast<intptr_t>(wide.data());
    DispatchExternCall(-424, &block);
    EXPECT_EQ(+block.fError, 0);
    // The length counts bytes: 127 units.
    EXPECT_EQ(wide[0], 254);
    // The units start at offset 1, after the length byte, so they are copied out rather than read
    // through a misaligned UniChar pointer.
    UniChar first, second;
    std::memcpy(&first, wide.data() + 1, sizeof first);
    std::memcpy(&second, wide.data() + 3, sizeof second);
    EXPECT_EQ(first, UniChar{0x00E9});
    EXPECT_EQ(second, UniChar{'a'});
    // The length byte and 254 bytes of text fill offsets 0 to 254, so 255 is the first byte that
    // must stay untouched.
    EXPECT_EQ(wide[255], 0xEE);

    // And back to the Mac set.
    std::vector<uint8_t> back(300, 0xEE);
    block.fParam1 = 0;
    block.fParam3 = reinterpret_cast<intptr_t>(wide.data());
    block.fParam4 = reinterpret_cast<intptr_t>(back.data());
    DispatchExternCall(-424, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(PText(back.data()), "\x8E" + std::string(126, 'a'));
}

// The same handle is converted in place: it grows from 3 bytes to 6, then shrinks back. fParam2
// stays 0 and the text comes from fHandle.
TEST(UnicodeConversionSelectors, ATextHandleCrossesToUtf16AndBack) {
    Handle text = NewHandle(3);
    std::memcpy(*text, "\x8Ez!", 3);
    EngineBlock block{};
    block.fParam1 = 1;
    block.fHandle = reinterpret_cast<PA_Handle>(text);
    DispatchExternCall(-424, &block);
    EXPECT_EQ(+block.fError, 0);
    ASSERT_EQ(GetHandleSize(text), 6);
    UniChar units[3];
    std::memcpy(units, *text, sizeof units);
    EXPECT_EQ(units[0], UniChar{0x00E9});
    EXPECT_EQ(units[2], UniChar{'!'});
    block.fParam1 = 0;
    DispatchExternCall(-424, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), "\x8Ez!");
    DisposeHandle(text);
}

TEST(UnicodeConversionSelectors, ATimeFormatTakesItsSeparator) {
    EngineBlock block{};
    block.fParam1 = 11;
    block.fParam2 = 2;
    // 43200 + 2040 + 56 = 45296 seconds since midnight; this format leaves out the 56 seconds.
    block.fLongint = 12 * 3600 + 34 * 60 + 56;
    DispatchExternCall(-47, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(PText(block.fString), "12:34");
}

} // namespace
