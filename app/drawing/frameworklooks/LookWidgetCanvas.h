// What the classic Mac and Windows looks draw their widgets with: the painter seen through the
// look's own colour codes and fonts, the edges and bevels both looks build from, and the widget
// kinds they draw alike. Above the painter, like every look's widget drawing.
//
// A widget rectangle is (x, y, w, h). Top-left edges run from (x, y+h-1) up to (x, y) and on to
// (x+w-1, y); bottom-right edges from (x, y+h-1) right to (x+w-1, y+h-1) and up to (x+w-1, y);
// the inner rectangle is (x+1, y+1, w-3, h-3).
#pragma once

#include <cstdint>

#include "drawing/frameworklooks/VLookHandler.h"

class VIcon;
class VPainter;
class VString;

// Which of the two looks draws, where their drawing of a shared kind differs.
enum class ClassicLookFamily { kMac, kWindows };

// Coordinates and sizes are taken within this bound, so that no sum of edges overflows.
constexpr int32_t kLookBoxLimit = 1 << 29;

struct LookBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    // The widget rectangle, each value brought within the limit.
    static LookBox Of(int32_t left, int32_t top, int32_t width, int32_t height);
    LookBox Inner() const { return {x + 1, y + 1, w - 3, h - 3}; }
    LookBox Moved(int32_t dx, int32_t dy) const { return {x + dx, y + dy, w, h}; }
};

// Pattern code of the 50 % grey fills.
constexpr int16_t kLookPatternHalf = 3;

class LookWidgetCanvas {
public:
    LookWidgetCanvas(VPainter& painter, VLookHandler& look, ClassicLookFamily family);

    // Solid patterns, line width 1 and the copy mode, as every widget starts.
    void Begin();

    ClassicLookFamily Family() const { return fFamily; }
    VPainter& Painter() const { return fPainter; }
    bool IsWindows() const { return fFamily == ClassicLookFamily::kWindows; }

    void Fill(int32_t code, const LookBox& box);
    // The 50 % pattern in the fore code over the back code; the fill pattern is solid after.
    void FillHalf(int32_t backCode, int32_t foreCode, const LookBox& box);
    void Frame(int32_t code, const LookBox& box);
    void FillAndFrame(int32_t fillCode, int32_t lineCode, const LookBox& box);
    void Line(int32_t code, int32_t ha, int32_t va, int32_t hb, int32_t vb);
    // From (h, v) by (dha, dva), then on by (dhb, dvb).
    void BentLine(int32_t code, int32_t h, int32_t v, int32_t dha, int32_t dva, int32_t dhb,
                  int32_t dvb);
    void TopLeft(int32_t code, const LookBox& box);
    void BottomRight(int32_t code, const LookBox& box);
    // Fill code 17; bottom-right edges in 10; inner top-left in 20; inner bottom-right in 21.
    void RaisedBevel(const LookBox& box);
    // The painter's font from the look's font kind ("Geneva" 9 plain when it has none).
    void Font(int32_t kind);
    // The text in the code's colour in the box, left-aligned or centred, vertically centred.
    void Text(const VString& text, int32_t code, bool centred, const LookBox& box);
    // The icon at (h, v), dimmed or not; an icon without images draws nothing.
    void Icon(VIcon* icon, int32_t h, int32_t v, bool dimmed);

    // The kinds both looks draw by the same rules (with the differences the family makes);
    // false for a kind they draw each their own way.
    bool DrawShared(int32_t kind, int32_t state, const LookBox& box, const VString* text);
    // Header buttons, header cells and grid header cells (kinds 9, 10, 44); label text (11).
    void HeaderCell(int32_t kind, int32_t state, const LookBox& box, const VString* text);
    void HeaderText(int32_t state, const LookBox& box, const VString* text);
    // Arrow buttons (kinds 26 to 30): pressed or raised, then the kind's icon by the state.
    void ArrowButton(int32_t state, const LookBox& box, VIcon* icon);

private:
    void MenuItem(int32_t kind, int32_t state, const LookBox& box, const VString* text);
    void SunkenField(int32_t state, const LookBox& box, const VString* text);
    void ListItem(int32_t state, const LookBox& box, const VString* text);
    void TitlePanel(int32_t state, const LookBox& box, const VString* text);
    void EtchedLine(const LookBox& box);
    void SplitLine(const LookBox& box);
    // The header bevel by state; answers the rectangle the text goes in.
    LookBox HeaderBevel(int32_t kind, int32_t state, const LookBox& box);

    VPainter& fPainter;
    VLookHandler& fLook;
    ClassicLookFamily fFamily;
};

// Whether there is a text to draw: not null and not empty.
bool HasLookText(const VString* text);
