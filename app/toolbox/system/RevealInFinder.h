// Showing an item in the desktop's file manager, and finding a running process.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Processes.h>

#include <cstdint>

class VPath;

// The options the first-item look-up of RevealInFinder iterates with.
constexpr int32_t kRevealFirstItemOptions = 0x3E;

// Shows the item in the desktop's file manager; with showFirstItem, a folder's first item is
// shown instead when it has one. False when the item is missing or the event cannot be sent.
bool RevealInFinder(VPath& item, bool showFirstItem);
// 0 and the first running process with that signature; else the walk's system error, -600 when
// none matches.
OSErr FindProcessBySignature(OSType signature, ProcessSerialNumber* psn);
