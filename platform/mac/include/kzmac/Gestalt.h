// Gestalt: the system's answers about itself, one fixed set.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

enum : OSErr {
    gestaltUndefSelectorErr = -5551,
};

// Answers the selector's value in *response; an unknown selector answers
// gestaltUndefSelectorErr and sets *response to 0.
OSErr Gestalt(OSType selector, int32_t* response);

} // extern "C"

// The system version this layer reports: 10.4.9.
constexpr int32_t kKzSystemVersionBCD = 0x1049;
