// What the frame, view and window tests share: a root window that records the messages
// reaching it; frames that paint a colour, record clicks
// and count their destruction; and the window's pixels and update region.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <vector>

#include "DrawingTestSupport.h"
#include "drawing/painters/ScreenPainters.h"
#include "ui/VClic.h"
#include "ui/VView.h"
#include "ui/VWindow.h"

namespace kzframes {

using kzdrawtest::kBlue;
using kzdrawtest::kBluePixel;
using kzdrawtest::kRed;
using kzdrawtest::kRedPixel;
using kzdrawtest::kWhitePixel;

struct SentMessage {
    VFrame* sender;
    int32_t message;
    intptr_t param;
};

// The root of a test tree: a shown document window at the content rectangle, that records
// the messages reaching it and can be told to refuse focus requests.
class TestRoot : public VWindow {
public:
    explicit TestRoot(const Rect& content)
        : VWindow(nullptr, kWindowTypeDocument, false, false, false) {
        SetPosition(content.left, content.top, false);
        SetSize(content.right - content.left, content.bottom - content.top, false);
        SetVisible(true);
        ClearUpdate();
    }
    ~TestRoot() override {
        if (fHeld) VWindow::ReleasePainter();
    }

    VPainter* GetPainter() override {
        VPainter* painter = VWindow::GetPainter();
        if (painter) ++fPainterUses;
        return painter;
    }
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        fMessages.push_back(SentMessage{sender, message, MessageValue(param)});
        if (message == kMsgRequestFocus) return fGrantFocus ? 1 : 0;
        return VWindow::SendMessage(sender, message, param);
    }

    // Opens the port's clip to the whole port, as an update would: a VWindow clips its port
    // while it is still 100 x 100.
    void OpenClip() {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        CGrafPtr port = GetWindowPort(GetWindowRef());
        SetPort(port);
        Rect bounds{};
        GetPortBounds(port, &bounds);
        ClipRect(&bounds);
        SetPort(saved);
    }
    // Empties the window's pending update region.
    void ClearUpdate() {
        BeginUpdate(GetWindowRef());
        EndUpdate(GetWindowRef());
    }
    // Whether the pending update region holds the point (window coordinates).
    bool UpdateHolds(int32_t h, int32_t v) {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(GetWindowRef(), kWindowUpdateRgn, rgn);
        Rect content{};
        GetWindowBounds(GetWindowRef(), kWindowContentRgn, &content);
        const bool holds = PtInRgn(
            Point{static_cast<int16_t>(v + content.top), static_cast<int16_t>(h + content.left)},
            rgn);
        DisposeRgn(rgn);
        return holds;
    }
    bool UpdateEmpty() {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(GetWindowRef(), kWindowUpdateRgn, rgn);
        const bool empty = EmptyRgn(rgn);
        DisposeRgn(rgn);
        return empty;
    }
    uint32_t Pixel(int16_t h, int16_t v) {
        return kzplat::PortPixel(GetWindowPort(GetWindowRef()), h, v);
    }
    // Keeps the painter in use, as if a drawing were under way.
    void HoldPainter(bool hold) {
        if (hold && !fHeld) fHeld = VWindow::GetPainter() != nullptr;
        if (!hold && fHeld) {
            VWindow::ReleasePainter();
            fHeld = false;
        }
    }

    bool fHeld = false;
    int fPainterUses = 0;
    bool fGrantFocus = true;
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

// The drawing tests' set-up; every window left is disposed of after each test.
class FrameTest : public kzdrawtest::DrawingTest {
protected:
    void TearDown() override {
        DisposeWindowList();
        kzdrawtest::DrawingTest::TearDown();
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
