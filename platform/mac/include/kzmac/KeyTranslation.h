// Key translation over the current keyboard layout's 'KCHR' character tables.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

// Script Manager variable: the address of the current layout's 'KCHR' data (32-bit form).
enum : int16_t { smKCHRCache = 38 };

// 'KCHR' data: version, 256-byte modifier table, table count, the 128-byte tables, then the dead
// keys (table, key, completion count, {next character, result} pairs, {0, accent}). Big-endian.
constexpr int16_t kKCHRVersion = 2;

// keycode: the key in bits 0-6, bit 7 set for a key-up, the modifier byte (the high byte of
// the event modifiers) in bits 8-15. Answers a character in bits 0-7 and, when a dead key's
// accent does not combine with the key, the accent in bits 16-23. A dead key answers 0 and
// keeps itself in *state for the next key. Data that is not a layout's own answers 0.
uint32_t KeyTranslate(const void* transData, uint16_t keycode, uint32_t* state);

} // extern "C"
