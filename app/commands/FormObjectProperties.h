// The commands that change or read a property of the objects of the form the running method
// runs in: font, size, style and colours, the enterable, visible and enabled states, the entry
// filter, the display format or title, the choice list, the justification, the state flag of
// simple active objects and the next focus object.
//
// Every command designates its objects as the object commands do: the object itself (a field
// or variable parameter), or `*` followed by a name pattern (read as a text of at most 80
// characters and cut to 31), which moves the later parameters one place to the right. Each
// matching object of every page of the form then receives one operation
// (ApplyToMatchingFormObjects, language/FormObjectsByName.h); the objects' own operations are
// reached through commands/FormObjectOperations.h. Without a running form nothing is done (and
// the reading commands answer their empty result).
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The language's justification numbers 1 to 4 as object justification codes (0 the default,
// 8, 11 and 9), -1 for any other number.
int16_t JustificationCodeOfNumber(int32_t number);

// The foreground and background (0xRRGGBB) of a colour number. Above 0: the number as 16 bits
// (a negative one counts as 0, more than 63 as 63) gives the standard colours m mod 8 and
// m div 8, the language's 0 and 1 being the standard table's entries 1 and 0. 0 or below: k is
// its magnitude, and the application palette's entries k mod 256 and k div 256 are taken.
void DecodeColorNumber(int32_t number, int32_t* fore, int32_t* back);

// The per-object operations, as ApplyToMatchingFormObjects calls them.
// An active object of display kind 0 or 1 flips its state flag (0 becomes 1, anything else 0)
// and is marked for redraw; other objects are left alone.
void ToggleObjectState(void* object, bool onCurrentPage, void* value1, void* value2, void* value3,
                       void* reference);
// Value 1 points to the selector (int16_t): 1 the font number, 2 the size, 3 the style, with
// value 2 pointing to the number (int32_t); 4 and 5 the colours, value 3 pointing to four
// colours (int32_t: foreground, alternate foreground, background, alternate background).
void ApplyObjectTextStyle(void* object, bool onCurrentPage, void* value1, void* value2,
                          void* value3, void* reference);
// Value 1 points to the selector (int16_t): 0 the entry filter, 1 the display format or title,
// 2 the choice list, each with value 3 the text (a length-byte string); 3 enterable and 4
// hidden, with value 2 pointing to the flag (a byte); 5 the justification, value 2 pointing to
// its code (int16_t).
void ApplyObjectProperty(void* object, bool onCurrentPage, void* value1, void* value2, void* value3,
                         void* reference);
// A field, active object or list box becomes the next focus object of the data-entry context
// value 1 points to; other objects are left alone.
void SetNextFocusObject(void* object, bool onCurrentPage, void* value1, void* value2, void* value3,
                        void* reference);

// 93: toggles the state flag of the objects (needs the data-entry context).
void ToggleObjectStateCommand(CommandCall* call);
// 164 to 166, 271, 628: font number (or name), size, style, colour numbers, RGB colours.
void ObjectTextStyleCommand(CommandCall* call);
// 192 and 193: enables or disables the variable the objects show.
void EnableObjectCommand(CommandCall* call);
// 194: the title, keeping a bevel button's suffix.
void SetObjectTitleCommand(CommandCall* call);
// 206: the next focus object (needs the data-entry context).
void FocusNextObjectCommand(CommandCall* call);
// 235 to 238, 603, 706: entry filter, display format, choice list, enterable, visible,
// justification.
void ObjectPropertyCommand(CommandCall* call);
// 707: the justification number of the last matching object, OK 1 when one matched.
void ObjectJustificationCommand(CommandCall* call);
// 894: the display format or title of the last matching object.
void ObjectDisplayFormatCommand(CommandCall* call);
