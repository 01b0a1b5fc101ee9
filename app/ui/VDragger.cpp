#include "ui/VDragger.h"

VDragger::VDragger(VFrame* source, const VClic& click) : fClick(click), fSource(source) {
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr) return;
    SetDragDropAction(drag, kDraggerDropActions);
    SetDragRef(drag, true);
}

VDragger::VDragger() = default;

VDragger::~VDragger() {
    SetDragRef(nullptr, false);
}

void VDragger::SetDragRef(DragRef drag, bool owned) {
    if (fDrag && fOwnsDrag && fDrag != drag) DisposeDrag(fDrag);
    fDrag = drag;
    fOwnsDrag = drag && owned;
}
