/*
 * Compares the form's area of the window with the view's current rectangle and passes each axis's
 * difference on separately. An axis's difference is first cut down at the content edge, then every
 * object record's near and far coordinates go through one shared rule, so width and height use the
 * same code with a flag choosing the fields. Arithmetic runs in 32 bits and is narrowed only when
 * stored. The old rectangle has to be read before the view is resized, and the resize event comes
 * last, once port and update hold are restored. Text measuring at the end stands apart from this
 * path.
 */
#include "forms/execution/FormResizing.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstdint>

#include "forms/definitions/FormPageObjects.h"
#include "forms/execution/ButtonStrip.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int16_t kWidestCoordinate = 32767;

// Saturates instead of wrapping: a right side of 32700 moved by 100 becomes 32767, not a negative
// coordinate.
int16_t Clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}
// An inverted rectangle counts as width 0, so differences of widths never start from a negative
// size.
int32_t Width(const Rect& r) {
    return std::max<int32_t>(r.right - r.left, 0);
}
int32_t Height(const Rect& r) {
    return std::max<int32_t>(r.bottom - r.top, 0);
}

// A null window, or one whose record cannot be copied, counts as not suspended.
bool UpdatesSuspended(WindowRef window) {
    WindowRecord record{};
    return window && GetWindowRecordCopy(window, &record) && record.updateHold > 0;
}

// The window edge as a virtual splitter at `edge` along one axis: what one object's near and
// far coordinates become for a change of the view's size there.
struct Span {
    int32_t nearSide;
    int32_t farSide;
};
// The flags decide everything only for an object wholly before the edge, where moving wins over
// growing. A far side exactly on the edge is still before it, while a near side exactly on it
// counts as across. With edge 400 and change 50, a growing 100..200 becomes 100..250, a moving one
// 150..250, and an unflagged 380..420 becomes 380..470.
Span FollowEdge(Span s, int32_t edge, int32_t change, bool moves, bool grows) {
    if (s.farSide <= edge) {
        // Wholly before the edge: moving objects move, growing ones grow.
        if (moves) {
            s.nearSide += change;
            s.farSide += change;
        } else if (grows) {
            s.farSide += change;
        }
    } else if (s.nearSide > edge) {
        // Beyond the edge: the object moves with it.
        s.nearSide += change;
        s.farSide += change;
    } else {
        // Across the edge: its far side follows; a moving object takes its near side along.
        if (moves) s.nearSide += change;
        s.farSide += change;
    }
    // A shrink larger than the object leaves it empty rather than inverted: a growing 10..30 with
    // change -40 ends as 10..10.
    s.farSide = std::max(s.farSide, s.nearSide);
    return s;
}

// Every object record of every page follows the edge along one axis.
void ApplyEdgeChange(VFormContext* context, bool horizontal, int32_t edge, int32_t change) {
    if (change == 0) return;
    VFormObjectIterator records(context->GetFormHeader());
    while (FormRecordHandle r = records.Next()) {
        if (!*r) continue;
        const uint8_t flags = (*r)->optionByte;
        bool moves = (flags & (horizontal ? kResizeMoveH : kResizeMoveV)) != 0;
        bool grows = (flags & (horizontal ? kResizeGrowH : kResizeGrowV)) != 0;
        // Orientation 1 is matched with the horizontal pass and other values with the vertical
        // one, so such an object loses its flags on one axis only and still obeys them on the
        // other.
        auto* object = FromRef32As<VFormObject>((*r)->runtimeObject);
        int16_t orientation = -1;
        // A splitter moving along this axis keeps its place: its flags count as clear.
        if (object && object->GetAutoSizeInfo(&orientation) && (orientation == 1) == horizontal)
            moves = grows = false;
        // Changed as a copy, so the other axis's two coordinates are handed on untouched.
        Rect rect = (*r)->bounds;
        const Span before = horizontal ? Span{rect.left, rect.right} : Span{rect.top, rect.bottom};
        const Span after = FollowEdge(before, edge, change, moves, grows);
        if (after.nearSide == before.nearSide && after.farSide == before.farSide) continue;
        if (horizontal) {
            rect.left = Clamp16(after.nearSide);
            rect.right = Clamp16(after.farSide);
        } else {
            rect.top = Clamp16(after.nearSide);
            rect.bottom = Clamp16(after.farSide);
        }
        // A live object takes the new rectangle through its own setter; the record is written
        // directly only when there is no object.
        if (object)
            object->SetBounds(rect, true);
        else
            (*r)->bounds = rect;
    }
}

// The change that applies at the form's content edge, and where: false when none applies.
bool LimitByContentEdge(VFormContext* context, bool horizontal, int32_t oldSize, int32_t change,
                        int32_t* at, int32_t* applied) {
    *at = oldSize;
    *applied = change;
    const bool mustFit = horizontal ? context->MustFitWidth() : context->MustFitHeight();
    // A form that must fit takes the whole change at the old size, with no content limit.
    if (mustFit || change == 0) return change != 0;
    if (change > 0) {
        context->UpdateContentSize(false);
        // Growth first uses up the room still missing to show the content. From 400 by 100 with
        // content 450, the objects get only 50, applied at 450; growth by 50 or less changes
        // nothing.
        const int32_t edge = horizontal ? context->GetContentWidth() : context->GetContentHeight();
        if (edge >= oldSize) {
            if (oldSize + change <= edge) return false;
            *applied = oldSize + change - edge;
            *at = edge;
        }
        return true;
    }
    // A shrink is measured against a freshly computed layout size, not the context's content size
    // used for growth.
    int16_t layoutWidth = 0, layoutHeight = 0;
    ComputeFormContentSize(context->GetFormHeader(), context->GetPageObjects(), &layoutWidth,
                           &layoutHeight);
    const int32_t edge = horizontal ? layoutWidth : layoutHeight;
    // The view already cuts into the layout here, so a further shrink leaves the objects alone.
    // Otherwise it stops at the layout: from 500 by -100 with layout 450, only -50 applies.
    if (oldSize < edge) return false;
    *applied = std::max(change, edge - oldSize);
    return *applied != 0;
}

void ResizeObjects(VFormContext* context, bool horizontal, int32_t oldSize, int32_t change) {
    if (!context || !context->GetFormHeader() || !context->UsesFormSizeSettings()) return;
    int32_t at = 0, applied = 0;
    if (!LimitByContentEdge(context, horizontal, oldSize, change, &at, &applied)) return;
    // The splitting edge lies past the scroll bar: a limit of 450 with a bar of 15 splits at 465.
    const int32_t bar = horizontal ? context->GetScrollBarWidth() : context->GetScrollBarHeight();
    ApplyEdgeChange(context, horizontal, at + bar, applied);
    context->MarkLayoutChanged();
}

// Form event 29 at once, or after the current event.
void RunResizeEvent(saisierec* context, bool now) {
    // The mark is cleared before the methods run, so an earlier postponed event does not run a
    // second time and a mark set by those methods survives.
    if (now) {
        context->resizeEventPending = 0;
        RunFormEventMethods(context, kFormEventResized, 0, nullptr, nullptr, false);
    } else {
        context->resizeEventPending = 1;
    }
}

} // namespace

void ResizeObjectsHorizontally(VFormContext* context, int32_t oldWidth, int32_t change) {
    ResizeObjects(context, true, oldWidth, change);
}

void ResizeObjectsVertically(VFormContext* context, int32_t oldHeight, int32_t change) {
    ResizeObjects(context, false, oldHeight, change);
}

int AdaptToWindowSize(saisierec* context, bool sendResizeNow, bool force) {
    if (!context) return 0;
    WindowRef const window = context->window;
    if (!force && (context->methodDepth != 0 || UpdatesSuspended(window))) return 0;
    if (!window || ProcessIsWindowless()) {
        // Nothing to lay out: the form still hears that its window changed.
        RunResizeEvent(context, sendResizeNow);
        return 0;
    }
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
    ChangeWindowUpdateHold(window, false);
    Rect old;
    context->GetOriginInWindow(&old, false);
    Rect port;
    GetPortBounds(GetWindowPort(window), &port);
    Rect area;
    FormContentRectInWindow(context, &area, port);
    const int32_t dw = Width(area) - Width(old);
    const int32_t dh = Height(area) - Height(old);
    // A view that was never sized has no old size for the objects to follow: it only takes the
    // window's.
    if (dw != 0) {
        // The stored size is tested before the view takes its new one, since afterwards the unset
        // marker could no longer be recognised.
        if (context->GetStoredViewWidth() != kUnsetViewSize)
            ResizeObjectsHorizontally(context, Width(old), dw);
        context->SetViewWidth(Clamp16(Width(area)));
    }
    if (dh != 0) {
        if (context->GetStoredViewHeight() != kUnsetViewSize)
            ResizeObjectsVertically(context, Height(old), dh);
        context->SetViewHeight(Clamp16(Height(area)));
    }
    const bool changed = dw != 0 || dh != 0;
    if (changed) {
        if (context->buttonStrip) UpdateButtonStrip(context->buttonStrip, true);
        context->UpdateContentSize(true);
        InvalWindowRect(window, &port);
    }
    // Hold and port are restored before the event, so the form's methods run with updates released
    // and the caller's port current.
    ChangeWindowUpdateHold(window, true);
    SetPort(savedPort);
    if (changed) RunResizeEvent(context, sendResizeNow);
    return 0;
}

int16_t MeasureTextLines(Handle text, int32_t length, const Rect& rect, int16_t font, int16_t size,
                         int16_t style, int16_t pixels, int16_t* linesPerPixels,
                         int16_t* firstLineLimit) {
    // Cleared ahead of the early return, so callers get defined outputs even for empty text.
    if (linesPerPixels) *linesPerPixels = 0;
    if (firstLineLimit) *firstLineLimit = 0;
    if (!text || !*text || length <= 0) return 0;
    // Keeps the count from reading past the end of the handle's block.
    length = std::min<int32_t>(length, int32_t(GetHandleSize(text)));
    RgnHandle savedClip = NewRgn();
    if (savedClip) GetClip(savedClip);
    const Rect widest{-kWidestCoordinate, -kWidestCoordinate, kWidestCoordinate, kWidestCoordinate};
    ClipRect(&widest);
    // The raw text pointer must stay valid during the count, so the block is locked; restoring the
    // saved state keeps a lock the caller already had.
    const SignedByte state = HGetState(text);
    HLock(text);
    int16_t lineHeight = 1;
    const int32_t lines = CountTextLines(reinterpret_cast<const uint8_t*>(*text), length, rect,
                                         font, size, style, &lineHeight);
    HSetState(text, state);
    if (savedClip) {
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
    // Guards both divisions below against a line height of zero.
    lineHeight = std::max<int16_t>(lineHeight, 1);
    if (linesPerPixels) *linesPerPixels = int16_t(pixels / lineHeight);
    if (firstLineLimit) {
        // Only whole lines count: height 100 with lines of 12 shows 8, so 20 lines give a limit of
        // 13, and 5 lines give 0.
        const int32_t shown = Height(rect) / lineHeight;
        *firstLineLimit = Clamp16(std::max<int32_t>(lines - shown + 1, 0));
    }
    return Clamp16(lines);
}
