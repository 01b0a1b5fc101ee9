// The static objects of a form drawn from their records: the port's recorded calls, with the
// coordinates worked out by hand (rectangles in the log are left,top,right,bottom).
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
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "looks/core/LooksServices.h"
#include "shell/globals/ScriptDirection.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// Eight bytes with all bits set, so the log shows them as FFFFFFFFFFFFFFFF and NamePatterns turns
// them into "black". NewShape uses them for both the fill and the frame.
constexpr uint8_t kBlackBytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// A frame pattern that the drawing code must take as "no outline". Drawn as an ordinary pattern it
// would still log a Frame call, which the test using it looks for.
constexpr uint8_t kNoFrameBytes[8] = {0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0};

// T decides the size of the handle and must suit the type byte, because a record too short for its
// type is not drawn. The memory is cleared, so fields a test leaves alone are 0: no fill, no fine
// line, no picture. The caller disposes of the handle.
template <typename T> FormRecordHandle NewRecord(uint8_t type, const Rect& bounds) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(sizeof(T)));
    (*record)->type = type;
    (*record)->bounds = bounds;
    return record;
}

// The pen width is also the style selector: a positive one is a real pen, while -1, -2, -3 and
// lower ask for the engraved, sunken and raised borders tested below. The fill flag stays 0, so a
// shape from here is outlined only unless the test sets fillOrDirection.
FormRecordHandle NewShape(uint8_t type, const Rect& bounds, int16_t penWidth, int16_t penHeight) {
    FormRecordHandle record = NewRecord<ShapeRecord>(type, bounds);
    ShapeRecord* shape = RecordAs<ShapeRecord>(record);
    shape->penWidth = penWidth;
    shape->penHeight = penHeight;
    std::memcpy(shape->fillPattern, kBlackBytes, 8);
    std::memcpy(shape->framePattern, kBlackBytes, 8);
    shape->foreColor = MakeFormColor(0);
    shape->backColor = MakeFormColor(0xFFFFFF);
    return record;
}

void Dispose(FormRecordHandle record) {
    DisposeHandle(reinterpret_cast<Handle>(record));
}

// Replaces the patterns of a log line by their names.
std::string NamePatterns(std::string line) {
    const struct {
        const char* hex;
        const char* name;
    } names[] = {
        {"FFFFFFFFFFFFFFFF", "black"}, {"0000000000000000", "white"}, {"AA55AA55AA55AA55", "gray"}};
    // The search restarts at the beginning after each replacement, so a line naming two patterns
    // gets both replaced. It ends because none of the names contains 16 hex digits.
    for (const auto& n : names)
        for (size_t at; (at = line.find(n.hex)) != std::string::npos;)
            line.replace(at, 16, n.name);
    return line;
}

// Cuts " fore …" (and everything after it) off a line.
std::string WithoutColors(std::string line) {
    // The spaces on both sides keep the match to the separate word. A line without colours comes
    // back whole.
    const size_t at = line.find(" fore ");
    return at == std::string::npos ? line : line.substr(0, at);
}

// The drawing text placed by the looks' DrawTextInRect, with its justification.
class RecordingTextObjects : public ILooksFormObjects {
public:
    // Nothing is drawn; the call is only noted. The characters are copied by length, so the text
    // needs no terminating zero and the copy outlives the caller's buffer. The three vectors grow
    // together, which makes one index, or back(), refer to the same call in each.
    void DrawTextInRect(const uint8_t* text, int32_t length, const Rect& rect,
                        int16_t justification, VIntlMgr*) override {
        fTexts.push_back(std::string(reinterpret_cast<const char*>(text), size_t(length)));
        fJustifications.push_back(justification);
        fRects.push_back(rect);
    }
    std::vector<std::string> fTexts;
    std::vector<int16_t> fJustifications;
    std::vector<Rect> fRects;
};

// Each test draws into its own offscreen port, 160 wide and 120 high, with recording on. A test
// builds a record, draws it and compares Calls(). Looks that depend on the structure file need
// UseStructureLook before drawing.
class StaticObjectDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current port and device are saved before the new world becomes current, so that
        // TearDown can put them back.
        GetGWorld(&fOldPort, &fOldDevice);
        const Rect bounds{0, 0, 120, 160};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        InitStandardPatterns();
        kzplat::RecordPort(fWorld, true);
    }
    void TearDown() override {
        // The text recorder is a local variable of its test and is already destroyed when this
        // runs, so the hook must not keep pointing at it.
        SetLooksFormObjects(nullptr);
        SetFormObjectDrawing(nullptr);
        kzplat::RecordPort(fWorld, false);
        // The old port becomes current again before the world is disposed of; otherwise the
        // current port would be one that no longer exists.
        SetGWorld(fOldPort, fOldDevice);
        if (fWorld) DisposeGWorld(fWorld);
        // Non-zero only when UseStructureLook opened a file that the test has not closed itself.
        // The lookup comes first so that a file no longer open is not closed twice.
        if (fStructureRef) {
            if (PseudoFindResFile(fStructureRef)) PseudoCloseResFile(fStructureRef, false);
            ResetPseudoResources();
        }
    }
    // The structure's current look, 'Look' 128.
    void UseStructureLook(uint8_t look) {
        // The order matters: the resource manager has to exist before the file is created, and the
        // file has to be the structure file before the look is added to it.
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fStructureRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        // In a helper, a failed ASSERT returns from the helper only; the calling test goes on.
        ASSERT_GT(fStructureRef, 0);
        PseudoSetStructureFile(PseudoFindResFile(fStructureRef));
        // The look is a single byte. The tests below use 2 and 3 as Windows looks and 1, 4 and 5
        // as others.
        Handle h = NewHandle(1);
        **h = static_cast<char>(look);
        PseudoAddResource(h, 0x4C6F6F6B, 128);
    }
    // The drawing calls since the last call, patterns by name, with or without the colours.
    std::vector<std::string> Calls(bool colors = false) {
        // Reading the log also restarts it, so each call returns just the drawing done since the
        // previous one. A test that wants to ignore some drawing calls this and drops the result.
        std::vector<std::string> out;
        for (const std::string& line : kzplat::PortLog(fWorld)) {
            // Theme state resets are not drawing, so they are left out and the expected lists hold
            // only strokes, fills, frames and pictures.
            if (line == "NormalizeThemeDrawingState") continue;
            const std::string named = NamePatterns(line);
            out.push_back(colors ? named : WithoutColors(named));
        }
        // Turning recording on again empties the log; without this the next comparison would also
        // see the calls already checked.
        kzplat::RecordPort(fWorld, true);
        return out;
    }
    // The record drawn into a picture; the picture's bytes.
    std::vector<uint8_t> RecordPicture(FormRecordHandle record) {
        // The frame has the size of the offscreen world, so no shape of these tests falls outside
        // it. The port's log is kept while the picture is open, which lets a test look at Calls()
        // after the bytes.
        const Rect frame{0, 0, 120, 160};
        PicHandle picture = OpenPicture(&frame);
        EXPECT_NE(picture, nullptr);
        // ASSERT macros work only in functions returning void, so the failure is noted above and
        // an empty result is returned here.
        if (!picture) return {};
        DrawStaticFormObject(record);
        ClosePicture();
        const auto* p = reinterpret_cast<const uint8_t*>(*picture);
        // The bytes are copied while the handle still exists; KillPicture on the next line frees
        // it.
        std::vector<uint8_t> bytes(p, p + GetHandleSize(reinterpret_cast<Handle>(picture)));
        KillPicture(picture);
        return bytes;
    }

    // Being a member, the folder outlives TearDown, so the structure file in it is closed before
    // the folder goes away.
    kztest::TempFolder fFolder{"staticdraw"};
    // 0 means that no structure file is open.
    int16_t fStructureRef = 0;
    GWorldPtr fWorld = nullptr;
    CGrafPtr fOldPort = nullptr;
    GDHandle fOldDevice = nullptr;
};

// The SetLineWidth comments of a picture's bytes: each as its data ("" for a short one).
std::vector<std::string> LineWidthComments(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> found;
    // The scan looks at every even offset instead of decoding the opcodes one by one. It starts
    // after the 10 bytes of picture size and frame, and the bound leaves room for three words:
    // opcode, kind and data size.
    for (size_t i = 10; i + 6 <= bytes.size(); i += 2) {
        const uint16_t op = uint16_t(bytes[i] << 8 | bytes[i + 1]);
        const uint16_t kind = uint16_t(bytes[i + 2] << 8 | bytes[i + 3]);
        if (kind != kSetLineWidthComment) continue;
        // A short comment consists of opcode and kind only, so it is reported as an empty string
        // and keeps its place in the order.
        if (op == kPictOpShortComment) {
            found.push_back("");
        } else if (op == kPictOpLongComment) {
            // A long comment has a size word and then the data. A size of 4 followed by 00 01 00
            // 04 yields "00010004".
            const size_t size = size_t(bytes[i + 4] << 8 | bytes[i + 5]);
            std::string data;
            // The second condition stops at the end of the picture should the size word claim more
            // bytes than are left.
            for (size_t k = 0; k < size && i + 6 + k < bytes.size(); ++k) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", bytes[i + 6 + k]);
                data += hex;
            }
            found.push_back(data);
        }
    }
    return found;
}

// Rect takes top, left, bottom, right, while the log gives horizontal before vertical. The line
// from 5 to 50 ends at 49, its last pixel inside the right edge, and the white stroke repeats it
// one pixel lower.
TEST_F(StaticObjectDrawingTest, EngravedLinesAreBlackThenWhiteOnePixelShort) {
    FormRecordHandle horizontal = NewShape(kLineRecordType, Rect{10, 5, 10, 50}, -1, 1);
    DrawStaticFormObject(horizontal);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "LineTo 49,10 from 5,10 pen 1,1 mode 8 pat black",
                           "LineTo 49,11 from 5,11 pen 1,1 mode 8 pat white",
                       }));
    // A vertical line given bottom-up is normalised first.
    FormRecordHandle vertical = NewShape(kLineRecordType, Rect{40, 7, 10, 7}, -1, 1);
    // Top 40 and bottom 10 are swapped, so the stroke runs from 10 to 39, again one pixel short.
    // The white copy of a vertical line lies one pixel to the right instead of below.
    DrawStaticFormObject(vertical);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "LineTo 7,39 from 7,10 pen 1,1 mode 8 pat black",
                           "LineTo 8,39 from 8,10 pen 1,1 mode 8 pat white",
                       }));
    Dispose(horizontal);
    Dispose(vertical);
}

// The pen hangs to the right of and below its position, so the end point is pulled in by the pen
// size: 40 - 2 = 38 across and 30 - 3 = 27 down. The stroke then just reaches the rectangle's
// edges.
TEST_F(StaticObjectDrawingTest, PlainLinesRunAcrossTheRectangleWithTheFramePen) {
    FormRecordHandle line = NewShape(kLineRecordType, Rect{10, 10, 30, 40}, 2, 3);
    DrawStaticFormObject(line);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"LineTo 38,27 from 10,10 pen 2,3 mode 8 pat black"}));
    // For a line the field gives the direction, not a fill. The same inset applies, with the
    // vertical ends exchanged: from 27 up to 10.
    RecordAs<ShapeRecord>(line)->fillOrDirection = 1; // rising
    DrawStaticFormObject(line);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"LineTo 38,10 from 10,27 pen 2,3 mode 8 pat black"}));
    Dispose(line);
}

// The black strokes form a rectangle from 10,10 to 58,38 and the white ones the same rectangle
// moved one pixel right and down, ending at 59,39, the last pixel inside 60 by 40. The list fixes
// the order too, since later strokes cover earlier ones where they cross.
TEST_F(StaticObjectDrawingTest, PenWidthMinusOneIsEightStrokesInAWindowsLook) {
    UseStructureLook(2);
    ASSERT_TRUE(IsWindowsLook());
    FormRecordHandle rect = NewShape(kRectRecordType, Rect{10, 10, 40, 60}, -1, 1);
    DrawStaticFormObject(rect);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "LineTo 58,10 from 10,10 pen 1,1 mode 8 pat black",
                           "LineTo 58,38 from 58,10 pen 1,1 mode 8 pat black",
                           "LineTo 57,11 from 11,11 pen 1,1 mode 8 pat white",
                           "LineTo 59,39 from 59,11 pen 1,1 mode 8 pat white",
                           "LineTo 59,39 from 11,39 pen 1,1 mode 8 pat white",
                           "LineTo 11,37 from 11,11 pen 1,1 mode 8 pat white",
                           "LineTo 58,38 from 10,38 pen 1,1 mode 8 pat black",
                           "LineTo 10,37 from 10,10 pen 1,1 mode 8 pat black",
                       }));
    Dispose(rect);
}

TEST_F(StaticObjectDrawingTest, PenWidthMinusOneIsAGreyAndABlackFrameInOtherLooks) {
    // One test goes through three looks, so each pass opens a structure file of its own and has to
    // close it before the next.
    for (uint8_t look : {1, 4, 5}) {
        SCOPED_TRACE(int(look));
        UseStructureLook(look);
        ASSERT_FALSE(IsWindowsLook());
        FormRecordHandle rect = NewShape(kRectRecordType, Rect{10, 10, 40, 60}, -1, 1);
        DrawStaticFormObject(rect);
        // Both frames use the black pattern and differ only in the foreground colour, so the
        // colours are kept. The grey frame is the rectangle inset by one pixel on each side:
        // 11,11,59,39 within 10,10,60,40.
        EXPECT_EQ(Calls(true),
                  (std::vector<std::string>{
                      "FrameRect 11,11,59,39 pen 1,1 mode 8 pat black fore AAAA,AAAA,AAAA",
                      "FrameRect 10,10,60,40 pen 1,1 mode 8 pat black fore 0000,0000,0000",
                  }));
        Dispose(rect);
        PseudoCloseResFile(fStructureRef, false);
        ResetPseudoResources();
        // Tells TearDown that this file is already closed.
        fStructureRef = 0;
    }
}

// No structure look is set here. Width -2 fills with white and adds a second black line inside the
// bottom and right edges; -3 has black at top and left and grey at bottom and right; -4 exchanges
// the two.
TEST_F(StaticObjectDrawingTest, SunkenAndRaisedBorders) {
    FormRecordHandle rect = NewShape(kRectRecordType, Rect{10, 10, 40, 60}, -2, 1);
    DrawStaticFormObject(rect);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "FillRect 10,10,60,40 fillpat white",
                           "LineTo 59,10 from 10,10 pen 1,1 mode 8 pat black",
                           "LineTo 10,39 from 10,10 pen 1,1 mode 8 pat black",
                           "LineTo 59,39 from 10,39 pen 1,1 mode 8 pat white",
                           "LineTo 59,39 from 59,10 pen 1,1 mode 8 pat white",
                           "LineTo 58,38 from 11,38 pen 1,1 mode 8 pat black",
                           "LineTo 58,38 from 58,11 pen 1,1 mode 8 pat black",
                       }));
    RecordAs<ShapeRecord>(rect)->penWidth = -3;
    DrawStaticFormObject(rect);
    EXPECT_EQ(Calls(true),
              (std::vector<std::string>{
                  "LineTo 59,10 from 10,10 pen 1,1 mode 8 pat black fore 0000,0000,0000",
                  "LineTo 10,39 from 10,10 pen 1,1 mode 8 pat black fore 0000,0000,0000",
                  "LineTo 59,39 from 10,39 pen 1,1 mode 8 pat black fore AAAA,AAAA,AAAA",
                  "LineTo 59,39 from 59,10 pen 1,1 mode 8 pat black fore AAAA,AAAA,AAAA",
              }));
    // -9 stands for widths below -4, which must draw the same raised border as -4 and not be taken
    // for a pen size.
    for (int16_t width : {-4, -9}) {
        RecordAs<ShapeRecord>(rect)->penWidth = width;
        DrawStaticFormObject(rect);
        EXPECT_EQ(Calls(true),
                  (std::vector<std::string>{
                      "LineTo 59,10 from 10,10 pen 1,1 mode 8 pat black fore AAAA,AAAA,AAAA",
                      "LineTo 10,39 from 10,10 pen 1,1 mode 8 pat black fore AAAA,AAAA,AAAA",
                      "LineTo 59,39 from 10,39 pen 1,1 mode 8 pat black fore 0000,0000,0000",
                      "LineTo 59,39 from 59,10 pen 1,1 mode 8 pat black fore 0000,0000,0000",
                  }));
    }
    Dispose(rect);
}

// The edges are the same as for -3 and -4 above, but the light side is a white pattern instead of
// a grey colour. The pattern alone tells them apart, so the colours can be left out.
TEST_F(StaticObjectDrawingTest, WindowsLookEdgesAreWhite) {
    UseStructureLook(3);
    FormRecordHandle rect = NewShape(kRectRecordType, Rect{10, 10, 40, 60}, -3, 1);
    DrawStaticFormObject(rect);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "LineTo 59,10 from 10,10 pen 1,1 mode 8 pat black",
                           "LineTo 10,39 from 10,10 pen 1,1 mode 8 pat black",
                           "LineTo 59,39 from 10,39 pen 1,1 mode 8 pat white",
                           "LineTo 59,39 from 59,10 pen 1,1 mode 8 pat white",
                       }));
    RecordAs<ShapeRecord>(rect)->penWidth = -4;
    DrawStaticFormObject(rect);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "LineTo 59,10 from 10,10 pen 1,1 mode 8 pat white",
                           "LineTo 10,39 from 10,10 pen 1,1 mode 8 pat white",
                           "LineTo 59,39 from 10,39 pen 1,1 mode 8 pat black",
                           "LineTo 59,39 from 59,10 pen 1,1 mode 8 pat black",
                       }));
    Dispose(rect);
}

// The fill covers the whole rectangle, including the place of the outline, so it has to come first
// or it would wipe out the frame.
TEST_F(StaticObjectDrawingTest, FilledRectanglesFillThenFrame) {
    FormRecordHandle rect = NewShape(kRectRecordType, Rect{10, 10, 40, 60}, 2, 2);
    RecordAs<ShapeRecord>(rect)->fillOrDirection = 1;
    DrawStaticFormObject(rect);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "FillRect 10,10,60,40 fillpat black",
                           "FrameRect 10,10,60,40 pen 2,2 mode 8 pat black",
                       }));
    Dispose(rect);
}

// The two corner sizes differ, 15 for the fill and 10 for the frame, and the test holds both;
// sharing one value between the two calls would break it.
TEST_F(StaticObjectDrawingTest, RoundRectanglesFillWithFifteenAndFrameWithTenCorners) {
    FormRecordHandle rect = NewShape(kRoundRectRecordType, Rect{10, 10, 40, 60}, 1, 1);
    RecordAs<ShapeRecord>(rect)->fillOrDirection = 1;
    DrawStaticFormObject(rect);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "FillRoundRect 10,10,60,40 oval 15,15 fillpat black",
                           "FrameRoundRect 10,10,60,40 oval 10,10 pen 1,1 mode 8 pat black",
                       }));
    Dispose(rect);
}

TEST_F(StaticObjectDrawingTest, NoFramePatternDrawsNoOutlineAndNoComments) {
    for (uint8_t type : {kRectRecordType, kRoundRectRecordType, kOvalRecordType, kLineRecordType}) {
        SCOPED_TRACE(int(type));
        FormRecordHandle shape = NewShape(type, Rect{10, 10, 40, 60}, 1, 1);
        std::memcpy(RecordAs<ShapeRecord>(shape)->framePattern, kNoFrameBytes, 8);
        // Asks for the line width comments, so that their absence below is due to the frame
        // pattern and not to an ordinary line.
        RecordAs<ShapeRecord>(shape)->fineLine = 1;
        const std::vector<uint8_t> picture = RecordPicture(shape);
        EXPECT_TRUE(LineWidthComments(picture).empty());
        for (const std::string& call : Calls())
            EXPECT_EQ(call.find("Frame"), std::string::npos) << call;
        Dispose(shape);
    }
}

TEST_F(StaticObjectDrawingTest, FineLinesAreBracketedByTwoComments) {
    FormRecordHandle line = NewShape(kLineRecordType, Rect{10, 10, 30, 40}, 1, 1);
    RecordAs<ShapeRecord>(line)->fineLine = 1;
    // Each comment carries two 16-bit words: 1 and 4 before the line, 1 and 1 after it. The second
    // restores the normal width for whatever is drawn next into the picture.
    EXPECT_EQ(LineWidthComments(RecordPicture(line)),
              (std::vector<std::string>{"00010004", "00010001"}));
    // After the closing comment: a pen of 0 by 0 to (0, 0), then the pen back to 1 by 1.
    const std::vector<std::string> calls = Calls();
    // The count is asserted because the next lines index the vector. The comments themselves do
    // not show up in the port's log.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "LineTo 39,29 from 10,10 pen 1,1 mode 8 pat black");
    EXPECT_EQ(calls[1], "LineTo 0,0 from 39,29 pen 0,0 mode 8 pat black");
    Dispose(line);
}

TEST_F(StaticObjectDrawingTest, AFineLineCommentWithoutItsHandleGoesOutWithoutData) {
    FormRecordHandle line = NewShape(kLineRecordType, Rect{10, 10, 30, 40}, 1, 1);
    RecordAs<ShapeRecord>(line)->fineLine = 1;
    // RecordPicture cannot be used here, because the failure has to be set between opening the
    // picture and drawing.
    for (long nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        const Rect frame{0, 0, 120, 160};
        PicHandle picture = OpenPicture(&frame);
        ASSERT_NE(picture, nullptr);
        // Set after OpenPicture, so the count starts with the allocations made while the record is
        // drawn.
        kzplat::FailStep(kzplat::StepKind::Allocation, nth);
        DrawStaticFormObject(line);
        // Switched off before the picture is closed, so that closing it and copying the bytes
        // cannot be hit.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        ClosePicture();
        const auto* p = reinterpret_cast<const uint8_t*>(*picture);
        const std::vector<uint8_t> bytes(p, p + GetHandleSize(reinterpret_cast<Handle>(picture)));
        KillPicture(picture);
        // Both comments are there, each with its 4 bytes or none at all.
        const std::vector<std::string> comments = LineWidthComments(bytes);
        ASSERT_EQ(comments.size(), 2u);
        for (const std::string& data : comments)
            EXPECT_TRUE(data.empty() || data.size() == 8) << data;
        // The first allocation of the draw is the data handle of the opening comment, so that
        // comment must be empty. For the later ones the test accepts either form.
        if (nth == 1) {
            EXPECT_EQ(comments[0], "");
        }
    }
    Dispose(line);
}

TEST_F(StaticObjectDrawingTest, MatricesDrawTheirFrameAndAnEvenGrid) {
    FormRecordHandle matrix = NewRecord<MatrixRecord>(kMatrixRecordType, Rect{10, 10, 30, 20});
    MatrixRecord* m = RecordAs<MatrixRecord>(matrix);
    m->penWidth = 1;
    m->penHeight = 1;
    std::memcpy(m->framePattern, kBlackBytes, 8);
    // One row and one column need no inner lines, just the frame; n columns give n - 1 lines.
    m->rowCount = 1;
    m->columnCount = 1;
    DrawStaticFormObject(matrix);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"FrameRect 10,10,20,30 pen 1,1 mode 8 pat black"}));
    // The record is reached through its handle again, because m points into a relocatable block
    // that may have moved while drawing.
    RecordAs<MatrixRecord>(matrix)->columnCount = 3;
    // The cell size is a whole-number division: 10 wide by 3 columns gives steps of 3, lines at 13
    // and 16, and the last column takes the spare pixel. Two rows over a height of 20 put one line
    // at 20.
    RecordAs<MatrixRecord>(matrix)->rowCount = 2;
    DrawStaticFormObject(matrix);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "FrameRect 10,10,20,30 pen 1,1 mode 8 pat black",
                           "LineTo 13,29 from 13,10 pen 1,1 mode 8 pat black", // left + 3
                           "LineTo 16,29 from 16,10 pen 1,1 mode 8 pat black", // left + 6
                           "LineTo 19,20 from 10,20 pen 1,1 mode 8 pat black",
                       }));
    // Rows are drawn at the window's left edge too.
    (*matrix)->bounds = Rect{10, 0, 30, 10};
    RecordAs<MatrixRecord>(matrix)->columnCount = 1;
    DrawStaticFormObject(matrix);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "FrameRect 0,10,10,30 pen 1,1 mode 8 pat black",
                           "LineTo 9,20 from 0,20 pen 1,1 mode 8 pat black",
                       }));
    Dispose(matrix);
}

TEST_F(StaticObjectDrawingTest, APictureRecordWithoutPictureShowsTheGreyPlaceholder) {
    // The cleared record has 0 as its picture, which is what calls for the placeholder. Its grey
    // cross is centred on the top left corner and reaches 4 pixels each way, from 16 to 24, so it
    // also draws outside the rectangle.
    FormRecordHandle picture = NewRecord<PictureRecord>(kPictureRecordType, Rect{20, 20, 50, 60});
    DrawStaticFormObject(picture);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "FillRect 20,20,60,50 fillpat white",
                           "LineTo 24,20 from 16,20 pen 1,1 mode 8 pat gray",
                           "LineTo 20,24 from 20,16 pen 1,1 mode 8 pat gray",
                           "FrameRect 20,20,60,50 pen 1,1 mode 8 pat gray",
                       }));
    // Transparent: no white fill first.
    RecordAs<PictureRecord>(picture)->transparent = 1;
    DrawStaticFormObject(picture);
    EXPECT_EQ(Calls().front(), "LineTo 24,20 from 16,20 pen 1,1 mode 8 pat gray");
    Dispose(picture);
}

TEST_F(StaticObjectDrawingTest, CentredPicturesKeepTheirSizeAndScaledOnesFillTheRectangle) {
    const Rect frame{0, 0, 20, 40}; // 40 wide, 20 high
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    PaintRect(&frame);
    ClosePicture();
    // Throws away the calls logged while the picture itself was made.
    Calls();
    FormRecordHandle picture = NewRecord<PictureRecord>(kPictureRecordType, Rect{11, 10, 50, 71});
    // The record holds a 32-bit reference instead of the handle, so the handle has to be
    // converted.
    RecordAs<PictureRecord>(picture)->picture = ToRef32(pic);
    RecordAs<PictureRecord>(picture)->displayMode = kPictureModeCentred;
    DrawStaticFormObject(picture);
    // top (11 + 50 - 20) >> 1 = 20, left (10 + 71 - 40) >> 1 = 20.
    std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "FillRect 10,11,71,50 fillpat white");
    // Searched for instead of indexed, since only the presence of the call matters and other calls
    // may stand around it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DrawPicture 0,0,40,20 to 20,20,60,40"),
              calls.end());
    RecordAs<PictureRecord>(picture)->displayMode = 0;
    DrawStaticFormObject(picture);
    calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DrawPicture 0,0,40,20 to 10,11,71,50"),
              calls.end());
    // Cleared before the picture is killed, so that the record is not left referring to a freed
    // handle.
    RecordAs<PictureRecord>(picture)->picture = 0;
    KillPicture(pic);
    Dispose(picture);
}

TEST_F(StaticObjectDrawingTest, StaticTextJustificationFollowsTheStoredCode) {
    RecordingTextObjects texts;
    SetLooksFormObjects(&texts);
    FormRecordHandle record = NewRecord<TextRecord>(kTextRecordType, Rect{5, 5, 25, 105});
    // Exactly five bytes without a terminating zero, so the recorded "Hello" also shows that the
    // right length was passed on.
    Handle text = NewHandle(5);
    std::memcpy(*text, "Hello", 5);
    RecordAs<TextRecord>(record)->text = ToRef32(text);
    RecordAs<TextRecord>(record)->fontSize = 12;
    // The drawn values are those of the Toolbox text calls: 1 is centred, -1 right and -2 left
    // whatever the system direction. The stored 0 follows the system direction, which is left to
    // right in this loop.
    const struct { int16_t stored, drawn; } cases[] = {{11, 1}, {9, -1}, {10, -2}, {0, -2}};
    for (const auto& c : cases) {
        RecordAs<TextRecord>(record)->justification = c.stored;
        DrawStaticFormObject(record);
        ASSERT_FALSE(texts.fJustifications.empty());
        EXPECT_EQ(texts.fJustifications.back(), c.drawn) << c.stored;
        EXPECT_EQ(texts.fTexts.back(), "Hello");
    }
    // The system direction right to left with right-to-left scripts: 0 draws right.
    kzplat::SetSystemDirection(-1);
    RecordAs<TextRecord>(record)->justification = 0;
    DrawStaticFormObject(record);
    // Reset right after the draw, since the setting is global and would otherwise reach later
    // tests.
    kzplat::SetSystemDirection(0);
    // The system direction alone does not turn the text; right-to-left scripts must be present as
    // well, so the expected value depends on the flag.
    EXPECT_EQ(texts.fJustifications.back(), gRightToLeftScripts ? -1 : -2);
    DisposeHandle(text);
    Dispose(record);
}

TEST_F(StaticObjectDrawingTest, BadRecordsDrawNothing) {
    // Too short for its type, of another type, empty or null.
    Handle shortRecord = NewHandleClear(sizeof(FormObjectRecord));
    // Just the common header, marked as a rectangle: the type is valid, but the shape's own fields
    // would lie past the end of the handle.
    reinterpret_cast<FormRecordHandle>(shortRecord)[0]->type = kRectRecordType;
    DrawStaticFormObject(reinterpret_cast<FormRecordHandle>(shortRecord));
    DrawRectObject(nullptr);
    FormRecordHandle oval = NewShape(kOvalRecordType, Rect{10, 10, 40, 60}, 1, 1);
    // An oval given straight to the drawers of other types, passing by the choice that
    // DrawStaticFormObject makes from the type byte.
    DrawRectObject(oval);
    DrawMatrixObject(oval);
    DrawStaticTextObject(oval);
    // Checked before the odd rectangles below, which are allowed to draw something.
    EXPECT_TRUE(Calls().empty());
    // An inverted or empty rectangle draws in place without harm.
    FormRecordHandle inverted = NewShape(kRectRecordType, Rect{40, 60, 10, 10}, 1, 1);
    DrawStaticFormObject(inverted);
    FormRecordHandle matrix = NewRecord<MatrixRecord>(kMatrixRecordType, Rect{10, 10, 10, 10});
    // 30000 rows in a height of 0 and a negative column count would upset a division or a loop
    // that trusted them. No calls are compared; the draw only has to return.
    RecordAs<MatrixRecord>(matrix)->rowCount = 30000;
    RecordAs<MatrixRecord>(matrix)->columnCount = -5;
    DrawStaticFormObject(matrix);
    DisposeHandle(shortRecord);
    Dispose(oval);
    Dispose(inverted);
    Dispose(matrix);
}

TEST_F(StaticObjectDrawingTest, EveryAllocationFailureDrawsLessButNothingWrong) {
    std::vector<FormRecordHandle> records;
    for (uint8_t type : {kRectRecordType, kRoundRectRecordType, kOvalRecordType, kLineRecordType}) {
        records.push_back(NewShape(type, Rect{10, 10, 40, 60}, 1, 1));
        // Fine lines and fills are both switched on to take the drawing through more of its steps.
        // For the line record the fill flag means rising.
        RecordAs<ShapeRecord>(records.back())->fineLine = 1;
        RecordAs<ShapeRecord>(records.back())->fillOrDirection = 1;
    }
    records.push_back(NewRecord<PictureRecord>(kPictureRecordType, Rect{20, 20, 50, 60}));
    kzplat::RecordPort(fWorld, false);
    kztest::FailEachStep({
        .prepare = nullptr,
        .operation =
            [&] {
                const Rect frame{0, 0, 120, 160};
                // May return null when the failing step falls here. The records are then drawn
                // straight into the port, and the closing is skipped.
                PicHandle picture = OpenPicture(&frame);
                for (FormRecordHandle r : records)
                    DrawStaticFormObject(r);
                if (picture) {
                    ClosePicture();
                    KillPicture(picture);
                }
                // Drawing has no result to report, so each run counts as done once it gets here.
                // The picture is opened and killed within the run, leaving nothing behind for the
                // next one.
                return true;
            },
        .verify = nullptr,
    });
    for (FormRecordHandle r : records)
        Dispose(r);
}

} // namespace
