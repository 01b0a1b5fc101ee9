// The three painters that own or divert their port:
//  - VScreenPainter draws on a window's port and can divert one frame's drawing into an
//    offscreen world, copied to the window in one step when the frame is done.
//  - VOffscreenPainter owns an offscreen world of a size and depth.
//  - VComputingPainter owns a private port whose origin offset is 20000, 20000, so that
//    anything drawn lands outside it; it measures text and lays out without a window.
//
// While a screen painter buffers, the drawing port is the world of the one buffered frame (a
// child buffered inside its parent draws into the parent's world), the offset carries minus the
// frame's window position, and the window's clip waits in the buffer's own entry, apart from
// the clip stack. Switching the drawing port marks every state dirty, so that nothing is
// skipped on the strength of the colours the other port holds.
#pragma once

#include "drawing/painters/VPainter.h"

// The offset through which a computing painter draws out of sight.
constexpr int32_t kComputingPainterOffset = 20000;
// Smallest world a VOffscreenPainter makes.
constexpr int16_t kOffscreenMinWidth = 8;
constexpr int16_t kOffscreenMinHeight = 1;

class VScreenPainter : public VPainter {
public:
    explicit VScreenPainter(CGrafPtr windowPort);
    ~VScreenPainter() override;

    // -1 when buffering started, 0 when already buffered, else the world's error (drawing
    // then goes on unbuffered).
    int32_t BeginBuffered(const IPainterFrame* frame) override;
    void EndBuffered(bool keep) override;
    void EndBufferedRect(const VRect& rect, bool keep) override;
    void EndBufferedRegion(VRegion* region, bool keep) override;
    void ResetState() override;
    void DisposeBuffer() override;

private:
    void EndBufferedCopy(const VRect* rect, VRegion* region, bool keep);
};

class VOffscreenPainter : public VPainter {
public:
    // Without a world (both attempts failed) the painter has no port.
    VOffscreenPainter(int32_t width, int32_t height, int16_t depth);
    ~VOffscreenPainter() override;

    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    int32_t GetOffscreenWidth() override { return fWidth; }
    int32_t GetOffscreenHeight() override { return fHeight; }
    GWorldPtr GetWorld() const { return fWorld; }

private:
    int32_t fWidth;
    int32_t fHeight;
    GWorldPtr fWorld = nullptr;
};

class VComputingPainter : public VPainter {
public:
    // Without a port (none could be made) it measures 0.
    VComputingPainter();
    ~VComputingPainter() override;

private:
    CGrafPtr fPort = nullptr;
};
