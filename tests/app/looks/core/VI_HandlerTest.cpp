// The base look handler as tables: automatic colours by kind and type, look colour codes,
// blends, style names, grid geometry, separator straightening, the boolean field's two items,
// the title's clip, the kind dispatch and the drawing sequence's port state.
#include <kzmac/Appearance.h>

#include <string>
#include <vector>

#include "HandlerTestSupport.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "textedit/VFrameTextEdit.h"
#include "looks/core/VI_DrawingLooks.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ScriptDirection.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"

namespace {

using namespace kzlooktest;

// Expected colours are asked of the framework look handler rather than written as literals, so the
// tables below hold for whatever palette a framework look has.
RGBColor Framework(int32_t look, int32_t code) {
    RGBColor rgb{};
    ColorLongToRGB(GetPainterLookHandler(MakeFrameworkLook(look))->GetColor(code), &rgb);
    return rgb;
}

// A colour that none of the expected rows contain. Outputs start from it, so a result still equal
// to it shows that the call wrote nothing.
constexpr RGBColor kSentinel = {0x1111, 0x2222, 0x3333};

// Notes which operation drew, with the descriptor as it was then.
class RecordingHandler : public VI_Handler {
public:
    // Everything is copied by value, because the base handler changes the descriptor while it
    // draws and puts it back afterwards. The title above all: the boolean field points it at
    // labels that last only as long as the drawing.
    struct Call {
        std::string op;
        int16_t kind;
        int32_t value;
        Rect bounds;
        std::string title;
        uint8_t flags;
        int16_t textSize;
        CGrafPtr port;
    };
    // The look number matters beyond the recording: the automatic colours of this handler are
    // those of the framework look with the same number, which the emboss colour test relies on.
    RecordingHandler() : VI_Handler(kWindows2000Look) {}

    // Called from inside each draw operation, so the port and its text size are those the drawing
    // sequence set up, not those of the test. The port tells a direct drawing from one in an
    // offscreen world.
    void Note(const char* op, VIObj* o) {
        CGrafPtr port = nullptr;
        GetPort(reinterpret_cast<GrafPtr*>(&port));
        calls.push_back(Call{op, o->fKind, o->fValue, o->fBounds, FromP(o->fTitle), o->fFlags,
                             GetPortTextSize(port), port});
    }
    // None of these overrides draws or calls the base, so pixels that change under this handler
    // come from the sequence around the operation, such as the erase or the copy back.
    void DrawBackground(VIObj* o) override { Note("Background", o); }
    void DrawLine(VIObj* o) override { Note("Line", o); }
    void DrawRectangle(VIObj* o) override { Note("Rectangle", o); }
    void DrawGroupBox(VIObj* o) override { Note("GroupBox", o); }
    void DrawPushButton(VIObj* o) override { Note("PushButton", o); }
    void DrawCheckOrRadio(VIObj* o) override { Note("CheckOrRadio", o); }
    void DrawFrame(VIObj* o) override { Note("Frame", o); }
    void DrawOval(VIObj* o) override { Note("Oval", o); }
    void DrawRoundRect(VIObj* o) override { Note("RoundRect", o); }
    void DrawThermometer(VIObj* o) override { Note("Thermometer", o); }
    void DrawRuler(VIObj* o) override { Note("Ruler", o); }
    void DrawDial(VIObj* o) override { Note("Dial", o); }
    void DrawPopUpMenu(VIObj* o) override { Note("PopUpMenu", o); }
    void DrawBevelControl(VIObj* o) override { Note("BevelControl", o); }
    void DrawButtonGrid(VIObj* o) override { Note("ButtonGrid", o); }
    void DrawSeparator(VIObj* o) override { Note("Separator", o); }
    void DrawTabControl(VIObj* o) override { Note("TabControl", o); }
    void DrawComboBox(VIObj* o) override { Note("ComboBox", o); }
    void DrawScrollBar(VIObj* o) override { Note("ScrollBar", o); }
    // Returning false sends ResolveLookColor on to the ranges all looks share, and the colour must
    // then be left alone. Only one code is claimed, enough to show that the look is asked before
    // those ranges.
    bool GetLookColor(int32_t code, RGBColor* color) override {
        if (code != kOwnCode) return false;
        *color = kOwnColor;
        return true;
    }
    // Notes the request first and then lets the base do the work, since the tests also read the
    // colours that end up in the port.
    void ApplyColors(VIObj* o) override {
        applied.push_back({o->fKind, o->fObjectType, o->fForceActive != 0});
        VI_Handler::ApplyColors(o);
    }

    // Lies between the shared ranges -15 .. -7 and -52 .. -50. Unclaimed, it would be read as an
    // RGB value: -20 ends in the bytes FF FF EC.
    static constexpr int32_t kOwnCode = -20;
    static constexpr RGBColor kOwnColor = {0x0101, 0x0202, 0x0303};
    struct Applied {
        int16_t kind;
        uint8_t type;
        bool forceActive;
    };
    // In the order of drawing, which the boolean field test uses to tell its first item from its
    // second.
    std::vector<Call> calls;
    std::vector<Applied> applied;
};

class VI_HandlerTest : public HandlerTest {};

TEST_F(VI_HandlerTest, AutomaticColoursComeFromTheFrameworkLookOfTheHandlersNumber) {
    struct Row {
        int16_t kind;
        uint8_t type;
        int32_t foreCode;
        int32_t backCode;
    };
    // Kinds 0 and 4 take foreground code 26, the other kinds here 25. The type changes only the
    // background, and only for kinds 8 and 19: kind 8 with type 1 gives 27, with type 5 it gives
    // 17, and kind 19 goes from 27 to 17 between types 25 and 26.
    const Row rows[] = {
        {5, kVITypeRadioButton, 25, 17},
        {4, kVITypePushButton, 26, 17},
        {0, kVITypeNone, 26, 17},
        {6, kVITypeCheckBox, 25, 17},
        {8, kVITypeNone, 25, 27},
        {8, 0, 25, 27},
        {8, 1, 25, 27},
        {8, 6, 25, 27},
        {8, 23, 25, 27},
        {8, 25, 25, 27},
        {8, 5, 25, 17},
        {8, 22, 25, 17},
        {19, 25, 25, 27},
        {19, 26, 25, 17},
        {20, kVITypeNone, 25, 17},
        {2, 2, 25, 17},
    };
    // The expected colours are looked up under the same number as the handler's, so a handler that
    // asked another framework look would fail wherever the two palettes differ.
    for (int16_t look : {kClassicLook, kWindows2000Look, kDefaultThemeLook}) {
        VI_Handler handler(look);
        // The two background codes differ in every look, so the table tells them apart.
        ASSERT_FALSE(SameRGB(Framework(look, 27), Framework(look, 17)));
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(look) + " kind " + std::to_string(row.kind) + " type " +
                         std::to_string(row.type));
            VIObj object;
            Describe(&object, row.kind, MakeRect(0, 0, 10, 10));
            object.fObjectType = row.type;
            // Both outputs have to be written for every row; one left at the sentinel fails the
            // comparison.
            RGBColor fore = kSentinel, back = kSentinel;
            handler.GetColors(&object, &fore, &back);
            EXPECT_TRUE(SameRGB(fore, Framework(look, row.foreCode)));
            EXPECT_TRUE(SameRGB(back, Framework(look, row.backCode)));
        }
    }
}

TEST_F(VI_HandlerTest, LookColourCodesResolveByTheirRanges) {
    // The recording handler is used because it claims a code of its own; the shared codes behave
    // as in the base.
    RecordingHandler handler;
    // Each call starts again from the sentinel, so a code that leaves the colour alone returns the
    // sentinel and not the result of the call before.
    auto resolve = [&](int32_t code) {
        RGBColor rgb = kSentinel;
        handler.ResolveLookColor(MakeFormColor(code), &rgb);
        return rgb;
    };
    // -6 .. -1 leave the colour as it was; -3 among them.
    for (int32_t code = -6; code <= -1; ++code)
        EXPECT_TRUE(SameRGB(resolve(code), kSentinel)) << code;
    // -15 .. -7 are the theme framework look's codes 65, 59, 62, 61, 60, 32, 34, 28, 30.
    const int32_t theme[9] = {65, 59, 62, 61, 60, 32, 34, 28, 30};
    // Adding 15 turns the code into an index: -15 takes entry 0, code 65, and -7 takes entry 8,
    // code 30. The framework look is number 5 here although the handler has another look.
    for (int32_t code = -15; code <= -7; ++code)
        EXPECT_TRUE(SameRGB(resolve(code), Framework(5, theme[code + 15]))) << code;
    // -50, -51, -52: the highlight blended into the dialog background by 75, 130 and 45.
    RGBColor highlight, dialog = {0xFFFF, 0xFFFF, 0xFFFF};
    LMGetHiliteRGB(&highlight);
    // The white set above stays as the dialog colour if the theme call writes nothing.
    GetThemeBrushAsColor(1, 32, true, &dialog);
    const int32_t weights[3] = {75, 130, 45};
    // The weights run the other way from the loop: -50 gives index 0 and weight 75, -52 gives
    // index 2 and weight 45.
    for (int32_t code = -52; code <= -50; ++code) {
        RGBColor expected;
        BlendColors(highlight, dialog, weights[-50 - code], false, &expected);
        EXPECT_TRUE(SameRGB(resolve(code), expected)) << code;
    }
    // The look's own codes first.
    EXPECT_TRUE(SameRGB(resolve(RecordingHandler::kOwnCode), RecordingHandler::kOwnColor));
    // Everything else is 0xRRGGBB from its low bytes, each byte times 257.
    struct Rgb {
        // Negative codes land here too when no range claims them. -16 is 0xFFFFFFF0, so its low
        // bytes are FF, FF and F0, and F0 times 257 is F0F0. The codes -16, -49 and -53 sit right
        // beside the special ranges and pin their ends; 0x7F000080 shows that the top byte is
        // ignored.
        int32_t code;
        RGBColor rgb;
    };
    const Rgb values[] = {
        {0x123456, {0x1212, 0x3434, 0x5656}}, {0, {0, 0, 0}},
        {0xFFFFFF, {0xFFFF, 0xFFFF, 0xFFFF}}, {-16, {0xFFFF, 0xFFFF, 0xF0F0}},
        {-49, {0xFFFF, 0xFFFF, 0xCFCF}},      {-53, {0xFFFF, 0xFFFF, 0xCBCB}},
        {0x7F000080, {0, 0, 0x8080}},
    };
    for (const Rgb& v : values)
        EXPECT_TRUE(SameRGB(resolve(v.code), v.rgb)) << v.code;
}

TEST_F(VI_HandlerTest, BlendsWeighTheHighBytesAndKeepTheFirstOverWhite) {
    struct Row {
        RGBColor first, second;
        // The share of the first colour out of 255; the second gets the rest. With 75, a red of FF
        // against 0 gives 4B, and a green of 0 against FF gives 180, which is B4. Each resulting
        // byte is then doubled into 16 bits.
        int32_t weight;
        // Takes effect only when the second colour is exactly white in all 16 bits of each
        // channel. The first colour then comes back with its low bytes intact, 0x1234 and not
        // 0x1212. A second colour with blue 0xFFFE is already not white and is blended.
        bool keepFirst;
        RGBColor expected;
    };
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    const Row rows[] = {
        // 255 x w / 255 is w itself.
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, 75, false, {0x4B4B, 0xB4B4, 0}},
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, 130, false, {0x8282, 0x7D7D, 0}},
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, 45, false, {0x2D2D, 0xD2D2, 0}},
        // Only the high byte counts.
        {{0x12FF, 0x34FF, 0x5600}, {0, 0, 0}, 255, false, {0x1212, 0x3434, 0x5656}},
        {{0, 0, 0}, {0xAB00, 0xCD00, 0xEF00}, 0, false, {0xABAB, 0xCDCD, 0xEFEF}},
        // White second colour with the flag: the first as it is; without the flag a blend.
        {{0x1234, 0x5678, 0x9ABC}, white, 100, true, {0x1234, 0x5678, 0x9ABC}},
        {{0x0000, 0x0000, 0x0000}, white, 255, false, {0, 0, 0}},
        {{0x1234, 0x5678, 0x9ABC}, {0xFFFF, 0xFFFF, 0xFFFE}, 255, true, {0x1212, 0x5656, 0x9A9A}},
        // A weight outside 0..255 counts as the nearest end.
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, 1000, false, {0xFFFF, 0, 0}},
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, -7, false, {0, 0xFFFF, 0}},
    };
    for (const Row& row : rows) {
        RGBColor out = kSentinel;
        BlendColors(row.first, row.second, row.weight, row.keepFirst, &out);
        EXPECT_TRUE(SameRGB(out, row.expected))
            << row.weight << " " << std::hex << out.red << " " << out.green << " " << out.blue;
    }
}

// Unpacks a name list: a big-endian 16-bit count, then that many strings, each a length byte
// followed by its characters. A null handle reads as an empty list.
std::vector<std::string> ListNames(Handle list) {
    std::vector<std::string> names;
    if (!list) return names;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(*list);
    const uint16_t count = LoadU16BE(at);
    at += 2;
    for (uint16_t i = 0; i < count; ++i) {
        // The length byte comes first, so the characters start one further on, and the step to the
        // next name is the length plus one.
        names.emplace_back(reinterpret_cast<const char*>(at + 1), at[0]);
        at += at[0] + 1;
    }
    // The names must fill the handle exactly, with no bytes over. The list holding only
    // "Automatic" is 2 + 1 + 9 = 12 bytes.
    EXPECT_EQ(GetHandleSize(list), at - reinterpret_cast<const uint8_t*>(*list));
    return names;
}

TEST_F(VI_HandlerTest, StyleNamesListByKind) {
    VI_Handler handler(kDefaultThemeLook);
    const std::vector<std::string> shapes = {"Plain", "Raised", "Sunken"};
    const std::vector<std::string> frames = {"Automatic", "None", "Dotted", "Raised", "Sunken"};
    const std::vector<std::string> buttons = {"Automatic"};
    // Kinds 1 to 3 share one list, kind 8 has its own, and kinds 0 and 4 to 7 offer a single name.
    // The kinds from 9 on that are tried here have no list.
    struct Row {
        int16_t kind;
        const std::vector<std::string>* names; // null: fData untouched
    };
    const Row rows[] = {{0, &buttons}, {1, &shapes},  {2, &shapes},  {3, &shapes},
                        {4, &buttons}, {5, &buttons}, {6, &buttons}, {7, &buttons},
                        {8, &frames},  {9, nullptr},  {15, nullptr}, {21, nullptr}};
    // Its address stands in fData before each call. A kind without names must leave that pointer
    // there rather than clear it.
    int marker = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        VIObj object;
        Describe(&object, row.kind, MakeRect(0, 0, 10, 10));
        // Set beforehand because the call has to clear it for every kind in the table, those
        // without a list included.
        object.fNotDrawn = 1;
        object.fData = &marker;
        handler.GetStyleNames(&object);
        EXPECT_EQ(object.fNotDrawn, 0);
        if (!row.names) {
            EXPECT_EQ(object.fData, &marker);
            continue;
        }
        EXPECT_EQ(ListNames(static_cast<Handle>(object.fData)), *row.names);
    }
    // Built once for the process: the same handles on a second ask.
    VIObj again;
    // Kind 2 must answer with the very handle of list 0. The lists are shared by all who ask, so
    // no caller may dispose of one or change it.
    Describe(&again, 2, MakeRect(0, 0, 10, 10));
    handler.GetStyleNames(&again);
    EXPECT_EQ(again.fData, GetStyleNameList(0));
}

TEST_F(VI_HandlerTest, GridCellsCountRowByRowWithTheRemainingWidthRule) {
    VI_Handler handler(kDefaultThemeLook);
    // 100 wide in 3 columns: 0 + 100/3 = 33, 33 + 67/2 = 66, 66 + 34 = 100; 60 high in 2 rows.
    const Rect grid = MakeRect(10, 0, 70, 100);
    // Cells count from 1, along a row first: with three columns, cell 5 is the second of the
    // second row. Both rows are 60 / 2 = 30 high, so the second starts at 10 + 30 = 40.
    struct Cell {
        int16_t cell;
        Rect rect;
    };
    const Cell cells[] = {{1, MakeRect(10, 0, 40, 33)},   {2, MakeRect(10, 33, 40, 66)},
                          {3, MakeRect(10, 66, 40, 100)}, {4, MakeRect(40, 0, 70, 33)},
                          {5, MakeRect(40, 33, 70, 66)},  {6, MakeRect(40, 66, 70, 100)}};
    for (const Cell& c : cells) {
        Rect r{};
        ASSERT_TRUE(handler.GetGridCellRect(&grid, c.cell, 3, 2, &r)) << c.cell;
        EXPECT_EQ(r.top, c.rect.top) << c.cell;
        EXPECT_EQ(r.left, c.rect.left) << c.cell;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.cell;
        EXPECT_EQ(r.right, c.rect.right) << c.cell;
    }
    Rect r{};
    // Just outside the valid range of 1 to 3 x 2 = 6 on both sides, and a negative number.
    for (int16_t bad : {0, 7, -1})
        EXPECT_FALSE(handler.GetGridCellRect(&grid, bad, 3, 2, &r));

    // Points are given as h, v, the reverse of the top, left order that MakeRect takes.
    struct Hit {
        int16_t h, v;
        int16_t cell;
    };
    const Hit hits[] = {
        {0, 10, 1},
        {32, 39, 1},
        {34, 10, 2},
        {99, 10, 3},
        {1, 41, 4},
        {50, 69, 5},
        {99, 69, 6},
        // A row boundary at the point counts, a column boundary at the point does not.
        {33, 40, 4},
        {34, 40, 5},
        // Outside: the default.
        {100, 20, -5},
        {50, 70, -5},
        {-1, 20, -5},
        {50, 9, -5},
    };
    // The -5 is the answer for a point outside the grid. It is the caller's own value passed
    // straight back, so it can be one that no cell has.
    for (const Hit& hit : hits) {
        Point p;
        p.h = hit.h;
        p.v = hit.v;
        EXPECT_EQ(handler.FindGridCell(&grid, 3, 2, -5, p), hit.cell) << hit.h << "," << hit.v;
    }
}

TEST_F(VI_HandlerTest, MalformedGridSizesAnswerNoCellAndDrawNothing) {
    VI_Handler handler(kDefaultThemeLook);
    const Rect grid = MakeRect(0, 0, 40, 40);
    Point p;
    p.h = 5;
    p.v = 5;
    Rect r{};
    struct Size2 {
        int16_t columns, rows;
    };
    // Zero or negative counts, alone and together. These must be turned away before any division
    // by the number of columns or rows. The 9 is again the caller's default for no cell.
    for (const Size2& s : {Size2{0, 2}, Size2{3, 0}, Size2{-3, 2}, Size2{2, -1}, Size2{0, 0}}) {
        EXPECT_EQ(handler.FindGridCell(&grid, s.columns, s.rows, 9, p), 9);
        EXPECT_FALSE(handler.GetGridCellRect(&grid, 1, s.columns, s.rows, &r));
        handler.DrawPressedGridCell(&grid, 1, s.columns, s.rows, true);
    }
    // Checks the whole grid area: DrawPressedGridCell was called for each bad size and must not
    // have touched a pixel.
    for (int16_t v = 0; v < 40; ++v)
        for (int16_t h = 0; h < 40; ++h)
            ASSERT_EQ(Pixel(h, v), kWhitePixel);
    // Far more cells than pixels: every cell but the last is empty, and it answers at once.
    EXPECT_EQ(handler.FindGridCell(&grid, 32767, 32767, 9, p), 32767);
    // The cell number is valid, so the call succeeds, though 40 / 32767 is 0 and the cell has no
    // width. Success therefore does not promise a rectangle with any area.
    ASSERT_TRUE(handler.GetGridCellRect(&grid, 1, 32767, 2, &r));
    EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(VI_HandlerTest, SeparatorsStraightenAlongTheirLongerSide) {
    VI_Handler handler(kDefaultThemeLook);
    // The longer side survives and the other shrinks to the line's thickness, measured from the
    // top left corner. Styles 0 and 1 leave a line one pixel thick, styles 2 and 5 one of no
    // thickness. A box 40 wide and 10 high in style 0 keeps its width and ends at bottom 11.
    struct Row {
        Rect bounds;
        int16_t style;
        Rect expected;
    };
    const Row rows[] = {
        {MakeRect(10, 10, 20, 50), 0, MakeRect(10, 10, 11, 50)},
        {MakeRect(10, 10, 20, 50), 1, MakeRect(10, 10, 11, 50)},
        {MakeRect(10, 10, 20, 50), 2, MakeRect(10, 10, 10, 50)},
        {MakeRect(10, 10, 60, 20), 1, MakeRect(10, 10, 60, 11)},
        {MakeRect(10, 10, 60, 20), 5, MakeRect(10, 10, 60, 10)},
        {MakeRect(10, 10, 30, 30), 0, MakeRect(10, 10, 30, 11)}, // square: the left edge
    };
    for (const Row& row : rows) {
        VIObj object;
        Describe(&object, kVIKindSeparator, row.bounds);
        object.fStyle = row.style;
        handler.StraightenToLine(&object);
        EXPECT_EQ(object.fBounds.bottom, row.expected.bottom) << row.style;
        EXPECT_EQ(object.fBounds.right, row.expected.right) << row.style;
        EXPECT_EQ(object.fBounds.top, row.expected.top);
        EXPECT_EQ(object.fBounds.left, row.expected.left);
        // The stored width and height have to follow the new bounds, since the descriptor keeps
        // both.
        EXPECT_EQ(object.fWidth, row.expected.right - row.expected.left);
        EXPECT_EQ(object.fHeight, row.expected.bottom - row.expected.top);
    }
}

TEST_F(VI_HandlerTest, ABooleanFieldOfTwoLabelsDrawsTwoRadiosTheSecondMarked) {
    RecordingHandler handler;
    TextFont(3);
    TextSize(12); // advances 8, ascent 12, descent 3: a line of 15
    PText title("Yes;No");
    VIObj object;
    Describe(&object, kVIKindBooleanField, MakeRect(30, 4, 46, 150));
    object.fTitle = title.bytes;
    // With the value 0 the first label's button is off and the second's on; the two items carry
    // opposite values.
    object.fValue = 0;
    object.fFlags = kVIFlagEnabled | kVIFlagFocus;
    handler.DrawBooleanField(&object);
    // The ASSERT is needed because the references below index into the list.
    ASSERT_EQ(handler.calls.size(), 2u);
    const auto& first = handler.calls[0];
    const auto& second = handler.calls[1];
    EXPECT_EQ(first.op, "CheckOrRadio");
    EXPECT_EQ(first.kind, kVIKindRadioButton);
    EXPECT_EQ(first.title, "Yes");
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(first.flags & kVIFlagFocus, 0); // the focus shows on the item whose value is 1
    // The mark box at 30 + 16/2 - 6 = 32, 12 high, grown by (15 - 12 + 1)/2 = 2 both ways; the
    // item 24 + 40 wide from the left edge, the next one 16 + 40 wide after it.
    EXPECT_EQ(first.bounds.top, 30);
    // 32 + 12 + 2 = 46, and at the top 32 - 2 = 30. With this font the item is exactly as high as
    // the field.
    EXPECT_EQ(first.bounds.bottom, 46);
    // From 4 the first item reaches 4 + 24 + 40 = 68, the 24 being the three letters of "Yes" at 8
    // each.
    EXPECT_EQ(first.bounds.left, 4);
    EXPECT_EQ(first.bounds.right, 68);
    EXPECT_EQ(second.kind, kVIKindRadioButton);
    EXPECT_EQ(second.title, "No");
    EXPECT_EQ(second.value, 1);
    EXPECT_NE(second.flags & kVIFlagFocus, 0);
    // The second item starts where the first ends, with no gap, and reaches 68 + 16 + 40 = 124.
    // The items follow their text and do not stretch to the field's right edge at 150.
    EXPECT_EQ(second.bounds.left, 68);
    EXPECT_EQ(second.bounds.right, 124);
    // The descriptor as it was.
    EXPECT_EQ(object.fKind, kVIKindBooleanField);
    EXPECT_EQ(object.fValue, 0);
    EXPECT_EQ(object.fBounds.left, 4);
    EXPECT_EQ(object.fBounds.right, 150);
    EXPECT_EQ(object.fBounds.top, 30);
    EXPECT_EQ(object.fBounds.bottom, 46);
    EXPECT_EQ(object.fFlags, kVIFlagEnabled | kVIFlagFocus);
    // Width and height are put back along with the bounds: 150 - 4 and 46 - 30. Both items changed
    // them on the way.
    EXPECT_EQ(object.fWidth, 146);
    EXPECT_EQ(object.fHeight, 16);
}

// The items point the descriptor's title at labels of the drawing's own; the descriptor gets
// its own title back, never one that dies with the call.
TEST_F(VI_HandlerTest, ABooleanFieldPutsItsTitleBack) {
    RecordingHandler handler;
    // The two titles take different paths, two radio buttons and one check box, and each has to
    // restore the descriptor. One handler serves both, so the calls add up to three.
    for (const char* text : {"Yes;No", "Only"}) {
        PText title(text);
        VIObj object;
        Describe(&object, kVIKindBooleanField, MakeRect(0, 0, 20, 100));
        object.fTitle = title.bytes;
        handler.DrawBooleanField(&object);
        // Compares the pointers, not the text: an equal string at another address would not do.
        EXPECT_EQ(object.fTitle, title.bytes) << text;
        EXPECT_EQ(object.fKind, kVIKindBooleanField);
    }
    // A single label: one check box titled with it.
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[2].kind, kVIKindCheckBox);
    EXPECT_EQ(handler.calls[2].title, "Only");
}

TEST_F(VI_HandlerTest, ATitleOfLengthZeroDrawsNothingAndLeavesTheClip) {
    VI_Handler handler(kDefaultThemeLook);
    const Rect clip = MakeRect(5, 5, 50, 120);
    // Smaller than the port and larger than the title box, so neither a clip reset to the whole
    // port nor one left at the box would pass for the old clip.
    ClipRect(&clip);
    RgnHandle before = NewRgn(), after = NewRgn();
    GetClip(before);
    PText text("Abc");
    VIObj object;
    const Rect box = MakeRect(10, 10, 30, 100);
    // The text pointer skips the length byte of the Pascal string, because the length is passed on
    // its own. Here that length is 0 although there are characters behind the pointer.
    handler.DrawTitle(&object, text.bytes + 1, 0, &box, 0, false, true, nullptr);
    GetClip(after);
    EXPECT_TRUE(EqualRgn(before, after));
    for (int16_t v = 0; v < kHeight; ++v)
        for (int16_t h = 0; h < kWidth; ++h)
            ASSERT_EQ(Pixel(h, v), kWhitePixel);
    // With text the clip comes back too, and nothing lands outside the box.
    handler.DrawTitle(&object, text.bytes + 1, 3, &box, 0, false, true, nullptr);
    GetClip(after);
    EXPECT_TRUE(EqualRgn(before, after));
    // Without this flag a DrawTitle that drew nothing at all would pass the check that all ink is
    // inside the box.
    bool ink = false;
    for (int16_t v = 0; v < kHeight; ++v)
        for (int16_t h = 0; h < kWidth; ++h) {
            const bool inside = h >= box.left && h < box.right && v >= box.top && v < box.bottom;
            if (Pixel(h, v) != kWhitePixel) {
                ink = true;
                ASSERT_TRUE(inside) << h << "," << v;
            }
        }
    EXPECT_TRUE(ink);
    DisposeRgn(before);
    DisposeRgn(after);
}

TEST_F(VI_HandlerTest, DrawByKindDispatchesEveryKindAndNothingElse) {
    // Indexed by the kind number, so the order is fixed by the kind constants. Kinds 5, 6 and 7
    // share one operation.
    const char* const ops[kVIKindCount] = {
        "Background",   "Line",         "Rectangle", "GroupBox",     "PushButton", "CheckOrRadio",
        "CheckOrRadio", "CheckOrRadio", "Frame",     "Oval",         "RoundRect",  "Thermometer",
        "Ruler",        "Dial",         "PopUpMenu", "BevelControl", "ButtonGrid", "Separator",
        "TabControl",   "ComboBox",     "ScrollBar"};
    for (int16_t kind = 0; kind < kVIKindCount; ++kind) {
        // A fresh handler for each kind, so that the first call recorded belongs to this kind.
        RecordingHandler handler;
        VIObj object;
        Describe(&object, kind, MakeRect(0, 0, 10, 10));
        object.fTitle = nullptr;
        handler.DrawObject(&object, kVIModeActive, false, false);
        // At least one call rather than exactly one, since a boolean field may draw two items.
        ASSERT_FALSE(handler.calls.empty()) << kind;
        // The boolean field (7) draws through the check-or-radio operation.
        EXPECT_EQ(handler.calls[0].op, ops[kind]) << kind;
    }
    // The neighbours of the valid range 0 to 20 and one far above it. They must fall through
    // without reaching any operation.
    for (int16_t kind : {-1, 21, 100}) {
        RecordingHandler handler;
        VIObj object;
        Describe(&object, kind, MakeRect(0, 0, 10, 10));
        handler.DrawObject(&object, kVIModeActive, false, false);
        EXPECT_TRUE(handler.calls.empty()) << kind;
    }
}

TEST_F(VI_HandlerTest, TheDrawingSequenceAppliesTheFontAndPutsThePortBack) {
    RecordingHandler handler;
    const RGBColor red = {0xFFFF, 0, 0};
    // The port starts with a colour and a text size that differ from the descriptor's, so that
    // both the change and the way back can be seen.
    RGBForeColor(&red);
    TextSize(9);
    VIObj object;
    Describe(&object, kVIKindBackground, MakeRect(0, 0, 10, 10));
    object.fFontSet = 1;
    object.fFont = 3;
    object.fSize = 14;
    handler.DrawObject(&object, kVIModeActive, false, false);
    ASSERT_EQ(handler.calls.size(), 1u);
    // 14 while the operation ran, and 9 again once the sequence was over, as checked below.
    EXPECT_EQ(handler.calls[0].textSize, 14);
    EXPECT_EQ(handler.calls[0].port, reinterpret_cast<CGrafPtr>(fWorld));
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_TRUE(SameRGB(fore, red));
    EXPECT_EQ(GetPortTextSize(reinterpret_cast<CGrafPtr>(fWorld)), 9);
    // The context opened for the drawing has to be closed by the time DrawObject returns.
    EXPECT_EQ(object.fContext.fBegun, 0);
}

TEST_F(VI_HandlerTest, AForcedOffscreenDrawsAwayAndCopiesBack) {
    RecordingHandler recording;
    VIObj object;
    Describe(&object, kVIKindBackground, MakeRect(10, 10, 20, 30));
    // The last argument forces the offscreen, the one before it asks for the erase. The operation
    // then finds another port current than the test's own.
    recording.DrawObject(&object, kVIModeActive, false, true);
    ASSERT_EQ(recording.calls.size(), 1u);
    EXPECT_NE(recording.calls[0].port, reinterpret_cast<CGrafPtr>(fWorld));
    // The base handler's inverted rectangle reaches the port through the copy.
    VI_Handler handler(kDefaultThemeLook);
    handler.DrawObject(&object, kVIModeActive, false, true);
    // Inverting turns white to black, so the black also shows that the first drawing left this
    // area white. The bounds cover h 10 to 29 and v 10 to 19; right and bottom lie outside.
    EXPECT_EQ(Pixel(10, 10), kBlackPixel);
    EXPECT_EQ(Pixel(29, 19), kBlackPixel);
    EXPECT_EQ(Pixel(30, 19), kWhitePixel);
    EXPECT_EQ(Pixel(9, 10), kWhitePixel);
}

TEST_F(VI_HandlerTest, ErasingFirstPutsTheBackgroundCopyUnderTheObject) {
    RecordingHandler handler; // draws nothing itself
    const Rect bounds = MakeRect(10, 10, 20, 30);
    GWorldPtr copy = nullptr;
    // The copy has its own coordinates starting at 0, 0. Where it belongs in the port is told by
    // fBackgroundBounds, which has the same size of 20 by 10.
    const Rect copyBounds = MakeRect(0, 0, 10, 20);
    ASSERT_EQ(NewGWorld(&copy, 32, &copyBounds, nullptr, nullptr, 0), noErr);
    // The copy must be the current port while it is painted red, and the test's world must be
    // current again before the object is drawn.
    SetGWorld(copy, nullptr);
    const RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&copyBounds);
    SetGWorld(fWorld, nullptr);
    ForeColor(blackColor);
    VIObj object;
    Describe(&object, kVIKindBackground, bounds);
    object.fBackgroundWorld = copy;
    object.fBackgroundBounds = bounds;
    handler.DrawObject(&object, kVIModeActive, true, false);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(29, 19), 0xFF0000u);
    EXPECT_EQ(Pixel(30, 19), kWhitePixel);
    // Without a copy the erase does nothing.
    object.fBackgroundWorld = nullptr;
    // Moved to a part of the port that is still white, so the red from the first drawing cannot be
    // taken for a second erase.
    object.fBounds = MakeRect(40, 40, 50, 50);
    object.fBackgroundBounds = object.fBounds;
    handler.DrawObject(&object, kVIModeActive, true, false);
    EXPECT_EQ(Pixel(45, 45), kWhitePixel);
    // The descriptor only borrows the copy; whoever made it disposes of it, after the last drawing
    // that uses it.
    DisposeGWorld(copy);
}

TEST_F(VI_HandlerTest, BaseAnswersOfTheGeometryAndFlagOperations) {
    VI_Handler handler(kWindows311Look);
    VIObj object;
    Describe(&object, kVIKindPushButton, MakeRect(10, 20, 41, 120));
    // The height of 31 halves to 15, rounded down.
    EXPECT_EQ(handler.GetHalfHeight(&object), 15);
    Rect r{};
    handler.GetContentRect(&object, &r);
    // The content lies 2 inside the bounds at the top, left and bottom, but 18 inside at the
    // right: 120 - 18 = 102. The draw rectangle below keeps the full width.
    EXPECT_EQ(r.top, 12);
    EXPECT_EQ(r.left, 22);
    EXPECT_EQ(r.bottom, 39);
    EXPECT_EQ(r.right, 102);
    handler.GetDrawRect(&object, &r);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(handler.GetBounds(&object).bottom, 41);
    // Starting from 7 shows that the call writes zeros rather than leaving the values alone.
    int16_t h = 7, v = 7;
    handler.GetExtraSize(&object, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    object.fStyle = 4;
    EXPECT_EQ(handler.GetFrameStyle(&object), 4);
    EXPECT_FALSE(handler.HasRollover(&object));
    EXPECT_FALSE(handler.UsesOffscreenWhenPrinting(&object));
    EXPECT_FALSE(handler.UsesOffscreenWhenRecording(&object));
    EXPECT_FALSE(handler.UsesInactiveLook(&object));
    EXPECT_TRUE(handler.SpareHookB());
    EXPECT_FALSE(handler.SpareHookG());
    // A handler with the Windows 3.11 look answers with the framework's Windows 2000 look handler;
    // the number is not carried over unchanged here.
    EXPECT_EQ(handler.GetFrameworkLookHandler(),
              GetPainterLookHandler(FrameworkLook::kWindows2000));
    // Runs one past the kinds at both ends, so that the range test is also checked for numbers
    // that are no kind.
    for (int16_t kind = -1; kind <= 21; ++kind) {
        object.fKind = kind;
        EXPECT_EQ(handler.IsButtonKind(&object), kind >= 4 && kind <= 7) << kind;
    }
    RGBColor rgb = kSentinel;
    EXPECT_FALSE(handler.GetLookColor(-20, &rgb));
    EXPECT_FALSE(handler.SetBevelTitleColor(&object, &r, 0, true, 0, 0));
    EXPECT_TRUE(SameRGB(rgb, kSentinel));
    // The same title counts or not depending on the object type: with the array pop-up type it
    // does, with the combo box type it does not.
    PText bang("!");
    object.fTitle = bang.bytes;
    object.fObjectType = kVITypeArrayPopUp;
    EXPECT_TRUE(handler.IsBangPopUp(&object));
    object.fObjectType = kVITypeComboBox;
    EXPECT_FALSE(handler.IsBangPopUp(&object));
}

TEST_F(VI_HandlerTest, LookColoursForAnObjectTypeTakeTheKindOfTheirOwnTable) {
    // Several types share a kind: 2 and 28 give kind 4, while 21, 24 and 26 give 14. Types 1, 12,
    // 16, 22, 23 and 25 all give kind 8.
    struct Row {
        int16_t type;
        int16_t kind;
    };
    // Types 21 and 25 differ from the descriptor's own table.
    const Row rows[] = {{2, 4},  {28, 4}, {3, 5},   {4, 6}, {21, 14}, {24, 14}, {26, 14},
                        {23, 8}, {25, 8}, {29, 17}, {1, 8}, {22, 8},  {12, 8},  {16, 8}};
    for (const Row& row : rows) {
        RecordingHandler handler;
        // Automatic colours are needed here, because two explicit ones are set directly and would
        // never reach ApplyColors. The final true has to arrive in the descriptor as the forced
        // active state.
        SetLookColorsForType(FormColor::kAutomaticFore, FormColor::kAutomaticBack, row.type,
                             &handler, true);
        ASSERT_EQ(handler.applied.size(), 1u) << row.type;
        EXPECT_EQ(handler.applied[0].kind, row.kind) << row.type;
        EXPECT_EQ(handler.applied[0].type, row.type);
        EXPECT_TRUE(handler.applied[0].forceActive);
        EXPECT_EQ(KindForColorType(row.type), row.kind);
    }
}

TEST_F(VI_HandlerTest, ExplicitColoursAreSetDirectlyOthersThroughTheLook) {
    RecordingHandler handler;
    SetLookColors(MakeFormColor(0x123456), MakeFormColor(0xFF0000), &handler, false);
    // Both colours are plain RGB values, so no descriptor is built and the handler is not asked.
    EXPECT_TRUE(handler.applied.empty());
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(SameRGB(fore, RGBColor{0x1212, 0x3434, 0x5656}));
    EXPECT_TRUE(SameRGB(back, RGBColor{0xFFFF, 0, 0}));
    // A look colour: a kind-0 descriptor through the handler, the colours left set.
    SetLookColors(MakeFormColor(RecordingHandler::kOwnCode), MakeFormColor(0), &handler, false);
    // One look colour is enough to send the pair through the handler. The explicit black
    // background goes along and is set by the same call.
    ASSERT_EQ(handler.applied.size(), 1u);
    EXPECT_EQ(handler.applied[0].kind, kVIKindBackground);
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(SameRGB(fore, RecordingHandler::kOwnColor));
    EXPECT_TRUE(SameRGB(back, RGBColor{0, 0, 0}));
    // The same for an object type with explicit colours.
    SetLookColorsForType(MakeFormColor(0xFFFFFF), MakeFormColor(0x0000FF), 2, &handler, false);
    // Still one from the call before: explicit colours bypass the handler here as well.
    EXPECT_EQ(handler.applied.size(), 1u);
    GetBackColor(&back);
    EXPECT_TRUE(SameRGB(back, RGBColor{0, 0, 0xFFFF}));
}

TEST_F(VI_HandlerTest, ApplyingColoursOnlyLeavesThemSet) {
    VI_Handler handler(kDefaultThemeLook);
    VIObj object;
    Describe(&object, kVIKindFrame, MakeRect(0, 0, 10, 10));
    object.fForeColor = MakeFormColor(0x00FF00);
    object.fBackColor = MakeFormColor(0x0000FF);
    // Unlike DrawObject this does not put the port's colours back, which is its purpose. A caller
    // that needs the old ones must save them first. The context is closed all the same.
    handler.ApplyColorsOnly(&object, kVIModeActive);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(SameRGB(fore, RGBColor{0, 0xFFFF, 0}));
    EXPECT_TRUE(SameRGB(back, RGBColor{0, 0, 0xFFFF}));
    EXPECT_EQ(object.fContext.fBegun, 0);
}

// Titles: 9 right, 11 centred, anything else left; 0 becomes right on a right-to-left system
// when the application supports right-to-left scripts.
TEST_F(VI_HandlerTest, TitlesJustifyByTheirCode) {
    VI_Handler handler(kDefaultThemeLook);
    TextFont(3);
    TextSize(12);
    PText text("Ab"); // 16 wide: two box glyphs of 7 at advances of 8
    const Rect box = MakeRect(10, 20, 30, 120);
    // firstInk is the leftmost column with ink, which is where the text starts. In the box from 20
    // to 120, text 16 wide starts at 20 when left, at 120 - 16 = 104 when right, and at 20 + (100
    // - 16) / 2 = 62 when centred.
    struct Row {
        int16_t justification;
        bool rightToLeft;
        int16_t firstInk;
    };
    const Row rows[] = {{0, false, 20},  {1, false, 20}, {8, false, 20}, {9, false, 104},
                        {11, false, 62}, {0, true, 104}, {11, true, 62}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.justification) + (row.rightToLeft ? " rtl" : ""));
        const Rect all = MakeRect(0, 0, kHeight, kWidth);
        // Clears the title of the row before, whose ink could otherwise be found first.
        EraseRect(&all);
        // The application's flag and the system's direction are switched together, since code 0
        // turns right only when both say so. The explicit codes do not depend on them: 11 stays
        // centred either way.
        gRightToLeftScripts = row.rightToLeft;
        kzplat::SetSystemDirection(row.rightToLeft ? -1 : 0);
        VIObj object;
        handler.DrawTitle(&object, text.bytes + 1, 2, &box, row.justification, false, false,
                          nullptr);
        int16_t first = -1;
        // Goes column by column from the left and ends at the first one with ink; -1 remains if
        // there is none.
        for (int16_t h = 0; h < kWidth && first < 0; ++h)
            for (int16_t v = box.top; v < box.bottom; ++v)
                if (Pixel(h, v) != kWhitePixel) {
                    first = h;
                    break;
                }
        EXPECT_EQ(first, row.firstInk);
    }
    // Both settings are global and would turn the titles of later tests. The loop uses EXPECT, so
    // a failed row still gets here.
    gRightToLeftScripts = 0;
    kzplat::SetSystemDirection(0);
}

// Titles, bounds and values that make no sense draw without a fault: every kind, through the
// base handler, over empty, upside-down and extreme rectangles.
TEST_F(VI_HandlerTest, MalformedDescriptorsDrawEveryKindWithoutAFault) {
    VI_Handler handler(kWindows2000Look);
    // Titles that some kinds read as lists or numbers: a separator with nothing around it, one
    // part more than two, something that is no number, one too large for a double, and a pair
    // beyond 16 bits.
    PText empty(""), semicolon(";"), three("x;y;z"), numbers("NaN;1e400"), huge("99999;-99999");
    // 255 is the longest a Pascal string can be, and here every character is a separator.
    std::string many(255, ';');
    PText full(many.c_str());
    const uint8_t* titles[] = {nullptr,       empty.bytes, semicolon.bytes, three.bytes,
                               numbers.bytes, huge.bytes,  full.bytes};
    // Empty, upside down, the full 16-bit range and a single pixel. In the third the width is
    // 65535, which does not fit the 16 bits of a coordinate.
    const Rect rects[] = {MakeRect(10, 10, 10, 10), MakeRect(30, 30, 10, 10),
                          MakeRect(-32768, -32768, 32767, 32767), MakeRect(0, 0, 1, 1)};
    for (int16_t kind = -1; kind <= 21; ++kind)
        for (const uint8_t* title : titles)
            for (const Rect& r : rects) {
                VIObj object;
                Describe(&object, kind, r);
                object.fTitle = title;
                object.fObjectType = kind == kVIKindComboBox ? kVITypeArrayPopUp : kVITypeNone;
                object.fValue = -7;
                object.fRealValue = 1e308;
                object.fFlags = kVIFlagEnabled | kVIFlagFocus;
                handler.DrawObject(&object, kVIModeActive, false, false);
                // Operations that borrow the title must return it, malformed or not, and the
                // drawing context must be closed after each kind, unknown ones included.
                EXPECT_EQ(object.fTitle, title);
                EXPECT_EQ(object.fContext.fBegun, 0);
            }
}

TEST_F(VI_HandlerTest, TheHandlersTextEngineIsMadeOnceAndGoesAtShutDown) {
    VI_Handler handler(kWindows2000Look);
    // Leaves the handler without an engine. It is made only when EnsureTextEngine asks for it, and
    // asking again keeps the first one.
    handler.SetupAndClearOwned(kWindows2000Look);
    EXPECT_EQ(handler.TextEngine(), nullptr);
    handler.EnsureTextEngine();
    VFrameTextEdit* frame = handler.TextEngine();
    ASSERT_NE(frame, nullptr);
    handler.EnsureTextEngine();
    EXPECT_EQ(handler.TextEngine(), frame);
    // Masked, so the engine may have further options set as long as these are among them.
    EXPECT_EQ(frame->GetOptions() & kHandlerTextEngineOptions, kHandlerTextEngineOptions);

    // The style goes on the port, not on the engine: PrepareTextEngine has to carry it over, which
    // the bold value read back below confirms.
    TextFont(3);
    TextSize(12);
    TextFace(bold);
    const RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);
    VStr<20> text;
    text.FromMacCString("Abc");
    const Rect rect = MakeRect(0, 0, 20, 100);
    handler.PrepareTextEngine(text, &rect);
    EXPECT_EQ(frame->GetOption(kTextEditMultiLine), 0);
    EXPECT_EQ(frame->GetOption(kTextEditWordWrap), 0);
    int16_t boldValue = 0;
    EXPECT_EQ(frame->GetBold(&boldValue, kTextEditScopeAll), 0);
    EXPECT_EQ(boldValue, 1);
    // Negative starting values, so that a measure which writes nothing fails.
    int32_t width = -1, height = -1;
    handler.MeasureTextEngine(&width, &height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // The local frame pointer must not be used after this; only the handler's own pointer is known
    // to be null.
    handler.ShutdownAndRelease();
    EXPECT_EQ(handler.TextEngine(), nullptr);
    // Without a frame the measure is nothing.
    handler.MeasureTextEngine(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

// Packs the high byte of each channel as 0xRRGGBB, the form in which Pixel returns colours.
uint32_t PixelOf(const RGBColor& c) {
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

TEST_F(VI_HandlerTest, APressedGridCellMovesItsInsideAndSwapsItsEdges) {
    VI_Handler handler(kWindows2000Look);
    // 3 x 2 over (0, 0, 60, 90): cell 5 is (30, 30, 60, 60).
    const Rect grid = MakeRect(0, 0, 60, 90);
    // One black pixel inside the cell. It serves as a tracer: where it turns up shows how far the
    // inside has been moved.
    const Rect dot = MakeRect(35, 35, 36, 36);
    PaintRect(&dot);
    const uint32_t shadow = PixelOf(GetStandardColor(StandardColor::kShadowGray));
    const uint32_t dark = 0x404040;
    // Pressing moves the inside one pixel right and down, so the dot goes from 35, 35 to 36, 36.
    // The left and top edges become the shadow colour with a darker line inside them, and the
    // right and bottom edges turn white.
    EXPECT_EQ(handler.DrawPressedGridCell(&grid, 5, 3, 2, true), noErr);
    EXPECT_EQ(Pixel(36, 36), kBlackPixel);
    EXPECT_EQ(Pixel(35, 35), kWhitePixel);
    EXPECT_EQ(Pixel(30, 45), shadow); // left
    EXPECT_EQ(Pixel(45, 30), shadow); // top
    EXPECT_EQ(Pixel(59, 45), kWhitePixel);
    EXPECT_EQ(Pixel(45, 59), kWhitePixel);
    EXPECT_EQ(Pixel(31, 45), dark);
    EXPECT_EQ(Pixel(45, 31), dark);
    // The pixel just left of the cell belongs to cell 4 and has to stay as it was.
    EXPECT_EQ(Pixel(29, 45), kWhitePixel);
    // The reverse of the pressed drawing: the dot returns and the edges trade colours, shadow now
    // at the right and bottom.
    handler.DrawPressedGridCell(&grid, 5, 3, 2, false);
    EXPECT_EQ(Pixel(35, 35), kBlackPixel);
    EXPECT_EQ(Pixel(30, 45), kWhitePixel);
    EXPECT_EQ(Pixel(59, 45), shadow);
    EXPECT_EQ(Pixel(45, 59), shadow);
    // A cell that does not exist draws nothing and does not answer success.
    EXPECT_EQ(handler.DrawPressedGridCell(&grid, 7, 3, 2, true), paramErr);
    // The edge left by the release of cell 5 is still there, so the refused call changed nothing.
    EXPECT_EQ(Pixel(59, 45), shadow);
    // Releasing moves the object's inside back by one.
    VIObj object;
    Describe(&object, kVIKindButtonGrid, grid);
    handler.DrawPressedGridCell(&grid, 5, 3, 2, true);
    // The release only makes sense on a pressed cell, so the moved dot is confirmed first.
    ASSERT_EQ(Pixel(36, 36), kBlackPixel);
    handler.ReleaseGridCell(&object);
    EXPECT_EQ(Pixel(35, 35), kBlackPixel);
    EXPECT_EQ(Pixel(36, 36), kWhitePixel);
}

TEST_F(VI_HandlerTest, AComboBoxTitledBangOnlyGreysAndAFocusedPopUpShowsTheSelection) {
    VI_Handler handler(kWindows2000Look);
    PText bang("!");
    VIObj object;
    Describe(&object, kVIKindComboBox, MakeRect(10, 10, 30, 90));
    object.fObjectType = kVITypeArrayPopUp;
    object.fTitle = bang.bytes;
    handler.DrawObject(&object, kVIModeActive, false, false);
    for (int16_t v = 0; v < kHeight; ++v)
        for (int16_t h = 0; h < kWidth; ++h)
            ASSERT_EQ(Pixel(h, v), kWhitePixel);
    // The same descriptor, now forced active, is what brings out the grey; without it nothing was
    // drawn.
    object.fForceActive = 1;
    handler.DrawObject(&object, kVIModeActive, false, false);
    // The area is 20 by 80, or 1600 pixels. One in four gives 400 black and 1200 white, so three
    // times the black must equal the white exactly.
    int black = 0, white = 0;
    for (int16_t v = 10; v < 30; ++v)
        for (int16_t h = 10; h < 90; ++h)
            (Pixel(h, v) == kBlackPixel ? black : white)++;
    EXPECT_GT(black, 0); // the light grey pattern, one pixel in four
    EXPECT_EQ(black * 3, white);
    EXPECT_EQ(Pixel(9, 10), kWhitePixel);

    // Enabled, focused, type 26: the text area in the selection colour (code 30, navy).
    PText title("Ab");
    VIObj popUp;
    Describe(&popUp, kVIKindComboBox, MakeRect(40, 10, 60, 110));
    popUp.fObjectType = kVITypeArrayPopUp;
    popUp.fTitle = title.bytes;
    popUp.fFlags = kVIFlagEnabled | kVIFlagFocus;
    handler.DrawObject(&popUp, kVIModeActive, false, false);
    EXPECT_EQ(Pixel(80, 50), 0x000080u);
    // Disabled: the face colour.
    popUp.fFlags = 0;
    // Clearing the flags drops the focus along with the enabled state.
    handler.DrawObject(&popUp, kVIModeActive, false, false);
    EXPECT_EQ(Pixel(80, 50), 0xC0C0C0u);
}

// Drawing's look interface through the looks.
class DrawingLooksTest : public HandlerTest {
protected:
    class Looks final : public VI_DrawingLooks {};
    // Answers with whatever handler the test has put in, so fHandler has to be set before a
    // drawing asks for the current form's look.
    class CurrentForm final : public ILooksCurrentForm {
    public:
        bool GetCurrentFormLook(VI_Handler** handler) override {
            *handler = fHandler;
            return true;
        }
        VI_Handler* fHandler = nullptr;
    };
    // The manager exists before the looks are installed, so nothing can ask the looks while there
    // is no manager.
    void SetUp() override {
        HandlerTest::SetUp();
        gLookManager = new VI_Manager;
        SetDrawingLooks(&fLooks);
    }
    // Undoes the setup in reverse. The global pointers to the fixture's looks and to a test's form
    // are cleared before the manager goes and before the fixture's members are destroyed.
    void TearDown() override {
        SetDrawingLooks(nullptr);
        SetLooksCurrentForm(nullptr);
        delete gLookManager;
        gLookManager = nullptr;
        HandlerTest::TearDown();
    }
    Looks fLooks;
};

TEST_F(DrawingLooksTest, ALookBackgroundIsTheHandlersKindZero) {
    RecordingHandler handler;
    const Rect rect = MakeRect(5, 6, 25, 46);
    DrawingLooks().DrawLookBackgroundInRect(&rect, &handler, nullptr);
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].op, "Background");
    EXPECT_EQ(handler.calls[0].bounds.right, 46);
    // Without a handler the default look (the theme) draws it: the window's theme background
    // over the rectangle.
    DrawingLooks().DrawLookBackgroundInRect(&rect, nullptr, nullptr);
    // The top left pixel of the rectangle; the next line takes the last one inside at the bottom
    // right, and 46 is already outside.
    EXPECT_NE(Pixel(6, 5), kWhitePixel);
    EXPECT_EQ(Pixel(45, 24), Pixel(6, 5));
    EXPECT_EQ(Pixel(46, 24), kWhitePixel);
}

// The range record lives on the drawing's stack: the descriptor must not keep it.
TEST_F(DrawingLooksTest, AThermometerDrawsAtTheValueAndKeepsNoRangeOfTheDrawing) {
    const Rect rect = MakeRect(10, 10, 26, 110);
    VIObj object;
    // Fills in the descriptor for the rectangle: kind, flags, automatic colours, and the size 110
    // - 10 = 100 by 26 - 10 = 16. The value comes later, with DrawThermometer.
    DrawingLooks().PrepareThermometerDescriptor(&rect, &object);
    EXPECT_EQ(object.fKind, kVIKindThermometer);
    EXPECT_EQ(object.fFlags & (kVIFlagEnabled | kVIFlagRealValue),
              kVIFlagEnabled | kVIFlagRealValue);
    EXPECT_EQ(object.fForeColor, FormColor::kAutomaticFore);
    EXPECT_EQ(object.fBackColor, FormColor::kAutomaticBack);
    EXPECT_EQ(object.fWidth, 100);
    EXPECT_EQ(object.fHeight, 16);
    PText title("0;100;1;%");
    // Empties the log so that the count below covers this one drawing.
    kzplat::ClearThemeCalls();
    DrawingLooks().DrawThermometer(&object, 0, 100, 1, 40, 0, title.bytes);
    EXPECT_EQ(object.fRealValue, 40);
    EXPECT_EQ(object.fReserved, 100);
    // Cleared on the way out, so a descriptor used again later cannot reach the finished drawing's
    // record.
    EXPECT_EQ(object.fRangeRecord, nullptr);
    // The current look (the default theme) drew it as one progress track at the value.
    const auto tracks = kzplat::ThemeCallsNamed("DrawThemeTrack");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_NE(tracks[0].args.find(" min 0 max 100 value 40 "), std::string::npos) << tracks[0].args;
}

// Asking for the emboss colours changes nothing of the port.
TEST_F(DrawingLooksTest, EmbossColoursComeFromTheCurrentFormsLookAndLeaveThePort) {
    RGBColor face = kSentinel, shadow = kSentinel;
    // Without a current form the two standard greys are the answer, and no handler is involved.
    DrawingLooks().GetEmbossColors(&face, &shadow); // no current form
    EXPECT_TRUE(SameRGB(face, GetStandardColor(StandardColor::kFaceGray)));
    EXPECT_TRUE(SameRGB(shadow, GetStandardColor(StandardColor::kShadowGray)));

    CurrentForm form;
    RecordingHandler handler;
    form.fHandler = &handler;
    SetLooksCurrentForm(&form);
    // Two colours unlike any grey, so it shows both when an answer was read from the port and when
    // the port was not put back.
    const RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF};
    RGBForeColor(&red);
    RGBBackColor(&blue);
    DrawingLooks().GetEmbossColors(&face, &shadow);
    ASSERT_EQ(handler.applied.size(), 1u);
    // Code -3 leaves the foreground as it was; the automatic back is the look's code 17.
    EXPECT_TRUE(SameRGB(shadow, red));
    // This is the background of the handler's own look number, Windows 2000, and not of the
    // current default look.
    EXPECT_TRUE(SameRGB(face, Framework(kWindows2000Look, 17)));
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // The handler did set colours in the port to find the answers, as the recorded call shows, so
    // both must have been restored afterwards.
    EXPECT_TRUE(SameRGB(fore, red));
    EXPECT_TRUE(SameRGB(back, blue));
}

} // namespace
