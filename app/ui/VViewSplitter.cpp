/*
 * Hosts one scrolled view with optional accessories, corner pieces, boxes, bars and split areas
 * around it, and can divide itself into two panes that are splitters in their own right. While
 * unsplit, the splitter holds the view and the pieces itself, and a layout measures them once and
 * places them from those measures. Split moves the children into a first pane and clones that pane
 * for the second; Unsplit takes the kept pane's children back. Children are owned through the
 * parent's list, and RemoveChild clears the matching field whenever one leaves, so fields are
 * saved before a move and set after it. Presses on split areas and bars arrive as messages, run a
 * drag and end in Split, MoveSplit or Unsplit. Layout and focus messages climb to the outermost
 * splitter through fOwnerSplitter and then go down through the panes.
 */
#include "ui/VViewSplitter.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "drawing/frameworklooks/VLookHandler.h"
#include "drawing/painters/ScreenPainters.h"
#include "ui/VClic.h"
#include "ui/VCursor.h"
#include "ui/VScrolledView.h"
#include "ui/VSplitDragger.h"

namespace {

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647. Layout sums are formed in 64
// bits and pass through here before they become frame coordinates.
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Puts a piece out of the layout without destroying it: it stays a child and keeps its visible and
// enabled states, so a later layout can place it again. Null is accepted, as empty places are
// common.
void Park(VFrame* frame) {
    if (!frame) return;
    frame->SetPosition(kParkedAt, kParkedAt, false);
    frame->SetSize(0, 0, false);
}

// Callers hand in their own fields and do not clear them afterwards: the pointer is passed by
// value, and the field becomes null through RemoveChild while the frame is deleted. A frame that
// is not in the list of children must therefore be deleted and cleared by hand.
void Destroy(VFrame* frame) {
    if (!frame) return;
    frame->PrepareToDie();
    delete frame; // leaves its parent's list, which forgets it
}

// The children of a view, taken before they move.
std::vector<VFrame*> ChildrenOf(const VView* view) {
    // A snapshot is needed because SetParent takes a child out of the list being walked; stepping
    // through the live list would skip the neighbours of moved children. Child indexes run from 1
    // to the count.
    std::vector<VFrame*> children;
    for (int32_t i = 1; i <= view->CountChildren(); ++i)
        if (VFrame* child = view->GetChild(i)) children.push_back(child);
    return children;
}

// The view itself counts as inside, so a focus resting on a pane is found as well as one on a
// descendant. A null on either side answers false.
bool Inside(VView* view, VFrame* frame) {
    return view && frame && (frame == view || view->IsAncestorOf(frame, false));
}

} // namespace

// ---- VSplitArea and VSplitBar ----

VSplitArea::VSplitArea(VView* parent, uint8_t orientation)
    : VFrame(parent, nullptr), fOrientation(orientation ? 1 : 0) {
    // The two split cursors have consecutive ids, so orientation 0 picks the one for columns and
    // orientation 1 the next.
    fCursorId = kCursorIdSplitColumns + fOrientation;
    // Stays out of sight until a layout finds a bar and enough room for it.
    Park(this);
}

void VSplitArea::DrawBackground(VPainter& painter) {
    const VRect all(0, 0, fWidth, fHeight);
    DrawLookWidget(painter, fOrientation ? kWidgetSplitAreaVertical : kWidgetSplitAreaHorizontal,
                   kWidgetNormal, &all, nullptr);
}

bool VSplitArea::MouseDown(VClic& click) {
    // The area passes itself as sender, since the splitter reads the orientation and position from
    // it. The click stays in the area's coordinates here; DragSplitArea converts it.
    SendMessage(this, kMsgSplitAreaPressed, &click);
    return true;
}

// The orientation matches fSplitHorizontal: 1 for panes one above the other, 0 for panes side by
// side.
VSplitBar::VSplitBar(VView* parent, bool horizontal)
    : VFrame(parent, nullptr), fOrientation(horizontal ? 1 : 0) {
    fCursorId = kCursorIdSplitColumns + fOrientation;
    Park(this);
}

void VSplitBar::DrawBackground(VPainter& painter) {
    // One pixel is held back from the widgets for the black line drawn below.
    const VRect rect =
        fOrientation ? VRect(0, 0, fWidth - 1, fHeight) : VRect(0, 0, fWidth, fHeight - 1);
    DrawLookWidget(painter, kWidgetSplitFill, kWidgetNormal, &rect, nullptr);
    DrawLookWidget(painter, kWidgetSplitEdge, kWidgetNormal, &rect, nullptr);
    painter.SetLineColorFromLook(kLookColorBlack);
    painter.SetLineWidth(1);
    // The pixel the widgets leave along the far side.
    if (fOrientation)
        painter.DrawLine(fWidth - 1, 0, fWidth - 1, fHeight - 1);
    else
        painter.DrawLine(0, fHeight - 1, fWidth - 1, fHeight - 1);
}

bool VSplitBar::MouseDown(VClic& click) {
    // A multiple click removes the split, a single one starts a drag. Both can end in Unsplit,
    // which deletes this bar, so nothing after the message may touch a member.
    if (click.IsMultiClick())
        SendMessage(this, kMsgRemoveSplit, nullptr);
    else
        SendMessage(this, kMsgSplitBarPressed, &click);
    return true;
}

// ---- VViewSplitter ----

VViewSplitter::VViewSplitter(VView* parent, bool verticalBar, bool horizontalBar,
                             bool verticalSplitArea, bool horizontalSplitArea)
    : VViewScroller(parent, verticalBar, horizontalBar, false) {
    // The base constructor has to make the bars first, because a split area is built just for a
    // bar that exists. With no scrolled view yet, the layouts asked for here return without
    // placing anything.
    SetVerticalSplitArea(verticalSplitArea, true);
    SetHorizontalSplitArea(horizontalSplitArea, true);
}

VViewSplitter::~VViewSplitter() = default;

// Runs for deletions and for moves to another parent. The child may already be partly destroyed,
// so its pointer is compared here and nothing is called on it.
void VViewSplitter::RemoveChild(VFrame* child) {
    if (child) {
        for (VFrame*& held : fPlaces)
            if (held == child) held = nullptr;
        if (child == fFirstPane) fFirstPane = nullptr;
        if (child == fSecondPane) fSecondPane = nullptr;
        if (child == fSplitBar) fSplitBar = nullptr;
        if (child == fHorizontalSplitArea) fHorizontalSplitArea = nullptr;
        if (child == fVerticalSplitArea) fVerticalSplitArea = nullptr;
    }
    VViewScroller::RemoveChild(child);
}

VFrame* VViewSplitter::Clone(VView* newParent, bool flag) {
    auto* clone = new VViewSplitter(newParent, fVerticalBar != nullptr, fHorizontalBar != nullptr,
                                    fWantsVerticalSplitArea != 0, fWantsHorizontalSplitArea != 0);
    if (clone) clone->CopyFrom(newParent, *this, flag);
    return clone;
}

// Copies the wishes and modes alone and builds nothing: the target's bars and split areas have to
// be brought in line by the caller. The wishes for bars are left out because MakePanes and Unsplit
// derive them from the bars they hand over.
void VViewSplitter::CopySettingsTo(VViewSplitter* other) const {
    other->fSmallBars = fSmallBars;
    other->fMinPaneWidth = fMinPaneWidth;
    other->fMinPaneHeight = fMinPaneHeight;
    other->fWantsHorizontalSplitArea = fWantsHorizontalSplitArea;
    other->fWantsVerticalSplitArea = fWantsVerticalSplitArea;
    other->fTopLeftMode = fTopLeftMode;
    other->fTopRightMode = fTopRightMode;
    other->fBottomLeftMode = fBottomLeftMode;
    other->fBottomRightMode = fBottomRightMode;
}

void VViewSplitter::CopyFrom(VView* newParent, const VFrame& source, bool flag) {
    // The frame's own state only: the pieces are cloned into their places below, the bars and
    // split areas were made by the clone's constructor.
    VFrame::CopyFrom(newParent, source, flag);
    const auto* splitter = dynamic_cast<const VViewSplitter*>(&source);
    // Copying a splitter onto itself would make SetPlace destroy the very pieces being cloned.
    if (!splitter || splitter == this) return;
    for (int16_t p = 0; p < kPlaceCount; ++p) {
        VFrame* piece = splitter->fPlaces[p];
        if (!piece) continue;
        // Relayout stays off while the pieces go in one by one, so no layout runs over a
        // half-filled splitter.
        if (VFrame* copy = piece->Clone(this, flag)) SetPlace(static_cast<Place>(p), copy, false);
    }
    if (splitter->fScrolledView) {
        VFrame* copy = splitter->fScrolledView->Clone(this, flag);
        // A copy of another type cannot serve as the scrolled view and is destroyed rather than
        // left as a stray child. When Clone yields null, the cast gives null too and Destroy
        // ignores it.
        if (auto* view = dynamic_cast<VScrolledView*>(copy))
            SetScrolledView(view, false);
        else
            Destroy(copy);
    }
    splitter->CopySettingsTo(this);
}

// Whether the splitter touches the window's grow corner depends on where it lies, and the
// measuring step of an unsplit layout asks for that again.
void VViewSplitter::UpdateWindowOrigin(bool parentScrolls) {
    VView::UpdateWindowOrigin(parentScrolls);
    Layout(true);
}

// ---- Scroll bars and split areas ----

void VViewSplitter::SetHorizontalBar(bool show, bool relayout) {
    // Kept so that a failed attempt leaves the wish as it was before the call.
    const uint8_t wanted = fWantsHorizontalBar;
    // A split splitter has no bars of its own. The request goes to both panes and is recorded here
    // as well.
    if (IsSplit()) {
        if (fFirstPane) fFirstPane->SetHorizontalBar(show, relayout);
        if (fSecondPane) fSecondPane->SetHorizontalBar(show, relayout);
    } else if (show && !fHorizontalBar) {
        // The bar comes with its split area or not at all.
        VViewScroller::SetHorizontalBar(true, false);
        // The base call comes first because the split area checks for the bar. The area's wish
        // survives hiding the bar, so showing the bar again brings the area back.
        if (fHorizontalBar) SetHorizontalSplitArea(fWantsHorizontalSplitArea != 0, false);
        if (!fHorizontalBar || (fWantsHorizontalSplitArea && !fHorizontalSplitArea)) {
            // Destroying the bar also empties fHorizontalBar through RemoveChild, so the splitter
            // is back in its state without a bar.
            Destroy(fHorizontalBar);
            fWantsHorizontalBar = wanted;
            return;
        }
    } else if (!show && fHorizontalBar) {
        VViewScroller::SetHorizontalBar(false, false);
        // An area without its bar would have no strip to lie in; its wish flag is left alone.
        Destroy(fHorizontalSplitArea);
    }
    fWantsHorizontalBar = show ? 1 : 0;
    if (relayout) Layout(true);
}

// Follows the same steps as the horizontal bar: both panes when split, otherwise bar and area
// together, with the old wish restored if either cannot be made.
void VViewSplitter::SetVerticalBar(bool show, bool relayout) {
    const uint8_t wanted = fWantsVerticalBar;
    if (IsSplit()) {
        if (fFirstPane) fFirstPane->SetVerticalBar(show, relayout);
        if (fSecondPane) fSecondPane->SetVerticalBar(show, relayout);
    } else if (show && !fVerticalBar) {
        // The bar comes with its split area or not at all.
        VViewScroller::SetVerticalBar(true, false);
        if (fVerticalBar) SetVerticalSplitArea(fWantsVerticalSplitArea != 0, false);
        if (!fVerticalBar || (fWantsVerticalSplitArea && !fVerticalSplitArea)) {
            Destroy(fVerticalBar);
            fWantsVerticalBar = wanted;
            return;
        }
    } else if (!show && fVerticalBar) {
        VViewScroller::SetVerticalBar(false, false);
        Destroy(fVerticalSplitArea);
    }
    fWantsVerticalBar = show ? 1 : 0;
    if (relayout) Layout(true);
}

// The wish is recorded even when there is no bar yet; the area is then made by SetHorizontalBar
// once the bar exists.
void VViewSplitter::SetHorizontalSplitArea(bool wanted, bool relayout) {
    if (IsSplit()) {
        if (fFirstPane) fFirstPane->SetHorizontalSplitArea(wanted, relayout);
        if (fSecondPane) fSecondPane->SetHorizontalSplitArea(wanted, relayout);
        fWantsHorizontalSplitArea = wanted ? 1 : 0;
        return;
    }
    fWantsHorizontalSplitArea = wanted ? 1 : 0;
    const bool shows = wanted && fHorizontalBar;
    // Nothing to build or destroy, so the relayout is skipped too, even if it was asked for.
    if (shows == (fHorizontalSplitArea != nullptr)) return;
    if (shows) {
        fHorizontalSplitArea = new VSplitArea(this, 0);
        // An area the list of children could not take would be nobody's.
        if (fHorizontalSplitArea && !TreeHolds(fHorizontalSplitArea)) {
            // Deleted directly, and the field cleared by hand, because a frame outside the list of
            // children would not be forgotten through RemoveChild.
            delete fHorizontalSplitArea;
            fHorizontalSplitArea = nullptr;
        }
    } else
        Destroy(fHorizontalSplitArea);
    if (relayout) Layout(true);
}

// The counterpart for the vertical bar, with orientation 1: dragging this area splits the view
// into an upper and a lower pane.
void VViewSplitter::SetVerticalSplitArea(bool wanted, bool relayout) {
    if (IsSplit()) {
        if (fFirstPane) fFirstPane->SetVerticalSplitArea(wanted, relayout);
        if (fSecondPane) fSecondPane->SetVerticalSplitArea(wanted, relayout);
        fWantsVerticalSplitArea = wanted ? 1 : 0;
        return;
    }
    fWantsVerticalSplitArea = wanted ? 1 : 0;
    const bool shows = wanted && fVerticalBar;
    if (shows == (fVerticalSplitArea != nullptr)) return;
    if (shows) {
        fVerticalSplitArea = new VSplitArea(this, 1);
        // An area the list of children could not take would be nobody's.
        if (fVerticalSplitArea && !TreeHolds(fVerticalSplitArea)) {
            delete fVerticalSplitArea;
            fVerticalSplitArea = nullptr;
        }
    } else
        Destroy(fVerticalSplitArea);
    if (relayout) Layout(true);
}

// ---- Places ----

void VViewSplitter::SetPlace(Place place, VFrame* frame, bool relayout) {
    if (IsSplit()) {
        // The frame handed over is ours to keep, and a split splitter holds no place: it goes,
        // unless it is already part of this splitter or holds it.
        const auto* view = dynamic_cast<const VView*>(frame);
        if (frame && !Inside(this, frame) && !(view && view->IsAncestorOf(this, false)))
            Destroy(frame);
        return;
    }
    if (place < 0 || place >= kPlaceCount) return;
    // Read before the change, so that the old piece can be told apart from a frame set again in
    // its own place.
    VFrame* held = fPlaces[place];
    // A frame set again in its own place must survive.
    if (held && held != frame) Destroy(held);
    if (frame && frame != this) {
        // A frame held in another place leaves it.
        for (VFrame*& other : fPlaces)
            if (other == frame) other = nullptr;
        frame->SetParent(this);
        // A frame the list of children could not take would be nobody's.
        if (TreeHolds(frame)) {
            // The place is filled after SetParent and the check of the list, so a place refers to
            // a real child of this splitter.
            fPlaces[place] = frame;
        } else {
            fPlaces[place] = nullptr;
            Destroy(frame);
        }
    } else {
        fPlaces[place] = nullptr;
    }
    if (relayout) Layout(true);
}

// Empties the place without destroying the frame or taking it out of the list of children. The
// caller gets the frame and decides what becomes of it; without a new place, later layouts pass it
// by.
VFrame* VViewSplitter::TakePlace(Place place) {
    if (place < 0 || place >= kPlaceCount) return nullptr;
    VFrame* frame = fPlaces[place];
    fPlaces[place] = nullptr;
    return frame;
}

// Sets both states because they serve different ends: the enabled state decides through Counts
// whether the piece takes room in the layout, the visible state whether it shows. The frame is
// kept, so showing it again needs no new piece.
void VViewSplitter::ShowPlace(Place place, bool show, bool relayout) {
    VFrame* frame = GetPlace(place);
    if (!frame) return;
    frame->SetVisible(show);
    frame->SetEnabled(show);
    if (relayout) Layout(true);
}

// This setter and those after it differ in the place alone; ownership, replacement and the refusal
// while split are those of SetPlace.
void VViewSplitter::SetTopAccessory(VFrame* frame, bool relayout) {
    SetPlace(kTopAccessory, frame, relayout);
}
void VViewSplitter::SetLeftAccessory(VFrame* frame, bool relayout) {
    SetPlace(kLeftAccessory, frame, relayout);
}
void VViewSplitter::SetBottomAccessory(VFrame* frame, bool relayout) {
    SetPlace(kBottomAccessory, frame, relayout);
}
void VViewSplitter::SetTopLeftCorner(VFrame* frame, bool relayout) {
    SetPlace(kTopLeftCorner, frame, relayout);
}
void VViewSplitter::SetRightAccessory(VFrame* frame, bool relayout) {
    SetPlace(kRightAccessory, frame, relayout);
}
void VViewSplitter::SetBottomRightCorner(VFrame* frame, bool relayout) {
    SetPlace(kBottomRightCorner, frame, relayout);
}
void VViewSplitter::SetTopRightCorner(VFrame* frame, bool relayout) {
    SetPlace(kTopRightCorner, frame, relayout);
}
void VViewSplitter::SetBottomLeftCorner(VFrame* frame, bool relayout) {
    SetPlace(kBottomLeftCorner, frame, relayout);
}
void VViewSplitter::SetBottomLeftBox(VFrame* frame, bool relayout) {
    SetPlace(kBottomLeftBox, frame, relayout);
}
void VViewSplitter::SetTopRightBox(VFrame* frame, bool relayout) {
    SetPlace(kTopRightBox, frame, relayout);
}
void VViewSplitter::SetCornerBox(VFrame* frame, bool relayout) {
    SetPlace(kCornerBox, frame, relayout);
}
// These switches change an existing piece through ShowPlace and do nothing for an empty place.
void VViewSplitter::ShowTopAccessory(bool show, bool relayout) {
    ShowPlace(kTopAccessory, show, relayout);
}
void VViewSplitter::ShowLeftAccessory(bool show, bool relayout) {
    ShowPlace(kLeftAccessory, show, relayout);
}
void VViewSplitter::ShowTopLeftCorner(bool show, bool relayout) {
    ShowPlace(kTopLeftCorner, show, relayout);
}
void VViewSplitter::ShowBottomAccessory(bool show, bool relayout) {
    ShowPlace(kBottomAccessory, show, relayout);
}
void VViewSplitter::ShowRightAccessory(bool show, bool relayout) {
    ShowPlace(kRightAccessory, show, relayout);
}
void VViewSplitter::ShowBottomRightCorner(bool show, bool relayout) {
    ShowPlace(kBottomRightCorner, show, relayout);
}
void VViewSplitter::ShowTopRightCorner(bool show, bool relayout) {
    ShowPlace(kTopRightCorner, show, relayout);
}
void VViewSplitter::ShowBottomLeftCorner(bool show, bool relayout) {
    ShowPlace(kBottomLeftCorner, show, relayout);
}
void VViewSplitter::ShowBottomLeftBox(bool show, bool relayout) {
    ShowPlace(kBottomLeftBox, show, relayout);
}
void VViewSplitter::ShowTopRightBox(bool show, bool relayout) {
    ShowPlace(kTopRightBox, show, relayout);
}
void VViewSplitter::ShowCornerBox(bool show, bool relayout) {
    ShowPlace(kCornerBox, show, relayout);
}

// Tells the visible state, which can differ from Counts when the frame's visible or enabled state
// is changed elsewhere than in ShowPlace.
bool VViewSplitter::IsTopAccessoryVisible() const {
    return fPlaces[kTopAccessory] && fPlaces[kTopAccessory]->IsVisible();
}

bool VViewSplitter::IsLeftAccessoryVisible() const {
    return fPlaces[kLeftAccessory] && fPlaces[kLeftAccessory]->IsVisible();
}

// Stores the mode without a layout, so it shows at the next one. Places other than the four
// corners are ignored, and a mode above 5 makes CornerSize refuse, which parks the piece.
void VViewSplitter::SetCornerMode(Place corner, uint8_t mode) {
    switch (corner) {
    case kTopLeftCorner:
        fTopLeftMode = mode;
        break;
    case kTopRightCorner:
        fTopRightMode = mode;
        break;
    case kBottomLeftCorner:
        fBottomLeftMode = mode;
        break;
    case kBottomRightCorner:
        fBottomRightMode = mode;
        break;
    default:
        break;
    }
}

uint8_t VViewSplitter::GetCornerMode(Place corner) const {
    switch (corner) {
    case kTopLeftCorner:
        return fTopLeftMode;
    case kTopRightCorner:
        return fTopRightMode;
    case kBottomLeftCorner:
        return fBottomLeftMode;
    case kBottomRightCorner:
        return fBottomRightMode;
    default:
        return 0;
    }
}

// The layout's test for taking room: a piece that is enabled but invisible still gets its space, a
// disabled one measures as 0.
bool VViewSplitter::Counts(Place place) const {
    const VFrame* frame = GetPlace(place);
    return frame && frame->IsEnabled();
}

// ---- Layout ----

bool VViewSplitter::CornerSize(uint8_t mode, int32_t a, int32_t b, int32_t& width,
                               int32_t& height) {
    // Here a is the height of the top or bottom accessory and b the width of the left or right
    // one, 0 when that accessory is absent. On false, width and height are left untouched and the
    // caller parks the piece.
    switch (mode) {
    // Needs the top or bottom accessory. With a = 20 and b = 30 the piece is 30 x 20; with b = 0
    // it becomes a 20 x 20 square.
    case 0:
        if (a == 0) return false;
        width = b != 0 ? b : a;
        height = a;
        return true;
    // Needs the side accessory: a = 0 and b = 30 give a 30 x 30 square.
    case 1:
        if (b == 0) return false;
        width = b;
        height = a != 0 ? a : b;
        return true;
    // Just for a top or bottom accessory standing alone; a side accessory makes the piece
    // disappear.
    case 2:
        if (a == 0 || b != 0) return false;
        width = height = a;
        return true;
    // The reverse of mode 2: the side accessory alone, again as a square.
    case 3:
        if (a != 0 || b == 0) return false;
        width = height = b;
        return true;
    // Either accessory is enough, and the missing measure is taken from the other one.
    case 4:
        if (a == 0 && b == 0) return false;
        width = b != 0 ? b : a;
        height = a != 0 ? a : b;
        return true;
    // Fills the gap where two accessories meet, so both must be there.
    case 5:
        if (a == 0 || b == 0) return false;
        width = b;
        height = a;
        return true;
    default:
        return false;
    }
}

void VViewSplitter::Layout(bool redraw) {
    if (IsSplit())
        LayoutSplit();
    else
        LayoutUnsplit(redraw);
}

// Resizes the panes in proportion. Their present sizes are the record of the old division, so they
// are read before anything is resized.
void VViewSplitter::LayoutSplit() {
    // The grow corner matters for the length of a splitter's own bars, and while split the bars
    // belong to the panes.
    fAtGrowCorner = 0;
    // RemoveChild can clear one of these pieces at a time, so a layout may meet an incomplete
    // split and must leave it alone.
    if (!fFirstPane || !fSecondPane || !fSplitBar) return;
    fFirstPane->SetPosition(0, 0, true);
    const bool across = fSplitHorizontal != 0;
    const int64_t total = across ? fHeight : fWidth;
    const int64_t one = across ? fFirstPane->GetHeight() : fFirstPane->GetWidth();
    const int64_t two = across ? fSecondPane->GetHeight() : fSecondPane->GetWidth();
    // The size the three pieces filled until now. With panes of 100 and 300 and a splitter grown
    // by 40, the first becomes 100 + 40 * 100 / 400 = 110 and the second gets the remaining 330.
    const int64_t old = one + two + kSplitBarThickness;
    // The first pane keeps its share of the space; without any share it keeps its size.
    int64_t first = one + two > 0 ? one + (total - old) * one / (one + two) : one;
    // Keeps the bar within the splitter. When the total is smaller than the bar, the inner maximum
    // prevents a negative upper limit and both panes get size 0.
    first = std::clamp<int64_t>(first, 0, std::max<int64_t>(0, total - kSplitBarThickness));
    const int32_t f = static_cast<int32_t>(first);
    const int32_t second = f + kSplitBarThickness;
    // The second pane takes what is left instead of its own computed share, so rounding leaves no
    // gap.
    const int32_t rest = Clamp32(std::max<int64_t>(0, total - second));
    if (across) {
        fFirstPane->SetSize(fWidth, f, true);
        fSplitBar->SetPosition(0, f, true);
        fSplitBar->SetSize(fWidth, kSplitBarThickness, true);
        fSecondPane->SetPosition(0, second, true);
        fSecondPane->SetSize(fWidth, rest, true);
    } else {
        fFirstPane->SetSize(f, fHeight, true);
        fSplitBar->SetPosition(f, 0, true);
        fSplitBar->SetSize(kSplitBarThickness, fHeight, true);
        fSecondPane->SetPosition(second, 0, true);
        fSecondPane->SetSize(rest, fHeight, true);
    }
}

// The measures one unsplit layout reads: the splitter's size, the accessories' and bars'
// thicknesses, the grow-corner inset, the view's size, the boxes' sizes, the bars' edges, and
// the sizes the corner pieces take.
struct VViewSplitter::UnsplitMeasures {
    // Held in 64 bits so that the subtractions made from them cannot overflow.
    int64_t W = 0, H = 0;
    // In order: the heights and widths of the top, left and right accessories and the bottom one
    // (N, O, P, Q), the horizontal bar's height (R) and the vertical bar's width (U). A missing
    // bar or a piece that does not count gives 0.
    int32_t N = 0, O = 0, P = 0, Q = 0, R = 0, U = 0;
    int32_t inset = 0;
    int32_t viewW = 0, viewH = 0;
    // Z is the bottom-left box's width and ab the top-right box's height: the lengths they take
    // from the start of the horizontal and the vertical bar.
    int32_t Z = 0, ab = 0;
    // The left edge of the vertical bar and the top edge of the horizontal bar.
    int32_t right = 0, bottom = 0;
    // Indexed by place and filled by PlaceCornerPieces. A parked corner piece keeps 0 here, which
    // lets the accessories extend into its corner.
    int32_t cornerW[kPlaceCount] = {};
    int32_t cornerH[kPlaceCount] = {};
};

// Takes the thicknesses from the frames' present sizes, so a piece decides its own thickness and
// the layout its length. It moves nothing, but it does refresh fAtGrowCorner.
VViewSplitter::UnsplitMeasures VViewSplitter::MeasureUnsplit() {
    auto height = [this](Place p) { return Counts(p) ? fPlaces[p]->GetHeight() : 0; };
    auto width = [this](Place p) { return Counts(p) ? fPlaces[p]->GetWidth() : 0; };
    UnsplitMeasures m;
    m.W = fWidth;
    m.H = fHeight;
    m.N = height(kTopAccessory);
    m.O = width(kLeftAccessory);
    m.P = width(kRightAccessory);
    m.Q = height(kBottomAccessory);
    m.R = fHorizontalBar ? fHorizontalBar->GetHeight() : 0;
    m.U = fVerticalBar ? fVerticalBar->GetWidth() : 0;
    fAtGrowCorner = IsAtGrowCorner() ? 1 : 0;
    // Two bars of equal thickness already leave the corner square between them. With one bar, R
    // and U differ and the bar must be shortened by hand: at height 200 with an inset of 16, a
    // lone vertical bar gets 184.
    if (m.R != m.U && fAtGrowCorner) {
        VLookHandler* handler = GetLookHandler();
        const int32_t code =
            fSmallBars ? kLookMetricSmallScrollBarWidth : kLookMetricScrollBarLayoutWidth;
        m.inset = handler ? handler->GetMetric(code) : kLeastPaneSize;
    }
    // What the bars and accessories leave, not below 0: height 200 with a horizontal bar of 16 and
    // a top accessory of 20 gives 164.
    m.viewH = Clamp32(std::max<int64_t>(0, m.H - m.R - m.N - m.Q));
    m.viewW = Clamp32(std::max<int64_t>(0, m.W - m.U - m.O - m.P));
    m.Z = width(kBottomLeftBox);
    m.ab = height(kTopRightBox);
    m.right = Clamp32(m.W - m.U);
    m.bottom = Clamp32(m.H - m.R);
    return m;
}

// Has to run before the bars and accessories are placed, since they read the view's bar state,
// content size and scroll position.
void VViewSplitter::PlaceUnsplitView(const UnsplitMeasures& m) {
    VScrolledView* view = fScrolledView;
    view->SetPosition(m.O, m.N, false);
    view->SetSize(m.viewW, m.viewH, false);
    // Content that is as wide as the view has nowhere to scroll, so its position returns to 0.
    // Otherwise just a negative position is corrected.
    if (view->WidthFollowsView()) {
        view->SetContentWidth(m.viewW, false, 0);
        view->SetScrollH(0, false, 0);
    } else if (view->GetScrollH() < 0) {
        view->SetScrollH(0, false, 0);
    }
    if (view->HeightFollowsView()) {
        view->SetContentHeight(m.viewH, false, 0);
        view->SetScrollV(0, false, 0);
    } else if (view->GetScrollV() < 0) {
        view->SetScrollV(0, false, 0);
    }
}

// The boxes share the strips of the bars: they take the bar's thickness and keep their own length.
// A box without its bar has no strip and is parked.
void VViewSplitter::PlaceUnsplitBoxes(const UnsplitMeasures& m) {
    if (VFrame* box = fPlaces[kTopRightBox]) {
        if (fVerticalBar) {
            box->SetPosition(m.right, 0, false);
            box->SetSize(m.U, m.ab, false);
        } else {
            Park(box);
        }
    }
    if (VFrame* box = fPlaces[kBottomLeftBox]) {
        if (fHorizontalBar) {
            box->SetPosition(0, m.bottom, false);
            box->SetSize(m.Z, m.R, false);
        } else {
            Park(box);
        }
    }
    if (VFrame* box = fPlaces[kCornerBox]) {
        // The corner box fills the square between the two bars, so it needs both.
        if (fHorizontalBar && fVerticalBar) {
            box->SetPosition(m.right, m.bottom, false);
            box->SetSize(m.U, m.R, false);
        } else {
            Park(box);
        }
    }
}

void VViewSplitter::PlaceUnsplitBars(const UnsplitMeasures& m) {
    VScrolledView* view = fScrolledView;
    int32_t value = 0, maximum = 0, page = 0;
    view->GetHorizontalBarState(value, maximum, page);
    if (fVerticalBar) {
        // The area shows when the minimum is below half the height; -1 stands for no minimum. With
        // a minimum of 100, a height of 200 hides it (100 < 100 fails) and 202 shows it.
        const bool room = fMinPaneHeight == -1 || fMinPaneHeight < (fHeight >> 1);
        const int32_t E = room && fVerticalSplitArea ? kSplitBarThickness : 0;
        if (fVerticalSplitArea) {
            // The strip runs from the box down: box, split area, then the bar, which starts at ab
            // + E.
            if (E) {
                fVerticalSplitArea->SetPosition(m.right, m.ab, false);
                fVerticalSplitArea->SetSize(m.U, kSplitBarThickness, false);
            } else {
                Park(fVerticalSplitArea);
            }
        }
        int32_t v = 0, vMaximum = 0, pg = 0;
        view->GetVerticalBarState(v, vMaximum, pg);
        // With both bars, one pixel is added so that they overlap. At height 200 with a horizontal
        // bar of 16 and nothing else, the length is 200 - 16 + 1 = 185, ending one pixel past the
        // horizontal bar's top at 184.
        const int64_t length = (m.H - m.inset - E - m.R) + (fHorizontalBar ? 1 : 0) - m.ab;
        PlaceBar(fVerticalBar, m.right, m.ab + E, m.U, Clamp32(std::max<int64_t>(0, length)), v,
                 vMaximum, pg);
    }
    if (fHorizontalBar) {
        // The same test and the same sums as for the vertical bar, turned to the width.
        const bool room = fMinPaneWidth == -1 || fMinPaneWidth < (fWidth >> 1);
        const int32_t D = room && fHorizontalSplitArea ? kSplitBarThickness : 0;
        if (fHorizontalSplitArea) {
            // Between the box and the bar, as the vertical area lies below its box.
            if (D) {
                fHorizontalSplitArea->SetPosition(m.Z, m.bottom, false);
                fHorizontalSplitArea->SetSize(kSplitBarThickness, m.R, false);
            } else {
                Park(fHorizontalSplitArea);
            }
        }
        const int64_t length = (m.W - m.inset - D - m.U) + (fVerticalBar ? 1 : 0) - m.Z;
        PlaceBar(fHorizontalBar, m.Z + D, m.bottom, Clamp32(std::max<int64_t>(0, length)), m.R,
                 value, maximum, page);
    }
}

// Must run before PlaceAccessories, which reads the sizes recorded here to know how far the corner
// pieces reach.
void VViewSplitter::PlaceCornerPieces(UnsplitMeasures& m) {
    // Each corner piece in its own corner, against the bars.
    struct Corner {
        Place place;
        uint8_t mode;
        int32_t a, b;
        bool right, bottom;
    };
    const Corner corners[] = {
        {kTopLeftCorner, fTopLeftMode, m.N, m.O, false, false},
        {kTopRightCorner, fTopRightMode, m.N, m.P, true, false},
        {kBottomLeftCorner, fBottomLeftMode, m.Q, m.O, false, true},
        {kBottomRightCorner, fBottomRightMode, m.Q, m.P, true, true},
    };
    for (const Corner& c : corners) {
        VFrame* piece = fPlaces[c.place];
        if (!piece) continue;
        int32_t w = 0, h = 0;
        // The sizes recorded for a parked piece stay 0, so the accessories take no account of it.
        if (!Counts(c.place) || !CornerSize(c.mode, c.a, c.b, w, h)) {
            Park(piece);
            continue;
        }
        m.cornerW[c.place] = w;
        m.cornerH[c.place] = h;
        // Right-hand pieces end at the vertical bar and bottom pieces at the horizontal bar, so
        // they do not lie under the bars.
        piece->SetPosition(c.right ? Clamp32(m.W - m.U - w) : 0,
                           c.bottom ? Clamp32(m.H - m.R - h) : 0, false);
        piece->SetSize(w, h, false);
    }
}

void VViewSplitter::PlaceAccessories(const UnsplitMeasures& m) {
    VScrolledView* view = fScrolledView;
    // An accessory that is itself a scrolled view gets the main view's content width and
    // horizontal position, so that its columns stay above or below the matching content. Other
    // frames are placed without this.
    auto followsH = [view](VFrame* frame) {
        if (auto* scrolled = dynamic_cast<VScrolledView*>(frame);
            scrolled && frame->ScrollsChildren()) {
            scrolled->SetContentWidth(view->GetContentWidth(), false, 0);
            scrolled->SetScrollH(view->GetScrollH(), false, 0);
        }
    };
    auto followsV = [view](VFrame* frame) {
        if (auto* scrolled = dynamic_cast<VScrolledView*>(frame);
            scrolled && frame->ScrollsChildren()) {
            scrolled->SetContentHeight(view->GetContentHeight(), false, 0);
            scrolled->SetScrollV(view->GetScrollV(), false, 0);
        }
    };
    // Where a side accessory is missing, the corner piece itself sets the end of the strip. With
    // no left accessory, a top accessory of 20 and corner mode 0, the corner is 20 wide and the
    // top accessory starts at 20.
    const int32_t topLeftW = m.O != 0 ? m.O : m.cornerW[kTopLeftCorner];
    const int32_t topRightW = m.P != 0 ? m.P : m.cornerW[kTopRightCorner];
    const int32_t bottomLeftW = m.O != 0 ? m.O : m.cornerW[kBottomLeftCorner];
    const int32_t bottomRightW = m.P != 0 ? m.P : m.cornerW[kBottomRightCorner];
    if (Counts(kTopAccessory)) {
        VFrame* top = fPlaces[kTopAccessory];
        top->SetPosition(topLeftW, 0, false);
        // For a width of 300, a vertical bar of 16, a left accessory of 30 and nothing on the
        // right, this gives 300 - 0 - 30 - 16 = 254.
        top->SetSize(Clamp32(std::max<int64_t>(0, m.W - topRightW - topLeftW - m.U)), m.N, false);
        followsH(top);
    }
    if (Counts(kLeftAccessory)) {
        VFrame* left = fPlaces[kLeftAccessory];
        // The side strips follow the same rule vertically: they start below the top accessory, or
        // below the corner piece when there is no such accessory.
        const int32_t y = m.N != 0 ? m.N : m.cornerH[kTopLeftCorner];
        const int32_t below = m.Q != 0 ? m.Q : m.cornerH[kBottomLeftCorner];
        left->SetPosition(0, y, false);
        left->SetSize(m.O, Clamp32(std::max<int64_t>(0, m.H - y - m.R - below)), false);
        followsV(left);
    }
    if (Counts(kBottomAccessory)) {
        VFrame* foot = fPlaces[kBottomAccessory];
        // Joins the lower edge of the view directly, using the view height already limited to 0 or
        // more.
        foot->SetPosition(bottomLeftW, m.N + m.viewH, false);
        foot->SetSize(Clamp32(std::max<int64_t>(0, m.W - bottomRightW - bottomLeftW - m.U)), m.Q,
                      false);
        followsH(foot);
    }
    if (Counts(kRightAccessory)) {
        VFrame* side = fPlaces[kRightAccessory];
        const int32_t y = m.N != 0 ? m.N : m.cornerH[kTopRightCorner];
        const int32_t below = m.Q != 0 ? m.Q : m.cornerH[kBottomRightCorner];
        side->SetPosition(m.O + m.viewW, y, false);
        side->SetSize(m.P, Clamp32(std::max<int64_t>(0, m.H - y - m.R - below)), false);
        followsV(side);
    }
}

// The order of the steps matters: the view first, because the bars and accessories read its state,
// and the corner pieces before the accessories, which fill what the corners leave. Without a
// scrolled view nothing is placed.
void VViewSplitter::LayoutUnsplit(bool redraw) {
    if (!fScrolledView) return;
    UnsplitMeasures m = MeasureUnsplit();
    PlaceUnsplitView(m);
    PlaceUnsplitBoxes(m);
    PlaceUnsplitBars(m);
    PlaceCornerPieces(m);
    PlaceAccessories(m);
    // The steps above move the pieces without redrawing, so one invalidation at the end covers
    // them together.
    if (IsVisible()) Invalidate(redraw ? kInvalMark : kInvalNothing);
}

// ---- Scrolling ----

void VViewSplitter::ShiftContent(int32_t dh, int32_t dv) {
    VViewScroller::ShiftContent(dh, dv);
    auto shift = [](VFrame* frame, int32_t h, int32_t v) {
        if (auto* scrolled = dynamic_cast<VScrolledView*>(frame);
            scrolled && frame->ScrollsChildren())
            scrolled->ShiftScrollPosition(h, v);
    };
    if (dh != 0) {
        shift(fPlaces[kTopAccessory], dh, 0);
        shift(fPlaces[kBottomAccessory], dh, 0);
    }
    if (dv != 0) {
        shift(fPlaces[kLeftAccessory], 0, dv);
        shift(fPlaces[kRightAccessory], 0, dv);
    }
}

// The drawn counterpart of ShiftContent. The base handles the main view, then the accessories that
// scroll along the same axis draw their own move into the same painter.
void VViewSplitter::DrawScrolledContent(VPainter& painter, int32_t dh, int32_t dv) {
    if (dh == 0 && dv == 0) return;
    VViewScroller::DrawScrolledContent(painter, dh, dv);
    auto follow = [&painter](VFrame* frame, int32_t h, int32_t v) {
        auto* scrolled = dynamic_cast<VScrolledView*>(frame);
        if (!scrolled || !frame->ScrollsChildren()) return;
        // A hidden accessory still takes the new position; otherwise it would be out of step with
        // the content when shown again.
        if (!frame->IsVisible()) {
            scrolled->ShiftScrollPosition(h, v);
            return;
        }
        int32_t left = 0, top = 0;
        frame->GetPosition(left, top);
        // The offset already includes the coming move. With the frame at 30, a scroll position of
        // 100 and a delta of 10, it is 30 - 100 - 10 = -80, so content at 110 lands on the frame's
        // left edge at 30.
        painter.PushOffset(Clamp32(int64_t{left} - scrolled->GetScrollH() - h),
                           Clamp32(int64_t{top} - scrolled->GetScrollV() - v));
        scrolled->ScrollContentDrawn(painter, h, v);
        painter.PopOffset();
        // The accessory has just been brought up to date, so a pending mark would have it drawn a
        // second time.
        frame->SetRedrawMark(false);
    };
    if (dh != 0) {
        follow(fPlaces[kTopAccessory], dh, 0);
        follow(fPlaces[kBottomAccessory], dh, 0);
    }
    if (dv != 0) {
        follow(fPlaces[kLeftAccessory], 0, dv);
        follow(fPlaces[kRightAccessory], 0, dv);
    }
}

// With true, the message climbs to the outermost splitter and looks for the focused view among the
// panes, so the answer may lie outside this splitter; null means none has the focus. With false,
// it is the own view or the first one found down the first panes.
VScrolledView* VViewSplitter::GetScrolledView(bool ofFocusedPane) {
    if (ofFocusedPane) {
        VScrolledView* focused = nullptr;
        return SendMessage(this, kMsgGetFocusedView, &focused) ? focused : nullptr;
    }
    if (fScrolledView) return fScrolledView;
    return IsSplit() && fFirstPane ? fFirstPane->GetScrolledView(false) : nullptr;
}

// ---- Splitting ----

void VViewSplitter::SetMinimumPaneSize(int32_t width, int32_t height) {
    fMinPaneWidth = width;
    fMinPaneHeight = height;
}

bool VViewSplitter::HasVisibleBar(bool horizontal) const {
    // A split splitter answers for its second pane, the one whose minimum size GetSplitMinimums
    // enlarges for a bar.
    if (IsSplit()) return fSecondPane && fSecondPane->HasVisibleBar(horizontal);
    const VScrollBar* bar = horizontal ? fHorizontalBar : fVerticalBar;
    return bar && bar->IsVisible();
}

// These limits decide when DragSplitBar removes a pane; they are separate from the minimums set by
// SetMinimumPaneSize. The second pane needs an extra kLeastPaneSize in the directions where a bar
// takes part of its room.
void VViewSplitter::GetSplitMinimums(int32_t& firstWidth, int32_t& firstHeight,
                                     int32_t& secondWidth, int32_t& secondHeight) {
    firstWidth = kLeastPaneSize;
    firstHeight = kLeastPaneSize;
    secondWidth = kLeastPaneSize + (HasVisibleBar(false) ? kLeastPaneSize : 0);
    secondHeight = kLeastPaneSize + (HasVisibleBar(true) ? kLeastPaneSize : 0);
}

// The position is where the first pane ends, counted from the splitter's origin. False means the
// split was refused or the panes could not be made.
bool VViewSplitter::Split(bool horizontal, int32_t position) {
    if (IsSplit() || !fScrolledView || position < 0) return false;
    const int32_t minimum = horizontal ? fMinPaneHeight : fMinPaneWidth;
    const int32_t size = horizontal ? fHeight : fWidth;
    // Both panes must reach the minimum beside the bar: with size 200 and a minimum of 100, any
    // bar thickness of 2 or more brings the half below 100 and refuses the split.
    if (minimum != -1 && (size - kSplitBarThickness) / 2 < minimum) return false;
    // Remembered because moving the children into the first pane can lose the focus; it is given
    // back at the end.
    VFrame* focus = GetFocus();
    MakePanes();
    if (!fFirstPane || !fSecondPane) return false;
    // The owner link lets a pane pass layout and focus messages upwards, so it must be set before
    // the panes are used.
    fFirstPane->fOwnerSplitter = this;
    fSecondPane->fOwnerSplitter = this;
    fSplitHorizontal = horizontal ? 1 : 0;
    fSplitBar = new VSplitBar(this, horizontal);
    if (minimum != -1) {
        // Pulls the position into the permitted range: with size 200 and a minimum of 60, a
        // position of 10 becomes 60, and 500 becomes 140 less the bar's thickness.
        position = std::max(position, minimum);
        position = std::min(position, size - minimum - kSplitBarThickness);
    }
    // The second pane never gets a negative size.
    position = std::clamp(position, 0, std::max(0, size - kSplitBarThickness));
    const int32_t second = position + kSplitBarThickness;
    if (horizontal) {
        fSplitBar->SetPosition(0, position, false);
        fSplitBar->SetSize(fWidth, kSplitBarThickness, false);
        fFirstPane->SetPosition(0, 0, false);
        fFirstPane->SetSize(fWidth, position, false);
        fSecondPane->SetPosition(0, second, false);
        fSecondPane->SetSize(fWidth, fHeight - second, false);
        // The second pane starts as a copy with the first one's scroll position. Scrolling it on
        // by the split position lets it continue where the first pane ends, as far as the view
        // allows.
        fSecondPane->ScrollBy(0, position, kInvalMark);
    } else {
        fSplitBar->SetPosition(position, 0, false);
        fSplitBar->SetSize(kSplitBarThickness, fHeight, false);
        fFirstPane->SetPosition(0, 0, false);
        fFirstPane->SetSize(position, fHeight, false);
        fSecondPane->SetPosition(second, 0, false);
        fSecondPane->SetSize(fWidth - second, fHeight, false);
        fSecondPane->ScrollBy(position, 0, kInvalMark);
    }
    const bool active = IsWindowActive();
    fFirstPane->SetWindowActive(active);
    fSecondPane->SetWindowActive(active);
    // The focused frame now lives in the first pane, so the same frame can take the focus again.
    if (focus && GetFocus() != focus) focus->GainFocus();
    Invalidate(kInvalMark);
    return true;
}

// Turns the splitter into a mere holder of two panes: the existing children move into the first
// and a clone of it becomes the second. Nothing is done if a pane already exists.
void VViewSplitter::MakePanes() {
    if (fFirstPane || fSecondPane) return;
    // What moves into the first pane, taken before the children move (leaving forgets them).
    VFrame* places[kPlaceCount];
    std::copy(std::begin(fPlaces), std::end(fPlaces), places);
    VScrolledView* view = fScrolledView;
    VScrollBar* horizontalBar = fHorizontalBar;
    VScrollBar* verticalBar = fVerticalBar;
    VSplitArea* horizontalArea = fHorizontalSplitArea;
    VSplitArea* verticalArea = fVerticalSplitArea;

    // Built without bars or areas because it receives the existing ones.
    auto* first = new VViewSplitter(this, false, false, false, false);
    if (!first) return;
    // The constructor has already entered the pane as a child. It must leave the list for the
    // moment, or the loop below would make it its own parent.
    RemoveChild(first);
    for (VFrame* child : ChildrenOf(this))
        child->SetParent(first);
    AddChild(first);
    fFirstPane = first;
    // Filled after the children have moved, from the saved copies, since this splitter's own
    // fields were cleared on the way.
    std::copy(std::begin(places), std::end(places), first->fPlaces);
    std::fill(std::begin(fPlaces), std::end(fPlaces), nullptr);
    first->fScrolledView = view;
    first->fHorizontalBar = horizontalBar;
    first->fVerticalBar = verticalBar;
    first->fWantsHorizontalBar = horizontalBar ? 1 : 0;
    first->fWantsVerticalBar = verticalBar ? 1 : 0;
    first->fHorizontalSplitArea = horizontalArea;
    first->fVerticalSplitArea = verticalArea;
    CopySettingsTo(first);
    fScrolledView = nullptr;
    fHorizontalBar = nullptr;
    fVerticalBar = nullptr;
    fHorizontalSplitArea = nullptr;
    fVerticalSplitArea = nullptr;

    // The clone measures through this port while it is built.
    const VComputingPainter measuring;
    // Cloned last, when the first pane is complete, so that the copy includes its view, places and
    // settings.
    fSecondPane = dynamic_cast<VViewSplitter*>(first->Clone(this, true));
}

// Removes the bar and one pane, and takes the kept pane's contents into this splitter. The kept
// pane may itself be split; its inner division then becomes this splitter's.
void VViewSplitter::Unsplit(bool keepSecond) {
    if (!IsSplit()) return;
    VFrame* focus = GetFocus();
    Destroy(fSplitBar);
    VViewSplitter* kept = keepSecond ? fSecondPane : fFirstPane;
    VViewSplitter* removed = keepSecond ? fFirstPane : fSecondPane;
    // Decided before the pane is destroyed, while its descendants can still be examined.
    const bool focusGoes = Inside(removed, focus);
    if (kept) {
        VViewSplitter* inner = kept;
        // A split pane has no scrolled view of its own, so the walk goes down the first panes to
        // one that does. That view inherits the focus and default focus of the pane that goes.
        while (inner->IsSplit() && inner->fFirstPane)
            inner = inner->fFirstPane;
        if (VScrolledView* view = inner->fScrolledView) {
            if (Inside(removed, GetDefaultFocus())) view->MakeDefaultFocus();
            if (focusGoes) view->GainFocus();
        }
    }
    // The focus now, outside the pane that goes; moving the kept pane's children may lose it.
    focus = GetFocus();
    // A frame still inside the removed pane is about to be deleted and must not be used at the
    // end.
    if (Inside(removed, focus)) focus = nullptr;
    Destroy(removed);
    // Cleared before the adoption: the kept pane is from here on an ordinary child, reached
    // through the local variable until it is destroyed.
    fFirstPane = fSecondPane = nullptr;
    if (kept) {
        // Kept's state, taken before its children move (leaving forgets them).
        VFrame* places[kPlaceCount];
        std::copy(std::begin(kept->fPlaces), std::end(kept->fPlaces), places);
        VScrolledView* view = kept->fScrolledView;
        VScrollBar* horizontalBar = kept->fHorizontalBar;
        VScrollBar* verticalBar = kept->fVerticalBar;
        VSplitArea* horizontalArea = kept->fHorizontalSplitArea;
        VSplitArea* verticalArea = kept->fVerticalSplitArea;
        VSplitBar* bar = kept->fSplitBar;
        VViewSplitter* first = kept->fFirstPane;
        VViewSplitter* second = kept->fSecondPane;
        const uint8_t horizontal = kept->fSplitHorizontal;
        for (VFrame* child : ChildrenOf(kept))
            child->SetParent(this);
        std::copy(std::begin(places), std::end(places), fPlaces);
        fScrolledView = view;
        fHorizontalBar = horizontalBar;
        fVerticalBar = verticalBar;
        // CopySettingsTo leaves out the wishes for bars, so they are taken from the bars that
        // arrived.
        fWantsHorizontalBar = horizontalBar ? 1 : 0;
        fWantsVerticalBar = verticalBar ? 1 : 0;
        fHorizontalSplitArea = horizontalArea;
        fVerticalSplitArea = verticalArea;
        fSplitBar = bar;
        fFirstPane = first;
        fSecondPane = second;
        fSplitHorizontal = horizontal;
        // Panes of an inner split still point to the kept pane, which is destroyed below; their
        // messages must reach this splitter instead.
        if (first) first->fOwnerSplitter = this;
        if (second) second->fOwnerSplitter = this;
        kept->CopySettingsTo(this);
        // Safe to destroy just after its children have left, since those still in its list would
        // go with it.
        Destroy(kept);
    }
    if (focus && GetFocus() != focus) focus->GainFocus();
    Layout(true);
    Invalidate(kInvalDrawNow);
}

// Moves the bar by delta and gives the change to the panes. The bar keeps its size, as neither its
// thickness nor its length changes.
void VViewSplitter::MoveSplit(int32_t delta) {
    if (!IsSplit() || !fFirstPane || !fSecondPane || !fSplitBar) return;
    const bool across = fSplitHorizontal != 0;
    const int32_t minimum = across ? fMinPaneHeight : fMinPaneWidth;
    const int32_t one = across ? fFirstPane->GetHeight() : fFirstPane->GetWidth();
    const int32_t two = across ? fSecondPane->GetHeight() : fSecondPane->GetWidth();
    const int32_t total = across ? fHeight : fWidth;
    if (minimum != -1) {
        // Stops at the minimum: with a first pane of 100, a minimum of 40 and a delta of -90, the
        // limit is -60. A pane already below the minimum gives a limit of 0, so it does not shrink
        // further.
        if (delta < 0) delta = std::max<int32_t>(delta, std::min(0, minimum - one));
        if (delta > 0) delta = std::min<int32_t>(delta, std::max(0, two - minimum));
    }
    // Holds even without a minimum: the bar stays inside the splitter, and the sum is made in 64
    // bits before it is limited.
    const int32_t first = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{one} + delta, 0, std::max(0, total - kSplitBarThickness)));
    const int32_t second = first + kSplitBarThickness;
    if (across) {
        fFirstPane->SetSize(fWidth, first, true);
        fSplitBar->SetPosition(0, first, true);
        fSecondPane->SetPosition(0, second, true);
        fSecondPane->SetSize(fWidth, total - second, true);
    } else {
        fFirstPane->SetSize(first, fHeight, true);
        fSplitBar->SetPosition(first, 0, true);
        fSecondPane->SetPosition(second, 0, true);
        fSecondPane->SetSize(total - second, fHeight, true);
    }
    Invalidate(kInvalDrawNow);
}

// ---- Drags ----

void VViewSplitter::DragSplitArea(VSplitArea* area, VClic& click) {
    if (IsSplit() || !fScrolledView || !area || area->GetParent() != this) return;
    int32_t h = 0, v = 0;
    area->GetPosition(h, v);
    VClic here(click);
    // The click came in the area's coordinates; the dragger works in the splitter's. A copy is
    // shifted, so the caller's click stays as it was.
    here.SetPosBy(h, v);
    int32_t viewH = 0, viewV = 0;
    fScrolledView->GetPosition(viewH, viewV);
    const bool across = area->GetOrientation() != 0;
    const int32_t start = across ? v : h;
    const int64_t end = across ? int64_t{viewV} + fScrolledView->GetHeight()
                               : int64_t{viewH} + fScrolledView->GetWidth();
    // The bar must still fit before the far edge of the scrolled view.
    const int32_t maximum = Clamp32(end - kSplitBarThickness);
    int32_t distance = 0;
    {
        // The inner block ends the dragger before Split starts moving children.
        VSplitDragger dragger(this, here, start, 0, maximum, across);
        dragger.DoDrag();
        distance = dragger.GetMovement();
    }
    // A very short movement counts as a plain press and leaves the view whole. Longer negative
    // distances are turned down by Split.
    if (distance > -kLeastSplitDrag && distance < kLeastSplitDrag) return;
    Split(across, distance);
}

// Follows a press on the bar and then decides between moving the split and removing a pane,
// depending on where the bar ends up.
void VViewSplitter::DragSplitBar(VClic& click) {
    if (!IsSplit() || !fSplitBar) return;
    int32_t h = 0, v = 0;
    fSplitBar->GetPosition(h, v);
    VClic here(click);
    here.SetPosBy(h, v);
    const bool across = fSplitHorizontal != 0;
    const int32_t start = across ? v : h;
    const int32_t maximum = (across ? fHeight : fWidth) - kSplitBarThickness;
    int32_t delta = 0;
    {
        VSplitDragger dragger(this, here, start, 0, maximum, across);
        dragger.DoDrag();
        delta = dragger.GetMovement();
    }
    int32_t firstWidth = 0, firstHeight = 0, secondWidth = 0, secondHeight = 0;
    GetSplitMinimums(firstWidth, firstHeight, secondWidth, secondHeight);
    // Where the bar would lie now. From 100 with a delta of -95 it is 5; if that is below the
    // first pane's least size, Unsplit(true) drops the first pane and keeps the second.
    const int64_t at = int64_t{start} + delta;
    const int64_t size = across ? fHeight : fWidth;
    const int64_t thickness = across ? fSplitBar->GetHeight() : fSplitBar->GetWidth();
    const int32_t firstLeast = across ? firstHeight : firstWidth;
    const int32_t secondLeast = across ? secondHeight : secondWidth;
    // Dragged into a pane's minimum, the bar removes that pane.
    if (at < firstLeast || size - at - thickness < secondLeast)
        Unsplit(delta < 0);
    else
        MoveSplit(delta);
}

// ---- Messages ----

int32_t VViewSplitter::SendMessage(VFrame* sender, int32_t message, void* param) {
    if (!fParent) return 0;
    switch (message) {
    case kMsgLayOutAgain:
        // Climbs until a splitter without an owner is reached, then goes down. Each owner sends
        // itself as sender, which tells the pane not to pass the message up again and so prevents
        // an endless exchange.
        if (fOwnerSplitter && sender != fOwnerSplitter)
            return fOwnerSplitter->SendMessage(this, message, param);
        if (fScrolledView) Layout(true);
        if (IsSplit()) {
            if (fFirstPane) fFirstPane->SendMessage(this, message, param);
            if (fSecondPane) fSecondPane->SendMessage(this, message, param);
        }
        return 1;
    // The type is checked because DragSplitArea needs an area as sender and a click as parameter.
    // The message counts as handled even if no split results.
    case kMsgSplitAreaPressed:
        if (auto* area = dynamic_cast<VSplitArea*>(sender); area && param)
            DragSplitArea(area, *static_cast<VClic*>(param));
        return 1;
    case kMsgSplitBarPressed:
        // Accepts the current split bar alone, compared by pointer.
        if (sender && sender == fSplitBar && param) DragSplitBar(*static_cast<VClic*>(param));
        return 1;
    case kMsgRemoveSplit:
        Unsplit(true);
        return 1;
    case kMsgGetFocusedView: {
        // The search starts at the outermost splitter, so a request from one pane also finds a
        // focused view in its neighbour.
        if (fOwnerSplitter && sender != fOwnerSplitter)
            return fOwnerSplitter->SendMessage(this, message, param);
        auto* out = static_cast<VScrolledView**>(param);
        if (!out) return 0;
        if (fScrolledView) {
            *out = fScrolledView->HasFocus() ? fScrolledView : nullptr;
        } else if (IsSplit()) {
            *out = nullptr;
            if (fFirstPane) fFirstPane->SendMessage(this, message, param);
            // The second pane is asked just when the first found nothing, otherwise it would
            // overwrite the answer with null.
            if (!*out && fSecondPane) fSecondPane->SendMessage(this, message, param);
        }
        return 1;
    }
    default:
        return VViewScroller::SendMessage(sender, message, param);
    }
}

// ---- VSplittedPane ----

VSplittedPane::VSplittedPane(VView* parent) : VViewSplitter(parent, false, false, false, false) {}

VFrame* VSplittedPane::Clone(VView* newParent, bool flag) {
    auto* clone = new VSplittedPane(newParent);
    if (!clone) return nullptr;
    // The suppression flags and the wishes for split areas are set before the bars: the setters
    // below apply the former to a new bar and use the latter to decide whether an area comes with
    // it.
    clone->fHorizontalBarSuppressed = fHorizontalBarSuppressed;
    clone->fVerticalBarSuppressed = fVerticalBarSuppressed;
    clone->fWantsVerticalSplitArea = fWantsVerticalSplitArea;
    clone->fWantsHorizontalSplitArea = fWantsHorizontalSplitArea;
    clone->SetVerticalBar(fVerticalBar != nullptr, false);
    clone->SetHorizontalBar(fHorizontalBar != nullptr, false);
    // Comes after the bars, since CopyFrom clones the places and the view but makes no bars.
    clone->CopyFrom(newParent, *this, flag);
    return clone;
}

void VSplittedPane::CopyFrom(VView* newParent, const VFrame& source, bool flag) {
    VViewSplitter::CopyFrom(newParent, source, flag);
    const auto* pane = dynamic_cast<const VSplittedPane*>(&source);
    if (!pane || pane == this) return;
    fColumn = pane->fColumn;
    fRow = pane->fRow;
    fHorizontalBarSuppressed = pane->fHorizontalBarSuppressed;
    fVerticalBarSuppressed = pane->fVerticalBarSuppressed;
    fSpareA = pane->fSpareA;
    fSpareB = pane->fSpareB;
}

// The base may have made a new bar that knows nothing of the suppression, so the stored state is
// applied again after the call.
void VSplittedPane::SetHorizontalBar(bool show, bool relayout) {
    VViewSplitter::SetHorizontalBar(show, relayout);
    if (fHorizontalBar) fHorizontalBar->SetSuppressed(fHorizontalBarSuppressed != 0);
}

void VSplittedPane::SetVerticalBar(bool show, bool relayout) {
    VViewSplitter::SetVerticalBar(show, relayout);
    if (fVerticalBar) fVerticalBar->SetSuppressed(fVerticalBarSuppressed != 0);
}

// The flags are kept even without bars, so bars made later take them over.
void VSplittedPane::SetBarsSuppressed(bool horizontal, bool vertical) {
    fHorizontalBarSuppressed = horizontal ? 1 : 0;
    fVerticalBarSuppressed = vertical ? 1 : 0;
    if (fHorizontalBar) fHorizontalBar->SetSuppressed(horizontal);
    if (fVerticalBar) fVerticalBar->SetSuppressed(vertical);
}

int32_t VSplittedPane::SendMessage(VFrame* sender, int32_t message, void* param) {
    if (!fParent) return 0;
    switch (message) {
    case kMsgScrollHorizontal:
    case kMsgScrollVertical:
    case kMsgScrollBoth:
    case kMsgScrollBurstBegins:
    case kMsgScrollBurstEnds:
        // The pane does not scroll itself on these messages: the parent gets them with the pane as
        // sender and can tell which pane asked.
        return fParent->SendMessage(this, message, param);
    case kMsgSplitAreaPressed:
        // The original sender is passed on, because the receiver needs the split area itself and
        // not the pane.
        return fParent->SendMessage(sender, message, param);
    case kMsgLayOutAgain:
        // A layout is carried out when the parent asks for it; a request from elsewhere goes up
        // first, and the parent must send itself as sender to have this pane act.
        if (sender != fParent) return fParent->SendMessage(this, message, param);
        if (fScrolledView) Layout(true);
        return 1;
    default:
        return VViewSplitter::SendMessage(sender, message, param);
    }
}
