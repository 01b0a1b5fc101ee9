#include "forms/execution/FormObjectClip.h"

#include <kzmac/MacWindows.h>

#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"

namespace {

// The window the object draws into: its record context's, else the one its context's chain
// shows.
WindowRef WindowOfObject(VFormObject* object) {
    VFormContext* context = VFormContext::FromObject(object->GetFormContext());
    if (!context) return nullptr;
    if (saisierec* record = context->GetRecordContext()) {
        if (WindowRef window = static_cast<VFormContext*>(record)->GetWindowRef()) return window;
    }
    return context->GetWindowRef();
}

} // namespace

FormObjectClip::FormObjectClip(VFormObject* object, bool intersect) {
    GetPort(&fSavedPort);
    fSavedClip = NewRgn();
    if (fSavedClip) GetClip(fSavedClip);
    if (!object) return;
    object->GetVisibleBounds(&fBounds);
    if (!intersect) {
        if (WindowRef window = WindowOfObject(object)) SetPort(GetWindowPort(window));
        ClipRect(&fBounds);
        return;
    }
    RgnHandle clip = NewRgn();
    if (!clip) {
        // Without a region the clip is the bounds alone, never wider than asked.
        ClipRect(&fBounds);
        return;
    }
    RectRgn(clip, &fBounds);
    if (fSavedClip) SectRgn(clip, fSavedClip, clip);
    SetClip(clip);
    DisposeRgn(clip);
}

FormObjectClip::~FormObjectClip() {
    GrafPtr current = nullptr;
    GetPort(&current);
    if (current != fSavedPort) SetPort(fSavedPort);
    if (fSavedClip) {
        SetClip(fSavedClip);
        DisposeRgn(fSavedClip);
    }
    if (current != fSavedPort) SetPort(current);
}
