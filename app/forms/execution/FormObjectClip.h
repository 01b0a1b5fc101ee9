// A scope for drawing one form object: the constructor saves the current port and clip and
// clips to the object's visible bounds in its window; the destructor puts the saved clip back
// into the saved port. With intersect the bounds are cut to the current clip and the port stays;
// without, the port becomes the window of the object's record context (else
// the one its context chain shows) and the clip is exactly the bounds.
#pragma once

#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

class VFormObject;

class FormObjectClip {
public:
    FormObjectClip(VFormObject* object, bool intersect);
    ~FormObjectClip();
    FormObjectClip(const FormObjectClip&) = delete;
    FormObjectClip& operator=(const FormObjectClip&) = delete;

    // The clip set for the object, in the port's coordinates.
    const Rect& GetBounds() const { return fBounds; }

private:
    GrafPtr fSavedPort = nullptr;
    RgnHandle fSavedClip = nullptr;
    Rect fBounds{0, 0, 0, 0};
};
