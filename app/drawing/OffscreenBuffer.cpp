/*
 * Keeps a single bracket state, gState, through which nested Begin and End calls share one
 * offscreen buffer. The outermost Begin fixes the mode, claims the running process as owner and
 * makes the buffer the current port; inner Begins for the same target join it. CloseLevel undoes
 * one level for both End and Abandon, and at depth 0 it restores the saved port, copies if asked
 * and frees the buffer. A Begin that cannot buffer leaves no owner behind, so its matching End
 * does nothing. The queries read the same state, and some of them answer for the owning process
 * alone.
 */
#include "drawing/OffscreenBuffer.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QuickDraw.h>

#include "drawing/quickdraw/FontMapping.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"

namespace {

// owner and depth tell whose bracket is open and how deep it is. started counts the Begins
// directed into the buffer; the readers only test whether it is zero. savedPort and savedDevice
// are what was current when the buffer was made, while target is the port copied to, and the two
// may differ.
struct BufferState {
    int16_t owner = kOffscreenNoOwner;
    int16_t requestedMode = kOffscreenModeOn;
    int16_t activeMode = kOffscreenModeOn;
    int16_t depth = 0;
    int16_t started = 0;
    GWorldPtr buffer = nullptr;
    PixMapHandle pixels = nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    CGrafPtr target = nullptr;
    Rect copyRect{};
    Rect bufferedRect{};
};

BufferState gState;

// Without a process record the number is 0, which still differs from kOffscreenNoOwner (-1), so
// brackets work then too.
int16_t RunningProcessNumber() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : 0;
}

// The port may have been disposed while the bracket was open, so it is checked before it is made
// current again.
void RestoreSavedPort() {
    if (gState.savedPort && IsValidPort(gState.savedPort))
        SetGWorld(gState.savedPort, gState.savedDevice);
}

// A buffer of the rectangle, with the local coordinates of the current port (the one to be
// copied to) and its origin inside; the buffer becomes current, erased over the rectangle and
// with the port's text and colours. False, the saved port current again, when it cannot be had.
bool CreateBuffer(const Rect& rect) {
    GetGWorld(&gState.savedPort, &gState.savedDevice);
    Rect bounds = rect;
    // Stretches the buffer to take in the point 0,0. A rectangle with top 40, left 20, bottom 100,
    // right 200 gets bounds 0, 0, 100, 200, so local coordinates stay those of the port.
    if (bounds.top > 0) bounds.top = 0;
    if (bounds.left > 0) bounds.left = 0;
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 0, &bounds, nullptr, nullptr, noNewDevice | useTempMem) != noErr ||
        !world)
        return false;
    // The pixels must stay locked while anything draws into them; they are not unlocked before the
    // buffer is disposed.
    PixMapHandle pixels = GetGWorldPixMap(world);
    if (!pixels || !LockPixels(pixels)) {
        DisposeGWorld(world);
        RestoreSavedPort();
        return false;
    }
    // Read while the saved port is still current, because GetForeColor and GetBackColor answer for
    // the current port. Black on white and font 0 stand in when that port is not valid.
    RGBColor fore{0, 0, 0}, back{0xFFFF, 0xFFFF, 0xFFFF};
    int16_t font = 0, size = 0;
    Style face = 0;
    if (gState.savedPort && IsValidPort(gState.savedPort)) {
        GetForeColor(&fore);
        GetBackColor(&back);
        font = GetPortTextFont(gState.savedPort);
        size = GetPortTextSize(gState.savedPort);
        face = GetPortTextFace(gState.savedPort);
    }
    gState.buffer = world;
    gState.pixels = pixels;
    SetGWorld(world, nullptr);
    // Erased before the port's colours are taken over, so the ground is the new buffer's own
    // background colour.
    EraseRect(&rect);
    gState.copyRect = rect;
    SetTextFontMapped(font);
    TextSize(size);
    TextFace(face);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    return true;
}

// Steps common to End and Abandon: one level closes; the outermost frees the buffer, after
// copying it to its target when asked.
void CloseLevel(bool copy) {
    // Covers an End whose Begin was refused, found buffering off or could not make a buffer, as
    // well as calls from another process.
    if (gState.owner == kOffscreenNoOwner || gState.owner != RunningProcessNumber()) return;
    // Two nested Begins give depth 2; the first End brings it to 1 and stops here, the second
    // reaches 0 and goes on to the copy.
    if (--gState.depth > 0) return;
    if (gState.started > 0) {
        RestoreSavedPort();
        // A target closed during the bracket gets no copy, but the buffer is still freed below.
        if (copy && gState.target && IsValidPort(gState.target) && IsValidPort(gState.buffer)) {
            // CopyBits tints the pixels with the current port's fore and back colours; black on
            // white copies them unchanged.
            ForeColor(blackColor);
            BackColor(whiteColor);
            CopyBits(GetPortBitMapForCopyBits(gState.buffer),
                     GetPortBitMapForCopyBits(gState.target), &gState.copyRect, &gState.copyRect,
                     srcCopy, nullptr);
        }
        DisposeGWorld(gState.buffer);
        gState.buffer = nullptr;
        gState.pixels = nullptr;
        RestoreSavedPort();
        gState.started = 0;
    }
    gState.depth = 0;
    gState.owner = kOffscreenNoOwner;
}

} // namespace

int16_t GetOffscreenActiveMode() {
    return gState.activeMode;
}

int16_t GetOffscreenRequestedMode() {
    return gState.requestedMode;
}

int16_t SetOffscreenBufferMode(int16_t mode) {
    const int16_t previous = gState.requestedMode;
    gState.requestedMode = mode;
    return previous;
}

void BeginOffscreenDrawing(const Rect* rect, CGrafPtr target) {
    const int16_t running = RunningProcessNumber();
    // Another process's bracket is left alone.
    if (gState.owner != kOffscreenNoOwner && gState.owner != running) return;
    // The requested mode is read only here, so a change made inside a bracket waits until the
    // bracket has closed.
    if (gState.depth == 0) {
        gState.started = 0;
        gState.activeMode = gState.requestedMode;
    }
    if (gState.activeMode == kOffscreenModeOff) {
        if (gState.owner != kOffscreenNoOwner) ++gState.depth;
        return;
    }
    gState.owner = running;
    ++gState.depth;
    // A nested bracket for another port draws into that port directly.
    if (gState.depth != 1 && target != gState.target && target != gState.buffer) return;
    // An inner Begin reuses the buffer and ignores its own rectangle: the copy at the end covers
    // only the rectangle of the outermost one.
    if (gState.started != 0) {
        ++gState.started;
        SetGWorld(gState.buffer, nullptr);
        return;
    }
    bool made = false;
    if (rect) {
        // The buffer is no reason to spend the emergency reserve.
        const bool reserve = gReserveAllowed;
        gReserveAllowed = false;
        made = CreateBuffer(*rect);
        gReserveAllowed = reserve;
    }
    if (made) {
        ++gState.started;
        gState.bufferedRect = *rect;
        gState.target = target;
        return;
    }
    // Undoes the count taken above, so that no bracket stays open for a buffer that does not
    // exist.
    if (--gState.depth <= 0) {
        gState.depth = 0;
        gState.owner = kOffscreenNoOwner;
    }
}

void BeginOffscreenDrawingInPort(const Rect* rect) {
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    BeginOffscreenDrawing(rect, port);
}

void BeginOffscreenDrawingFrontWindow() {
    const Rect* rect = gCurrentProcessRecord ? &gCurrentProcessRecord->accessRect : nullptr;
    CGrafPtr target = gCurrentWindow ? GetWindowPort(gCurrentWindow) : nullptr;
    BeginOffscreenDrawing(rect, target);
}

void EndOffscreenDrawing() {
    CloseLevel(true);
}

void AbandonOffscreenDrawing() {
    CloseLevel(false);
}

GWorldPtr GetOffscreenBufferPort() {
    if (gState.owner == kOffscreenNoOwner || gState.owner != RunningProcessNumber()) return nullptr;
    return gState.started > 0 ? gState.buffer : nullptr;
}

CGrafPtr MapOffscreenPort(CGrafPtr port) {
    // The owner check comes first, so a process that does not own the buffer gets its port back
    // unchanged.
    if (gState.owner != kOffscreenNoOwner && gState.owner == RunningProcessNumber() &&
        gState.buffer && port == gState.buffer)
        return gState.savedPort;
    return port;
}

int16_t GetOffscreenOwner() {
    return gState.owner;
}

int16_t GetOffscreenDepth() {
    return gState.depth;
}

bool IsOffscreenBufferAtStart() {
    const BufferState start;
    return gState.owner == start.owner && gState.requestedMode == start.requestedMode &&
           gState.activeMode == start.activeMode && gState.depth == 0 && gState.started == 0 &&
           !gState.buffer && !gState.target;
}

void ForgetOffscreenBuffer() {
    // Takes no account of owner or depth and leaves the current port as it is. The fresh state
    // also puts both modes back to kOffscreenModeOn.
    if (gState.buffer) DisposeGWorld(gState.buffer);
    gState = BufferState{};
}
