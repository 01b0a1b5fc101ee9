// The scroll bar: a look-drawn bar that tracks the mouse on its arrows, page areas and thumb
// and asks its parent to scroll (-989 horizontal, -988 vertical, between -972 and -971). The
// bar's value changes only when the scroller applies the scroll.
//
// Geometry along the bar (length = width for a horizontal bar, height for a vertical one;
// t = thickness, the look's metric 5 small or 2 normal):
//   track       = length - 2t + 2 pixels: from t - 1 to length - t + 1, or from 0 to
//                 length - 2t + 2 with both arrows at the far end (look metric 4)
//   thumbLength = max(metric 3, track * page / (page + maximum)) with a proportional thumb
//                 (metric 0) and a page, else metric 3
//   thumbTravel = track - thumbLength
//   thumb start = thumbTravel * value / maximum (+ t - 1 with the arrows apart); at the
//                 track's start while the maximum is 0 or less
//
// Rules:
//  - 0 <= value <= maximum, and maximum >= 0.
//  - A thumb drag moves nothing while thumbTravel <= 0.
//  - Every bad number (a negative size, a page beyond the range, a bar shorter than its arrows)
//    gives a thumb inside the bar's own rectangle or none; nothing divides by zero.
#pragma once

#include <cstdint>

#include "ui/VFrame.h"

class VScrolledView;

// Parts of a bar.
enum ScrollBarPart : int16_t {
    kBarNoPart = 0,
    kBarUpArrow = 1,
    kBarDownArrow = 2,
    kBarPageUp = 3,
    kBarPageDown = 4,
    kBarThumb = 5,
    kBarTrack = 6,
    kBarWhole = 7,
};
// Look widget kinds of the parts: horizontal and vertical.
enum : int32_t {
    kWidgetBarTrackH = 19,
    kWidgetBarTrackV = 20,
    kWidgetBarThumbH = 21,
    kWidgetBarThumbV = 22,
    kWidgetBarBackground = 23,
    kWidgetBarLeftArrow = 26,
    kWidgetBarRightArrow = 27,
    kWidgetBarUpArrow = 28,
    kWidgetBarDownArrow = 29,
    kWidgetWholeScrollBar = 36,
};
// The look colour of the track, and a thumb drag's reach across the bar.
constexpr int32_t kLookColorBarTrack = 17;
constexpr int32_t kThumbDragReach = 32;
// Ticks an arrow or page area is held before it repeats.
constexpr uint32_t kBarRepeatDelay = 10;

// What a bar asks of the view that holds it (the view scroller).
class IScrollBarOwner {
public:
    // Draws the child at once, inside a scrolling burst through its painter.
    virtual void DrawChildNow(VFrame* child) = 0;
    virtual VScrolledView* GetScrolledView() = 0;

protected:
    ~IScrollBarOwner() = default;
};

class VScrollBar : public VFrame {
public:
    // At (-1000, -1000), 100 long, value, maximum and page 0, not scrollable.
    VScrollBar(VView* parent, bool horizontal, bool small);
    ~VScrollBar() override;

    // The thickness comes from the look, whatever is asked across the bar.
    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void DrawBackground(VPainter& painter) override;
    bool MouseDown(VClic& click) override;
    void WindowActivated(bool active) override;
    void SetLook(int16_t look) override;

    virtual void SetScrollable(bool scrollable, int16_t mode);

    void SetValue(int32_t value, int16_t mode);
    void SetMaximum(int32_t maximum, int16_t mode);
    void SetPageSize(int32_t page, int16_t mode);
    void SetSuppressed(bool suppressed);
    // The part under the point (local coordinates), as the theme lays the bar out.
    int16_t HitTestPart(int32_t h, int32_t v);
    void DrawPart(VPainter& painter, int16_t part);
    // The widget state a part is drawn in: pressed, disabled or normal.
    int32_t GetPartState(int16_t part) const;
    // The part's widget kind and rectangle as drawn; false for a part that has none.
    bool GetPartRect(int16_t part, VRect& rect, int32_t& kind);

    int32_t GetValue() const { return fValue; }
    int32_t GetMaximum() const { return fMaximum; }
    int32_t GetPageSize() const { return fPageSize; }
    int32_t GetThumbLength() const { return fThumbLength; }
    int32_t GetThumbTravel() const { return fThumbTravel; }
    int16_t GetPressedPart() const { return fPressedPart; }
    bool IsHorizontal() const { return fHorizontal != 0; }
    bool IsScrollable() const { return fScrollable != 0; }
    bool IsSuppressed() const { return fSuppressed != 0; }
    bool AreArrowsTogether() const { return fArrowsTogether != 0; }
    bool IsSmall() const { return fSmall != 0; }
    bool IsBarWindowActive() const { return fWindowActive != 0; }
    int32_t GetTrackColor() const { return fTrackColor; }
    int32_t GetThickness() const;
    // The thumb's start and end along the bar.
    void GetThumbSpan(int32_t& start, int32_t& end) const;

private:
    int32_t Metric(int32_t code) const;
    int32_t Length() const { return fHorizontal ? fWidth : fHeight; }
    void RecomputeThumb();
    // The track's start and end along the bar.
    void GetTrackSpan(int32_t& start, int32_t& end) const;
    VRect AlongBar(int32_t start, int32_t end) const;
    void DrawNow();
    void TrackThumb(int32_t clickAt, int32_t startValue, int32_t& lastAt);
    void TrackStep(int16_t part, int32_t at, int32_t across);
    void SendScroll(int32_t delta);
    int32_t StepOf(int16_t part);

    int32_t fMaximum = 0;
    int32_t fValue = 0;
    int32_t fPageSize = 0;
    int32_t fThumbLength = 0;
    int32_t fThumbTravel = 0;
    int16_t fPressedPart = kBarNoPart;
    uint8_t fHorizontal = 0;
    uint8_t fWindowActive = 1;
    uint8_t fScrollable = 0;
    uint8_t fSuppressed = 0;
    uint8_t fArrowsTogether = 0;
    uint8_t fSmall = 0;
    int32_t fTrackColor = 0;
};
