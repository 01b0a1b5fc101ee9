// Activation, update and idle of record forms.
//
// The least forms the event handler needs until the activation code comes.
#pragma once

struct FormHandlerState;
class saisierec;

// Kinds 8 and 38. Now: nothing.
void HandleActivate(FormHandlerState& state);
// Kind 6. Now: nothing (drawing is the form context's).
void HandleUpdate(FormHandlerState& state);
// Kind 18 and after an activation. Now: nothing.
void IdlePass(saisierec* context);
// Kind 70. Now: nothing (plug-in areas hear nothing yet).
void NotifySaveRecord(saisierec* context);
