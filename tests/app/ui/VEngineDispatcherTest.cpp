// The bridge on the host's real dispatcher: every request recorded on its way through, with the
// answers the dispatcher gives.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "language/ValueConversions.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppState.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VEngine.h"

namespace {

struct Sent {
    int32_t selector;
    EngineBlock before;
    EngineBlock after;
};
std::vector<Sent> gSent;

void Recorder(int32_t selector, EngineBlock* block) {
    Sent sent{selector, *block, {}};
    DispatchExternCall(selector, block);
    sent.after = *block;
    gSent.push_back(sent);
}

std::vector<int32_t> Selectors() {
    std::vector<int32_t> out;
    for (const Sent& s : gSent)
        out.push_back(s.selector);
    return out;
}

template <typename T> T Value(T v) {
    return v;
}

class EngineOnDispatcher : public ::testing::Test {
protected:
    void SetUp() override { gSent.clear(); }
    void TearDown() override { EngineCallback = nullptr; }
};

TEST_F(EngineOnDispatcher, YieldRows) {
    VEngine engine(Recorder);
    struct Row {
        int32_t count;
        std::vector<int32_t> selectors;
    };
    for (const Row& row :
         {Row{0, {-122}}, Row{-3, {-122}}, Row{1, {-93}}, Row{3, {-93, -93, -93}}}) {
        gSent.clear();
        engine.Yield(row.count);
        EXPECT_EQ(Selectors(), row.selectors) << row.count;
        for (const Sent& s : gSent)
            EXPECT_EQ(s.after.fError, 0) << row.count;
    }
}

TEST_F(EngineOnDispatcher, SleepWithoutAProcessAsksForTheCurrentOneFirst) {
    VEngine engine(Recorder);
    gSent.clear();
    engine.SleepProcess(120);
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-91, -89}));
    EXPECT_EQ(Value(gSent[1].before.fParam1), Value(gSent[0].after.fParam1));
    EXPECT_EQ(Value(gSent[1].before.fParam2), 120);
    gSent.clear();
    engine.SleepProcess(30, 4);
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-89}));
    EXPECT_EQ(Value(gSent[0].before.fParam1), 4);
    // Process 4 is not a live process: the host refuses it and changes nothing.
    EXPECT_EQ(gSent[0].after.fError, -1);
}

TEST_F(EngineOnDispatcher, ATipOf255CharactersReachesTheHostWholeInTheName) {
    VEngine engine(Recorder);
    gSent.clear();
    const std::string text(255, 'w');
    VMacStr<255> tip;
    tip.FromMacCString(text.c_str());
    const Rect frame{10, 20, 30, 40};
    const VPoint where(5, 6);
    engine.CreateTip(tip, frame, &where);
    ASSERT_EQ(Selectors(), (std::vector<int32_t>{-305}));
    const EngineBlock& sent = gSent[0].before;
    EXPECT_EQ(Value(sent.fLongint), 0x54495053); // 'TIPS'
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.fName + 1), sent.fName[0]), text);
    EXPECT_EQ(sent.fString[0], 0);
    EXPECT_EQ(Value(sent.fParam2), 0x57484552); // 'WHER'
    EXPECT_EQ(Value(sent.fParam3), 5);
    EXPECT_EQ(Value(sent.fParam4), 6);
    EXPECT_EQ(gSent[0].after.fError, 0);
    Str255 read;
    TipTextOf(sent, read);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read + 1), read[0]), text);
}

TEST_F(EngineOnDispatcher, TheStackCheckReadsTheHostsAnswer) {
    VEngine engine(Recorder);
    const int32_t left = engine.CheckFreeStack(1024);
    EXPECT_GE(left, 1024);
    EXPECT_LT(left, std::numeric_limits<int32_t>::max());
    kzplat::ScriptDialog(1);
    const int32_t short_ = engine.CheckFreeStack(std::numeric_limits<int32_t>::max());
    EXPECT_LT(short_, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(gSent.back().after.fError, -9996);
}

TEST_F(EngineOnDispatcher, TextsCenturyAndHostInformation) {
    ClearDefaultCentury();
    const int16_t savedRef = gApplicationResFileRef;
    gApplicationResFileRef = 0;
    VEngine engine(Recorder);
    ASSERT_FALSE(gSent.empty());
    EXPECT_EQ(gSent[0].selector, -56);
    EXPECT_EQ(engine.GetApplicationResFile(), nullptr); // no file named
    int32_t pivot = 0, century = 0;
    engine.GetCenturyInfo(&pivot, &century);
    EXPECT_EQ(pivot, 30);
    EXPECT_EQ(century, 19);
    VMacStr<255> time;
    time.FromMacCString("01:02:03");
    EXPECT_EQ(engine.EvaluateTimeText(time), 3723);
    VMacStr<80> format;
    VMacStr<255> result;
    engine.FormatReal(2.5, format, result);
    char bytes[16] = {};
    result.ToCString(bytes, sizeof bytes, kCharSetMac, nullptr);
    EXPECT_STREQ(bytes, "2.5");
    gApplicationResFileRef = savedRef;
}

} // namespace
