// Drag and drop of text-edit frames: which drags a frame takes, the drop caret and the
// auto-scroll while a drag moves over it, the drop handed to the owner's handler, and the image
// of the selected text that a drag out of the frame shows.
#include <kzmac/Appearance.h>
#include <kzmac/CoreGraphics.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>

#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VSystem.h"
#include "ui/VDragDropDragger.h"

namespace {

// The margin inside the view's edges where a drag scrolls the text.
constexpr int32_t kAutoScrollMargin = 10;
// Ticks between scroll steps: the first wait, and the shortest the waits come down to.
constexpr uint32_t kAutoScrollFirstDelay = 5;
constexpr uint32_t kAutoScrollLeastDelay = 2;
// The scroll bar width when the theme does not say.
constexpr int32_t kDefaultScrollBarWidth = 16;
// Where the drop flavours are read from.
constexpr FourCharCode kDropUnicode = 0x75747874; // 'utxt'
constexpr FourCharCode kDropMacText = 0x54455854; // 'TEXT'

// Drag tracking phases.
constexpr int16_t kDragEntering = 0;
constexpr int16_t kDragLeaving = 1;

int32_t FirstLineHeight(VTextEngine& engine) {
    Fixed width = 0, height = 0;
    engine.GetLineMetrics(0, &width, &height);
    return height >> 16;
}

// Inverts the drop caret at the offset in the engine's window: an exclusive-or line from one
// pixel below the offset's point down the first line's height; drawing it twice erases it.
void InvertDropCaret(VTextEngine& engine, int32_t offset) {
    WindowRef window = engine.GetWindow();
    if (!window || offset < 0) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
    PenState pen{};
    GetPenState(&pen);
    RGBColor fore{};
    GetForeColor(&fore);
    PenNormal();
    PenMode(patXor);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    Rect view{};
    engine.GetViewRect(&view);
    int32_t h = 0, v = 0;
    engine.PointFromOffset(offset, &h, &v);
    const int32_t x = view.left + h, y = view.top + v;
    MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y + 1));
    LineTo(static_cast<int16_t>(x), static_cast<int16_t>(y + FirstLineHeight(engine)));
    SetPenState(&pen);
    RGBForeColor(&fore);
    SetPort(saved);
}

void EraseDropCaret(VTextEngine& engine) {
    if (engine.ShownCaretOffset() >= 0) InvertDropCaret(engine, engine.ShownCaretOffset());
    engine.ShownCaretOffset() = -1;
}

// The drop caret for the mouse at the frame-local point: none over the selection (its inside,
// or its edges on the selection's side), else at the offset under the mouse.
void ShowDropCaret(VTextEngine& engine, const VPoint& local) {
    const int32_t offset = engine.OffsetFromPoint(local.GetX(), local.GetY());
    engine.TargetCaretOffset() = offset;
    int32_t start = 0, end = 0;
    engine.GetSelection(&start, &end);
    int32_t startH = 0, endH = 0, v = 0;
    engine.PointFromOffset(start, &startH, &v);
    engine.PointFromOffset(end, &endH, &v);
    const bool overSelection = (offset > start && offset < end) ||
                               (offset == start && local.GetX() >= startH) ||
                               (offset == end && local.GetX() <= endH);
    if (offset < 0 || overSelection) {
        EraseDropCaret(engine);
        return;
    }
    if (offset == engine.ShownCaretOffset()) return;
    EraseDropCaret(engine);
    InvertDropCaret(engine, offset);
    engine.ShownCaretOffset() = offset;
}

void WaitTicks(uint32_t ticks) {
    const uint32_t start = TickCount();
    while (TickCount() - start < ticks) {
    }
}

// The step that brings the text under a mouse near one edge of the view: toward the start
// within the margin of the near edge, toward the end within the margin of the far one; none
// when the view's far edge would pass the end of the laid-out text.
int32_t ScrollStep(int32_t mouse, int32_t extent, int32_t scrolled, int32_t textExtent) {
    int32_t step = 0;
    if (mouse < kAutoScrollMargin)
        step = mouse - kAutoScrollMargin;
    else if (mouse > extent - kAutoScrollMargin)
        step = mouse - extent + kAutoScrollMargin;
    if (scrolled + extent + step > textExtent && step > 0) step = 0;
    return step;
}

VFrameTextEdit* AsTextEdit(VFrame* frame) {
    return dynamic_cast<VFrameTextEdit*>(frame);
}

} // namespace

// --- accepting and tracking ---

bool VFrameTextEdit::CanAcceptDrag(VDragger* drag, const VPoint&) {
    if (!fEngine || !fEngine->GetTXNObject()) return false;
    if (!fEngine->GetOption(22) || !fEngine->IsVisible() || !fEngine->GetOption(18)) return false;
    // A password's characters are not dragged out of its frame.
    if (drag && drag->GetSourceFrame() != this) {
        VFrameTextEdit* source = AsTextEdit(drag->GetSourceFrame());
        if (source && source->IsPassword()) return false;
    }
    return true;
}

void VFrameTextEdit::DragHookA(VDragDropDragger* drag, const VPoint& local, int16_t state,
                               DragDropInfo&) {
    if (!fEngine || !fEngine->GetTXNObject()) return;
    if (state == kDragEntering && drag) {
        int32_t h = 0, v = 0;
        GetScreenOrigin(&h, &v);
        drag->GetHiliteRegion().SetToXYWH(h, v, fWidth, fHeight);
    }
    if (state == kDragLeaving) {
        SetThemeCursor(kThemeArrowCursor);
        EraseDropCaret(*fEngine);
        fEngine->TargetCaretOffset() = -1;
        return;
    }
    const bool fromElsewhere = !drag || drag->GetSourceFrame() != this;
    SetThemeCursor(fromElsewhere || IsOptionKeyDown() ? kThemeCopyArrowCursor : kThemeArrowCursor);

    const bool scrollsH = fEngine->GetOption(4) || fEngine->GetOption(5);
    const bool scrollsV = fEngine->GetOption(2) || fEngine->GetOption(3);
    VPoint point(local);
    if (!scrollsH && !scrollsV) {
        ShowDropCaret(*fEngine, point);
        return;
    }
    uint32_t delay = kAutoScrollFirstDelay;
    Point last{};
    GetGlobalMouse(&last);
    bool stepped = false;
    do {
        Rect view{};
        fEngine->GetViewRect(&view);
        int32_t textWidth = 0, textHeight = 0;
        fEngine->Measure(&textWidth, &textHeight, nullptr, 0);
        // How far the text is scrolled: offset 0's point lies that far before the view.
        int32_t originH = 0, originV = 0;
        fEngine->PointFromOffset(0, &originH, &originV);
        const int32_t dh =
            scrollsH ? ScrollStep(point.GetX(), view.right - view.left, -originH, textWidth) : 0;
        const int32_t dv =
            scrollsV ? ScrollStep(point.GetY(), view.bottom - view.top, -originV, textHeight) : 0;
        stepped = dh != 0 || dv != 0;
        if (stepped) {
            EraseDropCaret(*fEngine);
            {
                TextEngineDrawingResumed resumed(*fEngine);
                int32_t vertical = dv, horizontal = dh;
                TXNScroll(fEngine->GetTXNObject(), kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels,
                          &vertical, &horizontal);
            }
            ShowDropCaret(*fEngine, point);
            WaitTicks(delay);
            if (delay > kAutoScrollLeastDelay) --delay;
            Point now{};
            GetGlobalMouse(&now);
            point.SetPosTo(point.GetX() + now.h - last.h, point.GetY() + now.v - last.v);
            last = now;
        }
        ShowDropCaret(*fEngine, point);
    } while (stepped && ::StillDown());
}

// --- dropping ---

void VFrameTextEdit::DragHookB(VDragDropDragger* drag, const VPoint& local, DragDropInfo& info) {
    if (!fEngine || !fEngine->GetTXNObject() || !drag) return;
    const bool sameFrame = drag->GetSourceFrame() == this;
    bool taken = CanAcceptDrag(drag, local);
    if (taken && sameFrame) {
        const int32_t offset = fEngine->OffsetFromPoint(local.GetX(), local.GetY());
        int32_t start = 0, end = 0;
        fEngine->GetSelection(&start, &end);
        int32_t startH = 0, afterEndH = 0, v = 0;
        fEngine->PointFromOffset(start, &startH, &v);
        // At the text's very end there is no character after the selection: both points agree.
        const int32_t length = fEngine->DataSize(kDataSizeCharacters);
        fEngine->PointFromOffset(std::min(end + 1, length), &afterEndH, &v);
        int32_t endH = 0;
        fEngine->PointFromOffset(end, &endH, &v);
        const bool atTextEnd = afterEndH == endH;
        if (offset > start && offset < end)
            taken = false;
        else if (offset == start)
            taken = local.GetX() <= startH;
        else if (offset == end)
            taken = atTextEnd ? info.IsOptionDown() : local.GetX() >= afterEndH;
    }
    if (taken) {
        VDragScrap* scrap = drag->GetScrap();
        int32_t kind = kDropKindUnicode;
        Handle data = scrap ? scrap->GetFlavorData(kDropUnicode) : nullptr;
        if (!data && scrap) {
            kind = kDropKindMacText;
            data = scrap->GetFlavorData(kDropMacText);
        }
        if (data) {
            const int32_t length = static_cast<int32_t>(GetHandleSize(data));
            // The data with two zero bytes after it, so that either kind reads as terminated.
            Ptr copy = NewPtrClear(length + 2);
            if (copy) {
                std::memcpy(copy, *data, static_cast<size_t>(length));
                if (TextEngineDropCallback callback = fEngine->GetDropCallback()) {
                    const Point mouse{static_cast<int16_t>(local.GetY()),
                                      static_cast<int16_t>(local.GetX())};
                    callback(fEngine, copy, length, kind, mouse, sameFrame, &info,
                             fEngine->GetDropCallbackData());
                }
                DisposePtr(copy);
            }
            DisposeHandle(data);
        }
    }
    EraseDropCaret(*fEngine);
    fEngine->TargetCaretOffset() = -1;
}

int32_t VFrameTextEdit::EngineDropCallback(VTextEngine* engine, const void* data, int32_t length,
                                           int32_t kind, Point mouse, bool sameFrame,
                                           const void* dropDescription, void* callbackData) {
    auto* frame = static_cast<VFrameTextEdit*>(callbackData);
    if (!frame || !engine || !frame->fDropHandler) return 0;
    uint8_t flags[3] = {0, 0, 0};
    if (const auto* description = static_cast<const DragDropInfo*>(dropDescription)) {
        flags[0] = description->IsShiftDown();
        flags[1] = description->IsOptionDown();
        flags[2] = description->IsCommandDown();
    }
    VFrameTextEditDropInfo info(engine->OffsetFromPoint(mouse.h, mouse.v), data, length, kind,
                                sameFrame, flags);
    return frame->fDropHandler(frame, &info, frame->fDropHandlerData);
}

bool VFrameTextEdit::AddSelectionToDrag(VDragScrap* scrap) {
    if (!scrap || !fEngine || !fEngine->GetTXNObject() || IsPassword()) return false;
    int32_t start = 0, end = 0;
    fEngine->GetSelection(&start, &end);
    if (end <= start) return false;
    Handle units = NewHandle(0);
    if (!units) return false;
    const int32_t size = fEngine->GetData(units, start, end);
    bool added = false;
    if (size > 0 && GetHandleSize(units) == size) {
        HLock(units);
        added = scrap->PutFlavor(kDropUnicode, *units, size);
        HUnlock(units);
    }
    DisposeHandle(units);
    return added;
}

// --- the drop information ---

VFrameTextEditDropInfo::VFrameTextEditDropInfo(int32_t offset, const void* data, int32_t length,
                                               int32_t kind, bool sameFrame, const uint8_t flags[3])
    : fOffset(offset), fLength(std::max(length, 0)), fKind(kind), fSameFrame(sameFrame ? 1 : 0) {
    std::memcpy(fFlags, flags, sizeof fFlags);
    fData = reinterpret_cast<uint8_t*>(NewPtrClear(fLength + 2));
    if (!fData) {
        fLength = 0;
        return;
    }
    if (data && fLength > 0) std::memcpy(fData, data, static_cast<size_t>(fLength));
}

VFrameTextEditDropInfo::~VFrameTextEditDropInfo() {
    if (fData) DisposePtr(reinterpret_cast<Ptr>(fData));
}

void VFrameTextEditDropInfo::GetText(VString& text) const {
    text.ClearChars(false);
    if (!fData || fLength == 0) return;
    if (fKind == kDropKindUnicode) {
        text.SetFromUniBlock(reinterpret_cast<const UniChar*>(fData), 0, fLength / 2, nullptr);
    } else if (fKind == kDropKindMacText) {
        text.SetFromBlock(fData, 0, fLength, kCharSetMac, nullptr);
    }
}

// --- the selection image ---

CGImageRef VFrameTextEdit::CreateSelectionImage() {
    if (!fEngine || !fEngine->GetTXNObject()) return nullptr;
    int32_t barWidth = kDefaultScrollBarWidth;
    if (GetThemeMetric(kThemeMetricScrollBarWidth, &barWidth) != noErr)
        barWidth = kDefaultScrollBarWidth;
    int32_t width = fWidth, height = fHeight;
    if (fEngine->GetOption(2)) width -= barWidth;
    if (fEngine->GetOption(4)) height -= barWidth;
    if (width <= 0 || height <= 0) return nullptr;

    // The text is drawn from where offset 0 lies relative to the first visible character, so
    // that the image shows the selection where the view shows it.
    int32_t originH = 0, originV = 0, firstH = 0, firstV = 0;
    fEngine->PointFromOffset(0, &originH, &originV);
    fEngine->PointFromOffset(fEngine->GetFirstVisibleOffset(), &firstH, &firstV);
    const Rect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    const Rect box{static_cast<int16_t>(originV - firstV), static_cast<int16_t>(originH - firstH),
                   bounds.bottom, bounds.right};

    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) return nullptr;
    RgnHandle selection = NewRgn();
    RgnHandle cell = NewRgn();
    CGImageRef image = nullptr;
    if (selection && cell) {
        CGrafPtr savedPort = nullptr;
        GDHandle savedDevice = nullptr;
        GetGWorld(&savedPort, &savedDevice);
        SetGWorld(world, nullptr);
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        EraseRect(&bounds);

        int32_t start = 0, end = 0;
        fEngine->GetSelection(&start, &end);
        const int32_t lineHeight = FirstLineHeight(*fEngine);
        for (int32_t i = start; i < end; ++i) {
            int32_t h = 0, v = 0, nextH = 0, nextV = 0;
            fEngine->PointFromOffset(i, &h, &v);
            if (v >= height) break;
            fEngine->PointFromOffset(i + 1, &nextH, &nextV);
            // The last character of a line reaches the view's right edge.
            const int32_t right = nextV == v && nextH > h ? nextH : width;
            SetRectRgn(cell, static_cast<int16_t>(std::clamp(h, -32768, 32767)),
                       static_cast<int16_t>(v), static_cast<int16_t>(std::min(right, 32767)),
                       static_cast<int16_t>(v + lineHeight));
            UnionRgn(selection, cell, selection);
        }
        RectRgn(cell, &bounds);
        SectRgn(selection, cell, selection);
        SetClip(selection);
        fEngine->DrawStatic(reinterpret_cast<GrafPtr>(world), box, nullptr, 0);
        SetGWorld(savedPort, savedDevice);
        PixMapHandle pixels = GetGWorldPixMap(world);
        LockPixels(pixels);
        if (CreateCGImageFromPixMaps(pixels, pixels, &image) != noErr) image = nullptr;
    }
    if (cell) DisposeRgn(cell);
    if (selection) DisposeRgn(selection);
    DisposeGWorld(world);
    return image;
}
