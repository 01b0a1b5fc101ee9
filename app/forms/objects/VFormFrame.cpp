/*
 * Sends frame events for an object whose content a separate frame draws, counting nested sends in
 * a depth field. SendFrameEvent arms the pending script context at its own depth, runs the
 * object's method through SendEvent, and retires the context only if it is still the one it armed.
 * The run may delete the object, so the watch is asked before a member is touched again.
 */
#include "forms/objects/VFormFrame.h"

#include <kzmac/MacMemory.h>

#include "forms/objects/FormObjectKinds.h"
#include "toolbox/core/VShape.h"
#include "ui/VFrame.h"

VFormFrame::VFormFrame(VFormContext* context, FormRecordHandle record, int32_t page)
    : VFormObject(context, record, page) {
    fWantsIdle = 1;
}

VFormFrame::~VFormFrame() {
    VFrame* frame = fContentFrame;
    // The field is already null while the frame's destructor runs.
    fContentFrame = nullptr;
    delete frame;
}

int32_t VFormFrame::DispatchPendingEvent() {
    return fDispatch ? SendFrameEvent(kFrameEventNone) : 0;
}

int32_t VFormFrame::SendFrameEvent(int32_t event) {
    const int32_t depth = ++fEventDepth;
    VFrameScriptContext* owned = GetScriptContext();
    // An armed context belongs to an outer call; this nested send then uses only its own event.
    if (owned && !owned->IsArmed())
        owned->Arm(depth);
    else
        owned = nullptr;
    int32_t result = 0;
    // A method may close the form: this object is then gone and nothing of it is touched.
    MethodRunWatch watch(fRunWatches);
    if (owned) {
        const uint8_t code = owned->GetEvent();
        result = SendEvent(code != kFrameEventNone ? code : event, 0);
    } else if (event != kFrameEventNone) {
        result = SendEvent(event, 0);
    }
    // The depth isn't counted down here, as the field went with the object.
    if (watch.Gone()) return result;
    ClearScriptResults();
    // A context replaced during the run is no longer this call's to retire.
    VFrameScriptContext* now = GetScriptContext();
    if (owned && now == owned && now->IsArmedAt(depth)) {
        now->Disarm();
        SetScriptContext(nullptr);
    }
    --fEventDepth;
    return result;
}

int16_t VFormFrame::GetMethodId() {
    if (const ListBoxRecord* list = GetListBoxRecord()) return list->methodId;
    return VFormObject::GetMethodId();
}

ListBoxRecord* VFormFrame::GetListBoxRecord() const {
    if (formobjectkinds::TypeOf(fRecord) != kListBoxRecordType) return nullptr;
    if (!formobjectkinds::HoldsWhole<ListBoxRecord>(fRecord)) return nullptr;
    return RecordAs<ListBoxRecord>(fRecord);
}

void VFormFrame::ClipToVisibleBounds(VRect& rect) const {
    Rect visible{};
    GetVisibleBounds(&visible);
    // VRect takes a width and a height, so the edges are turned into sizes.
    const VRect bounds(visible.left, visible.top, visible.right - visible.left,
                       visible.bottom - visible.top);
    rect.Intersect(bounds);
}
