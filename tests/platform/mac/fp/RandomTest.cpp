/*
 * Pins Random to its seed: each call multiplies the seed by 16807 modulo 2^31 − 1 and answers the
 * low 16 bits as a signed number, with −32768 turned into 0. Seed 1622650073, for example, has the
 * low half 44249 and answers 44249 − 65536 = −21287.
 */
#include <gtest/gtest.h>
#include <kzmac/QDRandom.h>
#include <kzmac/Test.h>

namespace {

TEST(QDRandom, SequenceFromTheStartSeed) {
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 1);
    // Seeds 16807, 282475249, 1622650073: the minimal standard sequence.
    const int16_t want[] = {16807, 15089, -21287};
    for (int16_t w : want)
        EXPECT_EQ(Random(), w);
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 1622650073);
}

TEST(QDRandom, LowHalfOfMinus32768AnswersZero) {
    // 728562614 × 16807 mod (2^31 − 1) = 0x00018000.
    SetQDGlobalsRandomSeed(728562614);
    EXPECT_EQ(Random(), 0);
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 0x00018000);
}

TEST(QDRandom, ResetBringsBackTheStartSeed) {
    SetQDGlobalsRandomSeed(12345);
    Random();
    kzplat::ResetForTest();
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 1);
    EXPECT_EQ(Random(), 16807);
}

} // namespace
