// Cell controls: where the box lies in its host, the check box's states, steps and title, the
// drop-down arrow, and the drop-down list's heights, keys and choices on scripted events, each
// against call lists worked out from the host's rectangle.
#include "grid/VGridControl.h"

#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Test.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "ToolboxText.h"
#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "grid/GridColumnDrawing.h"
#include "grid/VGridControlView.h"
#include "grid/VGridDropDownList.h"
#include "grid/VGridFormat.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/system/VSystem.h"
#include "ui/VCommand.h"
#include "ui/VKeySwitch.h"
#include "ui/VTextDropDownList.h"

namespace {

using kzframes::ClickAt;
using kzframes::TestRoot;

// The host view's rectangle in its parent, in every test.
constexpr int32_t kHostLeft = 10;
constexpr int32_t kHostTop = 20;
constexpr int32_t kHostWidth = 100;
constexpr int32_t kHostHeight = 30;
// Virtual key codes.
constexpr uint8_t kVirtualUp = 126;
constexpr uint8_t kVirtualDown = 125;
constexpr uint8_t kVirtualReturn = 36;
constexpr uint8_t kVirtualEscape = 53;
constexpr uint8_t kVirtualTab = 48;

std::string Rect4(int32_t left, int32_t top, int32_t width, int32_t height) {
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(left + width) +
           "," + std::to_string(top + height);
}

std::string RectText(const VRect& r) {
    return Rect4(r.GetLeft(), r.GetTop(), r.GetWidth(), r.GetHeight());
}

std::unique_ptr<VArrayString> Choices(const std::vector<std::string>& texts) {
    auto items = std::make_unique<VArrayString>(0);
    for (const std::string& t : texts) {
        const VText s = kztest::Text(t);
        items->AppendString(&s, false);
    }
    items->SetCurrentElement(0);
    return items;
}

void PostKey(uint8_t virtualKey, char c, uint32_t when) {
    EventRecord e{};
    e.what = keyDown;
    e.message = static_cast<uint32_t>(virtualKey) << 8 | static_cast<uint8_t>(c);
    e.when = when;
    kzplat::PostEvent(e);
}

// A text drawer with fixed measures that records where it was asked to draw.
class TestDrawer : public IGridTextDrawer {
public:
    TestDrawer(int32_t width, int32_t height) : fWidth(width), fHeight(height) {}
    int32_t MeasureTextHeight(const VString&, int32_t) override { return fHeight; }
    void MeasureTextSize(const VString&, int32_t* width, int32_t* height) override {
        *width = fWidth;
        *height = fHeight;
    }
    void DrawTextInBox(VPainter*, const VString& text, const VRect& box) override {
        fDrawn.push_back(kztest::Ascii(text) + " " + RectText(box));
    }
    int32_t fWidth, fHeight;
    std::vector<std::string> fDrawn;
};

class TestColumn : public IGridFormatColumn {
public:
    int32_t GetControlKind() const override { return fKind; }
    IGridCheckBoxView* GetCheckBoxView() override { return fView; }
    IGridTextDrawer* GetTextDrawer() override { return fDrawer; }
    int32_t fKind = kGridControlStandard;
    IGridCheckBoxView* fView = nullptr;
    IGridTextDrawer* fDrawer = nullptr;
};

class GridControls : public kzframes::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        RecordAppearanceVersion();
        gSystem = &fSystem;
        fRoot = new TestRoot(Rect{100, 100, 300, 400});
        const Rect bounds{0, 0, 200, 300};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        fPainter = std::make_unique<VPainter>(fWorld, true);
    }
    void TearDown() override {
        fPainter.reset();
        if (fWorld) DisposeGWorld(fWorld);
        delete fRoot;
        gSystem = nullptr;
        ForgetAppearanceVersion();
        FrameTest::TearDown();
    }
    template <typename View> View* Place(View* view) {
        view->SetPosition(kHostLeft, kHostTop, false);
        view->SetSize(kHostWidth, kHostHeight, false);
        return view;
    }
    // What drawing the view leaves in the theme calls and the port's log.
    struct Drawn {
        std::vector<std::string> theme;
        std::vector<std::string> port;
    };
    Drawn Draw(VGridControlView& view) {
        kzplat::ClearThemeCalls();
        kzplat::RecordPort(fWorld, true);
        view.DrawBackground(*fPainter);
        Drawn d{kzplat::ThemeCallLines(), kzplat::PortLog(fWorld)};
        kzplat::RecordPort(fWorld, false);
        return d;
    }
    std::vector<std::string> Buttons(const Drawn& d) {
        std::vector<std::string> out;
        for (const std::string& line : d.theme)
            if (line.rfind("DrawThemeButton", 0) == 0) out.push_back(line);
        return out;
    }
    std::vector<intptr_t> MessagesOf(int32_t message) const {
        std::vector<intptr_t> out;
        for (const auto& m : fRoot->fMessages)
            if (m.message == message) out.push_back(reinterpret_cast<intptr_t>(m.sender));
        return out;
    }

    VSystem fSystem;
    TestRoot* fRoot = nullptr;
    GWorldPtr fWorld = nullptr;
    std::unique_ptr<VPainter> fPainter;
};

// The port log's colour of a look colour code.
std::string Fore(VPainter& painter, int32_t code) {
    const PackedColor c = painter.GetLookColor(code);
    const uint32_t v = static_cast<uint32_t>(c);
    char text[32];
    std::snprintf(text, sizeof text, "%04X,%04X,%04X", (v & 0xFF) * 257, (v >> 8 & 0xFF) * 257,
                  (v >> 16 & 0xFF) * 257);
    return text;
}

std::string Pattern(int16_t code) {
    uint8_t bits[8] = {0};
    VPainter::MakePattern(code, bits);
    std::string text;
    char byte[4];
    for (uint8_t b : bits) {
        std::snprintf(byte, sizeof byte, "%02X", b);
        text += byte;
    }
    return text;
}

// The host is (10, 20, 100, 30); inset by 2 it gives (12, 22, 96, 26) to place the box in.
TEST_F(GridControls, TheBoxLiesInTheHostByItsAlignments) {
    const struct {
        int32_t horizontal, vertical;
        int16_t width, height;
        std::string box;
    } rows[] = {
        {0, 2, 14, 16, Rect4(12, 32, 14, 16)}, // the check box's own: left, bottom
        {2, 2, 7, 7, Rect4(101, 41, 7, 7)},    // the arrow's own: right, bottom
        {1, 1, 14, 16, Rect4(12 + 41, 22 + 5, 14, 16)},
        {1, 1, 7, 7, Rect4(12 + 44, 22 + 9, 7, 7)},       // halves of 89 and 19 toward zero
        {7, -1, 14, 16, Rect4(12, 22, 14, 16)},           // unknown codes: the start
        {1, 1, 120, 40, Rect4(12 - 12, 22 - 7, 120, 40)}, // wider than the host: -24 / 2, -14 / 2
    };
    auto* view = Place(new VGridCheckBoxView(fRoot, false));
    VGridControl* control = view->GetControl();
    ASSERT_NE(control, nullptr);
    for (const auto& r : rows) {
        control->SetAlignments(r.horizontal, r.vertical);
        control->SetBoxSize(r.width, r.height);
        VRect box;
        control->GetControlRect(&box);
        EXPECT_EQ(RectText(box), r.box) << r.horizontal << "," << r.vertical;
    }
    VGridCheckBox hostless(nullptr, false);
    VRect box(1, 2, 3, 4);
    hostless.GetControlRect(&box);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(RectText(box), Rect4(0, 0, 0, 0));
    VClic click = ClickAt(0, 0);
    EXPECT_FALSE(hostless.HandleClick(click));
    EXPECT_FALSE(hostless.Act(click));
}

// Value 5 draws as mixed in the box (12, 32, 14, 16); a click there sets 0 and tells the host,
// whose parent hears 20001; the next clicks step 1, 2, 0. A click beside the box is not taken.
TEST_F(GridControls, AThreeStateValueOfFiveDrawsMixedAndAClickSetsZero) {
    auto* view = Place(new VGridCheckBoxView(fRoot, true));
    ASSERT_TRUE(view->IsCheckBox());
    ASSERT_FALSE(view->IsDropDown());
    ASSERT_EQ(view->GetValue()->GetValueKind(), VValueKind::Long);
    EXPECT_EQ(view->GetValue()->GetLong(kCurrentElement), 0);
    VLong five(5);
    view->SetValue(&five, false);
    EXPECT_EQ(Buttons(Draw(*view)),
              std::vector<std::string>{"DrawThemeButton " + Rect4(12, 32, 14, 16) +
                                       " kind 1 state 1 value 2 adornment 0x0 label"});
    VClic in = ClickAt(12 + 3, 32 + 15);
    for (int32_t expected : {0, 1, 2, 0}) {
        EXPECT_TRUE(view->Click(in));
        EXPECT_EQ(view->GetValue()->GetLong(kCurrentElement), expected);
    }
    EXPECT_EQ(MessagesOf(kGridCheckBoxCommand),
              std::vector<intptr_t>(4, reinterpret_cast<intptr_t>(view)));
    VClic beside = ClickAt(12 + 14, 32 + 15);
    EXPECT_FALSE(view->Click(beside));
    EXPECT_FALSE(view->ContainsPoint(beside));
    EXPECT_TRUE(view->ContainsPoint(in));
    EXPECT_EQ(view->GetValue()->GetLong(kCurrentElement), 0);
    // Act needs no point in the box.
    EXPECT_TRUE(view->Act(beside));
    EXPECT_EQ(view->GetValue()->GetLong(kCurrentElement), 1);
}

// A value below 0 draws as mixed like any value but 0 and 1, and so a click takes it to 0 as it
// does every mixed value; stepping it by one would leave -5 at -4, mixed still.
TEST_F(GridControls, ANegativeThreeStateValueGoesToZeroOnAClick) {
    auto* view = Place(new VGridCheckBoxView(fRoot, true));
    for (int32_t start : {-1, -5, INT32_MIN, 2, 3, INT32_MAX}) {
        VLong v(start);
        view->SetValue(&v, false);
        VClic in = ClickAt(15, 40);
        EXPECT_TRUE(view->Click(in));
        EXPECT_EQ(view->GetValue()->GetLong(kCurrentElement), 0) << start;
    }
}

// Closes the window when the command takes the value it waits for, as a method run by the
// change may.
class ClosingObserver : public ICommandObserver {
public:
    ClosingObserver(TestRoot** root, int32_t closeOn) : fRoot(root), fCloseOn(closeOn) {}
    void CommandChanged(VCommand* command) override {
        const VValue* value = command->GetValue();
        if (!value || value->GetLong(kCurrentElement) != fCloseOn || !*fRoot) return;
        TestRoot* root = *fRoot;
        *fRoot = nullptr;
        delete root;
    }
    void CommandGone(VCommand*) override { ++fGone; }
    TestRoot** fRoot;
    int32_t fCloseOn;
    int fGone = 0;
};

// The change's notice may close the window and so delete the view, its command and the box:
// the click then ends without touching any of them.
TEST_F(GridControls, AWindowClosedByTheValuesNoticeEndsTheClickQuietly) {
    auto* view = Place(new VGridCheckBoxView(fRoot, true));
    ClosingObserver observer(&fRoot, 1);
    view->GetControl()->GetCommand()->AddObserver(&observer);
    VClic in = ClickAt(15, 40);
    EXPECT_TRUE(view->Click(in));
    EXPECT_EQ(fRoot, nullptr);
    EXPECT_EQ(observer.fGone, 1);
}

// A host that changes its command: the box follows the one the host answers now.
class SwappingView : public VGridCheckBoxView {
public:
    explicit SwappingView(VView* parent) : VGridCheckBoxView(parent, false) {}
    VCommand* FindCommand(int32_t commandId) override {
        return fHidden ? nullptr : VGridCheckBoxView::FindCommand(commandId);
    }
    bool fHidden = false;
};

TEST_F(GridControls, TheBoxAsksItsHostForTheCommandAtEachUse) {
    auto* view = Place(new SwappingView(fRoot));
    VGridControl* box = view->GetControl();
    VClic in = ClickAt(15, 40);
    view->fHidden = true;
    EXPECT_EQ(box->GetCommand(), nullptr);
    EXPECT_FALSE(box->Act(in));
    EXPECT_EQ(static_cast<VGridCheckBox*>(box)->GetWidgetState(), -1);
    view->fHidden = false;
    ASSERT_NE(box->GetCommand(), nullptr);
    EXPECT_TRUE(box->Act(in));
    EXPECT_TRUE(view->GetValue()->GetBoolean(kCurrentElement));
    EXPECT_EQ(static_cast<VGridCheckBox*>(box)->GetWidgetState(), 1);
}

TEST_F(GridControls, ATwoStateBoxFlipsItsBooleanAndDrawsEachState) {
    auto* view = Place(new VGridCheckBoxView(fRoot, false));
    ASSERT_EQ(view->GetValue()->GetValueKind(), VValueKind::Boolean);
    VClic in = ClickAt(15, 40);
    EXPECT_TRUE(view->Click(in));
    EXPECT_TRUE(view->GetValue()->GetBoolean(kCurrentElement));
    EXPECT_EQ(Buttons(Draw(*view)),
              std::vector<std::string>{"DrawThemeButton " + Rect4(12, 32, 14, 16) +
                                       " kind 1 state 1 value 1 adornment 0x0 label"});
    EXPECT_TRUE(view->Click(in));
    EXPECT_FALSE(view->GetValue()->GetBoolean(kCurrentElement));
    // What the cell drawing hands the view: any nonzero number is true.
    view->SetValueQuietly(7);
    EXPECT_TRUE(view->GetValue()->GetBoolean(kCurrentElement));
    view->SetValueQuietly(0);
    EXPECT_FALSE(view->GetValue()->GetBoolean(kCurrentElement));
}

// Disabled: the look gets the state less 96 (its inactive variant), and neither Click nor Act
// changes the value or sends anything.
TEST_F(GridControls, ADisabledCommandDrawsInactiveAndIgnoresClicks) {
    auto* view = Place(new VGridCheckBoxView(fRoot, true));
    const auto* box = static_cast<const VGridCheckBox*>(view->GetControl());
    const struct {
        int32_t value, state, themeValue;
    } rows[] = {{0, -96, 0}, {1, -95, 1}, {2, -94, 2}, {5, -94, 2}, {-3, -94, 2}};
    view->GetOwnCommand()->SetEnabled(false, false);
    for (const auto& r : rows) {
        VLong v(r.value);
        view->SetValue(&v, false);
        EXPECT_EQ(box->GetWidgetState(), r.state) << r.value;
        EXPECT_EQ(Buttons(Draw(*view)),
                  std::vector<std::string>{"DrawThemeButton " + Rect4(12, 32, 14, 16) +
                                           " kind 1 state 0 value " + std::to_string(r.themeValue) +
                                           " adornment 0x0 label"})
            << r.value;
        VClic in = ClickAt(15, 40);
        EXPECT_FALSE(view->Click(in));
        EXPECT_FALSE(view->Act(in));
        EXPECT_EQ(view->GetValue()->GetLong(kCurrentElement), r.value);
    }
    EXPECT_TRUE(MessagesOf(kGridCheckBoxCommand).empty());
}

// The title's area is right of the box (12, 32, 14, 16) within the host, inset 3 and 2:
// (29, 22, 78, 26); the title is placed against its bottom. Box centre 32 + 8 = 40.
//   height 10: title (29, 38), centre 43, lower: it moves up 3 to 35; the box stays.
//   height 24: title (29, 24), centre 36: the box is lower and moves up 4 to 28.
//   height 16: title (29, 32), centre 40: level already.
// The focus frame is the measured 40 x height at the title, grown by 2 and 1, dotted.
TEST_F(GridControls, ATitleIsAlignedByMovingTheLowerCentreUp) {
    const struct {
        int32_t height, boxTop, titleTop;
    } rows[] = {{10, 32, 35}, {24, 28, 24}, {16, 32, 32}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.height);
        auto view =
            std::unique_ptr<VGridCheckBoxView>(Place(new VGridCheckBoxView(nullptr, false)));
        TestDrawer drawer(40, r.height);
        TestColumn column;
        column.fDrawer = &drawer;
        view->SetTitle(kztest::Text("Go"));
        view->GetControl()->SetOwnerColumn(&column);
        view->GetControl()->SetFocusFrame(true);
        const Drawn d = Draw(*view);
        EXPECT_EQ(Buttons(d),
                  std::vector<std::string>{"DrawThemeButton " + Rect4(12, r.boxTop, 14, 16) +
                                           " kind 1 state 1 value 0 adornment 0x0 label"});
        std::vector<std::string> frames;
        for (const std::string& line : d.port)
            if (line.rfind("FrameRect", 0) == 0) frames.push_back(line);
        EXPECT_EQ(frames, std::vector<std::string>{
                              "FrameRect " + Rect4(27, r.titleTop - 1, 44, r.height + 2) +
                              " pen 1,1 mode 8 pat " + Pattern(3) + " fore 0000,0000,0000"});
        EXPECT_EQ(drawer.fDrawn,
                  std::vector<std::string>{"Go " + Rect4(29, r.titleTop, 78, r.height)});
    }
}

// A title with no owner column, or a column without its text drawer, draws nothing at all.
TEST_F(GridControls, ATitleWithoutTheColumnsTextDrawerDrawsNothing) {
    auto* view = Place(new VGridCheckBoxView(fRoot, false));
    view->SetTitle(kztest::Text("Go"));
    Drawn d = Draw(*view);
    EXPECT_TRUE(d.theme.empty());
    EXPECT_TRUE(d.port.empty());
    TestColumn column;
    view->GetControl()->SetOwnerColumn(&column);
    d = Draw(*view);
    EXPECT_TRUE(d.theme.empty());
    EXPECT_TRUE(d.port.empty());
    VStr<255> title;
    view->GetControl()->GetTitle(&title);
    EXPECT_EQ(kztest::Ascii(title), "Go");
}

// The arrow box is (101, 41, 7, 7); inset by 1 its corner is (102, 42): lines of 5, 3 and 1
// pixels on rows 42, 43 and 44, each one pixel further in. The focus frame is the box grown by
// 1 and moved up 1: (100, 39, 9, 9). The pen is put back afterwards.
TEST_F(GridControls, TheArrowIsThreeLinesFromTheInsetCornerAndThePenIsRestored) {
    auto* view = Place(new VGridDropDownView(fRoot, nullptr));
    ASSERT_TRUE(view->IsDropDown());
    ASSERT_FALSE(view->IsCheckBox());
    const auto lines = [&](const std::string& fore) {
        const std::string pen = " pen 1,1 mode 8 pat " + Pattern(6) + " fore " + fore;
        return std::vector<std::string>{"LineTo 106,42 from 102,42" + pen,
                                        "LineTo 105,43 from 103,43" + pen,
                                        "LineTo 104,44 from 104,44" + pen};
    };
    fPainter->SetLineColorRGB(1, 2, 3);
    fPainter->SetLinePattern(2);
    const PackedColor colour = fPainter->GetLineColor();
    EXPECT_EQ(Draw(*view).port, lines(Fore(*fPainter, 10)));
    EXPECT_EQ(fPainter->GetLineColor(), colour);
    uint8_t bits[8] = {0}, expected[8] = {0};
    fPainter->GetLinePatternBits(bits);
    VPainter::MakePattern(2, expected);
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 8), std::vector<uint8_t>(expected, expected + 8));

    view->GetOwnCommand()->SetEnabled(false, false);
    view->GetControl()->SetFocusFrame(true);
    std::vector<std::string> withFrame = lines(Fore(*fPainter, 21));
    withFrame.insert(withFrame.begin(), "FrameRect " + Rect4(100, 39, 9, 9) +
                                            " pen 1,1 mode 8 pat " + Pattern(3) +
                                            " fore 0101,0202,0303");
    EXPECT_EQ(Draw(*view).port, withFrame);
}

// n choices give min(n, 7) rows of 14; a preset maximum m gives m - 3 when that is below n rows.
TEST_F(GridControls, NineChoicesGive98PixelsAndAPresetMaximumOf50Gives47) {
    const struct {
        int32_t count, maximum, height;
    } rows[] = {{9, -1, 98},
                {9, 50, 47},
                {1, -1, 14},
                {7, -1, 98},
                {3, 50, 42},
                {3, 45, 42},
                {4, 50, 47},
                {0, -1, 0},
                {0, 50, 0},
                {2, 1, 0},
                // A maximum below the slack gives no height rather than a negative one.
                {9, 2, 0},
                {9, 0, 0}};
    for (const auto& r : rows) {
        std::vector<std::string> texts;
        for (int32_t i = 1; i <= r.count; ++i)
            texts.push_back("c" + std::to_string(i));
        auto choices = Choices(texts);
        auto view =
            std::unique_ptr<VGridDropDownView>(new VGridDropDownView(nullptr, choices.get()));
        auto* control = static_cast<VGridDropDown*>(view->GetControl());
        VGridDropDownList* list = control->GetList();
        ASSERT_NE(list, nullptr);
        list->SetMaximumHeight(r.maximum);
        EXPECT_EQ(list->GetListHeight(500), r.height) << r.count << " " << r.maximum;
        EXPECT_EQ(list->HasItems(), r.count > 0);
    }
}

// A drop-down view over the choices, its command holding "b", in the window.
class GridDropDowns : public GridControls {
protected:
    VGridDropDownView* MakeView(const std::vector<std::string>& texts, const char* value) {
        auto choices = Choices(texts);
        auto* view = Place(new VGridDropDownView(fRoot, choices.get()));
        if (value) {
            const VText v = kztest::Text(value);
            view->SetValue(&v, false);
        }
        return view;
    }
    static VGridDropDownList* ListOf(VGridDropDownView* view) {
        return static_cast<VGridDropDown*>(view->GetControl())->GetList();
    }
    static std::string ValueText(VGridDropDownView* view) {
        VStr<255> text;
        if (view->GetValue()) view->GetValue()->GetFormattedString(&text, nullptr, kCurrentElement);
        return view->GetValue() ? kztest::Ascii(text) : "<none>";
    }
    // Clicks the arrow (101, 41, 7, 7) with the keys queued.
    bool ClickArrow(VGridDropDownView* view, const std::vector<std::pair<uint8_t, char>>& keys) {
        uint32_t when = TickCount() + 2;
        for (const auto& k : keys) {
            PostKey(k.first, k.second, when);
            when += 2;
        }
        VClic click = ClickAt(103, 43);
        return view->Click(click);
    }
};

// Down from "b" and Return picks "c": the value becomes the text, and the view's parent hears
// 20000 from the list. Escape keeps "b" and puts element 2 back. A value that is not a choice
// opens on no element: Up then picks the last, Down the first. Tab closes and keeps the pick.
TEST_F(GridDropDowns, KeysInTheOpenListPickOrKeepTheValue) {
    const struct {
        const char* value;
        std::vector<std::pair<uint8_t, char>> keys;
        std::string after;
        int32_t current;
        size_t messages;
    } rows[] = {
        {"b", {{kVirtualDown, 0}, {kVirtualReturn, '\r'}}, "c", 3, 1},
        {"b", {{kVirtualDown, 0}, {kVirtualEscape, 0x1B}}, "b", 2, 0},
        {"zz", {{kVirtualUp, 0}, {kVirtualReturn, '\r'}}, "c", 3, 1},
        {"zz", {{kVirtualDown, 0}, {kVirtualReturn, '\r'}}, "a", 1, 1},
        {"b", {{kVirtualUp, 0}, {kVirtualTab, '\t'}}, "a", 1, 1},
        {nullptr, {{kVirtualReturn, '\r'}}, "a", 1, 1},
        // Opened on no element and closed without a pick: nothing is committed or sent.
        {"zz", {{kVirtualReturn, '\r'}}, "zz", 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.value ? r.value : "none") + " -> " + r.after);
        fRoot->fMessages.clear();
        VGridDropDownView* view = MakeView({"a", "b", "c"}, r.value);
        VGridDropDownList* list = ListOf(view);
        EXPECT_TRUE(ClickArrow(view, r.keys));
        EXPECT_EQ(ValueText(view), r.after);
        EXPECT_EQ(list->GetChoices()->GetCurrentElement(), r.current);
        EXPECT_EQ(MessagesOf(kGridDropDownCommand),
                  std::vector<intptr_t>(r.messages, reinterpret_cast<intptr_t>(list)));
        // The list was placed over the host, 5 narrower; its content is gone again.
        int32_t h = -1, v = -1;
        list->GetPosition(h, v);
        EXPECT_EQ(RectText(VRect(h, v, list->GetWidth(), list->GetHeight())),
                  Rect4(0, 0, kHostWidth - 5, kHostHeight));
        EXPECT_EQ(list->GetScroller(), nullptr);
        EXPECT_EQ(list->GetTextList(), nullptr);
        EXPECT_EQ(list->GetPopupWindow(), nullptr);
        delete view;
    }
}

// A drop-down view whose key handling closes the window, as a method may.
class ClosingView : public VGridDropDownView {
public:
    ClosingView(VView* parent, const VArrayString* choices, TestRoot** root)
        : VGridDropDownView(parent, choices), fRoot(root) {}
    int16_t HandleKey(VKeySwitch&) override {
        ++*fKeys;
        TestRoot* root = *fRoot;
        *fRoot = nullptr;
        delete root;
        return kKeyHandled;
    }
    TestRoot** fRoot;
    int* fKeys = nullptr;
};

// A key that the list hands to its parent while open may close the window and so delete the
// list, its view and command: neither the key handling nor the pick that follows the loop
// touches them afterwards, and the keys still queued are not read by a loop that is gone.
TEST_F(GridDropDowns, AWindowClosedByAKeyInTheOpenListEndsEverythingQuietly) {
    auto choices = Choices({"a", "b"});
    int keys = 0;
    auto* view = Place(new ClosingView(fRoot, choices.get(), &fRoot));
    view->fKeys = &keys;
    EXPECT_TRUE(ClickArrow(view, {{11, 'q'}, {kVirtualReturn, '\r'}}));
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(fRoot, nullptr);
    FlushEvents(everyEvent, 0);
}

// A closing window deletes every frame in it, the drop-down list before its view: the view
// then deletes its control and command without the list.
TEST_F(GridDropDowns, ClosingTheWindowTakesTheViewsAndTheirListsWithIt) {
    auto choices = Choices({"a", "b"});
    Place(new VGridDropDownView(fRoot, choices.get()));
    Place(new VGridCheckBoxView(fRoot, true));
    TestRoot* root = fRoot;
    fRoot = nullptr;
    delete root;
    SUCCEED();
}

// No choices, or no choices array at all: a click opens nothing and changes nothing.
TEST_F(GridDropDowns, EmptyChoiceListsNeverOpenOrCrash) {
    for (bool none : {false, true}) {
        fRoot->fMessages.clear();
        auto empty = Choices({});
        auto* view = Place(new VGridDropDownView(fRoot, none ? nullptr : empty.get()));
        VGridDropDownList* list = ListOf(view);
        ASSERT_NE(list->GetChoices(), nullptr);
        EXPECT_EQ(list->GetChoices()->GetCount(), 0);
        EXPECT_FALSE(list->HasItems());
        EXPECT_EQ(list->GetListHeight(500), 0);
        EXPECT_TRUE(ClickArrow(view, {{kVirtualReturn, '\r'}}));
        EXPECT_EQ(ValueText(view), "<none>");
        EXPECT_TRUE(MessagesOf(kGridDropDownCommand).empty());
        VClic click = ClickAt(103, 43);
        list->OpenPopup(click);
        EXPECT_EQ(list->GetPopupWindow(), nullptr);
        VKeySwitch key;
        EXPECT_EQ(list->HandleKey(key), kKeyHandled);
        FlushEvents(everyEvent, 0);
        delete view;
    }
}

// Outside the pop-up: the list is 'LBDD', makes no editor, ignores -1000, and a hidden list
// takes no key.
TEST_F(GridDropDowns, TheListsKindMessagesAndKeysOutsideThePopup) {
    VGridDropDownView* view = MakeView({"a"}, nullptr);
    VGridDropDownList* list = ListOf(view);
    EXPECT_EQ(list->GetSignature(), kGridDropListKind);
    EXPECT_EQ(list->CreateEditor(), nullptr);
    EXPECT_EQ(list->SendMessage(list, kMsgListSelectionChanged, nullptr), 0);
    EXPECT_EQ(list->GetListWidth(1024), list->GetWidth());
    VRect rect(1, 1, 1, 1);
    list->GetArrowRect(rect);
    EXPECT_TRUE(rect.IsEmpty());
    list->GetContentRect(rect);
    EXPECT_TRUE(rect.IsEmpty());
    VKeySwitch key;
    list->SetVisible(false);
    EXPECT_EQ(list->HandleKey(key), kKeyNotHandled);
    // The view answers only its own command.
    EXPECT_EQ(view->FindCommand(kGridDropDownCommand), view->GetOwnCommand());
    EXPECT_EQ(view->FindCommand(kGridCheckBoxCommand), nullptr);
    delete view;
}

// The cell format draws a number column of control kind 2 through the column's check-box view,
// placed on the cell (40, 60, 80, 20): inset (42, 62, 76, 16), the box at (42, 62).
TEST_F(GridControls, TheCellFormatDrawsThroughTheCheckBoxView) {
    auto view = std::make_unique<VGridCheckBoxView>(nullptr, true);
    TestColumn column;
    column.fKind = kGridControlCheckBox;
    column.fView = view.get();
    VGridFormat format;
    const struct { int32_t value, themeValue; } rows[] = {{1, 1}, {2, 2}, {9, 2}, {0, 0}};
    for (const auto& r : rows) {
        VLong value(r.value);
        kzplat::ClearThemeCalls();
        format.DrawValue(&column, fPainter.get(), &value, VRect(40, 60, 80, 20));
        Drawn d{kzplat::ThemeCallLines(), {}};
        EXPECT_EQ(Buttons(d),
                  std::vector<std::string>{"DrawThemeButton " + Rect4(42, 62, 14, 16) +
                                           " kind 1 state 1 value " + std::to_string(r.themeValue) +
                                           " adornment 0x0 label"})
            << r.value;
    }
}

} // namespace
