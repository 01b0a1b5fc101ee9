// The process-wide naming state of layout objects: the object-name counters (the last number
// used to name an unnamed object, one per name counter 0..20, stored as the form's 'Nam#') and
// the default variable name of new variable objects: a base text (string list 803 item 67, read
// once and kept) and a running number that starts at 1. Made, destroyed and reset as the entry
// kLayoutNaming of the process-wide table: all counters 0, the base not read, the number 1.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int32_t kObjectNameCounterCount = 21;
constexpr int32_t kObjectNameCountersSize = kObjectNameCounterCount * 4; // 84 bytes
constexpr int16_t kObjectNameListId = 803;
constexpr int16_t kDefaultVariableNameItem = 67;

// The 21 counters.
int32_t* ObjectNameCounters();
// The base text of default variable names (read from the application's resources on first use;
// empty when the item is missing).
const unsigned char* DefaultVariableNameBase();
// The running number for the next default variable name; each call takes one.
int32_t TakeDefaultVariableNumber();

// Puts the state back as the process-wide table makes it.
void ResetLayoutNaming();
