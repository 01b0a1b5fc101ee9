// Focus and entry order: leaving the current entry object and carrying out a pending focus
// request.
//
// The least forms the event handler needs until the focus code comes: nothing gives an object
// the focus yet.
#pragma once

class saisierec;

// Asks the current entry object to let the focus go (validating its entry when `validate`);
// true when it may. Now: true without a current object, else the object's answer; the focus
// itself stays where it is.
bool ValidateLeaveCurrentObject(saisierec* context, bool validate);
// Carries out the pending focus request. Now: nothing.
void ApplyPendingFocus(saisierec* context);
