// The bevel description laid out inside its button: the title against the picture by each
// placement, the quarter of the picture each state shows, the background of style 4, the
// title's escapes (two-byte text included), title references and the form object's own
// description.
#include <cstring>
#include <string>

#include "../core/HandlerTestSupport.h"
#include "BevelTestSupport.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VI_Manager.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VShape.h"

namespace {

using namespace kzlooktest;
using kzbeveltest::BitmapServices;
using kzbeveltest::LoggedBitmap;
using kzbeveltest::RectText;

// Each test writes a format string, lets Bevel attach it to a descriptor, and makes a
// VI_BevelInfoBlockRef, through which the parsed and laid out block is read. Anything the layout
// depends on (state, flags, bounds, encoding) has to be set on the descriptor before the holder is
// made. The services object answers the numbered picture references with bitmaps 32 wide and as
// high as the number, so ":64" is 32 x 64.
class BevelLayoutTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ResetStartupValues();
        // A Pascal string: the length byte first, then the single separator. The formats below
        // can't be split into fields without it.
        gSeparatorStrings[0][0] = 1;
        gSeparatorStrings[0][1] = ';';
        SetLooksFormObjects(&fServices);
        // Expected title sizes are measured with the current font, so font and size are fixed here
        // for both the measuring and the layout.
        TextFont(3);
        TextSize(12);
    }
    void TearDown() override {
        // A test may have installed a service object from its own stack, which is gone by now, so
        // both pointers are cleared before anything else can use them.
        SetLooksFormObjects(nullptr);
        SetLooksResources(nullptr);
        kzplat::SetTwoByteScript(false);
        ResetStartupValues();
        // The blocks were locals of the test body and are already destroyed, so a bitmap still
        // alive here is one that a block failed to release.
        EXPECT_EQ(LoggedBitmap::sLive, 0);
        HandlerTest::TearDown();
    }
    // A bevel button over (10, 10, 150, 70) with the format as its title.
    void Bevel(VIObj* object, const std::string& format) {
        // The text is kept in the fixture because the descriptor's title is set to these bytes and
        // must not outlive them. The next call replaces the text, so only one described object can
        // be in use at a time.
        fFormat = PText(format.c_str());
        // MakeRect takes top, left, bottom, right, while RectText prints left, top, right, bottom;
        // this rectangle prints as "10,10,150,70".
        Describe(object, kVIKindBevelButton, MakeRect(10, 10, 70, 150));
        object->fObjectType = kVITypeBevelButton;
        object->fTitle = fFormat.bytes;
        object->fForceActive = 1;
        object->fHandler = &fHandler;
    }
    // The size the layout gives a title: the measured width + 2 and the measured height.
    static void TitleSize(const char* text, int32_t* width, int32_t* height) {
        VMacStr<255> title;
        title.FromMacPString(PText(text).bytes);
        *width = 0;
        *height = 0;
        // The box is as large as 16-bit coordinates allow, so its edges do not limit the measured
        // size.
        MeasureStyledTextBox(nullptr, title, 0, VRect(0, 0, 32767, 32767), false, width, height,
                             false, false);
        *width += 2;
    }

    BitmapServices fServices;
    VI_Handler fHandler{kWindows2000Look};
    PText fFormat{""};
};

TEST_F(BevelLayoutTest, TheTitleAgainstThePictureByPlacement) {
    int32_t w = 0, h = 0;
    TitleSize("OK", &w, &h);
    // TitleSize adds 2 to the width, so only a value above 2 proves that some text was measured.
    ASSERT_GT(w, 2);
    ASSERT_GT(h, 0);
    // Style 8 without a menu: the frame is the button inset by 2, (12, 12) to (148, 68), 136 x
    // 56, centre (80, 40). The picture ":64" is 32 x 64; one quarter, 32 x 16, shows.
    struct Case {
        // 1 puts the title left of the picture, 2 above it, 3 right of it and 5 over it; the other
        // values tried put it below, except -1, which acts like 1.
        int16_t placement;
        int32_t pictureLeft, pictureTop, titleLeft, titleTop;
    };
    // Picture (16), gap (2) and title (h) are centred on 40 as one block. Side by side, the same
    // gap of 2 applies: with placement 3 the picture spans 12 to 44 and the title starts at 46;
    // with placement 1 the picture starts at 148 - 32 = 116 and the title ends at 114.
    const int32_t pairTop = 40 - (16 + 2 + h) / 2;
    const Case cases[] = {
        {0, 64, pairTop, 80 - w / 2, pairTop + 18},
        {4, 64, pairTop, 80 - w / 2, pairTop + 18},
        {9, 64, pairTop, 80 - w / 2, pairTop + 18},
        {-3, 64, pairTop, 80 - w / 2, pairTop + 18},
        {2, 64, pairTop + h + 2, 80 - w / 2, pairTop},
        {1, 116, 32, 114 - w, 40 - h / 2},
        {-1, 116, 32, 114 - w, 40 - h / 2},
        {3, 12, 32, 46, 40 - h / 2},
        {5, 64, 32, 80 - w / 2, 40 - h / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        VIObj object;
        Bevel(&object, "OK;:64;;" + std::to_string(c.placement) + ";1;1;8;10;10;0;0");
        VI_BevelInfoBlockRef holder(&object);
        const VI_BevelInfoBlock& block = *holder.Block();
        EXPECT_TRUE(block.fValid);
        EXPECT_FALSE(block.fLayoutNeeded);
        EXPECT_EQ(RectText(block.fContentClip), "12,12,148,68");
        EXPECT_EQ(block.fPictureWidth, 32);
        EXPECT_EQ(block.fPictureHeight, 64);
        const Rect picture = MakeRect(int16_t(c.pictureTop), int16_t(c.pictureLeft),
                                      int16_t(c.pictureTop + 16), int16_t(c.pictureLeft + 32));
        EXPECT_EQ(RectText(block.fPictureClip), RectText(picture));
        Rect title = MakeRect(int16_t(c.titleTop), int16_t(c.titleLeft), int16_t(c.titleTop + h),
                              int16_t(c.titleLeft + w));
        // The layout cuts the title to the frame, so the expected rectangle is cut the same way;
        // otherwise a font taller than the room left would fail the comparison.
        SectRect(&title, &block.fContentClip, &title);
        EXPECT_EQ(RectText(block.fTitleBounds), RectText(title));
        // At rest the picture's first quarter shows: its top at the clip's top.
        EXPECT_EQ(RectText(block.fPictureDest),
                  RectText(MakeRect(picture.top, picture.left, int16_t(picture.top + 64),
                                    picture.right)));
    }
}

TEST_F(BevelLayoutTest, WithoutAPictureTheTitleIsCentred) {
    int32_t w = 0, h = 0;
    TitleSize("OK", &w, &h);
    struct Case {
        const char* picture;
        int16_t style;
        // The placement after layout, not the one in the format, which is 3 in each row: without a
        // picture it becomes 5, except for style 1970.
        int16_t placement;
    } const cases[] = {
        {":0", 8, 5},    // a reference that names nothing
        {"", 8, 5},      // none
        {"Nope", 8, 5},  // no such variable
        {":0", 1970, 3}, // a list header keeps its placement
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.style));
        VIObj object;
        Bevel(&object,
              std::string("OK;") + c.picture + ";;3;1;1;" + std::to_string(c.style) + ";10;10;0;0");
        VI_BevelInfoBlockRef holder(&object);
        const VI_BevelInfoBlock& block = *holder.Block();
        EXPECT_EQ(block.fPicture, nullptr);
        EXPECT_EQ(block.fTitlePlacement, c.placement);
        if (c.placement == 5) {
            // The bottom is computed from the top plus h rather than as 40 + h / 2, so an odd
            // height loses no pixel: h = 15 gives 33 to 48.
            EXPECT_EQ(RectText(block.fTitleBounds),
                      RectText(MakeRect(int16_t(40 - h / 2), int16_t(80 - w / 2),
                                        int16_t(40 - h / 2 + h), int16_t(80 - w / 2 + w))));
        }
    }
}

TEST_F(BevelLayoutTest, ATooWideTitleLeftOfThePictureIsHidden) {
    VIObj object;
    Bevel(&object, "A rather long title for this;:64;;1;1;1;8;10;10;0;0");
    // The frame now runs from 2 to 58 across. The picture takes 26 to 58, and with the gap of 2
    // the title has only 22 pixels, from 2 to 24. fWidth is changed along with the bounds so that
    // the two agree.
    object.fBounds = MakeRect(10, 0, 70, 60);
    object.fWidth = 60;
    VI_BevelInfoBlockRef holder(&object);
    const VI_BevelInfoBlock& block = *holder.Block();
    EXPECT_EQ(block.fTitleBounds.right - block.fTitleBounds.left, 0);
    // The picture stays at the frame's right edge.
    EXPECT_EQ(RectText(block.fPictureClip), "26,32,58,48");
}

TEST_F(BevelLayoutTest, EachStateShowsItsQuarterOfThePicture) {
    // A picture 128 high: rows 0-31 at rest, 32-63 pressed, 64-95 clicked, 96-127 disabled
    // or inactive. The clip shows 32 rows; the destination moves up by 32 a quarter.
    struct Case {
        // Disabled and inactive win over the pressed state. A control counts as active when it is
        // forced active or its window is active; one of the two is enough. A value of 1 shows the
        // pressed quarter for the two toggle types only.
        const char* name;
        int32_t state;
        bool enabled, forceActive, windowActive;
        uint8_t type;
        int32_t value;
        int32_t firstRow;
    } const cases[] = {
        {"at rest", 0, true, true, false, kVITypeBevelButton, 0, 0},
        {"pressed", 1, true, true, false, kVITypeBevelButton, 0, 32},
        {"left", 2, true, true, false, kVITypeBevelButton, 0, 0},
        {"clicked", 3, true, true, false, kVITypeBevelButton, 0, 64},
        {"menu pressed", 4, true, true, false, kVITypeBevelButton, 0, 0},
        {"disabled", 1, false, true, false, kVITypeBevelButton, 0, 96},
        {"inactive", 1, true, false, false, kVITypeBevelButton, 0, 96},
        {"active window", 1, true, false, true, kVITypeBevelButton, 0, 32},
        {"sticky on", 0, true, true, false, kVITypeBevelToggle, 1, 32},
        {"sticky on, left", 2, true, true, false, kVITypeBevelToggle2, 1, 32},
        {"a button's value does not count", 0, true, true, false, kVITypeBevelButton, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VIObj object;
        Bevel(&object, ";:128;;0;0;1;8;10;10;0;0");
        object.fState = c.state;
        object.fFlags = c.enabled ? kVIFlagEnabled : 0;
        object.fForceActive = c.forceActive;
        object.fContext.fActive = c.windowActive;
        object.fObjectType = c.type;
        object.fValue = c.value;
        VI_BevelInfoBlockRef holder(&object);
        const VI_BevelInfoBlock& block = *holder.Block();
        // The picture 32 x 32 centred in the frame: (64, 24) to (96, 56).
        EXPECT_EQ(RectText(block.fPictureClip), "64,24,96,56");
        // Only the destination moves; the clip stays. For "clicked", the top is 24 - 64 = -40,
        // which brings rows 64 to 95 under the clip's 24 to 56.
        EXPECT_EQ(block.fPictureDest.top, 24 - c.firstRow);
        // The full height is kept in each state, so the picture is shifted and not scaled to the
        // clip.
        EXPECT_EQ(block.fPictureDest.bottom - block.fPictureDest.top, 128);
    }
}

TEST_F(BevelLayoutTest, StyleFourTakesItsBackgroundStateByState) {
    struct Case {
        int32_t state;
        bool enabled, forceActive;
        int32_t row;
    } const cases[] = {
        {0, true, true, 0},  {1, true, true, 1},  {3, true, true, 2},
        {1, false, true, 3}, {1, true, false, 1}, // the window's activation does not count here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        VIObj object;
        Bevel(&object, ";;:30;0;0;0;4;10;10;0;0");
        object.fState = c.state;
        object.fFlags = c.enabled ? kVIFlagEnabled : 0;
        object.fForceActive = c.forceActive;
        VI_BevelInfoBlockRef holder(&object);
        const VI_BevelInfoBlock& block = *holder.Block();
        ASSERT_NE(block.fBackground, nullptr);
        EXPECT_EQ(block.fBackgroundWidth, 32);
        EXPECT_EQ(block.fBackgroundHeight, 30);
        // The background is stretched to the button's width and four times its height of 60, then
        // moved up one button height per state. Row 2 gives -110 to 130, whose third quarter, 10
        // to 70, falls exactly on the button.
        const int16_t top = int16_t(10 - 60 * c.row);
        EXPECT_EQ(RectText(block.fBackgroundDest),
                  RectText(MakeRect(top, 10, int16_t(top + 240), 150)));
    }
    // These two styles fit the background to the button once, with no quarters, so even the
    // pressed state leaves it in place.
    for (const char* style : {"1966", "1967"}) {
        VIObj object;
        Bevel(&object, std::string(";;:30;0;0;0;") + style + ";10;10;0;0");
        object.fState = 1;
        VI_BevelInfoBlockRef holder(&object);
        EXPECT_EQ(RectText(holder.Block()->fBackgroundDest), "10,10,150,70");
    }
}

TEST_F(BevelLayoutTest, StyleThreeWithAMenuPutsTheArrowAfterThePicture) {
    VIObj object;
    Bevel(&object, ";:64;;0;0;1;3;10;10;0;1");
    VI_BevelInfoBlockRef holder(&object);
    const VI_BevelInfoBlock& block = *holder.Block();
    // A menu: the base layout keeps the whole button as the frame, centre (80, 40); the picture
    // (64, 32) to (96, 48) moves 4 to the left; the (empty) arrow part starts at 96 - 3.
    EXPECT_EQ(RectText(block.fPictureClip), "60,32,92,48");
    // The arrow part has no width here, so only its position is checked: one pixel past the moved
    // picture's right edge at 92, with the picture's top and bottom.
    EXPECT_EQ(RectText(block.fArrowPartBounds), "93,48,93,48");
}

TEST_F(BevelLayoutTest, TitleEscapes) {
    struct Case {
        // Backslashes are taken in pairs from the left: a pair becomes one backslash, and one left
        // over becomes a carriage return. Three in a row therefore give a backslash and a return.
        // Only the return marks the title as styled; a collapsed pair does not.
        const char* title;
        const char* converted;
        bool styled;
    } const cases[] = {
        {"a\\b", "a\rb", true},   {"a\\\\b", "a\\b", false}, {"end\\", "end\r", true},
        {"\\\\\\", "\\\r", true}, {"plain", "plain", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        VIObj object;
        Bevel(&object, std::string(c.title) + ";;;0;1;0;8;10;10;0;0");
        VI_BevelInfoBlockRef holder(&object);
        EXPECT_EQ(FromP(holder.Block()->fTitleText), c.converted);
        EXPECT_EQ(holder.Block()->fStyledTitle != 0, c.styled);
    }
}

TEST_F(BevelLayoutTest, InTwoByteTextOnlySingleByteBackslashesCount) {
    // This switch is global, which is why TearDown turns it off again for the tests that follow.
    kzplat::SetTwoByteScript(true);
    VIntlMgr* japanese =
        Manager(ConverterFromImage(1, kzcharset::LoadHexFixture("ucvt-kind2.hex")), 1041);
    ASSERT_NE(japanese, nullptr);
    // 0x88 0x5C is one two-byte character whose second byte is a backslash byte.
    const uint8_t title[] = {6, 0x88, 0x5C, 'a', '\\', 'b', 0x5C};
    struct Case {
        // Both conditions are needed to protect the second byte of a pair: a two-byte manager on
        // the object and a title encoding other than Roman. With either one missing, the 0x5C
        // after 0x88 turns into a return as well.
        bool twoByteManager;
        TextEncoding encoding;
        // The literals are split because a hex escape swallows the hex digits that follow it:
        // "\x5Ca" would be read as one character.
        std::string converted;
        bool styled;
    } const cases[] = {
        {true, 1,
         std::string("\x88\x5C"
                     "a\rb\r"),
         true},
        {false, 1,
         std::string("\x88\r"
                     "a\rb\r"),
         true},
        {true, 0,
         std::string("\x88\r"
                     "a\rb\r"),
         true}, // Roman: every backslash byte counts
    };
    for (const Case& c : cases) {
        VI_BevelInfoBlock block;
        std::memcpy(block.fTitleText, title, sizeof title);
        block.fTitleEncoding = c.encoding;
        VIObj object;
        if (c.twoByteManager) {
            // The manager is reference counted, so the descriptor's old one is released and the
            // new one retained before the pointer is swapped. Each round's descriptor then holds a
            // reference of its own.
            if (object.fIntlMgr) object.fIntlMgr->Release();
            japanese->Retain();
            object.fIntlMgr = japanese;
        }
        EXPECT_EQ(block.ConvertTitleEscapes(&object), c.styled);
        EXPECT_EQ(FromP(block.fTitleText), c.converted);
    }
    VI_BevelInfoBlock block;
    std::memcpy(block.fTitleText, title, sizeof title);
    block.fTitleEncoding = 1;
    // Positions count from 0 after the length byte: 0 and 1 are the two-byte character, 2 is 'a',
    // 3 the backslash, 5 the closing one, and 6 lies outside the text.
    EXPECT_FALSE(block.IsBackslashAt(block.fTitleText, 1)); // the second byte of a character
    EXPECT_TRUE(block.IsBackslashAt(block.fTitleText, 3));
    EXPECT_FALSE(block.IsBackslashAt(block.fTitleText, 2));
    EXPECT_FALSE(block.IsBackslashAt(block.fTitleText, 6)); // past the end
}

TEST_F(BevelLayoutTest, ATitleReferenceIsResolvedUnlessForcedActiveWithoutLeave) {
    struct Resolver : ILooksResources {
        void ResolveIndexedStringReference(uint8_t* text) override {
            ++fCalls;
            // The length byte 8 and the eight characters make nine bytes; the reference is
            // overwritten in place.
            std::memcpy(text, "\x08Resolved", 9);
        }
        int fCalls = 0;
    } resolver;
    SetLooksResources(&resolver);
    // A reference is resolved when the object is not forced active, or when fAllowTitleReference
    // is set. The middle case has neither, so its title keeps the reference as plain text.
    struct Case {
        uint8_t forceActive;
        int16_t allow;
        const char* title;
    } const cases[] = {{0, 0, "Resolved"}, {1, 0, ":145,1"}, {1, 1, "Resolved"}};
    for (const Case& c : cases) {
        VIObj object;
        Bevel(&object, ":145,1;;;0;1;0;8;10;10;0;0");
        object.fForceActive = c.forceActive;
        object.fAllowTitleReference = c.allow;
        VI_BevelInfoBlockRef holder(&object);
        EXPECT_EQ(FromP(holder.Block()->fTitleText), c.title);
    }
    // The unresolved case must not even ask the resolver, so three descriptions make two calls.
    EXPECT_EQ(resolver.fCalls, 2);
}

TEST_F(BevelLayoutTest, AFormObjectsDescriptionWaitsForTheNextDrawing) {
    // It derives from BitmapServices so that picture references are still answered while the
    // bounds, the format and the block come from the form object's side.
    struct Owner : BitmapServices {
        void GetBoundsInWindow(VFormObject*, Rect* bounds) override {
            *bounds = Rect{20, 30, 60, 130};
        }
        void GetDisplayFormat(VFormObject*, Str255 format) override {
            const PText text("Go;:64;;0;1;1;8;1;2;3;2");
            // Copies the length byte and the text only; the rest of the caller's buffer is left
            // untouched.
            std::memcpy(format, text.bytes, size_t{text.bytes[0]} + 1);
        }
        VI_BevelInfoBlock* GetBevelInfoBlock(VFormObject*) override { return fBlock; }
        VI_BevelInfoBlock* fBlock = nullptr;
    } owner;
    SetLooksFormObjects(&owner);
    VI_BevelInfoBlock block;
    owner.fBlock = &block;
    // The overrides above ignore the object passed to them, so any distinct address will do; the
    // test itself only compares it.
    auto* formObject = reinterpret_cast<VFormObject*>(&owner);
    block.ParseFromFormObject(formObject, true);
    EXPECT_EQ(block.fOwnerObject, formObject);
    EXPECT_EQ(RectText(block.fButtonPartBounds), "30,20,130,60");
    EXPECT_EQ(FromP(block.fTitleText), "Go");
    EXPECT_EQ(block.fMarginH, 1);
    EXPECT_EQ(block.fMarginV, 2);
    EXPECT_EQ(block.fPressedOffset, 3);
    EXPECT_EQ(block.fMenuMode, 2);
    EXPECT_TRUE(block.fValid);
    // Parsing from the form object fills the fields and loads the picture at once, but leaves the
    // rectangles for a later UpdateLayout.
    EXPECT_TRUE(block.fLayoutNeeded);
    ASSERT_NE(block.fPicture, nullptr);

    // The holder of a descriptor of that object reaches this description, not a copy.
    VIObj object;
    // This title is not parsed into the description, because the form object set below supplies
    // the block.
    Bevel(&object, "ignored");
    object.fFormObject = formObject;
    object.fBounds = Rect{20, 30, 60, 130};
    {
        VI_BevelInfoBlockRef holder(&object);
        EXPECT_EQ(holder.Block(), &block);
        // The block is a local of this test, so the holder must not delete it; it is read again
        // after the holder's scope has closed.
        EXPECT_FALSE(holder.fOwnsBlock);
        holder.Block()->UpdateLayout(&object);
    }
    EXPECT_FALSE(block.fLayoutNeeded);
    EXPECT_EQ(RectText(block.fContentClip), "30,20,130,60"); // a menu: the whole button
    // The local owner dies before TearDown runs, so the fixture's services are put back while
    // owner still exists.
    SetLooksFormObjects(&fServices);
}

} // namespace

namespace {

using namespace kzlooktest;

// A damaged record's font size and numbers beyond 16 bits lay out without wrapping: every
// rectangle stays within the frame or the 16-bit plane.
TEST_F(BevelLayoutTest, HugeTitlesAndNumbersStayInThePlane) {
    TextSize(30000);
    for (const char* placement : {"0", "1", "2", "3", "5", "99999"}) {
        SCOPED_TRACE(placement);
        VIObj object;
        // The ten separators still make the format valid, although the margins, the offset and the
        // last placement do not fit in 16 bits.
        Bevel(&object, std::string("A very wide title indeed;:32000;;") + placement +
                           ";1;1;8;99999;-99999;70000;0");
        VI_BevelInfoBlockRef holder(&object);
        const VI_BevelInfoBlock& block = *holder.Block();
        EXPECT_TRUE(block.fValid);
        const Rect& t = block.fTitleBounds;
        // A title without room is hidden by an empty rectangle, whose edges need not lie in the
        // frame.
        if (t.right > t.left) {
            EXPECT_GE(t.left, block.fContentClip.left);
            EXPECT_LE(t.right, block.fContentClip.right);
            EXPECT_GE(t.top, block.fContentClip.top);
            EXPECT_LE(t.bottom, block.fContentClip.bottom);
        }
        // The clip may leave the frame but must not be inverted. A wrapped coordinate would do
        // that: 32760 + 32 stored in 16 bits becomes -32744, putting the right edge before the
        // left.
        EXPECT_LE(block.fPictureClip.left, block.fPictureClip.right);
        EXPECT_LE(block.fPictureClip.top, block.fPictureClip.bottom);
    }
    TextSize(12);
}

} // namespace
