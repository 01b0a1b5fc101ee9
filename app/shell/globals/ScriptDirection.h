// Right-to-left text support: a flag the start-up sets once, and the system's text direction.
// With the flag on, the looks mirror titles when the system runs right to left.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The application's one-byte resource that, when present, decides the flag.
constexpr ResType kRightToLeftResourceType = 0x53637270; // 'Scrp'
constexpr int16_t kRightToLeftResourceId = 128;

extern uint8_t gRightToLeftScripts;
// On when more than one script system is enabled, Script Manager variable 14 is 0 and the
// system script (variable 18) is not Roman; then the 'Scrp' 128 byte, when it exists, decides.
void InitRightToLeftScripts();
// -1 right to left, else 0.
int16_t GetSystemTextDirection();
