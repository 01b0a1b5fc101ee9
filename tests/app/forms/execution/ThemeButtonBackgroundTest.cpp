// The background the theme look's default button keeps in its 'KzV6'/'SREC' block: the form's
// drawing, once the page is on the screen, takes the port's pixels under each visible default
// button into the block's world once (again only after a redraw was asked for or the button
// moved), sends a moved button back to the rectangle its block keeps, gives the control the
// object's font and title, and draws it; the button's draw handler paints that background back
// under the button, leaving out the form's visible scroll bars. A property naming no live block
// of the full size is never written.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "FormEventFixture.h"
#include "FormPageTestSupport.h"
#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/execution/DefaultButtonDrawing.h"
#include "forms/execution/FormExecutionServices.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "looks/core/VI_Manager.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/PortHelpers.h"

namespace kztest {
namespace {

const char* const kButtonForm =
    "form formObjectName=\"Entry\" look=5\n"
    "page\n"
    "page\n"
    "variable bounds=260,220,280,300 name=\"bCancel\" variableName=\"bCancel\" fontSize=12 "
    "displayKind=2 displayOption=1 formatText=\"Cancel\"\n"
    "variable bounds=260,310,280,390 name=\"bOK\" variableName=\"bOK\" fontSize=12 "
    "displayKind=28 displayOption=2 themeLook=5 formatText=\"OK\"\n";

constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kBlue = 0x0000FFu;
// The default button's rectangle and the room its drawing covers around it.
constexpr Rect kButton{260, 310, 280, 390};
constexpr Rect kRoom{255, 305, 285, 395};

const EventTypeSpec kDrawEvent{kEventClassControl, kEventControlDraw};

// Counts the button's draw events and passes them on to its own handler.
OSStatus CountDraws(EventHandlerCallRef, EventRef, void* data) {
    ++*static_cast<int*>(data);
    return eventNotHandledErr;
}

std::string Text(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

class ThemeButtonBackgroundTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kButtonForm; }

    void SetUp() override {
        fPage.Start();
        FormEventFixture::SetUp();
        if (fContext) fContext->SetWindow(new VFormWindow(fWindow));
        ASSERT_NO_FATAL_FAILURE(MakeActiveWindow(fWindow));
        Open(); // attaches the page: the default button gets its push button
        AdaptToWindowSize(fContext, true, false);
        for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            if ((*r)->type == kActiveObjectRecordType &&
                RecordAs<ActiveObjectRecord>(r)->displayKind == 28)
                fButton = r;
        ASSERT_NE(fButton, nullptr);
        fControl =
            static_cast<ControlRef>(FromRef32(RecordAs<ActiveObjectRecord>(fButton)->controlRef));
        ASSERT_NE(fControl, nullptr);
        ASSERT_EQ(InstallEventHandler(GetControlEventTarget(fControl), CountDraws, 1, &kDrawEvent,
                                      &fDraws, &fCounter),
                  noErr);
        fPort = GetWindowPort(fWindow);
        SetPort(fPort);
    }
    void TearDown() override {
        if (fCounter) RemoveEventHandler(fCounter);
        if (fBar) DisposeControl(fBar);
        FormEventFixture::TearDown();
        DisposeWindowTable();
        fPage.Stop();
    }
    // The whole window painted in one colour.
    void Paint(uint32_t rgb) {
        const RGBColor color{uint16_t(((rgb >> 16) & 0xFF) * 0x101),
                             uint16_t(((rgb >> 8) & 0xFF) * 0x101), uint16_t((rgb & 0xFF) * 0x101)};
        RGBColor saved{};
        GetForeColor(&saved);
        RGBForeColor(&color);
        const Rect all{0, 0, 300, 400};
        PaintRect(&all);
        RGBForeColor(&saved);
    }
    Handle Block() const { return RedrawBlockOf(fControl); }
    static uint32_t Slot(Handle block, int32_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, *block + offset, sizeof value);
        return value;
    }
    static void SetSlot(Handle block, int32_t offset, uint32_t value) {
        std::memcpy(*block + offset, &value, sizeof value);
    }
    static GWorldPtr WorldOf(Handle block) {
        return static_cast<GWorldPtr>(FromRef32(Slot(block, kRedrawBlockWorld)));
    }
    static Rect BoundsOf(GWorldPtr world) {
        Rect bounds{0, 0, 0, 0};
        GetPortBounds(world, &bounds);
        return bounds;
    }
    static bool Same(const Rect& a, const Rect& b) {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    }
    std::string ControlTitle() const {
        Str255 title;
        GetControlTitle(fControl, title);
        return Text(title);
    }

    FormPageServices fPage;
    FormRecordHandle fButton = nullptr;
    ControlRef fControl = nullptr;
    ControlRef fBar = nullptr;
    EventHandlerRef fCounter = nullptr;
    CGrafPtr fPort = nullptr;
    int fDraws = 0;
};

TEST_F(ThemeButtonBackgroundTest, TheBackgroundUnderTheButtonIsKeptOnce) {
    EXPECT_EQ(Block(), nullptr);   // the opening draws nothing
    EXPECT_EQ(ControlTitle(), ""); // the push button is made without a title
    Paint(kRed);
    RefreshThemeButtonBackgrounds(fContext);
    Handle block = Block();
    ASSERT_NE(block, nullptr);
    GWorldPtr world = WorldOf(block);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(GetGWorldPixMap(world), nullptr);
    // The room around the button, as the port showed it before the button was drawn.
    EXPECT_TRUE(Same(BoundsOf(world), kRoom));
    EXPECT_EQ(kzplat::PortPixel(world, 306, 256), kRed);
    EXPECT_EQ(kzplat::PortPixel(world, 350, 270), kRed);
    EXPECT_EQ(kzplat::PortPixel(world, 394, 284), kRed);
    // The form has no scroll-bar controls; the port's origin is its top-left.
    EXPECT_EQ(Slot(block, kRedrawBlockVerticalBar), 0u);
    EXPECT_EQ(Slot(block, kRedrawBlockHorizontalBar), 0u);
    EXPECT_EQ(Slot(block, kRedrawBlockOrigin), 0u);
    EXPECT_EQ(Slot(block, kRedrawBlockRequest), 0u);
    // The control took the object's title (which drew it, once) and font.
    EXPECT_EQ(ControlTitle(), "OK");
    EXPECT_EQ(fDraws, 1);
    ControlFontStyleRec style{};
    ASSERT_EQ(GetControlFontStyle(fControl, &style), noErr);
    EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask);
    EXPECT_EQ(style.size, 12);
    EXPECT_EQ(style.font, RecordAs<ActiveObjectRecord>(fButton)->fontNumber);
    // The button is on the screen over the red background.
    EXPECT_EQ(kzplat::PortPixel(fPort, 310, 270), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(fPort, 306, 270), kRed);

    // Kept: a second refresh neither takes the background again nor draws the button.
    Paint(kBlue);
    RefreshThemeButtonBackgrounds(fContext);
    EXPECT_EQ(WorldOf(block), world);
    EXPECT_EQ(kzplat::PortPixel(world, 350, 270), kRed);
    EXPECT_EQ(fDraws, 1);
    EXPECT_EQ(kzplat::PortPixel(fPort, 310, 270), kBlue);

    // A redraw asked for (as the page's drawing asks): the background is taken again, and the
    // same title now only draws the button.
    SetSlot(block, kRedrawBlockRequest, 1);
    RefreshThemeButtonBackgrounds(fContext);
    ASSERT_NE(WorldOf(block), nullptr);
    EXPECT_EQ(kzplat::PortPixel(WorldOf(block), 350, 270), kBlue);
    EXPECT_EQ(Slot(block, kRedrawBlockRequest), 0u);
    EXPECT_EQ(fDraws, 2);
    EXPECT_EQ(kzplat::PortPixel(fPort, 310, 270), 0x3875D7u);
}

// A form window disposed of before its form closes (as the form stack's pop does) takes the
// default button's block and world with the button: the object lets go of its control first.
TEST_F(ThemeButtonBackgroundTest, AWindowDisposedBeforeTheCloseTakesTheButtonsBlockWithIt) {
    InstallFormExecutionShellServices();
    Paint(kRed);
    RefreshThemeButtonBackgrounds(fContext);
    Handle block = Block();
    ASSERT_NE(block, nullptr);
    GWorldPtr world = WorldOf(block);
    ASSERT_NE(world, nullptr);
    RemoveEventHandler(fCounter);
    fCounter = nullptr;
    HideAndDisposeWindow(fWindow);
    fWindow = nullptr;
    EXPECT_FALSE(kzplat::IsLiveHandle(block));
    EXPECT_FALSE(IsValidPort(reinterpret_cast<CGrafPtr>(world)));
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(fButton)->controlRef, 0u);
    fContext->SetWindow(nullptr);
    fContext->window = nullptr;
    RemoveFormExecutionShellServices();
}

TEST_F(ThemeButtonBackgroundTest, AMovedButtonGoesBackToItsKeptPositionAndTheFlagClears) {
    Paint(kRed);
    RefreshThemeButtonBackgrounds(fContext);
    Handle block = Block();
    ASSERT_NE(block, nullptr);
    // The block keeps another rectangle and says the button moved; the control is elsewhere.
    const int16_t kept[4] = {200, 100, 220, 180};
    std::memcpy(*block + kRedrawBlockRect, kept, sizeof kept);
    SetSlot(block, kRedrawBlockRectGiven, 1);
    MoveControl(fControl, 20, 30);
    RefreshThemeButtonBackgrounds(fContext);
    Rect bounds{0, 0, 0, 0};
    GetControlBounds(fControl, &bounds);
    EXPECT_TRUE(Same(bounds, Rect{200, 100, 220, 180}));
    EXPECT_EQ(Slot(block, kRedrawBlockRectGiven), 0u);
    // Its background was taken where it went.
    ASSERT_NE(WorldOf(block), nullptr);
    EXPECT_TRUE(Same(BoundsOf(WorldOf(block)), Rect{195, 95, 225, 185}));
    // Not moved any more: kept.
    const int draws = fDraws;
    RefreshThemeButtonBackgrounds(fContext);
    EXPECT_EQ(fDraws, draws);
}

TEST_F(ThemeButtonBackgroundTest, OnlyVisibleButtonsOfTheThemeLookAreRefreshed) {
    struct Case {
        const char* what;
        bool otherLook;
        bool hidden;
    };
    const Case cases[] = {
        {"a button in another look", true, false},
        {"a hidden button", false, true},
    };
    auto* record = RecordAs<ActiveObjectRecord>(fButton);
    const uint32_t theme = record->lookHandler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherLook) record->lookHandler = ToRef32(gLookManager->GetHandler(4));
        if (c.hidden) SetControlVisibility(fControl, false, false);
        RefreshThemeButtonBackgrounds(fContext);
        EXPECT_EQ(Block(), nullptr);
        EXPECT_EQ(ControlTitle(), "");
        EXPECT_EQ(fDraws, 0);
        record->lookHandler = theme;
        SetControlVisibility(fControl, true, false);
    }
    // Back in the theme look and shown, it is refreshed.
    RefreshThemeButtonBackgrounds(fContext);
    EXPECT_NE(Block(), nullptr);
    EXPECT_EQ(ControlTitle(), "OK");
}

// Drawing into another port than the button's window (an offscreen world): the kept world is
// not made again, it takes that port's pixels under the button. A block without a world gets
// none from that port: the button, drawn in its window, takes its background there.
TEST_F(ThemeButtonBackgroundTest, DrawingOffscreenFillsTheKeptWorldFromThatPort) {
    Paint(kRed);
    RefreshThemeButtonBackgrounds(fContext);
    Handle block = Block();
    ASSERT_NE(block, nullptr);
    GWorldPtr world = WorldOf(block);
    ASSERT_NE(world, nullptr);
    const Rect all{0, 0, 300, 400};
    GWorldPtr other = nullptr;
    ASSERT_EQ(NewGWorld(&other, 32, &all, nullptr, nullptr, 0), noErr);
    SetGWorld(other, nullptr);
    Paint(kBlue);
    SetSlot(block, kRedrawBlockRequest, 1);
    RefreshThemeButtonBackgrounds(fContext);
    EXPECT_EQ(WorldOf(block), world);
    EXPECT_EQ(kzplat::PortPixel(world, 350, 270), kBlue);
    // A new block drawn offscreen: the world comes from the button's window (red), not from the
    // port drawn into (blue).
    DisposeGWorld(world);
    DisposeHandle(block);
    RemoveControlProperty(fControl, kRedrawRequestCreator, kRedrawRequestTag);
    SetPort(fPort);
    Paint(kRed);
    SetGWorld(other, nullptr);
    RefreshThemeButtonBackgrounds(fContext);
    block = Block();
    ASSERT_NE(block, nullptr);
    ASSERT_NE(WorldOf(block), nullptr);
    EXPECT_EQ(kzplat::PortPixel(WorldOf(block), 306, 256), kRed);
    SetPort(fPort);
    DisposeGWorld(other);
}

// The handler paints the kept background back under the button, but not over the form's
// visible scroll bars that the block names.
TEST_F(ThemeButtonBackgroundTest, TheHandlerPaintsTheKeptBackgroundBackAroundTheScrollBars) {
    Paint(kRed);
    RefreshThemeButtonBackgrounds(fContext);
    Handle block = Block();
    ASSERT_NE(block, nullptr);
    const Rect barBounds{250, 384, 290, 400};
    fBar = NewControl(fWindow, &barBounds, reinterpret_cast<ConstStr255Param>(""), false, 0, 0, 10,
                      kControlScrollBarLiveProc, 0);
    ASSERT_NE(fBar, nullptr);
    SetSlot(block, kRedrawBlockVerticalBar, ToRef32(fBar));
    struct Case {
        const char* what;
        bool visible;
        uint32_t underBar;
    };
    const Case cases[] = {
        {"a hidden bar is painted over", false, kRed},
        {"a visible bar is left out", true, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetControlVisibility(fBar, c.visible, false);
        Paint(kBlue);
        Draw1Control(fControl);
        EXPECT_EQ(kzplat::PortPixel(fPort, 306, 257), kRed);
        EXPECT_EQ(kzplat::PortPixel(fPort, 393, 257), c.underBar);
        EXPECT_EQ(kzplat::PortPixel(fPort, 310, 270), 0x3875D7u); // the button over it
        EXPECT_EQ(kzplat::PortPixel(fPort, 300, 270), kBlue);     // outside the room
    }
    // The bar's slot is the refresh's again: the form's bars (none).
    SetSlot(block, kRedrawBlockRequest, 1);
    RefreshThemeButtonBackgrounds(fContext);
    EXPECT_EQ(Slot(block, kRedrawBlockVerticalBar), 0u);
}

// A property naming no live block of the full size (a short block, a number naming nothing) is
// never written: a new block replaces it. A world slot naming no live world (the window's
// port, a number) is replaced without disposing what it names.
TEST_F(ThemeButtonBackgroundTest, AForgedPropertyIsLeftAlone) {
    Handle shortBlock = NewHandleClear(8);
    ASSERT_NE(shortBlock, nullptr);
    for (uint32_t forged : {ToRef32(shortBlock), 0x12345678u}) {
        SCOPED_TRACE(forged);
        ASSERT_EQ(SetControlProperty(fControl, kRedrawRequestCreator, kRedrawRequestTag,
                                     sizeof forged, &forged),
                  noErr);
        RefreshThemeButtonBackgrounds(fContext);
        EXPECT_EQ(GetHandleSize(shortBlock), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ((*shortBlock)[i], 0) << i;
        Handle block = Block();
        ASSERT_NE(block, nullptr);
        EXPECT_NE(ToRef32(block), forged);
        EXPECT_EQ(GetHandleSize(block), kRedrawBlockSize);
        ASSERT_NE(WorldOf(block), nullptr);
        EXPECT_NE(GetGWorldPixMap(WorldOf(block)), nullptr);
        // What the detach does with the block, so that the next case starts without one.
        DisposeGWorld(WorldOf(block));
        DisposeHandle(block);
        RemoveControlProperty(fControl, kRedrawRequestCreator, kRedrawRequestTag);
    }
    DisposeHandle(shortBlock);
    for (uint32_t forged : {ToRef32(fPort), 0x12345678u}) {
        SCOPED_TRACE(forged);
        Handle block = NewHandleClear(kRedrawBlockSize);
        ASSERT_NE(block, nullptr);
        SetSlot(block, kRedrawBlockWorld, forged);
        const uint32_t ref = ToRef32(block);
        ASSERT_EQ(SetControlProperty(fControl, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref,
                                     &ref),
                  noErr);
        RefreshThemeButtonBackgrounds(fContext);
        EXPECT_TRUE(IsValidPort(fPort));
        EXPECT_EQ(Block(), block);
        EXPECT_NE(Slot(block, kRedrawBlockWorld), forged);
        ASSERT_NE(WorldOf(block), nullptr);
        EXPECT_NE(GetGWorldPixMap(WorldOf(block)), nullptr);
        DisposeGWorld(WorldOf(block));
        DisposeHandle(block);
        RemoveControlProperty(fControl, kRedrawRequestCreator, kRedrawRequestTag);
    }
}

// The page's drawing refreshes the button over the background it drew: the block's world
// holds the form's background, and a second drawing takes it again (the page asked for a
// redraw).
TEST_F(ThemeButtonBackgroundTest, ThePagesDrawingKeepsTheFormsBackgroundUnderTheButton) {
    Paint(kRed);
    fContext->Draw(nullptr);
    Handle block = Block();
    ASSERT_NE(block, nullptr);
    GWorldPtr world = WorldOf(block);
    ASSERT_NE(world, nullptr);
    const uint32_t background = kzplat::PortPixel(fPort, 300, 150);
    EXPECT_NE(background, kRed);
    EXPECT_EQ(kzplat::PortPixel(world, 306, 256), background);
    EXPECT_EQ(kzplat::PortPixel(world, 350, 270), background);
    EXPECT_EQ(ControlTitle(), "OK");
    EXPECT_EQ(kzplat::PortPixel(fPort, 310, 270), 0x3875D7u);
    const int draws = fDraws;
    fContext->Draw(nullptr);
    EXPECT_EQ(fDraws, draws + 1);
    EXPECT_EQ(kzplat::PortPixel(WorldOf(block), 350, 270), background);
    EXPECT_EQ(Slot(block, kRedrawBlockRequest), 0u);
}

} // namespace
} // namespace kztest
