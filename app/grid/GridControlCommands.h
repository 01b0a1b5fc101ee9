// The command ids under which the grid's cell controls keep their state; the same numbers
// travel as frame messages when a control's value changes.
#pragma once

#include <cstdint>

constexpr int32_t kGridCheckBoxCommand = 20001;
constexpr int32_t kGridDropDownCommand = 20000;
