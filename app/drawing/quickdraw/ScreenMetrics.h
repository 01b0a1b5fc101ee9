// The Appearance Manager's version as the start-up keeps it, the scroll-bar width that follows
// from it, and the usable main screen.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

// The version from which the theme's metrics and scroll-bar styles are asked.
constexpr int32_t kAppearanceVersion11 = 0x0110;
// Without the Appearance Manager 1.1 a scroll bar is this wide.
constexpr int16_t kClassicScrollBarWidth = 16;

// Gestalt 'apvr' now; 0 when the call fails.
int32_t AskAppearanceVersion();
// The start-up keeps the version and whether it is 1.1 or later; until then both are 0.
void RecordAppearanceVersion();
int32_t GetRecordedAppearanceVersion();
bool HasAppearance11();
// Back to "not recorded" (tests).
void ForgetAppearanceVersion();

// 16, or the theme's scroll-bar width with the Appearance Manager 1.1 or later.
int16_t GetScrollBarWidth();

// The main screen device's bounds with the top moved down by the application tool bar's height
// (its current kind) while the tool bar exists; answers the height added, 0 without a tool bar.
// Without a main device the rectangle is empty.
int32_t GetUsableMainScreenRect(Rect* usable);
