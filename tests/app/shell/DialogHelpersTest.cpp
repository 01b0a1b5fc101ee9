// The helpers over the platform's dialogs, palettes and port: the grow zone's dialog 900, the
// centred dialog, the default-button ring in the port log, colour indexes, scrolling with the
// look's colours, pictures without the reserve, contextual clicks and the volume flush.
#include <gtest/gtest.h>
#include <kzmac/Dialogs.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/Palettes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/GrowZone.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/windows/DialogHelpers.h"
#include "shell/windows/InputHelpers.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"

namespace {

// The application's resources (dialog 900, palette 1010) are on the chain.
class DialogHelpersTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ShellTest::SetUp();
    }
    void TearDown() override {
        kzplat::SetMemoryBudget(0);
        ShellTest::TearDown();
        ::unsetenv("KZ_APP_RSRC");
    }
};

std::string Rectangle(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

TEST_F(DialogHelpersTest, TheGrowZoneShowsDialog900OnceWhenItSpendsTheReserve) {
    gAppGlobalsStamp = kAppGlobalsStamp;
    ASSERT_TRUE(AllocateEmergencyReserve());
    InstallGrowZoneProcedure();
    kzplat::ScriptDialog(kLowMemoryDialogOk);
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 1000);
    Handle first = NewHandleChecked(50000);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(1u, kzplat::DialogRuns().size());
    EXPECT_EQ(kLowMemoryDialogId, kzplat::DialogRuns()[0].resourceID);
    EXPECT_EQ(kLowMemoryDialogOk, kzplat::DialogRuns()[0].answer);
    EXPECT_TRUE(kzplat::DialogRuns()[0].scripted);
    EXPECT_EQ(0, GetWindowTableCount()); // the dialog's entry went with it
    EXPECT_TRUE(GrowZone().lowMemoryMark);
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 1000);
    EXPECT_EQ(nullptr, NewHandleChecked(50000));
    EXPECT_EQ(memFullErr, gLastError);
    EXPECT_EQ(1u, kzplat::DialogRuns().size()); // once
    kzplat::SetMemoryBudget(0);
    DisposeHandle(first);
}

TEST_F(DialogHelpersTest, ADialogIsCentredBelowTheMenuBar) {
    struct Case {
        Rect screen;
        int16_t top, left;
    } cases[] = {
        // 380 × 120: (1024 - 380) / 2 and (768 - 120 - 20) / 3 + 20.
        {{0, 0, 768, 1024}, 229, 322},
        {{0, 0, 600, 800}, 173, 210},
        {{0, 0, 480, 640}, 133, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Rectangle(c.screen));
        kzplat::SetScreens(&c.screen, 1);
        CGrafPtr port = CreateNewPort();
        SetPort(port);
        gLastError = -5;
        DialogRef dialog = GetNewDialogCentered(kLowMemoryDialogId, nullptr, kFirstWindowOfClass);
        ASSERT_NE(nullptr, dialog);
        Rect content{};
        GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
        EXPECT_EQ(c.top, content.top);
        EXPECT_EQ(c.left, content.left);
        EXPECT_EQ(120, content.bottom - content.top);
        EXPECT_TRUE(IsWindowVisible(GetDialogWindow(dialog)));
        EXPECT_EQ(GetDialogWindow(dialog), FrontWindow());
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(port, now);
        EXPECT_EQ(-5, gLastError);
        UnregisterWindow(GetDialogWindow(dialog));
        DisposeDialog(dialog);
        DisposePort(port);
    }
    gSuppressNextDialogShow = true;
    DialogRef hidden = GetNewDialogCentered(kLowMemoryDialogId, nullptr, kFirstWindowOfClass);
    ASSERT_NE(nullptr, hidden);
    EXPECT_FALSE(gSuppressNextDialogShow);
    UnregisterWindow(GetDialogWindow(hidden));
    DisposeDialog(hidden);
}

TEST_F(DialogHelpersTest, TheDefaultButtonRingInThePortLog) {
    DialogRef dialog = GetNewDialog(kLowMemoryDialogId, nullptr, kFirstWindowOfClass);
    ASSERT_NE(nullptr, dialog);
    CGrafPtr port = GetDialogPort(dialog);
    SetPort(port);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PenSize(2, 5);
    kzplat::RecordPort(port, true);
    DrawDefaultButtonRing(dialog, 3);
    const std::vector<std::string> log = kzplat::PortLog(port);
    ASSERT_FALSE(log.empty());
    // Item 1 is 300,88,368,108; the ring lies 4 pixels outside it.
    EXPECT_EQ("FrameRoundRect 296,84,372,112 oval 16,16 pen 3,3 mode 8 pat FFFFFFFFFFFFFFFF "
              "fore 0000,0000,0000",
              log.back());
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(0xFFFF, fore.red); // the port's state as it was
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(2, pen.pnSize.h);
    EXPECT_EQ(5, pen.pnSize.v);
    kzplat::RecordPort(port, false);
    DisposeDialog(dialog);
}

RGBColor ForeOf(int32_t colour) {
    ForeColor(colour);
    RGBColor c;
    GetForeColor(&c);
    return c;
}

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(DialogHelpersTest, ColourIndexesSetThePortsColours) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    const int32_t constants[8] = {blackColor, whiteColor, redColor,     greenColor,
                                  blueColor,  cyanColor,  magentaColor, yellowColor};
    for (int32_t i = 0; i < 8; ++i) {
        const RGBColor expected = ForeOf(constants[i]);
        SetForeBackColorIndexes(i, i);
        RGBColor fore, back;
        GetForeColor(&fore);
        GetBackColor(&back);
        EXPECT_TRUE(Same(expected, fore)) << i;
        // The background with 0 and 1 swapped.
        const RGBColor expectedBack = ForeOf(constants[i == 0 ? 1 : i == 1 ? 0 : i]);
        EXPECT_TRUE(Same(expectedBack, back)) << i;
    }
    PaletteHandle palette = GetNewPalette(kApplicationPaletteId);
    ASSERT_NE(nullptr, palette);
    const int16_t entries = (*palette)->pmEntries;
    ASSERT_GT(entries, 3);
    RGBColor entry3{};
    GetEntryColor(palette, 3, &entry3);
    SetForeBackColorIndexes(259, 259);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(Same(entry3, fore));
    EXPECT_TRUE(Same(entry3, back));
    // From index 512 on, entry 255; past the palette's entries, black and white.
    SetForeBackColorIndexes(5000, 5000);
    GetForeColor(&fore);
    GetBackColor(&back);
    if (entries > 255) {
        RGBColor last{};
        GetEntryColor(palette, 255, &last);
        EXPECT_TRUE(Same(last, fore));
    } else {
        EXPECT_TRUE(Same(RGBColor{0, 0, 0}, fore));
        EXPECT_TRUE(Same(RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, back));
    }
    DisposePalette(palette);
    DisposePort(port);
}

TEST_F(DialogHelpersTest, ScrollingWithTheLooksColoursKeepsThePortsColours) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    RGBColor back{0x1111, 0x2222, 0x3333};
    RGBBackColor(&back);
    kzplat::RecordPort(port, true);
    const Rect r{10, 20, 50, 80};
    ScrollRectKeepColors(&r, 0, -10, true);
    ScrollRectKeepColors(&r, 0, -10, false);
    const std::vector<std::string> log = kzplat::PortLog(port);
    ASSERT_EQ(2u, log.size());
    EXPECT_NE(std::string::npos, log[0].find("ScrollRect 20,10,80,50 by 0,-10"));
    EXPECT_NE(std::string::npos, log[0].find("back FFFF,FFFF,FFFF")); // the look's, white here
    EXPECT_NE(std::string::npos, log[1].find("back 1111,2222,3333"));
    RGBColor now;
    GetBackColor(&now);
    EXPECT_TRUE(Same(back, now));
    kzplat::RecordPort(port, false);
    DisposePort(port);
}

TEST_F(DialogHelpersTest, APictureIsDrawnWithoutTheReserve) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    const Rect frame{0, 0, 10, 20};
    PicHandle picture = OpenPicture(&frame);
    ClosePicture();
    ASSERT_NE(nullptr, picture);
    kzplat::RecordPort(port, true);
    gReserveAllowed = true;
    const Rect at{5, 5, 15, 25};
    DrawPictureNoReserve(picture, &at);
    EXPECT_TRUE(gReserveAllowed);
    const std::vector<std::string> log = kzplat::PortLog(port);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("DrawPicture 0,0,20,10 to 5,5,25,15", log.back());
    KillPicture(picture);
    kzplat::RecordPort(port, false);
    DisposePort(port);
}

TEST_F(DialogHelpersTest, TheThemeStateAndTheFontOfThePort) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    PenSize(4, 4);
    EXPECT_EQ(noErr, CallNormalizeThemeDrawingState());
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(1, pen.pnSize.h);
    TextSize(12);
    FontInfo info{};
    GetCurrentFontInfo(&info);
    EXPECT_EQ(12, info.ascent);
    EXPECT_EQ(3, info.descent);
    GetCurrentFontInfo(nullptr);
    DisposePort(port);
}

TEST_F(DialogHelpersTest, ContextualClicks) {
    EventRecord e{};
    e.what = mouseDown;
    e.modifiers = controlKey;
    EXPECT_TRUE(IsContextualMenuEvent(&e));
    e.modifiers = 0;
    EXPECT_FALSE(IsContextualMenuEvent(&e));
    e.what = 40;
    e.modifiers = controlKey;
    EXPECT_FALSE(IsContextualMenuEvent(&e));
    EXPECT_FALSE(IsContextualMenuEvent(nullptr));
}

TEST_F(DialogHelpersTest, AnAsynchronousFlushFreesItsBlockWhenItCompletes) {
    const size_t bytes = kzplat::ArenaBytesInUse();
    ASSERT_EQ(noErr, FlushVolumeAsync(0));
    EXPECT_EQ(1u, kzplat::PendingCompletions());
    EventRecord e;
    EventAvail(everyEvent, &e); // the next event poll completes it
    EXPECT_EQ(0u, kzplat::PendingCompletions());
    EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
}

TEST_F(DialogHelpersTest, AProcessesWindowsAreHiddenWhenItsSlotGoes) {
    WindowRef window = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    ASSERT_TRUE(IsWindowVisible(window));
    ASSERT_GT(kztest::StartScriptedProcess("windows",
                                           [&] {
                                               RegisterWindow(window, 0, 1, nullptr, 0);
                                               return false;
                                           }),
              0);
    EXPECT_EQ(0, GetWindowTableCount());
    EXPECT_FALSE(IsValidWindowPtr(window)); // hidden and disposed of
    // The hidden main window stays.
    gHiddenMainWindow = kzplat::NewTestWindow(Rect{0, 0, 10, 10});
    ASSERT_GT(kztest::StartScriptedProcess("main",
                                           [] {
                                               RegisterWindow(gHiddenMainWindow, 0, 8, nullptr, 0);
                                               return false;
                                           }),
              0);
    EXPECT_TRUE(IsValidWindowPtr(gHiddenMainWindow));
    kzplat::DisposeTestWindow(gHiddenMainWindow);
    gHiddenMainWindow = nullptr;
}

TEST_F(DialogHelpersTest, TheSchedulerRegistersTheWindowsThatExistForSlot1) {
    WindowRef a = kzplat::NewTestWindow(Rect{0, 0, 10, 10});
    WindowRef b = kzplat::NewTestWindow(Rect{0, 0, 10, 10});
    gHiddenMainWindow = a;
    InitScheduler();
    EXPECT_EQ(2, GetWindowTableCount());
    WindowRecord* e = nullptr;
    ASSERT_GT(FindWindowRecord(b, &e, false), 0);
    EXPECT_EQ(1, e->owner);
    gHiddenMainWindow = nullptr;
    kzplat::DisposeTestWindow(a);
    kzplat::DisposeTestWindow(b);
}

TEST_F(DialogHelpersTest, ATitleIsSetOnlyWhenItChanges) {
    WindowRef w = kzplat::NewTestWindow(Rect{0, 0, 10, 10});
    SetWindowTitleIfChanged(w, reinterpret_cast<const unsigned char*>("\x03"
                                                                      "One"));
    Str255 t;
    GetWTitle(w, t);
    EXPECT_EQ(std::string("One"), std::string(reinterpret_cast<const char*>(t + 1), t[0]));
    SetWindowTitleIfChanged(w, nullptr);
    GetWTitle(w, t);
    EXPECT_EQ(0, t[0]);
    SetWindowTitleIfChanged(nullptr, reinterpret_cast<const unsigned char*>("\x01"
                                                                            "x"));
    kzplat::DisposeTestWindow(w);
}

} // namespace
