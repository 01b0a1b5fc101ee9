// Stored title justifications of form objects and the drawing justifications they stand for.
#pragma once

#include <cstdint>

// Drawing justifications, as the text-box drawing takes them.
constexpr int16_t kJustificationLeft = -2;
constexpr int16_t kJustificationRight = -1;
constexpr int16_t kJustificationCentre = 1;

// Stored values: 0 the system default, 10 left, any other n stands for n - 10.
constexpr int16_t kStoredJustificationDefault = 0;
constexpr int16_t kStoredJustificationOffset = 10;

// The drawing justification of a stored one: 0 is right on a right-to-left system (the
// application's right-to-left support on and the system direction right to left), else left;
// 10 is left; any other value loses 10.
int16_t ResolveJustification(int16_t stored);
