/*
 * Converts between the frame's local coordinates and the scrolled content: points of events gain
 * the scroll offset before the base view handles them, and drawing loses it again. Scroll keys
 * move nothing here; they become messages to the parent. The Compute methods limit a requested
 * delta without applying it, and ShiftScrollPosition applies one as given. The setters may ask the
 * parent for a new layout, and the bar state methods pull the position back into range after a
 * size change. UpdateOrigins has to follow a change of position, or the window origins stay those
 * of the old one.
 */
#include "ui/VScrolledView.h"

#include <algorithm>
#include <climits>

#include "ui/VClic.h"
#include "ui/VKeySwitch.h"

namespace {

// Framework key codes of the scroll keys.
enum : int16_t {
    kKeyHome = 138,
    kKeyEnd = 139,
    kKeyPageUp = 140,
    kKeyPageDown = 141,
    kKeyLeftArrow = 142,
    kKeyRightArrow = 143,
    kKeyUpArrow = 144,
    kKeyDownArrow = 145,
};

// A high bound below the low one is raised to it, because std::clamp needs low <= high:
// Clamp32(50, 0, -100) gives 0.
int32_t Clamp32(int64_t value, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::clamp(value, low, std::max(low, high)));
}

// The scroll delta of one axis; see ComputeHorizontalScroll.
template <typename Constrain>
int32_t ComputeScroll(int32_t delta, int32_t position, int32_t content, int32_t view,
                      Constrain constrain) {
    if (delta == 0) return 0;
    const int64_t room = int64_t{content} - view;
    int64_t d = delta;
    // Cuts the request to what is left: content 500 and view 200 give a room of 300, so at
    // position 290 a delta of 20 becomes 10. Content smaller than the view makes the room
    // negative; at position 0 the next test then brings the delta back to 0.
    if (d > 0 && position + d > room) d = room - position;
    if (d < 0 && position + d < 0) d = -int64_t{position};
    const int64_t g = constrain(Clamp32(d, INT32_MIN, INT32_MAX), position);
    if (g == 0 || (g < 0 && position <= 0) || (g > 0 && position >= room)) return 0;
    // The constraint may answer more than it was given, so the target is limited once more: 10
    // snapped to 16 at position 290 still ends at 300, a delta of 10.
    return static_cast<int32_t>(std::min(room, std::max<int64_t>(0, position + g)) - position);
}

} // namespace

VPoint VScrolledView::InContent(const VPoint& local) const {
    return VPoint(Clamp32(int64_t{local.GetX()} + fScrollH, INT32_MIN, INT32_MAX),
                  Clamp32(int64_t{local.GetY()} + fScrollV, INT32_MIN, INT32_MAX));
}

VScrolledView::VScrolledView(VView* parent) : VView(parent) {}

VScrolledView::~VScrolledView() = default;

void VScrolledView::UpdateOrigins() {
    UpdateWindowOrigin(fParent && fParent->ScrollsChildren());
}

void VScrolledView::AskLayout(intptr_t param) {
    if (fParent) fParent->SendMessage(this, kMsgLayOutAgain, MessageParam(param));
}

// The base call comes first because a following direction takes its content size from the new
// fWidth or fHeight. Passing -1 keeps its follow flag set; if neither direction follows, the sizes
// passed are the present ones and no layout is asked for.
void VScrolledView::SetSize(int32_t width, int32_t height, bool redraw) {
    VView::SetSize(width, height, redraw);
    SetContentSize(fWidthFollowsView ? -1 : fContentWidth, fHeightFollowsView ? -1 : fContentHeight,
                   true, 0);
}

void VScrolledView::Invalidate(int16_t mode) {
    if (mode == kInvalThroughParent) {
        InvalidateChild(this);
        return;
    }
    // The qualified call bypasses this class's InvalidateRect, which expects content coordinates.
    // In a view 200 high scrolled down by 50, that one would cover only the top 150 pixels.
    VFrame::InvalidateRect(0, 0, fWidth, fHeight, mode);
}

void VScrolledView::InvalidateRect(int32_t h, int32_t v, int32_t width, int32_t height,
                                   int16_t mode) {
    if (mode == kInvalNothing || !fParent) return;
    // From content to window coordinates: with the origin at 100 and a scroll of 30, content point
    // 50 lies at 120. The intersection then drops what is scrolled out of the view.
    VRect rect(static_cast<int32_t>(int64_t{fOriginH} + h - fScrollH),
               static_cast<int32_t>(int64_t{fOriginV} + v - fScrollV), width, height);
    rect.Intersect(VRect(fOriginH, fOriginV, fWidth, fHeight));
    if (rect.GetWidth() <= 0 || rect.GetHeight() <= 0) return;
    WindowRef window = GetWindowRef();
    if (!window) return;
    if (mode == kInvalThroughParent) {
        fParent->ParentRequest(kRequestInvalidateRect, &rect);
    } else if (mode == kInvalDrawNow) {
        VRegion clip;
        GetClipRegion(clip);
        clip.IntersectRect(rect);
        if (clip.IsEmpty()) return;
        // Back from content to frame coordinates for Draw.
        if (!DrawClippedNow(clip, true, true, fScrollH, fScrollV)) mode = kInvalMark;
    }
    // The last argument is true only when DrawClippedNow succeeded; after a failure the mode has
    // become kInvalMark.
    UpdateWindowRect(window, &rect, mode == kInvalDrawNow);
}

// The click keeps the added offset on return, as it does in StillDown.
void VScrolledView::TrackMouse(VClic& click, bool entered) {
    click.SetPosBy(fScrollH, fScrollV);
    VView::TrackMouse(click, entered);
}

VFrame* VScrolledView::HitTest(const VPoint& local) {
    if (!IsVisible()) return nullptr;
    VFrame* found = VView::HitTest(InContent(local));
    // An answer of this view itself is not used, as the base search saw the content point.
    // Scrolled down by 300, a view 200 high gets local 50 as 350, beyond its height though the
    // mouse is inside it.
    if (found && found != this) return found;
    // The view itself holds the point where its rectangle does, wherever it is scrolled to.
    return ContainsLocalPoint(local) ? this : nullptr;
}

VFrame* VScrolledView::FindDropTarget(VDragger* drag, const VPoint& local) {
    return VView::FindDropTarget(drag, InContent(local));
}

// The second argument is ignored: the base search runs with false whatever the caller asked for.
VFrame* VScrolledView::FindTarget(const VPoint& local, bool) {
    return VView::FindTarget(InContent(local), false);
}

void VScrolledView::Draw(VPainter& painter) {
    if (!IsVisible() || !painter.IsFrameVisible(this)) return;
    const int32_t look = fLook == kLookInherit ? painter.GetLook() : fLook;
    painter.PushClip(false);
    // The clip is set before the scroll offset is pushed, so it stays on the view's visible
    // rectangle instead of moving with the content.
    painter.ClipToFrame(this, nullptr, true);
    painter.SetLook(look);
    painter.PushOffset(-fScrollH, -fScrollV);
    DrawBackground(painter);
    for (int32_t i = 1; i <= CountChildren(); ++i) {
        VFrame* child = GetChild(i);
        if (!child || !child->IsVisible()) continue;
        int32_t h = 0, v = 0;
        child->GetPosition(h, v);
        // Child positions are content coordinates and add to the offset already pushed: a child at
        // 400 in a view scrolled by 300 draws at 100.
        painter.PushOffset(h, v);
        // Set again for each child, so that a look left in the painter by the one before does not
        // carry over.
        painter.SetLook(look);
        child->Draw(painter);
        painter.PopOffset();
    }
    painter.PopOffset();
    painter.SetLook(look);
    painter.PopClip();
}

bool VScrolledView::HandleClick(VClic& click) {
    click.SetPosBy(fScrollH, fScrollV);
    const bool taken = VView::HandleClick(click);
    // A refused click goes back to local coordinates, so the caller can offer it elsewhere; a
    // taken one stays in content coordinates.
    if (!taken) click.SetPosBy(-fScrollH, -fScrollV);
    return taken;
}

void VScrolledView::HandleWheel(VClic& click) {
    // The wheel may scroll the view: the click goes back by the offset it was moved by.
    const int32_t h = fScrollH, v = fScrollV;
    click.SetPosBy(h, v);
    VView::HandleWheel(click);
    click.SetPosBy(-h, -v);
}

VFrame* VScrolledView::Clone(VView* newParent, bool flag) {
    auto* clone = new VScrolledView(newParent);
    if (clone) clone->CopyFrom(newParent, *this, flag);
    return clone;
}

void VScrolledView::CopyFrom(VView* newParent, const VFrame& source, bool flag) {
    VView::CopyFrom(newParent, source, flag);
    // A source of another class yields null here, and then only the base part is copied. The
    // fields are assigned directly, so no layout is requested.
    const auto* view = dynamic_cast<const VScrolledView*>(&source);
    if (!view || view == this) return;
    fScrollH = view->fScrollH;
    fScrollV = view->fScrollV;
    fContentWidth = view->fContentWidth;
    fContentHeight = view->fContentHeight;
    fWidthFollowsView = view->fWidthFollowsView;
    fHeightFollowsView = view->fHeightFollowsView;
}

void VScrolledView::StillDown(VClic& click) {
    click.SetPosBy(fScrollH, fScrollV);
    VView::StillDown(click);
}

VPainter* VScrolledView::GetPainter() {
    VPainter* painter = VView::GetPainter();
    if (painter) painter->PushOffset(-fScrollH, -fScrollV);
    return painter;
}

void VScrolledView::Scroll(int32_t dh, int32_t dv, VRegion& update) {
    VView::Scroll(dh, dv, update);
    // Moves the region from local to content coordinates: a left edge at 10 with a horizontal
    // scroll of 300 becomes 310.
    update.SetPosTo(update.GetLeft() + fScrollH, update.GetTop() + fScrollV);
}

void VScrolledView::GetLocalMouse(int32_t& h, int32_t& v) {
    VView::GetLocalMouse(h, v);
    h += fScrollH;
    v += fScrollV;
}

// A scrolled view placed directly in this one reads this answer in its UpdateOrigins.
bool VScrolledView::ScrollsChildren() const {
    return true;
}

void VScrolledView::GetScrollPosition(int32_t* h, int32_t* v) const {
    if (h) *h = fScrollH;
    if (v) *v = fScrollV;
}

// True means that a message was sent, not that anything moved. Without a parent even the scroll
// keys answer false.
bool VScrolledView::HandleScrollKey(VKeySwitch& key) {
    if (!fParent) return false;
    int32_t message = kMsgScrollVertical;
    int64_t param = 0;
    switch (key.GetKeyCode()) {
    case kKeyHome:
        // Home and End ask for the whole content height, more than may be left to scroll.
        // ComputeVerticalScroll cuts it: with content 500, view 200 and position 120, Home gives
        // -120 and End 180.
        param = -int64_t{fContentHeight};
        break;
    case kKeyEnd:
        param = fContentHeight;
        break;
    case kKeyPageUp:
        param = -int64_t{GetVerticalPageStep(true)};
        break;
    case kKeyPageDown:
        param = GetVerticalPageStep(false);
        break;
    case kKeyLeftArrow:
        message = kMsgScrollHorizontal;
        param = -int64_t{GetHorizontalLineStep(true)};
        break;
    case kKeyRightArrow:
        message = kMsgScrollHorizontal;
        param = GetHorizontalLineStep(false);
        break;
    case kKeyUpArrow:
        param = -int64_t{GetVerticalLineStep(true)};
        break;
    case kKeyDownArrow:
        param = GetVerticalLineStep(false);
        break;
    default:
        return false;
    }
    fParent->SendMessage(this, message, MessageParam(static_cast<intptr_t>(param)));
    return true;
}

int32_t VScrolledView::GetVerticalLineStep(bool) {
    return kScrollLineStep;
}

int32_t VScrolledView::GetHorizontalLineStep(bool) {
    return kScrollLineStep;
}

int32_t VScrolledView::GetHorizontalPageStep(bool) {
    return fWidth - kScrollPageMargin;
}

int32_t VScrolledView::GetVerticalPageStep(bool) {
    // Successive pages overlap by the margin: a view 200 high moves by 190.
    return fHeight - kScrollPageMargin;
}

void VScrolledView::SetScrollH(int32_t h, bool notify, intptr_t param) {
    SetScrollPosition(h, fScrollV, notify, param);
}

void VScrolledView::SetScrollV(int32_t v, bool notify, intptr_t param) {
    SetScrollPosition(fScrollH, v, notify, param);
}

// The upper limit is the content size, looser than the one in ComputeScroll: with content 500 and
// view 200, 450 is accepted here and GetVerticalBarState later lowers it to 300. An unchanged
// position returns without touching the origins or asking for a layout.
void VScrolledView::SetScrollPosition(int32_t h, int32_t v, bool notify, intptr_t param) {
    h = Clamp32(h, 0, fContentWidth);
    v = Clamp32(v, 0, fContentHeight);
    if (h == fScrollH && v == fScrollV) return;
    fScrollH = h;
    fScrollV = v;
    UpdateOrigins();
    if (notify) AskLayout(param);
}

// Only the flag changes here; the content width catches up in GetHorizontalBarState or the next
// SetContentSize.
void VScrolledView::SetWidthFollowsView(bool follows) {
    if ((fWidthFollowsView != 0) == follows) return;
    fWidthFollowsView = follows ? 1 : 0;
    AskLayout(1);
}

void VScrolledView::SetHeightFollowsView(bool follows) {
    if ((fHeightFollowsView != 0) == follows) return;
    fHeightFollowsView = follows ? 1 : 0;
    AskLayout(1);
}

void VScrolledView::SetContentHeight(int32_t height, bool notify, intptr_t param) {
    // The other direction goes as -1 while it follows, because SetContentSize with notify derives
    // both flags from its arguments; the present width would clear the flag.
    SetContentSize(fWidthFollowsView ? -1 : fContentWidth, height, notify, param);
}

void VScrolledView::SetContentWidth(int32_t width, bool notify, intptr_t param) {
    SetContentSize(width, fHeightFollowsView ? -1 : fContentHeight, notify, param);
}

void VScrolledView::SetContentSize(int32_t width, int32_t height, bool notify, intptr_t param) {
    if (width == fContentWidth && height == fContentHeight) return;
    if (notify) {
        // Without notify the flags stay as they are, and a direction that follows ignores the size
        // passed: 800 asked for in a view 200 wide still gives 200.
        fWidthFollowsView = width == -1 ? 1 : 0;
        fHeightFollowsView = height == -1 ? 1 : 0;
    }
    // A size below 0 has no meaning but "as the view".
    if (fWidthFollowsView || width < 0) width = fWidth;
    if (fHeightFollowsView || height < 0) height = fHeight;
    // Checked again because -1 may have resolved to the size already held, which needs no new
    // layout.
    if (width == fContentWidth && height == fContentHeight) return;
    fContentWidth = width;
    fContentHeight = height;
    if (notify) AskLayout(param);
}

int32_t VScrolledView::ConstrainVerticalDelta(int32_t delta, int32_t) {
    return delta;
}

int32_t VScrolledView::ConstrainHorizontalDelta(int32_t delta, int32_t) {
    return delta;
}

void VScrolledView::ScrollContentDrawn(VPainter&, int32_t dh, int32_t dv) {
    if (dh == 0 && dv == 0) return;
    ShiftScrollPosition(dh, dv);
}

// Applies no content limits, so the deltas should come from the Compute methods; the 64-bit sum
// only prevents overflow.
void VScrolledView::ShiftScrollPosition(int32_t dh, int32_t dv) {
    fScrollH = Clamp32(int64_t{fScrollH} + dh, INT32_MIN, INT32_MAX);
    fScrollV = Clamp32(int64_t{fScrollV} + dv, INT32_MIN, INT32_MAX);
    UpdateOrigins();
}

// Leaves the window origins as they were, so the caller must see to them. Setting the same
// position through SetScrollPosition does not help, as it returns early.
void VScrolledView::OffsetScrollPosition(int32_t dh, int32_t dv) {
    fScrollH = Clamp32(int64_t{fScrollH} + dh, INT32_MIN, INT32_MAX);
    fScrollV = Clamp32(int64_t{fScrollV} + dv, INT32_MIN, INT32_MAX);
}

// More than a getter: it may change the content width and the scroll position. With content 500,
// view 200 and scroll 350 it answers value 300, maximum 300 and page 200, and the position becomes
// 300.
void VScrolledView::GetHorizontalBarState(int32_t& value, int32_t& maximum, int32_t& page) {
    if (fWidthFollowsView) {
        fContentWidth = fWidth;
        value = 0;
    } else {
        value = Clamp32(fScrollH, 0, int64_t{fContentWidth} - fWidth);
    }
    // Has to follow the content width update, since SetScrollPosition limits the value by it;
    // notify is false, so reading the state asks for no layout.
    SetScrollH(value, false, 0);
    maximum = Clamp32(int64_t{fContentWidth} - fWidth, 0, INT32_MAX);
    page = fWidth;
}

void VScrolledView::GetVerticalBarState(int32_t& value, int32_t& maximum, int32_t& page) {
    if (fHeightFollowsView) {
        fContentHeight = fHeight;
        value = 0;
    } else {
        value = Clamp32(fScrollV, 0, int64_t{fContentHeight} - fHeight);
    }
    SetScrollV(value, false, 0);
    maximum = Clamp32(int64_t{fContentHeight} - fHeight, 0, INT32_MAX);
    page = fHeight;
}

int32_t VScrolledView::ComputeHorizontalScroll(int32_t dh) {
    return ComputeScroll(dh, fScrollH, fContentWidth, fWidth,
                         [this](int32_t d, int32_t p) { return ConstrainHorizontalDelta(d, p); });
}

int32_t VScrolledView::ComputeVerticalScroll(int32_t dv) {
    return ComputeScroll(dv, fScrollV, fContentHeight, fHeight,
                         [this](int32_t d, int32_t p) { return ConstrainVerticalDelta(d, p); });
}
