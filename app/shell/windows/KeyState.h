// Whether a modifier key is held now, from the system's key map.
#pragma once

bool IsShiftKeyHeld();
bool IsOptionKeyHeld();
bool IsControlKeyHeld();
bool IsCommandKeyHeld();
