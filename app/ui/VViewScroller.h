// The view scroller: the view that hosts one scrolled view and up to two scroll bars, lays
// them out, answers the scroll messages by moving the content and the bars, and draws the
// grow-box corner.
//
// Layout (hH, vW: the horizontal bar's height and the vertical bar's width, 0 without):
//   the scrolled view at (0, 0), (width - vW) x (height - hH);
//   the vertical bar to its right, the horizontal bar below it; with both bars they overlap
//   by one pixel at the bottom-right; a single bar at the window's grow corner is shortened
//   by the other bar's thickness, leaving the grow box its square.
//
// Rules:
//  - The scroller owns its scrolled view and bars: each is one of its children, and a child
//    that leaves the list (deleted or moved) is forgotten at once.
//  - Between -972 and -971 one painter (burstPainter) draws every step into one buffer;
//    GetPainter answers it, at the scroller's own origin, and ReleasePainter leaves it held.
//  - A scroller without parent answers 0 to every message.
#pragma once

#include <cstdint>

#include "ui/VScrollBar.h"
#include "ui/VView.h"

class VScrolledView;

// Look codes of the scroller's background.
constexpr int32_t kLookColorScrollerFill = 18;

class VViewScroller : public VView, public IScrollBarOwner {
public:
    // No view; the bars asked for.
    VViewScroller(VView* parent, bool verticalBar, bool horizontalBar, bool smallBars);
    ~VViewScroller() override;

    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void DrawBackground(VPainter& painter) override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    void PrepareToDie() override;
    VPainter* GetPainter() override;
    void ReleasePainter() override;
    void RemoveChild(VFrame* child) override;

    virtual void SetHorizontalBar(bool wanted, bool relayout);
    virtual void SetVerticalBar(bool wanted, bool relayout);
    virtual void SetHorizontalBarScrollable(bool scrollable, int16_t mode);
    virtual void SetVerticalBarScrollable(bool scrollable, int16_t mode);
    // Moves the content by what the view allows of the deltas and the bars with it; mode 2
    // draws the move at once, any other only shifts the content.
    virtual void ScrollBy(int32_t dh, int32_t dv, int16_t mode);
    VScrolledView* GetScrolledView() override;
    virtual void Layout(bool redraw);
    virtual void DrawScrolledContent(VPainter& painter, int32_t dh, int32_t dv);
    virtual void ShiftContent(int32_t dh, int32_t dv);

    // Destroys a different previous view, takes this one (it becomes a child) and lays out.
    void SetScrolledView(VScrolledView* view, bool relayout);
    VScrollBar* GetHorizontalBar() const { return fHorizontalBar; }
    VScrollBar* GetVerticalBar() const { return fVerticalBar; }
    void DrawChildNow(VFrame* child) override;

    bool IsInBurst() const { return fBurstPainter != nullptr; }
    bool IsAtGrowCornerNow() const { return fAtGrowCorner != 0; }
    bool RedrawsChildrenOnScroll() const { return fRedrawChildrenOnScroll != 0; }

protected:
    // The incremental drawing of a scroll: the content's pixels move, only what they did not
    // cover is drawn again.
    void SetRedrawChildrenOnScroll(bool redraw) { fRedrawChildrenOnScroll = redraw ? 1 : 0; }
    void PlaceBar(VScrollBar* bar, int32_t h, int32_t v, int32_t width, int32_t height,
                  int32_t value, int32_t maximum, int32_t page);
    // A new bar held as a child, or null when it cannot be made.
    VScrollBar* MadeBar(bool horizontal);

    // Splitters hand the view and the bars over between their panes.
    VScrolledView* fScrolledView = nullptr;
    VScrollBar* fHorizontalBar = nullptr;
    VScrollBar* fVerticalBar = nullptr;
    uint8_t fWantsHorizontalBar = 0;
    uint8_t fWantsVerticalBar = 0;
    uint8_t fAtGrowCorner = 0;
    uint8_t fSmallBars = 0;

private:
    void BeginBurst();
    void EndBurst();
    // Brings the burst painter's offset back to the scroller's origin.
    void RestoreBurstOffset();
    void DrawScroll(int32_t dh, int32_t dv);
    // Ends the buffer only when buffered says this scroller (or its burst) began it.
    void DrawScrollIncrementally(VPainter& painter, int32_t dh, int32_t dv, bool buffered);

    VPainter* fBurstPainter = nullptr;
    uint8_t fRedrawChildrenOnScroll = 0;
    uint8_t fBurstBuffered = 0;
    int32_t fBurstOffsetLeft = 0;
    int32_t fBurstOffsetTop = 0;
};
