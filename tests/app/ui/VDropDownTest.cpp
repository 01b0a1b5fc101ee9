// Drop-down lists on scripted events and the virtual clock: where the pop-up opens, the keys and
// the type-ahead search of its list, picking a row by pressing the arrow and releasing on the
// row, clicks outside, the wheel, the drawing variants, an empty source, and a window with a
// scroller, both bars and an open drop-down drawn on the screen.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FrameTestSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/system/VSystem.h"
#include "ui/VCommand.h"
#include "ui/VDropDown.h"
#include "ui/VDropWindow.h"
#include "ui/VKeySwitch.h"
#include "ui/VTextDropDownList.h"
#include "ui/VViewScroller.h"

namespace {

using kzframes::FrameTest;
using kzframes::TestRoot;

constexpr int32_t kPickId = 2001;
constexpr uint32_t kMouseMoved = static_cast<uint32_t>(0xFA) << 24;
// Virtual key codes of the keys the list acts on.
constexpr uint8_t kVirtualHome = 115;
constexpr uint8_t kVirtualUp = 126;
constexpr uint8_t kVirtualDown = 125;
constexpr uint8_t kVirtualTab = 48;
constexpr uint8_t kVirtualReturn = 36;
constexpr uint8_t kVirtualEscape = 53;
constexpr int16_t kKeyEscape = 153;
// The control: 150 x 20 at (20, 30) in its window.
constexpr int32_t kControlLeft = 20;
constexpr int32_t kControlTop = 30;
constexpr int32_t kControlWidth = 150;
constexpr int32_t kControlHeight = 20;

VStr<255> Str(const char* text) {
    VStr<255> s;
    s.FromMacCString(text);
    return s;
}

std::unique_ptr<VArrayString> Items(const std::vector<std::string>& texts) {
    auto items = std::make_unique<VArrayString>(0);
    for (const std::string& t : texts) {
        VStr<255> s = Str(t.c_str());
        items->AppendString(&s, false);
    }
    items->SetCurrentElement(0);
    return items;
}

void Post(EventKind what, int32_t h, int32_t v, uint32_t when, uint32_t message = 0,
          EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = what;
    e.message = what == osEvt ? kMouseMoved : message;
    e.when = when;
    e.where = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    e.modifiers = modifiers;
    kzplat::PostEvent(e);
}

void PostKey(uint8_t virtualKey, char c, uint32_t when, EventModifiers modifiers = 0) {
    Post(keyDown, 0, 0, when, static_cast<uint32_t>(virtualKey) << 8 | static_cast<uint8_t>(c),
         modifiers);
}

// A window whose owner answers the drop-down's command.
class CommandRoot : public TestRoot {
public:
    explicit CommandRoot(const Rect& content) : TestRoot(content) {}
    VCommand* FindCommand(int32_t id) override {
        return fCommand && fCommand->GetId() == id ? fCommand : nullptr;
    }
    VCommand* fCommand = nullptr;
};

// A scroller that logs the vertical scroll messages it receives.
class LoggingScroller : public VViewScroller {
public:
    explicit LoggingScroller(VView* parent) : VViewScroller(parent, true, false, false) {}
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        if (message == kMsgScrollVertical) fScrolls.push_back(MessageValue(param));
        return VViewScroller::SendMessage(sender, message, param);
    }
    std::vector<intptr_t> fScrolls;
};

// What the drop-down saw of one key inside its loop.
struct SeenKey {
    int16_t code;
    int16_t answer;
    std::string searchText;
    int32_t current;
    bool open;
};

// A drop-down over a string array: its list fills the pop-up, the keys go to the list, Escape
// cancels; the test can act inside the loop at each key.
class TestDropDown : public VDropDown {
public:
    TestDropDown(VView* parent, VArrayString* items) : VDropDown(parent, kPickId), fItems(items) {
        SetPosition(kControlLeft, kControlTop, false);
        SetSize(kControlWidth, kControlHeight, false);
        SetTabStop(true);
    }
    ~TestDropDown() override { PrepareToDie(); }

    bool HasItems() override { return fHasItems; }
    int32_t GetListHeight(int32_t available) override {
        fAvailable.push_back(available);
        return VDropDown::GetListHeight(available);
    }
    void FillPopupWindow(VDropWindow* window) override {
        int32_t h = 0, v = 0;
        window->GetPosition(h, v);
        fPlaced.push_back(VRect(h, v, window->GetWidth(), window->GetHeight()));
        fScroller = new LoggingScroller(window);
        fList = new VTextDropDownList(fScroller, fItems, false);
        fScroller->SetScrolledView(fList, true);
        fList->Refresh(true);
    }
    void EmptyPopupWindow() override {
        if (fScroller) fScrolls = fScroller->fScrolls;
        if (fList) fScrollV = fList->GetScrollV();
        if (fScroller) {
            fScroller->PrepareToDie();
            delete fScroller;
        }
        fScroller = nullptr;
        fList = nullptr;
        ++fEmptied;
    }
    void OpenPopup(VClic& click) override {
        ++fOpened;
        TrackPopup(click);
        if (!IsPopupCancelled()) SetChoiceApplied(true);
    }
    VFrame* CreateEditor() override { return nullptr; }
    void SelectionChanged() override { ++fSelectionChanges; }
    int16_t HandleKey(VKeySwitch& key) override {
        int16_t answer = kKeyNotHandled;
        if (key.GetKeyCode() == kKeyEscape)
            ClosePopup(true);
        else if (fList)
            answer = fList->HandleKey(key);
        fSeen.push_back({key.GetKeyCode(), answer,
                         fList ? kztest::Ascii(fList->GetSearchText()) : std::string(),
                         fItems ? fItems->GetCurrentElement() : 0, IsPopupOpen()});
        // The hook may delete the control: it runs from a copy, and nothing follows it.
        if (fOnKey) {
            const std::function<void(TestDropDown&)> hook = fOnKey;
            hook(*this);
        }
        return answer;
    }
    void UseDrawStyle(uint8_t style) { SetDrawStyle(style); }

    VArrayString* fItems;
    bool fHasItems = true;
    LoggingScroller* fScroller = nullptr;
    VTextDropDownList* fList = nullptr;
    std::vector<int32_t> fAvailable;
    std::vector<VRect> fPlaced;
    std::vector<SeenKey> fSeen;
    std::vector<intptr_t> fScrolls;
    int32_t fScrollV = -1;
    int fOpened = 0;
    int fEmptied = 0;
    int fSelectionChanges = 0;
    std::function<void(TestDropDown&)> fOnKey;
};

// An editable drop-down whose pop-up window is made without the loop, and whose own end leaves
// the window to the drop-down's.
class BareDropDown : public VDropDown {
public:
    explicit BareDropDown(VView* parent) : VDropDown(parent, kPickId) { SetEditable(true); }
    void OpenBarePopup() { fPopupWindow = new VDropWindow(this); }
    void FillPopupWindow(VDropWindow*) override {}
    void EmptyPopupWindow() override {}
    void OpenPopup(VClic&) override {}
    VFrame* CreateEditor() override { return nullptr; }
    void SelectionChanged() override {}
};

// A drop-down whose memory, once deleted, is kept filled with a pattern until the test frees it,
// so that any later use of it reads nonsense instead of what it held; its own open does nothing
// after the loop.
class PoisonedDropDown : public TestDropDown {
public:
    using TestDropDown::TestDropDown;
    void OpenPopup(VClic& click) override { TrackPopup(click); }
    static void operator delete(void* p, std::size_t size) noexcept {
        std::memset(p, 0xA5, size);
        Graveyard().push_back(p);
    }
    static void FreeGraveyard() {
        for (void* p : Graveyard())
            VObject::operator delete(p);
        Graveyard().clear();
    }
    static std::vector<void*>& Graveyard() {
        static std::vector<void*> dead;
        return dead;
    }
};

class DropDowns : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        RecordAppearanceVersion();
        gSystem = &fSystem;
        fCommand = std::make_unique<VCommand>(kPickId, Str("Pick"), false);
    }
    void TearDown() override {
        delete fRoot;
        fRoot = nullptr;
        fCommand.reset();
        gSystem = nullptr;
        ForgetAppearanceVersion();
        FrameTest::TearDown();
    }
    // A window whose content's top-left puts the control's top-left at (x, y) on the screen.
    TestDropDown* Make(int32_t x, int32_t y, VArrayString* items) {
        delete fRoot;
        const int16_t left = static_cast<int16_t>(x - kControlLeft);
        const int16_t top = static_cast<int16_t>(y - kControlTop);
        fRoot = new CommandRoot(
            Rect{top, left, static_cast<int16_t>(top + 100), static_cast<int16_t>(left + 200)});
        fRoot->fCommand = fCommand.get();
        fDropDown = new TestDropDown(fRoot, items);
        return fDropDown;
    }
    // The global point of a point local to the frame.
    static void Global(const VFrame* frame, int32_t h, int32_t v, int32_t& gh, int32_t& gv) {
        frame->GetScreenOrigin(&gh, &gv);
        gh += h;
        gv += v;
    }
    // A mouse-down at a point of the control, taken from the queue as the application's loop
    // takes it, handed to the control.
    // The press is posted first, at once: posted events come in posting order.
    uint32_t PostPress(int32_t h, int32_t v) {
        int32_t gh = 0, gv = 0;
        Global(fDropDown, h, v, gh, gv);
        const uint32_t now = TickCount();
        Post(mouseDown, gh, gv, now);
        return now;
    }
    void ClickPress() {
        EventRecord event{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        VClic click(event, fRoot->GetWindowRef());
        int32_t wh = 0, wv = 0;
        fDropDown->GetWindowOrigin(&wh, &wv);
        click.SetPosBy(-wh, -wv);
        fDropDown->MouseDown(click);
    }
    // Draws the whole window at once, as an update would.
    static void DrawWindow(VWindow* window) {
        VPainter* painter = window->GetPainter();
        ASSERT_NE(painter, nullptr);
        painter->PushClip(true);
        window->Draw(*painter);
        painter->PopClip();
        window->ReleasePainter();
    }
    // Where a point of the pop-up about to open below the control lies on the screen.
    void PopupPoint(int32_t h, int32_t v, int32_t& gh, int32_t& gv) {
        Global(fDropDown, h + kPopupGap, v + kControlHeight + kPopupGap, gh, gv);
    }

    VSystem fSystem;
    std::unique_ptr<VCommand> fCommand;
    CommandRoot* fRoot = nullptr;
    TestDropDown* fDropDown = nullptr;
};

// The list opens below and 2 pixels in, right-aligned with the control near the right edge, and
// above the control with a 2-pixel gap near the bottom; the room above counts only when it is
// larger than the room below. The screen is 1024 x 768.
TEST_F(DropDowns, ThePopupOpensBelowRightAlignedOrAboveByTheScreensRoom) {
    const int32_t bar = fSystem.GetMenuBarHeight(false);
    const struct {
        int32_t x, y;
        int32_t left, top;
        int32_t available;
    } rows[] = {
        {100, 100, 102, 122, 768 - 100 - 20 - 4},
        {900, 100, 900 + 150 - 2 - 146, 122, 768 - 100 - 20 - 4},
        {100, 700, 102, 700 - 70 - 2, 700 - bar - 4},
        {900, 700, 902, 628, 700 - bar - 4},
        // More room above, but the list fits below: it opens below all the same.
        {100, 400, 102, 422, 400 - bar - 4},
    };
    auto items = Items({"Alpha", "Beta", "Gamma"});
    for (const auto& r : rows) {
        TestDropDown* dd = Make(r.x, r.y, items.get());
        const uint32_t t0 = PostPress(10, 10);
        Post(mouseDown, 2, 2, t0 + 3); // outside everything: closes the list
        ClickPress();
        const std::string where = std::to_string(r.x) + "," + std::to_string(r.y);
        ASSERT_EQ(dd->fPlaced.size(), 1u) << where;
        EXPECT_EQ(dd->fPlaced[0].GetLeft(), r.left) << where;
        EXPECT_EQ(dd->fPlaced[0].GetTop(), r.top) << where;
        EXPECT_EQ(dd->fPlaced[0].GetWidth(), 146) << where;
        EXPECT_EQ(dd->fPlaced[0].GetHeight(), 70) << where;
        ASSERT_EQ(dd->fAvailable.size(), 1u) << where;
        EXPECT_EQ(dd->fAvailable[0], r.available) << where;
        EXPECT_TRUE(dd->IsPopupCancelled()) << where;
        EXPECT_EQ(dd->GetPopupWindow(), nullptr) << where;
    }
}

// Up with no current row picks the last, down the first; each tells the drop-down.
TEST_F(DropDowns, UpWithNoCurrentRowPicksTheLastAndDownTheFirst) {
    const struct {
        uint8_t key;
        int32_t current;
    } rows[] = {{kVirtualUp, 5}, {kVirtualDown, 1}};
    for (const auto& r : rows) {
        auto items = Items({"a", "b", "c", "d", "e"});
        TestDropDown* dd = Make(100, 100, items.get());
        const uint32_t t0 = PostPress(10, 10);
        PostKey(r.key, 0, t0 + 2);
        PostKey(kVirtualEscape, 0x1B, t0 + 4);
        ClickPress();
        ASSERT_EQ(dd->fSeen.size(), 2u);
        EXPECT_EQ(dd->fSeen[0].answer, kKeyHandled);
        EXPECT_EQ(dd->fSeen[0].current, r.current);
        EXPECT_EQ(dd->fSelectionChanges, 1);
        EXPECT_EQ(items->GetCurrentElement(), r.current);
    }
}

// Two characters within 15 ticks search for both; 15 ticks or more start a new search.
TEST_F(DropDowns, TypeAheadExtendsWithin15TicksAndStartsAnewAfter) {
    const struct {
        uint32_t gap;
        const char* text;
        int32_t current;
    } rows[] = {
        {1, "bc", 3}, // "bc@" matches nothing; the first not below it is "Blueberry"
        {14, "bc", 3},
        {15, "c", 4}, // "Cherry"
        {40, "c", 4},
    };
    for (const auto& r : rows) {
        auto items = Items({"Apple", "Banana", "Blueberry", "Cherry"});
        TestDropDown* dd = Make(100, 100, items.get());
        const uint32_t t0 = PostPress(10, 10);
        PostKey(11, 'b', t0 + 2);
        PostKey(8, 'c', t0 + 2 + r.gap);
        PostKey(kVirtualEscape, 0x1B, t0 + 2 + r.gap + 2);
        ClickPress();
        ASSERT_EQ(dd->fSeen.size(), 3u) << r.gap;
        EXPECT_EQ(dd->fSeen[0].searchText, "b") << r.gap;
        EXPECT_EQ(dd->fSeen[0].current, 2) << r.gap;
        EXPECT_EQ(dd->fSeen[1].searchText, r.text) << r.gap;
        EXPECT_EQ(dd->fSeen[1].current, r.current) << r.gap;
    }
}

// Tab, Return, a null character and the command key clear the search and are not handled.
TEST_F(DropDowns, TabReturnNullAndCommandClearTheSearchUnhandled) {
    const struct {
        uint8_t key;
        char c;
        EventModifiers modifiers;
        const char* what;
    } rows[] = {
        {kVirtualTab, '\t', 0, "tab"},
        {kVirtualReturn, '\r', 0, "return"},
        {10, 0, 0, "null"},
        {7, 'x', cmdKey, "command"},
    };
    for (const auto& r : rows) {
        auto items = Items({"Apple", "Banana"});
        TestDropDown* dd = Make(100, 100, items.get());
        const uint32_t t0 = PostPress(10, 10);
        PostKey(11, 'b', t0 + 2);
        PostKey(r.key, r.c, t0 + 4, r.modifiers);
        PostKey(kVirtualEscape, 0x1B, t0 + 6);
        ClickPress();
        ASSERT_EQ(dd->fSeen.size(), 3u) << r.what;
        EXPECT_EQ(dd->fSeen[0].searchText, "b") << r.what;
        EXPECT_EQ(dd->fSeen[1].answer, kKeyNotHandled) << r.what;
        EXPECT_EQ(dd->fSeen[1].searchText, "") << r.what;
        EXPECT_EQ(dd->fSeen[1].current, 2) << r.what;
        EXPECT_TRUE(dd->fSeen[1].open) << r.what;
    }
}

// The search text keeps 255 characters, and the pattern still ends in the wildcard: typing 300
// a's finds the text beginning with 255 of them, not merely the next one not below them. Up to
// 254 a's both first rows begin with the text, and each key moves on to the other.
TEST_F(DropDowns, TypeAheadKeepsAtMost255CharactersAndStillSearchesByPrefix) {
    auto items = Items({std::string(256, 'a'), std::string(254, 'a') + "z", "b"});
    TestDropDown* dd = Make(100, 100, items.get());
    const uint32_t t0 = PostPress(10, 10);
    for (uint32_t i = 0; i < 300; ++i)
        PostKey(0, 'a', t0 + 2 + i);
    PostKey(kVirtualEscape, 0x1B, t0 + 310);
    ClickPress();
    ASSERT_EQ(dd->fSeen.size(), 301u);
    EXPECT_EQ(dd->fSeen[253].current, 2);
    EXPECT_EQ(dd->fSeen[254].searchText, std::string(255, 'a'));
    EXPECT_EQ(dd->fSeen[254].current, 1);
    EXPECT_EQ(dd->fSeen[299].searchText, std::string(255, 'a'));
    EXPECT_EQ(dd->fSeen[299].current, 1);
}

// Pressing the arrow and releasing on a row picks that row and closes the list. The mouse
// leaves the arrow box for row 4 (the first point below the pop-up when taken in the
// control's coordinates), then rests on row 3 and is released there.
TEST_F(DropDowns, PressTheArrowAndReleaseOnARowPicksItAndCloses) {
    auto items = Items({"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"});
    TestDropDown* dd = Make(100, 100, items.get());
    VRect arrow;
    dd->GetArrowRect(arrow);
    const uint32_t t0 = PostPress(arrow.GetLeft() + 5, arrow.GetTop() + 5);
    int32_t gh = 0, gv = 0;
    PopupPoint(50, 50, gh, gv);
    Post(osEvt, gh, gv, t0 + 4);
    PopupPoint(50, 35, gh, gv);
    Post(osEvt, gh, gv, t0 + 8);
    Post(mouseUp, gh, gv, t0 + 12);
    ClickPress();
    EXPECT_EQ(dd->fOpened, 1);
    EXPECT_FALSE(dd->IsPopupCancelled());
    EXPECT_TRUE(dd->IsChoiceApplied());
    EXPECT_EQ(items->GetCurrentElement(), 3);
    EXPECT_EQ(dd->GetPopupWindow(), nullptr);
    EXPECT_EQ(dd->fEmptied, 1);
}

// Releasing the button over the control after pressing the arrow leaves the list open.
TEST_F(DropDowns, ReleaseOverTheControlLeavesTheListOpen) {
    auto items = Items({"a", "b", "c"});
    TestDropDown* dd = Make(100, 100, items.get());
    VRect arrow;
    dd->GetArrowRect(arrow);
    const uint32_t t0 = PostPress(arrow.GetLeft() + 5, arrow.GetTop() + 5);
    int32_t gh = 0, gv = 0;
    Global(dd, 30, 10, gh, gv);
    Post(mouseUp, gh, gv, t0 + 4);
    PostKey(0, 'q', t0 + 8);
    PostKey(kVirtualEscape, 0x1B, t0 + 10);
    ClickPress();
    ASSERT_EQ(dd->fSeen.size(), 2u);
    EXPECT_TRUE(dd->fSeen[0].open);
    EXPECT_EQ(items->GetCurrentElement(), 0);
    EXPECT_TRUE(dd->IsPopupCancelled());
}

// A click outside the pop-up cancels it and goes nowhere; the mouse-down and key events still
// waiting are flushed, a mouse-up is not.
TEST_F(DropDowns, AClickOutsideCancelsIsSwallowedAndPendingEventsAreFlushed) {
    auto items = Items({"a", "b", "c"});
    TestDropDown* dd = Make(100, 100, items.get());
    auto* below = new kzframes::ColourFrame(fRoot, VRect(0, 70, 200, 30), kzframes::kRed);
    const uint32_t t0 = PostPress(10, 10);
    int32_t gh = 0, gv = 0;
    Global(below, 10, 10, gh, gv);
    Post(mouseDown, gh, gv, t0 + 4);
    Post(mouseDown, gh, gv, t0 + 4);
    PostKey(0, 'a', t0 + 4);
    Post(mouseUp, gh, gv, t0 + 4);
    ClickPress();
    EXPECT_TRUE(dd->IsPopupCancelled());
    EXPECT_FALSE(dd->IsChoiceApplied());
    EXPECT_TRUE(below->fClicks.empty());
    EXPECT_TRUE(dd->fSeen.empty());
    EXPECT_EQ(items->GetCurrentElement(), 0);
    EventRecord event{};
    EXPECT_FALSE(EventAvail(mDownMask | keyDownMask | keyUpMask, &event));
    EXPECT_TRUE(EventAvail(mUpMask, &event));
}

// A collapsed owner window ends the loop as cancelled.
TEST_F(DropDowns, ACollapsedOwnerWindowCancelsThePopup) {
    auto items = Items({"a", "b"});
    TestDropDown* dd = Make(100, 100, items.get());
    dd->fOnKey = [this](TestDropDown&) { CollapseWindow(fRoot->GetWindowRef(), true); };
    const uint32_t t0 = PostPress(10, 10);
    PostKey(0, 'q', t0 + 2);
    ClickPress();
    EXPECT_TRUE(dd->IsPopupCancelled());
    EXPECT_EQ(dd->GetPopupWindow(), nullptr);
}

// The wheel over the list scrolls by the delta times 48 pixels, in whole rows.
TEST_F(DropDowns, TheWheelScrollsByTheDeltaTimes48) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 40; ++i)
        texts.push_back("row " + std::to_string(i));
    auto items = Items(texts);
    TestDropDown* dd = Make(100, 100, items.get());
    std::vector<OSStatus> answers;
    dd->fOnKey = [&answers](TestDropDown& d) {
        if (!answers.empty()) return;
        d.fScroller->fScrolls.clear();
        VDropWindow* window = d.GetPopupWindow();
        int32_t gh = 0, gv = 0;
        d.fList->GetScreenOrigin(&gh, &gv);
        const HIPoint where{static_cast<double>(gh + 20), static_cast<double>(gv + 20)};
        const int32_t delta = -2;
        const EventMouseWheelAxis axis = kEventMouseWheelAxisY;
        // Without its axis the event is answered and does nothing.
        EventRef partial = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &partial);
        SetEventParameter(partial, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
        SetEventParameter(partial, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
        answers.push_back(
            SendEventToEventTarget(partial, GetWindowEventTarget(window->GetWindowRef())));
        ReleaseEvent(partial);
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &event);
        SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
        SetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis);
        answers.push_back(
            SendEventToEventTarget(event, GetWindowEventTarget(window->GetWindowRef())));
        ReleaseEvent(event);
        // Another kind of the class is not the handler's.
        EventRef other = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, 0, &other);
        answers.push_back(VDropWindow::HandleWheelEvent(nullptr, other, window->GetWindowRef()));
        ReleaseEvent(other);
    };
    const uint32_t t0 = PostPress(10, 10);
    PostKey(0, 'q', t0 + 2);
    PostKey(kVirtualEscape, 0x1B, t0 + 4);
    ClickPress();
    EXPECT_EQ(answers, (std::vector<OSStatus>{noErr, noErr, eventNotHandledErr}));
    // 2 notches down: 96 pixels asked, 6 rows of 14 scrolled.
    EXPECT_EQ(dd->fScrolls, (std::vector<intptr_t>{96}));
    EXPECT_EQ(dd->fScrollV, 84);
}

// drawStyle 0 and 1 draw the field framed in black; any other style draws nothing.
TEST_F(DropDowns, DrawStyle2DrawsNothing) {
    auto items = Items({"a"});
    for (uint8_t style : {0, 1, 2}) {
        TestDropDown* dd = Make(100, 100, items.get());
        dd->UseDrawStyle(style);
        DrawWindow(fRoot);
        // Styles 0 and 1 draw the look's field and arrow box; style 2 leaves the window's white.
        int32_t drawn = 0;
        for (int32_t y = kControlTop; y < kControlTop + kControlHeight; ++y)
            for (int32_t x = kControlLeft; x < kControlLeft + kControlWidth; ++x)
                drawn += fRoot->Pixel(x, y) != kzframes::kWhitePixel;
        if (style == 2)
            EXPECT_EQ(drawn, 0);
        else
            EXPECT_GT(drawn, 0) << +style;
    }
}

// An empty source opens a list without rows: keys, the type-ahead, a click in it and the wheel
// change nothing and nothing breaks. Without items a click takes the focus away instead.
TEST_F(DropDowns, AnEmptySourceNeverCrashes) {
    auto items = Items({});
    TestDropDown* dd = Make(100, 100, items.get());
    const uint32_t t0 = PostPress(10, 10);
    PostKey(kVirtualUp, 0, t0 + 2);
    PostKey(kVirtualDown, 0, t0 + 3);
    PostKey(kVirtualHome, 0, t0 + 4);
    PostKey(0, 'a', t0 + 5);
    int32_t gh = 0, gv = 0;
    PopupPoint(20, 20, gh, gv);
    Post(mouseDown, gh, gv, t0 + 6);
    Post(mouseUp, gh, gv, t0 + 7);
    ClickPress();
    EXPECT_EQ(items->GetCurrentElement(), 0);
    EXPECT_EQ(dd->fSeen.size(), 4u);
    EXPECT_FALSE(dd->IsPopupCancelled()); // the click in the list closed it
    EXPECT_EQ(dd->fSelectionChanges, 0);

    VTextDropDownList orphan(nullptr, nullptr, false);
    EventRecord e{};
    e.what = keyDown;
    e.message = static_cast<uint32_t>(kVirtualDown) << 8;
    VKeySwitch key(e, false);
    EXPECT_EQ(orphan.HandleKey(key), kKeyNotHandled);
    orphan.SelectItem(3);
    orphan.Refresh(true);

    dd->fHasItems = false;
    PostPress(10, 10);
    ClickPress();
    EXPECT_FALSE(dd->HasFocus());
    EXPECT_EQ(dd->fOpened, 1);
}

// A window with a scroller and both bars, and a drop-down whose list is open over it, drawn on
// a 400 x 300 screen. KZ_GOLDEN_OUT (with this test alone selected) writes the PNG anew.
TEST_F(DropDowns, AWindowWithAScrollerBothBarsAndAnOpenDropDownMatchesTheGolden) {
    const Rect screen{0, 0, 300, 400};
    kzplat::SetScreens(&screen, 1);
    auto items = Items({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"});
    items->SetCurrentElement(2);
    delete fRoot;
    fRoot = new CommandRoot(Rect{40, 40, 240, 340});
    fRoot->fCommand = fCommand.get();
    auto* scroller = new VViewScroller(fRoot, true, true, false);
    scroller->SetPosition(0, 60, false);
    scroller->SetSize(300, 140, false);
    auto* view = new VScrolledView(scroller);
    new kzframes::ColourFrame(view, VRect(120, 90, 100, 80), kzframes::kRed);
    new kzframes::ColourFrame(view, VRect(10, 10, 40, 30), kzframes::kBlue);
    view->SetContentSize(600, 400, false, 0);
    scroller->SetScrolledView(view, true);
    fDropDown = new TestDropDown(fRoot, items.get());
    DrawWindow(fRoot);
    kztest::TempFolder folder("kzdropdown");
    const std::string path = folder.Path("scroller-drop-down-open.png");
    OSErr written = 1;
    fDropDown->fOnKey = [&](TestDropDown&) { written = kzplat::WriteScreenPNG(path.c_str()); };
    const uint32_t t0 = PostPress(10, 10);
    PostKey(0, 'q', t0 + 2);
    PostKey(kVirtualEscape, 0x1B, t0 + 4);
    ClickPress();
    ASSERT_EQ(written, noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    const std::string golden =
        std::string(KZ_FIXTURES_DIR) + "/ui/controls/scroller-drop-down-open.png";
    EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(golden));
}

} // namespace

namespace {

// A click in the list follows the mouse while the button is held, scrolling one row per 3
// ticks below it, and closes the list when the button goes up.
TEST_F(DropDowns, AClickInTheListFollowsTheMouseAndClosesOnRelease) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 20; ++i)
        texts.push_back("row " + std::to_string(i));
    auto items = Items(texts);
    TestDropDown* dd = Make(100, 100, items.get());
    const uint32_t t0 = PostPress(10, 10);
    int32_t gh = 0, gv = 0;
    PopupPoint(30, 20, gh, gv);
    Post(mouseDown, gh, gv, t0 + 4);
    PopupPoint(30, 50, gh, gv);
    Post(osEvt, gh, gv, t0 + 6);
    // Below the list for 9 ticks: three rows more.
    PopupPoint(30, 90, gh, gv);
    Post(osEvt, gh, gv, t0 + 10);
    Post(mouseUp, gh, gv, t0 + 19);
    ClickPress();
    EXPECT_FALSE(dd->IsPopupCancelled());
    EXPECT_EQ(dd->fScrollV, 3 * 14);
    EXPECT_EQ(items->GetCurrentElement(), 4);
    EXPECT_EQ(dd->GetPopupWindow(), nullptr);
}

} // namespace

namespace {

// Deleting a drop-down whose pop-up is open gives it no focus back on its way out: the editable
// one would make its editor while it is being destroyed.
TEST_F(DropDowns, DeletingADropDownWithItsPopupOpenGivesItNoFocus) {
    Make(100, 100, nullptr);
    const int32_t children = fRoot->CountChildren();
    auto* dd = new BareDropDown(fRoot);
    dd->OpenBarePopup();
    ASSERT_NE(dd->GetPopupWindow(), nullptr);
    EXPECT_EQ(dd->GetPopupWindow()->GetMessageTarget(), dd);
    // Reached only when the end made no editor: the call would be to the pure one.
    delete dd;
    EXPECT_EQ(fRoot->CountChildren(), children);
}

} // namespace

namespace {

// A key whose handler closes the owner window deletes the control inside its own loop: the loop
// ends at once, without touching the control again.
TEST_F(DropDowns, AHandlerClosingTheOwnerWindowEndsTheLoopAtOnce) {
    auto items = Items({"a", "b", "c"});
    Make(100, 100, items.get());
    delete fDropDown;
    auto* dd = new PoisonedDropDown(fRoot, items.get());
    fDropDown = dd;
    int keys = 0;
    dd->fOnKey = [this, &keys](TestDropDown&) {
        ++keys;
        delete fRoot;
        fRoot = nullptr;
    };
    const uint32_t t0 = PostPress(10, 10);
    PostKey(0, 'a', t0 + 2);
    PostKey(0, 'b', t0 + 4);
    ClickPress();
    fDropDown = nullptr;
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(PoisonedDropDown::Graveyard().size(), 1u);
    PoisonedDropDown::FreeGraveyard();
}

} // namespace

namespace {

// An update of another window inside the loop is drawn and emptied.
TEST_F(DropDowns, AnotherWindowsUpdateInsideTheLoopIsDrawnAndEmptied) {
    auto items = Items({"a", "b"});
    TestDropDown* dd = Make(100, 100, items.get());
    auto other = std::make_unique<TestRoot>(Rect{400, 500, 500, 700});
    auto* content = new kzframes::ColourFrame(other.get(), VRect(0, 0, 200, 100), kzframes::kRed);
    Rect all{0, 0, 100, 200};
    InvalWindowRect(other->GetWindowRef(), &all);
    ASSERT_FALSE(other->UpdateEmpty());
    const uint32_t t0 = PostPress(10, 10);
    const auto ref = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(other->GetWindowRef()));
    Post(updateEvt, 0, 0, t0, ref);
    PostKey(kVirtualEscape, 0x1B, t0 + 4);
    ClickPress();
    EXPECT_TRUE(dd->IsPopupCancelled());
    EXPECT_GT(content->fDrawn, 0);
    EXPECT_TRUE(other->UpdateEmpty());
}

// Events that keep coming do not keep the loop from testing the owner window: a collapsed one
// cancels at the pass that saw it collapse, with the other window's updates still waiting.
TEST_F(DropDowns, EventsThatKeepComingStillLetACollapsedOwnerCancel) {
    auto items = Items({"a", "b"});
    TestDropDown* dd = Make(100, 100, items.get());
    auto other = std::make_unique<TestRoot>(Rect{400, 500, 500, 700});
    dd->fOnKey = [this](TestDropDown&) { CollapseWindow(fRoot->GetWindowRef(), true); };
    const uint32_t t0 = PostPress(10, 10);
    PostKey(0, 'q', t0);
    const auto ref = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(other->GetWindowRef()));
    for (int i = 0; i < 20; ++i)
        Post(updateEvt, 0, 0, t0, ref);
    ClickPress();
    EXPECT_TRUE(dd->IsPopupCancelled());
    EXPECT_EQ(dd->GetPopupWindow(), nullptr);
    EventRecord event{};
    EXPECT_TRUE(EventAvail(updateMask, &event));
}

} // namespace
