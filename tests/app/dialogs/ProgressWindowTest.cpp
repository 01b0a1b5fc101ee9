// The progress thermometer on the virtual clock: refreshes at most every 30 ticks (every call
// with bit 0x20), a delayed thermometer's window appears only after 60 ticks, nested opens
// re-title the one thermometer, messages save and restore the title, values keep their maximum,
// the window keeps its last place per process, the stop button raises the interrupt flag, the
// structure's progress hook is never run, and headless on a terminal standard error shows one
// line rewritten in place (none on a pipe). A PNG golden shows the window mid-run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "Bytes.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/ACadran.h"
#include "dialogs/ProgressWindow.h"
#include "drawing/quickdraw/StandardColors.h"
#include "looks/core/LooksInstallation.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageServices.h"

namespace {

using kztest::PStr;

std::string Text(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string Drain(int fd) {
    std::string out;
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    fcntl(fd, F_SETFL, flags);
    return out;
}

// A thermometer that counts its refreshes.
class CountingCadran final : public ACadran {
public:
    CountingCadran(uint32_t flags) : ACadran(PStr("Counting"), 0, flags) {}
    void Update(bool maximumChanged) override {
        ++updates;
        if (maximumChanged) ++maximumChanges;
    }
    int updates = 0;
    int maximumChanges = 0;
};

// The thermometer's environment: the virtual clock, the theme look, box glyphs and the
// application's strings; no process record (the stand-in fields, progress enabled).
class ProgressTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        kztest::ShellTest::SetUp();
        kzplat::UseVirtualClock(true);
        kzplat::SetBoxGlyphs(true);
        FillStandardColors();
        gLookManager = new VI_Manager;
        InstallLooksServices();
        ResetIndStringCache();
        fResources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(fResources, 0);
        gStopRequest = 0;
        ResetProgressHookRefusals();
    }
    void TearDown() override {
        SetProgressLineDescriptor(-1);
        RemoveStorageProgress();
        gStopRequest = 0;
        if (fResources >= 0) CloseResFile(fResources);
        ResetIndStringCache();
        RemoveLooksServices();
        delete gLookManager;
        gLookManager = nullptr;
        ResetStandardColorsForTest();
        kzplat::SetBoxGlyphs(false);
        kztest::ShellTest::TearDown();
        kzplat::ResetForTest();
    }
    static ACadran_Ecran* Screen() { return static_cast<ACadran_Ecran*>(ProgressThermometer()); }
    static WindowRef Window() { return Screen() ? Screen()->GetWindow() : nullptr; }
    int16_t fResources = -1;
};

// --- refreshes, values and titles on the thermometer itself ---

struct RefreshRow {
    const char* name;
    uint32_t flags;
    std::vector<uint32_t> ticks; // the clock's advance before each value
    int updates;
};

const RefreshRow kRefreshRows[] = {
    {"the first value refreshes", 0, {0}, 1},
    {"two calls within 30 ticks refresh once", 0, {0, 29}, 1},
    {"30 ticks later a refresh is due again", 0, {0, 30}, 2},
    {"many calls in one interval refresh once", 0, {0, 5, 5, 5, 5, 5}, 1},
    {"bit 0x20 refreshes on every call", kCadranRefreshAlways, {0, 0, 1, 29}, 4},
    {"each interval refreshes once", 0, {0, 10, 20, 10, 20}, 3},
};

TEST_F(ProgressTest, RefreshesComeAtMostEveryThirtyTicks) {
    for (const RefreshRow& row : kRefreshRows) {
        CountingCadran c(row.flags);
        EXPECT_EQ(c.GetRefreshInterval(), 30u);
        for (uint32_t t : row.ticks) {
            kzplat::AdvanceTicks(t);
            c.SetValue(1, 10, false);
        }
        EXPECT_EQ(c.updates, row.updates) << row.name;
    }
}

TEST_F(ProgressTest, TheMaximumMinusOneAndTheKeepValuesFlag) {
    CountingCadran c(kCadranRefreshAlways);
    EXPECT_EQ(c.GetFlags(), kCadranRefreshAlways | kCadranAlwaysSet);
    c.SetValue(5, 100, false);
    EXPECT_EQ(c.GetValue(), 5);
    EXPECT_EQ(c.GetMaximum(), 100);
    EXPECT_EQ(c.maximumChanges, 1);
    c.SetValue(7, -1, false); // the maximum stays
    EXPECT_EQ(c.GetValue(), 7);
    EXPECT_EQ(c.GetMaximum(), 100);
    EXPECT_EQ(c.maximumChanges, 1);
    c.SetValue(9, 200, true); // neither changes, but the refresh still comes
    EXPECT_EQ(c.GetValue(), 7);
    EXPECT_EQ(c.GetMaximum(), 100);
    EXPECT_EQ(c.updates, 3);
    EXPECT_EQ(c.maximumChanges, 1);
}

TEST_F(ProgressTest, MessagesSaveTheTitleAndTheSecondSavesTheFirstMessage) {
    CountingCadran c(0);
    EXPECT_EQ(Text(c.GetTitle()), "Counting");
    c.SetMessage(PStr("First"));
    EXPECT_EQ(Text(c.GetTitle()), "First");
    EXPECT_TRUE(c.GetFlags() & kCadranMessageShown);
    c.SetMessage(PStr("Second"));
    EXPECT_EQ(Text(c.GetTitle()), "Second");
    c.RestoreTitle();
    EXPECT_EQ(Text(c.GetTitle()), "First"); // the title shown before the second message
    EXPECT_FALSE(c.GetFlags() & kCadranMessageShown);
    EXPECT_FALSE(c.HasSavedTitle());
    c.RestoreTitle(); // nothing saved: the title stays
    EXPECT_EQ(Text(c.GetTitle()), "First");
}

struct TitleRow {
    uint8_t kind;
    int16_t list, item;
};
const TitleRow kTitleRows[] = {
    {6, 58, 1},   {7, 25, 5},   {8, 25, 6},    {22, 25, 6},  {10, 39, 7},
    {12, 144, 1}, {15, 101, 9}, {18, 138, 5},  {19, 138, 7}, {20, 171, 1},
    {21, 178, 2}, {23, 175, 2}, {24, 2000, 5}, {25, 25, 20}, {27, 25, 21},
};

TEST_F(ProgressTest, DefaultTitlesByKind) {
    for (const TitleRow& row : kTitleRows) {
        Str255 expected{}, title{};
        GetIndString(expected, row.list, row.item);
        EXPECT_GT(expected[0], 0) << int(row.kind);
        ACadran::SetDefaultTitle(row.kind, title);
        EXPECT_EQ(Text(title), Text(expected)) << int(row.kind);
    }
    for (uint8_t other : {0, 1, 9, 26, 200}) {
        Str255 title{};
        title[0] = 3;
        ACadran::SetDefaultTitle(other, title);
        EXPECT_EQ(title[0], 0) << int(other);
    }
    ProgressOpen(nullptr, 27, 0, 1);
    Str255 expected{};
    GetIndString(expected, 25, 21);
    EXPECT_EQ(Text(ProgressThermometer()->GetTitle()), Text(expected));
    ProgressClose();
}

// --- the process's thermometer ---

TEST_F(ProgressTest, NestedOpensRetitleTheOneThermometerUntilTheOuterClose) {
    EXPECT_EQ(ProgressNesting(), 0);
    ProgressOpen(PStr("Outer"), 7, kCadranBottomRight, 1);
    ACadran* first = ProgressThermometer();
    ASSERT_NE(first, nullptr);
    WindowRef window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(first->GetFlags(), kCadranBottomRight | kCadranAlwaysSet);
    ProgressOpen(PStr("Inner"), 21, kCadranDelayed | kCadranNoStopButton, 1);
    EXPECT_EQ(ProgressNesting(), 2);
    EXPECT_EQ(ProgressThermometer(), first);
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(Text(first->GetTitle()), "Inner");
    EXPECT_EQ(first->GetKind(), 21);
    // The delayed bit stays as the first open set it; the new flags take the rest.
    EXPECT_EQ(first->GetFlags(), kCadranNoStopButton | kCadranAlwaysSet);
    EXPECT_FALSE(Screen()->GetButton().fFlags & kVIFlagEnabled);
    ProgressClose();
    EXPECT_EQ(ProgressNesting(), 1);
    EXPECT_EQ(ProgressThermometer(), first);
    EXPECT_TRUE(IsValidWindowPtr(window));
    ProgressClose();
    EXPECT_EQ(ProgressNesting(), 0);
    EXPECT_EQ(ProgressThermometer(), nullptr);
    EXPECT_FALSE(IsValidWindowPtr(window));
    ProgressClose(); // unbalanced: stays at 0
    EXPECT_EQ(ProgressNesting(), 0);
    ProgressSetValue(1, 2, false); // without a thermometer: only a yield
    ProgressSetText(PStr("x"));
    ProgressRestoreTitle();
    EXPECT_EQ(ProgressThermometer(), nullptr);
}

TEST_F(ProgressTest, ADelayedThermometerShowsItsWindowOnlyAfterSixtyTicks) {
    ProgressOpen(PStr("Quick"), 0, kCadranDelayed, 1);
    ASSERT_NE(Screen(), nullptr);
    for (int t = 0; t <= 60; t += 10) {
        ProgressSetValue(t, 60, false);
        EXPECT_EQ(Window(), nullptr) << t;
        kzplat::AdvanceTicks(10);
    }
    ProgressClose(); // ended within 60 ticks: no window was ever shown
    EXPECT_EQ(ProgressThermometer(), nullptr);

    ProgressOpen(PStr("Slow"), 0, kCadranDelayed, 1);
    // A nested open keeps the delay.
    ProgressOpen(PStr("Slow, inner"), 0, 0, 1);
    EXPECT_TRUE(ProgressThermometer()->GetFlags() & kCadranDelayed);
    kzplat::AdvanceTicks(60);
    ProgressSetValue(1, 10, false);
    EXPECT_EQ(Window(), nullptr);
    kzplat::AdvanceTicks(30);
    ProgressSetValue(2, 10, false);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(Window()));
    ProgressClose();
    EXPECT_NE(Window(), nullptr);
    ProgressClose();
}

TEST_F(ProgressTest, PlacementAndTheLastPlaceOfTheProcess) {
    ProgressOpen(PStr("Centred"), 0, 0, 1);
    ASSERT_NE(Window(), nullptr);
    Rect bounds{};
    GetWindowBounds(Window(), kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 320);
    EXPECT_EQ(bounds.bottom - bounds.top, 110);
    EXPECT_EQ(bounds.left, (1024 - 320) / 2);
    EXPECT_EQ(GetWRefCon(Window()), 1 - 1700);
    MoveWindow(Window(), 40, 300, false);
    ProgressClose();
    // Moved by the user: the next thermometer of the process opens there.
    ProgressOpen(PStr("Again"), 0, kCadranBottomRight, 0);
    GetWindowBounds(Window(), kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.left, 40);
    EXPECT_EQ(bounds.top, 300);
    EXPECT_EQ(GetWRefCon(Window()), 0 - 1700);
    ProgressClose();
}

TEST_F(ProgressTest, TheBottomRightPlace) {
    ProgressOpen(PStr("Corner"), 0, kCadranBottomRight, 1);
    ASSERT_NE(Window(), nullptr);
    Rect bounds{};
    GetWindowBounds(Window(), kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.left, 1024 - 330);
    EXPECT_EQ(bounds.right, 1024 - 330 + 320);
    ProgressClose();
}

TEST_F(ProgressTest, ProgressDisabledOrSuppressedForTheProcess) {
    taskuser record;
    taskuser* saved = gCurrentProcessRecord;
    gCurrentProcessRecord = &record; // progressEnabled 0: not made by CreateProcess
    ProgressOpen(PStr("None"), 0, 0, 1);
    EXPECT_EQ(ProgressThermometer(), nullptr);
    EXPECT_EQ(ProgressNesting(), 1);
    ProgressSetValue(1, 2, false);
    ProgressSetText(PStr("x"));
    ProgressRestoreTitle();
    ProgressClose();
    EXPECT_EQ(ProgressNesting(), 0);

    record.progressEnabled = 1;
    record.hideMessages = 1; // suppressed: the object exists, no window opens
    ProgressOpen(PStr("Hidden"), 0, 0, 1);
    ASSERT_NE(ProgressThermometer(), nullptr);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(record.progressWindowUp, 0);
    ProgressClose();
    record.hideMessages = 0;
    ProgressOpen(PStr("Shown"), 0, 0, 1);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(record.progressWindowUp, 1);
    // The process's abort flag raises the interrupt flag at the next refresh.
    record.abort = 1;
    kzplat::AdvanceTicks(30);
    ProgressSetValue(1, 2, false);
    EXPECT_EQ(gStopRequest, 1);
    EXPECT_TRUE(ProgressIsStopped());
    ProgressClose();
    EXPECT_EQ(record.progressWindowUp, 0);
    EXPECT_FALSE(EmptyRect(&record.progressLastRect));
    gCurrentProcessRecord = saved;
}

TEST_F(ProgressTest, AFailedAllocationLeavesTheProcessWithoutAThermometer) {
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    ProgressOpen(PStr("No room"), 0, 0, 1);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(ProgressThermometer(), nullptr);
    EXPECT_EQ(ProgressNesting(), 1);
    ProgressSetValue(1, 2, false);
    ProgressSetText(PStr("x"));
    ProgressClose();
    EXPECT_EQ(ProgressNesting(), 0);
    // The next operation gets one again.
    ProgressOpen(PStr("Room"), 0, 0, 1);
    EXPECT_NE(ProgressThermometer(), nullptr);
    ProgressClose();
}

TEST_F(ProgressTest, BitEightyOpensATitledWindow) {
    ProgressOpen(PStr("Titled"), 0, kCadranTitledWindow, 1);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(GetWindowTypeCode(Window()), 4); // type 5 on layer 4
    Str255 title{};
    GetWTitle(Window(), title);
    EXPECT_EQ(Text(title), "Titled");
    ProgressClose();
    ProgressOpen(PStr("Plain"), 0, 0, 1);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(GetWindowTypeCode(Window()), 3); // the floating type's layer
    ProgressClose();
}

// A click on the stop button at (h, v) window-local, released at (uh, uv) 5 ticks later.
void ClickStop(ACadran_Ecran* t, int16_t h, int16_t v, int16_t uh, int16_t uv) {
    kzplat::AdvanceTicks(10); // after the input a previous click discarded
    Rect content{};
    GetWindowBounds(t->GetWindow(), kWindowContentRgn, &content);
    EventRecord down{};
    down.what = mouseDown;
    down.when = TickCount();
    down.where =
        Point{static_cast<int16_t>(content.top + v), static_cast<int16_t>(content.left + h)};
    EventRecord up = down;
    up.what = mouseUp;
    up.when = down.when + 5;
    up.where =
        Point{static_cast<int16_t>(content.top + uv), static_cast<int16_t>(content.left + uh)};
    kzplat::PostEvent(down);
    EventRecord taken{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &taken));
    kzplat::PostEvent(up);
    EventRecord key{};
    key.what = keyDown;
    key.when = down.when + 6;
    key.message = 'a';
    kzplat::PostEvent(key);
    t->HandleEvent(down);
}

TEST_F(ProgressTest, TheStopButtonRaisesTheInterruptFlagOnlyWhenReleasedInside) {
    ProgressOpen(PStr("Stoppable"), 0, 0, 1);
    ACadran_Ecran* t = Screen();
    ASSERT_NE(t, nullptr);
    const Rect b = t->GetButton().fBounds;
    EXPECT_EQ(b.left, 115);
    EXPECT_EQ(b.right, 320 - 115);
    EXPECT_EQ(b.top, 110 - 40);
    EXPECT_EQ(b.bottom, 110 - 20);
    const int16_t h = static_cast<int16_t>((b.left + b.right) / 2);
    const int16_t v = static_cast<int16_t>((b.top + b.bottom) / 2);
    // Released outside: the flag stays clear, the pending input is still discarded.
    ClickStop(t, h, v, 5, 5);
    EXPECT_EQ(gStopRequest, 0);
    EXPECT_FALSE(ProgressIsStopped());
    EventRecord left{};
    EXPECT_FALSE(GetNextEvent(keyDownMask | mDownMask | mUpMask, &left));
    // Released inside.
    ClickStop(t, h, v, h, v);
    EXPECT_EQ(gStopRequest, 1);
    EXPECT_TRUE(ProgressIsStopped());
    ProgressClose();
    EXPECT_FALSE(ProgressIsStopped()); // no thermometer in use
    gStopRequest = 0;                  // the operation that tested it clears it

    // No stop button: a click there does nothing.
    ProgressOpen(PStr("Unstoppable"), 0, kCadranNoStopButton, 1);
    ClickStop(Screen(), h, v, h, v);
    EXPECT_EQ(gStopRequest, 0);
    ProgressClose();
}

TEST_F(ProgressTest, PressingStopFromOutside) {
    EXPECT_FALSE(ProgressPressStop());
    EXPECT_FALSE(ProgressIsStopped());
    EXPECT_EQ(gStopRequest, 0);
    ProgressOpen(PStr("Copying"), 0, 0, 1);
    EXPECT_FALSE(ProgressIsStopped());
    EXPECT_TRUE(ProgressPressStop());
    EXPECT_TRUE(ProgressIsStopped());
    EXPECT_EQ(gStopRequest, 1);
    ProgressClose();
    EXPECT_FALSE(ProgressIsStopped());
    gStopRequest = 0;
    ProgressOpen(PStr("Again"), 0, 0, 1);
    EXPECT_FALSE(ProgressIsStopped());
    ProgressClose();
}

TEST_F(ProgressTest, TheSimpleOpenAndTheStorageKinds) {
    ProgressOpenSimple(PStr("Simple"), 1);
    ASSERT_NE(ProgressThermometer(), nullptr);
    EXPECT_EQ(ProgressThermometer()->GetFlags(),
              kCadranBottomRight | kCadranNotInFront | kCadranAlwaysSet);
    EXPECT_EQ(Screen()->GetStyle(), DefaultProgressStyle());
    ProgressClose();
    ProgressOpenSimple(PStr("Simple"), 0);
    EXPECT_EQ(ProgressThermometer()->GetFlags(), kCadranAlwaysSet);
    ProgressClose();

    InstallStorageProgress();
    StorageProgressServices().ProgressOpenKind(nullptr, 27);
    ASSERT_NE(ProgressThermometer(), nullptr);
    EXPECT_EQ(ProgressThermometer()->GetKind(), 27);
    Str255 expected{};
    GetIndString(expected, 25, 21);
    EXPECT_EQ(Text(ProgressThermometer()->GetTitle()), Text(expected));
    StorageProgressServices().ProgressClose();
    EXPECT_EQ(ProgressThermometer(), nullptr);
}

TEST_F(ProgressTest, StyleZeroShowsTheValueAsANumber) {
    ProgressOpen(PStr("Counted"), 0, 0, kCadranNumberStyle);
    ASSERT_NE(Window(), nullptr);
    ProgressSetValue(1234, 5000, false);
    const Rect bar = Screen()->GetBar().fBounds;
    EXPECT_EQ(bar.left, 5);
    EXPECT_EQ(bar.top, 27);
    EXPECT_EQ(bar.right, 315);
    EXPECT_GT(bar.bottom, 59);
    // White box with black digits, no thermometer fill.
    CGrafPtr port = GetWindowPort(Window());
    EXPECT_EQ(kzplat::PortPixel(port, 8, 30), 0xFFFFFFu);
    int black = 0;
    for (int16_t y = bar.top; y < bar.bottom; ++y)
        for (int16_t x = bar.left; x < bar.right - 5; ++x)
            if (kzplat::PortPixel(port, x, y) == 0x000000u) ++black;
    EXPECT_GT(black, 0);
    ProgressClose();
}

TEST_F(ProgressTest, TheWindowMidRunMatchesItsGolden) {
    ProgressOpen(PStr("Checking the records"), 0, 0, 1);
    ASSERT_NE(Window(), nullptr);
    ProgressSetValue(40, 100, false);
    CGrafPtr port = GetWindowPort(Window());
    kztest::TempFolder temp("kzprogress");
    const std::string path = temp.Path("thermometer.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        kztest::WriteFileBytes(std::string(out) + "/thermometer.png", kztest::ReadFileBytes(path));
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/dialogs/thermometer.png"));
    ProgressClose();
}

// --- the structure's progress hook ---

class ProgressHookTest : public kzpseudotest::PseudoTest {
protected:
    void SetUp() override {
        kzpseudotest::PseudoTest::SetUp();
        kzplat::UseVirtualClock(true);
        ResetProgressHookRefusals();
    }
    void TearDown() override {
        RemoveStorageProgress();
        kzpseudotest::PseudoTest::TearDown();
    }
};

TEST_F(ProgressHookTest, TheHookIsNeverRunAndIsSaidOncePerStructure) {
    ProgressOpen(PStr("No hook"), 0, 0, 1);
    ProgressClose();
    EXPECT_EQ(ProgressHookRefusals(), 0);

    ASSERT_NE(CreateFile("Hooked"), nullptr);
    // Code that would crash if it ran: the thermometer never jumps to it.
    Handle code = NewHandle(4);
    ASSERT_NE(code, nullptr);
    std::memset(*code, 0xFF, 4);
    PseudoAddResource(code, kProgressHookType, kProgressHookId);
    ASSERT_GT(PseudoGetResourceSize(kProgressHookType, kProgressHookId), 0);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int savedErr = dup(2);
    dup2(fds[1], 2);
    for (int i = 0; i < 3; ++i) {
        ProgressOpen(PStr("Hooked"), 0, 0, 1);
        ASSERT_NE(ProgressThermometer(), nullptr);
        // The standard window shows instead, with the style's reference constant.
        WindowRef w = static_cast<ACadran_Ecran*>(ProgressThermometer())->GetWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetWRefCon(w), 1 - 1700);
        ProgressSetValue(i, 3, false);
        ProgressClose();
    }
    fflush(stderr);
    dup2(savedErr, 2);
    close(savedErr);
    close(fds[1]);
    const std::string said = Drain(fds[0]);
    close(fds[0]);
    EXPECT_EQ(ProgressHookRefusals(), 3);
    size_t lines = 0;
    for (size_t at = said.find("'HOOK' 1"); at != std::string::npos;
         at = said.find("'HOOK' 1", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
}

// --- the terminal line ---

// Opens, sets values at the ticks given (advancing the clock between them) and closes.
void RunSteps() {
    ProgressOpen(PStr("Copying"), 0, 0, 1);
    ProgressSetValue(1, 10, false); // the first value: shown
    ProgressSetValue(2, 10, false); // the same tick: not shown
    kzplat::AdvanceTicks(29);
    ProgressSetValue(3, 10, false); // 29 ticks later: not shown
    kzplat::AdvanceTicks(1);
    ProgressSetValue(4, 10, false); // 30 ticks: shown
    kzplat::AdvanceTicks(30);
    ProgressSetText(PStr("Indexing"));
    ProgressSetValue(7, 8, false); // shown, with the new title
    kzplat::AdvanceTicks(30);
    ProgressSetValue(8, 8, true); // values kept: shown as they were
    ProgressClose();
}

// A raw terminal whose other side the test reads (*master), made the progress line's descriptor
// (*slave).
void OpenLineTerminal(int* master, int* slave) {
    *master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(*master, 0);
    ASSERT_EQ(grantpt(*master), 0);
    ASSERT_EQ(unlockpt(*master), 0);
    *slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
    ASSERT_GE(*slave, 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(*slave, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(*slave, TCSANOW, &raw), 0);
    SetProgressLineDescriptor(*slave);
}

TEST_F(ProgressTest, OnATerminalOneLineIsRewrittenAndCleared) {
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(OpenLineTerminal(&master, &slave));
    RunSteps();
    EXPECT_EQ(Drain(master), "\r\x1b[KCopying 1 of 10 (10%)"
                             "\r\x1b[KCopying 4 of 10 (40%)"
                             "\r\x1b[KIndexing 7 of 8 (87%)"
                             "\r\x1b[KIndexing 7 of 8 (87%)"
                             "\r\x1b[K");
    // With every value refreshing, the line still waits 6 ticks between writings.
    ProgressOpen(PStr("Fast"), 0, kCadranRefreshAlways, 1);
    ProgressSetValue(1, 2, false);
    kzplat::AdvanceTicks(5);
    ProgressSetValue(2, 2, false);
    kzplat::AdvanceTicks(1);
    ProgressSetValue(2, 2, false);
    ProgressClose();
    EXPECT_EQ(Drain(master), "\r\x1b[KFast 1 of 2 (50%)"
                             "\r\x1b[KFast 2 of 2 (100%)"
                             "\r\x1b[K");
    close(slave);
    close(master);
}

// A job of the command line that shows nothing (kzcheck, -compdata).
class CommandLineJob final : public IShellMaintenance {
public:
    bool ShowsNothing() override { return true; }
};

TEST_F(ProgressTest, AJobThatShowsNothingMakesNoWindowAndKeepsTheTerminalLine) {
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(OpenLineTerminal(&master, &slave));
    CommandLineJob job;
    SetShellMaintenance(&job);
    for (const uint32_t flags : {uint32_t{0}, kCadranDelayed}) {
        ProgressOpen(PStr("Checking"), 0, flags, 1);
        ASSERT_NE(ProgressThermometer(), nullptr);
        kzplat::AdvanceTicks(kCadranDelayTicks + 1);
        ProgressSetValue(1, 4, false);
        EXPECT_EQ(Window(), nullptr) << flags;
        ProgressClose();
        EXPECT_EQ(Drain(master), "\r\x1b[KChecking 1 of 4 (25%)\r\x1b[K") << flags;
    }
    SetShellMaintenance(nullptr);
    // The same job in the application shows its window.
    ProgressOpen(PStr("Checking"), 0, 0, 1);
    EXPECT_NE(Window(), nullptr);
    ProgressClose();
    (void)Drain(master);
    close(slave);
    close(master);
}

TEST_F(ProgressTest, OnAPipeNothingIsWritten) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    SetProgressLineDescriptor(fds[1]);
    RunSteps();
    close(fds[1]);
    EXPECT_EQ(Drain(fds[0]), "");
    close(fds[0]);
}

} // namespace
