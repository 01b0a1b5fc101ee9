/*
 * Checks that MakePascalFromBytes puts a length byte in front of copied bytes, also when source
 * and destination are the same buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "toolbox/core/PascalBytes.h"

namespace {

TEST(MakePascalFromBytes, CopiesBehindTheLengthByte) {
    unsigned char out[8];
    std::memset(out, 'x', sizeof out);
    MakePascalFromBytes("abc", 3, out);
    EXPECT_EQ(std::memcmp(out,
                          "\x03"
                          "abcxxxx",
                          8),
              0);
}

TEST(MakePascalFromBytes, OverlappingInPlaceAndLowEightBitsOfTheCount) {
    unsigned char buf[300];
    std::memcpy(buf, "hello", 6);
    // The text has to move up one byte within its own buffer before the length overwrites the h.
    MakePascalFromBytes(buf, 5, buf);
    EXPECT_EQ(std::memcmp(buf, "\x05hello", 6), 0);

    unsigned char big[300];
    std::memset(big, 'q', sizeof big);
    // The length byte holds 258 & 0xFF = 2.
    MakePascalFromBytes(big, 258, big);
    EXPECT_EQ(big[0], 2);
    EXPECT_EQ(big[258], 'q');
}

TEST(MakePascalFromBytes, NegativeCountWritesNothing) {
    unsigned char out[4] = {9, 9, 9, 9};
    MakePascalFromBytes("abc", -1, out);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 9);
}

} // namespace
