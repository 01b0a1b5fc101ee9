// What the frame and view tests share: a root view over a platform window with its own screen
// painter, that records the messages reaching it; frames that paint a colour, record clicks
// and count their destruction; and the window's pixels and update region.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <vector>

#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/ScreenPainters.h"
#include "ui/VClic.h"
#include "ui/VView.h"

namespace kzframes {

// Pixels as the port holds them (0x00RRGGBB), and the same colours packed for the painter.
constexpr uint32_t kWhitePixel = 0xFFFFFF;
constexpr uint32_t kRedPixel = 0xFF0000;
constexpr uint32_t kBluePixel = 0x0000FF;
constexpr PackedColor kRed = MakePackedColor(0x0000FF);
constexpr PackedColor kBlue = MakePackedColor(0xFF0000);

struct SentMessage {
    VFrame* sender;
    int32_t message;
    intptr_t param;
};

// The root of a test tree: a view the size of the window's content at (0, 0) in window
// coordinates, whose painter is a screen painter on the window's port.
class TestRoot : public VView {
public:
    explicit TestRoot(const Rect& content) : VView(nullptr) {
        fWindow = kzplat::NewTestWindow(content);
        fWidth = content.right - content.left;
        fHeight = content.bottom - content.top;
        if (fWindow) fPainter = new VScreenPainter(GetWindowPort(fWindow));
    }
    ~TestRoot() override {
        VView::PrepareToDie();
        delete fPainter;
        if (fWindow) kzplat::DisposeTestWindow(fWindow);
    }

    WindowRef GetWindowRef() override { return fWindow; }
    VPainter* GetPainter() override {
        if (fInUse || !fPainter) return nullptr;
        fInUse = true;
        ++fPainterUses;
        return fPainter;
    }
    void ReleasePainter() override {
        if (!fInUse) return;
        fInUse = false;
        fPainter->ResetState();
    }
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        fMessages.push_back(SentMessage{sender, message, MessageValue(param)});
        return message == kMsgRequestFocus ? fGrantFocus : 0;
    }

    // Empties the window's pending update region.
    void ClearUpdate() {
        BeginUpdate(fWindow);
        EndUpdate(fWindow);
    }
    // Whether the pending update region holds the point (window coordinates).
    bool UpdateHolds(int32_t h, int32_t v) const {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(fWindow, kWindowUpdateRgn, rgn);
        Rect content{};
        GetWindowBounds(fWindow, kWindowContentRgn, &content);
        const bool holds = PtInRgn(
            Point{static_cast<int16_t>(v + content.top), static_cast<int16_t>(h + content.left)},
            rgn);
        DisposeRgn(rgn);
        return holds;
    }
    bool UpdateEmpty() const {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(fWindow, kWindowUpdateRgn, rgn);
        const bool empty = EmptyRgn(rgn);
        DisposeRgn(rgn);
        return empty;
    }
    uint32_t Pixel(int16_t h, int16_t v) const {
        return kzplat::PortPixel(GetWindowPort(fWindow), h, v);
    }
    // Hands the painter out as if a drawing were under way.
    void HoldPainter(bool hold) { fInUse = hold; }

    WindowRef fWindow = nullptr;
    VScreenPainter* fPainter = nullptr;
    bool fInUse = false;
    int fPainterUses = 0;
    int32_t fGrantFocus = 1;
    std::vector<SentMessage> fMessages;
};

// A frame that paints itself in one colour (or nothing), answers clicks as told and records
// where they reached it.
class ColourFrame : public VFrame {
public:
    ColourFrame(VView* parent, const VRect& bounds, PackedColor colour, bool paints = true)
        : VFrame(parent, &bounds), fColour(colour), fPaints(paints) {}
    ~ColourFrame() override {
        if (fDestroyed) ++*fDestroyed;
    }
    void DrawBackground(VPainter& painter) override {
        ++fDrawn;
        if (!fPaints) return;
        painter.SetFillColor(fColour);
        painter.PaintRect(0, 0, fWidth, fHeight);
    }
    bool MouseDown(VClic& click) override {
        fClicks.push_back(VPoint(click.GetX(), click.GetY()));
        return fTakesClicks;
    }

    PackedColor fColour;
    bool fPaints;
    bool fTakesClicks = true;
    int fDrawn = 0;
    int* fDestroyed = nullptr;
    std::vector<VPoint> fClicks;
};

// A view that paints itself in one colour.
class ColourView : public VView {
public:
    ColourView(VView* parent, const VRect& bounds, PackedColor colour)
        : VView(parent), fColour(colour) {
        SetPosition(bounds.GetLeft(), bounds.GetTop(), false);
        SetSize(bounds.GetWidth(), bounds.GetHeight(), false);
    }
    ~ColourView() override {
        if (fDestroyed) ++*fDestroyed;
    }
    void DrawBackground(VPainter& painter) override {
        painter.SetFillColor(fColour);
        painter.PaintRect(0, 0, fWidth, fHeight);
    }

    PackedColor fColour;
    int* fDestroyed = nullptr;
};

// Every test has the look table and a fresh platform.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::SetBoxGlyphs(true);
        CreateLookHandlers();
    }
    void TearDown() override {
        DisposeLookHandlers();
        kzplat::SetBoxGlyphs(false);
    }
};

// A click record at a point (the receiver's coordinates), mouse down unless told otherwise.
inline VClic ClickAt(int32_t h, int32_t v, bool mouseUp = false) {
    VClic click;
    click.SetPosTo(h, v);
    click.SetMouseUp(mouseUp);
    click.SetControlKey(false);
    click.SetShiftKey(false);
    return click;
}

} // namespace kzframes
