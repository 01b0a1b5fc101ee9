// What the classic Mac and Windows looks share: colour codes 0 to 16 (the grey ramp and the pure
// colours), a few metrics and font sizes, and how they keep their named icons.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "drawing/frameworklooks/VLookHandler.h"
#include "toolbox/core/VIcon.h"

// Table marker: the user's text highlight colour, read at each call.
constexpr int32_t kLookColorHighlightMarker = -2;
constexpr int32_t kLookColorCodeCount = 66;
constexpr size_t kLookRampCount = 17;

using LookColorTable = std::array<int32_t, kLookColorCodeCount>;
using LookColorTail = std::array<int32_t, kLookColorCodeCount - kLookRampCount>;

constexpr std::array<int32_t, kLookRampCount> kLookColorRamp = {
    0xFFFFFF, 0xE6E6E6, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x808080, 0x686868, 0x4D4D4D, 0x343434,
    0x1A1A1A, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF0FFF, 0xFFFF00};

// The ramp followed by a look's own codes from 17 on.
constexpr LookColorTable MakeLookColorTable(const LookColorTail& tail) {
    LookColorTable table{};
    for (size_t i = 0; i < kLookRampCount; ++i)
        table[i] = kLookColorRamp[i];
    for (size_t i = 0; i < tail.size(); ++i)
        table[kLookRampCount + i] = tail[i];
    return table;
}

// The colour of a code in the table; kNone outside it.
inline PackedColor LookColorFromTable(const LookColorTable& table, int32_t code) {
    if (code < 0 || code >= kLookColorCodeCount) return PackedColor::kNone;
    const int32_t v = table[static_cast<size_t>(code)];
    return v == kLookColorHighlightMarker ? SystemHighlightColor() : MakePackedColor(v);
}

constexpr int16_t kLookSmallFontSize = 9;
constexpr int16_t kLookApplicationFontSize = 10;
constexpr int32_t kLookMetric10Value = 18;
constexpr int32_t kLookDisclosureWidth = 12;

// The icon of the slot, made by name from the application's resources the first time. An icon
// whose resource is missing is kept empty, so that it is not looked up again; without memory
// for it the slot stays null.
inline VIcon* LoadLookIcon(VIcon*& slot, const char* name) {
    if (!slot) slot = new VIcon(nullptr, nullptr, name);
    return slot;
}
