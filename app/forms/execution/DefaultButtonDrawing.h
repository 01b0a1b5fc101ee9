// The drawing of the theme default button, a real push button whose draw handler
// (DefaultButtonDrawHandler, ControlTrackers.h) paints it as the form's look draws a default
// button: its title, the default ring unless another button is the current object, the focus.
// The page's drawing only asks for it (the redraw request, DefaultButtonRedraw.h); the request is
// served once the page is on the screen, so the page's buffer never covers the button.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>

#include "shell/windows/FormRecords.h"

// Paints the default button's control into the current port through the offscreen world its
// block keeps (made or remade to the button's size, the block made when it has none), and clears
// its redraw request. False, nothing drawn, for a control that is no form's default button
// (its reference no live kind-28 record naming it back).
bool DrawDefaultButtonControl(ControlRef control);

// Draws the controls of the chain's default buttons whose redraw was asked for.
void DrawRequestedDefaultButtons(FormRecordHandle firstRecord);

// The control event handler of the forms' native buttons: a simulated hit ('cntl', kind 2) is
// handled (noErr) so that the button does not flash; the draw event (kind 4) goes to
// DefaultButtonDrawHandler (ControlTrackers.h); every other event, and any event that is no
// control event, answers eventNotHandledErr (-9874).
OSStatus ThemedButtonDrawHandler(EventHandlerCallRef handler, EventRef event, void* data);
