// Focus and entry order: leaving the current entry object and carrying out a pending focus
// request.
//
// The least forms the event handler needs until the focus code comes: nothing gives an object
// the focus yet.
#pragma once

#include <cstdint>

class saisierec;
class VFormObject;

// Asks the current entry object to let the focus go (validating its entry when `validate`);
// true when it may. Now: true without a current object, else the object's answer; the focus
// itself stays where it is.
bool ValidateLeaveCurrentObject(saisierec* context, bool validate);
// Carries out the pending focus request. Now: nothing.
void ApplyPendingFocus(saisierec* context);
// Moves the focus to the object (direction: 1 forward, -1 backward, 0 none), after the current
// entry object let it go with its entry validated; whether it moved. Now: only the current
// object changes; the objects are neither told nor redrawn. Moving to the object that has the
// focus already answers true without validating.
bool FormContextSetFocusObject(saisierec* context, VFormObject* object, int32_t direction);
