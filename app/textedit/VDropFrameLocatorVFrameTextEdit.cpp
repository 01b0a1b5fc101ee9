/*
 * Both overrides let the base locator search first and pass its answer through one filter, where
 * dynamic_cast turns a frame of another kind, and a null answer as well, into null.
 */
#include "textedit/VDropFrameLocatorVFrameTextEdit.h"

#include "textedit/VFrameTextEdit.h"

namespace {

VFrame* TextEditOnly(VFrame* frame) {
    return dynamic_cast<VFrameTextEdit*>(frame) ? frame : nullptr;
}

} // namespace

VFrame* VDropFrameLocatorVFrameTextEdit::FindFrameAt(WindowRef window, const VPoint& local) {
    return TextEditOnly(VDropFrameLocator::FindFrameAt(window, local));
}

VFrame* VDropFrameLocatorVFrameTextEdit::FindDropFrame(VDragger* dragger, WindowRef window,
                                                       const VPoint& local) {
    return TextEditOnly(VDropFrameLocator::FindDropFrame(dragger, window, local));
}
