// The look numbers of the control looks, 1 to 7, and the number that stands for the look
// manager's default look (looks/core/VI_Manager.h holds one handler per number).
#pragma once

#include <cstdint>

constexpr int16_t kClassicLook = 1;
constexpr int16_t kWindows311Look = 2;
constexpr int16_t kWindows2000Look = 3;
constexpr int16_t kPlatinumLook = 4;
constexpr int16_t kThemeLook = 5;
constexpr int16_t kDefaultThemeLook = 6;
constexpr int16_t kPrintingLook = 7;
constexpr int16_t kLookCount = 7;
// A look number that stands for the manager's default look.
constexpr int16_t kDefaultLookNumber = -1;
