// The scrolled view: a view whose content is larger than the view. It keeps a scroll position
// (the content point shown at the view's top-left) and a content size, places its children in
// content coordinates, draws and routes events in them, and turns scroll keys into scroll
// messages to its parent (the view scroller, which moves the content and the bars).
//
// Rules:
//  - Content coordinates = local coordinates + (scrollH, scrollV). Every point a search, a
//    click, a wheel turn, mouse tracking or still-down dispatch hands on, and GetLocalMouse,
//    is in content coordinates; the painter GetPainter answers draws in them.
//  - SetScrollPosition keeps 0 <= scroll <= content size; the scroll computations keep
//    0 <= scroll <= content size - view size.
//  - A direction that follows the view has the view's size as its content size.
#pragma once

#include <cstdint>

#include "ui/VView.h"

class VKeySwitch;

// Steps of the scroll keys and computations.
constexpr int32_t kScrollLineStep = 20;
constexpr int32_t kScrollPageMargin = 10;
// A ParentRequest that asks to invalidate a rectangle; param: the VRect, window coordinates.
constexpr int32_t kRequestInvalidateRect = 1;

class VScrolledView : public VView {
public:
    // Scroll position, content size and follow flags 0.
    explicit VScrolledView(VView* parent);
    ~VScrolledView() override;

    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void Invalidate(int16_t mode) override;
    // In content coordinates.
    void InvalidateRect(int32_t h, int32_t v, int32_t width, int32_t height, int16_t mode) override;
    void TrackMouse(VClic& click, bool entered) override;
    VFrame* HitTest(const VPoint& local) override;
    VFrame* FindDropTarget(VDragger* drag, const VPoint& local) override;
    VFrame* FindTarget(const VPoint& local, bool mustBeClickable) override;
    void Draw(VPainter& painter) override;
    bool HandleClick(VClic& click) override;
    void HandleWheel(VClic& click) override;
    VFrame* Clone(VView* newParent, bool flag) override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;
    void StillDown(VClic& click) override;
    VPainter* GetPainter() override;
    void Scroll(int32_t dh, int32_t dv, VRegion& update) override;
    void GetLocalMouse(int32_t& h, int32_t& v) override;
    bool ScrollsChildren() const override;
    void GetScrollPosition(int32_t* h, int32_t* v) const override;

    // Home, End, Page Up, Page Down and the arrows become scroll messages to the parent; true
    // for those keys (with a parent), false for every other.
    virtual bool HandleScrollKey(VKeySwitch& key);
    virtual int32_t GetVerticalLineStep(bool up);
    virtual int32_t GetHorizontalLineStep(bool left);
    virtual int32_t GetHorizontalPageStep(bool left);
    virtual int32_t GetVerticalPageStep(bool up);
    // param travels with the parent's Layout request when notify is set.
    virtual void SetScrollH(int32_t h, bool notify, intptr_t param);
    virtual void SetScrollV(int32_t v, bool notify, intptr_t param);
    virtual void SetScrollPosition(int32_t h, int32_t v, bool notify, intptr_t param);
    virtual void SetWidthFollowsView(bool follows);
    virtual void SetHeightFollowsView(bool follows);
    // -1 for a direction that follows the view.
    virtual void SetContentHeight(int32_t height, bool notify, intptr_t param);
    virtual void SetContentWidth(int32_t width, bool notify, intptr_t param);
    virtual void SetContentSize(int32_t width, int32_t height, bool notify, intptr_t param);
    // Subclasses snap a requested delta (to cells); the view takes it as it is.
    virtual int32_t ConstrainVerticalDelta(int32_t delta, int32_t position);
    virtual int32_t ConstrainHorizontalDelta(int32_t delta, int32_t position);
    // The content moved by the deltas while its pixels moved with it; the caller draws.
    virtual void ScrollContentDrawn(VPainter& painter, int32_t dh, int32_t dv);
    virtual void ShiftScrollPosition(int32_t dh, int32_t dv);
    virtual void GetHorizontalBarState(int32_t& value, int32_t& maximum, int32_t& page);
    virtual void GetVerticalBarState(int32_t& value, int32_t& maximum, int32_t& page);
    // The part of a requested delta that stays within 0 .. content size - view size.
    virtual int32_t ComputeHorizontalScroll(int32_t dh);
    virtual int32_t ComputeVerticalScroll(int32_t dv);

    // Adds the deltas and nothing else (cell views, while they lay out again).
    void OffsetScrollPosition(int32_t dh, int32_t dv);

    int32_t GetScrollH() const { return fScrollH; }
    int32_t GetScrollV() const { return fScrollV; }
    int32_t GetContentWidth() const { return fContentWidth; }
    int32_t GetContentHeight() const { return fContentHeight; }
    bool WidthFollowsView() const { return fWidthFollowsView != 0; }
    bool HeightFollowsView() const { return fHeightFollowsView != 0; }

protected:
    VPoint InContent(const VPoint& local) const;
    // Recomputes the window origins of the view and its children.
    void UpdateOrigins();
    void AskLayout(intptr_t param);

    int32_t fScrollH = 0;
    int32_t fScrollV = 0;
    int32_t fContentWidth = 0;
    int32_t fContentHeight = 0;
    uint8_t fWidthFollowsView = 0;
    uint8_t fHeightFollowsView = 0;
};
