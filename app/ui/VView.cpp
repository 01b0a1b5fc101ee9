/*
 * Holds child frames and passes drawing, state changes, clicks and destruction down the tree.
 * Nearly every operation is a WalkChildren call with a small visitor: front to back in list order
 * for work that reaches all children, backwards for searches under a point, where the child drawn
 * last must be asked first. A visitor answers true to stop the walk. Points are converted to a
 * child's coordinates at each level, so a method sees them in its own view's terms. Teardown does
 * not walk but takes the first child repeatedly until the list is empty.
 */
#include "ui/VView.h"

#include <cstring>

#include "ui/VClic.h"

namespace {

// The node stores the bytes of a VObject pointer, so the pointer is copied out before the
// downcast. The cast is unchecked and relies on the list holding nothing but frames, which is what
// AddChild puts in.
VFrame* FrameOf(const VChainNode* node) {
    VObject* item = nullptr;
    std::memcpy(static_cast<void*>(&item), node->Item(), sizeof item);
    return static_cast<VFrame*>(item);
}

// Walks the children, in list order or reverse, until visit answers true. A child's handler
// may add or remove children: when the count changed during a visit, the walk goes on from the
// visited child's node, and ends when that child has left the list.
template <typename Visit>
void WalkChildren(const VChainListPtrOf<VObject*>& children, bool reverse, Visit visit) {
    const VChainListNodes& nodes = children.Nodes();
    VChainNode* node = reverse ? nodes.LastNode() : nodes.FirstNode();
    while (node) {
        VFrame* child = FrameOf(node);
        const int32_t count = nodes.Count();
        // The answer is tested before the node is used again: a visitor that stops the walk may
        // have removed its own child and with it the node.
        if (visit(child)) return;
        if (nodes.Count() != count) {
            // The list stores VObject pointers, so the search key has to be of that type and not a
            // VFrame pointer.
            VObject* item = child;
            node = nodes.FindNode(&item);
            if (!node) return;
        }
        node = reverse ? node->previous : node->next;
    }
}

} // namespace

VView::VView(VView* parent) : VFrame(parent, nullptr) {
    fChildren.SetUnique(true);
}

// While this runs the object is a plain VView, so a virtual call back from a child reaches
// VView::RemoveChild and no override of a derived class.
VView::~VView() {
    while (fChildren.GetCount() > 0) {
        VFrame* child = GetChild(1);
        delete child;
        // A child whose destructor did not leave the list leaves it here, so the loop ends.
        if (fChildren.GetCount() > 0 && GetChild(1) == child) fChildren.DeleteItem(1, true);
    }
}

void VView::SetSize(int32_t width, int32_t height, bool redraw) {
    VFrame::SetSize(width, height, redraw);
}

// The view's own origin is updated before the children are told to update theirs, so the change
// runs from the top of the tree down.
void VView::UpdateWindowOrigin(bool parentScrolls) {
    VFrame::UpdateWindowOrigin(parentScrolls);
    const bool scrolls = ScrollsChildren();
    WalkChildren(fChildren, false, [scrolls](VFrame* child) {
        child->UpdateWindowOrigin(scrolls);
        return false;
    });
}

bool VView::IsView() const {
    return true;
}

// Children are asked without a bounds test of their own, so one that reaches outside this view can
// still be found. A point (50, 40) becomes (20, 30) for a child at (30, 10).
VFrame* VView::HitTest(const VPoint& local) {
    if (!IsVisible()) return nullptr;
    VFrame* found = nullptr;
    WalkChildren(fChildren, true, [&](VFrame* child) {
        if (!child->IsVisible()) return false;
        found = child->HitTest(VPoint(local.GetX() - child->fLeft, local.GetY() - child->fTop));
        return found != nullptr;
    });
    if (found) return found;
    return ContainsLocalPoint(local) ? this : nullptr;
}

VFrame* VView::FindDropTarget(VDragger* drag, const VPoint& local) {
    if (!IsVisible()) return nullptr;
    VFrame* found = nullptr;
    WalkChildren(fChildren, true, [&](VFrame* child) {
        if (!child->IsVisible()) return false;
        found = child->FindDropTarget(
            drag, VPoint(local.GetX() - child->fLeft, local.GetY() - child->fTop));
        return found != nullptr;
    });
    return found ? found : VFrame::FindDropTarget(drag, local);
}

// Precondition: the point lies in this view. Children are tested with ContainsPoint before the
// descent, but the view answers with itself without testing, so the first caller must have done
// so.
VFrame* VView::FindTarget(const VPoint& local, bool mustBeClickable) {
    if (!IsVisible()) return nullptr;
    VFrame* found = nullptr;
    WalkChildren(fChildren, true, [&](VFrame* child) {
        if (!child->IsVisible() || !child->ContainsPoint(local)) return false;
        found = child->FindTarget(VPoint(local.GetX() - child->fLeft, local.GetY() - child->fTop),
                                  mustBeClickable);
        return found != nullptr;
    });
    if (found) return found;
    if (mustBeClickable && !fClickable) return nullptr;
    return this;
}

// Runs while the object is still whole, so the children's overrides and this view's own
// RemoveChild override take part. The destructor then finds the list empty unless children were
// added since.
void VView::PrepareToDie() {
    while (fChildren.GetCount() > 0) {
        VFrame* child = GetChild(1);
        child->PrepareToDie();
        delete child;
        if (fChildren.GetCount() > 0 && GetChild(1) == child) fChildren.DeleteItem(1, true);
    }
    fDying = 1;
}

void VView::SetWindowActive(bool active) {
    WindowActivated(active);
    WalkChildren(fChildren, false, [active](VFrame* child) {
        child->SetWindowActive(active);
        return false;
    });
}

// The clip and offset calls are paired and must stay so. The look is not restored for the caller:
// the painter leaves with this view's look, which is why the loop sets it again before each child.
void VView::Draw(VPainter& painter) {
    if (!IsVisible() || !painter.IsFrameVisible(this)) return;
    const int32_t look = fLook == kLookInherit ? painter.GetLook() : fLook;
    painter.PushClip(false);
    painter.ClipToFrame(this, nullptr, true);
    painter.SetLook(look);
    DrawBackground(painter);
    WalkChildren(fChildren, false, [&](VFrame* child) {
        if (!child->IsVisible()) return false;
        painter.PushOffset(child->fLeft, child->fTop);
        painter.SetLook(look); // a child that inherits draws with this view's look
        child->Draw(painter);
        painter.PopOffset();
        return false;
    });
    painter.SetLook(look);
    painter.PopClip();
}

void VView::IdleTree(bool mouseDown) {
    if (!IsVisible()) return;
    Idle(mouseDown);
    WalkChildren(fChildren, false, [mouseDown](VFrame* child) {
        child->IdleTree(mouseDown);
        return false;
    });
}

bool VView::HandleClick(VClic& click) {
    bool taken = false;
    WalkChildren(fChildren, true, [&](VFrame* child) {
        if (!child->IsClickable() || !child->IsVisible() || !child->ContainsPoint(click))
            return false;
        // The offsets are kept in locals because the child's handler may move or destroy the
        // child, and undoing the shift must use the same numbers.
        const int32_t dh = child->fLeft, dv = child->fTop;
        click.SetPosBy(-dh, -dv);
        taken = child->HandleClick(click);
        // An untaken click goes back to this view's coordinates for the next child. A taken one
        // stays in the coordinates of the frame that took it.
        if (!taken) click.SetPosBy(dh, dv);
        return taken;
    });
    return taken || VFrame::HandleClick(click);
}

// Only the topmost visible child under the point gets the wheel, clickable or not, and no sibling
// beneath it is tried. The view handles the wheel itself only when no child is there.
void VView::HandleWheel(VClic& click) {
    bool given = false;
    WalkChildren(fChildren, true, [&](VFrame* child) {
        if (!child->IsVisible() || !child->ContainsPoint(click)) return false;
        const int32_t dh = child->fLeft, dv = child->fTop;
        click.SetPosBy(-dh, -dv);
        child->HandleWheel(click);
        click.SetPosBy(dh, dv);
        given = true;
        return true;
    });
    if (!given) MouseWheel(click);
}

VFrame* VView::Clone(VView* newParent, bool flag) {
    auto* clone = new VView(newParent);
    if (clone) clone->CopyFrom(newParent, *this, flag);
    return clone;
}

void VView::CopyFrom(VView* newParent, const VFrame& source, bool flag) {
    VFrame::CopyFrom(newParent, source, flag);
    const auto* view = dynamic_cast<const VView*>(&source);
    // A source that is no view has no children to copy. Copying a view onto itself would append
    // clones to the very list being walked.
    if (!view || view == this) return;
    WalkChildren(view->fChildren, false, [&](VFrame* child) {
        // The clone is not added here: it receives this view as its new parent, and its returned
        // pointer is not kept.
        child->Clone(this, flag);
        return false;
    });
}

void VView::SetConcealed(bool concealed) {
    fConcealed = concealed;
    WalkChildren(fChildren, false, [concealed](VFrame* child) {
        child->SetConcealed(concealed);
        return false;
    });
}

void VView::SetEnabled(bool enabled) {
    fEnabled = enabled;
    Invalidate(kInvalMark);
    WalkChildren(fChildren, false, [enabled](VFrame* child) {
        child->SetEnabled(enabled);
        return false;
    });
}

void VView::AddChild(VFrame* child) {
    if (child) fChildren.Add(child);
}

// Virtual so that a class keeping its own pointers to children, as VViewScroller does, can clear
// them when a child leaves.
void VView::RemoveChild(VFrame* child) {
    if (child) fChildren.DeleteItemByValue(child, true);
}

bool VView::IsAncestorOf(const VFrame* frame, bool directOnly) const {
    if (!frame) return false;
    // The search climbs from the frame's parent, so a view is not its own ancestor.
    const VView* parent = frame->fParent;
    if (directOnly) return parent == this;
    for (; parent; parent = parent->fParent)
        if (parent == this) return true;
    return false;
}

// Reads the siblings' window origins, so these must be up to date. If child is not in the list,
// nothing is subtracted.
void VView::ExcludeSiblingsAbove(const VFrame* child, VRegion& region) const {
    if (region.IsEmpty()) return;
    bool above = false;
    for (const VChainNode* node = fChildren.Nodes().FirstNode(); node; node = node->next) {
        const VFrame* sibling = FrameOf(node);
        if (!above) {
            above = sibling == child;
            continue;
        }
        if (!sibling->IsVisible()) continue;
        region.SubtractXYWH(sibling->fOriginH, sibling->fOriginV, sibling->fWidth,
                            sibling->fHeight);
        if (region.IsEmpty()) return;
    }
}

void VView::GetScreenOriginPoint(VPoint& point) const {
    int32_t h = 0, v = 0;
    GetScreenOrigin(&h, &v);
    point.SetPosTo(h, v);
}

VFrame* VView::GetChild(int32_t position) const {
    return static_cast<VFrame*>(fChildren.GetItem(position));
}

// Searches depth first and dereferences only frames found in the lists, never the argument.
bool VView::TreeHolds(const VFrame* frame) const {
    for (int32_t i = 1; i <= CountChildren(); ++i) {
        VFrame* child = GetChild(i);
        if (child == frame) return true;
        if (const auto* inner = dynamic_cast<const VView*>(child); inner && inner->TreeHolds(frame))
            return true;
    }
    return false;
}
