// Stored justifications of form objects as the looks draw them.
#include <gtest/gtest.h>

#include <kzmac/Test.h>

#include "looks/core/Justification.h"
#include "shell/globals/ScriptDirection.h"

namespace {

class JustificationTest : public ::testing::Test {
protected:
    void SetUp() override { kzplat::ResetForTest(); }
    void TearDown() override {
        gRightToLeftScripts = 0;
        kzplat::ResetForTest();
    }
};

TEST_F(JustificationTest, StoredValuesLoseTen) {
    struct Case {
        int16_t stored, drawn;
    } const cases[] = {
        {0, -2}, {10, -2}, {11, 1}, {9, -1}, {8, -2}, {12, 2}, {1, -9}, {-5, -15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.drawn, ResolveJustification(c.stored)) << c.stored;
}

TEST_F(JustificationTest, TheDefaultFollowsARightToLeftSystem) {
    struct Case {
        bool support;
        int16_t direction;
        int16_t drawn;
    } const cases[] = {
        {false, 0, -2},
        {false, -1, -2}, // without the application's right-to-left support the system counts not
        {true, 0, -2},
        {true, -1, -1},
    };
    for (const Case& c : cases) {
        gRightToLeftScripts = c.support;
        kzplat::SetSystemDirection(c.direction);
        EXPECT_EQ(c.drawn, ResolveJustification(0)) << c.support << " " << c.direction;
        EXPECT_EQ(-2, ResolveJustification(10)); // an explicit left stays left
    }
}

} // namespace
