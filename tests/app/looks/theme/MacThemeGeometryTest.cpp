// The theme look's colours, backgrounds, entry frames and answers to the geometry questions:
// the text colour and brush by kind, the window background by window class, frame styles 1 to 6
// by object type with their focus rings, the natural sizes of FitToContent (and its growth loop
// on a title wider than the plane), GetDrawRect, and the look manager's two theme looks.
#include <kzmac/MacWindows.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "MacThemeTestSupport.h"
#include "looks/core/VI_Manager.h"

namespace {

using namespace kzthemetest;

// The first number after `key ` in a recorded call's arguments; -1000 without one.
int NumberAfter(const std::string& args, const std::string& key) {
    // Looks for the key with a space after it and converts what follows: "brush 26" with the key
    // "brush" gives 26. The first match wins, and atoi stops at the first character that is no
    // digit. No test expects -1000, so a missing key shows up as a failed comparison.
    const auto at = args.find(key + " ");
    if (at == std::string::npos) return -1000;
    return std::atoi(args.c_str() + at + key.size() + 1);
}

// ----- colours -----

struct ColourCase {
    int16_t kind;
    // Theme text colour numbers expected in kVIModeActive and in kVIModeInactive.
    int textActive, textInactive;
};

// In each row the inactive number is the active one plus 1. Kinds with text of their own, such as
// buttons and pop-ups, have their own pair, and the rest share 1 and 2.
const ColourCase kColourCases[] = {
    {kVIKindBackground, 1, 2},
    {kVIKindLine, 1, 2},
    {kVIKindRectangle, 1, 2},
    {kVIKindGroupBox, 1, 2},
    {kVIKindPushButton, 12, 13},
    {kVIKindRadioButton, 12, 13},
    {kVIKindCheckBox, 12, 13},
    {kVIKindBooleanField, 12, 13},
    {kVIKindFrame, 1, 2},
    {kVIKindOval, 1, 2},
    {kVIKindRoundRect, 1, 2},
    {kVIKindThermometer, 1, 2},
    {kVIKindRuler, 1, 2},
    {kVIKindDial, 1, 2},
    {kVIKindPopUpMenu, 18, 19},
    {kVIKindBevelButton, 15, 16},
    {kVIKindButtonGrid, 45, 46},
    {kVIKindSeparator, 1, 2},
    // Tab controls, combo boxes and scroll bars take the dialog text too.
    {kVIKindTabControl, 1, 2},
    {kVIKindComboBox, 1, 2},
    {kVIKindScrollBar, 1, 2},
};

TEST_F(MacThemeTest, AutomaticColoursAreTheThemeTextColourAndBackgroundOfTheKind) {
    for (const ColourCase& c : kColourCases) {
        for (int16_t mode : {kVIModeActive, kVIModeInactive}) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(mode));
            VIObj object;
            Describe(&object, c.kind, MakeRect(10, 10, 30, 90));
            // The type matters for the frame kind: with a push button type its brush is the
            // dialog's 1, as for the other kinds here. A field type would give 26 and break the
            // shared check below.
            object.fObjectType = kVITypePushButton;
            kzplat::ClearThemeCalls();
            fHandler.ApplyColorsOnly(&object, mode);
            const auto text = kzplat::ThemeCallsNamed("SetThemeTextColor");
            ASSERT_EQ(text.size(), 1u);
            EXPECT_EQ(NumberAfter(text[0].args, "color"),
                      mode == kVIModeActive ? c.textActive : c.textInactive)
                << text[0].args;
            EXPECT_EQ(NumberAfter(text[0].args, "depth"), 32) << text[0].args;
            const auto back = kzplat::ThemeCallsNamed("SetThemeBackground");
            ASSERT_EQ(back.size(), 1u);
            // The brush depends on the mode alone in this test, so one pair of numbers serves all
            // kinds.
            EXPECT_EQ(NumberAfter(back[0].args, "brush"), mode == kVIModeActive ? 1 : 2)
                << back[0].args;
        }
    }
}

struct FrameBrushCase {
    uint8_t type;
    // Makes a difference for a variable, whose brush goes from 26 to 1 when it is set.
    uint8_t recordFlag;
    int brush;
};

TEST_F(MacThemeTest, TheBackgroundBrushOfAFrameFollowsItsObjectType) {
    // Field-like types expect 26, a subform 10, and buttons the dialog's own 1. The bare 6 is a
    // type number that has to behave like a field.
    const FrameBrushCase cases[] = {
        {kVITypeNone, 0, 26},     {kVITypeField, 0, 26},     {6, 0, 26},
        {kVITypeComboBox, 0, 26}, {kVITypeVariable, 0, 26},  {kVITypeVariable, 1, 1},
        {kVITypeSubform, 0, 10},  {kVITypePushButton, 0, 1}, {kVITypeButtonGrid, 0, 1},
    };
    for (const FrameBrushCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " record " + std::to_string(c.recordFlag));
        VIObj object;
        Describe(&object, kVIKindFrame, MakeRect(10, 10, 30, 90));
        object.fObjectType = c.type;
        object.fRecordFlag = c.recordFlag;
        kzplat::ClearThemeCalls();
        fHandler.ApplyColorsOnly(&object, kVIModeActive);
        const auto back = kzplat::ThemeCallsNamed("SetThemeBackground");
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(NumberAfter(back[0].args, "brush"), c.brush) << back[0].args;
    }
}

TEST_F(MacThemeTest, ExplicitColoursAreTheLookColoursAndMinusTwoForeIsTheBackgroundBrush) {
    VIObj object;
    Describe(&object, kVIKindPushButton, MakeRect(10, 10, 30, 90));
    object.fForeColor = MakeFormColor(0x123456);
    object.fBackColor = MakeFormColor(0xABCDEF);
    kzplat::ClearThemeCalls();
    fHandler.ApplyColorsOnly(&object, kVIModeActive);
    // Explicit colours must bypass the theme completely, so not even one theme colour call may be
    // recorded.
    EXPECT_TRUE(kzplat::ThemeCallsNamed("SetThemeTextColor").empty());
    EXPECT_TRUE(kzplat::ThemeCallsNamed("SetThemeBackground").empty());
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // Each 8-bit component is doubled into 16 bits, so 0x12 becomes 0x1212.
    EXPECT_TRUE(SameRGB(fore, RGBColor{0x1212, 0x3434, 0x5656}));
    EXPECT_TRUE(SameRGB(back, RGBColor{0xABAB, 0xCDCD, 0xEFEF}));

    // A foreground that asks for the automatic background has to come out as the colour of the
    // dialog brush, which is fetched below from the theme itself instead of being written as a
    // number.
    object.fForeColor = FormColor::kAutomaticBack;
    fHandler.ApplyColorsOnly(&object, kVIModeActive);
    RGBColor dialog{};
    GetThemeBrushAsColor(kThemeBrushDialogBackgroundActive, 32, true, &dialog);
    GetForeColor(&fore);
    EXPECT_TRUE(SameRGB(fore, dialog));
}

struct ClassCase {
    WindowClass windowClass;
    // Brush numbers for an active and an inactive window; classes with two equal numbers look the
    // same in both.
    int active, inactive;
};

TEST_F(MacThemeTest, TheWindowClassChoosesTheBackgroundBrush) {
    const ClassCase cases[] = {
        {kAlertWindowClass, 3, 4},        {kMovableAlertWindowClass, 3, 4},
        {kModalWindowClass, 1, 2},        {kMovableModalWindowClass, 49, 49},
        {kFloatingWindowClass, 7, 8},     {kUtilityWindowClass, 7, 8},
        {kHelpWindowClass, 48, 48},       {kSheetWindowClass, 53, 53},
        {kSheetAlertWindowClass, 53, 53}, {kToolbarWindowClass, 52, 52},
        {kDrawerWindowClass, 51, 51},     {kDocumentWindowClass, 1, 2},
        {kPlainWindowClass, 1, 2},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.windowClass));
        const Rect bounds{100, 100, 200, 300};
        WindowRef window = nullptr;
        // A real window of the class is made for each row, because the handler learns the class
        // from the window in the object's context. It is disposed of at the end of the row.
        ASSERT_EQ(CreateNewWindow(c.windowClass, 0, &bounds, &window), noErr);
        VIObj object;
        Describe(&object, kVIKindBackground, MakeRect(0, 0, 20, 20));
        object.fContext.fWindow = window;
        object.fContext.fActive = 1;
        EXPECT_EQ(fHandler.GetThemeBackgroundBrush(&object), c.active);
        // Only the context's activity changes between the two questions, so the window itself need
        // not be brought to the front or sent back.
        object.fContext.fActive = 0;
        EXPECT_EQ(fHandler.GetThemeBackgroundBrush(&object), c.inactive);
        DisposeWindow(window);
    }
    VIObj object;
    Describe(&object, kVIKindBackground, MakeRect(0, 0, 20, 20));
    object.fContext.fActive = 1;
    // Without a window the answer is the one of a document window.
    EXPECT_EQ(fHandler.GetThemeBackgroundBrush(&object), 1); // no window
}

TEST_F(MacThemeTest, TheBackgroundIsTheThemeBrushErasedOverTheBounds) {
    VIObj object;
    Describe(&object, kVIKindBackground, MakeRect(10, 10, 30, 50));
    const Rect all{0, 0, kHeight, kWidth};
    ForeColor(blackColor);
    // Black everywhere first, so that the erased area can be told from what must stay untouched.
    PaintRect(&all);
    fHandler.DrawObject(&object, kVIModeActive, false, false);
    RGBColor dialog{};
    GetThemeBrushAsColor(kThemeBrushDialogBackgroundActive, 32, true, &dialog);
    // Packs the high byte of each component into the form that Pixel returns.
    const uint32_t expected = uint32_t(dialog.red >> 8) << 16 | uint32_t(dialog.green >> 8) << 8 |
                              uint32_t(dialog.blue >> 8);
    // Pixel takes the column first. The bounds cover columns 10 to 49 and rows 10 to 29, so these
    // are the first and last pixels inside, and the next two lie just outside on the right and
    // left.
    EXPECT_EQ(Pixel(10, 10), expected);
    EXPECT_EQ(Pixel(49, 29), expected);
    EXPECT_EQ(Pixel(50, 29), kBlackPixel);
    EXPECT_EQ(Pixel(9, 10), kBlackPixel);
}

// ----- entry frames -----

struct FrameCase {
    const char* what;
    int16_t style;
    uint8_t type;
    uint8_t flags;
    // The theme frame call and its rectangle, or none.
    const char* frameCall;
    Rect frame;
    // The focus ring's rectangle (all 0 for none).
    Rect ring;
    // Whether anything at all is drawn.
    bool drawn;
};

constexpr uint8_t kEnabled = kVIFlagEnabled;
constexpr uint8_t kFocus = kVIFlagEnabled | kVIFlagFocus;
// The object's rectangle in every frame case.
constexpr Rect kBox{30, 40, 50, 120};
constexpr Rect kNone{0, 0, 0, 0};

// For kBox (30, 40, 50, 120) the edit text frame lies one pixel outside at (29, 39, 51, 121),
// while the list box frame lies on the box itself. A row with no frame call but drawn set to true
// expects marks made without the theme's frame calls. A style outside 1 to 6 draws nothing, and
// style 6 draws nothing for a button. The combo box ring runs 17 pixels past its frame on the
// right, from 121 to 138.
const FrameCase kFrameCases[] = {
    {"style 1 on a subform", 1, kVITypeSubform, kEnabled, "DrawThemeListBoxFrame", kBox, kNone,
     true},
    {"style 1 on a field", 1, kVITypeField, kEnabled, nullptr, kNone, kNone, true},
    {"style 2 on a subform", 2, kVITypeSubform, kEnabled, nullptr, kNone, kNone, true},
    {"style 3 on a field", 3, kVITypeField, kEnabled, nullptr, kNone, kNone, true},
    {"style 3 on a button", 3, kVITypePushButton, kEnabled, nullptr, kNone, kNone, true},
    {"style 4 on a field", 4, kVITypeField, kEnabled, "DrawThemeEditTextFrame",
     Rect{29, 39, 51, 121}, kNone, true},
    {"style 4 on a variable", 4, kVITypeVariable, kEnabled, "DrawThemeEditTextFrame",
     Rect{29, 39, 51, 121}, kNone, true},
    {"style 4 on a list box", 4, kVITypeButtonGrid, kEnabled, "DrawThemeListBoxFrame", kBox, kNone,
     true},
    {"style 4 on a bevel", 4, kVITypeBevelButton, kEnabled, "DrawThemeListBoxFrame", kBox, kNone,
     true},
    {"style 4 on a button", 4, kVITypePushButton, kEnabled, nullptr, kNone, kNone, true},
    {"style 5 on a field", 5, kVITypeField, kEnabled, nullptr, kNone, kNone, true},
    {"style 6 on a subform", 6, kVITypeSubform, kEnabled, "DrawThemeListBoxFrame", kBox, kNone,
     true},
    {"style 6 on a field", 6, kVITypeField, kEnabled, "DrawThemeEditTextFrame",
     Rect{29, 39, 51, 121}, kNone, true},
    {"style 6 on a button", 6, kVITypePushButton, kEnabled, nullptr, kNone, kNone, false},
    {"style 0 on a field", 0, kVITypeField, kEnabled, nullptr, kNone, kNone, false},
    {"style 7 on a field", 7, kVITypeField, kEnabled, nullptr, kNone, kNone, false},
    {"style -1 on a field", -1, kVITypeField, kEnabled, nullptr, kNone, kNone, false},
    // Focus rings: one pixel out on Mac OS X for fields, back on the bounds for list boxes, to
    // the arrow for combo boxes, none for other types.
    {"focused field", 4, kVITypeField, kFocus, "DrawThemeEditTextFrame", Rect{29, 39, 51, 121},
     Rect{29, 39, 51, 121}, true},
    {"focused list box", 4, kVITypeSubform, kFocus, "DrawThemeListBoxFrame", kBox, kBox, true},
    {"focused combo box", 4, kVITypeComboBox, kFocus, "DrawThemeEditTextFrame",
     Rect{29, 39, 51, 121}, Rect{29, 39, 51, 138}, true},
    {"focused button", 5, kVITypePushButton, kFocus, nullptr, kNone, kNone, true},
    {"focused field without a frame", 0, kVITypeField, kFocus, nullptr, kNone, kNone, false},
};

// Rect is a plain C structure without a comparison of its own, so the four edges are compared one
// by one.
bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

std::string RectText(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
           "," + std::to_string(r.right);
}

TEST_F(MacThemeTest, FrameStylesDrawByObjectTypeWithTheirFocusRings) {
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.what);
        const Rect all{0, 0, kHeight, kWidth};
        // Marks left by the row before would be taken for marks of this one in the pixel scan.
        EraseRect(&all);
        VIObj object;
        Describe(&object, kVIKindFrame, kBox);
        object.fStyle = c.style;
        object.fObjectType = c.type;
        object.fFlags = c.flags;
        // The scan below counts pixels that are not white, so the background is fixed to white
        // instead of being left to the theme brush.
        object.fBackColor = MakeFormColor(0xFFFFFF);
        kzplat::ClearThemeCalls();
        fHandler.DrawObject(&object, kVIModeActive, false, false);
        // Counts both kinds of frame together, so an extra frame of the other kind fails the row
        // as well.
        int frames = 0;
        for (const char* name : {"DrawThemeEditTextFrame", "DrawThemeListBoxFrame"}) {
            for (const kzplat::ThemeCall& call : kzplat::ThemeCallsNamed(name)) {
                ++frames;
                // Ends the test before the comparison below would read a null name as a string.
                ASSERT_NE(c.frameCall, nullptr) << call.Line();
                EXPECT_EQ(std::string(name), c.frameCall);
                EXPECT_TRUE(SameRect(call.bounds, c.frame)) << RectText(call.bounds);
            }
        }
        EXPECT_EQ(frames, c.frameCall ? 1 : 0);
        const auto rings = kzplat::ThemeCallsNamed("DrawThemeFocusRect");
        // A ring rectangle of zeros in the table stands for no ring.
        if (SameRect(c.ring, kNone)) {
            EXPECT_TRUE(rings.empty());
        } else {
            ASSERT_EQ(rings.size(), 1u);
            EXPECT_TRUE(SameRect(rings[0].bounds, c.ring)) << RectText(rings[0].bounds);
        }
        bool marked = false;
        // The scan reaches 10 pixels beyond the box above, below and on the left, and 20 on the
        // right, which takes in the combo box ring. Both loops stop at the first mark.
        for (int16_t v = 20; v < 60 && !marked; ++v)
            for (int16_t h = 30; h < 140 && !marked; ++h)
                marked = Pixel(h, v) != kWhitePixel;
        EXPECT_EQ(marked, c.drawn);
    }
}

TEST_F(MacThemeTest, AnInactiveFieldHasNoFocusRingAndBeforeMacOSXTheRingIsOnTheBounds) {
    VIObj object;
    Describe(&object, kVIKindFrame, kBox);
    object.fStyle = 4;
    object.fObjectType = kVITypeField;
    object.fFlags = kFocus;
    kzplat::ClearThemeCalls();
    fHandler.DrawObject(&object, kVIModeInactive, false, false);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeFocusRect").empty());
    auto frames = kzplat::ThemeCallsNamed("DrawThemeEditTextFrame");
    ASSERT_EQ(frames.size(), 1u);
    // The frame itself is still drawn in the inactive mode, with state 0; only the ring goes away.
    EXPECT_EQ(NumberAfter(frames[0].args, "state"), 0) << frames[0].args;

    UseSystemVersion(kClassic);
    kzplat::ClearThemeCalls();
    fHandler.DrawObject(&object, kVIModeActive, false, false);
    frames = kzplat::ThemeCallsNamed("DrawThemeEditTextFrame");
    ASSERT_EQ(frames.size(), 1u);
    // Under the older system neither the frame nor the ring moves out by the one pixel that the
    // table above expects.
    EXPECT_TRUE(SameRect(frames[0].bounds, kBox)) << RectText(frames[0].bounds);
    const auto rings = kzplat::ThemeCallsNamed("DrawThemeFocusRect");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(SameRect(rings[0].bounds, kBox)) << RectText(rings[0].bounds);
}

TEST_F(MacThemeTest, TheEditFrameLeavesTheInsideOfTheField) {
    const Rect all{0, 0, kHeight, kWidth};
    ForeColor(blackColor);
    // The box starts out black and the object's background is white, so anything the frame drawing
    // erases or paints inside the field shows up.
    PaintRect(&all);
    VIObj object;
    Describe(&object, kVIKindFrame, kBox);
    object.fStyle = 4;
    object.fObjectType = kVITypeField;
    object.fBackColor = MakeFormColor(0xFFFFFF);
    fHandler.DrawObject(&object, kVIModeActive, false, false);
    // All 1600 pixels of the box must still be black. The assertion ends at the first wrong one
    // instead of reporting each of them.
    for (int16_t v = kBox.top; v < kBox.bottom; ++v)
        for (int16_t h = kBox.left; h < kBox.right; ++h)
            ASSERT_EQ(Pixel(h, v), kBlackPixel) << h << "," << v;
}

TEST_F(MacThemeTest, StyleSixBecomesFourForFieldLikeTypesAndNoneForOthers) {
    VIObj object;
    Describe(&object, kVIKindFrame, kBox);
    object.fStyle = 6;
    // Style 6 leaves the choice to the object type. The cast gives the bare 6 the same type as the
    // constants, which the braced list needs.
    for (uint8_t type : {kVITypeNone, kVITypeField, kVITypeVariable, uint8_t(6), kVITypeBevelButton,
                         kVITypeButtonGrid, kVITypeSubform}) {
        object.fObjectType = type;
        EXPECT_EQ(fHandler.GetFrameStyle(&object), 4) << int(type);
    }
    for (uint8_t type : {kVITypePushButton, kVITypeComboBox, kVITypeTabControl}) {
        object.fObjectType = type;
        // -1 is the answer for no frame at all, which matches the undrawn row for style 6 on a
        // button in the table above.
        EXPECT_EQ(fHandler.GetFrameStyle(&object), -1) << int(type);
    }
    object.fStyle = 3;
    // A style other than 6 is handed back unchanged, whatever the type; the type here is the tab
    // control left over from the loop.
    EXPECT_EQ(fHandler.GetFrameStyle(&object), 3);
}

// ----- geometry -----

TEST_F(MacThemeTest, TheContentOfAPopUpStopsAtItsArrow) {
    VIObj object;
    Describe(&object, kVIKindPopUpMenu, MakeRect(10, 10, 29, 110));
    Rect content;
    fHandler.GetContentRect(&object, &content);
    // The content starts 2 pixels in at the top and left and keeps the bottom. At 19 pixels high
    // the arrow takes 17 from the right, 110 - 17 = 93; one pixel more in height makes it 20, so
    // the edge moves to 90.
    EXPECT_TRUE(SameRect(content, Rect{12, 12, 29, 93})) << RectText(content);
    Describe(&object, kVIKindPopUpMenu, MakeRect(10, 10, 30, 110));
    fHandler.GetContentRect(&object, &content);
    EXPECT_TRUE(SameRect(content, Rect{12, 12, 30, 90})) << RectText(content);
}

TEST_F(MacThemeTest, TheDrawRectangleHoldsTheThemeButtonsOuterParts) {
    VIObj object;
    Describe(&object, kVIKindTabControl, MakeRect(20, 20, 80, 120));
    Rect rect;
    fHandler.GetDrawRect(&object, &rect);
    // A tab control reaches 5 pixels beyond its bounds on every side.
    EXPECT_TRUE(SameRect(rect, Rect{15, 15, 85, 125})) << RectText(rect);

    Describe(&object, kVIKindRectangle, MakeRect(20, 20, 80, 120));
    fHandler.GetDrawRect(&object, &rect);
    EXPECT_TRUE(SameRect(rect, object.fBounds)) << RectText(rect);

    // A push button: its background bounds, 2 more on every side.
    Describe(&object, kVIKindPushButton, MakeRect(20, 20, 40, 120));
    object.fFlags |= kVIFlagDefaultButton;
    fHandler.GetDrawRect(&object, &rect);
    // Has to match what the handler asks the theme for: active state, value 0 and the default
    // adornment, since the default button's background is larger than a plain one's.
    const ThemeButtonDrawInfo info{kThemeStateActive, 0, kThemeAdornmentDefault};
    Rect background{};
    ASSERT_EQ(GetThemeButtonBackgroundBounds(&object.fBounds, kThemePushButton, &info, &background),
              noErr);
    // A negative inset makes the rectangle larger.
    InsetRect(&background, -2, -2);
    EXPECT_TRUE(SameRect(rect, background)) << RectText(rect);
    // With the margin of 2 taken off, this says that the theme background itself begins above the
    // object's top of 20.
    EXPECT_LT(rect.top, 18);

    // A mini radio button whose theme background is lower than the object keeps the object's
    // rectangle.
    UseSystemVersion(kPanther);
    Describe(&object, kVIKindRadioButton, MakeRect(20, 20, 31, 120));
    object.fHeight = 11;
    const ThemeButtonDrawInfo radio{kThemeStateActive, 0, 0};
    Rect radioBackground{};
    GetThemeButtonBackgroundBounds(&object.fBounds, kThemeMiniRadioButton, &radio,
                                   &radioBackground);
    fHandler.GetDrawRect(&object, &rect);
    // The result depends on the theme's own measure. If its background is lower than the object's
    // 11 pixels, the object's rectangle is used with 2 more on each side; otherwise the height is
    // the background's plus 2 above and 2 below.
    if (radioBackground.bottom - radioBackground.top < 11)
        EXPECT_TRUE(SameRect(rect, Rect{18, 18, 33, 122})) << RectText(rect);
    else
        EXPECT_EQ(rect.bottom - rect.top, radioBackground.bottom - radioBackground.top + 4);
}

TEST_F(MacThemeTest, ButtonKindsRolloverAndOffscreenQuestions) {
    VIObj object;
    Describe(&object, kVIKindPushButton, MakeRect(0, 0, 20, 80));
    EXPECT_TRUE(fHandler.IsButtonKind(&object));
    // The push button is the one kind here whose answer changes with the system; the five kinds in
    // the loop remain button kinds on the same version.
    UseSystemVersion(kPuma);
    EXPECT_FALSE(fHandler.IsButtonKind(&object));
    for (int16_t kind : {kVIKindPopUpMenu, kVIKindComboBox, kVIKindRadioButton, kVIKindCheckBox,
                         kVIKindBooleanField}) {
        object.fKind = kind;
        EXPECT_TRUE(fHandler.IsButtonKind(&object)) << kind;
    }
    object.fKind = kVIKindBevelButton;
    EXPECT_FALSE(fHandler.IsButtonKind(&object));
    EXPECT_TRUE(fHandler.HasRollover(&object));
    object.fKind = kVIKindPushButton;
    EXPECT_FALSE(fHandler.HasRollover(&object));
    EXPECT_TRUE(fHandler.UsesInactiveLook(&object));

    // Printing: kinds 7 and 20 always, 8 to 10 never, others by object type.
    object.fObjectType = kVITypeField;
    object.fKind = kVIKindBooleanField;
    EXPECT_TRUE(fHandler.UsesOffscreenWhenPrinting(&object));
    // Printing and recording are separate questions: the boolean field goes offscreen for the
    // first and not for the second.
    EXPECT_FALSE(fHandler.UsesOffscreenWhenRecording(&object));
    EXPECT_TRUE(fHandler.NeedsOffscreenTracking(&object));
    object.fKind = kVIKindScrollBar;
    EXPECT_TRUE(fHandler.UsesOffscreenWhenRecording(&object));
    object.fObjectType = kVITypePushButton;
    object.fKind = kVIKindFrame;
    // A frame of push button type gives the opposite pair: drawn directly when printing, offscreen
    // when recording.
    EXPECT_FALSE(fHandler.UsesOffscreenWhenPrinting(&object));
    EXPECT_TRUE(fHandler.UsesOffscreenWhenRecording(&object));
    object.fObjectType = kVITypeTabControl;
    object.fKind = kVIKindTabControl;
    EXPECT_TRUE(fHandler.UsesOffscreenWhenPrinting(&object));
    EXPECT_FALSE(fHandler.NeedsOffscreenTracking(&object));
    // The kind is still the tab control, so only the object type has changed for these two
    // answers.
    object.fObjectType = kVITypeComboBox;
    EXPECT_TRUE(fHandler.UsesOffscreenWhenPrinting(&object));
    EXPECT_FALSE(fHandler.NeedsOffscreenTracking(&object));
}

// ----- content fitting -----

class MacThemeFitTest : public MacThemeTest {
protected:
    // Fits one object and checks what holds for each fit: the top left corner stays at (30, 40),
    // and the stored size agrees with the bounds. The start height is 20 throughout. The result
    // points to fObject, so the next call overwrites it.
    VIObj* Fit(int16_t kind, const char* title, int16_t width, uint8_t type = kVITypePushButton) {
        // Kept in the fixture because tests go on using the fitted object, title included, after
        // this function has returned.
        fTitle = std::make_unique<PText>(title);
        Describe(&fObject, kind, MakeRect(30, 40, 50, I(40 + width)));
        fObject.fObjectType = type;
        fObject.fTitle = fTitle->bytes;
        fHandler.FitToContent(&fObject, 0, 0);
        EXPECT_EQ(fObject.fBounds.top, 30);
        EXPECT_EQ(fObject.fBounds.left, 40);
        EXPECT_EQ(fObject.fWidth, fObject.fBounds.right - fObject.fBounds.left);
        EXPECT_EQ(fObject.fHeight, fObject.fBounds.bottom - fObject.fBounds.top);
        return &fObject;
    }
    // Measures with the port's current font, so it has to be called under the same TextSize as the
    // fit it is compared with.
    static int16_t ThemeWidth(const char* text) {
        PText p(text);
        int16_t baseline = 0;
        Point size{0, 0};
        CFStringRef s = CFStringCreateWithPascalString(nullptr, p.bytes, kCFStringEncodingMacRoman);
        GetThemeTextDimensions(s, kThemeCurrentPortFont, kThemeStateActive, false, &size,
                               &baseline);
        // The string was made by a Create function, so the caller owns it and has to release it.
        CFRelease(s);
        return size.h;
    }
    std::unique_ptr<PText> fTitle;
    VIObj fObject;
};

TEST_F(MacThemeFitTest, APushButtonWithAnElevenPixelTitleIsSeventeenHighOn103) {
    TextSize(9); // ascent 9 and descent 2: the title is 11 high
    UseSystemVersion(kPanther);
    // A start width of 0 shows that the final width comes from the title alone.
    VIObj* button = Fit(kVIKindPushButton, "Fit me", 0);
    EXPECT_EQ(button->fHeight, 17);
    // The theme content of the fitted button holds the title.
    MacThemeButtonSpec spec;
    fHandler.GetThemeButtonSpec(button, &spec);
    Rect content{};
    // As high as the title and as wide as the fitted button: the content width the theme reports
    // for it must be at least the title's width.
    const Rect probe{0, 0, 11, button->fWidth};
    GetThemeButtonContentBounds(&probe, spec.fKind, &spec.fInfo, &content);
    EXPECT_GE(content.right - content.left, ThemeWidth("Fit me"));

    UseSystemVersion(kJaguar);
    button = Fit(kVIKindPushButton, "Fit me", 0);
    // Here the height is simply the title's 11 plus 4; it is not raised to the 17 of the small
    // button on 10.3.
    EXPECT_EQ(button->fHeight, 15);
}

TEST_F(MacThemeFitTest, TheHeightsOfPushButtonsOn103SnapToTheThemeSizes) {
    UseSystemVersion(kPanther);
    // Text sizes with the button height each must give. Small text ends at 15, size 9 at 17, and
    // sizes 10 to 13 at 20. Size 14 needs more than the regular 20 and is no longer snapped, which
    // gives 22.
    struct Case {
        int16_t size, height;
    } cases[] = {{6, 15}, {8, 15}, {9, 17}, {10, 20}, {11, 20}, {13, 20}, {14, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TextSize(c.size);
        EXPECT_EQ(Fit(kVIKindPushButton, "Size", 0)->fHeight, c.height);
    }
}

TEST_F(MacThemeFitTest, RadioButtonsAndCheckBoxesAddTheirMarkArea) {
    TextSize(12); // 15 high
    for (int16_t kind : {kVIKindRadioButton, kVIKindCheckBox}) {
        SCOPED_TRACE(kind);
        VIObj* object = Fit(kind, "Choice", 200);
        // 25 pixels for the mark, then the text; the start width of 200 has no influence.
        EXPECT_EQ(object->fWidth, 25 + ThemeWidth("Choice"));
        // The text's 15 plus 4.
        EXPECT_EQ(object->fHeight, 19);
    }
    TextSize(9);
    // The 11-pixel text plus 4 would be only 15; the result is 17, the same as the height of the
    // mark area that GrowToThemeContent reports in a later test.
    EXPECT_EQ(Fit(kVIKindCheckBox, "Choice", 200)->fHeight, 17);
    // A boolean field measures as its two-label or one-label kind and stays a boolean field.
    TextSize(12);
    VIObj* field = Fit(kVIKindBooleanField, "Yes;No", 200);
    EXPECT_EQ(field->fKind, kVIKindBooleanField);
    // The title is measured as one piece, with its separator, not label by label.
    EXPECT_EQ(field->fWidth, 25 + ThemeWidth("Yes;No"));
}

TEST_F(MacThemeFitTest, PopUpsAddTheThemeMarginsAndComboBoxesTheirArrow) {
    TextSize(12);
    VIObj* popup = Fit(kVIKindPopUpMenu, "Menu", 120);
    MacThemeButtonSpec spec;
    VIObj probeObject;
    Describe(&probeObject, kVIKindPopUpMenu, MakeRect(0, 0, 20, 120));
    fHandler.GetThemeButtonSpec(&probeObject, &spec);
    // A probe larger than the margins. What the content leaves free at its left and right, k.left
    // + (256 - k.right), is the width the theme adds, and likewise for the height.
    const Rect probe{0, 0, 32, 256};
    Rect k{};
    GetThemeButtonContentBounds(&probe, spec.fKind, &spec.fInfo, &k);
    EXPECT_EQ(popup->fWidth, ThemeWidth("Menu") + k.left + (256 - k.right));
    EXPECT_EQ(popup->fHeight, 15 + k.top + (32 - k.bottom));

    VIObj* combo = Fit(kVIKindPopUpMenu, "Menu", 120, kVITypeComboBox);
    // The kind is still a pop-up menu, but the combo box type replaces the theme margins with
    // fixed amounts. The 15 is added only for a title: the empty one below ends at 24.
    EXPECT_EQ(combo->fWidth, 24 + ThemeWidth("Menu") + 15);
    EXPECT_EQ(combo->fHeight, 24);
    combo = Fit(kVIKindPopUpMenu, "", 120, kVITypeComboBox);
    EXPECT_EQ(combo->fWidth, 24);
}

TEST_F(MacThemeFitTest, OtherKindsAreLeftAsTheyAre) {
    for (int16_t kind : {kVIKindRectangle, kVIKindTabControl, kVIKindBevelButton}) {
        SCOPED_TRACE(kind);
        VIObj* object = Fit(kind, "Same", 80);
        EXPECT_EQ(object->fWidth, 80);
        EXPECT_EQ(object->fHeight, 20);
    }
    // Starts out non-empty, so that an empty result proves the function cleared it for a kind it
    // does not fit.
    Rect q{0, 0, 10, 10};
    fObject.fKind = kVIKindRectangle;
    fHandler.GrowToThemeContent(&fObject, &q);
    EXPECT_TRUE(EmptyRect(&q));
    Describe(&fObject, kVIKindCheckBox, MakeRect(30, 40, 50, 140));
    fHandler.GrowToThemeContent(&fObject, &q);
    // For a check box the result is the mark area at the object's top left corner, 25 wide and 17
    // high, not the object's own 100 by 20.
    EXPECT_TRUE(SameRect(q, Rect{30, 40, 47, 65})) << RectText(q);
}

// A damaged record's font size makes a title wider than the plane: the growth of the probe ends
// at the plane's edge instead of wrapping it for ever.
TEST_F(MacThemeFitTest, APushButtonTitleWiderThanThePlaneFitsWithoutEndlessGrowth) {
    // In this style the child process starts the test program afresh instead of carrying on from a
    // fork, which also works when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int32_t version : {kPanther, kJaguar}) {
        SCOPED_TRACE(version);
        UseSystemVersion(version);
        TextSize(30000);
        // The fit runs in a child process so that an endless loop cannot hang the whole test run:
        // the alarm ends the child after 20 seconds, which is not an exit with code 0. The child
        // itself exits with 0 if the right edge is not left of the left one, and with 3 if the
        // width has wrapped.
        EXPECT_EXIT(
            {
                alarm(20);
                Fit(kVIKindPushButton, "Wide title", 0);
                std::_Exit(fObject.fBounds.right >= fObject.fBounds.left ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// ----- the look manager -----

TEST(MacThemeLookManagerTest, LooksFiveAndSixAreTwoThemeHandlersReportingFive) {
    VI_Manager manager;
    // The cast gives null for a handler of another class, so it checks the class as well as
    // fetching the pointer.
    auto* five = dynamic_cast<VI_Handler_MacTheme*>(manager.GetHandler(kThemeLook));
    auto* six = dynamic_cast<VI_Handler_MacTheme*>(manager.GetHandler(kDefaultThemeLook));
    ASSERT_NE(five, nullptr);
    ASSERT_NE(six, nullptr);
    EXPECT_NE(five, six);
    EXPECT_EQ(five->LookNumber(), kThemeLook);
    // Both handlers report the theme look's number, so the number cannot tell them apart; only the
    // pointers can.
    EXPECT_EQ(six->LookNumber(), kThemeLook);
    // A new manager starts with the default theme look, both for objects and for list boxes.
    EXPECT_EQ(manager.GetCurrent(), six);
    EXPECT_EQ(manager.GetListBoxHandler(), six);
    EXPECT_EQ(dynamic_cast<VI_Handler_MacTheme*>(manager.GetHandler(kPlatinumLook)), nullptr);
}

} // namespace

namespace {

using namespace kzthemetest;

TEST_F(MacThemeTest, WhenPrintingTheEditFrameIsThePlatinumFrame) {
    VIObj object;
    Describe(&object, kVIKindFrame, Rect{30, 40, 50, 120});
    object.fStyle = 4;
    object.fContext.fPrinting = 1;
    const Rect rect = object.fBounds;
    kzplat::ClearThemeCalls();
    // Called directly with a rectangle, which passes by the choice of frame that DrawObject would
    // make from style and type.
    fHandler.DrawThemeEditFrameOutside(&object, &rect, kThemeStateActive);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeEditTextFrame").empty());
    // The sunken Platinum frame on the rectangle one pixel out (Mac OS X).
    EXPECT_NE(Pixel(39, 40), kWhitePixel);
    EXPECT_EQ(Pixel(60, 40), kWhitePixel);

    // Recording a picture, the theme frame is drawn whole (through the offscreen when there is
    // one), over the rectangle one pixel out.
    object.fContext.fPrinting = 0;
    object.fContext.fRecordingPicture = 1;
    kzplat::ClearThemeCalls();
    fHandler.DrawThemeEditFrameOutside(&object, &rect, kThemeStateActive);
    const auto frames = kzplat::ThemeCallsNamed("DrawThemeEditTextFrame");
    ASSERT_EQ(frames.size(), 1u);
    // 30 - 1 at the top and 120 + 1 at the right, the same outward pixel as in a drawing on the
    // screen.
    EXPECT_EQ(frames[0].bounds.top, 29);
    EXPECT_EQ(frames[0].bounds.right, 121);
}

} // namespace
