/*
 * Diverts a frame's drawing into an offscreen world and copies it to the window, and sets up
 * painters that own their port. BeginBuffered pushes an entry with the world, the port to return
 * to and the window's clip, then moves the drawing port and offset to the world. The EndBuffered
 * calls share one copying routine, which uses that entry and offset before undoing them.
 * DisposeBuffer undoes the same state without copying, for the destructor and ResetState. The
 * owning painters attach their port when made and detach it before freeing it.
 */
#include "drawing/painters/ScreenPainters.h"

#include <kzmac/MacWindows.h>

#include <algorithm>

namespace {

// The front window's port becomes current before a painter's own port goes away.
void MakeFrontWindowCurrent() {
    if (WindowRef front = FrontWindow()) SetPort(GetWindowPort(front));
}

// A handle is a pointer to a pointer, so both levels are tested at each step; a null result means
// there is no table to pass on.
CTabHandle DeviceColorTable(GDHandle device) {
    if (!device || !*device) return nullptr;
    PixMapHandle map = (*device)->gdPMap.get();
    if (!map || !*map) return nullptr;
    return (*map)->pmTable.get();
}

} // namespace

VScreenPainter::VScreenPainter(CGrafPtr windowPort) : VPainter(windowPort, true) {}

VScreenPainter::~VScreenPainter() {
    // The base destructor can no longer reach this class's override, so an open buffer has to be
    // released here.
    DisposeBuffer();
}

int32_t VScreenPainter::BeginBuffered(const IPainterFrame* frame) {
    if (!frame || !fAttachedPort) return paramErr;
    int32_t h = 0, v = 0;
    frame->GetWindowOrigin(&h, &v);
    if (IsBuffered()) return 0;
    int32_t gh = 0, gv = 0;
    frame->GetScreenOrigin(&gh, &gv);
    const int32_t width = frame->GetFrameWidth(), height = frame->GetFrameHeight();
    // The sums are made in 64 bits before clamping, so an origin near the 32-bit limit cannot wrap
    // round.
    const Rect global{ClampToQDCoord(gv), ClampToQDCoord(gh), ClampToQDCoord(int64_t{gv} + height),
                      ClampToQDCoord(int64_t{gh} + width)};
    const Rect local{0, 0, ClampToQDCoord(height), ClampToQDCoord(width)};
    GDHandle device = GetMaxDevice(&global);
    // A frame that touches no screen has no device of its own, so the buffer's local rectangle is
    // tried instead.
    if (!device) device = GetMaxDevice(&local);
    CGrafPtr previousWorld = nullptr;
    GDHandle previousDevice = nullptr;
    GetGWorld(&previousWorld, &previousDevice);
    GWorldPtr world = nullptr;
    const QDErr err =
        NewGWorld(&world, 0, &local, DeviceColorTable(device), device, noNewDevice | useTempMem);
    // A null world without an error becomes memFullErr, because 0 already tells the caller that
    // buffering was on.
    if (err != noErr || !world) return err != noErr ? int32_t{err} : int32_t{memFullErr};
    RgnHandle saved = NewRgn();
    if (!saved || !MakeDrawingPortCurrent()) {
        if (saved) DisposeRgn(saved);
        SetGWorld(previousWorld, previousDevice);
        DisposeGWorld(world);
        return memFullErr;
    }
    LockPixels(GetGWorldPixMap(world));
    // The window port is current here, so this saves the window's clip; the port is then opened to
    // its full bounds while the entry holds the saved region.
    GetClip(saved);
    Rect bounds{};
    GetPortBounds(fDrawingPort, &bounds);
    ClipRect(&bounds);
    fBufferStack.push_back(
        BufferEntry{frame, previousWorld, previousDevice, world, h, v, saved, fClipStack.size()});
    // Negating through unsigned avoids signed overflow. For a frame at 30, 50 in the window the
    // offset is -30, -50, which puts its corner at 0, 0 in the world.
    PushOffset(static_cast<int32_t>(0u - static_cast<uint32_t>(h)),
               static_cast<int32_t>(0u - static_cast<uint32_t>(v)));
    SetGWorld(world, nullptr);
    // This clips the world, not the window, because SetGWorld has just made the world current.
    ClipRect(&local);
    fDrawingPort = world;
    MarkAllDirty();
    return -1;
}

void VScreenPainter::EndBuffered(bool keep) {
    EndBufferedCopy(nullptr, nullptr, keep);
}

void VScreenPainter::EndBufferedRect(const VRect& rect, bool keep) {
    EndBufferedCopy(&rect, nullptr, keep);
}

void VScreenPainter::EndBufferedRegion(VRegion* region, bool keep) {
    EndBufferedCopy(nullptr, region, keep);
}

void VScreenPainter::EndBufferedCopy(const VRect* rect, VRegion* region, bool keep) {
    if (!IsBuffered() || fBufferStack.empty()) return;
    // The entry is copied because pop_back would end a reference. With keep it stays on the stack
    // and still owns the world and clip region for a later call.
    const BufferEntry entry = fBufferStack.back();
    if (!keep) fBufferStack.pop_back();
    int32_t sh = 0, sv = 0;
    if (entry.frame->IsScrolledView()) entry.frame->GetScrollPosition(&sh, &sv);
    SetGWorld(entry.previousWorld, entry.previousDevice);

    Rect bounds{};
    GetPortBounds(entry.world, &bounds);
    Rect source = bounds;
    // Turns a box in the painter's coordinates into world pixels. With bounds.top 0, fOffsetTop
    // -50, sv 0 and a box top of 60, the source top is 10; adding windowTop 50 below gives 60 in
    // the window.
    auto fromBox = [&](int64_t left, int64_t top, int64_t width, int64_t height) {
        const int64_t t = int64_t{bounds.top} + fOffsetTop + top - sv;
        const int64_t l = int64_t{bounds.left} + fOffsetLeft + left - sh;
        source = Rect{ClampToQDCoord(t), ClampToQDCoord(l), ClampToQDCoord(t + height),
                      ClampToQDCoord(l + width)};
    };
    if (rect) fromBox(rect->GetLeft(), rect->GetTop(), rect->GetWidth(), rect->GetHeight());
    if (region) {
        region->UpdateBounds();
        fromBox(region->GetLeft(), region->GetTop(), region->GetWidth(), region->GetHeight());
    }
    const Rect dest{ClampToQDCoord(int64_t{source.top} + entry.windowTop),
                    ClampToQDCoord(int64_t{source.left} + entry.windowLeft),
                    ClampToQDCoord(int64_t{source.bottom} + entry.windowTop),
                    ClampToQDCoord(int64_t{source.right} + entry.windowLeft)};

    GrafPtr remembered = nullptr;
    GetPort(&remembered);
    fDrawingPort = fAttachedPort;
    MarkAllDirty();
    const bool portLive = MakeDrawingPortCurrent();
    if (entry.savedClip) {
        // The window's clip must be back before CopyBits, or the copy could paint outside it.
        if (portLive) SetClip(entry.savedClip);
        if (!keep) DisposeRgn(entry.savedClip);
    }
    if (portLive) {
        RGBColor fore{}, back{};
        ::GetForeColor(&fore);
        ::GetBackColor(&back);
        // CopyBits tints its result with the port's colours; black on white copies the pixels
        // unchanged.
        ForeColor(blackColor);
        BackColor(whiteColor);
        const BitMap* from = GetPortBitMapForCopyBits(entry.world);
        const BitMap* to = GetPortBitMapForCopyBits(fAttachedPort);
        if (region) {
            RgnHandle mask = region->GetRgn(false);
            const int64_t mh = int64_t{entry.windowLeft} + fOffsetLeft - sh;
            const int64_t mv = int64_t{entry.windowTop} + fOffsetTop - sv;
            // CopyBits reads its mask in window coordinates, so the region is shifted there and
            // moved back afterwards by the same clamped amounts.
            OffsetRgn(mask, ClampToQDCoord(mh), ClampToQDCoord(mv));
            CopyBits(from, to, &source, &dest, srcCopy, mask);
            OffsetRgn(mask, static_cast<int16_t>(-ClampToQDCoord(mh)),
                      static_cast<int16_t>(-ClampToQDCoord(mv)));
        } else {
            CopyBits(from, to, &source, &dest, srcCopy, nullptr);
        }
        RGBForeColor(&fore);
        RGBBackColor(&back);
        // The icon is drawn after the copy, which could otherwise cover it. The flag stays set if
        // no region can be made, so a later copy tries again.
        if (fGrowIconPending) {
            RgnHandle saved = NewRgn();
            if (saved) {
                GetClip(saved);
                Rect port{};
                GetPortBounds(fAttachedPort, &port);
                const Rect corner{ClampToQDCoord(int32_t{port.bottom} - kGrowIconSize),
                                  ClampToQDCoord(int32_t{port.right} - kGrowIconSize), port.bottom,
                                  port.right};
                // DrawGrowIcon also draws the scroll bar outlines, so clipping to the corner
                // leaves only the box.
                ClipRect(&corner);
                ::DrawGrowIcon(GetWindowFromPort(fAttachedPort));
                SetClip(saved);
                DisposeRgn(saved);
                fGrowIconPending = false;
            }
        }
    }
    if (remembered && IsValidPort(remembered)) SetPort(remembered);
    if (keep) {
        // Drawing goes on in the same world, with its pixels still locked and its offset still
        // pushed.
        fDrawingPort = entry.world;
        MarkAllDirty();
        return;
    }
    UnlockPixels(GetGWorldPixMap(entry.world));
    DisposeGWorld(entry.world);
    // The offset is popped last, since the source box and the mask were both worked out from it.
    PopOffset();
}

void VScreenPainter::DisposeBuffer() {
    if (!IsBuffered() || fBufferStack.empty()) return;
    PopOffset();
    const BufferEntry entry = fBufferStack.back();
    fBufferStack.pop_back();
    // The world must stop being the current port before it is disposed of.
    SetGWorld(entry.previousWorld, entry.previousDevice);
    UnlockPixels(GetGWorldPixMap(entry.world));
    DisposeGWorld(entry.world);
    fDrawingPort = fAttachedPort;
    MarkAllDirty();
    if (entry.savedClip) {
        if (MakeDrawingPortCurrent()) SetClip(entry.savedClip);
        DisposeRgn(entry.savedClip);
    }
}

void VScreenPainter::ResetState() {
    if (IsBuffered() && !fBufferStack.empty()) {
        // Clips saved while buffered are the world's; the window's own come back below.
        const size_t depth = std::min(fBufferStack.back().clipDepth, fClipStack.size());
        // With a recorded depth of 2 and 5 clips on the stack, regions 2, 3 and 4 are freed and
        // the first two stay.
        for (size_t i = depth; i < fClipStack.size(); ++i)
            DisposeRgn(fClipStack[i]);
        fClipStack.resize(depth);
        DisposeBuffer();
    }
    VPainter::ResetState();
}

VOffscreenPainter::VOffscreenPainter(int32_t width, int32_t height, int16_t depth)
    : fWidth(width), fHeight(height) {
    // A request of 0 by 0 gets a world 8 wide and 1 high, while fWidth and fHeight keep the
    // requested 0.
    const Rect bounds{0, 0, ClampToQDCoord(std::max<int32_t>(height, kOffscreenMinHeight)),
                      ClampToQDCoord(std::max<int32_t>(width, kOffscreenMinWidth))};
    if (NewGWorld(&fWorld, depth, &bounds, nullptr, nullptr, 0) != noErr || !fWorld) {
        fWorld = nullptr;
        // The second attempt asks for temporary memory, outside the application's own heap.
        if (NewGWorld(&fWorld, depth, &bounds, nullptr, nullptr, useTempMem) != noErr)
            fWorld = nullptr;
    }
    if (fWorld) AttachPort(fWorld);
}

VOffscreenPainter::~VOffscreenPainter() {
    if (!fWorld) return;
    // Detaching comes first and disposal last, so the painter no longer holds the world when it
    // goes.
    DetachPort(true);
    MakeFrontWindowCurrent();
    DisposeGWorld(fWorld);
    fWorld = nullptr;
}

VComputingPainter::VComputingPainter() {
    fPort = CreateNewPort();
    if (!fPort) return;
    AttachPort(fPort);
    // A coordinate of 100 is drawn at 20100, still within QuickDraw's 16-bit limit of 32767.
    fOffsetLeft = kComputingPainterOffset;
    fOffsetTop = kComputingPainterOffset;
}

VComputingPainter::~VComputingPainter() {
    if (!fPort) return;
    DetachPort(true);
    MakeFrontWindowCurrent();
    DisposePort(fPort);
    fPort = nullptr;
}
