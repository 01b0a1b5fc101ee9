// The commands on the form a method runs in, on its objects and on the object whose method
// runs: the data entry refused, objects redrawn, the current page, object, entry text and list
// row, the form's timer, size and resizing limits, scroll bars, the focus moved, lists and
// arrays scrolled, and the spell checker. They reach the form engine through
// commands/RunningForms.h; without a running form they change nothing and answer 0, an empty
// pointer or the empty text.
//
// An object is designated by the object itself (a field or variable parameter) or by `*`
// followed by its name; with `*` every later parameter moves one place to the right.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The runtime errors: a size, margin or limit outside 0 to 32000 or a reference name of 0 or
// more than 31 characters; no data-entry form running.
constexpr int16_t kErrorFormSizeOutOfRange = 48;
constexpr int16_t kErrorNoDataEntryForm = -4;
// The largest size, margin or limit of a form.
constexpr int32_t kFormSizeMax = 32000;
// The event of a method that runs for a row of a list form.
constexpr uint8_t kListRowEvent = 8;

// 38: refuses the data entry, or the entry of the field given.
void RefuseEntryCommand(CommandCall* call);
// 174: marks for redraw the objects that show the field or bear the name.
void RedrawObjectsCommand(CommandCall* call);
// 276: the running form's current page (0 outside a form).
void CurrentPageCommand(CommandCall* call);
// 278: a pointer to the data source of the object whose method runs.
void CurrentObjectPointerCommand(CommandCall* call);
// 645: the form's timer period (ticks), restarted now.
void SetFormTimerCommand(CommandCall* call);
// 655: the text being typed in the current entry object.
void EnteredTextCommand(CommandCall* call);
// 843: the designated objects show or hide their horizontal and vertical scroll bars.
void ShowScrollBarsCommand(CommandCall* call);
// 870: the focus moves to the designated object when the form next handles its events.
void GotoObjectCommand(CommandCall* call);
// 891: the form's size: absolute, as margins around its objects (`*`), or from an object's
// edges plus margins.
void FormSizeCommand(CommandCall* call);
// 892 and 893: whether the form may be resized horizontally or vertically, and its limits.
void FormHorizontalResizingCommand(CommandCall* call);
void FormVerticalResizingCommand(CommandCall* call);
// 897: the row (from 1) of the list form the method runs for; 0 otherwise.
void ListFormRowCommand(CommandCall* call);
// 900: spell-checks the current entry object's text.
void SpellCheckEntryCommand(CommandCall* call);
// 904: selects the spell-checking language; OK tells whether it could be.
void SpellCheckLanguageCommand(CommandCall* call);
// 906: scrolls the designated list or array objects to a position.
void ScrollObjectsCommand(CommandCall* call);
