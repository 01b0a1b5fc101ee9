/*
 * Puts flavors into the current scrap and reads them back by type, by list and by count, then
 * checks how clearing, resetting and bad arguments are answered. The scrap is shared state that is
 * reached through a ScrapRef, and ClearCurrentScrap makes an earlier reference invalid, so a
 * reference is fetched again after a clear or a reset. Each test begins by putting a text flavor
 * and counts on an empty scrap, because a second put of the same type is refused.
 */
#include <kzmac/Scrap.h>
#include <kzmac/Test.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

ScrapRef Current() {
    // This function returns a value, so it can only use EXPECT; a failed call is recorded and the
    // caller gets whatever s holds, null at the start.
    ScrapRef s = nullptr;
    EXPECT_EQ(GetCurrentScrap(&s), noErr);
    return s;
}

struct FlavorCase {
    ScrapFlavorType type;
    ScrapFlavorFlags flags;
    std::vector<uint8_t> bytes;
};

TEST(Scrap, FlavorsRoundTripAndListInPutOrder) {
    // The units are copied as they lie in memory, so the test expects the scrap to hand the bytes
    // back unchanged, with no swap of byte order.
    const UniChar utxt[] = {0x48, 0xE9, 0x2603};
    std::vector<uint8_t> unicode(sizeof utxt);
    std::memcpy(unicode.data(), utxt, sizeof utxt);
    const FlavorCase cases[] = {
        {kScrapFlavorTypeText, kScrapFlavorMaskNone, {'H', 0x8E, 'l'}},
        {kScrapFlavorTypeUnicode, kScrapFlavorMaskSenderOnly, unicode},
        {kScrapFlavorTypePicture, kScrapFlavorMaskTranslated, {}},
    };
    ScrapRef s = Current();
    for (const auto& c : cases)
        ASSERT_EQ(PutScrapFlavor(s, c.type, c.flags, Size(c.bytes.size()), c.bytes.data()), noErr);

    for (const auto& c : cases) {
        Size size = -1;
        ASSERT_EQ(GetScrapFlavorSize(s, c.type, &size), noErr);
        EXPECT_EQ(size, Size(c.bytes.size()));
        // Four spare bytes make the buffer larger than the flavor. The size that comes back must
        // be the stored one: for the three text bytes, room goes in as 7 and comes out as 3. The
        // empty picture goes from 4 to 0.
        std::vector<uint8_t> back(c.bytes.size() + 4, 0xAA);
        Size room = Size(back.size());
        ASSERT_EQ(GetScrapFlavorData(s, c.type, &room, back.data()), noErr);
        EXPECT_EQ(room, Size(c.bytes.size()));
        back.resize(c.bytes.size());
        EXPECT_EQ(back, c.bytes);
        ScrapFlavorFlags flags = 99;
        EXPECT_EQ(GetScrapFlavorFlags(s, c.type, &flags), noErr);
        EXPECT_EQ(flags, c.flags);
    }
    uint32_t count = 0;
    ASSERT_EQ(GetScrapFlavorCount(s, &count), noErr);
    EXPECT_EQ(count, 3u);
    // Zeroed so that a type of 0 in info[2] shows the short list call did not touch the third
    // entry.
    ScrapFlavorInfo info[4] = {};
    uint32_t room = 2; // fewer than there are: only that many are written
    ASSERT_EQ(GetScrapFlavorInfoList(s, &room, info), noErr);
    EXPECT_EQ(room, 2u);
    EXPECT_EQ(info[2].flavorType, 0u);
    // room carries the capacity in and the number of entries written out, so 4 comes back as 3.
    room = 4;
    ASSERT_EQ(GetScrapFlavorInfoList(s, &room, info), noErr);
    ASSERT_EQ(room, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info[i].flavorType, cases[i].type);
        EXPECT_EQ(info[i].flavorFlags, cases[i].flags);
    }
}

// A buffer smaller than the flavor is no error: the call succeeds, and room reports the 3 bytes
// copied, not the 5 stored.
TEST(Scrap, ShortBufferGetsThePrefix) {
    ScrapRef s = Current();
    ASSERT_EQ(PutScrapFlavor(s, kScrapFlavorTypeText, 0, 5, "hello"), noErr);
    char buf[3] = {};
    Size room = 3;
    ASSERT_EQ(GetScrapFlavorData(s, kScrapFlavorTypeText, &room, buf), noErr);
    EXPECT_EQ(room, 3);
    EXPECT_EQ(std::memcmp(buf, "hel", 3), 0);
}

TEST(Scrap, ClearingReplacesTheReferenceAndEmptiesTheScrap) {
    ScrapRef before = Current();
    ASSERT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, 0, 1, "x"), noErr);
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef after = Current();
    EXPECT_NE(after, before);
    Size size = 0;
    // The old reference is refused for reading and writing alike, while the new one is valid and
    // merely lacks the type.
    EXPECT_EQ(GetScrapFlavorSize(before, kScrapFlavorTypeText, &size), badScrapRefErr);
    EXPECT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, 0, 1, "y"), badScrapRefErr);
    EXPECT_EQ(GetScrapFlavorSize(after, kScrapFlavorTypeText, &size), noTypeErr);
    uint32_t count = 9;
    EXPECT_EQ(GetScrapFlavorCount(after, &count), noErr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetScrapFlavorCount(reinterpret_cast<ScrapRef>(0x12345678), &count), badScrapRefErr);
}

TEST(Scrap, BadPutsAreRefusedAndLeaveTheScrapAsItWas) {
    ScrapRef s = Current();
    ASSERT_EQ(PutScrapFlavor(s, kScrapFlavorTypeText, 0, 2, "ab"), noErr);
    // Each row breaks one rule. The first is a duplicate only because text was put above; the last
    // promises 4 bytes but gives no data.
    struct {
        ScrapFlavorType type;
        ScrapFlavorFlags flags;
        Size size;
        const void* data;
        OSStatus want;
    } const cases[] = {
        {kScrapFlavorTypeText, 0, 1, "z", duplicateScrapFlavorErr},
        {0, 0, 1, "z", illegalScrapFlavorTypeErr},
        {kScrapFlavorTypePicture, 0x80, 1, "z", illegalScrapFlavorFlagsErr},
        {kScrapFlavorTypePicture, 0, -1, "z", illegalScrapFlavorSizeErr},
        {kScrapFlavorTypePicture, 0, 4, nullptr, paramErr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PutScrapFlavor(s, c.type, c.flags, c.size, c.data), c.want);
    uint32_t count = 0;
    GetScrapFlavorCount(s, &count);
    EXPECT_EQ(count, 1u);
    char buf[2];
    Size room = 2;
    ASSERT_EQ(GetScrapFlavorData(s, kScrapFlavorTypeText, &room, buf), noErr);
    EXPECT_EQ(std::memcmp(buf, "ab", 2), 0);
    // The refused picture rows must not have left a flavor behind, so asking for one still finds
    // no such type.
    Size missing = 5;
    EXPECT_EQ(GetScrapFlavorData(s, kScrapFlavorTypePicture, &missing, buf), noTypeErr);
}

TEST(Scrap, ResetForTestEmptiesTheScrap) {
    ASSERT_EQ(PutScrapFlavor(Current(), kScrapFlavorTypeText, 0, 1, "q"), noErr);
    kzplat::ResetForTest();
    uint32_t count = 7;
    ASSERT_EQ(GetScrapFlavorCount(Current(), &count), noErr);
    EXPECT_EQ(count, 0u);
}

} // namespace
