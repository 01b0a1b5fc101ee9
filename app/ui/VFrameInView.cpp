// The frame's place in its parent view and window: joining and leaving the parent, positions
// taken from it, and the requests, messages, clipping, painter and window reached through it.
// Apart from VFrame.cpp, so that the frame sits below the views and windows built on it.
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include "ui/VFrame.h"
#include "ui/VView.h"
#include "ui/VWindow.h"

// Without bounds fLeft and fTop stay 0, so the origin is the parent's own. With a parent origin of
// (100, 50), bounds at (10, 20) and a parent scrolled by (0, 30), the origin becomes (110, 40).
VFrame::VFrame(VView* parent, const VRect* bounds) : fParent(parent) {
    if (fParent) {
        // AddChild receives a frame that is still 0 x 0 and whose derived part does not exist yet,
        // so virtual calls on it run the VFrame versions.
        fParent->AddChild(this);
        fOriginH = fParent->fOriginH;
        fOriginV = fParent->fOriginV;
    }
    if (bounds) {
        fLeft = bounds->GetLeft();
        fTop = bounds->GetTop();
        fWidth = bounds->GetWidth();
        fHeight = bounds->GetHeight();
        fOriginH += fLeft;
        fOriginV += fTop;
    } else if (fParent) {
        fWidth = fParent->fWidth;
        fHeight = fParent->fHeight;
    }
    // Inside a scrolled view the frame's place is in content coordinates.
    if (fParent && fParent->ScrollsChildren()) {
        int32_t sh = 0, sv = 0;
        fParent->GetScrollPosition(&sh, &sv);
        fOriginH -= sh;
        fOriginV -= sv;
    }
    if (GetWindowRef()) Invalidate(kInvalMark);
}

VFrame::~VFrame() {
    // The window's focus manager and hover frame forget the frame before it goes.
    SendMessage(this, kMsgFrameGoing, nullptr);
    // A derived class's override can no longer run here, since its part is already destroyed.
    VFrame::PrepareToDie();
    delete fName;
    fName = nullptr;
    // Leaving the parent comes last because the message above climbs through fParent.
    if (fParent) fParent->RemoveChild(this);
}

void VFrame::SetPosition(int32_t h, int32_t v, bool redraw) {
    if (h == fLeft && v == fTop) return;
    if (!fParent) {
        fLeft = h;
        fTop = v;
        // A frame without a parent is the root of the coordinates: its origin is (0, 0) whatever
        // its position.
        fOriginH = fOriginV = 0;
        return;
    }
    // Marks the old place, so it must run before the origin changes: InvalidateRect builds its
    // rectangle from fOriginH and fOriginV.
    if (redraw) Invalidate(kInvalMark);
    fLeft = h;
    fTop = v;
    UpdateWindowOrigin(fParent->ScrollsChildren());
    Invalidate(redraw ? kInvalMark : kInvalNothing);
}

void VFrame::UpdateWindowOrigin(bool parentScrolls) {
    if (!fParent) return;
    // The parent's origin must already be up to date. The sum is 64-bit so that only the result
    // has to fit: 2,000,000,000 + 200,000,000 exceeds 32 bits, but less a scroll of 100,000,000 it
    // fits again.
    int64_t h = int64_t{fParent->fOriginH} + fLeft;
    int64_t v = int64_t{fParent->fOriginV} + fTop;
    if (parentScrolls) {
        int32_t sh = 0, sv = 0;
        fParent->GetScrollPosition(&sh, &sv);
        h -= sh;
        v -= sv;
    }
    fOriginH = static_cast<int32_t>(h);
    fOriginV = static_cast<int32_t>(v);
}

// The rectangle is local to the frame. Immediate drawing repaints the whole visible frame,
// whatever the rectangle; the rectangle decides only what is validated or marked afterwards.
void VFrame::InvalidateRect(int32_t h, int32_t v, int32_t width, int32_t height, int16_t mode) {
    if (mode == kInvalNothing) return;
    WindowRef window = GetWindowRef();
    if (!window) return;
    if (mode == kInvalDrawNow) {
        VRegion clip;
        GetClipRegion(clip);
        // Entirely covered: nothing to draw and nothing left to update.
        if (clip.IsEmpty()) return;
        if (fTransparent && fParent) {
            VPainter* painter = GetPainter();
            if (!painter) {
                // With the painter in use, the changed mode makes the last call mark the rectangle
                // for a later update instead of validating it.
                mode = kInvalMark;
            } else {
                painter->PushClip(false);
                painter->ClipToRegion(&clip, false);
                // The parent paints itself and every child, this one included, into a buffer
                // of which only this frame's rectangle reaches the window.
                painter->PushOffset(-fLeft, -fTop);
                const bool buffered = painter->BeginBuffered(fParent) == -1;
                painter->ClipToFrame(this, nullptr, true);
                fParent->Draw(*painter);
                // Only a BeginBuffered that answered -1 may be ended. The rectangle is in parent
                // coordinates, which the offset above put in force.
                if (buffered) painter->EndBufferedRect(VRect(fLeft, fTop, fWidth, fHeight), false);
                painter->PopOffset();
                painter->PopClip();
                ReleasePainter();
            }
        } else {
            int32_t sh = 0, sv = 0;
            const bool scrolls = ScrollsChildren();
            if (scrolls) GetScrollPosition(&sh, &sv);
            if (!DrawClippedNow(clip, false, scrolls, sh, sv)) mode = kInvalMark;
        }
    }
    const VRect rect(fOriginH + h, fOriginV + v, width, height);
    UpdateWindowRect(window, &rect, mode == kInvalDrawNow);
}

// False is returned before any state is pushed, so the caller can fall back to marking. Clip,
// offset and buffer are undone in reverse order.
bool VFrame::DrawClippedNow(VRegion& clip, bool intersect, bool offset, int32_t h, int32_t v) {
    VPainter* painter = GetPainter();
    if (!painter) return false;
    painter->PushClip(false);
    painter->ClipToRegion(&clip, intersect);
    if (offset) painter->PushOffset(h, v);
    const bool buffered = painter->BeginBuffered(this) == -1;
    Draw(*painter);
    if (buffered) painter->EndBuffered(false);
    if (offset) painter->PopOffset();
    painter->PopClip();
    ReleasePainter();
    return true;
}

void VFrame::InvalidateChild(VFrame* child) {
    if (fParent)
        fParent->InvalidateChild(child);
    else if (child)
        child->Invalidate(kInvalMark);
}

int32_t VFrame::ParentRequest(int32_t request, void* param) {
    return fParent ? fParent->ParentRequest(request, param) : 0;
}

void VFrame::SetVisible(bool visible) {
    // A repeated call ends here and does not work out fConcealed again.
    if ((fShown != 0) == visible) return;
    // A frame shown under a hidden ancestor stays concealed until that ancestor is shown.
    SetConcealed(!visible || (fParent && !fParent->IsVisible()));
    fShown = visible;
    Invalidate(kInvalMark);
}

bool VFrame::IsWindowActive() {
    return fParent && fParent->IsWindowActive();
}

// The sender is passed up unchanged. If no ancestor answers, the 0 from the top makes QueryPointer
// return null.
int32_t VFrame::SendMessage(VFrame* sender, int32_t message, void* param) {
    return fParent ? fParent->SendMessage(sender, message, param) : 0;
}

VWindow* VFrame::GetWindow() {
    return fParent ? fParent->GetWindow() : nullptr;
}

int32_t VFrame::QueryCommandTip(int32_t commandId) {
    return fParent ? fParent->QueryCommandTip(commandId) : 0;
}

VCommand* VFrame::FindCommand(int32_t commandId) {
    return fParent ? fParent->FindCommand(commandId) : nullptr;
}

// This makes a plain VFrame whatever the object's real class, so a subclass needs its own override
// to be cloned as itself.
VFrame* VFrame::Clone(VView* newParent, bool flag) {
    auto* clone = new VFrame(newParent, nullptr);
    if (clone) clone->CopyFrom(newParent, *this, flag);
    return clone;
}

void VFrame::CopyFrom(VView* newParent, const VFrame& source, bool) {
    fLeft = source.fLeft;
    fTop = source.fTop;
    fWidth = source.fWidth;
    fHeight = source.fHeight;
    fOriginH = source.fOriginH;
    fOriginV = source.fOriginV;
    fCursorId = source.fCursorId;
    fClickable = source.fClickable;
    SetTabStop(source.fTabStop != 0);
    fUserWord = source.fUserWord;
    fLook = source.fLook;
    fShown = source.fShown;
    fEnabled = source.fEnabled;
    fConcealed = source.fConcealed;
    // The clone's constructor joined the new parent already.
    fParent = newParent;
    // Each destructor deletes its fName, so the clone needs its own string; copying the pointer
    // would delete it twice.
    if (source.fName) SetName(*source.fName);
}

void VFrame::GetClipRegion(VRegion& region) {
    if (!fParent) {
        region.SetToXYWH(fOriginH, fOriginV, fWidth, fHeight);
        return;
    }
    fParent->GetClipRegion(region);
    if (region.IsEmpty()) return;
    // Each level can only shrink the region, which is why an empty one returns early. If the
    // parent leaves 0 to 100 across, a frame at 80 with width 50 keeps 80 to 100.
    region.IntersectXYWH(fOriginH, fOriginV, fWidth, fHeight);
    fParent->ExcludeSiblingsAbove(this, region);
}

// The recursion pushes offsets from the top down, so a frame at left 30 in a parent at left 10
// draws at 40. The innermost look is set last.
VPainter* VFrame::GetPainter() {
    if (!fParent) return nullptr;
    VPainter* painter = fParent->GetPainter();
    if (!painter) return nullptr;
    painter->SetLook(fLook);
    painter->PushOffset(fLeft, fTop);
    return painter;
}

WindowRef VFrame::GetWindowRef() {
    VWindow* window = GetWindow();
    return window ? window->GetWindowRef() : nullptr;
}

void VFrame::SetParent(VView* parent) {
    if (parent == fParent) return;
    // Must precede the change of fParent, so that the old ancestors get the message.
    SendMessage(this, kMsgFrameGoing, nullptr);
    if (fParent) {
        fParent->RemoveChild(this);
        Invalidate(kInvalMark); // still reaches the old window
    }
    fParent = parent;
    if (fParent) {
        fParent->AddChild(this);
        UpdateWindowOrigin(fParent->ScrollsChildren());
        Invalidate(kInvalMark);
    }
}

// Unlike SetParent, this neither announces the move nor invalidates either place; the caller must
// see to both.
void VFrame::SetParentQuietly(VView* parent) {
    if (parent == fParent) return;
    if (fParent) fParent->RemoveChild(this);
    fParent = parent;
    if (fParent) {
        fParent->AddChild(this);
        UpdateWindowOrigin(fParent->ScrollsChildren());
    }
}

void VFrame::ReleasePainter() {
    if (fParent) fParent->ReleasePainter();
}

// The request climbs unchanged, and only the topmost frame touches the window's update region.
void VFrame::UpdateWindowRect(WindowRef window, const VRect* rect, bool validate) {
    if (fParent) {
        fParent->UpdateWindowRect(window, rect, validate);
        return;
    }
    Rect bounds{};
    if (rect)
        rect->ToQDRect(bounds);
    else
        GetWindowPortBounds(window, &bounds);
    // Validating takes the area out of the update region, so what was just drawn is not drawn
    // again at the next update event.
    if (validate)
        ValidWindowRect(window, &bounds);
    else
        InvalWindowRect(window, &bounds);
}

int16_t VFrame::GetEffectiveLook() const {
    const VFrame* frame = this;
    // Looks of -2 or lower climb, while -1 stops. With -2 here, -2 in the parent and 3 above it,
    // the answer is 3.
    while (frame->fParent && frame->fLook <= kLookInherit)
        frame = frame->fParent;
    return frame->fLook;
}

bool VFrame::IsAtGrowCorner() {
    VWindow* window = GetWindow();
    return window && window->IsGrowCorner(*this);
}
