// Keyboard, mouse and cursor helpers.
#pragma once

#include <cstdint>

bool IsShiftKeyHeld();
bool IsOptionKeyHeld();
bool IsControlKeyHeld();
bool IsCommandKeyHeld();
bool IsNaN(const double* value);
