#include <kzmac/Toolbox.h>

#include <gtest/gtest.h>

// Every manager's header compiles together with the others.
TEST(UmbrellaHeader, DeclaresTheManagersTogether) {
    EXPECT_EQ(sizeof(FSSpec), 70u);
    EXPECT_EQ(sizeof(Rect), 8u);
}
