/*
 * Draws a scroll bar through the look handler and turns mouse tracking on it into scroll messages.
 * Value, maximum and page size arrive through the setters; RecomputeThumb derives thumb length and
 * travel from them, and drawing and dragging both read that result, so a change of size, look,
 * maximum or page must pass through it. MouseDown runs the tracking loop, hands each pass to
 * TrackThumb or TrackStep, and both end in SendScroll. SendScroll only sends the distance: fValue
 * changes when SetValue is called, and the next pass measures from there.
 */
#include "ui/VScrollBar.h"

#include <kzmac/Appearance.h>

#include <algorithm>
#include <climits>

#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"
#include "ui/VScrolledView.h"

namespace {

// Means that no drag position has been handled yet. TrackThumb clamps its positions to the track,
// so none of them can equal it.
constexpr int32_t kNoPosition = INT32_MIN;

// std::clamp is undefined when the upper bound is below the lower, which happens on a bar shorter
// than its arrows. Raising the upper bound makes such a range answer low.
int32_t Clamp32(int64_t value, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::clamp(value, low, std::max(low, high)));
}

int16_t PartOfTheme(ControlPartCode part) {
    switch (part) {
    case kControlUpButtonPart:
        return kBarUpArrow;
    case kControlDownButtonPart:
        return kBarDownArrow;
    case kControlPageUpPart:
        return kBarPageUp;
    case kControlPageDownPart:
        return kBarPageDown;
    case kControlIndicatorPart:
        return kBarThumb;
    default:
        return kBarNoPart;
    }
}

// A failed query counts as not proportional.
bool ThemeThumbIsProportional() {
    ThemeScrollBarThumbStyle style = kThemeScrollBarThumbNormal;
    return GetThemeScrollBarThumbStyle(&style) == noErr &&
           style == kThemeScrollBarThumbProportional;
}

} // namespace

VScrollBar::VScrollBar(VView* parent, bool horizontal, bool small)
    : VFrame(parent, nullptr), fHorizontal(horizontal ? 1 : 0), fSmall(small ? 1 : 0) {
    if (VLookHandler* handler = GetLookHandler())
        fTrackColor = PackedColorValue(handler->GetColor(kLookColorBarTrack));
    // Placed far off at negative coordinates until it is given a position. Of the two sizes that
    // follow, SetSize keeps only the one along the bar.
    SetPosition(-1000, -1000, false);
    SetSize(100, 100, false);
}

VScrollBar::~VScrollBar() = default;

// Without a look handler the widths and the least thumb length fall back to the classic width and
// every other metric to 0, which means arrows apart, a thumb of constant length and a bar drawn
// part by part.
int32_t VScrollBar::Metric(int32_t code) const {
    if (VLookHandler* handler = GetLookHandler()) return handler->GetMetric(code);
    switch (code) {
    case kLookMetricScrollBarLayoutWidth:
    case kLookMetricSmallScrollBarWidth:
    case kLookMetricThumbLength:
        return kClassicScrollBarWidth;
    default:
        return 0;
    }
}

int32_t VScrollBar::GetThickness() const {
    return std::max(
        0, Metric(fSmall ? kLookMetricSmallScrollBarWidth : kLookMetricScrollBarLayoutWidth));
}

// The size given across the bar is ignored, since the look decides the thickness. That is why
// SetLook can pass the current size back in to pick up a new look's thickness, thumb and arrow
// placement.
void VScrollBar::SetSize(int32_t width, int32_t height, bool redraw) {
    const int32_t t = GetThickness();
    VFrame::SetSize(fHorizontal ? std::max(0, width) : t, fHorizontal ? t : std::max(0, height),
                    false);
    RecomputeThumb();
    Invalidate(redraw ? kInvalMark : kInvalNothing);
}

void VScrollBar::SetLook(int16_t look) {
    VFrame::SetLook(look);
    SetSize(fWidth, fHeight, false);
}

void VScrollBar::RecomputeThumb() {
    const int32_t t = GetThickness();
    // The track overlaps the arrow at each end by one pixel, hence the + 2. With length 200 and
    // thickness 15 it is 200 - 30 + 2 = 172.
    const int64_t track = int64_t{Length()} - 2 * int64_t{t} + 2;
    const int32_t minimum = Metric(kLookMetricThumbLength);
    const int64_t whole = int64_t{fPageSize} + fMaximum;
    int64_t length = minimum;
    // The thumb takes the share of the track that the page has of page plus maximum: track 172,
    // page 100, maximum 300 give 172 * 100 / 400 = 43, leaving a travel of 129. A page of 0 keeps
    // the least length, and whole > 0 guards the division. On a short bar the travel can be zero
    // or negative.
    if (Metric(kLookMetricProportionalThumb) == 1 && fPageSize != 0 && whole > 0)
        length = std::max<int64_t>(
            minimum, static_cast<int64_t>(static_cast<double>(track) * fPageSize / whole));
    fThumbLength = Clamp32(length, INT32_MIN, INT32_MAX);
    fThumbTravel = Clamp32(track - length, INT32_MIN, INT32_MAX);
    fArrowsTogether = Metric(kLookMetricArrowsTogether) != 0 ? 1 : 0;
}

// Length 200 and thickness 15 give 14 to 186 with an arrow at each end, and 0 to 172 with both
// arrows at the far end: 172 pixels either way, matching RecomputeThumb.
void VScrollBar::GetTrackSpan(int32_t& start, int32_t& end) const {
    const int64_t t = GetThickness(), length = Length();
    start = fArrowsTogether ? 0 : Clamp32(t - 1, 0, length);
    end = Clamp32(fArrowsTogether ? length - 2 * t + 2 : length - t + 1, start, length);
}

void VScrollBar::GetThumbSpan(int32_t& start, int32_t& end) const {
    const int64_t t = GetThickness(), length = Length();
    int64_t s = 0, e = 0;
    // A bar that cannot scroll has no thumb, so the span covers the whole room between the arrows,
    // and GetPartRect draws it as plain track.
    if (!fScrollable || fSuppressed) {
        s = fArrowsTogether ? 0 : t;
        e = fArrowsTogether ? length - 2 * t : length - t;
    } else {
        // With nothing to scroll the thumb stays at the track's start.
        int64_t position = 0;
        // SetMaximum can leave fValue above the new maximum, so the value is clamped here. With
        // travel 129, value 150 of 300 gives position 64 and, at thickness 15, a thumb from 78 to
        // 121. At value 300 it ends at 186, exactly the track's end.
        if (fMaximum > 0)
            position = static_cast<int64_t>(static_cast<double>(fThumbTravel) *
                                            std::clamp(fValue, 0, fMaximum) / fMaximum);
        s = fArrowsTogether ? position : t + position - 1;
        e = s + fThumbLength;
    }
    start = Clamp32(s, 0, length);
    end = Clamp32(e, start, length);
}

VRect VScrollBar::AlongBar(int32_t start, int32_t end) const {
    const int32_t span = std::max(0, end - start);
    return fHorizontal ? VRect(start, 0, span, fHeight) : VRect(0, start, fWidth, span);
}

// Answers false for an unknown part and leaves rect and kind untouched, so DrawPart draws nothing.
bool VScrollBar::GetPartRect(int16_t part, VRect& rect, int32_t& kind) {
    const int32_t t = GetThickness(), length = Length();
    const bool live = fScrollable && !fSuppressed;
    int32_t trackStart = 0, trackEnd = 0, thumbStart = 0, thumbEnd = 0;
    GetTrackSpan(trackStart, trackEnd);
    GetThumbSpan(thumbStart, thumbEnd);
    switch (part) {
    case kBarUpArrow:
        kind = fHorizontal ? kWidgetBarLeftArrow : kWidgetBarUpArrow;
        rect = fArrowsTogether ? AlongBar(length - 2 * t + 1, length - t + 1) : AlongBar(0, t);
        return true;
    case kBarDownArrow:
        kind = fHorizontal ? kWidgetBarRightArrow : kWidgetBarDownArrow;
        rect = AlongBar(length - t, length);
        return true;
    case kBarPageUp:
    case kBarPageDown:
    case kBarThumb:
        kind = fHorizontal ? kWidgetBarTrackH : kWidgetBarTrackV;
        if (!live)
            rect = AlongBar(thumbStart, thumbEnd); // the whole track
        else if (part == kBarPageUp)
            rect = AlongBar(trackStart, thumbStart);
        else if (part == kBarPageDown)
            rect = AlongBar(thumbEnd, trackEnd);
        else {
            kind = fHorizontal ? kWidgetBarThumbH : kWidgetBarThumbV;
            rect = AlongBar(thumbStart, thumbEnd);
        }
        return true;
    case kBarTrack:
    case kBarWhole:
        kind = part == kBarTrack ? kWidgetBarBackground : kWidgetWholeScrollBar;
        rect = VRect(0, 0, fWidth, fHeight);
        return true;
    default:
        return false;
    }
}

int32_t VScrollBar::GetPartState(int16_t part) const {
    if (!fScrollable || fSuppressed) return kWidgetDisabled;
    // The whole bar counts as pressed when any of its parts is. In an inactive window nothing
    // shows as pressed.
    const bool pressed = part == kBarWhole ? fPressedPart != kBarNoPart : part == fPressedPart;
    return pressed && fWindowActive ? kWidgetPressed : kWidgetNormal;
}

void VScrollBar::DrawPart(VPainter& painter, int16_t part) {
    VRect rect;
    int32_t kind = 0;
    if (!GetPartRect(part, rect, kind)) return;
    // The bar drawn as a single widget has no rectangles for its parts, so the look gets the
    // numbers and the pressed part instead.
    LookScrollBarInfo info{0, fMaximum, fValue, fPageSize, fPressedPart};
    DrawLookWidget(painter, kind, GetPartState(part), &rect, part == kBarWhole ? &info : nullptr);
}

void VScrollBar::DrawBackground(VPainter& painter) {
    if (Metric(kLookMetricWholeScrollBar) != 0) {
        DrawPart(painter, kBarWhole);
        return;
    }
    // On a bar that cannot scroll the paging parts would get the same rectangle as the thumb part,
    // which already paints the whole track.
    if (fScrollable && !fSuppressed) {
        DrawPart(painter, kBarPageUp);
        DrawPart(painter, kBarPageDown);
    }
    for (int16_t part : {kBarThumb, kBarUpArrow, kBarDownArrow, kBarTrack})
        DrawPart(painter, part);
}

// The system theme decides the part, not GetPartRect. The arrows are tested first because that
// call also yields the track rectangle needed by the track test.
int16_t VScrollBar::HitTestPart(int32_t h, int32_t v) {
    if (h < 0 || h > fWidth || v < 0 || v > fHeight) return kBarNoPart;
    const Rect bar{0, 0, ClampToQDCoord(fHeight), ClampToQDCoord(fWidth)};
    const Point point{ClampToQDCoord(v), ClampToQDCoord(h)};
    Rect track{};
    ControlPartCode part = kControlNoPart;
    if (HitTestThemeScrollBarArrows(&bar, kThemeTrackActive, kThemeTrackNothingPressed,
                                    fWidth > fHeight, point, &track, &part))
        return PartOfTheme(part);
    ThemeTrackDrawInfo info{};
    info.kind = kThemeMediumScrollBar;
    info.bounds = track;
    info.min = 0;
    info.max = fMaximum;
    info.value = fValue;
    info.attributes = static_cast<ThemeTrackAttributes>(
        (fWidth >= fHeight ? kThemeTrackHorizontal : 0) | kThemeTrackShowThumb);
    info.enableState = kThemeTrackActive;
    // A view size of 0 asks the theme for a thumb that is not proportional.
    info.trackInfo.scrollbar.viewsize = ThemeThumbIsProportional() ? fPageSize : 0;
    info.trackInfo.scrollbar.pressState = kThemeTrackNothingPressed;
    if (HitTestThemeTrack(&info, point, &part)) return PartOfTheme(part);
    return kBarNoPart;
}

void VScrollBar::DrawNow() {
    if (auto* owner = dynamic_cast<IScrollBarOwner*>(fParent))
        owner->DrawChildNow(this);
    else
        Invalidate(kInvalDrawNow);
}

// The scrolled view's own step replaces the default, and it is told the direction, so its steps
// may differ each way. Steps back are negative: with no view and a page of 100, paging up answers
// -100.
int32_t VScrollBar::StepOf(int16_t part) {
    const bool back = part == kBarUpArrow || part == kBarPageUp;
    const bool line = part == kBarUpArrow || part == kBarDownArrow;
    auto* owner = dynamic_cast<IScrollBarOwner*>(fParent);
    VScrolledView* view = owner ? owner->GetScrolledView() : nullptr;
    int32_t step = line ? kScrollLineStep : fPageSize;
    if (view) {
        if (fHorizontal)
            step = line ? view->GetHorizontalLineStep(back) : view->GetHorizontalPageStep(back);
        else
            step = line ? view->GetVerticalLineStep(back) : view->GetVerticalPageStep(back);
    }
    return back ? -step : step;
}

void VScrollBar::SendScroll(int32_t delta) {
    // Works in 64 bits so value plus delta cannot overflow. At value 250 of 300 a step of 100 is
    // cut to 50.
    const int64_t to = std::clamp<int64_t>(int64_t{fValue} + delta, 0, fMaximum);
    const int32_t limited = static_cast<int32_t>(to - fValue);
    // Nothing when the value is at the end the step goes to.
    if (limited == 0) return;
    SendMessage(this, fHorizontal ? kMsgScrollHorizontal : kMsgScrollVertical,
                MessageParam(limited));
}

void VScrollBar::TrackThumb(int32_t clickAt, int32_t startValue, int32_t& lastAt) {
    int32_t h = 0, v = 0;
    GetLocalMouse(h, v);
    const int64_t at = fHorizontal ? h : v;
    const int64_t across = fHorizontal ? v : h;
    const int64_t thickness = fHorizontal ? fHeight : fWidth;
    // Too far to the side of the bar the pass is skipped: the value stays where it is, and the
    // drag resumes when the mouse comes back within reach.
    if (across < -kThumbDragReach || across > thickness + kThumbDragReach) return;
    const int64_t t = GetThickness(), length = Length();
    const int64_t low = fArrowsTogether ? 0 : t - 1;
    const int64_t high = fArrowsTogether ? length - 2 * t + 1 : length - t + 1;
    const int32_t x = Clamp32(at, low, high);
    if (x == lastAt) return;
    // No room to travel: the drag moves nothing.
    if (fThumbTravel <= 0) return;
    // Measured from the click, not from the last pass, so rounding does not add up. With maximum
    // 300 and travel 129, a mouse 43 pixels past the click asks for startValue + 100, and delta is
    // what fValue still lacks.
    const int64_t moved =
        static_cast<int64_t>(static_cast<double>(fMaximum) * (int64_t{x} - clickAt) / fThumbTravel);
    const int64_t delta = int64_t{startValue} - fValue + moved;
    const int64_t direction = int64_t{x} - (lastAt == kNoPosition ? clickAt : lastAt);
    // A step against the mouse's own direction is dropped, so the content never jumps back while
    // the drag goes forward. lastAt is not updated, so the next pass tries again.
    if ((direction > 0 && delta < 0) || (direction < 0 && delta > 0)) return;
    lastAt = x;
    fPressedPart = kBarThumb;
    SendScroll(Clamp32(delta, INT32_MIN, INT32_MAX));
}

void VScrollBar::TrackStep(int16_t part, int32_t at, int32_t across) {
    const int32_t h = fHorizontal ? at : across, v = fHorizontal ? across : at;
    int16_t under = HitTestPart(h, v);
    if (fArrowsTogether && under == kBarThumb) {
        const int64_t t = GetThickness(), length = Length();
        // The thumb that paging brought under the mouse does not end the paging.
        if (part == kBarPageUp && at < t + fThumbLength) under = kBarPageUp;
        if (part == kBarPageDown && at > length - (2 * t + fThumbLength)) under = kBarPageDown;
    }
    // Off the pressed part the highlight goes and scrolling pauses, but the loop in MouseDown
    // keeps running, so returning to the part presses it again.
    if (under != part) {
        if (fPressedPart != kBarNoPart) {
            fPressedPart = kBarNoPart;
            DrawNow();
        }
        return;
    }
    if (fPressedPart != part) {
        fPressedPart = part;
        DrawNow();
    }
    SendScroll(StepOf(part));
}

bool VScrollBar::MouseDown(VClic& click) {
    if (fSuppressed || !fScrollable) return true;
    // Too short for both arrows and the thumb: the click is consumed without any scrolling.
    if (Length() < 2 * int64_t{GetThickness()} + fThumbLength) return true;
    const int16_t part = HitTestPart(click.GetX(), click.GetY());
    if (part == kBarNoPart) return true;
    const int32_t clickAt = fHorizontal ? click.GetX() : click.GetY();
    const int32_t startValue = fValue;
    const uint32_t clickTick = GetSystemTicks();
    int32_t lastAt = kNoPosition;
    if (part == kBarThumb) {
        fPressedPart = kBarThumb;
        DrawNow();
        fPressedPart = kBarNoPart;
    }
    // Begin and end must stay paired. All early returns come before this message, and leaving the
    // loop by break still reaches the end message.
    SendMessage(this, kMsgScrollBurstBegins, nullptr);
    for (int32_t pass = 1; IsMouseStillDown(true); ++pass) {
        if (part == kBarThumb) {
            TrackThumb(clickAt, startValue, lastAt);
            continue;
        }
        // The auto-repeat delay, once, before the second step.
        bool down = true;
        // The first pass steps at once and later ones without this wait. A release during the
        // delay ends the loop before a second step.
        while (pass == 2 && down && GetSystemTicks() - clickTick < kBarRepeatDelay)
            down = IsMouseStillDown(true);
        if (!down) break;
        int32_t h = 0, v = 0;
        GetLocalMouse(h, v);
        TrackStep(part, fHorizontal ? h : v, fHorizontal ? v : h);
    }
    SendMessage(this, kMsgScrollBurstEnds, nullptr);
    fPressedPart = kBarNoPart;
    Invalidate(kInvalDrawNow);
    return true;
}

void VScrollBar::WindowActivated(bool active) {
    fWindowActive = active ? 1 : 0;
    if (!fSuppressed) Invalidate(kInvalMark);
}

void VScrollBar::SetScrollable(bool scrollable, int16_t mode) {
    if ((fScrollable != 0) == scrollable) return;
    fScrollable = scrollable ? 1 : 0;
    Invalidate(mode);
}

// Clamps to the current maximum, so when both grow, set the maximum first: with maximum 100, a
// value of 250 would be stored as 100.
void VScrollBar::SetValue(int32_t value, int16_t mode) {
    fValue = std::clamp(value, 0, fMaximum);
    Invalidate(mode);
}

void VScrollBar::SetMaximum(int32_t maximum, int16_t mode) {
    maximum = std::max(0, maximum);
    if (maximum == fMaximum) return;
    fMaximum = maximum;
    RecomputeThumb();
    Invalidate(mode);
}

void VScrollBar::SetPageSize(int32_t page, int16_t mode) {
    if (page == fPageSize) return;
    fPageSize = page;
    RecomputeThumb();
    Invalidate(mode);
}

void VScrollBar::SetSuppressed(bool suppressed) {
    fSuppressed = suppressed ? 1 : 0;
    Invalidate(kInvalMark);
}
