// The bevel button as the base handler composes it, as recorded call lists: the look's
// operations a handler that records them is asked for, and the pictures and styled titles
// drawn through the form objects' services; the base part layout; the style-7 frame's colours
// in pixels.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../descriptions/BevelTestSupport.h"
#include "HandlerTestSupport.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VI_Manager.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/StartupValues.h"

namespace {

using namespace kzlooktest;
using kzbeveltest::BitmapServices;
using kzbeveltest::LoggedBitmap;
using kzbeveltest::RectText;

// Records the bevel operations of the look (and the plain title drawing) in the services' log,
// so that the pictures and the look's calls read in one order.
class RecordingHandler : public VI_Handler {
public:
    explicit RecordingHandler(std::vector<std::string>* log)
        : VI_Handler(kWindows2000Look), fLog(log) {}

    void DrawBevelButton(VIObj*) override { fLog->push_back("DrawBevelButton"); }
    void DrawBevelFrame(VIObj*, const Rect* rect, int32_t state, bool enabled, int32_t style,
                        int32_t menu) override {
        fLog->push_back("DrawBevelFrame " + RectText(*rect) + State(state, enabled) + " style " +
                        std::to_string(style) + " menu " + std::to_string(menu));
    }
    void DrawBevelArrow(VIObj*, const Rect* arrow, int32_t state, bool enabled,
                        int32_t style) override {
        fLog->push_back("DrawBevelArrow " + RectText(*arrow) + State(state, enabled) + " style " +
                        std::to_string(style));
    }
    bool SetBevelTitleColor(VIObj*, const Rect* rect, int32_t state, bool enabled, int32_t,
                            int32_t) override {
        fLog->push_back("SetBevelTitleColor " + RectText(*rect) + State(state, enabled));
        return false;
    }
    void DrawTitle(VIObj*, const uint8_t* text, int16_t length, const Rect* rect,
                   int16_t justification, bool, bool wrap, VIntlMgr*) override {
        CGrafPtr port = nullptr;
        GetPort(reinterpret_cast<GrafPtr*>(&port));
        fLog->push_back("DrawTitle \"" + std::string(reinterpret_cast<const char*>(text), length) +
                        "\" " + RectText(*rect) + " just " + std::to_string(justification) +
                        (wrap ? " wrap" : "") +
                        ((GetPortTextFace(port) & underline) ? " underline" : ""));
    }

private:
    static std::string State(int32_t state, bool enabled) {
        return " state " + std::to_string(state) + (enabled ? "" : " disabled");
    }
    std::vector<std::string>* fLog;
};

class BevelDrawingTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ResetStartupValues();
        gSeparatorStrings[0][0] = 1;
        gSeparatorStrings[0][1] = ';';
        gRunningOnMacOSX = 1;
        SetLooksFormObjects(&fServices);
        TextFont(3);
        TextSize(12);
    }
    void TearDown() override {
        SetLooksFormObjects(nullptr);
        ResetStartupValues();
        EXPECT_EQ(LoggedBitmap::sLive, 0);
        HandlerTest::TearDown();
    }
    // A bevel button of the type with the format as its title, drawn active.
    void Bevel(VIObj* object, const char* format, uint8_t type = kVITypeBevelButton) {
        fFormat = PText(format);
        Describe(object, kVIKindBevelButton, MakeRect(10, 10, 50, 110));
        object->fObjectType = type;
        object->fTitle = fFormat.bytes;
        object->fForceActive = 1;
    }
    std::vector<std::string> Draw(VI_Handler& handler, VIObj* object) {
        fServices.fDraws.clear();
        object->fHandler = &handler;
        handler.DrawObject(object, kVIModeActive, false, false);
        return fServices.fDraws;
    }
    // The title's place as the layout gives it, for the expected lists.
    Rect TitleBounds(VIObj* object, VI_Handler* handler) {
        object->fHandler = handler;
        VI_BevelInfoBlockRef holder(object);
        return holder.Block()->fTitleBounds;
    }
    Rect PictureClip(VIObj* object, VI_Handler* handler) {
        object->fHandler = handler;
        VI_BevelInfoBlockRef holder(object);
        return holder.Block()->fPictureClip;
    }

    BitmapServices fServices;
    PText fFormat{""};
};

TEST_F(BevelDrawingTest, AnInvalidDescriptionDrawsThePlainBevelOnlyEngravedWhenDisabled) {
    RecordingHandler handler(&fServices.fDraws);
    for (const char* format : {"Title;", "", "a;b;c;1;1;1;5;1;1"}) {
        SCOPED_TRACE(format);
        VIObj object;
        Bevel(&object, format);
        EXPECT_EQ(Draw(handler, &object), std::vector<std::string>{"DrawBevelButton"});
    }
    // Engraving changes the pixels of a black square; enabled they stay.
    for (bool enabled : {true, false}) {
        VIObj object;
        Bevel(&object, "Title;");
        if (!enabled) object.fFlags = 0;
        const Rect square = MakeRect(20, 20, 40, 40);
        ForeColor(blackColor);
        PaintRect(&square);
        EXPECT_EQ(Draw(handler, &object), std::vector<std::string>{"DrawBevelButton"});
        EXPECT_EQ(Pixel(30, 30) == kBlackPixel, enabled);
        const Rect all = MakeRect(0, 0, kHeight, kWidth);
        EraseRect(&all);
    }
}

TEST_F(BevelDrawingTest, StyleOneAlwaysTakesThePlainPath) {
    RecordingHandler handler(&fServices.fDraws);
    VIObj object;
    Bevel(&object, "Title;:64;;0;1;1;1;10;10;0;2;1");
    EXPECT_EQ(Draw(handler, &object), std::vector<std::string>{"DrawBevelButton"});
    EXPECT_EQ(LoggedBitmap::sLive, 0); // the holder's description and its picture are gone
}

TEST_F(BevelDrawingTest, AFramedButtonWithPictureTitleAndArrowInOrder) {
    RecordingHandler handler(&fServices.fDraws);
    VIObj object;
    Bevel(&object, "OK;:64;;3;1;1;8;10;10;0;1");
    object.fTransparentPicture = 1;
    const Rect title = TitleBounds(&object, &handler);
    // Style 8 with a menu: the base layout keeps the whole rectangle; the picture (32 x 16 of a
    // 32 x 64 picture) at the left edge, centred vertically; the title after it.
    const std::vector<std::string> expected = {
        "DrawBevelFrame 10,10,110,50 state 0 style 8 menu 1",
        "Draw 10,22,42,86 mode 0 transparent",
        "SetBevelTitleColor " + RectText(title) + " state 0",
        "DrawTitle \"OK\" " + RectText(title) + " just 8 wrap",
        "DrawBevelArrow 0,0,0,0 state 0 style 8",
    };
    EXPECT_EQ(Draw(handler, &object), expected);
    EXPECT_EQ(title.left, 44);
}

TEST_F(BevelDrawingTest, AnOnToggleOfTypeTwentyClickedDrawsAsAtRest) {
    RecordingHandler handler(&fServices.fDraws);
    for (uint8_t type : {kVITypeBevelToggle2, kVITypeBevelToggle}) {
        VIObj object;
        Bevel(&object, ";;;0;0;0;8;10;10;0;0", type);
        object.fValue = 1;
        object.fState = kVIStateClicked;
        const std::vector<std::string> log = Draw(handler, &object);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], type == kVITypeBevelToggle2
                              ? "DrawBevelFrame 10,10,110,50 state 0 style 8 menu 0"
                              : "DrawBevelFrame 10,10,110,50 state 3 style 8 menu 0");
    }
}

TEST_F(BevelDrawingTest, StyleFourPressedMovesPictureAndTitleByTheOffset) {
    RecordingHandler handler(&fServices.fDraws);
    struct Case {
        int16_t style;
        int32_t state;
        int16_t moved;
    } const cases[] = {{4, 1, 3}, {4, 0, 0}, {4, 3, 0}, {8, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.state));
        const std::string format = "Go;:64;:40;0;1;1;" + std::to_string(c.style) + ";10;10;3;0";
        VIObj object;
        Bevel(&object, format.c_str());
        VIObj atRest;
        Bevel(&atRest, format.c_str());
        Rect title = TitleBounds(&atRest, &handler);
        object.fState = c.state;
        const std::vector<std::string> log = Draw(handler, &object);
        // The picture's quarter for the state: pressed shows its second quarter.
        const int16_t row = c.state == 1 ? 1 : c.state == 3 ? 2 : 0;
        Rect picture = PictureClip(&atRest, &handler);
        ASSERT_EQ(RectText(picture).substr(0, 3), "44,"); // 32 x 16 centred in (12, 12, 108, 48)
        OffsetRect(&picture, c.moved, c.moved);
        Rect dest = picture;
        dest.bottom = static_cast<int16_t>(dest.top + 64);
        OffsetRect(&dest, 0, static_cast<int16_t>(-16 * row));
        OffsetRect(&title, c.moved, c.moved);
        std::vector<std::string> expected;
        if (c.style != 4)
            expected.push_back("DrawBevelFrame 10,10,110,50 state " + std::to_string(c.state) +
                               " style 8 menu 0");
        if (c.style == 4) { // the background, four button heights of states
            const int16_t top = static_cast<int16_t>(10 - 40 * row);
            expected.push_back("Draw 10," + std::to_string(top) + ",110," +
                               std::to_string(top + 160) + " mode 0");
        }
        expected.push_back("Draw " + RectText(dest) + " mode 0");
        expected.push_back("SetBevelTitleColor " + RectText(title) + " state " +
                           std::to_string(c.state));
        expected.push_back("DrawTitle \"Go\" " + RectText(title) + " just 8 wrap");
        EXPECT_EQ(log, expected);
    }
}

TEST_F(BevelDrawingTest, APersistentDescriptionDoesNotDriftWhilePressed) {
    // A form object's description lives from one drawing to the next: drawing it pressed again
    // and again puts the picture and the title at the same place each time.
    struct OwnDescription : BitmapServices {
        VI_BevelInfoBlock* GetBevelInfoBlock(VFormObject*) override { return fBlock; }
        VI_BevelInfoBlock* fBlock = nullptr;
    } services;
    VI_BevelInfoBlock block;
    services.fBlock = &block;
    SetLooksFormObjects(&services);
    RecordingHandler handler(&services.fDraws);
    VIObj object;
    Bevel(&object, "Go;:64;;0;1;1;4;10;10;3;0");
    object.fFormObject = reinterpret_cast<VFormObject*>(&block);
    object.fHandler = &handler;
    block.ParseFromDescriptor(&object, true);
    object.fState = kVIStatePressed;
    std::vector<std::vector<std::string>> drawings;
    for (int i = 0; i < 3; ++i) {
        services.fDraws.clear();
        object.fHandler = &handler;
        handler.DrawObject(&object, kVIModeActive, false, false);
        drawings.push_back(services.fDraws);
    }
    EXPECT_EQ(drawings[1], drawings[0]);
    EXPECT_EQ(drawings[2], drawings[0]);
    SetLooksFormObjects(&fServices);
}

TEST_F(BevelDrawingTest, StyleSevenWithAnArrowPartPressedOnIt) {
    RecordingHandler handler(&fServices.fDraws);
    VIObj object;
    Bevel(&object, "Menu;;;0;1;0;7;10;10;0;2");
    object.fState = kVIStateMenuPressed;
    const Rect title = TitleBounds(&object, &handler);
    const std::vector<std::string> expected = {
        "DrawBevelFrame 10,10,110,50 state 4 style 7 menu 2",
        "SetBevelTitleColor " + RectText(title) + " state 4",
        "DrawTitle \"Menu\" " + RectText(title) + " just 8 wrap",
        "DrawBevelArrow 99,10,110,50 state 4 style 7",
    };
    EXPECT_EQ(Draw(handler, &object), expected);
    // The title is centred in the content left of the arrow part, inset by 2.
    EXPECT_LE(title.right, 97);
    EXPECT_GE(title.left, 12);

    // The base frame: the arrow part in -51, the rest of the face in -50 (state 0, value 0).
    VI_Handler base(kWindows2000Look);
    VIObj drawn;
    Bevel(&drawn, "Menu;;;0;0;0;7;10;10;0;2");
    drawn.fState = kVIStateMenuPressed;
    drawn.fForceActive = 0; // forced active would count as state 3; the window is active
    Draw(base, &drawn);
    RGBColor arrow, face;
    base.ResolveLookColor(MakeFormColor(-51), &arrow);
    base.ResolveLookColor(MakeFormColor(-50), &face);
    const auto pixel = [](const RGBColor& c) {
        return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    };
    ASSERT_NE(pixel(arrow), pixel(face));
    EXPECT_EQ(Pixel(101, 12), pixel(arrow)); // inside the arrow part, off the triangle
    EXPECT_EQ(Pixel(30, 30), pixel(face));
    RGBColor frame;
    base.ResolveLookColor(MakeFormColor(-7), &frame);
    EXPECT_EQ(Pixel(99, 30), pixel(frame)); // the separator at right - 11 in look colour -7
}

TEST_F(BevelDrawingTest, AStyledTitleAndTheUnderlineWhilePressed) {
    RecordingHandler handler(&fServices.fDraws);
    VIObj object;
    Bevel(&object, "One\\Two;;;0;1;0;8;10;10;0;0;1");
    object.fState = kVIStatePressed;
    const Rect title = TitleBounds(&object, &handler);
    Rect wide = title;
    InsetRect(&wide, -50, 0);
    const std::vector<std::string> log = Draw(handler, &object);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "DrawTextInRect \"One\rTwo\" " + RectText(wide) + " just 1");

    VIObj plain;
    Bevel(&plain, "Go;;;0;1;0;8;10;10;0;0;1");
    for (int32_t state : {0, 1, 2, 3, 4}) {
        plain.fState = state;
        const std::vector<std::string> drawn = Draw(handler, &plain);
        ASSERT_EQ(drawn.size(), 3u);
        const bool underlined = drawn[2].find(" underline") != std::string::npos;
        EXPECT_EQ(underlined, state >= 1 && state <= 3) << state;
    }
}

TEST_F(BevelDrawingTest, TheBaseLayoutOfTheParts) {
    VI_Handler handler(kWindows2000Look);
    struct Case {
        int16_t style, menu;
        const char* inner;
        const char* button;
        const char* arrow;
    } const cases[] = {
        {7, 2, "12,12,97,48", "10,10,99,50", "99,10,110,50"},
        {1969, 1, "12,12,97,48", "10,10,99,50", "99,10,110,50"},
        {8, 1, "10,10,110,50", "10,10,110,50", "0,0,0,0"},
        {8, 0, "12,12,108,48", "10,10,110,50", "0,0,0,0"},
        {0, 0, "10,10,110,50", "10,10,110,50", "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.menu));
        VIObj object;
        Bevel(&object, "");
        VI_BevelInfoBlock block;
        block.fStyleCode = c.style;
        block.fMenuMode = c.menu;
        block.fArrowPartBounds = MakeRect(1, 1, 2, 2);
        Rect inner;
        handler.LayoutBevel(&inner, &object, &block);
        EXPECT_EQ(RectText(inner), c.inner);
        EXPECT_EQ(RectText(block.fButtonPartBounds), c.button);
        EXPECT_EQ(RectText(block.fArrowPartBounds), c.arrow);
    }
}

TEST_F(BevelDrawingTest, ADisabledTitleWithoutALookColourTakesLookColourMinusFifteen) {
    VI_Handler handler(kWindows2000Look);
    VIObj object;
    Bevel(&object, "");
    RGBColor expected;
    handler.ResolveLookColor(MakeFormColor(-15), &expected);
    const Rect r = MakeRect(0, 0, 10, 10);
    for (bool enabled : {true, false}) {
        object.fFlags = enabled ? kVIFlagEnabled : 0;
        ForeColor(redColor);
        RGBColor before;
        GetForeColor(&before);
        handler.ApplyBevelTitleColor(&object, &r, 0, enabled, 8, 0);
        RGBColor after;
        GetForeColor(&after);
        EXPECT_TRUE(SameRGB(after, enabled ? before : expected)) << enabled;
    }
}

} // namespace

namespace {

using namespace kzlooktest;

// Style 1967 tiles its background over the button from its top-left in steps of the
// picture's size; a picture without a positive size draws nothing.
TEST_F(BevelDrawingTest, ATiledBackgroundRepeatsRowByRow) {
    RecordingHandler handler(&fServices.fDraws);
    VIObj object;
    Bevel(&object, ";;:30;0;0;0;1967;10;10;0;0");
    const std::vector<std::string> log = Draw(handler, &object);
    std::vector<std::string> expected;
    for (int top : {10, 40})
        for (int left : {10, 42, 74, 106})
            expected.push_back("Draw " + std::to_string(left) + "," + std::to_string(top) + "," +
                               std::to_string(left + 32) + "," + std::to_string(top + 30) +
                               " mode 0");
    EXPECT_EQ(log, expected); // 1967 has no frame; 4 columns reach 138, 2 rows reach 70

    for (int32_t width : {0, -5}) {
        std::vector<std::string> draws;
        LoggedBitmap empty(width, 30, &draws);
        empty.DrawTiled(MakeRect(0, 0, 100, 100), srcCopy, nullptr, nullptr, false);
        LoggedBitmap flat(30, width, &draws);
        flat.DrawTiled(MakeRect(0, 0, 100, 100), srcCopy, nullptr, nullptr, false);
        EXPECT_TRUE(draws.empty()) << width;
    }
}

} // namespace

namespace {

using namespace kzlooktest;

// Formats made of the format's own characters at random (a fixed seed), drawn in every state
// by the base look and the recording one: nothing crashes, and the clip comes back.
TEST_F(BevelDrawingTest, ArbitraryFormatsDrawWithoutHarm) {
    static const char kAlphabet[] = ";;;;::??\\\\--0123456789ab<>";
    std::mt19937 random(41);
    VI_Handler base(kWindows2000Look);
    RecordingHandler recording(&fServices.fDraws);
    RgnHandle before = NewRgn();
    GetClip(before);
    for (int i = 0; i < 300; ++i) {
        std::string format;
        const int length = static_cast<int>(random() % 256);
        for (int k = 0; k < length; ++k)
            format += kAlphabet[random() % (sizeof kAlphabet - 1)];
        VIObj object;
        Bevel(&object, format.c_str(),
              static_cast<uint8_t>(kVITypeBevelButton + static_cast<int>(random() % 3)));
        object.fState = static_cast<int32_t>(random() % 6);
        object.fValue = static_cast<int32_t>(random() % 3);
        if (random() % 4 == 0) object.fFlags = 0;
        Draw(i % 2 ? base : static_cast<VI_Handler&>(recording), &object);
        RgnHandle after = NewRgn();
        GetClip(after);
        ASSERT_TRUE(EqualRgn(before, after)) << format;
        DisposeRgn(after);
    }
    DisposeRgn(before);
}

} // namespace
