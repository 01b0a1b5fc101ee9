// The theme look's pictures: every kind of form object it draws as a theme button in each
// drawing state, and the entry-area frames of styles 1 to 6 with their focus rings, compared
// with committed PNGs (box glyphs, the fixed 10.4.9 system); a few pixels of each are checked at
// places worked out from the object's rectangle.
#include <kzmac/QDOffscreen.h>

#include <cstdlib>
#include <string>

#include "Bytes.h"
#include "MacThemeTestSupport.h"
#include "TempFolder.h"

namespace {

using namespace kzthemetest;

// One column per drawing state; the cells are kCellWidth apart.
struct Column {
    const char* what;
    uint8_t flags;
    int16_t mode;
    int32_t state;
    int32_t value;
};
const Column kColumns[] = {
    {"active", kVIFlagEnabled, kVIModeActive, kVIStateNormal, 0},
    {"on or default", kVIFlagEnabled, kVIModeActive, kVIStateNormal, 1},
    {"pressed", kVIFlagEnabled, kVIModeActive, kVIStatePressed, 0},
    {"inactive", kVIFlagEnabled, kVIModeInactive, kVIStateNormal, 1},
    {"disabled", 0, kVIModeActive, kVIStateNormal, 1},
    {"disabled inactive", 0, kVIModeInactive, kVIStateNormal, 0},
    {"focused", kVIFlagEnabled | kVIFlagFocus, kVIModeActive, kVIStateNormal, 0},
};
constexpr int16_t kColumnCount = 7;

// One row per kind and size of theme button.
struct Row {
    const char* what;
    int16_t kind;
    uint8_t type;
    int16_t width, height;
    const char* title;
};
const Row kRows[] = {
    {"push button", kVIKindPushButton, kVITypePushButton, 56, 20, "OK"},
    {"small push button", kVIKindPushButton, kVITypePushButton, 56, 16, "OK"},
    {"mini push button", kVIKindPushButton, kVITypePushButton, 56, 14, "OK"},
    {"radio button", kVIKindRadioButton, kVITypeRadioButton, 60, 18, "Rad"},
    {"small radio button", kVIKindRadioButton, kVITypeRadioButton, 60, 14, "Rad"},
    {"mini radio button", kVIKindRadioButton, kVITypeRadioButton, 60, 11, "Rad"},
    {"check box", kVIKindCheckBox, kVITypeCheckBox, 60, 18, "Chk"},
    {"small check box", kVIKindCheckBox, kVITypeCheckBox, 60, 16, "Chk"},
    {"mini check box", kVIKindCheckBox, kVITypeCheckBox, 60, 14, "Chk"},
    {"pop-up button", kVIKindPopUpMenu, kVITypeArrayPopUp, 56, 20, "Pop"},
    {"arrow button", kVIKindPopUpMenu, kVITypeArrayPopUp, 22, 20, "Pop"},
    {"pop-up arrow part", kVIKindPopUpMenu, kVITypeArrayPopUp, 18, 20, "Pop"},
    {"combo box", kVIKindComboBox, kVITypeComboBox, 56, 20, "Cmb"},
    {"boolean field", kVIKindBooleanField, kVITypeField, 60, 18, "Y;N"},
};
constexpr int16_t kCellWidth = 100;
constexpr int16_t kCellHeight = 26;
constexpr int16_t kMargin = 6;

class MacThemeGoldenTest : public MacThemeTest {
protected:
    void UseWorld(int16_t width, int16_t height) {
        const Rect bounds{0, 0, height, width};
        ASSERT_EQ(NewGWorld(&fPicture, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fPicture, nullptr);
        // The dialog background, as a window of the theme shows it.
        SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true);
        EraseRect(&bounds);
        ForeColor(blackColor);
        TextFont(3);
        TextSize(10);
    }
    void TearDown() override {
        if (fPicture) {
            SetGWorld(fWorld, nullptr);
            DisposeGWorld(fPicture);
        }
        MacThemeTest::TearDown();
    }
    uint32_t At(int16_t h, int16_t v) const { return kzplat::PortPixel(fPicture, h, v); }
    uint32_t Ground() const {
        RGBColor c{};
        GetThemeBrushAsColor(kThemeBrushDialogBackgroundActive, 32, true, &c);
        return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    }
    static Rect Cell(int row, int column, int16_t width, int16_t height) {
        const int16_t top = I(kMargin + row * kCellHeight);
        const int16_t left = I(kMargin + column * kCellWidth);
        return Rect{top, left, I(top + height), I(left + width)};
    }

    GWorldPtr fPicture = nullptr;
};

TEST_F(MacThemeGoldenTest, EveryThemeButtonKindInEveryState) {
    UseWorld(I(2 * kMargin + kColumnCount * kCellWidth),
             I(2 * kMargin + int(std::size(kRows)) * kCellHeight));
    int row = 0;
    for (const Row& r : kRows) {
        for (int column = 0; column < kColumnCount; ++column) {
            const Column& c = kColumns[column];
            PText title(r.title);
            VIObj object;
            Describe(&object, r.kind, Cell(row, column, r.width, r.height));
            object.fObjectType = r.type;
            object.fTitle = title.bytes;
            object.fFlags = c.flags;
            object.fState = c.state;
            object.fValue = c.value;
            if (r.kind == kVIKindPushButton && c.value) object.fFlags |= kVIFlagDefaultButton;
            fHandler.DrawObject(&object, c.mode, false, false);
        }
        ++row;
    }
    // Nothing is drawn in the gaps between the cells, and left of the first column.
    const uint32_t ground = Ground();
    for (int16_t v = 0; v < 2 * kMargin + int(std::size(kRows)) * kCellHeight; ++v) {
        EXPECT_EQ(At(1, v), ground) << v;
        EXPECT_EQ(At(I(kMargin + kColumnCount * kCellWidth + 3), v), ground) << v;
    }
    // The first push button covers (6, 6, 26, 62): its frame starts on its left edge, its face
    // one pixel in; pressed (third column, left 206) its face is the pressed fill, the same as a
    // pressed pop-up button's (tenth row, top 240); focused (last column, left 606) its ring lies
    // 2 and 3 pixels outside its left edge.
    EXPECT_EQ(At(5, 16), ground);
    EXPECT_NE(At(6, 16), ground);
    const uint32_t face = At(10, 16);
    EXPECT_NE(face, At(6, 16));
    EXPECT_NE(At(210, 16), face);
    EXPECT_EQ(At(210, 16), At(210, 250));
    EXPECT_EQ(At(10, 250), face);
    EXPECT_EQ(At(600, 16), ground);
    EXPECT_NE(At(603, 16), ground);
    EXPECT_EQ(At(603, 16), At(604, 16));
    EXPECT_EQ(At(605, 16), ground);
    ExpectPortMatchesGolden(fPicture, "theme", "buttons");
}

// Frames of styles 1 to 6 on a field, a subform (list box), a push button and a combo box, then
// the same focused; each frame around a white inside.
TEST_F(MacThemeGoldenTest, EntryAreaFramesByStyleAndType) {
    const uint8_t types[] = {kVITypeField, kVITypeSubform, kVITypePushButton, kVITypeComboBox};
    const int16_t styleCount = 6;
    const int16_t width = 44, height = 18, stepH = 84, stepV = 34;
    UseWorld(I(2 * kMargin + 8 + styleCount * stepH), I(2 * kMargin + 8 + 8 * stepV));
    for (int focus = 0; focus < 2; ++focus) {
        for (int t = 0; t < 4; ++t) {
            for (int16_t style = 1; style <= styleCount; ++style) {
                const int16_t top = I(kMargin + 6 + (focus * 4 + t) * stepV);
                const int16_t left = I(kMargin + 6 + (style - 1) * stepH);
                VIObj object;
                Describe(&object, kVIKindFrame, Rect{top, left, I(top + height), I(left + width)});
                object.fStyle = style;
                object.fObjectType = types[t];
                object.fBackColor = MakeFormColor(0xFFFFFF);
                if (focus) object.fFlags |= kVIFlagFocus;
                const Rect inside = object.fBounds;
                const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
                RGBBackColor(&white);
                EraseRect(&inside);
                fHandler.DrawObject(&object, kVIModeActive, false, false);
            }
        }
    }
    // Every frame leaves its inside white: the first field's centre, the last combo box's.
    EXPECT_EQ(At(I(kMargin + 6 + 22), I(kMargin + 6 + 9)), kWhitePixel);
    EXPECT_EQ(At(I(kMargin + 6 + 5 * stepH + 22), I(kMargin + 6 + 7 * stepV + 9)), kWhitePixel);
    // A button's automatic frame (style 6) draws nothing: the ground one pixel out stays.
    EXPECT_EQ(At(I(kMargin + 6 + 5 * stepH + 10), I(kMargin + 6 + 2 * stepV - 1)), Ground());
    ExpectPortMatchesGolden(fPicture, "theme", "frames");
}

} // namespace
