// The framework looks: one handler per look number 1 to 7 in a process-wide table that owns
// them. The painter, frames and the form-object looks pick the entry of their look number.
//
// | entry | handler                                   |
// |-------|-------------------------------------------|
// | 1, 7  | VMacLookHandler (classic Mac, printing)   |
// | 2, 3  | VWinLookHandler (Windows 3.11, 2000)      |
// | 4-6   | VMacThemeLookHandler (Platinum, theme)    |
//
// Every entry is an object of its own. The table is empty until CreateLookHandlers and after
// DisposeLookHandlers; after a start at which every entry was made, no entry is null.
#pragma once

#include <cstdint>

#include "drawing/VCopLookHandler.h"
#include "drawing/frameworklooks/VLookHandler.h"
#include "drawing/frameworklooks/VMacLookHandler.h"
#include "drawing/frameworklooks/VWinLookHandler.h"
#include "drawing/frameworklooks/VMacThemeLookHandler.h"

// Fills entries 1 to 7 in that order and clears the painters' text-box bottleneck record. A
// handler whose memory cannot be had leaves its entry null; the answer is then false (every
// entry made: true).
bool CreateLookHandlers();
// Deletes every handler of the table; the entries become null. Lets the painters' text-box
// bottleneck record go when it was set up. Safe to call twice.
void DisposeLookHandlers();
// Whether every entry holds its handler and the text-box bottleneck record is clear, as
// CreateLookHandlers leaves them.
bool AreLookHandlersAsMade();
// The handler of a look number (out of range: entry 6); null before CreateLookHandlers.
VLookHandler* GetPainterLookHandler(FrameworkLook look);
// The handler of the engine's platform look (out of range: entry 6), null before the table.
VLookHandler* GetPlatformLookHandler();

// The engine answers the platform look number; without a source (or with null) the look is
// kDefaultLook. The engine bridge installs its request here.
using PlatformLookSource = int32_t (*)();
void SetPlatformLookSource(PlatformLookSource source);
PlatformLookSource GetPlatformLookSource();
