// A frame form object: a runtime form object whose content is drawn by a framework frame, its
// content frame (for a list box, its grid view), and that turns what its content reports into
// form events through the IFrameOwner part. The subclass makes the content frame; this class
// never does, and owns and deletes what it is given.
//
// What stands so far: the owner part (references, pending context), the frame event that arms,
// sends and retires a pending context, and the dispatch of a pending context through the
// object's own method (VFormObject::SendEvent). The sub-object methods do not run yet, and the
// drawing, input and focus forwarding to the content frame wait with them.
#pragma once

#include <cstdint>

#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormObject.h"

class VFrame;
class VRect;

class VFormFrame : public VFormObject, public IFrameOwner {
public:
    VFormFrame(VFormContext* context, FormRecordHandle record, int32_t page);
    // Deletes the content frame, then the owner part goes (context, references), then the
    // object part.
    ~VFormFrame() override;

    // While the dispatch flag is set: a frame event with no event of its own, which sends the
    // pending context's event; else 0.
    int32_t DispatchPendingEvent() override;
    // Sends the event (or the pending context's, arming it): the answer of the object's
    // methods, 0 when nothing was sent. Only the call that armed a context deletes it.
    int32_t SendFrameEvent(int32_t event);

    // The list box record's method id (other records: the base's answer).
    int16_t GetMethodId() override;

    // Cuts the rectangle (window coordinates) down to the object's visible bounds in the
    // window; nothing of it left gives an empty rectangle.
    void ClipToVisibleBounds(VRect& rect) const;

    VFrame* GetContentFrame() const { return fContentFrame; }
    int32_t GetEventDepth() const { return fEventDepth; }
    bool GetDispatchFlag() const { return fDispatch != 0; }

protected:
    // The record as a list box record; null unless it is one, whole.
    ListBoxRecord* GetListBoxRecord() const;
    void SetDispatchFlag(bool on) { fDispatch = on ? 1 : 0; }

    VFrame* fContentFrame = nullptr;
    int32_t fEventDepth = 0;
    uint8_t fDispatch = 1;
};
