// The view: the frame that holds other frames. It keeps its children in insertion order and
// gives the tree-wide operations of the frame their recursive form.
//
// Orders: list order (first added to last added) for drawing, tree-wide state and cloning;
// reverse order (last added first) for everything that looks for the frame under a point. A
// point handed to a child is converted by subtracting the child's left and top.
//
// Rules:
//  - The list refuses duplicates: adding a child twice changes nothing.
//  - A child's parent always names the view whose list holds it.
//  - Removing a child does not destroy it; destroying the view destroys the children still in
//    its list, each leaving the list once.
//  - A frame's clip region excludes the visible siblings that follow it in the list.
#pragma once

#include <cstdint>

#include "toolbox/core/VChainList.h"
#include "ui/VFrame.h"

class VView : public VFrame {
public:
    // At (0, 0) with the parent's size (0 x 0 without a parent), no children.
    explicit VView(VView* parent);
    ~VView() override;

    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void UpdateWindowOrigin(bool parentScrolls) override;
    bool IsView() const override;
    VFrame* HitTest(const VPoint& local) override;
    VFrame* FindDropTarget(VDragger* drag, const VPoint& local) override;
    VFrame* FindTarget(const VPoint& local, bool mustBeClickable) override;
    void PrepareToDie() override;
    void SetWindowActive(bool active) override;
    void Draw(VPainter& painter) override;
    void IdleTree(bool mouseDown) override;
    bool HandleClick(VClic& click) override;
    void HandleWheel(VClic& click) override;
    VFrame* Clone(VView* newParent, bool flag) override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;
    void SetConcealed(bool concealed) override;
    void SetEnabled(bool enabled) override;

    // Appends the child at the top of the drawing order; a child already held stays where it
    // is.
    virtual void AddChild(VFrame* child);
    // Takes the child out of the list without destroying it.
    virtual void RemoveChild(VFrame* child);

    // The frame's parent is this view, or (unless directOnly) one of its ancestors is.
    bool IsAncestorOf(const VFrame* frame, bool directOnly) const;
    // Subtracts from the region (window coordinates) the window rectangles of the visible
    // children that follow child in the list.
    void ExcludeSiblingsAbove(const VFrame* child, VRegion& region) const;
    // The view's origin plus the top-left of its window's content region.
    void GetScreenOriginPoint(VPoint& point) const;

    int32_t CountChildren() const { return fChildren.GetCount(); }
    // 1-based; null outside 1..count.
    VFrame* GetChild(int32_t position) const;
    const VChainListPtrOf<VObject*>& GetChildren() const { return fChildren; }
    // Whether the frame is in the view's tree below it, found by its address alone: a frame
    // that has gone is never touched.
    bool TreeHolds(const VFrame* frame) const;

protected:
    VChainListPtrOf<VObject*> fChildren;
};
