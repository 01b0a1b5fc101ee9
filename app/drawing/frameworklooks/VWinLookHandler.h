// The Windows framework look (look-table entries 2 and 3): its widgets drawn with painter lines,
// rectangles, text and its arrow, check-box and radio-button icons, in the colours of its own
// table.
#pragma once

#include <array>
#include <cstdint>

#include "drawing/frameworklooks/VLookHandler.h"

class VIcon;

// The icons a Windows check box or radio button has, one per widget state.
constexpr size_t kWinButtonIconCount = 9;

class VWinLookHandler : public VLookHandler {
public:
    VWinLookHandler() = default;
    ~VWinLookHandler() override;
    VWinLookHandler(const VWinLookHandler&) = delete;
    VWinLookHandler& operator=(const VWinLookHandler&) = delete;

    bool DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left, int32_t top,
                    int32_t width, int32_t height, const VString* text, void* extra) override;
    PackedColor GetColor(int32_t code) override;
    // "Geneva" 9 for every kind, negative ones too, but 6: "New York" 10.
    bool GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                 uint8_t* italic) override;
    int32_t GetMetric(int32_t code) override;

    // The icons, each made from the application's resources at its first use and kept; an icon
    // whose resource is missing stays empty and is not looked up again. The arrow of kinds 26
    // to 30 (29 and 30 share one; null for other kinds); the check box (kind 13) or radio button
    // (kind 12) of the state, a state without an icon of its own taking the normal one.
    VIcon* GetArrowIcon(int32_t kind);
    VIcon* GetButtonIcon(int32_t kind, int32_t state);

private:
    std::array<VIcon*, 4> fArrowIcons{};
    std::array<VIcon*, kWinButtonIconCount> fCheckIcons{};
    std::array<VIcon*, kWinButtonIconCount> fRadioIcons{};
};
