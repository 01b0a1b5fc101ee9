// ATSUI styles, the fonts of family instances, and Unicode text drawn or measured in a box;
// a PNG golden (box glyphs) of a styled multi-line object with a selection and of box drawing.
#include <gtest/gtest.h>
#include <kzmac/ATSUnicode.h>
#include <kzmac/Fonts.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PngFiles.h"
#include "TempFolder.h"

namespace {

const std::string kGolden = std::string(KZ_FIXTURES_DIR) + "/platform/textengine/styled.png";

TEST(FontInstances, FamiliesAndFacesRoundTripThroughFonts) {
    // resolved is the family read back from the font, and intrinsic the part of the face that the
    // font itself provides. Family 1 comes back as 3. Bold italic of family 4 finds a bold font,
    // and the italic is missing from the answer, so it remains for the caller to add.
    struct Case {
        FMFontFamily family;
        FMFontStyle face;
        FMFontFamily resolved;
        FMFontStyle intrinsic;
    } cases[] = {{0, normal, 0, normal},
                 {0, bold, 0, bold},
                 {1, normal, 3, normal},
                 {4, bold | italic, 4, bold},
                 {1026, italic, 1026, normal}};
    for (const auto& c : cases) {
        // Both outputs start at values that no row expects, so one left unwritten is noticed.
        FMFont font = kInvalidFont;
        FMFontStyle intrinsic = -1;
        ASSERT_EQ(FMGetFontFromFontFamilyInstance(c.family, c.face, &font, &intrinsic), noErr);
        EXPECT_NE(font, kInvalidFont);
        EXPECT_EQ(intrinsic, c.intrinsic) << c.family;
        FMFontFamily family = 0;
        FMFontStyle face = -1;
        ASSERT_EQ(FMGetFontFamilyInstanceFromFont(font, &family, &face), noErr);
        EXPECT_EQ(family, c.resolved);
        EXPECT_EQ(face, c.intrinsic);
    }
    // Starts as some other number to show that a failed look-up resets the font to kInvalidFont.
    FMFont font = 5;
    EXPECT_EQ(FMGetFontFromFontFamilyInstance(999, normal, &font, nullptr),
              kFMInvalidFontFamilyErr);
    EXPECT_EQ(font, kInvalidFont);
    FMFontFamily family = 0;
    EXPECT_EQ(FMGetFontFamilyInstanceFromFont(kInvalidFont, &family, nullptr), kFMInvalidFontErr);
    EXPECT_EQ(FMGetFontFamilyInstanceFromFont(0xFFFFFF, &family, nullptr), kFMInvalidFontErr);
    // A Pascal string whose first byte is the length, 6. The hex escape ends at M, which is no hex
    // digit; a name starting with A to F would be drawn into it. The capitals show that the
    // look-up ignores case.
    const unsigned char monaco[] = "\x06MONACO";
    EXPECT_EQ(FMGetFontFamilyFromName(monaco), 4);
}

TEST(ATSUStyles, AttributesSetReadAndRefuse) {
    ATSUStyle style = nullptr;
    ASSERT_EQ(ATSUCreateStyle(&style), noErr);
    Fixed size = 0;
    ByteCount actual = 0;
    // An attribute that was never set still delivers its default and its size along with the
    // error. Sizes are 16.16 fixed point, hence 12 << 16.
    EXPECT_EQ(ATSUGetAttribute(style, kATSUSizeTag, sizeof size, &size, &actual), kATSUNotSetErr);
    EXPECT_EQ(size, 12 << 16); // the default comes back
    EXPECT_EQ(actual, sizeof(Fixed));

    FMFont font = 0;
    FMGetFontFromFontFamilyInstance(22, bold, &font, nullptr);
    const Fixed fourteen = 14 << 16;
    const Boolean on = true;
    const RGBColor blue{0, 0, 0xFFFF};
    // The tags, sizes and values are parallel arrays, so entry i of each describes the same
    // attribute.
    const ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag, kATSUQDItalicTag, kATSUColorTag};
    const ByteCount sizes[] = {sizeof font, sizeof fourteen, sizeof on, sizeof blue};
    const ATSUAttributeValuePtr values[] = {&font, const_cast<Fixed*>(&fourteen),
                                            const_cast<Boolean*>(&on),
                                            const_cast<RGBColor*>(&blue)};
    ASSERT_EQ(ATSUSetAttributes(style, 4, tags, sizes, values), noErr);
    EXPECT_EQ(ATSUGetAttribute(style, kATSUSizeTag, sizeof size, &size, nullptr), noErr);
    EXPECT_EQ(size, fourteen);
    FMFont readFont = 0;
    EXPECT_EQ(ATSUGetAttribute(style, kATSUFontTag, sizeof readFont, &readFont, nullptr), noErr);
    EXPECT_EQ(readFont, font);

    // One bad attribute sets none of them.
    const Fixed zero = 0;
    // The valid underline stands before the invalid size of 0. If attributes were stored as they
    // are read, the underline would remain set after the failure.
    const ATSUAttributeTag two[] = {kATSUQDUnderlineTag, kATSUSizeTag};
    const ByteCount twoSizes[] = {sizeof on, sizeof zero};
    const ATSUAttributeValuePtr twoValues[] = {const_cast<Boolean*>(&on),
                                               const_cast<Fixed*>(&zero)};
    EXPECT_EQ(ATSUSetAttributes(style, 2, two, twoSizes, twoValues), kATSUInvalidAttributeValueErr);
    // Starts as true, so the false below has to come from the default being written.
    Boolean underline = true;
    EXPECT_EQ(ATSUGetAttribute(style, kATSUQDUnderlineTag, 1, &underline, nullptr), kATSUNotSetErr);
    EXPECT_FALSE(underline);
    // The size tag, second in the arrays above, takes a 4-byte Fixed; 2 bytes must be refused
    // before the value is read.
    const ByteCount wrongSize[] = {2};
    EXPECT_EQ(ATSUSetAttributes(style, 1, tags + 1, wrongSize, values + 1),
              kATSUInvalidAttributeSizeErr);
    const ATSUAttributeTag unknown[] = {9999};
    EXPECT_EQ(ATSUSetAttributes(style, 1, unknown, sizes, values), kATSUInvalidAttributeTagErr);
    const FMFont badFont = 0x7FFFF;
    const ATSUAttributeValuePtr badValue[] = {const_cast<FMFont*>(&badFont)};
    EXPECT_EQ(ATSUSetAttributes(style, 1, tags, sizes, badValue), kATSUInvalidFontErr);

    // Clearing unsets the attributes but keeps the style, so it can still be queried and disposed
    // of.
    ASSERT_EQ(ATSUClearStyle(style), noErr);
    EXPECT_EQ(ATSUGetAttribute(style, kATSUSizeTag, sizeof size, &size, nullptr), kATSUNotSetErr);
    ASSERT_EQ(ATSUDisposeStyle(style), noErr);
    // A second disposal gets an error, as do a stack address and null below, so a style has to be
    // recognised before it is used.
    EXPECT_EQ(ATSUDisposeStyle(style), kATSUInvalidStyleErr);
    int local = 0;
    EXPECT_EQ(ATSUClearStyle(reinterpret_cast<ATSUStyle>(&local)), kATSUInvalidStyleErr);
    EXPECT_EQ(ATSUDisposeStyle(nullptr), kATSUInvalidStyleErr);
}

// The cases vary only in the option bits and the flush; the remaining fields stay zero or null.
TXNTextBoxOptionsData Options(TXNTextBoxOptions bits, Fract flush) {
    return TXNTextBoxOptionsData{bits, flush, 0, 0, nullptr};
}

TEST(TextBox, MeasuresWrappedAndUnwrappedText) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 50, 50};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    // Makes the world the current port before any text is measured; its 50 × 50 size doesn't limit
    // the boxes, which go up to 32767.
    SetGWorld(world, nullptr);
    const std::u16string text = u"hello world again";
    // Each character is 8 pixels wide here, so the 17 characters take 136. A box of 80 holds 10
    // characters, too few for "hello world", so each word gets a line of its own: 3 × 15 = 45 tall
    // and 5 × 8 = 40 wide. Flush right in an empty box, the text runs from -136 to 0; centred, it
    // runs 68 to either side.
    struct Case {
        TXNTextBoxOptions bits;
        Fract flush;
        Rect box;
        Rect measured;
    } cases[] = {
        // Wrapped in 80 pixels: three lines of 15, the widest "hello"/"world" without spaces.
        {7 | kTXNDontDrawTextMask, 0, {0, 0, 32767, 80}, {0, 0, 45, 40}},
        // Unwrapped: the whole line, however wide.
        {7 | kTXNDontDrawTextMask | kTXNDontWrapTextMask, 0, {0, 0, 32767, 32767}, {0, 0, 15, 136}},
        // Right and centred in an empty box hang from its edge or centre.
        {7 | kTXNDontDrawTextMask | kTXNDontWrapTextMask,
         kTXNFractOne,
         {0, 0, 0, 0},
         {0, -136, 15, 0}},
        {7 | kTXNDontDrawTextMask | kTXNDontWrapTextMask,
         kTXNFractOne / 2,
         {0, 0, 0, 0},
         {0, -68, 15, 68}},
        // Leave the box as it is.
        {7 | kTXNDontDrawTextMask | kTXNDontUpdateBoxRectMask, 0, {5, 6, 7, 8}, {5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        // A copy, because the call writes the measured rectangle over the box it is given.
        Rect box = c.box;
        const TXNTextBoxOptionsData options = Options(c.bits, c.flush);
        ASSERT_EQ(TXNDrawUnicodeTextBox(reinterpret_cast<const UniChar*>(text.data()), text.size(),
                                        &box, nullptr, &options),
                  noErr);
        EXPECT_EQ(box.top, c.measured.top);
        EXPECT_EQ(box.left, c.measured.left);
        EXPECT_EQ(box.bottom, c.measured.bottom);
        EXPECT_EQ(box.right, c.measured.right);
    }
    // Trailing spaces hang at the right unless underlined.
    ATSUStyle style = nullptr;
    ASSERT_EQ(ATSUCreateStyle(&style), noErr);
    const std::u16string spaced = u"ab  ";
    const TXNTextBoxOptionsData measure =
        Options(7 | kTXNDontDrawTextMask | kTXNDontWrapTextMask, 0);
    Rect box{0, 0, 32767, 32767};
    TXNDrawUnicodeTextBox(reinterpret_cast<const UniChar*>(spaced.data()), spaced.size(), &box,
                          style, &measure);
    // Two letters at 8 pixels; the two blanks after them aren't counted.
    EXPECT_EQ(box.right, 16);
    const Boolean on = true;
    const ATSUAttributeTag tag = kATSUQDUnderlineTag;
    const ByteCount size = 1;
    const ATSUAttributeValuePtr value = const_cast<Boolean*>(&on);
    ASSERT_EQ(ATSUSetAttributes(style, 1, &tag, &size, &value), noErr);
    // The last measurement shrank the box to the text, so it is opened up again before the next
    // one.
    box = Rect{0, 0, 32767, 32767};
    TXNDrawUnicodeTextBox(reinterpret_cast<const UniChar*>(spaced.data()), spaced.size(), &box,
                          style, &measure);
    // All four characters count now, as the underline runs on below the blanks.
    EXPECT_EQ(box.right, 32);
    int local = 0;
    EXPECT_EQ(TXNDrawUnicodeTextBox(reinterpret_cast<const UniChar*>(spaced.data()), 1, &box,
                                    reinterpret_cast<ATSUStyle>(&local), &measure),
              kATSUInvalidStyleErr);
    // A null text with a length of 3 is a parameter error, unlike the forged style above.
    EXPECT_EQ(TXNDrawUnicodeTextBox(nullptr, 3, &box, nullptr, &measure), paramErr);
    ATSUDisposeStyle(style);
    DisposeGWorld(world);
}

// A 160 × 90 world: an object with a bold and a red run, wrapped over three lines, its
// selection shown; under it a right-flush box line in 9-point Monaco.
GWorldPtr DrawScene() {
    // The caller receives the world and has to dispose of it; null means it couldn't be made.
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 90, 160};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return nullptr;
    SetGWorld(world, nullptr);
    // The golden comparison covers the whole world, so the background is painted before anything
    // else.
    EraseRect(&bounds);
    const Rect view{4, 4, 54, 124};
    TXNObject o = nullptr;
    TXNFrameID frame = 0;
    TXNNewObject(nullptr, nullptr, &view, kOutputTextInUnicodeEncodingMask,
                 kTXNTextEditStyleFrameType, kTXNTextensionFile, kTXNUnicodeEncoding, &o, &frame,
                 nullptr);
    TXNActivate(o, frame, kScrollBarsAlwaysActive);
    const std::u16string text = u"Styled text wraps at words, caf\u00E9.";
    // The length is in bytes, two for each UTF-16 unit.
    TXNSetData(o, kTXNUnicodeTextData, text.data(), text.size() * 2, 0, kTXNEndOffset);
    TXNTypeAttributes bold{kTXNQDFontStyleAttribute, kTXNQDFontStyleAttributeSize, {}};
    bold.data.dataValue = 1;
    // Offsets 0 to 6 cover "Styled". The face travels as a plain number in the attribute, whereas
    // the colour below is passed by pointer, so red has to outlive that call.
    TXNSetTypeAttributes(o, 1, &bold, 0, 6);
    const RGBColor red{0xFFFF, 0, 0};
    TXNTypeAttributes color{kTXNQDFontColorAttribute, kTXNQDFontColorAttributeSize, {}};
    color.data.dataPtr = const_cast<RGBColor*>(&red);
    // Offsets 12 to 17 cover "wraps".
    TXNSetTypeAttributes(o, 1, &color, 12, 17);
    // Has the selection drawn even while the object is inactive, so it shows in the picture either
    // way.
    const TXNControlTag tag = kTXNDrawSelectionWhenInactiveTag;
    TXNControlData on{};
    on.uValue = 1;
    TXNSetTXNObjectControls(o, false, 1, &tag, &on);
    // Offsets 18 to 20 cover "at". The selection is made before TXNDraw so that it becomes part of
    // the picture.
    TXNSetSelection(o, 18, 20);
    TXNDraw(o, world);
    // The drawn pixels belong to the world and stay when the object goes.
    TXNDeleteObject(o);

    ATSUStyle style = nullptr;
    ATSUCreateStyle(&style);
    FMFont font = 0;
    FMGetFontFromFontFamilyInstance(4, normal, &font, nullptr);
    const Fixed nine = 9 << 16;
    const ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
    const ByteCount sizes[] = {sizeof font, sizeof nine};
    const ATSUAttributeValuePtr values[] = {&font, const_cast<Fixed*>(&nine)};
    ATSUSetAttributes(style, 2, tags, sizes, values);
    const std::u16string line = u"flush right";
    Rect box{62, 4, 80, 156};
    FrameRect(&box);
    // The flush of one pushes the line to the right edge, and the other bit keeps the call from
    // changing the box.
    const TXNTextBoxOptionsData options{7 | kTXNDontUpdateBoxRectMask, kTXNFractOne, 0, 0, nullptr};
    TXNDrawUnicodeTextBox(reinterpret_cast<const UniChar*>(line.data()), line.size(), &box, style,
                          &options);
    ATSUDisposeStyle(style);
    return world;
}

TEST(TextBox, StyledDrawingMatchesItsGolden) {
    // Must be on before the scene is drawn, since the golden picture was made with box glyphs. It
    // is a shared setting and is turned off at the end for the tests that follow.
    kzplat::SetBoxGlyphs(true);
    GWorldPtr world = DrawScene();
    ASSERT_NE(world, nullptr);
    kztest::TempFolder folder("mlte");
    const std::string path = folder.Path("styled.png");
    ASSERT_EQ(kzplat::WritePortPNG(world, path.c_str()), noErr);
    int w = 0, h = 0, gw = 0, gh = 0;
    std::vector<uint32_t> got, want;
    // Both pictures are decoded and compared as pixels, so a different compression of the same
    // image does no harm.
    ASSERT_TRUE(kztest::ReadPNG(path, &w, &h, got));
    ASSERT_TRUE(kztest::ReadPNG(kGolden, &gw, &gh, want)) << kGolden;
    // The sizes are checked on their own because the pixel lists are flat: 160 × 90 and 90 × 160
    // give equally long ones.
    EXPECT_EQ(w, gw);
    EXPECT_EQ(h, gh);
    // Compared as a single truth value, so a mismatch names the two files instead of listing pixel
    // values.
    EXPECT_TRUE(got == want) << "differs from " << kGolden << "; drawn: " << path;
    DisposeGWorld(world);
    kzplat::SetBoxGlyphs(false);
}

} // namespace
