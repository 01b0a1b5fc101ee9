// The settings text of the three-dimensional buttons, check boxes and radio buttons (display
// kinds 18 to 20): their display format holds items separated by ";" instead of a format. An
// empty text has no items; any other text has one item more than it has ";" characters.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The number of items of a settings text (a length-byte string); 0 for an empty text.
int32_t CountSettingsItems(const uint8_t* text);

// Rewrites a display format (a variable's length-byte formatText, 255 characters at most) with
// item n (from 1) replaced by item: the text keeps the smaller of limit and its item count,
// raised to n, items; the others keep their first 40 characters (none past the text's own
// items), an empty one written as emptyItem; joined with ";" and cut to 255 characters.
// Nothing for a null text or an n below 1.
void SetDisplayFormatItem(StringPtr format, ConstStr255Param item, int32_t n, int32_t limit,
                          ConstStr255Param emptyItem);
// The same with the value's decimal text as the item and "0" as the empty-item text.
void SetDisplayFormatItemNumber(StringPtr format, int32_t value, int32_t n, int32_t limit);
