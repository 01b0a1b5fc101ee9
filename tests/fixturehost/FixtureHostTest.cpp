/*
 * Checks the recording host end to end: it loads two small plug-in bundles, shakes hands with
 * them, calls their routine 1 and compares the result with the selectors and blocks the host
 * recorded. The remaining tests leave the plug-ins out and call the host's callbacks directly with
 * a zeroed block. The script and the record are shared by the whole process, so a test registers
 * its answers first, then calls, then reads the record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "FixtureHost.h"

namespace {

// The script and the record outlive a test, so both are emptied before and after it. A leftover
// answer would serve a selector that another test expects to be unserved.
class FixtureHost : public ::testing::Test {
protected:
    void SetUp() override { kzfixture::Reset(); }
    void TearDown() override { kzfixture::Reset(); }
};

TEST_F(FixtureHost, TheTestPluginTakesTheCallbackAtTwelveAndWritesItsLevel) {
    kzfixture::Module module(KZ_TEST_PLUGIN_BUNDLE);
    ASSERT_TRUE(module.IsLoaded());
    EXPECT_EQ(module.HandShake(), 0x660);
    EXPECT_EQ(module.DataSlot(), reinterpret_cast<intptr_t>(&kzfixture::RecordingCallback));
}

TEST_F(FixtureHost, ACommandCallsBackAndSetsItsResult) {
    kzfixture::Module module(KZ_TEST_PLUGIN_BUNDLE);
    ASSERT_TRUE(module.IsLoaded());
    module.HandShake();
    // Static, so that the captureless lambda below can name master. The plug-in hands the same
    // handle back in its second 434 call.
    static char bytes[16];
    static char* master = bytes;
    // Registered as 434 although the plug-in sends -434. Call 1 alone gets a handle; without it
    // the plug-in would skip the freeing call and the record would hold three selectors.
    kzfixture::Answer(434, [](EngineBlock& block) {
        if (block.fParam1 == 1) block.fHandle = &master;
    });
    kzfixture::Answer(56, [](EngineBlock& block) { block.fLongint = 1000; });
    int32_t number = 40;
    char characters[] = "abc";
    char* textMaster = characters;
    PA_Text text{3, &textMaster};
    void* parameters[] = {&number, &text};
    EXPECT_EQ(module.Call(1, parameters), 40 + 3 + 1000);
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-91, -434, -434, -56}));
    // The packed fields are copied out before they are compared.
    const auto& calls = kzfixture::Calls();
    const intptr_t made[] = {calls[1].block.fParam1, calls[1].block.fParam2};
    EXPECT_EQ(made[0], 1);
    EXPECT_EQ(made[1], 3);
    const intptr_t freed = calls[2].block.fParam1;
    const PA_Handle freedHandle = calls[2].block.fHandle;
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(freedHandle, &master);
}

TEST_F(FixtureHost, AnUnservedSelectorAnswersMinusOne) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    kzfixture::RecordingCallback(-608, &block);
    EXPECT_EQ(block.fError, eER_CallNotImplemented);
    EXPECT_EQ(block.fNativeReal, 1);
}

TEST_F(FixtureHost, ANewerModuleGetsTheUnicodeCallbackAfterTheLevel) {
    kzfixture::Module module(KZ_TEST_PLUGIN_EX_BUNDLE);
    ASSERT_TRUE(module.IsLoaded());
    EXPECT_TRUE(module.IsNewer());
    for (int32_t message : {-1, -200}) {
        EXPECT_EQ(module.HandShake(message), 0x660);
        EXPECT_EQ(module.DataSlot(),
                  reinterpret_cast<intptr_t>(&kzfixture::RecordingUnicodeCallback));
    }
    // Its routine asks for 91 through the Unicode callback, unserved here.
    int32_t number = 5;
    // A null handle is enough, since the routine reads only the text's size.
    PA_Text text{2, nullptr};
    void* parameters[] = {&number, &text};
    // The unserved call leaves -1 in fError, so the sum is 5 + 2 - 1 = 6.
    EXPECT_EQ(module.Call(1, parameters), 5 + 2 + eER_CallNotImplemented);
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-91}));
    ASSERT_EQ(kzfixture::UnicodeCalls().size(), 1u);
}

TEST_F(FixtureHost, TheUnicodeCallbackFallsBackOnTheOlderScript) {
    kzfixture::Answer(56, [](EngineBlock& block) { block.fParam2 = 0x0807; });
    UnicodeEngineBlock block;
    std::memset(&block, 0, sizeof block);
    kzfixture::RecordingUnicodeCallback(-56, &block);
    const intptr_t version = block.fBlock.fParam2;
    EXPECT_EQ(version, 0x0807);
    // The older answer for 56 is still registered; getting 1 instead of 0x0807 shows that the
    // Unicode script is asked first.
    kzfixture::AnswerUnicode(56, [](UnicodeEngineBlock& b) { b.fBlock.fParam2 = 1; });
    kzfixture::RecordingUnicodeCallback(-56, &block);
    const intptr_t unicode = block.fBlock.fParam2;
    EXPECT_EQ(unicode, 1);
    kzfixture::RecordingUnicodeCallback(-57, &block);
    EXPECT_EQ(block.fBlock.fError, eER_CallNotImplemented);
}

struct ConversionRow {
    const char* what;
    std::vector<uint8_t> source;
    int32_t from, to;
    intptr_t destSize;
    int16_t error;
    std::vector<uint8_t> written;
};

// Copies each unit's memory as it is, which gives the machine's byte order that set 2 stands for.
std::vector<uint8_t> Utf16(std::initializer_list<uint16_t> units) {
    std::vector<uint8_t> bytes;
    for (uint16_t u : units) {
        uint8_t two[2];
        std::memcpy(two, &u, 2);
        bytes.insert(bytes.end(), two, two + 2);
    }
    return bytes;
}

TEST_F(FixtureHost, CharacterSetConversionKeepsToTheDestinationAndWholeCharacters) {
    // The first character takes two bytes in UTF-8 and the euro three. With room for 4 the pair
    // would need 5, so the call succeeds with 2 bytes written and no half character.
    const std::vector<uint8_t> eAcuteEuro = {0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    const ConversionRow rows[] = {
        {"to UTF-8", Utf16({0xE9, 0x20AC}), 2, -2, 16, 0, eAcuteEuro},
        {"to UTF-16", eAcuteEuro, -2, 2, 16, 0, Utf16({0xE9, 0x20AC})},
        {"cut before the euro", Utf16({0xE9, 0x20AC}), 2, -2, 4, 0, {0xC3, 0xA9}},
        {"no room", Utf16({0xE9}), 2, -2, 1, 0, {}},
        {"a pair", Utf16({0xD83D, 0xDE00}), 2, -2, 8, 0, {0xF0, 0x9F, 0x98, 0x80}},
        {"negative destination", Utf16({0x41}), 2, -2, -1, -50, {}},
        {"unknown set", Utf16({0x41}), 2, 7, 8, -50, {}},
        {"broken UTF-8", {0xE2, 0x82}, -2, 2, 8, -108, {}},
    };
    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The real buffer is always 16 bytes, whatever size the row claims. The 0xEE filling shows
        // a write past the expected bytes, a terminator included; in the refused rows the first
        // byte must still be 0xEE.
        std::vector<uint8_t> dest(16, 0xEE);
        UnicodeEngineBlock block;
        std::memset(&block, 0, sizeof block);
        block.fRef1 = const_cast<uint8_t*>(row.source.data());
        block.fBlock.fParam1 = static_cast<intptr_t>(row.source.size());
        block.fBlock.fParam2 = row.from;
        block.fRef2 = dest.data();
        block.fBlock.fParam3 = row.destSize;
        block.fBlock.fParam4 = row.to;
        kzfixture::RecordingUnicodeCallback(-675, &block);
        EXPECT_EQ(block.fBlock.fError, row.error);
        if (row.error == 0) {
            const int32_t written = block.fBlock.fLongint;
            EXPECT_EQ(written, static_cast<int32_t>(row.written.size()));
        }
        EXPECT_TRUE(std::equal(row.written.begin(), row.written.end(), dest.begin()));
        EXPECT_EQ(dest[row.written.size()], 0xEE);
    }
    // A negative source size is refused too.
    UnicodeEngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fBlock.fParam1 = -4;
    block.fBlock.fParam2 = 2;
    block.fBlock.fParam4 = -2;
    kzfixture::RecordingUnicodeCallback(-675, &block);
    EXPECT_EQ(block.fBlock.fError, -50);
}

} // namespace
