// The static objects of a page drawn from their records alone (no runtime objects) with the
// theme look current, compared with a committed PNG (the fixed 10.4.9 system): shapes with their
// border styles, a filled rounded rectangle, an oval, an engraved line, a matrix, a centred
// picture and the placeholder of a picture record without one. A group box without its object
// leaves its drawing to the look, which draws nothing for it.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "looks/core/VI_Manager.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// All 64 bits are set, so the pattern paints solid in the fore colour. Shape copies it into the
// frame pattern of each record it builds.
constexpr uint8_t kBlack[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The rows alternate 10101010 and 01010101, a checkerboard in which half the pixels take the fore
// colour and half the back colour.
constexpr uint8_t kGray[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Gives each test a 32-bit offscreen port, a look manager and helpers that build form records as
// zeroed handles. The fixture owns each record the helpers return; other handles belong in
// fHandles, and TearDown releases both lists.
class FormPageGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This switch outlives the fixture, so TearDown sets it back to false.
        kzplat::SetBoxGlyphs(true);
        FillStandardColors();
        InitStandardPatterns();
        gLookManager = new VI_Manager;
        // Saved before the new world becomes current, because TearDown has to return to this port
        // and device.
        GetGWorld(&fOldPort, &fOldDevice);
        // A Rect lists top, left, bottom, right, so the page is 150 wide and 200 high.
        const Rect bounds{0, 0, 200, 150};
        // A failure here leaves SetUp with fWorld still null. TearDown runs all the same, which is
        // why it tests fWorld before disposing.
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        ForeColor(blackColor);
        BackColor(whiteColor);
        // EraseRect fills with the back colour, so the colours must be set first. The pixel checks
        // rely on this white ground.
        EraseRect(&bounds);
    }
    void TearDown() override {
        for (FormRecordHandle r : fRecords)
            DisposeHandle(reinterpret_cast<Handle>(r));
        // Disposing a record frees only its own block. A handle that a record merely refers to,
        // such as the picture, must be listed here as well.
        for (Handle h : fHandles)
            DisposeHandle(h);
        delete gLookManager;
        gLookManager = nullptr;
        // The old port is made current again before the world is disposed, so the current port
        // never refers to a freed world.
        SetGWorld(fOldPort, fOldDevice);
        if (fWorld) DisposeGWorld(fWorld);
        kzplat::SetBoxGlyphs(false);
    }
    // The block starts as zeros, so each field the caller does not set reads as 0. The size must
    // cover the record structure that the type stands for.
    FormRecordHandle Record(Size size, uint8_t type, const Rect& bounds) {
        auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(size));
        (*record)->type = type;
        (*record)->bounds = bounds;
        fRecords.push_back(record);
        return record;
    }
    FormRecordHandle Active(uint8_t kind, const Rect& bounds, const std::string& title) {
        FormRecordHandle record = Record(kActiveObjectRecordFixedSize + Size(title.size()),
                                         kActiveObjectRecordType, bounds);
        ActiveObjectRecord* o = RecordAs<ActiveObjectRecord>(record);
        o->displayKind = kind;
        o->fontSize = 12;
        o->foreColor = FormColor::kAutomaticFore;
        o->backColor = FormColor::kAutomaticBack;
        o->displayFormat[0] = static_cast<uint8_t>(title.size());
        std::memcpy(o->displayFormat + 1, title.data(), title.size());
        return record;
    }
    FormRecordHandle Shape(uint8_t type, const Rect& bounds, int16_t pen, bool filled,
                           const uint8_t fill[8]) {
        FormRecordHandle record = Record(sizeof(ShapeRecord), type, bounds);
        ShapeRecord* s = RecordAs<ShapeRecord>(record);
        s->penWidth = pen;
        // A negative pen selects a border style through penWidth and is not a thickness, so the
        // height falls back to 1: pen -2 gives width -2 and height 1, pen 2 gives 2 and 2.
        s->penHeight = pen < 0 ? 1 : pen;
        s->fillOrDirection = filled ? 1 : 0;
        std::memcpy(s->fillPattern, fill, 8);
        std::memcpy(s->framePattern, kBlack, 8);
        s->foreColor = MakeFormColor(0);
        s->backColor = MakeFormColor(0xFFFFFF);
        return record;
    }

    std::vector<FormRecordHandle> fRecords;
    std::vector<Handle> fHandles;
    GWorldPtr fWorld = nullptr;
    CGrafPtr fOldPort = nullptr;
    GDHandle fOldDevice = nullptr;
};

TEST_F(FormPageGoldenTest, TheStaticObjectsInTheThemeLook) {
    // Shapes.
    FormRecordHandle sunken = Shape(kRectRecordType, Rect{10, 10, 40, 70}, -2, false, kBlack);
    FormRecordHandle raised = Shape(kRectRecordType, Rect{10, 80, 40, 140}, -4, false, kBlack);
    FormRecordHandle round = Shape(kRoundRectRecordType, Rect{50, 10, 80, 70}, 1, true, kGray);
    FormRecordHandle oval = Shape(kOvalRecordType, Rect{50, 80, 80, 140}, 2, false, kBlack);
    // Top and bottom are both 88, so the rectangle has no height; the engraving still covers rows
    // 88 and 89, as the pixel checks show.
    FormRecordHandle engraved = Shape(kLineRecordType, Rect{88, 10, 88, 140}, -1, false, kBlack);
    FormRecordHandle matrix =
        Record(sizeof(MatrixRecord), kMatrixRecordType, Rect{96, 10, 136, 70});
    MatrixRecord* m = RecordAs<MatrixRecord>(matrix);
    m->penWidth = m->penHeight = 1;
    std::memcpy(m->framePattern, kBlack, 8);
    // The matrix is 60 wide and 40 high, so each of the 3 columns is 20 wide and each of the 2
    // rows 20 high. The first column line falls at 10 + 20 = 30.
    m->rowCount = 2;
    m->columnCount = 3;
    // A picture record with a picture, and one without.
    const Rect frame{0, 0, 20, 30};
    // Recording captures what is drawn in the current port until ClosePicture, so the offscreen
    // world must already be current.
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    PaintOval(&frame);
    ClosePicture();
    fHandles.push_back(reinterpret_cast<Handle>(pic));
    const Rect page{0, 0, 200, 150};
    EraseRect(&page); // the recording drew the oval too
    FormRecordHandle picture =
        Record(sizeof(PictureRecord), kPictureRecordType, Rect{96, 80, 136, 140});
    // The record holds a 32-bit reference, so the picture must stay allocated until the drawing is
    // done.
    RecordAs<PictureRecord>(picture)->picture = ToRef32(pic);
    // The picture is 30 by 20 in a frame 60 by 40. Centred, it covers 95 to 125 across and 106 to
    // 126 down, which puts its middle at (110, 116).
    RecordAs<PictureRecord>(picture)->displayMode = kPictureModeCentred;
    FormRecordHandle placeholder =
        Record(sizeof(PictureRecord), kPictureRecordType, Rect{150, 80, 190, 140});
    // A group box.
    FormRecordHandle group =
        Record(sizeof(TextRecord), kGroupBoxRecordType, Rect{140, 10, 190, 70});
    // The text is five bare characters with neither length byte nor terminator; the size of the
    // handle gives the length.
    Handle title = NewHandle(5);
    std::memcpy(*title, "Group", 5);
    RecordAs<TextRecord>(group)->text = ToRef32(title);
    RecordAs<TextRecord>(group)->fontSize = 12;
    RecordAs<TextRecord>(group)->themeVariant = 1;

    // The nine rectangles do not overlap, so the order of this list does not decide which object
    // shows.
    for (FormRecordHandle r :
         {sunken, raised, round, oval, engraved, matrix, picture, placeholder, group})
        DrawStaticFormObject(r);
    // Cleared before the title is disposed, so the record never refers to a freed handle.
    RecordAs<TextRecord>(group)->text = 0;
    DisposeHandle(title);

    // Hand-worked pixels: the sunken field's black top edge and white inside, the engraved
    // line's black then white rows, the matrix's column line at left + 20, the picture's oval
    // centred at (110, 116), the placeholder's frame.
    EXPECT_EQ(kzplat::PortPixel(fWorld, 30, 10), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(fWorld, 30, 25), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(fWorld, 30, 88), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(fWorld, 30, 89), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(fWorld, 30, 110), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(fWorld, 110, 116), 0x000000u);
    // Column 80 is the left edge of the placeholder and row 170 its middle. Only "not white" is
    // asked here; the exact shade is left to the PNG comparison.
    EXPECT_NE(kzplat::PortPixel(fWorld, 80, 170), 0xFFFFFFu);

    kztest::TempFolder temp("formpage");
    const std::string path = temp.Path("form_statics_theme.png");
    ASSERT_EQ(kzplat::WritePortPNG(reinterpret_cast<CGrafPtr>(fWorld), path.c_str()), noErr);
    // The copy is written before the comparison, so a run that fails still leaves its picture in
    // the chosen folder.
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        kztest::WriteFileBytes(std::string(out) + "/form_statics_theme.png",
                               kztest::ReadFileBytes(path));
    // The files are compared byte for byte, so a change in the PNG encoding fails the test even
    // when the pixels are equal.
    EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) +
                                                                 "/forms/form_statics_theme.png"));
}

} // namespace
