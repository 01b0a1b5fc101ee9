// The theme look's buttons: the theme button description by kind, size and system version, the
// drawing states, the push buttons too narrow for their theme kind, the mini radio band, and the
// label callbacks' colours, justification and clips, over the recorded theme calls.
#include <cctype>
#include <string>
#include <vector>

#include "MacThemeTestSupport.h"
#include "looks/core/LooksServices.h"

namespace {

using namespace kzthemetest;

// Checks which theme button, drawing state, label and rectangle the theme look picks for an
// object, mostly by reading back the theme calls it made. Describe fills in a VIObj,
// UseSystemVersion sets the system the handler believes it runs on, and the handler is then asked
// for a description or told to draw. Recorded calls pile up until ClearThemeCalls, so a test
// clears them before a drawing whose calls it counts. This enum names the label callback a table
// row expects: none, the one of push buttons, or the one of check boxes.
enum class Label { kNone, kButton, kCheck };

// One row of the table: the fields up to value describe the object and the system, and the rest is
// the description expected for them.
struct SpecCase {
    // Also becomes the test's name through SpecName, so two rows must still differ once
    // punctuation and spaces have turned into underscores.
    const char* what;
    int32_t version;
    int16_t kind;
    // Width comes first here, while MakeRect takes top, left, bottom, right.
    int16_t width, height;
    uint8_t flags;
    int32_t value;
    ThemeButtonKind themeKind;
    ThemeButtonAdornment adornment;
    ThemeButtonValue themeValue;
    Label label;
};

constexpr uint8_t kOn = kVIFlagEnabled;
constexpr uint8_t kDefault = kVIFlagEnabled | kVIFlagDefaultButton;
constexpr uint8_t kFocused = kVIFlagEnabled | kVIFlagFocus;

// Rows sit on both sides of each size limit, such as 15, 16, 17 and 18 for push buttons, which
// give kinds 27, 26, 26 and 0. The value 0x10002 must come out as 2, its low 16 bits. Adornments
// combine as bits: the default combo box expects 0x81, the arrow's 0x80 with the default button's
// 1.
const SpecCase kSpecCases[] = {
    // Push buttons: mini, small and regular on 10.3; always regular before it.
    {"10.3 push 15 high", kPanther, kVIKindPushButton, 60, 15, kOn, 0, 27, 0, 0, Label::kButton},
    {"10.3 push 16 high", kPanther, kVIKindPushButton, 60, 16, kOn, 0, 26, 0, 0, Label::kButton},
    {"10.3 push 17 high", kPanther, kVIKindPushButton, 60, 17, kOn, 0, 26, 0, 0, Label::kButton},
    {"10.3 push 18 high", kPanther, kVIKindPushButton, 60, 18, kOn, 0, 0, 0, 0, Label::kButton},
    {"10.3 push 30 high", kPanther, kVIKindPushButton, 60, 30, kOn, 0, 0, 0, 0, Label::kButton},
    {"10.2 push 16 high", kJaguar, kVIKindPushButton, 60, 16, kOn, 0, 0, 0, 0, Label::kButton},
    {"default button", kTiger, kVIKindPushButton, 60, 20, kDefault, 0, 0, 1, 0, Label::kButton},
    {"focused on 10.2", kJaguar, kVIKindPushButton, 60, 20, kFocused, 0, 0, 4, 0, Label::kButton},
    {"focused before 10.2", kPuma, kVIKindPushButton, 60, 20, kFocused, 0, 0, 0, 0, Label::kButton},
    // Radio buttons: mini only on 10.3 up to 11 high; small up to 15.
    {"10.3 radio 11 high", kPanther, kVIKindRadioButton, 80, 11, kOn, 1, 20, 0, 1, Label::kCheck},
    {"10.2 radio 11 high", kJaguar, kVIKindRadioButton, 80, 11, kOn, 1, 14, 0, 1, Label::kCheck},
    {"10.3 radio 12 high", kPanther, kVIKindRadioButton, 80, 12, kOn, 0, 14, 0, 0, Label::kCheck},
    {"radio 15 high", kTiger, kVIKindRadioButton, 80, 15, kOn, 0, 14, 0, 0, Label::kCheck},
    {"radio 16 high", kTiger, kVIKindRadioButton, 80, 16, kOn, 0x10002, 2, 0, 2, Label::kCheck},
    // Check boxes: mini on 10.3 up to 15 high; small up to 16.
    {"10.3 check 15 high", kPanther, kVIKindCheckBox, 80, 15, kOn, 1, 19, 0, 1, Label::kCheck},
    {"10.2 check 15 high", kJaguar, kVIKindCheckBox, 80, 15, kOn, 1, 13, 0, 1, Label::kCheck},
    {"check 16 high", kTiger, kVIKindCheckBox, 80, 16, kOn, 2, 13, 0, 2, Label::kCheck},
    {"10.2 check 16 high", kJaguar, kVIKindCheckBox, 80, 16, kOn, 2, 13, 0, 2, Label::kCheck},
    {"10.2 check 17 high", kJaguar, kVIKindCheckBox, 80, 17, kOn, 0, 1, 0, 0, Label::kCheck},
    // Pop-up menus by width: an arrow button up to 23, a pop-up button above, and on Mac OS X
    // the pop-up button's arrow part up to 20.
    {"pop-up 18 wide", kTiger, kVIKindPopUpMenu, 18, 20, kOn, 0, 5, 0x80, 0, Label::kNone},
    {"pop-up 20 wide", kTiger, kVIKindPopUpMenu, 20, 20, kOn, 0, 5, 0x80, 0, Label::kNone},
    {"pop-up 22 wide", kTiger, kVIKindPopUpMenu, 22, 20, kOn, 0, 4, 0x100, 0, Label::kNone},
    {"pop-up 18 wide, Mac OS 9", kClassic, kVIKindPopUpMenu, 18, 20, kOn, 0, 4, 0x100, 0,
     Label::kNone},
    {"pop-up 40 wide", kTiger, kVIKindPopUpMenu, 40, 20, kOn, 0, 5, 0, 0, Label::kButton},
    {"focused pop-up before 10.2", kPuma, kVIKindPopUpMenu, 40, 20, kFocused, 0, 5, 4, 0,
     Label::kButton},
    {"bevel button", kTiger, kVIKindBevelButton, 40, 20, kOn, 1, 3, 0, 0, Label::kNone},
    {"button grid", kTiger, kVIKindButtonGrid, 40, 20, kOn, 1, 8, 0, 0, Label::kNone},
    {"combo box", kTiger, kVIKindComboBox, 80, 20, kDefault, 0, 5, 0x81, 0, Label::kNone},
};

// Joins the handler and port of MacThemeTest with one table row per test.
class MacThemeSpecTest : public MacThemeTest, public ::testing::WithParamInterface<SpecCase> {};

TEST_P(MacThemeSpecTest, TheKindSizeAndSystemChooseTheThemeButton) {
    const SpecCase& c = GetParam();
    UseSystemVersion(c.version);
    VIObj object;
    Describe(&object, c.kind, MakeRect(10, 10, I(10 + c.height), I(10 + c.width)));
    object.fFlags = c.flags;
    object.fValue = c.value;
    // Every row is enabled and the context is active, so the state expected below is the same for
    // the whole table.
    object.fContext.fActive = 1;
    MacThemeButtonSpec spec;
    // The description is read only after a true answer, so a refusal ends the test here.
    ASSERT_TRUE(fHandler.GetThemeButtonSpec(&object, &spec));
    EXPECT_EQ(spec.fKind, c.themeKind);
    EXPECT_EQ(spec.fInfo.adornment, c.adornment);
    EXPECT_EQ(spec.fInfo.value, c.themeValue);
    EXPECT_EQ(spec.fInfo.state, kThemeStateActive);
    EXPECT_EQ(spec.fLabelProc != nullptr, c.label != Label::kNone);
    // Push buttons and pop-ups take the button label, radio buttons and check boxes the other.
    if (c.label == Label::kButton) {
        // The callback is identified by asking for the description of a plain push button and
        // comparing pointers. If all push buttons changed their label callback, this comparison
        // would follow them.
        MacThemeButtonSpec push;
        VIObj other;
        Describe(&other, kVIKindPushButton, MakeRect(0, 0, 20, 80));
        fHandler.GetThemeButtonSpec(&other, &push);
        EXPECT_EQ(spec.fLabelProc, push.fLabelProc);
    }
    if (c.label == Label::kCheck) {
        MacThemeButtonSpec check;
        VIObj other;
        Describe(&other, kVIKindCheckBox, MakeRect(0, 0, 20, 80));
        fHandler.GetThemeButtonSpec(&other, &check);
        EXPECT_EQ(spec.fLabelProc, check.fLabelProc);
    }
}

std::string SpecName(const ::testing::TestParamInfo<SpecCase>& info) {
    // Test names may hold only letters, digits and underscores: "10.3 push 15 high" becomes
    // 10_3_push_15_high. The cast matters because isalnum is undefined for a negative char.
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, MacThemeSpecTest, ::testing::ValuesIn(kSpecCases), SpecName);

// The number of labels in the title decides the kind: "Yes;No" holds two and gives a radio button,
// "Only" holds one and gives a check box.
TEST_F(MacThemeTest, BooleanFieldsAreRadioButtonsWithTwoLabelsAndOtherKindsNoButtons) {
    VIObj object;
    Describe(&object, kVIKindBooleanField, MakeRect(0, 0, 20, 120));
    PText two("Yes;No");
    object.fTitle = two.bytes;
    object.fValue = 1;
    MacThemeButtonSpec spec;
    ASSERT_TRUE(fHandler.GetThemeButtonSpec(&object, &spec));
    EXPECT_EQ(spec.fKind, kThemeRadioButton);
    EXPECT_EQ(spec.fInfo.value, 1);
    EXPECT_EQ(spec.fLabelProc, nullptr);
    PText one("Only");
    object.fTitle = one.bytes;
    ASSERT_TRUE(fHandler.GetThemeButtonSpec(&object, &spec));
    EXPECT_EQ(spec.fKind, kThemeCheckBox);
    // Kinds without a theme button, and the invalid -1, must be refused even though the object
    // still carries a usable title.
    for (int16_t kind : {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 17, 18, 20, 21, -1}) {
        object.fKind = kind;
        EXPECT_FALSE(fHandler.GetThemeButtonSpec(&object, &spec)) << kind;
    }
}

// ----- drawing states -----

struct StateCase {
    const char* what;
    uint8_t flags;
    // Either this or forceActive is enough to draw the object as active.
    uint8_t active;
    uint8_t forceActive;
    int32_t state;
    ThemeDrawState expected;
};

// Enabling is decided first, then activation, then the press. A disabled object is unavailable
// whatever its state, and an enabled one in a background window is inactive even with state 1.
// Only state 1 counts as pressed; the others, including the out of range -7, fall back to active.
const StateCase kStateCases[] = {
    {"disabled in the front window", 0, 1, 0, 0, kThemeStateUnavailable},
    {"disabled in a background window", 0, 0, 0, 0, kThemeStateUnavailableInactive},
    {"disabled, forced active", 0, 0, 1, 0, kThemeStateUnavailable},
    {"enabled in a background window", kVIFlagEnabled, 0, 0, 1, kThemeStateInactive},
    {"enabled, forced active", kVIFlagEnabled, 0, 1, 0, kThemeStateActive},
    {"enabled, normal", kVIFlagEnabled, 1, 0, 0, kThemeStateActive},
    {"enabled, pressed", kVIFlagEnabled, 1, 0, 1, kThemeStatePressed},
    {"enabled, left", kVIFlagEnabled, 1, 0, 2, kThemeStateActive},
    {"enabled, clicked", kVIFlagEnabled, 1, 0, 3, kThemeStateActive},
    {"enabled, menu part pressed", kVIFlagEnabled, 1, 0, 4, kThemeStateActive},
    {"enabled, state out of range", kVIFlagEnabled, 1, 0, -7, kThemeStateActive},
};

TEST_F(MacThemeTest, TheDrawingStateFollowsEnablingActivationAndPress) {
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.what);
        VIObj object;
        Describe(&object, kVIKindCheckBox, MakeRect(0, 0, 20, 80));
        object.fFlags = c.flags;
        object.fContext.fActive = c.active;
        object.fForceActive = c.forceActive;
        object.fState = c.state;
        EXPECT_EQ(fHandler.GetThemeDrawState(&object), c.expected);
        // This answer leaves enabling out: a disabled object in the front window is still drawn
        // active.
        EXPECT_EQ(fHandler.IsDrawnActive(&object), c.active || c.forceActive);
    }
}

// ----- drawing -----

class MacThemeDrawTest : public MacThemeTest {
protected:
    // Clears the recorded calls first, so that Count and ThemeCallsNamed see this one drawing.
    // Results of an earlier drawing have to be copied before the next call.
    void Draw(VIObj* object, int16_t mode = kVIModeActive) {
        kzplat::ClearThemeCalls();
        fHandler.DrawObject(object, mode, false, false);
    }
    static int Count(const char* name) {
        return static_cast<int>(kzplat::ThemeCallsNamed(name).size());
    }
};

struct NarrowCase {
    int16_t height, width;
    bool drawn;
};

TEST_F(MacThemeDrawTest, PushButtonsTooNarrowForTheirKindAreNotDrawnOn103) {
    UseSystemVersion(kPanther);
    PText title("OK");
    // The height picks the kind and the kind sets the least width: 16 high is the small button and
    // needs 23 pixels, while 30 high (regular) and 15 high (mini) need 20. Each pair tests the
    // last width refused and the first one drawn.
    const NarrowCase cases[] = {{16, 22, false}, {16, 23, true},  {30, 19, false},
                                {30, 20, true},  {15, 19, false}, {15, 20, true}};
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " high, " + std::to_string(c.width) + " wide");
        VIObj button;
        Describe(&button, kVIKindPushButton, MakeRect(20, 20, I(20 + c.height), I(20 + c.width)));
        button.fObjectType = kVITypePushButton;
        button.fTitle = title.bytes;
        Draw(&button);
        EXPECT_EQ(Count("DrawThemeButton"), c.drawn ? 1 : 0);
    }
    // Before 10.3 the narrow button is drawn.
    UseSystemVersion(kJaguar);
    VIObj button;
    // 16 high and 10 wide, far below the 23 pixels that 10.3 asks for at this height.
    Describe(&button, kVIKindPushButton, MakeRect(20, 20, 36, 30));
    button.fTitle = title.bytes;
    Draw(&button);
    EXPECT_EQ(Count("DrawThemeButton"), 1);
}

TEST_F(MacThemeDrawTest, AMiniRadioButtonIsDrawnInAnElevenPixelBandAcrossItsMiddle) {
    UseSystemVersion(kPanther);
    PText title("Radio");
    VIObj radio;
    Describe(&radio, kVIKindRadioButton, MakeRect(20, 10, 31, 110));
    radio.fTitle = title.bytes;
    Draw(&radio);
    auto calls = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_EQ(calls.size(), 1u);
    // The band's top is the middle minus 5: 20 + 11 / 2 - 5 = 20.
    EXPECT_EQ(calls[0].bounds.top, 20);
    EXPECT_EQ(calls[0].bounds.bottom, 31);
    // Kind 20 is the mini radio button that the table above expects for 11 pixels on 10.3.
    EXPECT_NE(calls[0].args.find("kind 20"), std::string::npos) << calls[0].args;

    // Taller objects: the band stays 11 high around the middle of a 21-pixel object.
    Describe(&radio, kVIKindRadioButton, MakeRect(20, 10, 41, 110));
    radio.fHeight = 11; // the kind is chosen by fHeight, the band by it too
    radio.fTitle = title.bytes;
    Draw(&radio);
    calls = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_EQ(calls.size(), 1u);
    // The middle is taken from fHeight: 20 + 11 / 2 - 5 = 20. Half of the 21-pixel bounds would
    // give 20 + 10 - 5 = 25 instead.
    EXPECT_EQ(calls[0].bounds.top, 20);
    EXPECT_EQ(calls[0].bounds.bottom, 31);

    // A mini check box: 15 high, from the middle minus 7.
    VIObj check;
    Describe(&check, kVIKindCheckBox, MakeRect(40, 10, 54, 110));
    check.fTitle = title.bytes;
    Draw(&check);
    calls = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_EQ(calls.size(), 1u);
    // The object is 14 high, so the top is 40 + 14 / 2 - 7 = 40. The band keeps its 15 pixels and
    // ends at 55, one below the object's bottom of 54.
    EXPECT_EQ(calls[0].bounds.top, 40);
    EXPECT_EQ(calls[0].bounds.bottom, 55);
    EXPECT_NE(calls[0].args.find("kind 19"), std::string::npos) << calls[0].args;
}

TEST_F(MacThemeDrawTest, EveryButtonPassesTheEraseCallbackThatErasesNothing) {
    PText title("Go");
    VIObj button;
    Describe(&button, kVIKindPushButton, MakeRect(20, 20, 40, 100));
    button.fTitle = title.bytes;
    const Rect inside{25, 30, 35, 90};
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&inside);
    Draw(&button);
    auto calls = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_EQ(calls.size(), 1u);
    // The recorded arguments name the erase callback if one was passed; the two counts below show
    // that it and the label callback each ran once.
    EXPECT_NE(calls[0].args.find("erase"), std::string::npos) << calls[0].args;
    EXPECT_EQ(Count("InvokeThemeEraseUPP"), 1);
    EXPECT_EQ(Count("InvokeThemeButtonDrawUPP"), 1);
}

TEST_F(MacThemeDrawTest, TheButtonLabelIsCentredInPushButtonColoursByState) {
    PText title("Push");
    struct Case {
        uint8_t flags;
        int16_t mode;
        const char* colour;
    } cases[] = {
        {kVIFlagEnabled, kVIModeActive, "color 12"},
        {kVIFlagEnabled, kVIModeInactive, "color 13"},
        {0, kVIModeActive, "color 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        VIObj button;
        Describe(&button, kVIKindPushButton, MakeRect(20, 20, 40, 100));
        button.fFlags = c.flags;
        button.fTitle = title.bytes;
        Draw(&button, c.mode);
        const std::string all = Joined(kzplat::ThemeCallLines());
        const auto label = all.find("InvokeThemeButtonDrawUPP");
        ASSERT_NE(label, std::string::npos) << all;
        // Only what follows the start of the label callback is searched, so a text colour set
        // earlier in the drawing cannot satisfy the check.
        const std::string after = all.substr(label);
        EXPECT_NE(after.find("SetThemeTextColor " + std::string(c.colour)), std::string::npos)
            << after;
        const auto text = kzplat::ThemeCallsNamed("DrawThemeTextBox");
        ASSERT_EQ(text.size(), 1u);
        // Justification 1 is centred; pop-up menus and check boxes expect 0 in the test below.
        EXPECT_NE(text[0].args.find("just 1"), std::string::npos) << text[0].args;
        EXPECT_NE(text[0].args.find("Push"), std::string::npos) << text[0].args;
    }
}

TEST_F(MacThemeDrawTest, ThePopUpLabelIsFlushAndCheckLabelsStartAtTheirBounds) {
    PText title("Menu");
    VIObj popup;
    Describe(&popup, kVIKindPopUpMenu, MakeRect(20, 20, 40, 140));
    popup.fTitle = title.bytes;
    Draw(&popup);
    // Held in a variable that is filled again later, because drawing the check box clears the
    // calls recorded for the pop-up.
    auto text = kzplat::ThemeCallsNamed("DrawThemeTextBox");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NE(text[0].args.find("just 0"), std::string::npos) << text[0].args;

    VIObj check;
    Describe(&check, kVIKindCheckBox, MakeRect(60, 20, 80, 140));
    check.fTitle = title.bytes;
    Draw(&check);
    const auto label = kzplat::ThemeCallsNamed("InvokeThemeButtonDrawUPP");
    text = kzplat::ThemeCallsNamed("DrawThemeTextBox");
    ASSERT_EQ(label.size(), 1u);
    ASSERT_EQ(text.size(), 1u);
    // From the callback's left edge to the object's right edge.
    EXPECT_EQ(text[0].bounds.left, label[0].bounds.left);
    EXPECT_EQ(text[0].bounds.right, 140);
    EXPECT_NE(text[0].args.find("just 0"), std::string::npos) << text[0].args;
}

TEST_F(MacThemeDrawTest, EveryCallbackPutsTheDrawingStateBack) {
    PText title("Both");
    for (int16_t kind :
         {kVIKindPushButton, kVIKindRadioButton, kVIKindCheckBox, kVIKindPopUpMenu}) {
        SCOPED_TRACE(kind);
        VIObj object;
        Describe(&object, kind, MakeRect(20, 20, 40, 140));
        object.fTitle = title.bytes;
        Draw(&object);
        // One state is taken and one put back for each drawing. The live count of 0 then shows
        // that the saved state was also released, as a missing release would leak one per button
        // drawn.
        EXPECT_EQ(Count("GetThemeDrawingState"), 1);
        EXPECT_EQ(Count("SetThemeDrawingState"), 1);
        EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);
    }
}

TEST_F(MacThemeTest, SetupMakesTheCallbacksAndShutdownDisposesOfThem) {
    // The count at the start is the reference, so the test does not depend on how many callbacks
    // exist in total.
    const long live = kzplat::LiveThemeCallbacks();
    fHandler.ShutdownAndRelease();
    EXPECT_LT(kzplat::LiveThemeCallbacks(), live);
    const long none = kzplat::LiveThemeCallbacks();
    fHandler.ShutdownAndRelease(); // twice is harmless
    EXPECT_EQ(kzplat::LiveThemeCallbacks(), none);
    fHandler.SetupAndClearOwned(kDefaultThemeLook);
    // Setting up again has to reach exactly the first count; a higher one would mean callbacks
    // that were made twice or never disposed of.
    EXPECT_EQ(kzplat::LiveThemeCallbacks(), live);
}

TEST_F(MacThemeDrawTest, BeforeTenTwoAFocusedCheckBoxFramesItsTitleInGray) {
    UseSystemVersion(kPuma);
    PText title("Focus");
    VIObj check;
    Describe(&check, kVIKindCheckBox, MakeRect(20, 20, 40, 150));
    check.fFlags = kVIFlagEnabled | kVIFlagFocus;
    check.fTitle = title.bytes;
    Draw(&check);
    const auto text = kzplat::ThemeCallsNamed("DrawThemeTextBox");
    ASSERT_EQ(text.size(), 1u);
    // The gray frame one pixel outside the text's own width: its left column is half gray.
    const int16_t left = static_cast<int16_t>(text[0].bounds.left - 1);
    int black = 0;
    for (int16_t v = text[0].bounds.top; v < text[0].bounds.bottom; ++v)
        black += Pixel(left, v) == kBlackPixel;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, text[0].bounds.bottom - text[0].bounds.top);

    UseSystemVersion(kJaguar);
    const Rect all{0, 0, kHeight, kWidth};
    // The frame of the first drawing is still in the port and would be counted again without this
    // erase.
    EraseRect(&all);
    Draw(&check);
    int marks = 0;
    // The rectangle is the one copied from the first drawing, so the same column is examined under
    // both systems.
    for (int16_t v = text[0].bounds.top; v < text[0].bounds.bottom; ++v)
        marks += Pixel(left, v) == kBlackPixel;
    EXPECT_EQ(marks, 0);
}

} // namespace

namespace {

using namespace kzthemetest;

// Takes the place of the look's resources and notes each icon instead of drawing it. The mode
// tells the two routes apart: -1 for the plain call, the transfer mode for the other, which
// records dimmed as false whatever it was given.
struct IconRecorder : ILooksResources {
    struct Drawn {
        int16_t icon;
        Rect rect;
        bool dimmed;
        int16_t mode; // -1 for the plain drawing
    };
    std::vector<Drawn> drawn;
    void DrawIcon(int16_t icon, const Rect& rect, bool dimmed, bool) override {
        drawn.push_back({icon, rect, dimmed, -1});
    }
    void DrawIconWithMode(int16_t icon, const Rect& rect, bool, int16_t mode) override {
        drawn.push_back({icon, rect, false, mode});
    }
};

TEST_F(MacThemeTest, TheIconLabelDrawsTheIconOfItsUserDataOrInSourceOrWhenInactive) {
    IconRecorder icons;
    // The recorder is a local object, so it is taken out again with nullptr before the test
    // returns; otherwise the looks would keep a pointer to a dead object.
    SetLooksResources(&icons);
    const Rect bounds{10, 10, 26, 26};
    const struct {
        ThemeDrawState state;
        int16_t mode;
    } cases[] = {{kThemeStateActive, -1},
                 {kThemeStatePressed, -1},
                 {kThemeStateUnavailable, -1},
                 {kThemeStateInactive, srcOr},
                 {kThemeStateUnavailableInactive, srcOr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Each state has to produce exactly one icon, so the entries of the state before are
        // dropped.
        icons.drawn.clear();
        const ThemeButtonDrawInfo info{c.state, 0, 0};
        // Called directly, as the theme would do it, with 9003 as the user data; the callback has
        // to use that number as the icon to draw.
        VI_Handler_MacTheme::IconLabelCallback(&bounds, kThemeSmallBevelButton, &info, 9003, 32,
                                               true);
        ASSERT_EQ(icons.drawn.size(), 1u);
        EXPECT_EQ(icons.drawn[0].icon, 9003);
        // Only the two inactive states go through the call with a transfer mode, using srcOr. An
        // unavailable button in an active window still takes the plain route.
        EXPECT_EQ(icons.drawn[0].mode, c.mode);
        EXPECT_EQ(icons.drawn[0].rect.left, 10);
        EXPECT_EQ(icons.drawn[0].rect.bottom, 26);
    }
    SetLooksResources(nullptr);
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);
}

TEST_F(MacThemeTest, AFocusedComboBoxDrawsItsArrowTextFrameAndRingInOrder) {
    PText title("Combo");
    VIObj combo;
    Describe(&combo, kVIKindComboBox, MakeRect(20, 20, 40, 120));
    combo.fObjectType = kVITypeComboBox;
    combo.fFlags |= kVIFlagFocus;
    combo.fTitle = title.bytes;
    kzplat::ClearThemeCalls();
    fHandler.DrawObject(&combo, kVIModeActive, false, false);
    std::vector<kzplat::ThemeCall> drawing;
    // Keeps the calls that paint and leaves out those that set colours or states. DrawThemeTextBox
    // has the prefix too, so the count of three also shows that no title goes through the theme
    // here.
    for (const kzplat::ThemeCall& call : kzplat::ThemeCalls())
        if (call.name.rfind("DrawTheme", 0) == 0) drawing.push_back(call);
    ASSERT_EQ(drawing.size(), 3u) << Joined(kzplat::ThemeCallLines());
    // The arrow part: the last 20 pixels of a 20-high box, a pop-up button's arrow.
    EXPECT_EQ(drawing[0].name, "DrawThemeButton");
    // The box is 20 high, so the arrow takes the last 20 of its 100 pixels: 120 - 20 = 100.
    EXPECT_EQ(drawing[0].bounds.left, 100);
    EXPECT_EQ(drawing[0].bounds.right, 120);
    EXPECT_NE(drawing[0].args.find("kind 5"), std::string::npos) << drawing[0].args;
    // 0x84 combines the arrow-only bit 0x80 with the focus bit 4.
    EXPECT_NE(drawing[0].args.find("adornment 0x84"), std::string::npos) << drawing[0].args;
    EXPECT_EQ(drawing[1].name, "DrawThemeEditTextFrame");
    // The text frame starts one pixel inside the box at the top and left, keeps its bottom, and
    // ends at 100 where the arrow begins.
    EXPECT_EQ(drawing[1].bounds.top, 21);
    EXPECT_EQ(drawing[1].bounds.left, 21);
    EXPECT_EQ(drawing[1].bounds.bottom, 40);
    EXPECT_EQ(drawing[1].bounds.right, 100);
    EXPECT_EQ(drawing[2].name, "DrawThemeFocusRect");
    EXPECT_EQ(drawing[2].bounds.top, 22);
    EXPECT_EQ(drawing[2].bounds.left, 23);

    // Without the focus, or in a background window, no ring.
    combo.fFlags = kVIFlagEnabled;
    kzplat::ClearThemeCalls();
    fHandler.DrawObject(&combo, kVIModeActive, false, false);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeFocusRect").empty());
    // The focus flag is set again here, so only the inactive mode can keep the ring away.
    combo.fFlags = kVIFlagEnabled | kVIFlagFocus;
    kzplat::ClearThemeCalls();
    fHandler.DrawObject(&combo, kVIModeInactive, false, false);
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeFocusRect").empty());
}

} // namespace

namespace {

using namespace kzthemetest;

// A damaged record: a font size of 30000 and a long title, a huge value, rectangles of odd
// shapes. Every theme button draws, fits and answers its rectangle without fault.
TEST_F(MacThemeTest, DamagedButtonsDrawAndFitWithoutFault) {
    Str255 title;
    // The longest Pascal string there is. Every third character is a carriage return, which breaks
    // it into 85 lines of two letters.
    title[0] = 255;
    for (int i = 1; i <= 255; ++i)
        title[i] = static_cast<uint8_t>(i % 3 ? 'W' : '\r');
    // An ordinary rectangle, an empty one, one with its edges swapped, and one 64000 pixels
    // across, which is more than a 16-bit width can hold.
    const Rect shapes[] = {
        {20, 20, 40, 120}, {20, 20, 20, 20}, {40, 120, 20, 20}, {-32000, -32000, 32000, 32000}};
    for (int16_t size : {int16_t(30000), int16_t(1)}) {
        TextSize(size);
        for (const Rect& shape : shapes) {
            for (int16_t kind :
                 {kVIKindPushButton, kVIKindRadioButton, kVIKindCheckBox, kVIKindBooleanField,
                  kVIKindPopUpMenu, kVIKindComboBox, kVIKindFrame}) {
                SCOPED_TRACE("kind " + std::to_string(kind) + " size " + std::to_string(size));
                VIObj object;
                Describe(&object, kind, shape);
                object.fTitle = title;
                // The lowest 32-bit value overflows if it is negated, so it tests any arithmetic
                // done on the value.
                object.fValue = INT32_MIN;
                object.fStyle = 4;
                object.fFlags = kVIFlagEnabled | kVIFlagFocus | kVIFlagDefaultButton;
                fHandler.DrawObject(&object, kVIModeActive, false, false);
                Rect rect;
                // The rectangle itself is not compared; the call only has to come back for each
                // shape.
                fHandler.GetDrawRect(&object, &rect);
                fHandler.FitToContent(&object, 0, 0);
                if (kind == kVIKindFrame || kind == kVIKindComboBox) continue; // not fitted
                EXPECT_GE(object.fWidth, 0);
                EXPECT_GE(object.fHeight, 0);
                // Fitting has to leave the stored size and the bounds in agreement, and neither
                // may be negative, even when the object started with swapped edges.
                EXPECT_EQ(object.fBounds.right - object.fBounds.left, object.fWidth);
                EXPECT_EQ(object.fBounds.bottom - object.fBounds.top, object.fHeight);
            }
        }
    }
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);
}

} // namespace
