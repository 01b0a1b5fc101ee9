// The value cells that the commands read and write (the text and case commands first, the
// number and date commands too): their parameters by number, the bytes of a text or inline
// string cell, numbers read as 16 or 32 bits, and text and number results stored as the preset
// result cell asks.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "commands/CommandCall.h"
#include "toolbox/core/ValueCell.h"

// The most bytes a text holds (its length is 16-bit), and the most characters of an inline
// string whatever capacity it claims.
constexpr int32_t kTextMax = 32767;
constexpr int32_t kInlineStringChars = 255;

// Parameter n (from 1) as a value cell; null when the call carries fewer parameters, the slot is
// empty or holds a reference or an operator record instead of a value.
const ValueCell* ValueParameter(const CommandCall* call, int16_t n);

// Whether the cell is a text (kind 2) or an inline string (24).
bool IsTextCell(const ValueCell& cell);
// The characters of a text, inline string or string field cell (a text held to what its handle
// holds); empty for any other kind.
std::vector<uint8_t> TextBytesOf(const ValueCell& cell);
// The length of those characters without copying them.
int32_t TextLengthOf(const ValueCell& cell);
// The capacity an inline string result cell accepts, held to 0 .. 255.
int32_t InlineCapacity(const ValueCell& cell);

// The four-character code parameter n names (a data kind, a resource type): its first four
// characters, the first in the most significant byte, an inline string read as it is and any
// other value through its text; none for fewer than four.
std::optional<FourCharCode> FourCharParameter(const CommandCall* call, int16_t n);

// A number read as 16 bits: a long or time gives its low 16 bits as a signed number, an 8-byte
// number its low 32 bits' low 16, a real is rounded (RoundToShort); 0 for other kinds.
int16_t ParameterShort(const ValueCell& cell);
// The same as 32 bits: a real rounded with RoundToLong.
int32_t ParameterLong(const ValueCell& cell);

// The result becomes a text cell of a new handle holding the bytes; when the handle cannot be
// made, an empty text without a handle. A length past 32,767 (no text holds it) gives the empty
// text. The result's previous content is not released.
void StoreNewText(ValueCell& result, const uint8_t* bytes, int32_t length);
// An inline string result takes the first bytes that fit its capacity; any other result
// becomes a text as StoreNewText makes it.
void StoreTextResult(ValueCell& result, const uint8_t* bytes, int32_t length);
// A long result cell receives the integer, any other result becomes a real.
void StoreNumberResult(ValueCell& result, double value);
void StoreLongResult(ValueCell& result, int32_t value);
