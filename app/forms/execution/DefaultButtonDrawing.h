// The drawing of the theme default button, a real push button whose draw handler
// (DefaultButtonDrawHandler, ControlTrackers.h) paints it as the form's look draws a default
// button: its title, the default ring unless another button is the current object, the focus.
// The page's drawing only asks for it (the redraw request, DefaultButtonRedraw.h); once the page
// is on the screen, so that the page's buffer never covers the button, the form keeps the
// background under each such button in the request's block and has the button drawn over it.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>

#include "shell/windows/FormRecords.h"

class VFormContext;

// The room a default button's drawing covers around its rectangle: its ring and focus.
Rect DefaultButtonBackgroundBounds(const Rect& bounds);

// Paints the default button's control into the current port over the background its block
// keeps (painted back first, at the port origin it was taken with when the port is the
// button's window's, leaving out the form's visible scroll bars), and clears its redraw
// request. Without a background of the button's room (the block made when it has none) the
// port's pixels there are taken as the background first. False, nothing drawn, for a control
// that is no form's default button (its reference no live kind-28 record naming it back).
bool DrawDefaultButtonControl(ControlRef control);

// Called by the form's drawing once its page is drawn. For every visible default button of the
// page in the theme look: skipped while its block keeps a background of its room, not moved and
// with no redraw asked for. Otherwise (the block made when the property names none) the block
// takes the form's scroll bars and, drawing into the button's window, that port's origin and a
// new world holding the port's pixels under the button (drawing elsewhere: the kept world
// takes the port's pixels). A moved button goes back to the rectangle its block keeps. The
// control gets the object's font, size and face, and its title when that differs (which draws
// it), else it is drawn. Then the native controls of the current page are drawn again.
void RefreshThemeButtonBackgrounds(VFormContext* context);

// The control event handler of the forms' native buttons: a simulated hit ('cntl', kind 2) is
// handled (noErr) so that the button does not flash; the draw event (kind 4) goes to
// DefaultButtonDrawHandler (ControlTrackers.h); every other event, and any event that is no
// control event, answers eventNotHandledErr (-9874).
OSStatus ThemedButtonDrawHandler(EventHandlerCallRef handler, EventRef event, void* data);
