// The visible area of a form context: content size, scrolling, coordinates, drawing and the
// window's activity and updates.
#include <kzmac/Appearance.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/StoredFields.h>

#include <algorithm>

#include "drawing/OffscreenBuffer.h"
#include "drawing/painters/ScreenPainters.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "forms/definitions/FormPageObjects.h"
#include "forms/execution/DefaultButtonDrawing.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormScroller.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"

namespace {

int16_t Clamp16(int32_t v) {
    // Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
    // coordinate.
    return int16_t(std::clamp<int32_t>(v, -32768, 32767));
}

int32_t ThemeScrollBarWidth() {
    int32_t width = 0;
    // A failed query or a width that isn't positive falls back to 16 pixels, so callers always get
    // a usable thickness.
    if (GetThemeMetric(kThemeMetricScrollBarWidth, &width) != noErr || width <= 0) return 16;
    return width;
}

} // namespace

// ---- size ----

void VFormContext::GetContentSize(int32_t* width, int32_t* height) {
    int32_t w = 0;
    int32_t h = 0;
    if (fFormHeader) {
        // Measuring a page needs its records in fPageObjects, so the loop really switches pages;
        // the saved number brings the current page back afterwards.
        const int32_t saved = fCurrentPage;
        const int16_t pages = RecordAs<FormHeaderRecord>(fFormHeader)->pageCount;
        for (int32_t page = pages; page >= 1; --page) {
            SetCurrentPage(page);
            int16_t pw = 0;
            int16_t ph = 0;
            ComputeFormContentSize(fFormHeader, fPageObjects, &pw, &ph);
            // Width and height are maximised separately and may come from different pages: 400 by
            // 300 and 300 by 500 give 400 by 500.
            w = std::max<int32_t>(w, pw);
            h = std::max<int32_t>(h, ph);
        }
        SetCurrentPage(saved);
    }
    // The result can fall below zero, for instance without a form but with a bar shown;
    // UpdateContentSize raises it to 0 before storing it.
    w -= GetScrollBarWidth();
    h -= GetScrollBarHeight();
    if (width) *width = w;
    if (height) *height = h;
}

void VFormContext::UpdateContentSize(bool force) {
    if (!force && fSizedAtStamp == fLayoutStamp) return;
    int32_t w = 0;
    int32_t h = 0;
    GetContentSize(&w, &h);
    fContentWidth = std::max<int32_t>(0, w);
    fContentHeight = std::max<int32_t>(0, h);
    // The scroller is told only after the new sizes are stored, because MaxScrollH and MaxScrollV
    // derive from them.
    if (fScroller) fScroller->UpdateScrollBars();
    fSizedAtStamp = fLayoutStamp;
}

int32_t VFormContext::GetScrollBarWidth() {
    // Only a root gives up room to scroll bars, so a nested context reports no width here and no
    // height below.
    if (fParent) return 0;
    if (fScroller) return fScroller->HasVerticalBar() ? ThemeScrollBarWidth() : 0;
    // Without a scroller, the setting of the nearest record context decides.
    return RecordWindowShowsScrollBars() ? ThemeScrollBarWidth() : 0;
}

int32_t VFormContext::GetScrollBarHeight() {
    if (fParent) return 0;
    // The theme has one thickness for both directions, so the horizontal bar's height uses the
    // same metric.
    if (fScroller) return fScroller->HasHorizontalBar() ? ThemeScrollBarWidth() : 0;
    return RecordWindowShowsScrollBars() ? ThemeScrollBarWidth() : 0;
}

bool VFormContext::RecordWindowShowsScrollBars() {
    saisierec* record = GetRecordContext();
    return record && record->showScrollBars != 0;
}

bool VFormContext::UsesFormSizeSettings() const {
    return fFormHeader && RecordAs<FormHeaderRecord>(fFormHeader)->sizeOption != 0;
}

bool VFormContext::MustFitWidth() {
    if (!UsesFormSizeSettings()) return false;
    // Mode 1 always fits and any other nonzero mode never does; mode 0 fits only while there is no
    // horizontal bar to reach the hidden part.
    if (fHBarMode == 1) return true;
    if (fHBarMode != 0) return false;
    return !fScroller || !fScroller->HasHorizontalBar();
}

bool VFormContext::MustFitHeight() {
    if (!UsesFormSizeSettings()) return false;
    // The same rule as for the width, decided by the vertical bar.
    if (fVBarMode == 1) return true;
    if (fVBarMode != 0) return false;
    return !fScroller || !fScroller->HasVerticalBar();
}

// ---- scrolling ----

int32_t VFormContext::GetHScrollStep() {
    return kFormScrollStep;
}

int32_t VFormContext::GetVScrollStep() {
    return kFormScrollStep;
}

int32_t VFormContext::GetViewWidth() {
    Rect r;
    GetViewRect(&r, true, false);
    return r.right - r.left;
}

int32_t VFormContext::GetViewHeight() {
    Rect r;
    GetViewRect(&r, false, true);
    return r.bottom - r.top;
}

int32_t VFormContext::MaxScrollH() {
    // Content 800 wide in a view of 600 can scroll by 200; content that fits gives 0, which pins
    // the position at the origin.
    return std::max<int32_t>(0, fContentWidth - GetViewWidth());
}

int32_t VFormContext::MaxScrollV() {
    return std::max<int32_t>(0, fContentHeight - GetViewHeight());
}

void VFormContext::ScrollHTo(int32_t pos, bool updateBar, bool redraw) {
    // With a maximum of 200, a request for 250 becomes 200; if the position is already 200,
    // nothing is redrawn.
    pos = std::clamp<int32_t>(pos, 0, MaxScrollH());
    if (pos == fScrollH) return;
    if (redraw) {
        WindowRef window = GetWindowRef();
        // An update still pending was recorded for the old position, so it is drawn before the
        // position changes.
        if (window && HasPendingUpdate(window)) RedrawFromRoot();
    }
    const int32_t old = fScrollH;
    // Stored before ScrollBy runs, since FormToWindowRect reads the field and the objects must be
    // placed by the new value.
    fScrollH = pos;
    if (updateBar && fScroller) fScroller->SetHorizontalValue(pos);
    ScrollBy(pos - old, 0, redraw);
}

void VFormContext::ScrollVTo(int32_t pos, bool updateBar, bool redraw) {
    pos = std::clamp<int32_t>(pos, 0, MaxScrollV());
    if (pos == fScrollV) return;
    if (redraw) {
        WindowRef window = GetWindowRef();
        // As for horizontal scrolling, pending updates are drawn while the old position still
        // holds.
        if (window && HasPendingUpdate(window)) RedrawFromRoot();
    }
    const int32_t old = fScrollV;
    fScrollV = pos;
    if (updateBar && fScroller) fScroller->SetVerticalValue(pos);
    ScrollBy(0, pos - old, redraw);
}

// Moves no pixels: the current page's objects recompute their window rectangles and the view is
// invalidated. The distances only tell GetViewRect which directions changed, so the position must
// already be set.
void VFormContext::ScrollBy(int32_t dx, int32_t dy, bool redraw) {
    for (FormRecordHandle r = fPageObjects; r; r = FormRecordFromRef((*r)->next))
        if (auto* object = FromRef32As<VFormObject>((*r)->runtimeObject))
            object->UpdateWindowRect();
    Rect view;
    GetViewRect(&view, dx != 0, dy != 0);
    InvalidateRect(view);
    if (redraw) RedrawFromRoot();
}

// Scrolls just far enough to show the rectangle, each direction on its own, and leaves the drawing
// to a later update. Both rectangles are compared in window coordinates. With a view from 0 to 600
// and an object from 580 to 640, the position grows by 40 plus a margin of 10, which puts the
// object's right edge at 590.
void VFormContext::ScrollRectIntoView(const Rect& rect) {
    Rect object;
    FormToWindowRect(&object, rect);
    Rect view;
    GetOriginInWindow(&view, false);
    bool scrolledH = false;
    bool scrolledV = false;
    if (object.left < view.left || object.right > view.right) {
        const bool narrower = object.right - object.left < view.right - view.left;
        const int32_t margin = narrower ? kScrollIntoViewMargin : 0;
        // An object at least as wide as the view can't fit with a margin. It is moved only if it
        // leaves part of the view uncovered; one that spans the whole view stays put.
        if (narrower || object.left > view.left || object.right < view.right) {
            const int32_t before = fScrollH;
            if (object.left < view.left)
                ScrollHTo(fScrollH - (view.left - object.left + margin), true, false);
            else if (object.right > view.right)
                ScrollHTo(fScrollH + (object.right - view.right) + margin, true, false);
            // Compared with the real position, because ScrollHTo limits the request and may not
            // have moved at all.
            scrolledH = fScrollH != before;
        }
    }
    if (object.top < view.top || object.bottom > view.bottom) {
        const bool shorter = object.bottom - object.top < view.bottom - view.top;
        const int32_t margin = kScrollIntoViewMargin;
        if (shorter || object.top > view.top || object.bottom < view.bottom) {
            const int32_t before = fScrollV;
            if (object.top < view.top)
                ScrollVTo(fScrollV - (view.top - object.top + margin), true, false);
            else if (object.bottom > view.bottom)
                ScrollVTo(fScrollV + (object.bottom - view.bottom) + margin, true, false);
            scrolledV = fScrollV != before;
        }
    }
    // The scroll calls ran without redrawing, so one invalidation covers both directions, and none
    // happens if nothing moved.
    if (scrolledH || scrolledV) {
        Rect area;
        GetViewRect(&area, scrolledH, scrolledV);
        InvalidateRect(area);
    }
}

// ---- coordinates ----

void VFormContext::GetViewRect(Rect* out, bool, bool) {
    // The base ignores both bar flags; a derived context that leaves room for bars overrides this,
    // and GetViewWidth and GetViewHeight then follow it.
    GetOriginInWindow(out, false);
}

void VFormContext::GetOriginInWindow(Rect* out, bool clipToParent) {
    if (!out) return;
    // A root's rectangle is its origin plus the stored view size. A view never set is 32767 wide,
    // so an origin of 10 would give 32777, which is clamped to 32767.
    if (!fParent) {
        *out = Rect{fOriginV, fOriginH, Clamp16(int32_t(fOriginV) + fViewHeight),
                    Clamp16(int32_t(fOriginH) + fViewWidth)};
        return;
    }
    // A subform context: the subform object's place in the parent, sized to the view. The
    // subform object is the list context's (list forms and subforms); until then a nested
    // context sits at the parent's origin.
    Rect place{0, 0, fViewHeight, fViewWidth};
    // Going through the parent's conversion brings in the parent's origin and scroll position, and
    // through it those of every context above.
    fParent->FormToWindowRect(out, place);
    if (clipToParent) {
        Rect parent;
        fParent->GetOriginInWindow(&parent, false);
        // Clipping is against the direct parent's unclipped rectangle only; no overlap gives an
        // all-zero rectangle.
        if (!SectRect(out, &parent, out)) *out = Rect{0, 0, 0, 0};
    }
}

void VFormContext::FormToWindowRect(Rect* out, const Rect& in) {
    if (!out) return;
    Rect origin;
    GetOriginInWindow(&origin, false);
    // With the origin at 20 and a scroll position of 50 the shift is -30, so form position 100
    // lands at window position 70. The sums stay in 32 bits until they are clamped.
    const int32_t dh = int32_t(origin.left) - fScrollH;
    const int32_t dv = int32_t(origin.top) - fScrollV;
    *out = Rect{Clamp16(in.top + dv), Clamp16(in.left + dh), Clamp16(in.bottom + dv),
                Clamp16(in.right + dh)};
}

void VFormContext::NormalizeListLayout(uint8_t* layout) {
    if (!layout) return;
    int16_t footer = LoadS16BE(layout + 0);
    int16_t header = LoadS16BE(layout + 2);
    int16_t detail = LoadS16BE(layout + 4);
    int16_t breakLine = LoadS16BE(layout + 6);
    // Each marker is checked against the one corrected just before it, so the order of these tests
    // matters. Header 40, detail 20, break 0 and footer 0 become 40, 41, 41 and 41.
    if (header < 0) header = 0;
    if (detail < header) detail = int16_t(header + 1);
    if (breakLine < detail) breakLine = detail;
    if (footer < breakLine) footer = breakLine;
    Store16BE(layout + 0, uint16_t(footer));
    Store16BE(layout + 2, uint16_t(header));
    Store16BE(layout + 4, uint16_t(detail));
    Store16BE(layout + 6, uint16_t(breakLine));
}

// ---- drawing ----

void VFormContext::Draw(const Rect* rect) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port) return;
    RgnHandle region = NewRgn();
    if (!region) return;
    // Drawing starts from what the current port shows; a given rectangle can only narrow that,
    // never widen it.
    GetPortVisibleRegion(port, region);
    if (rect) {
        RgnHandle r = NewRgn();
        if (!r) {
            DisposeRgn(region);
            return;
        }
        RectRgn(r, rect);
        SectRgn(region, r, region);
        DisposeRgn(r);
    }
    if (EmptyRgn(region)) {
        DisposeRgn(region);
        return;
    }
    RgnHandle savedClip = NewRgn();
    if (!savedClip) {
        DisposeRgn(region);
        return;
    }
    GetClip(savedClip);
    if (fExcludedRegion) {
        // The excluded region is rebuilt on every draw from the current page's objects that aren't
        // hidden, so areas of a page left earlier don't linger.
        SetEmptyRgn(fExcludedRegion);
        RgnHandle shape = NewRgn();
        if (shape) {
            for (FormRecordHandle r = fPageObjects; r; r = FormRecordFromRef((*r)->next)) {
                if ((*r)->flags & kFormRecordHiddenFlag) continue;
                if (auto* object = FromRef32As<VFormObject>((*r)->runtimeObject))
                    object->AddVisibleRegion(shape, fExcludedRegion);
            }
            DisposeRgn(shape);
        }
        // The objects' own areas are taken out before the region becomes both the clip and the
        // limit of the drawing area.
        DiffRgn(region, fExcludedRegion, region);
    }
    SetClip(region);
    Rect originRect;
    // Clipped to the parent, so a nested context doesn't paint outside the form around it.
    GetOriginInWindow(&originRect, true);
    RgnHandle area = NewRgn();
    if (area) {
        RectRgn(area, &originRect);
        SectRgn(area, region, area);
        if (!EmptyRgn(area)) {
            Rect bounds;
            GetRegionBounds(area, &bounds);
            // Background and objects are composed offscreen and appear together when the buffer
            // ends, which avoids flicker. The background has to come first, since the objects are
            // painted over it.
            BeginOffscreenDrawing(&bounds, port);
            VI_Handler* look =
                fFormHeader
                    ? FromRef32As<VI_Handler>(RecordAs<FormHeaderRecord>(fFormHeader)->lookHandler)
                    : nullptr;
            DrawLookBackgroundInRect(&bounds, look, GetWindowRef());
            // List rows are drawn by list contexts; the record context's default buttons by it.
            if (!fListMode) DrawObjects(area, true, -1);
            EndOffscreenDrawing();
            // The theme's default buttons over the page now on the screen, each over the
            // background it keeps.
            if (!fListMode) RefreshThemeButtonBackgrounds(this);
        }
        DisposeRgn(area);
    }
    // The scroll bars are drawn outside the buffer and even when the form area is empty, but still
    // under the region's clip.
    if (fScroller) fScroller->DrawScrollBars();
    SetClip(savedClip);
    DisposeRgn(savedClip);
    DisposeRgn(region);
}

void VFormContext::DrawObjects(RgnHandle region, bool flag, int32_t visibilityFlags) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || !region) return;
    RgnHandle savedClip = NewRgn();
    if (!savedClip) return;
    GetClip(savedClip);
    RgnHandle clip = NewRgn();
    if (clip) {
        // Intersected with the caller's clip, so drawing can't spread beyond what was already
        // allowed.
        SectRgn(savedClip, region, clip);
        SetClip(clip);
        DisposeRgn(clip);
    }
    // Objects may change the port's text settings; font, size and face are put back after the
    // loop.
    const int16_t font = GetPortTextFont(port);
    const int16_t size = GetPortTextSize(port);
    const Style face = GetPortTextFace(port);
    PenNormal();
    Rect regionBounds;
    GetRegionBounds(region, &regionBounds);
    RgnHandle probe = NewRgn();
    VPainter* painter = nullptr;
    for (FormRecordHandle r = fPageObjects; r; r = FormRecordFromRef((*r)->next)) {
        if ((*r)->flags & kFormRecordHiddenFlag) continue;
        auto* object = FromRef32As<VFormObject>((*r)->runtimeObject);
        if (!object || !object->IsVisibleInContext(visibilityFlags)) continue;
        Rect content;
        object->GetContentRect(&content, false);
        // RectInRgn can answer true when only the region's bounding box is touched, so a hit is
        // confirmed by a real intersection. If the probe region couldn't be made, the rough answer
        // stands.
        bool inside = RectInRgn(&content, region);
        if (inside && probe) {
            RectRgn(probe, &content);
            SectRgn(probe, region, probe);
            inside = !EmptyRgn(probe);
        }
        if (!inside) continue;
        // Neighbouring objects with a view share one painter. It is deleted before an object
        // without a view draws and made again when needed, so view, view, plain, view uses two
        // painters.
        if (object->HasView()) {
            if (!painter) painter = new VScreenPainter(port);
        } else if (painter) {
            delete painter;
            painter = nullptr;
        }
        object->Draw(painter, flag);
    }
    delete painter;
    if (probe) DisposeRgn(probe);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    SetClip(savedClip);
    DisposeRgn(savedClip);
}

// ---- window ----

bool VFormContext::IsInActiveWindow() {
    VFormContext* root = GetRoot();
    WindowRef window = root->GetWindowRef();
    // Without a window the context counts as active, even while the application is in the
    // background.
    if (!window) return true;
    if (gApplicationInBackground) return false;
    if (IsActiveWindow(window)) return true;
    WindowClass windowClass = 0;
    if (GetWindowClass(window, &windowClass) == noErr &&
        (windowClass == kPlainWindowClass || windowClass == kFloatingWindowClass ||
         windowClass == kSheetWindowClass))
        return true;
    if (window == GetModalFocusWindow()) return true;
    // The last resort is the root's override; one set on a nested context has no effect here.
    return root->fActiveOverride != 0;
}

bool VFormContext::IsWindowModal() {
    WindowRef window = GetWindowRef();
    // The null test matters: with no window and no modal window, the comparison alone would answer
    // true.
    return window && window == GetModalFocusWindow();
}

bool VFormContext::RedrawFromRoot() {
    // Drawing starts at the root even when a nested context asks, because the window's update
    // covers the whole form.
    VFormContext* root = GetRoot();
    WindowRef window = root->GetWindowRef();
    if (!window) return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Draw paints into the current port, so the window's port is set first and the caller's port
    // restored at the end.
    SetPort(GetWindowPort(window));
    BeginWindowUpdate(window);
    root->Draw(nullptr);
    EndWindowUpdate(window);
    SetPort(saved);
    return true;
}

void VFormContext::InvalidateRect(const Rect& rect) {
    WindowRef window = GetWindowRef();
    if (!window || EmptyRect(&rect)) return;
    // Only marks the area for updating; nothing is painted until an update or RedrawFromRoot.
    InvalidateWindowRect(window, &rect);
}

void VFormContext::InvalidateRegion(RgnHandle region) {
    WindowRef window = GetWindowRef();
    if (!window || !region || EmptyRgn(region)) return;
    AddPendingUpdateRegion(window, region);
}

void VFormContext::EnableWindowUpdates(bool enable) {
    WindowRef window = GetWindowRef();
    // Without a window there is no hold to change, so the call does nothing.
    if (!window) return;
    ChangeWindowUpdateHold(window, enable);
}
