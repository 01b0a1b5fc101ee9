/*
 * Drives the toolbox helpers that reach the host through the engine bridge, with a fake host
 * callback in place of a real one. A VEngine is built on Host and BridgeServices connects it to
 * the helpers. A tip or a look query then arrives in Host as a selector and an EngineBlock, which
 * records tips in gTips or answers from gLookAnswer. Both are globals because the callback carries
 * no test pointer, so gTips is emptied before each test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "BridgeServices.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VTip.h"
#include "ui/VEngine.h"

namespace {

// param2 and longint start at -1, so the 0 expected for a tip without a point must have come from
// the block.
struct TipSeen {
    int32_t selector = 0;
    Rect rect{};
    std::string text;
    int32_t param2 = -1, param3 = 0, param4 = 0, longint = -1;
};
std::vector<TipSeen> gTips;
int32_t gLookAnswer = 0;

void Host(int32_t selector, EngineBlock* block) {
    if (selector == -305) {
        TipSeen t;
        t.selector = selector;
        if (auto* r = FromRef32As<Rect>(static_cast<uint32_t>(block->fParam1))) t.rect = *r;
        // The whole text travels in the name field, tagged 'TIPS'; the string field holds 81.
        const uint8_t* s = block->fLongint == 0x54495053 ? block->fName : block->fString;
        // The text is length-prefixed: s[0] counts the bytes that begin at s + 1.
        t.text.assign(reinterpret_cast<const char*>(s + 1), s[0]);
        t.param2 = block->fParam2;
        t.param3 = block->fParam3;
        t.param4 = block->fParam4;
        t.longint = block->fLongint;
        gTips.push_back(t);
    } else if (selector == -164) {
        block->fParam1 = gLookAnswer;
    }
}

class EngineHelpers : public ::testing::Test {
protected:
    void SetUp() override { gTips.clear(); }
    void TearDown() override {
        EngineCallback = nullptr;
        DisposeLookHandlers();
    }
};

TEST_F(EngineHelpers, TipReachesTheHostWholeWithItsPointWhenGiven) {
    VEngine engine(Host);
    kzuitest::BridgeServices services(engine);
    VTip tip;
    EXPECT_FALSE(tip.IsShown());
    // 255 is the largest count a length byte can hold, so a cut anywhere on the way would show.
    const std::string longText(255, 'x');
    VMacStr<255> text;
    text.FromMacCString(longText.c_str());
    const Rect frame{10, 20, 110, 220};
    tip.Show(text, frame);
    const VPoint where(7, 9);
    tip.Show(text, frame, &where);
    ASSERT_EQ(gTips.size(), 2u);
    EXPECT_EQ(gTips[0].text, longText);
    EXPECT_EQ(gTips[0].rect.left, 20);
    EXPECT_EQ(gTips[0].rect.bottom, 110);
    EXPECT_EQ(gTips[0].param2, 0);
    EXPECT_EQ(gTips[0].longint, 0x54495053); // 'TIPS'
    // A given point sets this tag in param2, which is 0 without one; param3 and param4 then carry
    // h and v.
    EXPECT_EQ(gTips[1].param2, 0x57484552);
    EXPECT_EQ(gTips[1].param3, 7);
    EXPECT_EQ(gTips[1].param4, 9);
    tip.SetShown(true);
    EXPECT_TRUE(tip.IsShown());
}

TEST_F(EngineHelpers, WithoutABridgeATipGoesNowhere) {
    {
        VEngine engine(Host);
        kzuitest::BridgeServices services(engine);
    }
    {
        // A bridge that goes first takes its services with it.
        auto* engine = new VEngine(Host);
        InstallEngineServices(*engine);
        delete engine;
        EXPECT_EQ(GetServicesEngine(), nullptr);
        EXPECT_EQ(GetTipShowProc(), nullptr);
    }
    VTip tip;
    VMacStr<255> text;
    text.FromMacCString("hi");
    tip.Show(text, Rect{0, 0, 1, 1});
    EXPECT_TRUE(gTips.empty());
}

TEST_F(EngineHelpers, TheLookTableUsesTheEnginesPlatformLook) {
    VEngine engine(Host);
    kzuitest::BridgeServices services(engine);
    CreateLookHandlers();
    struct Case {
        // Answers 2 and 7 select their own entries, while -1 and 8 fall back to entry 6. The
        // engine itself still returns the raw answer. The table is created once, before the
        // answers change.
        int32_t answer, entry;
    } const cases[] = {{2, 2}, {7, 7}, {-1, 6}, {8, 6}};
    for (const Case& c : cases) {
        gLookAnswer = c.answer;
        EXPECT_EQ(engine.GetPlatformInterface(), c.answer);
        EXPECT_EQ(GetPlatformLookHandler(), GetPainterLookHandler(MakeFrameworkLook(c.entry)))
            << c.answer;
    }
}

} // namespace
