// Stepping through byte text and turning byte offsets into character indices.
#include <gtest/gtest.h>

#include "CharsetTestSupport.h"
#include "toolbox/system/VTextBufferIterator.h"

using namespace kzcharset;

namespace {

// Steps an iterator through byte text and maps byte offsets to character indices, first with
// single-byte tables and then with two-byte ones.
class TextBufferIteratorTest : public CharsetTest {};

// With these tables 0x88 is a character by itself, so each offset equals its index, and the end
// offset 3 is accepted too.
TEST_F(TextBufferIteratorTest, SingleByteOffsetsAreIndices) {
    VIntlMgr* mgr = Manager(ConverterFromResources(0));
    const uint8_t text[] = {'a', 0x88, 'c'};
    VTextBufferIterator it;
    it.Init(text, 3, false, mgr);
    for (int32_t offset = 0; offset <= 3; ++offset) {
        int32_t index = -1;
        EXPECT_TRUE(it.ByteOffsetToCharIndex(offset, &index));
        EXPECT_EQ(offset, index);
    }
    it.Init(text, 3, false, mgr);
    int32_t steps = 0;
    while (it.Next())
        ++steps;
    // Init stands on the first character, so three characters allow two steps. The failing third
    // call leaves the iterator without a position: -1 for both numbers and null for the current
    // character.
    EXPECT_EQ(2, steps);
    EXPECT_EQ(-1, it.GetCharIndex());
    EXPECT_EQ(-1, it.GetBytePosition());
    EXPECT_EQ(nullptr, it.GetCurrent());
}

TEST_F(TextBufferIteratorTest, DoubleByteOffsets) {
    VIntlMgr* mgr = Manager(ConverterFromImage(1, LoadHexFixture("ucvt-kind2.hex")), 1041);
    const uint8_t text[] = {0x88, 0x9F, 0x41, 0x88, 0x9F};
    VTextBufferIterator it;
    it.Init(text, 5, false, mgr);
    EXPECT_TRUE(it.IsTwoByteChar());
    // The characters start at bytes 0, 2 and 3, and the end, 5, maps to index 3. Offsets 1 and 4
    // fall inside a character, and -1 and 6 outside the text, so they are refused.
    const struct {
        int32_t offset;
        bool found;
        int32_t index;
    } cases[] = {{0, true, 0},  {1, false, 0}, {2, true, 1},  {3, true, 2},
                 {4, false, 0}, {5, true, 3},  {6, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        int32_t index = -7;
        EXPECT_EQ(c.found, it.ByteOffsetToCharIndex(c.offset, &index)) << c.offset;
        if (c.found) {
            EXPECT_EQ(c.index, index) << c.offset;
        }
    }

    // A lead byte that ends the text is one character.
    const uint8_t cut[] = {'a', 0x88};
    it.Init(cut, 2, true, mgr);
    int32_t index = -1;
    EXPECT_TRUE(it.ByteOffsetToCharIndex(2, &index));
    EXPECT_EQ(2, index);

    VTextBufferIterator empty;
    empty.Init(nullptr, 0, false, mgr);
    EXPECT_EQ(nullptr, empty.GetCurrent());
    EXPECT_FALSE(empty.Next());
    // Even with no text, offset 0 is valid, being both start and end.
    EXPECT_TRUE(empty.ByteOffsetToCharIndex(0, &index));
    EXPECT_EQ(0, index);
}

} // namespace
