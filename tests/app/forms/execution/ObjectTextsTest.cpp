/*
 * Draws text into an offscreen world 200 wide and 40 high and reads the pixels back, so that a
 * justification is judged by where the ink falls. The fixture sets up process-wide state in order,
 * from the string manager to the shared text box frames and the world, and TearDown takes it down
 * again. Most drawing tests go through Draw, which erases, draws "WWW" and returns the outermost
 * inked columns. One test reaches the same drawer through the looks' and the objects' interfaces,
 * which it installs and removes itself.
 */
#include <gtest/gtest.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstring>

#include "CharsetTestSupport.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/ObjectTexts.h"
#include "forms/objects/FormObjectDrawing.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "looks/core/LooksServices.h"
#include "shell/globals/ScriptDirection.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

constexpr int16_t kWidth = 200;
constexpr int16_t kHeight = 40;

struct Ink {
    // -1 means that no ink was found; the tests for empty drawing rely on it.
    int left = -1;
    int right = -1;
};

class ObjectTextsTest : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        kzcharset::CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        VTextEngine::ResetProcessState();
        kzplat::SetBoxGlyphs(true);
        CreateTextBoxFrames();
        const Rect bounds{0, 0, kHeight, kWidth};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        Str255 geneva = {6, 'G', 'e', 'n', 'e', 'v', 'a'};
        int16_t font = 0;
        GetFNum(geneva, &font);
        TextFont(font);
        TextSize(12);
        Erase();
    }
    void TearDown() override {
        // One test switches the system direction and the right-to-left support; both are reset
        // here so that later tests start from left to right.
        kzplat::SetSystemDirection(0);
        gRightToLeftScripts = 0;
        DeleteTextBoxFrames();
        // The world is still null when its creation failed in SetUp.
        if (fWorld) DisposeGWorld(fWorld);
        kzplat::SetBoxGlyphs(false);
        VTextEngine::ResetProcessState();
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        kzcharset::CharsetTest::TearDown();
    }
    void Erase() {
        // The port is chosen again before each erase, so the erase reaches this world even if the
        // code under test left another one current. EraseRect leaves the background white, which
        // InkColumns takes for no ink.
        SetGWorld(fWorld, nullptr);
        ForeColor(blackColor);
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
    }
    // Goes through the columns from left to right. The first column with a pixel that is not white
    // sets left, and every inked column moves right along, so ink in columns 5 to 40 gives {5,
    // 40}. One pixel is enough for a column, hence the break.
    Ink InkColumns() {
        Ink ink;
        for (int16_t h = 0; h < kWidth; ++h)
            for (int16_t v = 0; v < kHeight; ++v)
                if (kzplat::PortPixel(fWorld, h, v) != 0xFFFFFF) {
                    if (ink.left < 0) ink.left = h;
                    ink.right = h;
                    break;
                }
        return ink;
    }
    // Draws "WWW" across the whole world with the justification, and answers where ink fell.
    Ink Draw(int16_t justification, bool* drew = nullptr) {
        // Without this, ink of the draw before would still be there and widen the result.
        Erase();
        VText text;
        text.FromCString("WWW", kCharSetMac);
        const Rect box{0, 0, kHeight, kWidth};
        const bool answer = DrawTextInRect(text, box, justification, false);
        if (drew) *drew = answer;
        return InkColumns();
    }

    GWorldPtr fWorld = nullptr;
    // Looking up a manager through these services finds none, whatever the number; the manager
    // this fixture provides is the one in gDefaultIntlMgr.
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
};

TEST_F(ObjectTextsTest, JustificationCodesChooseTheSideTheTextIsDrawnOn) {
    struct Row {
        int16_t justification;
        const char* where; // "left", "centre" or "right"
    };
    // -2, 1 and -1 are the explicit codes. 0 means the system default, which is left here, and the
    // codes without a meaning, 5, -3 and 2, end up left as well.
    const Row rows[] = {{-2, "left"}, {1, "centre"}, {-1, "right"}, {0, "left"},
                        {5, "left"},  {-3, "left"},  {2, "left"}};
    for (const Row& row : rows) {
        bool drew = false;
        const Ink ink = Draw(row.justification, &drew);
        EXPECT_TRUE(drew) << row.justification;
        // This must come first: a left of -1, for no ink at all, would pass the test for less than
        // 10 below.
        ASSERT_GE(ink.left, 0) << row.justification;
        if (std::strcmp(row.where, "left") == 0) {
            EXPECT_LT(ink.left, 10) << row.justification;
        } else if (std::strcmp(row.where, "right") == 0) {
            EXPECT_GT(ink.right, kWidth - 10) << row.justification;
        } else {
            // The middle of the ink has to lie within 4 pixels of column 100.
            const int middle = (ink.left + ink.right) / 2;
            EXPECT_NEAR(middle, kWidth / 2, 4) << row.justification;
        }
    }
}

TEST_F(ObjectTextsTest, TheSystemDefaultIsRightOnlyWithRightToLeftSupportOnARightToLeftSystem) {
    struct Row {
        uint8_t support;
        int16_t direction;
        int32_t expected;
    };
    // Support and direction must both point to the right: each alone, like neither, gives left.
    const Row rows[] = {
        {1, -1, kTextBoxRight}, {0, -1, kTextBoxLeft}, {1, 0, kTextBoxLeft}, {0, 0, kTextBoxLeft}};
    for (const Row& row : rows) {
        gRightToLeftScripts = row.support;
        kzplat::SetSystemDirection(row.direction);
        EXPECT_EQ(row.expected, TextBoxJustificationOf(0))
            << int(row.support) << " " << row.direction;
        // The explicit codes do not follow the system.
        EXPECT_EQ(kTextBoxLeft, TextBoxJustificationOf(-2));
        EXPECT_EQ(kTextBoxRight, TextBoxJustificationOf(-1));
        EXPECT_EQ(kTextBoxCentred, TextBoxJustificationOf(1));
    }
    // The same default is now checked in pixels: code 0, drawn at the left in the first test, has
    // to reach beyond column 190.
    gRightToLeftScripts = 1;
    kzplat::SetSystemDirection(-1);
    const Ink ink = Draw(0);
    EXPECT_GT(ink.right, kWidth - 10);
}

TEST_F(ObjectTextsTest, AnEmptyTextDrawsNothingAndAnswersFalse) {
    VText empty;
    const Rect box{0, 0, kHeight, kWidth};
    EXPECT_FALSE(DrawTextInRect(empty, box, 1, false));
    EXPECT_EQ(-1, InkColumns().left);
}

TEST_F(ObjectTextsTest, EmptyAndInvertedRectanglesAreHarmless) {
    VText text;
    text.FromCString("WWW", kCharSetMac);
    // The first rectangle has no area, the second has its bottom above its top and its right edge
    // left of its left one, and the third lies outside the world up to its corner. The answer is
    // still true, because it tells of the text and not of the rectangle.
    const Rect rects[] = {{10, 10, 10, 10}, {30, 150, 5, 20}, {-5, -5, 0, 0}};
    for (const Rect& r : rects)
        EXPECT_TRUE(DrawTextInRect(text, r, -1, true));
}

TEST_F(ObjectTextsTest, WithoutTheSharedFramesNothingIsDrawn) {
    DeleteTextBoxFrames();
    bool drew = false;
    const Ink ink = Draw(1, &drew);
    // True although no pixel is set: the answer says that there was a text to draw, not that it
    // was drawn.
    EXPECT_TRUE(drew);
    EXPECT_EQ(-1, ink.left);
    // The frames are made again so that TearDown finds the state SetUp left.
    CreateTextBoxFrames();
}

TEST_F(ObjectTextsTest, TheLooksAndTheObjectDrawersReachTheDrawerThroughTheInterfaces) {
    InstallFormObjectServices();
    InstallFormObjectDrawing();
    InstallFormObjectContexts();
    // Plain characters with neither a length byte nor a terminating zero, so the count is passed
    // along; 0 as the count draws nothing.
    const uint8_t www[] = {'W', 'W', 'W'};
    const Rect box{0, 0, kHeight, kWidth};
    LooksFormObjects().DrawTextInRect(www, 3, box, -1, nullptr);
    EXPECT_GT(InkColumns().right, kWidth - 10);
    Erase();
    LooksFormObjects().DrawTextInRect(www, 0, box, -1, nullptr);
    EXPECT_EQ(-1, InkColumns().left);
    // The objects' drawing passes a stored code: 11 is centred, 9 right, 0 the system default.
    VText text;
    text.FromCString("WWW", kCharSetMac);
    const struct {
        int16_t code;
        int32_t middleAtLeast, middleAtMost;
    } rows[] = {{11, 90, 110}, {9, 150, 200}, {0, 0, 50}};
    // The stored codes differ from the justification codes above. The middle of the ink, in a
    // world 200 wide, tells the side: 90 to 110 for centred, 150 or more for right and at most 50
    // for left.
    for (const auto& row : rows) {
        Erase();
        FormObjectDrawing().DrawTextInRect(nullptr, text, box, false, row.code);
        const Ink ink = InkColumns();
        ASSERT_GE(ink.left, 0) << row.code;
        EXPECT_GE((ink.left + ink.right) / 2, row.middleAtLeast) << row.code;
        EXPECT_LE((ink.left + ink.right) / 2, row.middleAtMost) << row.code;
    }
    // Contexts that draw no texts leave the objects' drawing to the wrapped text box.
    IFormObjectContexts bare;
    // The contexts are set to a local object, so they have to be removed before it goes out of
    // scope.
    SetFormObjectContexts(&bare);
    Erase();
    FormObjectDrawing().DrawTextInRect(nullptr, text, box, false, 11);
    // Only the presence of ink is checked, not its place.
    EXPECT_GE(InkColumns().left, 0);
    // Removal runs in the reverse order of the installation at the top of the test.
    RemoveFormObjectContexts();
    RemoveFormObjectDrawing();
    RemoveFormObjectServices();
    // Without form execution the looks' default draws nothing.
    Erase();
    LooksFormObjects().DrawTextInRect(www, 3, box, -1, nullptr);
    EXPECT_EQ(-1, InkColumns().left);
}

} // namespace
