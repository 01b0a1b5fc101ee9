// Host information, the preferences path, help-tip texts, the process and century answers and
// the named semaphores, through the dispatcher.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/Semaphores.h"
#include "language/ValueConversions.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/windows/WindowTable.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST(HostInfo, AnswersTheApplicationsResourceFile) {
    const int16_t saved = gApplicationResFileRef;
    gApplicationResFileRef = 23;
    EngineBlock block{};
    block.fLongint = -1;
    DispatchExternCall(-56, &block);
    EXPECT_EQ(block.fError, 0);
    EXPECT_EQ(Value(block.fLongint), 23);
    EXPECT_EQ(static_cast<uint32_t>(block.fParam2), 0xF0030807u);
    EXPECT_EQ(Value(block.fParam1) & (1 << 27), 0);
    gApplicationResFileRef = saved;
}

// Where the path goes: the caller's buffer at fParam3, else fString, never past either.
TEST(PreferencesLocation, ThePathStaysInsideItsBuffer) {
    struct Row {
        bool ownBuffer;
        int32_t capacity;
        int32_t limit; // bytes that may change
    };
    for (const Row& row : {Row{false, 1024, 82}, Row{false, 10, 10}, Row{true, 10, 10},
                           Row{true, 0, 0}, Row{false, -4, 0}}) {
        struct {
            EngineBlock block;
            char guard[64];
        } request;
        std::memset(&request, 0x6B, sizeof request);
        char buffer[64];
        std::memset(buffer, 0x6B, sizeof buffer);
        EngineBlock& block = request.block;
        block.fParam2 = 0x50415448; // 'PATH'
        block.fParam3 =
            row.ownBuffer ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(buffer)) : 0;
        block.fParam4 = row.capacity;
        if (row.ownBuffer && reinterpret_cast<uintptr_t>(buffer) > 0xFFFFFFFFu) continue;
        DispatchExternCall(-115, &block);
        EXPECT_EQ(block.fError, 0);
        const uint8_t* written = row.ownBuffer ? reinterpret_cast<uint8_t*>(buffer) : block.fString;
        const size_t room = row.ownBuffer ? sizeof buffer : sizeof block.fString;
        for (size_t i = row.limit; i < room; ++i)
            EXPECT_EQ(written[i], 0x6B) << i;
        for (char c : request.guard)
            EXPECT_EQ(c, 0x6B);
        EXPECT_LT(Value(block.fParam4), std::max(row.limit, 1));
    }
}

TEST(HelpTips, TheTextComesFromTheNameWithTheTagElseFromAtMost81Characters) {
    EngineBlock block{};
    std::memset(block.fName, 'n', sizeof block.fName);
    block.fName[0] = 255;
    std::memset(block.fString, 's', sizeof block.fString);
    block.fString[0] = 255; // longer than the field
    Str255 text;
    TipTextOf(block, text);
    EXPECT_EQ(text[0], 81);
    EXPECT_EQ(Text(text), std::string(81, 's'));
    block.fLongint = 0x54495053; // 'TIPS'
    TipTextOf(block, text);
    EXPECT_EQ(Text(text), std::string(255, 'n'));
    DispatchExternCall(-305, &block);
    EXPECT_EQ(block.fError, 0);
}

TEST(EngineAnswers, RowsOfConstantAnswers) {
    struct Row {
        int32_t selector;
        int16_t error;
        int32_t param1, param2, param3;
    };
    // Fields start at 7; -1 in the row means "left at 7".
    for (const Row& row : {Row{45, 0, 1, 7, 7}, Row{104, 0, 0, 7, 7}, Row{432, 0, 0, 7, 7},
                           Row{174, 0, -1, 0, 7}, Row{21, -1, 7, 7, 7}, Row{119, -1, 7, 10000, 7},
                           Row{186, -1, 7, 10000, 7}, Row{437, -1, 7, 7, 0}, Row{91, 0, 0, 7, 7}}) {
        EngineBlock block{};
        block.fParam1 = block.fParam2 = block.fParam3 = 7;
        DispatchExternCall(-row.selector, &block);
        EXPECT_EQ(block.fError, row.error) << row.selector;
        EXPECT_EQ(Value(block.fParam1), row.param1) << row.selector;
        EXPECT_EQ(Value(block.fParam2), row.param2) << row.selector;
        EXPECT_EQ(Value(block.fParam3), row.param3) << row.selector;
    }
}

TEST(EngineAnswers, TheCenturyDefaultsTo30And19) {
    ClearDefaultCentury();
    EngineBlock block{};
    DispatchExternCall(531, &block);
    EXPECT_EQ(Value(block.fParam1), 30);
    EXPECT_EQ(Value(block.fParam2), 19);
    SetDefaultCentury(20, 50);
    DispatchExternCall(531, &block);
    EXPECT_EQ(Value(block.fParam1), 50);
    EXPECT_EQ(Value(block.fParam2), 20);
    ClearDefaultCentury();
}

TEST(EngineAnswers, TheStackCheck) {
    EngineBlock enough{};
    enough.fParam1 = 1024;
    DispatchExternCall(-255, &enough);
    EXPECT_EQ(enough.fError, 0);
    EXPECT_GE(Value(enough.fParam2), 1024);

    kzplat::ScriptDialog(1);
    EngineBlock tooMuch{};
    tooMuch.fParam1 = 0x7FFFFFFF;
    DispatchExternCall(-255, &tooMuch);
    EXPECT_EQ(tooMuch.fError, -9996);
}

TEST(EngineAnswers, ProcessesThatAreNotLiveAreRefused) {
    for (int32_t selector : {87, 88, 89}) {
        for (int32_t number : {0, -1, 1, 200, 0x7FFFFFFF}) {
            EngineBlock block{};
            block.fParam1 = number;
            block.fParam2 = 5;
            DispatchExternCall(-selector, &block);
            EXPECT_EQ(block.fError, -1) << selector << " " << number;
        }
    }
}

TEST(Environment, NextWindowKindByLevel) {
    // Kind 6 is kept as 4 on this system version.
    const int32_t kinds[] = {0, 1, 3, 4, 4, 4, 5, 2, 7, 8, 4, 9};
    for (int32_t level = 0; level < 12; ++level) {
        SetNextWindowKind(0);
        EngineBlock block{};
        block.fParam1 = level;
        DispatchExternCall(-357, &block);
        EXPECT_EQ(GetNextWindowKind(), kinds[level]) << level;
    }
    SetNextWindowKind(5);
    for (int32_t level : {12, -1, 1000}) {
        EngineBlock block{};
        block.fParam1 = level;
        DispatchExternCall(-357, &block);
        EXPECT_EQ(GetNextWindowKind(), 5) << level;
    }
    SetNextWindowKind(0);
}

TEST(Environment, NamesComparedAsTheLanguageDoes) {
    struct Row {
        const char* a;
        uint8_t kindA;
        const char* b;
        uint8_t kindB;
        int32_t same;
    };
    for (const Row& row : {Row{"vTotal", 1, "vTotal", 1, 1}, Row{"vTotal", 1, "VTOTAL", 1, 1},
                           Row{"vTotal", 1, "vTotal", 2, 0}, Row{"vTotal", 1, "vTotals", 1, 0},
                           Row{"", 0, "", 0, 1}}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.a);
        kztest::SetPascal(block.fString, row.b);
        block.fManyToOne = row.kindA;
        block.fOneToMany = row.kindB;
        DispatchExternCall(-566, &block);
        EXPECT_EQ(Value(block.fParam1), row.same) << row.a << " " << row.b;
    }
}

TEST(Environment, NoSpellCheckKit) {
    EngineBlock block{};
    block.fParam1 = 0x55534944; // 'USID'
    block.fParam3 = 0;
    block.fHandle = reinterpret_cast<PA_Handle>(&block);
    DispatchExternCall(-565, &block);
    EXPECT_EQ(Value(block.fHandle), nullptr);
    EXPECT_EQ(Value(block.fParam1), 0);
}

TEST(Environment, EvaluatesATimeFromAtMost81Characters) {
    EngineBlock block{};
    block.fParam1 = 11;
    kztest::SetPascal(block.fString, "01:02:03");
    DispatchExternCall(61, &block);
    EXPECT_EQ(block.fError, 0);
    EXPECT_EQ(Value(block.fLongint), 3723);
    block.fParam1 = 4;
    DispatchExternCall(61, &block);
    EXPECT_EQ(block.fError, -1);
}

class Semaphores : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MakeSemaphoreList();
    }
    void TearDown() override {
        DestroySemaphoreList();
        ShellTest::TearDown();
    }
};

TEST_F(Semaphores, OwnersMustBeLiveProcesses) {
    for (int32_t owner : {0, -1, 1, 300}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, "lock");
        block.fParam2 = owner;
        DispatchExternCall(602, &block);
        EXPECT_EQ(block.fError, -2) << owner;
        EXPECT_EQ(Value(block.fParam1), 1) << owner;
    }
    EXPECT_EQ(SemaphoreOwner(kztest::PStr("lock")), 0);
}

TEST_F(Semaphores, SetClearAndStateForALiveProcess) {
    const int16_t n = kztest::StartScriptedProcess("holder", [] {
        YieldNow();
        return true;
    });
    ASSERT_GT(n, 0);
    EngineBlock set{};
    kztest::SetPascal(set.fName, "lock");
    set.fParam2 = n;
    DispatchExternCall(602, &set);
    EXPECT_EQ(set.fError, 0);
    EXPECT_EQ(Value(set.fParam1), 0);
    DispatchExternCall(602, &set);
    EXPECT_EQ(Value(set.fParam1), 0); // already its own

    EngineBlock state{};
    kztest::SetPascal(state.fName, "lock");
    DispatchExternCall(604, &state);
    EXPECT_EQ(state.fError, 0);
    EXPECT_EQ(Value(state.fParam2), n);

    EngineBlock clear{};
    kztest::SetPascal(clear.fName, "lock");
    clear.fParam2 = n;
    DispatchExternCall(603, &clear);
    EXPECT_EQ(clear.fError, 0);
    EXPECT_EQ(SemaphoreOwner(kztest::PStr("lock")), 0);
    kztest::EndAllScriptedProcesses();
}

} // namespace
