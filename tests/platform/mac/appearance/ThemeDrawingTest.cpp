// The theme's drawing calls: what each records, the callbacks it runs and in which order, the
// bounds it answers, and a few pixels of each plain rendition worked out from the theme table.
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// A 32-bit world of the size, current and cleared of earlier records.
class ThemeDrawing : public ::testing::Test {
protected:
    // Rect lists top, left, bottom, right, so the world is 200 wide and 120 high. The theme calls
    // take no port and draw into the current one, hence SetGWorld. The call record is shared by
    // the process and is cleared last, so that tests can compare it whole or by index.
    void SetUp() override {
        const Rect bounds{0, 0, 120, 200};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        kzplat::ClearThemeCalls();
    }
    void TearDown() override { DisposeGWorld(fWorld); }
    // Takes the horizontal coordinate first, the opposite of the order in a Rect or Point
    // initializer. A pixel right of left edge 10 and below top 20 is At(11, 21).
    uint32_t At(int16_t h, int16_t v) const { return kzplat::PortPixel(fWorld, h, v); }

    GWorldPtr fWorld = nullptr;
};

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const kzplat::ThemeCall& c : kzplat::ThemeCalls())
        out.push_back(c.name);
    return out;
}

// What the callbacks saw, in order.
struct Seen {
    // "erase", "label", or "title" followed by the style and direction numbers, as in "title 3 0"
    // for a front tab facing north.
    std::string what;
    Rect bounds;
    // Stays 0 for erase and title entries, whose callbacks are given no button kind; the same goes
    // for the empty info below.
    ThemeButtonKind kind = 0;
    ThemeButtonDrawInfo info{};
    URefCon data = 0;
    int16_t depth = 0;
    bool color = false;
};
// The callbacks are plain functions and cannot capture a test's variables, so they report here.
// The fixture does not empty it: a test that reads it must clear it first.
std::vector<Seen> gSeen;

// The three callbacks take their user data at different places: third here, fourth in the label
// callback and last in the title callback. Bounds are copied by value, so an entry does not depend
// on the caller's storage after the callback returns.
void EraseSeen(const Rect* bounds, URefCon data, int16_t depth, Boolean color) {
    gSeen.push_back({"erase", *bounds, 0, {}, data, depth, color != 0});
}

void LabelSeen(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
               URefCon data, int16_t depth, Boolean color) {
    gSeen.push_back({"label", *bounds, kind, *info, data, depth, color != 0});
}

void TitleSeen(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction, int16_t depth,
               Boolean color, URefCon data) {
    gSeen.push_back({"title " + std::to_string(style) + " " + std::to_string(direction),
                     *bounds,
                     0,
                     {},
                     data,
                     depth,
                     color != 0});
}

// Rect is a plain C struct with no comparison of its own, so the four edges are compared one by
// one.
bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ThemeDrawing, AButtonErasesItsBackgroundThenDrawsThenLabelsItsContent) {
    gSeen.clear();
    ThemeEraseUPP erase = NewThemeEraseUPP(EraseSeen);
    ThemeButtonDrawUPP label = NewThemeButtonDrawUPP(LabelSeen);
    EXPECT_EQ(kzplat::LiveThemeCallbacks(), 2);
    // Creating the callbacks is recorded as well. The record is cleared after this check, so that
    // the comparison of lines further down sees the drawing alone.
    EXPECT_EQ(Names(), (std::vector<std::string>{"NewThemeEraseUPP", "NewThemeButtonDrawUPP"}));
    kzplat::ClearThemeCalls();
    int userRecord = 0;
    // The address serves as an opaque value. It has to reach both callbacks and the record
    // unchanged, and nothing reads through it.
    const URefCon data = reinterpret_cast<URefCon>(&userRecord);
    // Left 10, top 20, right 90, bottom 40. The background reaches 1 pixel out on three sides and
    // 2 below, which takes in the shadow. The content lies 10 in from either side, 2 below the top
    // and 3 above the bottom.
    const Rect r{20, 10, 40, 90};
    const ThemeButtonDrawInfo info{kThemeStateActive, kThemeButtonOff, kThemeAdornmentDefault};
    ASSERT_EQ(DrawThemeButton(&r, kThemePushButton, &info, nullptr, erase, label, data), noErr);

    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].what, "erase");
    EXPECT_TRUE(SameRect(gSeen[0].bounds, Rect{19, 9, 42, 91})) << "the background bounds";
    EXPECT_EQ(gSeen[0].data, data);
    EXPECT_EQ(gSeen[1].what, "label");
    EXPECT_TRUE(SameRect(gSeen[1].bounds, Rect{22, 20, 37, 80})) << "the content bounds";
    EXPECT_EQ(gSeen[1].kind, kThemePushButton);
    EXPECT_EQ(gSeen[1].info.adornment, kThemeAdornmentDefault);
    EXPECT_EQ(gSeen[1].data, data);
    EXPECT_EQ(gSeen[1].depth, 32);
    EXPECT_TRUE(gSeen[1].color);

    // The record prints left, top, right, bottom, not the order of a Rect initializer: the
    // background {19, 9, 42, 91} reads 9,19,91,42. The button's own line comes before those of the
    // callbacks it runs.
    EXPECT_EQ(kzplat::ThemeCallLines(),
              (std::vector<std::string>{
                  "DrawThemeButton 10,20,90,40 kind 0 state 1 value 0 adornment 0x1 erase label",
                  "InvokeThemeEraseUPP 9,19,91,42 depth 32 color 1",
                  "InvokeThemeButtonDrawUPP 20,22,80,37 kind 0 state 1 value 0 adornment 0x1 "
                  "depth 32 color 1",
              }));
    EXPECT_EQ(kzplat::ThemeCalls()[0].data, data);

    DisposeThemeEraseUPP(erase);
    DisposeThemeButtonDrawUPP(label);
    // Disposing of a null callback is allowed and must not push the live count below zero.
    DisposeThemeButtonDrawUPP(nullptr);
    EXPECT_EQ(kzplat::LiveThemeCallbacks(), 0);
}

TEST_F(ThemeDrawing, WithoutCallbacksOnlyTheButtonIsDrawnAndBadArgumentsDrawNothing) {
    const Rect r{20, 10, 40, 90};
    const ThemeButtonDrawInfo info{kThemeStateActive, 0, 0};
    ASSERT_EQ(DrawThemeButton(&r, kThemeBevelButton, &info, nullptr, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(Names(), std::vector<std::string>{"DrawThemeButton"});
    kzplat::ClearThemeCalls();
    // Samples every seventh pixel of row 30, which crosses the button drawn above from column 10
    // to 89. Any drawing by the refused calls along that row is likely to change one of the 29
    // samples.
    const std::vector<uint32_t> before = [&] {
        std::vector<uint32_t> px;
        for (int16_t h = 0; h < 200; h += 7)
            px.push_back(At(h, 30));
        return px;
    }();
    // The last button kind is 27, so 28 is the first value out of range.
    EXPECT_EQ(DrawThemeButton(&r, 28, &info, nullptr, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemeButton(nullptr, 0, &info, nullptr, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemeButton(&r, 0, nullptr, nullptr, nullptr, nullptr, 0), paramErr);
    // Four different values, so that a refused call that clears or partly fills the result shows
    // up.
    Rect out{1, 2, 3, 4};
    EXPECT_EQ(GetThemeButtonContentBounds(&r, 28, &info, &out), paramErr);
    EXPECT_TRUE(SameRect(out, Rect{1, 2, 3, 4}));
    // Refused calls are recorded too: three draws and one question about the content bounds. Their
    // lines end in the error, and -50 is paramErr.
    EXPECT_EQ(kzplat::ThemeCalls().size(), 4u);
    EXPECT_EQ(kzplat::ThemeCalls()[0].Line(), "DrawThemeButton 10,20,90,40 kind 28 -> error -50");
    std::vector<uint32_t> after;
    for (int16_t h = 0; h < 200; h += 7)
        after.push_back(At(h, 30));
    EXPECT_EQ(after, before);
}

TEST_F(ThemeDrawing, BackgroundAndContentBoundsByKind) {
    // Bounds 100 x 30 at (10, 20); the answers follow the theme table.
    const Rect r{20, 10, 50, 110};
    struct Case {
        ThemeButtonKind kind;
        ThemeButtonAdornment adornment;
        // Push button: the focus ring adds 3 on every side of the plain background, so 19, 9, 52,
        // 111 becomes 16, 6, 55, 114, while the content stays put. Check box: its background is a
        // 16-pixel band centred in the height of 30, from 20 + 7 = 27 to 43, and its content
        // starts 18 from the left, after the mark.
        Rect background, content;
    } const cases[] = {
        {kThemePushButton, 0, {19, 9, 52, 111}, {22, 20, 47, 100}},
        {kThemePushButton, kThemeAdornmentFocus, {16, 6, 55, 114}, {22, 20, 47, 100}},
        {kThemeCheckBox, 0, {27, 10, 43, 110}, {20, 28, 50, 110}},
        {kThemeSmallCheckBox, 0, {28, 10, 42, 110}, {20, 26, 50, 110}},
        {kThemeMiniRadioButton, 0, {30, 10, 41, 110}, {20, 24, 50, 110}},
        {kThemeBevelButton, 0, {20, 10, 50, 110}, {23, 13, 47, 107}},
        {kThemePopupButton, 0, {19, 9, 52, 111}, {22, 18, 47, 86}},
        {kThemeListHeaderButton, 0, {20, 10, 50, 110}, {21, 14, 49, 106}},
        {kThemePushButtonSmall, 0, {19, 9, 52, 111}, {22, 18, 48, 102}},
        {kThemePushButtonMini, 0, {19, 9, 52, 111}, {21, 16, 49, 104}},
    };
    for (const Case& c : cases) {
        const ThemeButtonDrawInfo info{kThemeStateActive, 0, c.adornment};
        Rect back{}, content{};
        ASSERT_EQ(GetThemeButtonBackgroundBounds(&r, c.kind, &info, &back), noErr);
        ASSERT_EQ(GetThemeButtonContentBounds(&r, c.kind, &info, &content), noErr);
        EXPECT_TRUE(SameRect(back, c.background)) << c.kind << " background";
        EXPECT_TRUE(SameRect(content, c.content)) << c.kind << " content";
    }
    // Every kind from 0 to 27 answers; the content never turns inside out.
    const Rect tiny{5, 5, 6, 6};
    // The bounds are 1 by 1, smaller than the insets of a push button, so plain subtraction would
    // put the right edge left of the left one. The content may be empty but not reversed.
    for (ThemeButtonKind kind = 0; kind <= kThemeLastButtonKind; ++kind) {
        const ThemeButtonDrawInfo info{kThemeStateActive, 0, 0};
        Rect content{};
        ASSERT_EQ(GetThemeButtonContentBounds(&tiny, kind, &info, &content), noErr) << kind;
        EXPECT_LE(content.left, content.right) << kind;
        EXPECT_LE(content.top, content.bottom) << kind;
    }
}

TEST_F(ThemeDrawing, GrowingAProbeGrowsItsContentUntilATextFits) {
    // The content of a push button grows by one with each pixel its bounds grow.
    const ThemeButtonDrawInfo info{kThemeStateActive, 0, 0};
    // Top 0, left 0, bottom 11, right 30: the probe is 30 wide and 11 high. The mini push button's
    // content lies 6 in from either side, so the width goes from 18 to 19. A probe narrower than
    // its insets would be held at empty and would not show the growth.
    Rect q{0, 0, 11, 30};
    Rect before{}, after{};
    ASSERT_EQ(GetThemeButtonContentBounds(&q, kThemePushButtonMini, &info, &before), noErr);
    q.right += 1;
    ASSERT_EQ(GetThemeButtonContentBounds(&q, kThemePushButtonMini, &info, &after), noErr);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 1);
}

TEST_F(ThemeDrawing, ButtonPixelsFollowTheStateAndValue) {
    struct Case {
        ThemeButtonKind kind;
        ThemeButtonDrawInfo info;
        // Where to look, horizontal first: 50, 30 is the middle of the button, while 50, 17 lies 3
        // above its top edge.
        int16_t h, v;
        uint32_t expected;
        const char* what;
    } const cases[] = {
        // Push button (10, 20, 90, 40): body, frame, the shadow below it.
        {kThemePushButton, {kThemeStateActive, 0, 0}, 50, 30, 0xF8F8F8, "active body"},
        {kThemePushButton, {kThemeStatePressed, 0, 0}, 50, 30, 0x9CC6EF, "pressed body"},
        {kThemePushButton, {kThemeStateInactive, 0, 0}, 50, 30, 0xEEEEEE, "inactive body"},
        {kThemePushButton, {kThemeStateUnavailable, 0, 0}, 50, 30, 0xF4F4F4, "unavailable"},
        {kThemePushButton,
         {kThemeStateUnavailableInactive, 0, 0},
         50,
         30,
         0xF0F0F0,
         "unavailable inactive"},
        {kThemePushButton, {kThemeStateActive, 0, 0}, 50, 20, 0x6E6E6E, "frame top"},
        {kThemePushButton, {kThemeStateActive, 0, 0}, 50, 40, 0xC6C6C6, "shadow"},
        {kThemePushButton,
         {kThemeStateActive, 0, kThemeAdornmentDefault},
         50,
         21,
         0x3875D7,
         "default ring"},
        {kThemePushButton,
         {kThemeStateActive, 0, kThemeAdornmentFocus},
         50,
         17,
         0x6B9FE8,
         "focus ring"},
        {kThemePushButton,
         {kThemeStateActive, 0, kThemeAdornmentFocus},
         50,
         19,
         kWhite,
         "between the ring and the button"},
        // Check box: the 14-pixel mark at (12, 23); its middle is marked when on.
        {kThemeCheckBox, {kThemeStateActive, kThemeButtonOn, 0}, 18, 29, 0x000000, "check mark"},
        {kThemeCheckBox, {kThemeStateActive, kThemeButtonOff, 0}, 18, 29, 0xF8F8F8, "unchecked"},
        {kThemeCheckBox, {kThemeStateActive, kThemeButtonOff, 0}, 12, 29, 0x6E6E6E, "box"},
        {kThemeCheckBox, {kThemeStateActive, kThemeButtonOff, 0}, 40, 29, kWhite, "label area"},
        // Radio button: the dot in the middle when on.
        {kThemeRadioButton, {kThemeStateActive, kThemeButtonOn, 0}, 18, 29, 0x000000, "dot"},
        {kThemeRadioButton,
         {kThemeStateInactive, kThemeButtonOn, 0},
         18,
         29,
         0x7F7F7F,
         "inactive dot"},
        // Bevel button: light inner top-left, dark inner bottom-right; on darkens the body.
        {kThemeBevelButton, {kThemeStateActive, 0, 0}, 11, 30, kWhite, "bevel light"},
        {kThemeBevelButton, {kThemeStateActive, 0, 0}, 88, 30, 0xA5A5A5, "bevel dark"},
        {kThemeBevelButton, {kThemeStateActive, kThemeButtonOn, 0}, 50, 30, 0xD6D6D6, "on"},
        // Pop-up button: the arrow part's separator 20 pixels from the right, its arrow.
        {kThemePopupButton, {kThemeStateActive, 0, 0}, 70, 30, 0x6E6E6E, "separator"},
        {kThemePopupButton, {kThemeStateActive, 0, 0}, 80, 28, 0x000000, "arrow"},
    };
    // Left 10, top 20, right 90, bottom 40. Right and bottom are exclusive, so the last row of the
    // button is 39 and the shadow at row 40 lies outside. The pop-up's separator is at 90 - 20 =
    // 70.
    const Rect r{20, 10, 40, 90};
    const Rect all{0, 0, 120, 200};
    for (const Case& c : cases) {
        // Each case draws at the same place, and rings and shadows reach outside the button's
        // bounds, so the whole world is erased and not just the button.
        EraseRect(&all);
        ASSERT_EQ(DrawThemeButton(&r, c.kind, &c.info, nullptr, nullptr, nullptr, 0), noErr);
        EXPECT_EQ(At(c.h, c.v), c.expected) << c.what;
    }
}

TEST_F(ThemeDrawing, TheButtonKeepsThePortsStateAndLogsOneLine) {
    // From here the port keeps a log of what is drawn into it. A button has to appear there as one
    // entry, not as the separate shapes it is made of.
    kzplat::RecordPort(fWorld, true);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    // Pen size, pen place and foreground colour all differ from the defaults, so a button that
    // changes one without putting it back is noticed after the loop.
    PenSize(3, 2);
    MoveTo(7, 8);
    const ThemeButtonDrawInfo info{kThemeStateActive, kThemeButtonOn, kThemeAdornmentFocus};
    const Rect r{20, 10, 40, 90};
    for (ThemeButtonKind kind = 0; kind <= kThemeLastButtonKind; ++kind)
        ASSERT_EQ(DrawThemeButton(&r, kind, &info, nullptr, nullptr, nullptr, 0), noErr);
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(fore.green, 0);
    PenState pen{};
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(pen.pnSize.v, 2);
    EXPECT_EQ(pen.pnLoc.h, 7);
    EXPECT_EQ(pen.pnLoc.v, 8);
    const std::vector<std::string> log = kzplat::PortLog(fWorld);
    // Kinds 0 to 27 make 28 entries, in the order drawn, so entry 5 belongs to kind 5. The earlier
    // pen and colour calls add none.
    ASSERT_EQ(log.size(), size_t{kThemeLastButtonKind} + 1);
    EXPECT_EQ(log[5], "DrawThemeButton 10,20,90,40 kind 5 state 1 value 1 adornment 0x4");
    // Stops the log while the world still exists; TearDown disposes of it.
    kzplat::RecordPort(fWorld, false);
}

TEST_F(ThemeDrawing, TheDrawingStateRoundTrips) {
    // The two colours differ in every component, so a mix-up of foreground and background on the
    // way back would show.
    const RGBColor blue{0, 0, 0xFFFF}, yellow{0xFFFF, 0xFFFF, 0};
    RGBForeColor(&blue);
    RGBBackColor(&yellow);
    PenSize(4, 5);
    PenMode(patXor);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    BackPat(&gray);
    TextMode(srcCopy);

    ThemeDrawingState saved = nullptr;
    ASSERT_EQ(GetThemeDrawingState(&saved), noErr);
    ASSERT_NE(saved, nullptr);
    // Counts saved states that have not been disposed of. It goes back to 0 only when the state is
    // given up, which lets the test follow ownership.
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 1);
    // Normalizing puts plain settings in place of the ones just saved: the foreground loses its
    // blue and the text mode becomes srcOr. Without this step the restore below would have nothing
    // to undo.
    ASSERT_EQ(NormalizeThemeDrawingState(), noErr);
    RGBColor c{};
    GetForeColor(&c);
    EXPECT_EQ(c.blue, 0);
    EXPECT_EQ(GetPortTextMode(fWorld), srcOr);

    // True restores the settings and disposes of the state in one call, so saved is dead from here
    // on; the two calls that use it again have to be refused.
    ASSERT_EQ(SetThemeDrawingState(saved, true), noErr);
    GetForeColor(&c);
    EXPECT_EQ(c.blue, 0xFFFF);
    EXPECT_EQ(c.red, 0);
    GetBackColor(&c);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.blue, 0);
    PenState pen{};
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 4);
    EXPECT_EQ(pen.pnSize.v, 5);
    EXPECT_EQ(pen.pnMode, patXor);
    EXPECT_EQ(GetPortTextMode(fWorld), srcCopy);
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);
    // A disposed state is refused and changes nothing.
    EXPECT_EQ(SetThemeDrawingState(saved, true), paramErr);
    EXPECT_EQ(DisposeThemeDrawingState(saved), paramErr);
    EXPECT_EQ(GetThemeDrawingState(nullptr), paramErr);

    ThemeDrawingState kept = nullptr;
    ASSERT_EQ(GetThemeDrawingState(&kept), noErr);
    // False restores but leaves the state alive, so the caller still owes it a
    // DisposeThemeDrawingState. The live count stays at 1 until then.
    EXPECT_EQ(SetThemeDrawingState(kept, false), noErr);
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 1);
    EXPECT_EQ(DisposeThemeDrawingState(kept), noErr);
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);
    // Nine entries, refused calls included. The third is the restore that also disposed of the
    // state; the fourth is the second try with the dead state, and its record carries the error.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{
                  "GetThemeDrawingState", "NormalizeThemeDrawingState", "SetThemeDrawingState",
                  "SetThemeDrawingState", "DisposeThemeDrawingState", "GetThemeDrawingState",
                  "GetThemeDrawingState", "SetThemeDrawingState", "DisposeThemeDrawingState"}));
    EXPECT_EQ(kzplat::ThemeCalls()[2].args, "dispose");
    EXPECT_EQ(kzplat::ThemeCalls()[3].args, "dispose -> error -50");
}

TEST_F(ThemeDrawing, PensBackgroundsAndTextColoursSetThePort) {
    // A theme pen is set as the port's foreground colour, the same one that SetThemeTextColor
    // replaces a few lines below.
    ASSERT_EQ(SetThemePen(kThemeBrushBevelActiveDark, 32, true), noErr);
    RGBColor c{};
    GetForeColor(&c);
    EXPECT_EQ(c.red, 0x8C8C);
    ASSERT_EQ(SetThemeTextColor(kThemeTextColorTabNonFrontInactive, 8, true), noErr);
    GetForeColor(&c);
    EXPECT_EQ(c.red, 0x8F8F);
    ASSERT_EQ(SetThemeBackground(kThemeBrushUtilityWindowBackgroundActive, 32, true), noErr);
    GetBackColor(&c);
    EXPECT_EQ(c.red, 0xE0E0);
    const Rect r{0, 0, 10, 10};
    // Erasing paints with the background, so the pixel shows that the brush is used for drawing
    // and not merely reported by GetBackColor.
    EraseRect(&r);
    EXPECT_EQ(At(5, 5), 0xE0E0E0u);
    // A brush the theme lacks leaves the port alone.
    EXPECT_EQ(SetThemePen(999, 32, true), kThemeUnknownColorErr);
    EXPECT_EQ(SetThemeBackground(999, 32, true), kThemeUnknownColorErr);
    // The foreground is still the tab text colour, the last one set with success, and not the pen
    // colour from the start of the test.
    GetForeColor(&c);
    EXPECT_EQ(c.red, 0x8F8F);
    GetBackColor(&c);
    EXPECT_EQ(c.red, 0xE0E0);
    EXPECT_EQ(kzplat::ThemeCallLines(),
              (std::vector<std::string>{"SetThemePen brush 45 depth 32 color 1",
                                        "SetThemeTextColor color 43 depth 8 color 1",
                                        "SetThemeBackground brush 7 depth 32 color 1",
                                        "SetThemePen brush 999 depth 32 color 1 -> error -30567",
                                        "SetThemeBackground brush 999 depth 32 color 1 -> error "
                                        "-30567"}));
}

TEST_F(ThemeDrawing, EveryBrushAndTextColourTheLooksNameExists) {
    // Checks that these ids are known, not what colours they give. The list has gaps, so other
    // numbers in the range say nothing about the theme.
    const ThemeBrush brushes[] = {1,  2,  3,  4,  7,  8,  10, 26, 32, 33, 34, 36,
                                  37, 44, 45, 46, 47, 48, 49, 51, 52, 53, -1, -2};
    for (ThemeBrush b : brushes) {
        RGBColor c{};
        EXPECT_EQ(GetThemeBrushAsColor(b, 32, true, &c), noErr) << b;
    }
    const ThemeTextColor colours[] = {1, 2, 12, 13, 15, 16, 18, 19, 39, 40, 41, 42, 43, 45, 46};
    for (ThemeTextColor t : colours) {
        RGBColor c{};
        EXPECT_EQ(GetThemeTextColor(t, 32, true, &c), noErr) << t;
    }
    RGBColor white{};
    ASSERT_EQ(GetThemeBrushAsColor(kThemeBrushWhite, 32, true, &white), noErr);
    // The AND of the three components is 0xFFFF only when each of them is 0xFFFF.
    EXPECT_EQ(white.red & white.green & white.blue, 0xFFFF);
    EXPECT_EQ(kzplat::ThemeCalls().back().Line(),
              "GetThemeBrushAsColor brush -2 depth 32 color 1 -> FFFF,FFFF,FFFF");
}

TEST_F(ThemeDrawing, TheMetricsTheLooksRead) {
    struct Case {
        ThemeMetric metric;
        int32_t value;
    } const cases[] = {{kThemeMetricDisclosureTriangleHeight, 12},
                       {kThemeMetricDisclosureTriangleWidth, 12},
                       {kThemeMetricPopupButtonHeight, 20},
                       {kThemeMetricLargeRoundButtonSize, 25}};
    for (const Case& c : cases) {
        int32_t v = -1;
        EXPECT_EQ(GetThemeMetric(c.metric, &v), noErr);
        EXPECT_EQ(v, c.value) << c.metric;
    }
    // The first entry is the first case of the loop, since SetUp cleared the record. The line
    // holds the answer as well as the metric's number: 25 gives 12.
    EXPECT_EQ(kzplat::ThemeCalls().front().Line(), "GetThemeMetric metric 25 -> 12");
    int32_t v = 0;
    EXPECT_EQ(GetThemeMetric(9999, &v), paramErr);
    EXPECT_EQ(kzplat::ThemeCalls().back().Line(), "GetThemeMetric metric 9999 -> error -50");
}

TEST_F(ThemeDrawing, FramesLieOnePixelOutsideAndLeaveTheInsideAlone) {
    const Rect r{20, 20, 40, 60};
    // The inside is painted green first, so a frame that strays inward or fills its middle is seen
    // at once.
    const RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    PaintRect(&r);
    ASSERT_EQ(DrawThemeEditTextFrame(&r, kThemeStateActive), noErr);
    // Left is 20 and right 60. The right edge is exclusive, so the frame lies in columns 19 and
    // 60, the first ones outside on either side, and column 20 is still green.
    EXPECT_EQ(At(19, 30), 0x6E6E6Eu);
    EXPECT_EQ(At(20, 30), 0x00FF00u);
    EXPECT_EQ(At(60, 30), 0x6E6E6Eu);
    // Drawn over the edit frame at the same bounds: the top edge at row 19 now has the inactive
    // colour, so the later frame replaces the earlier one.
    ASSERT_EQ(DrawThemeListBoxFrame(&r, kThemeStateInactive), noErr);
    EXPECT_EQ(At(40, 19), 0xA5A5A5u);
    EXPECT_EQ(At(40, 20), 0x00FF00u);
    // The focus ring: 2 pixels, from 3 outside.
    ASSERT_EQ(DrawThemeFocusRect(&r, true), noErr);
    EXPECT_EQ(At(17, 30), 0x6B9FE8u);
    EXPECT_EQ(At(18, 30), 0x6B9FE8u);
    // The ring takes columns 17 and 18; column 16 is already clear of it.
    EXPECT_EQ(At(16, 30), kWhite);
    const Rect other{70, 70, 90, 90};
    // With false no ring appears around a place that had none. The call is still recorded, with
    // focus 0.
    ASSERT_EQ(DrawThemeFocusRect(&other, false), noErr);
    EXPECT_EQ(At(68, 80), kWhite);
    ASSERT_EQ(DrawThemePrimaryGroup(&other, kThemeStatePressed), noErr);
    // Unlike the edit, list and focus frames, the group's frame lies on the bounds: column 70 is
    // its own left edge.
    EXPECT_EQ(At(70, 80), 0x9C9C9Cu);
    EXPECT_EQ(At(71, 80), kWhite);
    EXPECT_EQ(At(80, 80), kWhite) << "a group's inside is not filled";
    EXPECT_EQ(kzplat::ThemeCallLines(),
              (std::vector<std::string>{"DrawThemeEditTextFrame 20,20,60,40 state 1",
                                        "DrawThemeListBoxFrame 20,20,60,40 state 0",
                                        "DrawThemeFocusRect 20,20,60,40 focus 1",
                                        "DrawThemeFocusRect 70,70,90,90 focus 0",
                                        "DrawThemePrimaryGroup 70,70,90,90 state 2"}));
}

TEST_F(ThemeDrawing, TabsPaneAndRegion) {
    gSeen.clear();
    ThemeTabTitleDrawUPP title = NewThemeTabTitleDrawUPP(TitleSeen);
    // A tab 50 wide and 21 high. Its title area is 2 in from the left and right ends and 3 in from
    // the top and bottom.
    const Rect north{10, 10, 31, 60};
    ASSERT_EQ(DrawThemeTab(&north, kThemeTabFront, kThemeTabNorth, title, 42), noErr);
    // The same size turned on its side. The title's insets turn with it: now 2 at the top and
    // bottom and 3 at the left and right.
    const Rect west{40, 10, 90, 31};
    ASSERT_EQ(DrawThemeTab(&west, kThemeTabNonFrontUnavailable, kThemeTabWest, title, 43), noErr);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].what, "title 3 0");
    EXPECT_TRUE(SameRect(gSeen[0].bounds, Rect{13, 12, 28, 58}));
    EXPECT_EQ(gSeen[0].data, 42u);
    EXPECT_EQ(gSeen[1].what, "title 5 3");
    EXPECT_TRUE(SameRect(gSeen[1].bounds, Rect{42, 13, 88, 28}));
    // A north tab: frame on top, left and right, open below; front tabs are light.
    EXPECT_EQ(At(30, 10), 0x6E6E6Eu);
    EXPECT_EQ(At(10, 20), 0x6E6E6Eu);
    EXPECT_EQ(At(30, 20), 0xF8F8F8u);
    // Row 30 is the tab's last row, since its bottom of 31 is exclusive. Body colour there means
    // that no frame closes the side toward the pane.
    EXPECT_EQ(At(30, 30), 0xF8F8F8u) << "the side toward the pane stays open";
    // A west tab is open on its right.
    EXPECT_EQ(At(30, 60), 0xEAEAEAu);
    EXPECT_EQ(At(10, 60), 0xA5A5A5u);

    // The pane covers part of both tabs, so their pixels have to be checked before it is drawn.
    const Rect pane{30, 10, 100, 150};
    ASSERT_EQ(DrawThemeTabPane(&pane, kThemeStateActive), noErr);
    EXPECT_EQ(At(80, 60), 0xF4F4F4u);
    EXPECT_EQ(At(10, 60), 0x6E6E6Eu);

    RgnHandle rgn = NewRgn();
    ASSERT_EQ(GetThemeTabRegion(&north, kThemeTabFront, kThemeTabNorth, rgn), noErr);
    Rect box{};
    GetRegionBounds(rgn, &box);
    // The region's bounds are the tab's whole rectangle. The caller makes the region, the call
    // fills it and the caller disposes of it.
    EXPECT_TRUE(SameRect(box, north));
    // Style 7 and direction 4 lie outside the accepted values, and a null region leaves nowhere to
    // put the answer; each is refused on its own, with the other arguments good.
    EXPECT_EQ(GetThemeTabRegion(&north, 7, kThemeTabNorth, rgn), paramErr);
    EXPECT_EQ(GetThemeTabRegion(&north, kThemeTabFront, 4, rgn), paramErr);
    EXPECT_EQ(GetThemeTabRegion(&north, kThemeTabFront, kThemeTabNorth, nullptr), paramErr);
    DisposeRgn(rgn);
    DisposeThemeTabTitleDrawUPP(title);
    EXPECT_EQ(kzplat::ThemeCallsNamed("DrawThemeTab")[0].args,
              "10,10,60,31 style 3 direction 0 label");
}

// Builds a track on a zeroed record, so the view size, press state and phase are 0 unless a test
// sets them afterwards. It makes the track active; a test for another state changes enableState on
// its copy.
ThemeTrackDrawInfo Track(ThemeTrackKind kind, Rect bounds, int32_t min, int32_t max, int32_t value,
                         ThemeTrackAttributes attributes) {
    ThemeTrackDrawInfo d{};
    d.kind = kind;
    d.bounds = bounds;
    d.min = min;
    d.max = max;
    d.value = value;
    d.attributes = attributes;
    d.enableState = kThemeTrackActive;
    return d;
}

TEST_F(ThemeDrawing, AProgressBarFillsItsValuesShare) {
    // 102 wide: 100 pixels inside the frame, half of them filled.
    const ThemeTrackDrawInfo d =
        Track(kThemeMediumProgressBar, Rect{10, 10, 24, 112}, 0, 100, 50, kThemeTrackHorizontal);
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(At(10, 15), 0x6E6E6Eu) << "frame";
    EXPECT_EQ(At(11, 15), 0x3875D7u);
    // The inside starts at column 11, and 50 filled pixels end at 11 + 50 - 1 = 60. Column 61 is
    // the first empty one, which pins the rounding.
    EXPECT_EQ(At(60, 15), 0x3875D7u);
    EXPECT_EQ(At(61, 15), kWhite);
    EXPECT_EQ(kzplat::ThemeCalls().back().Line(),
              "DrawThemeTrack 10,10,112,24 kind 3 min 0 max 100 value 50 attributes 0x1 enable 0 "
              "phase 0");
}

TEST_F(ThemeDrawing, ATrackWithoutARangeIsDrawnEmpty) {
    // The maximum not above the minimum: the groove and frame, no fill and no thumb, and no
    // division by the empty range.
    struct Case {
        ThemeTrackKind kind;
        // The cases cover a minimum equal to the maximum and one above it. In the last, taking one
        // from the other does not fit in 32 bits.
        int32_t min, max, value;
    } const cases[] = {
        {kThemeMediumProgressBar, 5, 5, 5},
        {kThemeLargeProgressBar, 100, 0, 50},
        {kThemeMediumSlider, 0, 0, 0},
        {kThemeMediumScrollBar, INT32_MAX, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        const Rect all{0, 0, 120, 200};
        EraseRect(&all);
        const ThemeTrackDrawInfo d = Track(c.kind, Rect{10, 10, 24, 112}, c.min, c.max, c.value,
                                           kThemeTrackHorizontal | kThemeTrackShowThumb);
        ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr) << c.kind;
        // Goes along the middle row, 10 + 14 / 2 = 17, through the 100 columns inside the frame.
        // It looks for the fill colour and for the thumb's body colour, so either one anywhere
        // along the track fails, with its column named.
        for (int16_t h = 11; h < 111; ++h) {
            const uint32_t px = At(h, 17);
            ASSERT_NE(px, 0x3875D7u) << c.kind << " filled at " << h;
            ASSERT_NE(px, 0xF8F8F8u) << c.kind << " thumb at " << h;
        }
    }
}

TEST_F(ThemeDrawing, ExtremeRangesAndValuesStayInTheTrack) {
    // A value outside the range is held to it; the widest range does not overflow.
    ThemeTrackDrawInfo d = Track(kThemeMediumProgressBar, Rect{10, 10, 24, 112}, INT32_MIN,
                                 INT32_MAX, INT32_MAX, kThemeTrackHorizontal);
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    // From INT32_MIN to INT32_MAX the range is 4294967295, more than 32 signed bits hold. A value
    // at the maximum must fill all 100 columns, and 110 is the last of them.
    EXPECT_EQ(At(110, 15), 0x3875D7u);
    EXPECT_EQ(At(112, 15), kWhite);
    const Rect all{0, 0, 120, 200};
    EraseRect(&all);
    d.min = 0;
    d.max = 10;
    // Held to the minimum of 0, so even the first inner column stays empty.
    d.value = -1000;
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(At(11, 15), kWhite);
    d.kind = 5; // a kind the theme lacks
    EXPECT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemeTrack(nullptr, nullptr, nullptr, 0), paramErr);
}

TEST_F(ThemeDrawing, SliderAndScrollBarThumbs) {
    // A slider 100 long and 12 thick: the 12-pixel thumb at the value's share of 88.
    ThemeTrackDrawInfo d = Track(kThemeSmallSlider, Rect{10, 10, 22, 110}, 0, 88, 44,
                                 kThemeTrackHorizontal | kThemeTrackShowThumb);
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    // The value's share is 88 * 44 / 88 = 44, so the thumb starts at 10 + 44 = 54 and takes
    // columns 54 to 65. Column 60 is in its body.
    EXPECT_EQ(At(54, 11), 0x6E6E6Eu) << "thumb frame left";
    EXPECT_EQ(At(60, 11), 0xF8F8F8u) << "thumb body";
    EXPECT_EQ(At(30, 16), 0xE0E0E0u) << "groove";
    // Row 11 is above the groove, which lies around the middle row 16: away from the thumb the
    // slider leaves the background as it was.
    EXPECT_EQ(At(30, 11), kWhite);
    // Without kThemeTrackShowThumb no thumb.
    const Rect all{0, 0, 120, 200};
    EraseRect(&all);
    d.attributes = kThemeTrackHorizontal;
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(At(60, 11), kWhite);

    // A vertical scroll bar from its arrows: the track above them.
    Rect track{};
    // Left 150, top 10, right 165, bottom 110: 15 wide and 100 high. Both arrows sit at the bottom
    // end, 15 each, so the track ends at 110 - 30 = 80.
    const Rect bar{10, 150, 110, 165};
    ASSERT_EQ(DrawThemeScrollBarArrows(&bar, kThemeTrackActive, 0, false, &track), noErr);
    EXPECT_TRUE(SameRect(track, Rect{10, 150, 80, 165}));
    EXPECT_EQ(At(157, 102), 0x000000u) << "the down arrow";
    // The bounds come from the arrows call, so drawing a scroll bar takes two steps in this order:
    // the arrows first, then the track in the rectangle they leave.
    ThemeTrackDrawInfo s = Track(kThemeMediumScrollBar, track, 0, 10, 0, kThemeTrackShowThumb);
    ASSERT_EQ(DrawThemeTrack(&s, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(At(157, 12), 0xF8F8F8u) << "thumb at the top";
    EXPECT_EQ(At(157, 40), 0xE0E0E0u) << "track";
    EXPECT_EQ(kzplat::ThemeCallsNamed("DrawThemeScrollBarArrows")[0].args,
              "150,10,165,110 enable 0 press 0 horizontal 0 -> 150,10,165,80");
    // Too short for its arrows: no arrows, the track keeps the bounds.
    const Rect stub{0, 0, 1, 15};
    ASSERT_EQ(DrawThemeScrollBarArrows(&stub, kThemeTrackActive, 0, false, &track), noErr);
    EXPECT_TRUE(SameRect(track, stub));
}

// A horizontal bar 100 long and 15 thick at (10, 10): arrows at 80..95 and 95..110, the track
// 10..80; a thumb of view 50 over a range of 100 is max(15, 70 * 50 / 150) = 23 long.
TEST_F(ThemeDrawing, HitTestsFindTheArrowsAndTheTrackPartsWhereTheyAreDrawn) {
    const Rect bar{10, 10, 25, 110};
    const struct {
        int16_t h;
        ThemeTrackEnableState enable;
        ControlPartCode part;
    } arrows[] = {
        {85, kThemeTrackActive, kControlUpButtonPart},
        {79, kThemeTrackActive, kControlNoPart},
        {80, kThemeTrackActive, kControlUpButtonPart},
        {95, kThemeTrackActive, kControlDownButtonPart},
        {109, kThemeTrackActive, kControlDownButtonPart},
        {110, kThemeTrackActive, kControlNoPart},
        {100, kThemeTrackInactive, kControlNoPart},
        {100, kThemeTrackNothingToScroll, kControlNoPart},
    };
    for (const auto& c : arrows) {
        Rect track{};
        // Starts at -1, which is no expected part, so the call has to write the part on a miss as
        // well as on a hit.
        ControlPartCode part = -1;
        EXPECT_EQ(HitTestThemeScrollBarArrows(&bar, c.enable, 0, true, Point{15, c.h}, &track,
                                              &part) != 0,
                  c.part != kControlNoPart)
            << c.h;
        EXPECT_EQ(part, c.part) << c.h;
        // The track's rectangle is answered on every one of these calls, also for a miss and for
        // an inactive bar.
        EXPECT_TRUE(SameRect(track, Rect{10, 10, 25, 80}));
    }
    ThemeTrackDrawInfo d = Track(kThemeMediumScrollBar, Rect{10, 10, 25, 80}, 0, 100, 50,
                                 kThemeTrackHorizontal | kThemeTrackShowThumb);
    // Set after Track has zeroed it. The thumb's length is 70 * 50 / 150, cut to 23, which leaves
    // 70 - 23 = 47 pixels of travel.
    d.trackInfo.scrollbar.viewsize = 50;
    // The thumb at 47 * 50 / 100 = 23 from the start: 33..56.
    const struct {
        int16_t h;
        ControlPartCode part;
    } track[] = {{10, kControlPageUpPart},    {32, kControlPageUpPart},
                 {33, kControlIndicatorPart}, {55, kControlIndicatorPart},
                 {56, kControlPageDownPart},  {79, kControlPageDownPart},
                 {80, kControlNoPart},        {9, kControlNoPart}};
    for (const auto& c : track) {
        ControlPartCode part = -1;
        // The pairs of points sit on either side of each border: 32 and 33 where the thumb begins,
        // 55 and 56 where it ends, 79 and 80 where the track ends. They fail if a border moves by
        // one pixel.
        HitTestThemeTrack(&d, Point{15, c.h}, &part);
        EXPECT_EQ(part, c.part) << c.h;
    }
    // Drawn where it is hit.
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(At(33, 15), 0x6E6E6Eu) << "thumb frame";
    EXPECT_EQ(At(32, 15), 0xE0E0E0u) << "groove";
    // Nothing to scroll, no range, an inactive track: nothing is hit.
    ThemeTrackDrawInfo idle[3] = {d, d, d};
    idle[0].enableState = kThemeTrackNothingToScroll;
    idle[1].max = 0;
    idle[2].enableState = kThemeTrackInactive;
    for (const ThemeTrackDrawInfo& e : idle) {
        ControlPartCode part = -1;
        EXPECT_FALSE(HitTestThemeTrack(&e, Point{15, 40}, &part));
        EXPECT_EQ(part, kControlNoPart);
    }
    ControlPartCode part = 0;
    EXPECT_FALSE(HitTestThemeTrack(nullptr, Point{0, 0}, &part));
    EXPECT_FALSE(HitTestThemeScrollBarArrows(nullptr, 0, 0, true, Point{0, 0}, nullptr, &part));
    // Point 100 lies on the increment arrow, so the missing place for the part is what makes this
    // a miss.
    EXPECT_FALSE(HitTestThemeScrollBarArrows(&bar, 0, 0, true, Point{15, 100}, nullptr, nullptr));
    // The point is recorded horizontal first, 85,15, although Point takes the vertical first. The
    // entry is the first case of the loop above, a hit on the decrement arrow.
    EXPECT_EQ(kzplat::ThemeCallsNamed("HitTestThemeScrollBarArrows")[0].args,
              "10,10,110,25 enable 0 press 0 horizontal 1 point 85,15 -> part 20");
}

// The press states 0x21, 0x42 and 0x08 draw the decrement arrow, the increment arrow and the
// thumb pressed; nothing to scroll draws the track without a thumb.
TEST_F(ThemeDrawing, PressedArrowsAndThumbAndANothingToScrollTrack) {
    const Rect bar{10, 10, 25, 110};
    const uint32_t pressed = 0x9CC6EF, normal = 0xF8F8F8;
    const struct {
        // Each mask joins two press bits that mean the same arrow here, since both arrows lie
        // together at one end. 0x21 has to press the decrement arrow alone and 0x42 the increment
        // arrow alone.
        ThemeTrackPressState press;
        uint32_t back, forward;
    } cases[] = {{0, normal, normal},
                 {kThemeLeftOutsideArrowPressed | kThemeRightInsideArrowPressed, pressed, normal},
                 {kThemeLeftInsideArrowPressed | kThemeRightOutsideArrowPressed, normal, pressed}};
    for (const auto& c : cases) {
        Rect track{};
        ASSERT_EQ(DrawThemeScrollBarArrows(&bar, kThemeTrackActive, c.press, true, &track), noErr);
        // Column 83 is in the decrement arrow's box, 80 to 94, and column 98 in the increment
        // arrow's, 95 to 109. Row 12 is near the top, clear of the triangles, so the pixel shows
        // the button's body.
        EXPECT_EQ(At(83, 12), c.back) << int{c.press};
        EXPECT_EQ(At(98, 12), c.forward) << int{c.press};
    }
    // 33 is 0x21 in decimal. Entry 1 is the second case; entry 0 was drawn with nothing pressed.
    EXPECT_EQ(kzplat::ThemeCallsNamed("DrawThemeScrollBarArrows")[1].args,
              "10,10,110,25 enable 0 press 33 horizontal 1 -> 10,10,80,25");
    ThemeTrackDrawInfo d = Track(kThemeMediumScrollBar, Rect{10, 10, 25, 80}, 0, 100, 0,
                                 kThemeTrackHorizontal | kThemeTrackShowThumb);
    // With value 0 the thumb starts at the track's left edge, 10, and with a view of 0 it has its
    // least length of 15. Column 14 is therefore in its body.
    d.trackInfo.scrollbar.pressState = kThemeThumbPressed;
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(At(14, 15), pressed) << "thumb pressed";
    d.enableState = kThemeTrackNothingToScroll;
    d.max = 0;
    d.trackInfo.scrollbar.pressState = 0;
    // The world is not erased after the pressed thumb, so the groove colour at 14 also shows that
    // drawing the track covers an old thumb.
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    EXPECT_EQ(At(14, 15), 0xE0E0E0u) << "no thumb";
    EXPECT_EQ(At(10, 15), 0xBDBDBDu) << "the disabled frame";
    // The attributes still ask for a thumb: 0x5 is horizontal plus show thumb. It is the enable
    // state that keeps it away.
    EXPECT_EQ(kzplat::ThemeCallsNamed("DrawThemeTrack").back().args,
              "10,10,80,25 kind 0 min 0 max 0 value 0 attributes 0x5 enable 2 view 0 press 0");
}

TEST_F(ThemeDrawing, ThePopupArrowIsATriangleOfItsSize) {
    // 9 wide, 5 high, centred on (50, 50): rows 48 to 52 narrowing from 46..54.
    const Rect r{40, 40, 60, 60};
    ASSERT_EQ(
        DrawThemePopupArrow(&r, kThemeArrowDown, kThemeArrow9pt, kThemeStateActive, nullptr, 0),
        noErr);
    // Each row is one pixel shorter at both ends: 46 to 54 at row 48, 47 to 53 at row 49, and so
    // on down to the single pixel 50 at row 52. The points checked are the ends of the first row,
    // the tip and their neighbours.
    EXPECT_EQ(At(46, 48), 0x000000u);
    EXPECT_EQ(At(54, 48), 0x000000u);
    EXPECT_EQ(At(45, 48), kWhite);
    EXPECT_EQ(At(50, 52), 0x000000u);
    EXPECT_EQ(At(49, 52), kWhite);
    EXPECT_EQ(At(50, 53), kWhite);
    // Centred on 75, the small arrow has two rows: columns 74 to 76 at row 74 and the tip at 75,
    // 75.
    const Rect small{70, 70, 80, 80};
    ASSERT_EQ(DrawThemePopupArrow(&small, kThemeArrowDown, kThemeArrow3pt, kThemeStateInactive,
                                  nullptr, 0),
              noErr);
    EXPECT_EQ(At(74, 74), 0x7F7F7Fu);
    EXPECT_EQ(At(76, 74), 0x7F7F7Fu);
    EXPECT_EQ(At(75, 75), 0x7F7F7Fu);
    EXPECT_EQ(At(74, 75), kWhite);
    // Orientations and sizes run from 0 to 3 here, so 4 is refused for each of them in turn.
    EXPECT_EQ(DrawThemePopupArrow(&r, 4, 0, 1, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemePopupArrow(&r, 1, 4, 1, nullptr, 0), paramErr);
    EXPECT_EQ(kzplat::ThemeCalls()[0].Line(),
              "DrawThemePopupArrow 40,40,60,60 orientation 1 size 3 state 1");
}

TEST_F(ThemeDrawing, TheRecordKeepsItsLatestCalls) {
    int32_t v = 0;
    // 70000 is more than the 65536 entries allowed. The two limits below leave open how many old
    // entries are dropped at a time, but the record must neither grow without end nor be emptied.
    for (int i = 0; i < 70000; ++i)
        GetThemeMetric(kThemeMetricPushButtonHeight, &v);
    EXPECT_LE(kzplat::ThemeCalls().size(), 65536u);
    EXPECT_GT(kzplat::ThemeCalls().size(), 30000u);
    kzplat::ClearThemeCalls();
    EXPECT_TRUE(kzplat::ThemeCalls().empty());
}

// Every button kind in the five drawing states, off and on (the first with the default or focus
// adornment), then the tracks, tabs, pane, frames and arrows, against a golden PNG.
TEST(ThemeRenditions, EveryRenditionMatchesTheGolden) {
    GWorldPtr world = nullptr;
    const Rect all{0, 0, 660, 660};
    ASSERT_EQ(NewGWorld(&world, 32, &all, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    const ThemeDrawState states[] = {kThemeStateActive, kThemeStatePressed, kThemeStateInactive,
                                     kThemeStateUnavailable, kThemeStateUnavailableInactive};
    for (int16_t kind = 0; kind <= kThemeLastButtonKind; ++kind) {
        for (int s = 0; s < 5; ++s) {
            // One column for a state, 130 apart, and one row for a kind, 19 apart. The last button
            // starts at row 10 + 27 * 19 = 523 and ends at 538, above the tracks that begin at
            // 560; the last column ends at 530 + 120 = 650, inside the 660.
            const int16_t x = static_cast<int16_t>(10 + s * 130),
                          y = static_cast<int16_t>(10 + kind * 19);
            const Rect off{y, x, static_cast<int16_t>(y + 15), static_cast<int16_t>(x + 60)};
            // The unmarked button carries the default ring in the first column and the focus ring
            // in the second; the others have none.
            const ThemeButtonAdornment adornment = s == 0   ? kThemeAdornmentDefault
                                                   : s == 1 ? kThemeAdornmentFocus
                                                            : 0;
            const ThemeButtonDrawInfo first{states[s], kThemeButtonOff, adornment};
            ASSERT_EQ(DrawThemeButton(&off, kind, &first, nullptr, nullptr, nullptr, 0), noErr);
            const Rect on{y, static_cast<int16_t>(x + 70), static_cast<int16_t>(y + 15),
                          static_cast<int16_t>(x + 120)};
            const ThemeButtonDrawInfo second{states[s], kThemeButtonOn, 0};
            ASSERT_EQ(DrawThemeButton(&on, kind, &second, nullptr, nullptr, nullptr, 0), noErr);
        }
    }
    ThemeTrackDrawInfo d =
        Track(kThemeMediumProgressBar, Rect{560, 10, 574, 200}, 0, 100, 40, kThemeTrackHorizontal);
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    d = Track(kThemeMediumSlider, Rect{580, 10, 598, 200}, 0, 100, 40,
              kThemeTrackHorizontal | kThemeTrackShowThumb);
    d.trackInfo.slider.thumbDir = kThemeThumbDownward;
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    const Rect bar{610, 10, 625, 200};
    Rect track{};
    // Answers the track as 10 to 170: 200 less two arrows of 15. The thumb drawn next uses it, so
    // the parts of the bar fit together.
    ASSERT_EQ(DrawThemeScrollBarArrows(&bar, kThemeTrackActive, 0, true, &track), noErr);
    d = Track(kThemeMediumScrollBar, track, 0, 100, 40,
              kThemeTrackHorizontal | kThemeTrackShowThumb);
    d.trackInfo.scrollbar.viewsize = 20;
    ASSERT_EQ(DrawThemeTrack(&d, nullptr, nullptr, 0), noErr);
    const Rect pane{580, 220, 650, 420};
    ASSERT_EQ(DrawThemeTabPane(&pane, kThemeStateActive), noErr);
    for (int16_t i = 0; i < 3; ++i) {
        // The pane starts at row 580 and a tab's last row is 580 too. The tabs are drawn after the
        // pane, so their open side covers its top edge; the other order would leave a line between
        // them.
        const Rect tab{560, static_cast<int16_t>(230 + i * 60), 581,
                       static_cast<int16_t>(288 + i * 60)};
        ASSERT_EQ(DrawThemeTab(&tab, i == 1 ? kThemeTabFront : kThemeTabNonFront, kThemeTabNorth,
                               nullptr, 0),
                  noErr);
    }
    const Rect group{560, 440, 650, 540};
    ASSERT_EQ(DrawThemePrimaryGroup(&group, kThemeStatePressed), noErr);
    const Rect edit{565, 560, 580, 640}, list{595, 560, 640, 640};
    ASSERT_EQ(DrawThemeEditTextFrame(&edit, kThemeStateActive), noErr);
    // Drawn around the edit field's own rectangle: the text frame takes the first pixel outside
    // and the ring the second and third, so the two do not overlap.
    ASSERT_EQ(DrawThemeFocusRect(&edit, true), noErr);
    ASSERT_EQ(DrawThemeListBoxFrame(&list, kThemeStateActive), noErr);
    for (int16_t size = 0; size < 4; ++size) {
        const Rect arrow{630, static_cast<int16_t>(10 + size * 20), 645,
                         static_cast<int16_t>(25 + size * 20)};
        ASSERT_EQ(DrawThemePopupArrow(&arrow, kThemeArrowDown, size, kThemeStateActive, nullptr, 0),
                  noErr);
    }

    kztest::TempFolder folder("kztheme");
    const std::string path = folder.Path("theme-renditions.png");
    ASSERT_EQ(kzplat::WritePortPNG(world, path.c_str()), noErr);
    // Saves the picture before the comparison, so the new file is there even when the comparison
    // fails. With the variable unset nothing is written outside the temporary folder.
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    // Compares the files byte by byte, not pixel by pixel, so a change in how the PNG is encoded
    // fails too. The pixel checks after it do not depend on the encoding.
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) +
                                    "/platform/appearance/theme-renditions.png"));
    // Worked out from the table: the active push button's default ring (its frame, 2 wide) and
    // body; the pressed one's focus ring 3 outside; the inactive check box's body, frame and mark;
    // the progress bar's fill ends at 1 + 40% of 188.
    EXPECT_EQ(kzplat::PortPixel(world, 40, 11), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(world, 40, 17), 0xF8F8F8u);
    EXPECT_EQ(kzplat::PortPixel(world, 170, 7), 0x6B9FE8u);
    EXPECT_EQ(kzplat::PortPixel(world, 278, 32), 0xEEEEEEu);
    EXPECT_EQ(kzplat::PortPixel(world, 285, 32), 0xA5A5A5u);
    EXPECT_EQ(kzplat::PortPixel(world, 345, 32), 0x7F7F7Fu);
    // The bar runs from 10 to 200, which leaves 188 columns inside its frame. 188 * 40 / 100 is
    // 75, so columns 11 to 85 are filled and 86 is empty.
    EXPECT_EQ(kzplat::PortPixel(world, 85, 567), 0x3875D7u);
    EXPECT_EQ(kzplat::PortPixel(world, 86, 567), kWhite);
    DisposeGWorld(world);
}

// --- text ---

CFMutableStringRef Mutable(const char* text) {
    // The bytes are read as Mac Roman. The fixed string is a stepping stone released here; the
    // mutable copy belongs to the caller, who has to release it. The 0 sets no limit on its
    // length.
    CFStringRef fixed = CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
    CFMutableStringRef s = CFStringCreateMutableCopy(nullptr, 0, fixed);
    CFRelease(fixed);
    return s;
}

std::u16string Characters(CFStringRef s) {
    std::u16string out(static_cast<size_t>(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRange{0, CFStringGetLength(s)},
                          reinterpret_cast<UniChar*>(out.data()));
    return out;
}

TEST_F(ThemeDrawing, TruncatingThemeTextCases) {
    // The port's font at size 12 advances 8 a character.
    TextSize(12);
    struct Case {
        const char* text;
        int16_t width;
        TruncCode where;
        std::u16string expected;
        bool truncated;
    } const cases[] = {
        {"abcdef", 48, truncEnd, u"abcdef", false},    // fits exactly
        {"abcdef", 47, truncEnd, u"abcd\u2026", true}, // 5 characters' room: 4 and "…"
        {"abcdefgh", 40, truncMiddle, u"ab\u2026gh", true},
        {"abcdef", 7, truncEnd, u"\u2026", true}, // no room for a character
        {"abcdef", -3, truncEnd, u"\u2026", true},
        {"", -3, truncEnd, u"", false}, // nothing to shorten
        {"", 0, truncMiddle, u"", false},
    };
    for (const Case& c : cases) {
        CFMutableStringRef s = Mutable(c.text);
        // Preset to the wrong answer, so the flag must be written when nothing is cut as well as
        // when something is.
        Boolean truncated = !c.truncated;
        // The advance is 8, so 47 gives 47 / 8 = 5 places, one for the ellipsis. A width of 40
        // also gives 5: two characters, the ellipsis, two characters. The empty string comes back
        // unchanged even at a width of -3, where other text turns into the ellipsis alone.
        ASSERT_EQ(TruncateThemeText(s, kThemeCurrentPortFont, kThemeStateActive, c.width, c.where,
                                    &truncated),
                  noErr);
        EXPECT_EQ(Characters(s), c.expected) << c.text << " at " << c.width;
        EXPECT_EQ(truncated != 0, c.truncated) << c.text << " at " << c.width;
        CFRelease(s);
    }
    const std::vector<kzplat::ThemeCall> calls = kzplat::ThemeCallsNamed("TruncateThemeText");
    ASSERT_EQ(calls.size(), std::size(cases));
    // The record is kept in Mac Roman, where 0xC9 is the ellipsis. Font 200 is the number of the
    // current port's font.
    EXPECT_EQ(calls[1].args,
              "\"abcdef\" font 200 state 1 width 47 where 0 -> \"abcd\xC9\" truncated");
}

TEST_F(ThemeDrawing, TextCallsAreRecordedWithTheirAnswers) {
    TextSize(12);
    CFMutableStringRef s = Mutable("OK");
    Point size{0, 0};
    int16_t baseline = 0;
    ASSERT_EQ(GetThemeTextDimensions(s, kThemeCurrentPortFont, kThemeStateActive, false, &size,
                                     &baseline),
              noErr);
    const Rect box{10, 10, 30, 60};
    ASSERT_EQ(
        DrawThemeTextBox(s, kThemeCurrentPortFont, kThemeStatePressed, false, &box, 1, nullptr),
        noErr);
    // Two characters of 8 make 16, and a line at size 12 is 12 + 12 / 4 = 15. The text box adds
    // one line of its own and none for the measuring it may need.
    EXPECT_EQ(kzplat::ThemeCallLines(),
              (std::vector<std::string>{
                  "GetThemeTextDimensions \"OK\" font 200 state 1 wrap 0 width 0 -> 16x15 "
                  "baseline -3",
                  "DrawThemeTextBox \"OK\" font 200 state 2 wrap 0 10,10,60,30 just 1"}));
    CFRelease(s);
}

// --- pixels of offscreen worlds ---

TEST(ThemeWorldPixels, PixelsOfEightSixteenAndThirtyTwoBitWorldsAreReachable) {
    // One pixel written through the base address at (2, 1) of a 4 x 3 world; QuickDraw reads
    // the same pixel back.
    struct Case {
        int16_t depth;
        uint32_t raw;      // the pixel as stored
        uint32_t expected; // as 0x00RRGGBB
    } const cases[] = {
        {8, 0xFF, 0x000000},      // the last entry of the standard table is black
        {16, 0x7C00, 0xFF0000},   // 1-5-5-5 red
        {32, 0x0000FF, 0x0000FF}, // blue
    };
    for (const Case& c : cases) {
        GWorldPtr world = nullptr;
        // Top 10, left 20, bottom 13, right 24: 4 wide and 3 high. The corner is away from 0, 0 so
        // that a mix-up of offsets in memory and port coordinates is caught.
        const Rect bounds{10, 20, 13, 24};
        ASSERT_EQ(NewGWorld(&world, c.depth, &bounds, nullptr, nullptr, 0), noErr);
        PixMapHandle pm = GetGWorldPixMap(world);
        // The pixels have to be locked before the base address is taken, and stay locked until the
        // write is done; UnlockPixels comes after the switch.
        ASSERT_TRUE(LockPixels(pm));
        EXPECT_EQ(GetPixDepth(pm), c.depth);
        const int32_t rowBytes = GetPixRowBytes(pm);
        // Four pixels need 4, 8 or 16 bytes at the three depths. A row may be longer, so the code
        // must step by rowBytes and not by the width.
        EXPECT_GE(rowBytes, 4 * c.depth / 8);
        EXPECT_EQ(rowBytes % 4, 0);
        Rect b{};
        GetPixBounds(pm, &b);
        EXPECT_TRUE(SameRect(b, bounds));
        uint8_t* base = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm));
        ASSERT_NE(base, nullptr);
        uint8_t* row = base + rowBytes * 1;
        switch (c.depth) {
        case 8:
            row[2] = static_cast<uint8_t>(c.raw);
            break;
        case 16:
            // The index counts pixels, not bytes: the cast makes [2] skip 4 bytes here and 8 at 32
            // bits.
            reinterpret_cast<uint16_t*>(row)[2] = static_cast<uint16_t>(c.raw);
            break;
        default:
            reinterpret_cast<uint32_t*>(row)[2] = c.raw;
            break;
        }
        UnlockPixels(pm);
        // Pixel 2, 1 in memory is 20 + 2 = 22, 10 + 1 = 11 in the port. Its left neighbour must
        // still be the white a new world starts with, which shows that the write had the right
        // width.
        EXPECT_EQ(kzplat::PortPixel(world, 22, 11), c.expected) << c.depth;
        EXPECT_EQ(kzplat::PortPixel(world, 21, 11), kWhite) << c.depth;
        DisposeGWorld(world);
    }
    Rect b{1, 1, 1, 1};
    EXPECT_EQ(GetPixRowBytes(nullptr), 0);
    EXPECT_EQ(GetPixDepth(nullptr), 0);
    // A null pixel map answers an empty rectangle. The ones put in beforehand show that it is
    // written and not left alone.
    GetPixBounds(nullptr, &b);
    EXPECT_TRUE(SameRect(b, Rect{0, 0, 0, 0}));
}

TEST(ThemeWorldPixels, TheMinimumModeDarkensOnlyWhereTheSourceIsDarker) {
    // Black text on white in a 16-bit world, copied with mode 39 onto a grey 32-bit world: the
    // black stays black, the white leaves the grey alone.
    for (int16_t depth : {8, 16, 32}) {
        GWorldPtr source = nullptr, target = nullptr;
        const Rect bounds{0, 0, 2, 2};
        ASSERT_EQ(NewGWorld(&source, depth, &bounds, nullptr, nullptr, 0), noErr);
        ASSERT_EQ(NewGWorld(&target, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(source, nullptr);
        const Rect dot{0, 0, 1, 1};
        ForeColor(blackColor);
        // Only the top-left pixel is painted. The other three keep the white of a new world and
        // are the light part of the source.
        PaintRect(&dot);
        SetGWorld(target, nullptr);
        const RGBColor grey{0x8080, 0x8080, 0x8080};
        RGBForeColor(&grey);
        PaintRect(&bounds);
        // CopyBits colours the source with the target port's foreground and background, so black
        // and white are set again after the grey paint. With the grey left as foreground the black
        // pixel would be tinted.
        ForeColor(blackColor);
        BackColor(whiteColor);
        CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(target), &bounds,
                 &bounds, adMin, nullptr);
        EXPECT_EQ(kzplat::PortPixel(target, 0, 0), 0x000000u) << depth;
        // The mode takes the lesser value of each component: white over grey gives min(0xFF, 0x80)
        // = 0x80, black over grey gives 0.
        EXPECT_EQ(kzplat::PortPixel(target, 1, 0), 0x808080u) << depth;
        EXPECT_EQ(kzplat::PortPixel(target, 1, 1), 0x808080u) << depth;
        DisposeGWorld(source);
        DisposeGWorld(target);
    }
}

} // namespace
