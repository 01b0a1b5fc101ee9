// The drop locator of drags that only text-edit frames take: it finds what the plain locator
// finds and keeps it only when it is a text-edit frame.
#pragma once

#include "ui/VDragger.h"

class VDropFrameLocatorVFrameTextEdit : public VDropFrameLocator {
public:
    VFrame* FindFrameAt(WindowRef window, const VPoint& local) override;
    VFrame* FindDropFrame(VDragger* dragger, WindowRef window, const VPoint& local) override;
};
