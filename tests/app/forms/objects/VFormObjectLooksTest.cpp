// Colours, looks, fonts and justification of form objects: plain colours in every look, the
// blend with the selection colour in a highlighted row, the packed look colours, and the text
// attribute setters.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include "FormObjectTestSupport.h"
#include "forms/objects/VFormObject.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/Ref32.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;

// A context the objects only compare, never look into.
int gContextTag = 0;
// The address of a real variable gives a value that is not null and equals no other context, which
// is all a comparison needs.
VFormContext* const kContext = reinterpret_cast<VFormContext*>(&gContextTag);

// Answers for whichever context is asked about. The defaults describe a highlighted row in the
// active window whose focused list is kContext, the context the row objects are made with, so a
// test changes just the one answer it is about.
class RowContexts : public RecordingContexts {
public:
    bool IsDrawingRowHighlighted(VFormContext*) override { return highlighted; }
    bool IsInActiveWindow(VFormContext*) override { return activeWindow; }
    VFormContext* GetFocusedListContext(VFormContext*) override { return focusedList; }
    bool highlighted = true;
    bool activeWindow = true;
    VFormContext* focusedList = kContext;
};

// Gives each test a look manager built on the application's resource file and a small offscreen
// port to set colours in. SetUp saves the port, the device and the system flag it disturbs, and
// TearDown puts them back, so that no test sees the state of another.
class LooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        // A failed open gives no positive number. TearDown runs even when SetUp stops here, which
        // is why it tests fAppFile and fWorld before releasing them.
        ASSERT_GT(fAppFile, 0);
        LoadSeparatorStrings();
        CreateLookManager();
        ASSERT_NE(gLookManager, nullptr);
        // The old port has to be read before SetGWorld replaces it below, or TearDown would have
        // nothing to return to.
        GetGWorld(&fSavedPort, &fSavedDevice);
        const Rect bounds{0, 0, 20, 20};
        // At 32 bits a pixel the world holds direct colours, so no colour table stands between the
        // colours set and those read back.
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        fSaved103 = gRunningOnMacOSX103;
    }
    void TearDown() override {
        gRunningOnMacOSX103 = fSaved103;
        // The old port becomes current before the world is disposed, so the current port is never
        // one that has been freed.
        SetGWorld(fSavedPort, fSavedDevice);
        if (fWorld) DisposeGWorld(fWorld);
        DisposeLookManager();
        if (fAppFile > 0) CloseResFile(fAppFile);
    }
    short fAppFile = 0;
    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
    uint8_t fSaved103 = 0;
};

// RGBColor is a plain struct without a comparison of its own, so the three 16-bit components are
// compared one by one.
bool Equal(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Plain colours have to come out alike in every look, whichever handler resolves them. Each look
// is tried with a shape and a field record, then once more through the colours stored in the
// shape.
TEST_F(LooksTest, RedOnGreenInEveryLook) {
    RecordHolder rect(NewRectRecord());
    RecordHolder field(NewFieldRecord());
    for (int16_t look = 1; look <= kLookCount; ++look) {
        SCOPED_TRACE(look);
        VI_Handler* handler = gLookManager->GetHandler(look);
        ASSERT_NE(handler, nullptr);
        // The reference is taken from the VObject base of the handler, since the address of a base
        // can differ from that of the whole object.
        const uint32_t ref = ToRef32(static_cast<VObject*>(handler));
        for (FormRecordHandle record : {rect.record, field.record}) {
            VFormObject object(nullptr, record, 0);
            RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
            // Black on white is set first so that neither expected colour can be left over from
            // the pass before. Without it a call that did nothing would pass from the second
            // record on.
            RGBForeColor(&black);
            RGBBackColor(&white);
            object.ApplyColorIndices(MakeFormColor(0xFF0000), MakeFormColor(0x00FF00), ref);
            RGBColor fore, back;
            GetForeColor(&fore);
            GetBackColor(&back);
            // Each 8-bit component is widened to 16 bits by repeating it: 0xFF0000 has red 0xFF,
            // which becomes 0xFFFF, while green and blue stay 0.
            EXPECT_TRUE(Equal(fore, RGBColor{0xFFFF, 0, 0}));
            EXPECT_TRUE(Equal(back, RGBColor{0, 0xFFFF, 0}));
        }
        // The stored colours go the same way.
        RecordAs<ShapeRecord>(rect.record)->foreColor = MakeFormColor(0xFF0000);
        RecordAs<ShapeRecord>(rect.record)->backColor = MakeFormColor(0x00FF00);
        RecordAs<ShapeRecord>(rect.record)->lookHandler = ref;
        VFormObject shape(nullptr, rect.record, 0);
        EXPECT_TRUE(shape.ApplyStoredColors(false));
        RGBColor fore;
        GetForeColor(&fore);
        EXPECT_TRUE(Equal(fore, RGBColor{0xFFFF, 0, 0}));
    }
    // A picture stores no colours.
    RecordHolder picture(NewPictureRecord());
    VFormObject image(nullptr, picture.record, 0);
    EXPECT_FALSE(image.ApplyStoredColors(false));
}

TEST_F(LooksTest, AForgedHandlerReferenceIsNoHandler) {
    RecordHolder rect(NewRectRecord());
    // A block of the arena that is no handler, as a damaged or forged record would name it.
    Ptr notAHandler = NewPtrClear(64);
    ASSERT_NE(notAHandler, nullptr);
    const uint32_t forged = ToRef32(notAHandler);
    // The reference must not be zero, or the record would simply name no handler and the check of
    // a wrong one would not be reached.
    ASSERT_NE(forged, 0u);
    RecordAs<ShapeRecord>(rect.record)->lookHandler = forged;
    VFormObject object(nullptr, rect.record, 0);
    // The reference is not followed: an address that belongs to no handler gives the current
    // handler instead.
    EXPECT_EQ(object.GetLookHandler(), gLookManager->GetCurrent());
    // Look colours through it still come from a real handler.
    object.ApplyColorIndices(FormColor::kAutomaticFore, FormColor::kAutomaticBack, forged);
    DisposePtr(notAHandler);
}

// Adds a list context to the look fixture. The row band runs from 20 to 60, so an object from 30
// to 50 lies in the row and one from 2 to 15 lies above it.
class RowBlendTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        contexts.isList = true;
        contexts.lines = FormListLines{20, 60, 80, 100};
    }
    // Expected colours are asked of the current look and not written out, so the tests hold
    // whatever values that look gives to the codes.
    RGBColor LookColor(int32_t code) {
        RGBColor rgb{0, 0, 0};
        gLookManager->GetCurrent()->ResolveLookColor(MakeFormColor(code), &rgb);
        return rgb;
    }
    // The expected blend of one component: 150 parts selection to 105 parts own colour, out of
    // 255. Only the low bytes enter, and the result is repeated in both bytes. With selection
    // 0xFFFF and own 0x8080 it is (150 * 255 + 105 * 128) / 255 = 202, which is 0xCA and gives
    // 0xCACA. As the weights add up to 255, the result cannot exceed a byte.
    static uint16_t Mix(uint16_t selection, uint16_t own) {
        const int32_t byte = (150 * (selection & 0xFF) + 105 * (own & 0xFF)) / 255;
        return uint16_t(byte << 8 | byte);
    }
    RowContexts contexts;
};

TEST_F(RowBlendTest, AWhiteRowBackgroundBecomesTheSelectionColourOnTenThree) {
    gRunningOnMacOSX103 = 1;
    RecordHolder field(NewFieldRecord());
    SetBounds(field.record, 30, 10, 50, 100);
    VFormObject object(kContext, field.record, 0);
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor grey{0x8080, 0x8080, 0x8080};
    RGBColor text{0, 0, 0};
    // Starts at a value that is none of the expected answers, so the 0 checked below must have
    // been written by the call.
    int32_t pending = 99;
    ASSERT_TRUE(object.AdjustColorsForRow(&back, &grey, &text, &pending));
    const RGBColor selection = LookColor(-13);
    EXPECT_TRUE(Equal(back, selection));
    // Unlike the white background, which is replaced outright, the grey keeps part of itself and
    // is mixed with the selection colour.
    EXPECT_EQ(grey.red, Mix(selection.red, 0x8080));
    EXPECT_EQ(grey.green, Mix(selection.green, 0x8080));
    EXPECT_EQ(grey.blue, Mix(selection.blue, 0x8080));
    EXPECT_TRUE(Equal(text, LookColor(-12)));
    EXPECT_EQ(pending, 0);
    // Without a text colour out the code is handed back.
    RGBColor again{0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_TRUE(object.AdjustColorsForRow(&again, nullptr, nullptr, &pending));
    // With a text colour to write, the call resolves code -12 itself and leaves 0 pending; without
    // one the caller gets the code and has to apply it.
    EXPECT_EQ(pending, -12);
}

// Two cases that differ from the active one on 10.3: an older system takes code -7, and a list
// without the focus on 10.3 takes -11. Both leave 0 pending although no text colour is passed, so
// there the text keeps its own colour.
TEST_F(RowBlendTest, InactiveAndOlderSystemsTakeTheirSelectionColours) {
    RecordHolder field(NewFieldRecord());
    SetBounds(field.record, 30, 10, 50, 100);
    VFormObject object(kContext, field.record, 0);
    gRunningOnMacOSX103 = 0;
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    int32_t pending = 99;
    ASSERT_TRUE(object.AdjustColorsForRow(&back, nullptr, nullptr, &pending));
    EXPECT_TRUE(Equal(back, LookColor(-7)));
    EXPECT_EQ(pending, 0);
    gRunningOnMacOSX103 = 1;
    contexts.focusedList = nullptr;
    // The first call has written its selection colour here, so the background is made white again
    // to start the second case from the same state.
    back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_TRUE(object.AdjustColorsForRow(&back, nullptr, nullptr, &pending));
    EXPECT_TRUE(Equal(back, LookColor(-11)));
    EXPECT_EQ(pending, 0);
}

TEST_F(RowBlendTest, AnObjectOutsideTheRowBandIsNeverAdjusted) {
    gRunningOnMacOSX103 = 1;
    RecordHolder field(NewFieldRecord());
    SetBounds(field.record, 2, 10, 15, 100);
    VFormObject object(kContext, field.record, 0);
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    // A refusal leaves the colour passed in as it was, so a caller can go on drawing with it. The
    // outputs other than the background may be null.
    EXPECT_FALSE(object.AdjustColorsForRow(&back, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Equal(back, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    // Nor a row object of a row that is not drawn highlighted.
    SetBounds(field.record, 30, 10, 50, 100);
    // The bounds now fit the row band, which leaves the highlight as the one condition that is not
    // met.
    contexts.highlighted = false;
    EXPECT_FALSE(object.AdjustColorsForRow(&back, nullptr, nullptr, nullptr));
}

TEST_F(LooksTest, LookColoursArePackedBlueGreenRed) {
    // The packed colours are compared with those of the list box handler, which need not be the
    // current one.
    VI_Handler* theme = gLookManager->GetListBoxHandler();
    ASSERT_NE(theme, nullptr);
    // Three codes depend on the look, and the last is a plain colour whose three different bytes
    // would show a swapped order.
    for (int32_t code : {-13, -11, -12, 0x123456}) {
        RGBColor rgb{0, 0, 0};
        theme->ResolveLookColor(MakeFormColor(code), &rgb);
        const PackedColor packed = VFormObject::GetLookColorRGB(code);
        EXPECT_EQ(PackedRed(packed), rgb.red >> 8);
        EXPECT_EQ(PackedGreen(packed), rgb.green >> 8);
        EXPECT_EQ(PackedBlue(packed), rgb.blue >> 8);
    }
    // Red 0x12 ends up in the low byte and blue 0x56 in the high one, the reverse of the order in
    // the code passed in.
    EXPECT_EQ(PackedColorValue(VFormObject::GetLookColorRGB(0x123456)), 0x563412);
}

TEST(FormObjectTextAttributesTest, TheCurrentFontSizeSetAgainIsNotDirty) {
    RecordingContexts contexts;
    RecordHolder text(NewTextRecord());
    RecordAs<TextRecord>(text.record)->fontSize = 12;
    VFormObject object(nullptr, text.record, 0);
    // True says that this kind of object has the attribute, not that anything changed. Only the
    // dirty mark tells a new value from the current one.
    EXPECT_TRUE(object.SetFontSize(12));
    EXPECT_FALSE(object.IsDirty());
    EXPECT_TRUE(object.SetFontSize(14));
    EXPECT_TRUE(object.IsDirty());
    EXPECT_EQ(RecordAs<TextRecord>(text.record)->fontSize, 14);
    // A display-detail pass stores the value of a row object without marking it.
    contexts.isList = true;
    contexts.lines = FormListLines{0, 100, 100, 100};
    contexts.detailPass = true;
    RecordHolder row(NewTextRecord());
    // From 10 to 20 the object lies in the row band, 0 to 100, which makes it a row object.
    SetBounds(row.record, 10, 10, 20, 50);
    VFormObject inRow(nullptr, row.record, 0);
    EXPECT_TRUE(inRow.SetFontNumber(3));
    EXPECT_EQ(RecordAs<TextRecord>(row.record)->fontNumber, 3);
    EXPECT_FALSE(inRow.IsDirty());
}

TEST(FormObjectTextAttributesTest, AGroupBoxKeepsItsJustificationButAnswersZero) {
    RecordingContexts contexts;
    RecordHolder box(NewTextRecord());
    (*box.record)->type = kGroupBoxRecordType;
    VFormObject object(nullptr, box.record, 0);
    // The result follows the kind of record. A group box takes the justification, a field refuses
    // justification, style and colours, and a matrix takes colours.
    EXPECT_TRUE(object.SetJustification(11));
    EXPECT_EQ(RecordAs<TextRecord>(box.record)->justification, 11);
    // Drawing code that asks the object gets 0 for a group box; the 11 can be seen only in the
    // record.
    EXPECT_EQ(object.GetJustification(), 0);
    RecordHolder field(NewFieldRecord());
    VFormObject other(nullptr, field.record, 0);
    EXPECT_FALSE(other.SetJustification(11));
    EXPECT_FALSE(other.SetFontStyle(1));
    EXPECT_FALSE(other.SetColorIndices(MakeFormColor(0), MakeFormColor(0)));
    RecordHolder matrix(NewMatrixRecord());
    VFormObject grid(nullptr, matrix.record, 0);
    EXPECT_TRUE(grid.SetColorIndices(MakeFormColor(1), MakeFormColor(2)));
    EXPECT_TRUE(grid.IsDirty());
}

} // namespace
