// The value renderers: picture formats by the display format, the picture trailer of format 3,
// the highlight test of a rectangle and the inversion (rectangles in the log are
// left,top,right,bottom).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/definitions/ValueRenderers.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// The format is kept as a Pascal string at the end of the record, so the handle is the fixed size
// plus one byte per format character. For "abc" that is three bytes more, with 3 in the length
// byte. The length is cut to one byte, so a format must not exceed 255 characters. Fields not set
// here stay zero from NewHandleClear, and the caller disposes of the record.
FormRecordHandle NewActiveObject(const Rect& bounds, const std::string& format) {
    const Size size = kActiveObjectRecordFixedSize + Size(format.size());
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(size));
    (*record)->type = kActiveObjectRecordType;
    (*record)->bounds = bounds;
    // The pointer leads into a relocatable block. Nothing below allocates memory, so it stays
    // valid until the format has been copied.
    ActiveObjectRecord* object = RecordAs<ActiveObjectRecord>(record);
    object->displayFormat[0] = static_cast<uint8_t>(format.size());
    std::memcpy(object->displayFormat + 1, format.data(), format.size());
    return record;
}

void Dispose(FormRecordHandle record) {
    DisposeHandle(reinterpret_cast<Handle>(record));
}

// Matches a whole log entry, so coordinates, patterns and colours in the expected text must agree
// to the last character.
bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Compares just the start of each entry, which lets a test count one kind of call whatever its
// coordinates. A prefix that ends in coordinates narrows the count to one rectangle.
size_t CountStarting(const std::vector<std::string>& calls, const std::string& prefix) {
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

// Focus as the test says.
class FocusedDrawing : public IFormObjectDrawing {
public:
    bool HasFocus(FormRecordHandle) override { return fFocus; }
    bool fFocus = false;
};

// Gives each test a 32-bit offscreen world, 400 wide and 200 high, as the current port with its
// calls being logged, and a black picture to draw. The tests check both the logged calls and the
// pixels that result.
class ValueRenderersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The former port and device are kept so that TearDown can make them current again before
        // the world goes away.
        GetGWorld(&fOldPort, &fOldDevice);
        const Rect bounds{0, 0, 200, 400};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        InitStandardPatterns();
        // A 200 by 100 picture.
        const Rect frame{0, 0, 100, 200};
        // What is drawn between OpenPicture and ClosePicture is collected into the picture.
        // Recording of the port starts after that, so this PaintRect does not turn up in a test's
        // log.
        fPicture = OpenPicture(&frame);
        ASSERT_NE(fPicture, nullptr);
        PaintRect(&frame);
        ClosePicture();
        kzplat::RecordPort(fWorld, true);
    }
    void TearDown() override {
        // Tests install drawing objects that live on their own stack. These are gone by the time
        // TearDown runs, so the pointer to them is dropped before anything else happens.
        SetFormObjectDrawing(nullptr);
        kzplat::RecordPort(fWorld, false);
        if (fPicture) KillPicture(fPicture);
        // The old port becomes current before the world is disposed of, otherwise the current port
        // would be one that no longer exists.
        SetGWorld(fOldPort, fOldDevice);
        if (fWorld) DisposeGWorld(fWorld);
    }
    // Takes the log and starts recording afresh, so each call returns what was drawn since the one
    // before. Tests also call it and ignore the result to throw away entries made by their own
    // preparation.
    std::vector<std::string> Calls() {
        std::vector<std::string> out = kzplat::PortLog(fWorld);
        kzplat::RecordPort(fWorld, true);
        return out;
    }
    // Appends the 6-byte trailer (v, h, mode), big-endian or not.
    void AddTrailer(int16_t v, int16_t h, int16_t mode, bool bigEndian) {
        auto handle = reinterpret_cast<Handle>(fPicture);
        const Size size = GetHandleSize(handle);
        SetHandleSize(handle, size + 6);
        ASSERT_EQ(MemError(), noErr);
        // The address is taken after SetHandleSize because growing a handle may move its block.
        // Adding the old size leads to the first of the six new bytes.
        auto* p = reinterpret_cast<uint8_t*>(*handle) + size;
        // The words go out in the order v, h, mode. With 5, 7 and 4 the big-endian bytes are 00 05
        // 00 07 00 04, and the other order gives 05 00 07 00 04 00.
        for (int16_t word : {v, h, mode}) {
            const auto w = static_cast<uint16_t>(word);
            *p++ = static_cast<uint8_t>(bigEndian ? w >> 8 : w);
            *p++ = static_cast<uint8_t>(bigEndian ? w : w >> 8);
        }
    }

    GWorldPtr fWorld = nullptr;
    CGrafPtr fOldPort = nullptr;
    GDHandle fOldDevice = nullptr;
    PicHandle fPicture = nullptr;
};

// A first character below 32 gives the format and otherwise the length of the text does. Character
// 19 yields 3 and character 23 yields 7, each 16 less than its code, while "abc" yields 3 by its
// length. In the case of character 6 followed by "x" the length is 2, yet the result is 6, so the
// character goes before the length.
TEST(PictureFormat, FromTheFirstCharacterOrTheLength) {
    const struct {
        const char* text;
        int16_t format;
    } cases[] = {{"", 0},     {"\x01", 1}, {"\x13", 3},     {"\x06x", 6},
                 {"\x17", 7}, {"abc", 3},  {"Truncated", 9}};
    for (const auto& c : cases) {
        uint8_t text[256];
        // Turns the C string into a Pascal string. This works because no case contains a zero
        // character, at which strlen would stop.
        text[0] = static_cast<uint8_t>(std::strlen(c.text));
        std::memcpy(text + 1, c.text, text[0]);
        EXPECT_EQ(PictureFormatOf(text), c.format) << c.text;
    }
}

// The picture is smaller than the rectangle both ways, so formats 5 and 6 keep its natural size
// here. Centring leaves (300 - 200) / 2 = 50 at the left and (150 - 100) / 2 = 25 at the top,
// hence 50,25,250,125. "Truncated" has nine characters and so stands for format 9, which is scaled
// like format 0.
TEST_F(ValueRenderersTest, EachFormatPlacesTheTwoHundredByHundredPicture) {
    const Rect r{0, 0, 150, 300}; // 300 wide, 150 high
    const struct {
        std::string format;
        const char* destination;
    } cases[] = {
        {"\x01", "50,25,250,125"}, // centred at natural size
        {"\x02", "0,0,300,150"},   // no placement of its own: scaled to the rectangle
        {"\x04", "0,0,200,100"},   // top-left
        {"\x05", "0,0,200,100"},   // fits: natural size, top-left
        {"\x06", "50,25,250,125"}, // fits, then centred
        {"", "0,0,300,150"},       // scaled to the rectangle
        {"Truncated", "0,0,300,150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format.empty() ? 0 : c.format[0]));
        FormRecordHandle record = NewActiveObject(r, c.format);
        DrawPictureValue(record, fPicture);
        const std::vector<std::string> calls = Calls();
        // Each of these formats first clears the whole rectangle with the white pattern, also
        // where the picture then covers all of it.
        EXPECT_TRUE(Has(calls, "FillRect 0,0,300,150 fillpat 0000000000000000 fore "
                               "0000,0000,0000 back FFFF,FFFF,FFFF"));
        EXPECT_TRUE(Has(calls, std::string("DrawPicture 0,0,200,100 to ") + c.destination))
            << ::testing::PrintToString(calls);
        Dispose(record);
    }
}

// The rectangle is 100 by 100, so the 200 by 100 picture is halved to 100 by 50 to keep its
// proportions. Format 6 splits the 50 spare rows evenly, which puts the top at 10 + 25 = 35 and
// the bottom at 85. Format 5 leaves them all below the picture.
TEST_F(ValueRenderersTest, FormatSixScalesDownProportionallyAndCentres) {
    FormRecordHandle record = NewActiveObject(Rect{10, 20, 110, 120}, "\x06");
    DrawPictureValue(record, fPicture);
    EXPECT_TRUE(Has(Calls(), "DrawPicture 0,0,200,100 to 20,35,120,85"));
    // Format 5 keeps the scaled picture at the top-left.
    FormRecordHandle five = NewActiveObject(Rect{10, 20, 110, 120}, "\x05");
    DrawPictureValue(five, fPicture);
    EXPECT_TRUE(Has(Calls(), "DrawPicture 0,0,200,100 to 20,10,120,60"));
    Dispose(record);
    Dispose(five);
}

// Format 7 repeats the picture at its natural size instead of stretching it, and the focus adds a
// highlight inversion of the whole rectangle.
TEST_F(ValueRenderersTest, FormatSevenTilesAndAFocusedPictureIsInverted) {
    FocusedDrawing focus;
    focus.fFocus = true;
    SetFormObjectDrawing(&focus);
    FormRecordHandle record = NewActiveObject(Rect{0, 0, 150, 300}, "\x07");
    DrawPictureValue(record, fPicture);
    const std::vector<std::string> calls = Calls();
    // One DrawPicture over the full rectangle would mean that the picture was scaled rather than
    // tiled.
    EXPECT_FALSE(Has(calls, "DrawPicture 0,0,200,100 to 0,0,300,150"));
    EXPECT_TRUE(Has(calls, "InvertRect 0,0,300,150 hilite"));
    // Two tiles across, two down: the picture's pixels reach (200, 100) and (300, 150).
    EXPECT_EQ(kzplat::PortPixel(fWorld, 250, 120), 0x000000u);
    Dispose(record);
}

// The trailer's offset is added to the rectangle's top-left corner: left 20 + 7 = 27 and top 10 +
// 5 = 15. The picture keeps its natural size, which gives 27,15,227,115. The last two cases hold
// the same trailer in opposite byte orders and must give the same result.
TEST_F(ValueRenderersTest, FormatThreeUsesTheTrailersOffsetAndMode) {
    const Rect r{10, 20, 160, 320};
    FormRecordHandle record = NewActiveObject(r, "\x03");
    struct Case {
        const char* what;
        bool bigEndian;
        int16_t mode;
    } const cases[] = {{"copy", true, 0}, {"invert", true, 4}, {"invert other order", false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture is built anew for each case, since a second trailer appended to the same
        // handle would leave the first one in the middle of the data.
        KillPicture(fPicture);
        const Rect frame{0, 0, 100, 200};
        fPicture = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        AddTrailer(5, 7, c.mode, c.bigEndian);
        // Throws away the log so far, so that the checks below see nothing but what
        // DrawPictureValue draws.
        Calls();
        DrawPictureValue(record, fPicture);
        const std::vector<std::string> calls = Calls();
        EXPECT_TRUE(Has(calls, "DrawPicture 0,0,200,100 to 27,15,227,115"))
            << ::testing::PrintToString(calls);
        EXPECT_EQ(CountStarting(calls, "FillRect"), 0u); // format 3 never fills white
        // Checks both directions: mode 4 must invert the whole rectangle, not just the picture's
        // part of it, and mode 0 must not invert at all.
        EXPECT_EQ(Has(calls, "InvertRect 20,10,320,160 hilite"), c.mode == 4);
    }
    Dispose(record);
}

// Without an appended trailer the last word of the data belongs to the picture itself. Taken as a
// mode it would be 255, so this test requires the picture to be drawn directly at the rectangle's
// corner, 20,10, and its pixels to arrive there.
TEST_F(ValueRenderersTest, FormatThreeWithoutTrailerDrawsAtOffsetZeroInCopyMode) {
    // The picture ends with its end opcode 0x00FF: no mode 255.
    FormRecordHandle record = NewActiveObject(Rect{10, 20, 160, 320}, "\x03");
    DrawPictureValue(record, fPicture);
    const std::vector<std::string> calls = Calls();
    EXPECT_TRUE(Has(calls, "DrawPicture 0,0,200,100 to 20,10,220,110"))
        << ::testing::PrintToString(calls);
    EXPECT_EQ(kzplat::PortPixel(fWorld, 25, 15), 0x000000u);
    Dispose(record);
}

// With srcOr the picture is drawn into a world of its own and then copied over. The source
// rectangle therefore starts at 0,0, and the destination is the object's rectangle, 300 by 150 in
// both. Mode 1 in the log is srcOr, under which black source pixels come out black.
TEST_F(ValueRenderersTest, FormatThreeOtherModesGoThroughAWorld) {
    AddTrailer(0, 0, srcOr, true);
    FormRecordHandle record = NewActiveObject(Rect{10, 20, 160, 320}, "\x03");
    DrawPictureValue(record, fPicture);
    const std::vector<std::string> calls = Calls();
    EXPECT_TRUE(Has(calls, "CopyBits 0,0,300,150 to 20,10,320,160 mode 1"))
        << ::testing::PrintToString(calls);
    EXPECT_EQ(kzplat::PortPixel(fWorld, 25, 15), 0x000000u);
    Dispose(record);
}

TEST_F(ValueRenderersTest, TinyOrMissingPicturesOnlyErase) {
    FormRecordHandle record = NewActiveObject(Rect{0, 0, 50, 50}, "\x01");
    // A picture begins with a 2-byte size and an 8-byte frame, ten bytes in all. Nine bytes cannot
    // hold a complete frame, so there is nothing to read a destination from.
    Handle tiny = NewHandleClear(9);
    DrawPictureValue(record, reinterpret_cast<PicHandle>(tiny));
    DrawPictureValue(record, nullptr);
    std::vector<std::string> calls = Calls();
    // One fill comes from the tiny picture and one from the null picture.
    EXPECT_EQ(CountStarting(calls, "FillRect 0,0,50,50"), 2u);
    EXPECT_EQ(CountStarting(calls, "DrawPicture"), 0u);
    // Format 3 leaves the background.
    FormRecordHandle three = NewActiveObject(Rect{0, 0, 50, 50}, "\x03");
    DrawPictureValue(three, reinterpret_cast<PicHandle>(tiny));
    EXPECT_TRUE(Calls().empty());
    // An empty or inverted frame draws nothing.
    auto* frameBytes = reinterpret_cast<uint8_t*>(*fPicture) + 2;
    const uint8_t inverted[8] = {0, 100, 0, 200, 0, 0, 0, 0};
    std::memcpy(frameBytes, inverted, 8);
    DrawPictureValue(record, fPicture);
    EXPECT_EQ(CountStarting(Calls(), "DrawPicture"), 0u);
    DisposeHandle(tiny);
    Dispose(record);
    Dispose(three);
}

// Starts from an all-black area, so the pixels that count are exactly those the test erases or
// paints. The limit is tested on both sides, with one row of five pixels and then one of six.
TEST_F(ValueRenderersTest, HighlightColourTestCountsMoreThanFivePixels) {
    const Rect area{0, 0, 20, 20};
    ForeColor(blackColor);
    BackColor(whiteColor);
    FillRect(&area, GetBlackPattern());
    EXPECT_FALSE(RectShowsHighlightColor(Rect{0, 0, 10, 10}));
    // Six white pixels (the back colour) count, five do not.
    const Rect five{0, 0, 1, 5};
    EraseRect(&five);
    EXPECT_FALSE(RectShowsHighlightColor(Rect{0, 0, 10, 10}));
    const Rect six{0, 0, 1, 6};
    EraseRect(&six);
    EXPECT_TRUE(RectShowsHighlightColor(Rect{0, 0, 10, 10}));
    // The highlight colour counts too.
    FillRect(&area, GetBlackPattern());
    RGBColor hilite;
    LMGetHiliteRGB(&hilite);
    RGBForeColor(&hilite);
    // One row of ten pixels at y = 2, above the limit of five. The later test of row 5 alone must
    // not see it.
    const Rect band{2, 0, 3, 10};
    PaintRect(&band);
    ForeColor(blackColor);
    EXPECT_TRUE(RectShowsHighlightColor(Rect{0, 0, 10, 10}));
    // Only the rectangle's pixels are scanned: a rectangle of one row never reads past it.
    EXPECT_FALSE(RectShowsHighlightColor(Rect{5, 0, 6, 10}));
    // A rectangle without area and one whose bottom and right lie before its top and left contain
    // no pixels, so the answer is false.
    EXPECT_FALSE(RectShowsHighlightColor(Rect{5, 5, 5, 5}));
    EXPECT_FALSE(RectShowsHighlightColor(Rect{9, 9, 0, 0}));
}

// Two calls give three log entries. The first call leaves the second argument at its default and
// resets the theme drawing state before inverting, while the second passes false and just inverts.
TEST_F(ValueRenderersTest, HiliteInversionNormalisesWhenAsked) {
    HiliteInvertRect(Rect{1, 2, 3, 4});
    HiliteInvertRect(Rect{1, 2, 3, 4}, false);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"NormalizeThemeDrawingState", "InvertRect 2,1,4,3 hilite",
                                        "InvertRect 2,1,4,3 hilite"}));
}

// Formats long values as "#n" and notes every value it was given.
class NumberTexts : public IFormObjectDrawing {
public:
    bool FormatValueForDisplay(FormRecordHandle, const ValueCell& value, VString* out,
                               int16_t* justification) override {
        // The kind is noted before the value is judged, so the number of entries equals the number
        // of calls, including those that return false.
        fKinds.push_back(value.fType);
        *justification = 0;
        if (value.fType != ValueKind::kLongint) return false;
        const std::string text = "#" + std::to_string(value.uValue.fLongint);
        uint8_t p[256];
        p[0] = static_cast<uint8_t>(text.size());
        std::memcpy(p + 1, text.data(), text.size());
        out->FromMacPString(p);
        return true;
    }
    std::vector<ValueKind> fKinds;
};

// The popup's own value is an index, not the text to show. The value 2.6 is rounded to 3 and
// appended to the variable name "fruit", and the contents of "fruit3" go to the formatter. The
// formatter must see the long 42 and never the real number.
TEST_F(ValueRenderersTest, AClassicPopupOfValueThreeShowsTheVariableNamedWithThree) {
    taskuser process;
    process.processVariables = new VKzVariables;
    taskuser* saved = gCurrentProcessRecord;
    gCurrentProcessRecord = &process;
    ValueCell cell{};
    cell.fType = ValueKind::kLongint;
    cell.uValue.fLongint = 42;
    // The literal is split because a hex escape takes in every hex digit that follows. Written as
    // one piece, the "f" of "fruit3" would become part of the length byte.
    const uint8_t name[] = "\x06"
                           "fruit3";
    SetVariableValueByName(1, name, &cell);
    NumberTexts texts;
    SetFormObjectDrawing(&texts);
    FormRecordHandle record = NewActiveObject(Rect{10, 10, 30, 110}, "");
    ActiveObjectRecord* object = RecordAs<ActiveObjectRecord>(record);
    object->variableName[0] = 5;
    std::memcpy(object->variableName + 1, "fruit", 5);
    object->fontSize = 12;
    ValueDrawingContext context;
    context.record = record;
    context.windowRect = Rect{10, 10, 30, 110};
    context.value.fType = ValueKind::kReal;
    context.value.uValue.fReal = 2.6; // rounds to 3
    DrawClassicPopup(context, false);
    ASSERT_EQ(texts.fKinds.size(), 1u);
    EXPECT_EQ(texts.fKinds[0], ValueKind::kLongint);
    // The object spans 10,10,110,30 in log order. The text area 11,11,107,27 is the box
    // 10,10,108,28 inset by one, and the shadow 11,11,109,29 is that same box moved one pixel
    // right and down.
    const std::vector<std::string> calls = Calls();
    // The shadow, the box, then the variable's text inside it.
    EXPECT_TRUE(Has(calls, "FillRect 11,11,109,29 fillpat FFFFFFFFFFFFFFFF fore 0000,0000,0000 "
                           "back FFFF,FFFF,FFFF"))
        << ::testing::PrintToString(calls);
    // The variable's text goes into the box inset by 1, cleared first.
    EXPECT_TRUE(Has(calls, "FillRect 11,11,107,27 fillpat 0000000000000000 fore 0000,0000,0000 "
                           "back FFFF,FFFF,FFFF"));
    // Without such a variable the text area is erased.
    context.value.uValue.fReal = 7;
    DrawClassicPopup(context, false);
    // The count is still 1: no variable "fruit7" exists, so the formatter is not asked and the
    // same text area is just erased.
    EXPECT_EQ(texts.fKinds.size(), 1u);
    EXPECT_TRUE(Has(Calls(), "EraseRect 11,11,107,27 bkpat 0000000000000000 back FFFF,FFFF,FFFF"));
    // "!" draws no box.
    FormRecordHandle hidden = NewActiveObject(Rect{10, 10, 30, 110}, "!");
    context.record = hidden;
    DrawClassicPopup(context, false);
    EXPECT_TRUE(Calls().empty());
    // The process record lives on this test's stack, so the global pointer goes back to the saved
    // one before the record's variables are released.
    gCurrentProcessRecord = saved;
    process.processVariables->Release();
    process.processVariables = nullptr;
    Dispose(record);
    Dispose(hidden);
}

TEST_F(ValueRenderersTest, EveryAllocationFailureDrawsLessButNothingWrong) {
    AddTrailer(2, 3, srcOr, true); // format 3 through a world
    // Both records are allocated before the failing runs start, so a forced failure falls in the
    // drawing code and not in the preparation. Format 3 with srcOr brings in the path through a
    // world, and format 6 the direct one.
    FormRecordHandle three = NewActiveObject(Rect{10, 20, 60, 120}, "\x03");
    FormRecordHandle six = NewActiveObject(Rect{10, 20, 60, 120}, "\x06");
    kztest::FailEachStep({
        .prepare = nullptr,
        .operation =
            [&] {
                DrawPictureValue(three, fPicture);
                DrawPictureValue(six, fPicture);
                (void)RectShowsHighlightColor(Rect{0, 0, 30, 30});
                return true;
            },
        .verify = nullptr,
    });
    Dispose(three);
    Dispose(six);
}

} // namespace
