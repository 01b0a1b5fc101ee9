// The operators on picture values through the platform's picture recorder: each result drawn
// into an offscreen world and compared with the scene drawn there directly.
#include <gtest/gtest.h>

#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <cstring>
#include <functional>
#include <vector>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "OperatorCells.h"
#include "language/Operators.h"
#include "language/ValueCells.h"

namespace {

using K = ValueKind;
using kztest::LiteralCell;
using kztest::TextCell;

ValueCell Real(double v) {
    return kztest::RealCell(v);
}

// Rect lists top, left, bottom, right: the canvas is 60 rows of 80 pixels, and each expected
// rectangle below has to fit within it.
constexpr Rect kCanvas{0, 0, 60, 80};

// A two-colour scene in a rectangle: the left half red, a blue band at the bottom.
void DrawScene(const Rect& r) {
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, black{0, 0, 0};
    RGBForeColor(&red);
    // For {0, 0, 20, 30} the red covers columns 0 to 14 and the band rows 10 to 19 over the full
    // width. The band hides the lower part of the red and the upper right quarter stays unpainted,
    // so a shifted, mirrored or wrongly scaled scene gives different pixels.
    const Rect left{r.top, r.left, r.bottom, static_cast<int16_t>((r.left + r.right) / 2)};
    PaintRect(&left);
    RGBForeColor(&blue);
    const Rect band{static_cast<int16_t>((r.top + r.bottom) / 2), r.left, r.bottom, r.right};
    PaintRect(&band);
    // The foreground colour belongs to the port and outlives this call, so it is put back to black
    // for whatever is drawn or recorded next.
    RGBForeColor(&black);
}

// The pixels of the canvas after the drawing, on white.
std::vector<uint32_t> Render(const std::function<void()>& draw) {
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr world = nullptr;
    // A depth of 32 bits makes each pixel one uint32_t, which the row copy below relies on.
    EXPECT_EQ(NewGWorld(&world, 32, &kCanvas, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    // A new world's pixels have no defined content. Without the erase, two renderings of the same
    // scene could differ where nothing was drawn.
    EraseRect(&kCanvas);
    draw();
    PixMapHandle map = GetGWorldPixMap(world);
    std::vector<uint32_t> pixels;
    const int32_t rowBytes = GetPixRowBytes(map);
    for (int v = 0; v < kCanvas.bottom; ++v) {
        // Rows are rowBytes apart, which may be more than the 80 * 4 = 320 bytes of visible
        // pixels. Copying 80 pixels a row leaves any padding out, so two results compare as plain
        // vectors of 60 * 80 = 4800 values.
        const auto* row = reinterpret_cast<const uint32_t*>(GetPixBaseAddr(map) + v * rowBytes);
        pixels.insert(pixels.end(), row, row + kCanvas.right);
    }
    // The former port becomes current again before the world goes, since a disposed world must not
    // remain the current port.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    return pixels;
}

// A picture value of the scene over the frame, with the trailer.
ValueCell ScenePicture(const Rect& frame, PictureTrailer trailer = {0, 0, 7}) {
    // Recording needs a current port, so a world is made just for that and dropped afterwards. The
    // picture is a block of its own and survives it.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr world = nullptr;
    NewGWorld(&world, 32, &kCanvas, nullptr, nullptr, 0);
    SetGWorld(world, nullptr);
    // From here to ClosePicture the drawing calls are recorded in the picture, with the frame as
    // its bounds.
    PicHandle picture = OpenPicture(&frame);
    DrawScene(frame);
    ClosePicture();
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    Handle block = reinterpret_cast<Handle>(picture);
    const Size size = GetHandleSize(block);
    // The six trailer bytes go right behind the picture data, and fSize counts both. Resizing may
    // move the block, so *block is read again only after it.
    SetHandleSize(block, size + 6);
    std::memcpy(*block + size, &trailer, 6);
    ValueCell cell{};
    cell.fType = K::kPicture;
    cell.uValue.fPicture.fHandle = block;
    cell.uValue.fPicture.fSize = static_cast<int32_t>(size + 6);
    return cell;
}

struct Outcome {
    int16_t error;
    ValueCell result;
};

// The operands are used up: their blocks are released as soon as the operator has answered. The
// caller owns only out.result, and a result that shared a block with an operand would be left
// dangling here.
Outcome Apply(ValueCell left, uint8_t op, ValueCell right) {
    Outcome out{0, {}};
    out.result.fType = K::kUndefined;
    out.error = ApplyOperator(left, right, op, out.result, false);
    DisposeValue(left);
    DisposeValue(right);
    return out;
}

// The frame follows the 16-bit size word at the start of the picture, as four big-endian words
// from byte 2: top, left, bottom, right. They are put together byte by byte, so the byte order of
// the machine does not matter: 0x00 0x1E is 30.
Rect FrameOf(const ValueCell& picture) {
    Handle h = picture.uValue.fPicture.fHandle.get();
    const auto* b = reinterpret_cast<const uint8_t*>(*h);
    auto word = [&](int at) { return static_cast<int16_t>((b[at] << 8) | b[at + 1]); };
    return Rect{word(2), word(4), word(6), word(8)};
}

// The trailer is found from the end of the block itself and not from fSize, so a wrong size word
// in the cell cannot hide a misplaced trailer.
PictureTrailer TrailerOf(const ValueCell& picture) {
    Handle h = picture.uValue.fPicture.fHandle.get();
    PictureTrailer t;
    std::memcpy(&t, *h + GetHandleSize(h) - 6, 6);
    return t;
}

void DrawValue(const ValueCell& picture, const Rect& at) {
    DrawPicture(reinterpret_cast<PicHandle>(picture.uValue.fPicture.fHandle.get()), &at);
}

// An empty picture still has the picture kind, but size 0 and no block. That is why the tests that
// expect one do not dispose of it.
bool IsEmptyPicture(const ValueCell& c) {
    return c.fType == K::kPicture && c.uValue.fPicture.fSize == 0 &&
           c.uValue.fPicture.fHandle.get() == nullptr;
}

class OperatorPicturesTest : public kztest::LanguageTest {};

// Each case starts from the trailer {2, 3, 9}, vertical offset first. Adding 5 moves right to 3 +
// 5 = 8, subtracting 5.4 moves left to the whole offset -2, and dividing by -4 changes the
// vertical offset to 2 - 4 = -2. The mode 9 stays.
TEST_F(OperatorPicturesTest, MovingRewritesTheTrailerOnly) {
    const Rect frame{0, 0, 20, 30};
    const struct {
        uint8_t op;
        double by;
        int16_t vertical, horizontal;
    } cases[] = {{kOpAdd, 5, 2, 8}, {kOpSubtract, 5.4, 2, -2}, {kOpDivide, -4, -2, 3}};
    for (const auto& c : cases) {
        Outcome out = Apply(ScenePicture(frame, {2, 3, 9}), c.op, Real(c.by));
        ASSERT_EQ(out.error, 0);
        ASSERT_EQ(out.result.fType, K::kPicture);
        const PictureTrailer t = TrailerOf(out.result);
        EXPECT_EQ(t.fVertical, c.vertical) << int(c.op);
        EXPECT_EQ(t.fHorizontal, c.horizontal) << int(c.op);
        EXPECT_EQ(t.fMode, 9);
        // Both sides draw at the same frame: the offsets live in the trailer alone, so the
        // recorded scene must look as it did before the move.
        EXPECT_EQ(Render([&] { DrawValue(out.result, frame); }), Render([&] { DrawScene(frame); }));
        DisposeValue(out.result);
    }
}

TEST_F(OperatorPicturesTest, ScalingRecordsTheSceneAtItsNewSize) {
    // The frame starts at 5, 5 on purpose: the scaled results are expected to start at 0, 0, so
    // the origin must not be scaled or kept.
    const Rect frame{5, 5, 25, 35}; // 20 high, 30 wide
    const struct {
        const char* what;
        uint8_t op;
        double factor;
        Rect expected;
    } cases[] = {
        {"* 2", kOpMultiply, 2, {0, 0, 40, 60}},
        {"*+ 2 doubles the width only", kOpScaleWidth, 2, {0, 0, 20, 60}},
        {"*/ 1.5", kOpScaleHeight, 1.5, {0, 0, 30, 30}},
    };
    for (const auto& c : cases) {
        Outcome out = Apply(ScenePicture(frame, {1, 2, 3}), c.op, Real(c.factor));
        ASSERT_EQ(out.error, 0) << c.what;
        ASSERT_EQ(out.result.fType, K::kPicture) << c.what;
        ASSERT_NE(out.result.uValue.fPicture.fHandle.get(), nullptr) << c.what;
        const Rect got = FrameOf(out.result);
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0) << c.what;
        EXPECT_EQ(TrailerOf(out.result).fMode, 3);
        EXPECT_EQ(out.result.uValue.fPicture.fSize,
                  GetHandleSize(out.result.uValue.fPicture.fHandle.get()));
        // The factors keep the scene's inner edges on whole pixels: at 1.5 the band that began 10
        // rows down begins at row 15, just where DrawScene puts it for a height of 30. The two
        // renderings can therefore be compared exactly.
        EXPECT_EQ(Render([&] { DrawValue(out.result, c.expected); }),
                  Render([&] { DrawScene(c.expected); }))
            << c.what;
        DisposeValue(out.result);
    }
    // A factor of zero or below leaves no area to draw. The answer is an empty picture and error
    // 0, not a fault.
    for (double factor : {0.0, -1.0}) {
        Outcome out = Apply(ScenePicture(frame), kOpMultiply, Real(factor));
        EXPECT_EQ(out.error, 0);
        EXPECT_TRUE(IsEmptyPicture(out.result)) << factor;
    }
}

// Adding puts the right picture beside the left one: the widths add up to 30 + 20 = 50 and the
// height is the larger of 20 and 30. Dividing puts it below: the heights add up to 20 + 30 = 50
// and the width is the larger of 30 and 20. The trailer's mode comes from the left picture.
TEST_F(OperatorPicturesTest, SideBySideAndStacked) {
    const Rect a{0, 0, 20, 30}, b{10, 10, 40, 30}; // 20 x 30 and 30 x 20
    Outcome side = Apply(ScenePicture(a, {4, 5, 6}), kOpAdd, ScenePicture(b));
    ASSERT_EQ(side.error, 0);
    const Rect sideFrame = FrameOf(side.result);
    const Rect sideExpected{0, 0, 30, 50};
    EXPECT_EQ(std::memcmp(&sideFrame, &sideExpected, sizeof sideFrame), 0);
    EXPECT_EQ(TrailerOf(side.result).fMode, 6);
    EXPECT_EQ(Render([&] { DrawValue(side.result, sideExpected); }), Render([&] {
                  DrawScene(a);
                  // The second scene starts at column 30, the width of the first, and at row 0:
                  // its own origin of 10, 10 plays no part.
                  DrawScene(Rect{0, 30, 30, 50});
              }));
    DisposeValue(side.result);

    Outcome stacked = Apply(ScenePicture(a), kOpDivide, ScenePicture(b));
    ASSERT_EQ(stacked.error, 0);
    const Rect stackFrame = FrameOf(stacked.result);
    const Rect stackExpected{0, 0, 50, 30};
    EXPECT_EQ(std::memcmp(&stackFrame, &stackExpected, sizeof stackFrame), 0);
    EXPECT_EQ(Render([&] { DrawValue(stacked.result, stackExpected); }), Render([&] {
                  DrawScene(a);
                  DrawScene(Rect{20, 0, 50, 20});
              }));
    DisposeValue(stacked.result);
}

TEST_F(OperatorPicturesTest, UndefinedPairsAndShortBlocks) {
    // A comparison of a picture with a number has no meaning, yet it answers error 0 and an empty
    // picture, not a boolean.
    Outcome less = Apply(ScenePicture(Rect{0, 0, 10, 10}), kOpLess, Real(1));
    EXPECT_EQ(less.error, 0);
    EXPECT_TRUE(IsEmptyPicture(less.result));
    // With the number on the left, addition still moves the picture: the horizontal offset goes
    // from 0 to 2.
    Outcome numberFirst = Apply(Real(2), kOpAdd, ScenePicture(Rect{0, 0, 10, 10}, {0, 0, 1}));
    ASSERT_NE(numberFirst.result.uValue.fPicture.fHandle.get(), nullptr);
    EXPECT_EQ(TrailerOf(numberFirst.result).fHorizontal, 2);
    DisposeValue(numberFirst.result);

    // Two pictures cannot be subtracted. This pair does report an error, and its result is an
    // empty picture all the same.
    Outcome minus =
        Apply(ScenePicture(Rect{0, 0, 10, 10}), kOpSubtract, ScenePicture(Rect{0, 0, 10, 10}));
    EXPECT_EQ(minus.error, kOperatorPictureError);
    EXPECT_TRUE(IsEmptyPicture(minus.result));

    // Five bytes: shorter than a header and a trailer. And a size word past the block.
    ValueCell tiny{};
    tiny.fType = K::kPicture;
    tiny.uValue.fPicture.fHandle = NewHandleClear(5);
    tiny.uValue.fPicture.fSize = 5;
    Outcome moved = Apply(tiny, kOpAdd, Real(3));
    EXPECT_EQ(moved.error, 0);
    EXPECT_TRUE(IsEmptyPicture(moved.result));
    ValueCell claimed = ScenePicture(Rect{0, 0, 10, 10});
    claimed.uValue.fPicture.fSize += 100;
    Outcome scaled = Apply(claimed, kOpMultiply, Real(2));
    EXPECT_TRUE(IsEmptyPicture(scaled.result));

    // One empty picture: the other duplicated; both empty: empty.
    ValueCell none{};
    // This cell owns no block, so it can be handed to Apply again and again although Apply
    // disposes of its operands.
    none.fType = K::kPicture;
    Outcome one = Apply(none, kOpAdd, ScenePicture(Rect{0, 0, 10, 10}, {1, 1, 1}));
    ASSERT_NE(one.result.uValue.fPicture.fHandle.get(), nullptr);
    EXPECT_EQ(TrailerOf(one.result).fMode, 1);
    DisposeValue(one.result);
    Outcome both = Apply(none, kOpDivide, none);
    EXPECT_TRUE(IsEmptyPicture(both.result));
}

// The trailers place the pictures, not their frames: a covers {5, 5, 25, 35} and b {30, 40, 50,
// 70}, though b's frame starts at 3, 4. The result's frame is their union, which already holds the
// position, so its offsets are 0. The mode 8 is that of the right picture.
TEST_F(OperatorPicturesTest, SuperimposedAtTheirOriginsOverTheErasedUnion) {
    const Rect a{0, 0, 20, 30}, b{3, 4, 23, 34}; // both 20 x 30
    Outcome over = Apply(ScenePicture(a, {5, 5, 1}), kOpOr, ScenePicture(b, {30, 40, 8}));
    ASSERT_EQ(over.error, 0);
    ASSERT_NE(over.result.uValue.fPicture.fHandle.get(), nullptr);
    const Rect unionRect{5, 5, 50, 70};
    const Rect got = FrameOf(over.result);
    EXPECT_EQ(std::memcmp(&got, &unionRect, sizeof got), 0);
    const PictureTrailer t = TrailerOf(over.result);
    EXPECT_EQ(t.fVertical, 0);
    EXPECT_EQ(t.fHorizontal, 0);
    EXPECT_EQ(t.fMode, 8);
    const RGBColor green{0, 0xFFFF, 0};
    // On a green ground the erasing shows: were the union not cleared first, green would remain
    // between the two scenes. On a white canvas the difference could not be seen.
    auto greenCanvas = [&] {
        RGBForeColor(&green);
        PaintRect(&kCanvas);
    };
    EXPECT_EQ(Render([&] {
                  greenCanvas();
                  DrawValue(over.result, unionRect);
              }),
              Render([&] {
                  greenCanvas();
                  EraseRect(&unionRect);
                  DrawScene(Rect{5, 5, 25, 35});
                  DrawScene(Rect{30, 40, 50, 70});
              }));
    DisposeValue(over.result);

    // Exclusive or of a picture with itself at the same place leaves nothing but white.
    Outcome cancel = Apply(ScenePicture(a, {10, 10, 0}), kOpAnd, ScenePicture(a, {10, 10, 0}));
    ASSERT_NE(cancel.result.uValue.fPicture.fHandle.get(), nullptr);
    // The offsets 10, 10 plus the 20 by 30 size of the picture.
    const Rect placed{10, 10, 30, 40};
    EXPECT_EQ(Render([&] {
                  greenCanvas();
                  DrawValue(cancel.result, placed);
              }),
              Render([&] {
                  greenCanvas();
                  EraseRect(&placed);
              }));
    DisposeValue(cancel.result);
}

// Every allocation of the operators that make blocks failing in turn: the call answers no
// error, gives back every block it took, and its result is a whole value or an empty one.
TEST_F(OperatorPicturesTest, EachFailingAllocationLeavesAnEmptyResultAndNothingBehind) {
    // The operands come from functions, so the blocks of a case are made when its turn comes and
    // none are held by the table.
    const struct {
        const char* what;
        std::function<ValueCell()> left;
        uint8_t op;
        std::function<ValueCell()> right;
    } cases[] = {
        {"concatenation", [] { return TextCell("abc"); }, kOpAdd, [] { return TextCell("de"); }},
        {"repeat", [] { return TextCell("abc"); }, kOpMultiply, [] { return Real(300); }},
        {"literal and text", [] { return LiteralCell("ab"); }, kOpAdd,
         [] { return TextCell("cd"); }},
        {"long literals", [] { return LiteralCell(std::string(200, 'a')); }, kOpAdd,
         [] { return LiteralCell(std::string(200, 'b')); }},
        {"moved",
         [] {
             return ScenePicture(Rect{0, 0, 10, 10});
         },
         kOpAdd, [] { return Real(3); }},
        {"scaled",
         [] {
             return ScenePicture(Rect{0, 0, 10, 10});
         },
         kOpMultiply, [] { return Real(2); }},
        {"side by side",
         [] {
             return ScenePicture(Rect{0, 0, 10, 10});
         },
         kOpAdd,
         [] {
             return ScenePicture(Rect{0, 0, 10, 10});
         }},
        {"superimposed",
         [] {
             return ScenePicture(Rect{0, 0, 10, 10}, {2, 2, 0});
         },
         kOpOr,
         [] {
             return ScenePicture(Rect{0, 0, 10, 10});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ValueCell left = c.left(), right = c.right();
        // The start value is no success code, so the check fails if the operation never ran.
        int16_t error = -1;
        kztest::FailEachStepSpec spec;
        // One pair of operands serves all the runs of a case, so the operator must leave them
        // usable after a failure too. The result is released inside the operation, so that a run
        // ends with nothing but the operands still held.
        spec.operation = [&] {
            ValueCell result{};
            result.fType = K::kUndefined;
            error = ApplyOperator(left, right, c.op, result, false);
            DisposeValue(result);
            return error == 0;
        };
        spec.verify = [&](const kztest::StepRun&) { EXPECT_EQ(error, 0) << c.what; };
        EXPECT_GT(kztest::FailEachStep(spec), 0) << c.what;
        DisposeValue(left);
        DisposeValue(right);
    }
}

} // namespace
