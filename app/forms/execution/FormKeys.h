// Keyboard entry in record forms.
//
// The least form the event handler needs until the key code comes.
#pragma once

struct FormHandlerState;

// Kinds 3, 5 and 44 that passed the front-window check. Now: the key is not typed anywhere.
void HandleKey(FormHandlerState& state);
