// Application windows: making them by layer kind and type code, the failure that registers
// nothing, the tool bar's moves and zoom offsets, proxy icons, the kind handlers, palette groups,
// grow and zoom limits.
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>
#include <kzmac/Icons.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"

namespace {

const unsigned char kTitle[] = "\x05"
                               "Title";

// The built-in dialogs as the kind handlers see them: every message they are sent, and the
// windows that count as built-in dialogs.
class RecordingDialogs : public IShellDialogs {
public:
    std::vector<std::pair<WindowRef, int16_t>> messages;
    std::vector<WindowRef> dialogs;
    bool driving = false;
    bool IsBuiltInDialogWindow(WindowRef window) override {
        return std::find(dialogs.begin(), dialogs.end(), window) != dialogs.end();
    }
    int32_t DispatchDialogMessage(WindowRef window, int16_t message, EventRecord*) override {
        messages.emplace_back(window, message);
        return 1;
    }
    bool IsDrivingBuiltInDialog() override { return driving; }
};

class RecordingForms : public IShellFormExecution {
public:
    std::vector<WindowRef> refreshed;
    std::vector<WindowRef> formClicks;
    void RefreshDialogForm(WindowRef window) override { refreshed.push_back(window); }
    void HandleFormWindowEvent(WindowRef window, const EventRecord&) override {
        formClicks.push_back(window);
    }
};

class AppWindowsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ShellTest::SetUp();
        InitWindowKindRegistry();
        SetShellDialogs(&dialogs);
        SetShellFormExecution(&forms);
    }
    void TearDown() override {
        SetShellDialogs(nullptr);
        SetShellFormExecution(nullptr);
        if (gToolBar) {
            gToolBar->CloseWindow();
            delete gToolBar;
            gToolBar = nullptr;
        }
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        ShellTest::TearDown();
        ::unsetenv("KZ_APP_RSRC");
    }
    WindowRef Make(int16_t typeCode, int32_t layer = 0, WindowRef parent = nullptr,
                   bool closeBox = false, Rect r = Rect{100, 100, 200, 300},
                   bool constrain = false) {
        return CreateAppWindow(&r, constrain, kTitle, true, typeCode, layer, parent,
                               kFirstWindowOfClass, closeBox, 0);
    }
    // The least tool bar: a 30-pixel tool bar window below the menu bar.
    void ShowTestToolBar() {
        gToolBar = new ToolBarKz();
        WindowRef window = nullptr;
        const Rect r{22, 0, 52, 1024};
        ASSERT_EQ(CreateNewWindow(kToolbarWindowClass, 0, &r, &window), noErr);
        ShowWindow(window);
        gToolBar->AdoptWindow(window, 2);
        ASSERT_EQ(gToolBar->GetHeight(-1), 30);
    }
    RecordingDialogs dialogs;
    RecordingForms forms;
};

// The failure first: a window the system cannot make is answered as none and nothing is
// registered, whichever allocation fails.
TEST_F(AppWindowsTest, AFailedSystemWindowAnswersNoneAndRegistersNothing) {
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        const int16_t before = GetWindowTableCount();
        kzplat::FailStep(kzplat::StepKind::Allocation, n);
        WindowRef w = Make(8);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        if (!w) {
            EXPECT_EQ(GetWindowTableCount(), before);
            EXPECT_EQ(FrontWindow(), nullptr);
            continue;
        }
        EXPECT_TRUE(IsValidWindowPtr(w));
        HideAndDisposeWindow(w);
        PurgeDeadWindows();
        if (n > 200) break;
        // Past the last allocation the window is made whole.
        if (kzplat::StepsCounted(kzplat::StepKind::Allocation) < n) break;
    }
    // The system refuses the window itself (its first allocation is the window's record): none
    // is answered, nothing is registered, and none of the later steps runs, so the armed proxy
    // icon waits for the next window and a layer-6 window makes no group of its own.
    const int16_t before = GetWindowTableCount();
    SetNextWindowProxyIcon(205);
    for (const int32_t layer : {0, 6}) {
        SCOPED_TRACE(layer);
        kzplat::FailStep(kzplat::StepKind::Allocation, 1);
        EXPECT_EQ(Make(8, layer), nullptr);
        EXPECT_EQ(kzplat::StepsCounted(kzplat::StepKind::Allocation), 1);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        EXPECT_EQ(GetWindowTableCount(), before);
        EXPECT_EQ(FrontWindow(), nullptr);
    }
    EXPECT_EQ(GetNextWindowProxyIcon(), 205);
    EXPECT_EQ(GetAppWindowGroup(), nullptr);
    SetNextWindowProxyIcon(0);
    // No rectangle.
    EXPECT_EQ(
        CreateAppWindow(nullptr, false, kTitle, true, 8, 0, nullptr, kFirstWindowOfClass, false, 0),
        nullptr);
    EXPECT_EQ(GetWindowTableCount(), 0);
}

TEST_F(AppWindowsTest, TypeCodesGiveLayerKinds) {
    struct Case {
        int16_t typeCode;
        int32_t layer;
    } const cases[] = {{1, 4},   {5, 4},    {255, 8}, {720, 3}, {1999, 3},
                       {736, 1}, {1983, 1}, {-3, 1},  {8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeCode);
        WindowRef w = Make(c.typeCode);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetWindowTypeCode(w), c.layer);
        HideAndDisposeWindow(w);
    }
}

TEST_F(AppWindowsTest, LayerKindsAndTypeCodesGiveClassesAndAttributes) {
    WindowRef parent = Make(8, 1);
    constexpr WindowAttributes live = kWindowLiveResizeAttribute;
    constexpr WindowAttributes none = 0xFFFFFFFF; // a classic window: not looked at
    struct Case {
        const char* name;
        int16_t typeCode;
        int32_t layer;
        bool withParent;
        bool closeBox;
        WindowClass windowClass;
        WindowAttributes attributes;
        int16_t variant;
    } const cases[] = {
        {"floating 1990", 1990, 3, false, false, kFloatingWindowClass,
         live | kWindowResizableAttribute | kWindowFullZoomAttribute, 6},
        {"floating 1994", 1994, 3, false, false, kFloatingWindowClass,
         live | kWindowResizableAttribute | kWindowSideTitlebarAttribute, 10},
        {"floating 724", 724, 3, false, true, kFloatingWindowClass,
         live | kWindowResizableAttribute | kWindowCloseBoxAttribute, 2},
        {"classic 1990 as a document", 1990, 1, false, false, kFloatingWindowClass, none, 6},
        {"document 8", 8, 1, false, true, kDocumentWindowClass,
         live | kWindowCollapseBoxAttribute | kWindowResizableAttribute | kWindowFullZoomAttribute |
             kWindowCloseBoxAttribute,
         6},
        {"document 4", 4, 1, false, false, kDocumentWindowClass, live | kWindowCollapseBoxAttribute,
         0},
        {"sheet", 0, 4, true, true, kSheetWindowClass, live | kWindowResizableAttribute, 2},
        {"sheet alert", 5, 4, true, true, kSheetAlertWindowClass, live, 0},
        {"movable modal", 0, 4, false, false, kMovableModalWindowClass,
         live | kWindowResizableAttribute, 2},
        {"modal", 1, 4, false, true, kModalWindowClass, live, 0},
        {"movable alert", 9, 4, false, true, kMovableAlertWindowClass, live, 0},
        {"tool bar", 0, 2, false, false, kToolbarWindowClass, live, 0},
        {"help class", 0, 8, false, true, kHelpWindowClass, live, 0},
        {"help class with a close box", 0, 7, false, true, kHelpWindowClass,
         live | kWindowCloseBoxAttribute, 0},
        {"other layer", 0, 12, false, false, kDocumentWindowClass, live, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRef w = Make(c.typeCode, c.layer, c.withParent ? parent : nullptr, c.closeBox);
        ASSERT_NE(w, nullptr);
        WindowClass windowClass = 0;
        GetWindowClass(w, &windowClass);
        EXPECT_EQ(windowClass, c.windowClass);
        WindowAttributes attributes = 0;
        GetWindowAttributes(w, &attributes);
        if (c.attributes != none) {
            EXPECT_EQ(attributes, c.attributes);
        }
        EXPECT_EQ(GetWVariant(w), c.variant);
        if (c.withParent) {
            EXPECT_EQ(GetWindowTypeCode(w), GetWindowTypeCode(parent));
            float alpha = 0;
            GetWindowAlpha(w, &alpha);
            EXPECT_FLOAT_EQ(alpha, 0.95f);
            EXPECT_EQ(GetWindowThemeBackground(w), kThemeBrushSheetBackgroundTransparent);
        }
        HideAndDisposeWindow(w);
    }
    // The classic 1990 is the floating definition's variant 6 (1062), in the document group.
    WindowRef classic = Make(1990, 1);
    EXPECT_EQ(GetWindowGroup(classic), GetWindowGroupOfClass(kDocumentWindowClass));
    // Classic floating 2 and 3 get no activation scope.
    WindowRef floating = Make(2, 3);
    WindowActivationScope scope = 9;
    GetWindowActivationScope(floating, &scope);
    EXPECT_EQ(scope, kWindowActivationScopeNone);
    EXPECT_EQ(GetWindowGroup(floating), GetWindowGroupOfClass(kFloatingWindowClass));
    // Layer kind 6: the application's own group, made once, right in front of the documents.
    EXPECT_EQ(GetAppWindowGroup(), nullptr);
    WindowRef own1 = Make(0, 6);
    void* group = GetAppWindowGroup();
    ASSERT_NE(group, nullptr);
    WindowRef own2 = Make(0, 6);
    EXPECT_EQ(GetAppWindowGroup(), group);
    EXPECT_EQ(GetWindowGroup(own1), group);
    EXPECT_EQ(GetWindowGroup(own2), group);
    SelectWindow(parent);
    EXPECT_NE(FrontWindow(), parent); // the own group lies in front of the documents
    // Layers 5 and 9: classic windows in the help and utility groups.
    WindowRef help = Make(0, 5);
    EXPECT_EQ(GetWindowGroup(help), GetWindowGroupOfClass(kHelpWindowClass));
    WindowRef utility = Make(0, 9);
    EXPECT_EQ(GetWindowGroup(utility), GetWindowGroupOfClass(kUtilityWindowClass));
    for (WindowRef w : {utility, help, own2, own1, floating, classic, parent})
        HideAndDisposeWindow(w);
}

TEST_F(AppWindowsTest, WithTheToolBarAConstrainedWindowMovesDownAndZoomsBelowIt) {
    // Without the tool bar: constrained below the menu bar (content 22 + 23).
    WindowRef plain = Make(8, 1, nullptr, false, Rect{40, 100, 200, 300}, true);
    Rect content{};
    GetWindowBounds(plain, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 45);
    Rect standard{};
    GetWindowStandardState(plain, &standard);
    EXPECT_EQ(standard.top, 45);
    HideAndDisposeWindow(plain);
    EXPECT_EQ(ToolBarKz().GetHeight(-1), 0); // the switch is off: no tool bar

    ShowTestToolBar();
    WindowRef w = Make(8, 1, nullptr, false, Rect{40, 100, 200, 300}, true);
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 75);
    GetWindowStandardState(w, &standard);
    EXPECT_EQ(standard.top, 75);
    // A window below the tool bar stays; one without zoom keeps the standard state of the screen.
    WindowRef low = Make(4, 1, nullptr, false, Rect{200, 100, 300, 300}, true);
    GetWindowBounds(low, kWindowContentRgn, &content);
    EXPECT_EQ(content.top, 200);
    GetWindowStandardState(low, &standard);
    EXPECT_EQ(standard.top, 45);
    HideAndDisposeWindow(low);
    HideAndDisposeWindow(w);
}

TEST_F(AppWindowsTest, TheArmedProxyIconIsAppliedOnceAndReset) {
    SetNextWindowProxyIcon(205);
    WindowRef first = Make(8);
    EXPECT_EQ(GetNextWindowProxyIcon(), 0);
    IconRef icon = nullptr;
    ASSERT_EQ(GetWindowProxyIcon(first, &icon), noErr);
    IconRef registered = nullptr;
    EXPECT_EQ(GetIconRef(0, kProxyIconCreator, 205, &registered), noErr);
    EXPECT_EQ(icon, registered);
    ReleaseIconRef(icon);
    ReleaseIconRef(registered);
    WindowRef second = Make(8);
    EXPECT_EQ(GetWindowProxyIcon(second, &icon), noSuchIconErr);
    // Numbers outside 200 to 215 are dropped as well.
    SetNextWindowProxyIcon(216);
    WindowRef third = Make(8);
    EXPECT_EQ(GetWindowProxyIcon(third, &icon), noSuchIconErr);
    EXPECT_EQ(GetNextWindowProxyIcon(), 0);
    // All 16 were registered on the first window.
    for (OSType id = 200; id <= 215; ++id) {
        EXPECT_EQ(GetIconRef(0, kProxyIconCreator, id, &icon), noErr) << id;
        ReleaseIconRef(icon);
    }
    for (WindowRef w : {third, second, first})
        HideAndDisposeWindow(w);
}

TEST_F(AppWindowsTest, KindWindowsUpdateThroughTheirOwnHandlers) {
    ShowTestToolBar();
    WindowRef toolBar = gToolBar->GetWindow();
    WindowRef d1 = Make(8);
    WindowRef d2 = Make(8);
    WindowRef stranger = Make(8);
    WindowRef user = Make(8);
    SetWindowKindCode(toolBar, kToolBarKindCode);
    SetWindowKindCode(d1, kDialogKindCode);
    SetWindowKindCode(d2, kDialogKindCode);
    SetWindowKindCode(stranger, 0x5A5A5A5A); // 'ZZZZ': not registered
    SetWindowKindCode(user, kUserKindCode);  // registered without a handler
    WindowRecord record{};
    ASSERT_TRUE(GetWindowRecordCopy(d1, &record));
    EXPECT_EQ(record.kindIndex, 1);
    EXPECT_EQ(record.updateHandler, KindWindowUpdateHandler);
    kzplat::RecordPort(GetWindowPort(toolBar), true);
    for (WindowRef w : {d1, toolBar, d2, stranger, user}) {
        ASSERT_TRUE(GetWindowRecordCopy(w, &record));
        record.updateHandler(w, record.updateData);
    }
    EXPECT_EQ(dialogs.messages, (std::vector<std::pair<WindowRef, int16_t>>{
                                    {d1, kKindMessageUpdate}, {d2, kKindMessageUpdate}}));
    const std::vector<std::string> log = kzplat::PortLog(GetWindowPort(toolBar));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("EraseRect 0,0,1024,30", 0), 0u) << log[0];
    int32_t result = 7;
    EXPECT_FALSE(SendToWindowKindHandler(kKindMessageEvent, nullptr, stranger, nullptr, &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(SendToWindowKindHandler(kKindMessageEvent, nullptr, user, nullptr, &result));
    EXPECT_TRUE(SendToWindowKindHandler(3, nullptr, d1, nullptr, &result));
    EXPECT_EQ(result, 1);
    // Size changes: a built-in dialog refreshes its form, the other kinds hear 18.
    dialogs.messages.clear();
    dialogs.dialogs = {d2};
    KindWindowResizeHandler(d2, d2);
    KindWindowResizeHandler(d1, d1);
    EXPECT_EQ(forms.refreshed, (std::vector<WindowRef>{d2}));
    EXPECT_TRUE(dialogs.messages.empty()); // 18 is not the dispatcher's
    EventRecord click{};
    click.what = mouseDown;
    KindWindowResizeWithEvent(&click, d1);
    EXPECT_EQ(dialogs.messages, (std::vector<std::pair<WindowRef, int16_t>>{{d1, 1}}));
    // A selecting click reaches the kind handler, then the form window, unless a built-in
    // dialog is being driven.
    ForwardSelectingClick(d2, click);
    EXPECT_EQ(forms.formClicks, (std::vector<WindowRef>{d2}));
    dialogs.driving = true;
    ForwardSelectingClick(d2, click);
    EXPECT_EQ(forms.formClicks.size(), 1u);
    ForwardSelectingClick(Make(8), click); // no kind, no object: nothing
    EXPECT_EQ(forms.formClicks.size(), 1u);
}

TEST_F(AppWindowsTest, PaletteGroupsFollowTheirKindsFrontWindow) {
    WindowRef other = Make(8);
    WindowRef owner = Make(8);
    SetWindowKindCode(owner, kToolBarKindCode);
    WindowRef palette = Make(1990, 3);
    SetWindowKindAndGroup(palette, kUserKindCode, static_cast<int32_t>(kToolBarKindCode));
    SelectWindow(owner);
    SwitchPalettesForFrontWindow(true);
    EXPECT_TRUE(IsWindowVisible(palette));
    SelectWindow(other);
    SwitchPalettesForFrontWindow(false);
    EXPECT_FALSE(IsWindowVisible(palette));
    WindowRecord record{};
    GetWindowRecordCopy(palette, &record);
    EXPECT_EQ(record.hiddenByPaletteSwitch, 1);
    SelectWindow(owner);
    SwitchPalettesForFrontWindow(false);
    EXPECT_TRUE(IsWindowVisible(palette));
    gApplicationInBackground = true;
    SwitchPalettesForFrontWindow(false);
    EXPECT_FALSE(IsWindowVisible(palette));
    gApplicationInBackground = false;
    SwitchPalettesForFrontWindow(false);
    EXPECT_TRUE(IsWindowVisible(palette));
    // Reassigned to another group, the palette goes; restored, it comes back.
    ReassignPaletteGroup(static_cast<int32_t>(kToolBarKindCode), 1, false);
    SwitchPalettesForFrontWindow(false);
    EXPECT_FALSE(IsWindowVisible(palette));
    ReassignPaletteGroup(static_cast<int32_t>(kToolBarKindCode), 0, true);
    SwitchPalettesForFrontWindow(false);
    EXPECT_TRUE(IsWindowVisible(palette));
}

EventRecord Mouse(EventKind what, uint32_t when, Point where) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.where = where;
    return e;
}

// A click at `from` with its release at `to`; answers the click.
EventRecord Drag(Point from, Point to) {
    const uint32_t now = TickCount();
    kzplat::PostEvent(Mouse(mouseDown, now + 1, from));
    kzplat::PostEvent(Mouse(mouseUp, now + 5, to));
    kzplat::AdvanceTicks(1);
    EventRecord down{};
    EXPECT_TRUE(GetNextEvent(mDownMask, &down));
    return down;
}

TEST_F(AppWindowsTest, GrowAndIdealZoomClamp) {
    WindowRef w = Make(8, 1, nullptr, false, Rect{100, 100, 200, 300});
    const Point corner{195, 295};
    struct Case {
        Point to;
        int16_t minW, maxW, minH, maxH;
        bool changed;
        int16_t width, height;
    } const cases[] = {
        {{215, 325}, 100, 400, 50, 300, true, 230, 120},
        {{500, 900}, 100, 400, 50, 300, true, 400, 300},
        {{0, 0}, 150, 400, 90, 300, true, 150, 90},
    };
    for (const Case& c : cases) {
        const EventRecord click = Drag(corner, c.to);
        Rect content{};
        GetWindowBounds(w, kWindowContentRgn, &content);
        const Point here{static_cast<int16_t>(content.bottom - 5),
                         static_cast<int16_t>(content.right - 5)};
        EventRecord at = click;
        at.where = here;
        EXPECT_EQ(GrowWindowWithinLimits(at, c.minW, c.maxW, c.minH, c.maxH), c.changed);
        GetWindowBounds(w, kWindowContentRgn, &content);
        EXPECT_EQ(content.right - content.left, c.width);
        EXPECT_EQ(content.bottom - content.top, c.height);
    }
    // Both ranges fixed at the current size: nothing is tracked.
    Rect content{};
    GetWindowBounds(w, kWindowContentRgn, &content);
    EventRecord fixed{};
    fixed.what = mouseDown;
    fixed.where =
        Point{static_cast<int16_t>(content.top + 5), static_cast<int16_t>(content.left + 5)};
    EXPECT_FALSE(GrowWindowWithinLimits(fixed, 150, 150, 90, 90));
    // The minimum of GrowWindowWithMinimum holds.
    const EventRecord click = Drag(
        Point{static_cast<int16_t>(content.bottom - 5), static_cast<int16_t>(content.right - 5)},
        Point{0, 0});
    EXPECT_TRUE(GrowWindowWithMinimum(click, Rect{0, 0, 70, 100}));
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 100);
    EXPECT_EQ(content.bottom - content.top, 70);
    // The ideal zoom: the screen less the structure, limited by the maxima; twice restores.
    const Rect user = content;
    ZoomAppWindow(w, inZoomOut, 0, 0);
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 1022);
    EXPECT_EQ(content.bottom - content.top, 768 - 22 - 24);
    ZoomAppWindow(w, inZoomIn, 0, 0);
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_TRUE(EqualRect(&content, &user));
    ZoomWindowToIdealSize(w, inZoomOut, 300, 200);
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 300);
    EXPECT_EQ(content.bottom - content.top, 200);
    // With the tool bar, the ideal height loses its height.
    ZoomWindowToIdealSize(w, inZoomIn, 0, 0);
    ShowTestToolBar();
    ZoomWindowToIdealSize(w, inZoomOut, 0, 0);
    GetWindowBounds(w, kWindowContentRgn, &content);
    EXPECT_EQ(content.bottom - content.top, 768 - 22 - 24 - 30);
    HideAndDisposeWindow(w);
}

TEST_F(AppWindowsTest, TitlesAndTheMarkerControl) {
    WindowRef w = Make(8);
    const unsigned char mac[] = "\x04"
                                "Caf\x8E";
    SetAppWindowTitle(w, mac);
    Str255 title;
    GetWTitle(w, title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Caf\x8E");
    const Rect r{0, 0, 20, 80};
    const unsigned char marker[] = "\x03\xC5\xB9\xBE";
    const unsigned char other[] = "\x03\xC5\xB9\xBF";
    ControlRef yes = NewControl(w, &r, marker, true, 0, 0, 1, kControlPushButtonProc, 0);
    ControlRef no = NewControl(w, &r, other, true, 0, 0, 1, kControlPushButtonProc, 0);
    EXPECT_TRUE(IsMarkerControl(yes));
    EXPECT_FALSE(IsMarkerControl(no));
    EXPECT_FALSE(IsMarkerControl(nullptr));
    // Every window has its root control.
    ControlRef root = nullptr;
    EXPECT_EQ(GetRootControl(w, &root), noErr);
    HideAndDisposeWindow(w);
}

// A plug-in that answers the size query as told and records the events it hears.
class SizingPlugin : public IShellPluginHost {
public:
    void CallPluginAreaEvent(Handle, EventRecord* event, int16_t) override {
        heard.push_back(event->what);
        if (event->what == kPluginEventSizeQuery) {
            event->message = message;
            event->modifiers = modifiers;
        }
    }
    uint32_t message = 0;
    uint16_t modifiers = 0;
    std::vector<uint16_t> heard;
};

// A point in the window's zoom box (global), found through the part table.
Point ZoomBoxPoint(WindowRef w) {
    Rect structure{};
    GetWindowBounds(w, kWindowStructureRgn, &structure);
    for (int16_t v = structure.top; v < structure.top + 22; ++v)
        for (int16_t h = structure.left; h < structure.right; ++h) {
            WindowRef found = nullptr;
            const Point p{v, h};
            if (FindWindow(p, &found) == inZoomOut && found == w) return p;
        }
    ADD_FAILURE() << "no zoom box";
    return Point{0, 0};
}

// The release of a drag nobody tracked goes (it is posted for a later tick).
void DiscardDrag() {
    kzplat::AdvanceTicks(10);
    FlushEvents(everyEvent, 0);
}

// An external window's grow and zoom ask its plug-in first: its answer is the smallest size,
// no answer means 100 × 70, and message -1 with modifiers 121 leaves both inert.
TEST_F(AppWindowsTest, TheSizeQueryOfAnExternalWindowLimitsOrRefusesGrowAndZoom) {
    SizingPlugin plugin;
    SetShellPluginHost(&plugin);
    struct Case {
        const char* name;
        uint32_t message;
        uint16_t modifiers;
        bool resizes;
        int16_t width, height; // after growing towards the top-left corner of the screen
    } const cases[] = {
        {"no answer", 0, 0, true, 100, 70},
        {"an answered minimum", 150u | (90u << 16), kPluginAnswerSize, true, 150, 90},
        {"-1 without 121 is no refusal", kPluginRefuseResize, 0, true, 100, 70},
        {"a refusal", kPluginRefuseResize, kPluginAnswerSize, false, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRef w = Make(8, 1, nullptr, false, Rect{100, 100, 200, 300});
        ASSERT_EQ(AddPluginWindowEntry(w, nullptr), 1);
        plugin.message = c.message;
        plugin.modifiers = c.modifiers;
        const std::vector<uint16_t> told =
            c.resizes ? std::vector<uint16_t>{kPluginEventSizeQuery, kPluginEventResizing,
                                              kPluginEventResized}
                      : std::vector<uint16_t>{kPluginEventSizeQuery};
        // Grow from the grow box towards the screen's corner.
        plugin.heard.clear();
        EXPECT_EQ(GrowPluginWindow(w, Drag(Point{195, 295}, Point{0, 0})), c.resizes);
        Rect content{};
        GetWindowBounds(w, kWindowContentRgn, &content);
        EXPECT_EQ(content.right - content.left, c.width);
        EXPECT_EQ(content.bottom - content.top, c.height);
        EXPECT_EQ(plugin.heard, told);
        DiscardDrag(); // a refused grow leaves its release unread
        // Without an event (the system resized the window) the plug-in only hears the change.
        plugin.heard.clear();
        PluginWindowResizeHandler(nullptr, w);
        EXPECT_EQ(plugin.heard, (std::vector<uint16_t>{kPluginEventResizing, kPluginEventResized}));
        // Zoom: the ideal size, or nothing at all.
        const Rect before = content;
        const Point box = ZoomBoxPoint(w);
        plugin.heard.clear();
        EXPECT_EQ(ZoomPluginWindow(w, Drag(box, box), inZoomOut), c.resizes);
        DiscardDrag();
        GetWindowBounds(w, kWindowContentRgn, &content);
        if (c.resizes) {
            EXPECT_EQ(content.right - content.left, 1022);
            EXPECT_EQ(content.bottom - content.top, 768 - 22 - 24);
        } else {
            EXPECT_TRUE(EqualRect(&content, &before));
        }
        EXPECT_EQ(plugin.heard, told);
        // A window that is not external is not asked.
        plugin.heard.clear();
        WindowRef plain = Make(8, 1, nullptr, false, Rect{300, 400, 400, 600});
        EXPECT_FALSE(GrowPluginWindow(plain, Drag(Point{395, 595}, Point{0, 0})));
        DiscardDrag();
        EXPECT_TRUE(plugin.heard.empty());
        HideAndDisposeWindow(plain);
        DisposePluginWindowTable();
        HideAndDisposeWindow(w);
        PurgeDeadWindows();
    }
    SetShellPluginHost(nullptr);
}

// A method names an external window by the area-data reference its plug-in knows: the first
// entry holding it answers, an unknown reference none.
TEST_F(AppWindowsTest, AnExternalWindowIsFoundByItsAreaDataReference) {
    WindowRef first = Make(8, 1, nullptr, false, Rect{100, 100, 200, 300});
    WindowRef second = Make(8, 1, nullptr, false, Rect{300, 100, 400, 300});
    ASSERT_EQ(AddPluginWindowEntry(first, nullptr), 1);
    ASSERT_EQ(AddPluginWindowEntry(second, nullptr), 2);
    GetPluginWindowEntry(1)->areaData = 0x12345678;
    GetPluginWindowEntry(2)->areaData = 77;
    EXPECT_EQ(FindPluginWindowByData(77), 2);
    EXPECT_EQ(FindPluginWindowByData(0x12345678), 1);
    EXPECT_EQ(FindPluginWindowByData(78), 0);
    GetPluginWindowEntry(1)->areaData = 77; // the first of equal references
    EXPECT_EQ(FindPluginWindowByData(77), 1);
    DisposePluginWindowTable();
    EXPECT_EQ(FindPluginWindowByData(77), 0);
    HideAndDisposeWindow(second);
    HideAndDisposeWindow(first);
    PurgeDeadWindows();
}

// A control drawn at once lands in its own window while that window's port is current, else in
// the current port; a hidden control draws nowhere.
TEST_F(AppWindowsTest, DrawControlNowDrawsInItsWindowOrTheCurrentPort) {
    WindowRef w = Make(8, 1, nullptr, false, Rect{100, 100, 200, 300});
    WindowRef other = Make(8, 1, nullptr, false, Rect{300, 400, 400, 600});
    const Rect r{10, 20, 30, 100};
    ControlRef control = NewControl(w, &r, kTitle, true, 0, 0, 1, kControlPushButtonProc, 0);
    ASSERT_NE(control, nullptr);
    auto framed = [](WindowRef window) {
        return kzplat::PortPixel(GetWindowPort(window), 20, 10) == 0x000000u;
    };
    struct Case {
        const char* name;
        bool visible;
        WindowRef current;
        bool inOwn, inOther;
    } const cases[] = {
        {"hidden", false, w, false, false},
        {"its own window current", true, w, true, false},
        {"another port current", true, other, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (WindowRef window : {w, other}) {
            SetPort(GetWindowPort(window));
            Rect all{};
            GetWindowPortBounds(window, &all);
            EraseRect(&all);
        }
        ASSERT_EQ(SetControlVisibility(control, c.visible, false), noErr);
        SetPort(GetWindowPort(c.current));
        DrawControlNow(control);
        EXPECT_EQ(framed(w), c.inOwn);
        EXPECT_EQ(framed(other), c.inOther);
        GrafPtr port = nullptr;
        GetPort(&port);
        EXPECT_EQ(port, GetWindowPort(c.current)); // the current port stays
    }
    DrawControlNow(nullptr); // nothing, no crash
    HideAndDisposeWindow(other);
    HideAndDisposeWindow(w);
}

// Growing and zooming invalidate the whole port, not only what the new size uncovered.
TEST_F(AppWindowsTest, AResizedWindowsWholeContentIsUpdated) {
    WindowRef w = Make(8, 1, nullptr, false, Rect{100, 100, 200, 300});
    auto updateHolds = [w](int16_t h, int16_t v) {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, rgn);
        Rect content{};
        GetWindowBounds(w, kWindowContentRgn, &content);
        const bool holds = PtInRgn(
            Point{static_cast<int16_t>(content.top + v), static_cast<int16_t>(content.left + h)},
            rgn);
        DisposeRgn(rgn);
        return holds;
    };
    auto clearUpdate = [w] {
        BeginUpdate(w);
        EndUpdate(w);
    };
    struct Case {
        const char* name;
        std::function<void()> resize;
    } const cases[] = {
        {"grow with a minimum",
         [] {
             GrowWindowWithMinimum(Drag(Point{195, 295}, Point{215, 325}), Rect{0, 0, 70, 100});
         }},
        {"grow within limits",
         [] {
             GrowWindowWithinLimits(Drag(Point{215, 325}, Point{235, 345}), 100, 400, 50, 300);
         }},
        {"zoom", [w] { ZoomAppWindow(w, inZoomOut, 0, 0); }},
        {"unzoom", [w] { ZoomAppWindow(w, inZoomIn, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearUpdate();
        ASSERT_FALSE(updateHolds(5, 5));
        c.resize();
        Rect port{};
        GetWindowPortBounds(w, &port);
        EXPECT_TRUE(updateHolds(5, 5));
        EXPECT_TRUE(updateHolds(static_cast<int16_t>(port.right / 2),
                                static_cast<int16_t>(port.bottom / 2)));
        EXPECT_TRUE(updateHolds(static_cast<int16_t>(port.right - 1),
                                static_cast<int16_t>(port.bottom - 1)));
    }
    HideAndDisposeWindow(w);
}

} // namespace

// A tool bar button's event carries its choice: the menu bar is not tracked for it. Any other
// mouse-down takes the menu bar's selection at its point.
TEST(ToolBarChoiceTest, AToolEventAnswersItsChoiceWithoutTrackingTheMenuBar) {
    EventRecord tool{};
    tool.what = mouseDown;
    tool.message = kToolBarChoiceMessage;
    tool.when = (8000u << 16) | 3u;
    EXPECT_EQ(int32_t((8000u << 16) | 3u), MenuSelectWithToolBar(&tool));
    EXPECT_TRUE(kzplat::MenuRuns().empty());
    MenuRef menu = NewMenu(8001, reinterpret_cast<ConstStr255Param>("\x04"
                                                                    "Tool"));
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x07"
                                                        "One;Two"));
    InsertMenu(menu, 0);
    kzplat::PopUpChoice choice;
    choice.menu = 8001;
    choice.item = 2;
    kzplat::ScriptPopUp(choice);
    EventRecord click{};
    click.what = mouseDown;
    click.where = Point{5, 30};
    EXPECT_EQ(int32_t((8001u << 16) | 2u), MenuSelectWithToolBar(&click));
    EXPECT_EQ(1u, kzplat::MenuRuns().size());
    EXPECT_EQ(0, MenuSelectWithToolBar(nullptr));
    ClearMenuBar();
    DisposeMenu(menu);
}
