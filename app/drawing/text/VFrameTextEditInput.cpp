// Keys, clipboard, undo and drag and drop of the text-edit frame. Until the keyboard half
// lands, the frame's virtual slots answer as the base frame does and edit nothing.
#include "drawing/text/VFrameTextEdit.h"

int16_t VFrameTextEdit::HandleKey(VKeySwitch& key) {
    return VFrame::HandleKey(key);
}

void VFrameTextEdit::DragHookA(VDragDropDragger* drag, const VPoint& local, int16_t state,
                               DragDropInfo& info) {
    VFrame::DragHookA(drag, local, state, info);
}

bool VFrameTextEdit::CanAcceptDrag(VDragger* drag, const VPoint& local) {
    return VFrame::CanAcceptDrag(drag, local);
}

void VFrameTextEdit::DragHookB(VDragDropDragger* drag, const VPoint& local, DragDropInfo& info) {
    VFrame::DragHookB(drag, local, info);
}

void VFrameTextEdit::Cut() {}
void VFrameTextEdit::Copy() {}
void VFrameTextEdit::Paste() {}
void VFrameTextEdit::Undo() {}
bool VFrameTextEdit::CanUndo() {
    return false;
}
void VFrameTextEdit::Redo() {}
bool VFrameTextEdit::CanRedo() {
    return false;
}
void VFrameTextEdit::Clear(bool) {}
void VFrameTextEdit::InsertText(const VString&, int32_t, bool, bool) {}
void VFrameTextEdit::Click(VClic&) {}
CGImageRef VFrameTextEdit::CreateSelectionImage() {
    return nullptr;
}

int32_t VFrameTextEdit::EngineDropCallback(VTextEngine*, const void*, int32_t, int32_t, Point,
                                           bool, const void*, void*) {
    return 0;
}
