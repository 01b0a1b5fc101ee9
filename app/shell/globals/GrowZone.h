// The grow-zone procedure: when an allocation lacks memory, it gives memory back from the
// application's caches in a fixed order, then asks the grow-zone procedure a plug-in installed
// (when there is one), and as the last means spends the emergency reserve, telling the user once
// with dialog 900. It does nothing before the application globals exist
// (their stamp), never runs inside itself, and spends the reserve only while allowed and while
// no event is dispatched and no plug-in call runs.
#pragma once

#include <kzmac/MacTypes.h>

#include "shell/globals/GrowZoneState.h"

// The procedure itself: answers the bytes it freed.
long ShellGrowZone(Size bytesNeeded);
// Installs it as the Memory Manager's grow-zone procedure.
void InstallGrowZoneProcedure();

void ResetGrowZone();
