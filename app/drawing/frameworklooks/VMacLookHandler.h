// The classic Mac OS framework look (look-table entries 1 and 7): its widgets drawn with painter
// lines, rectangles, text and its four arrow icons, in the colours of its own table.
#pragma once

#include <array>
#include <cstdint>

#include "drawing/frameworklooks/VLookHandler.h"

class VIcon;

class VMacLookHandler : public VLookHandler {
public:
    VMacLookHandler() = default;
    ~VMacLookHandler() override;
    VMacLookHandler(const VMacLookHandler&) = delete;
    VMacLookHandler& operator=(const VMacLookHandler&) = delete;

    bool DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left, int32_t top,
                    int32_t width, int32_t height, const VString* text, void* extra) override;
    PackedColor GetColor(int32_t code) override;
    bool GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                 uint8_t* italic) override;
    int32_t GetMetric(int32_t code) override;

    // The arrow icon of kinds 26 to 30 (29 and 30 share one), made from the application's
    // resources at its first use and kept; null for any other kind. An icon whose resource is
    // missing stays empty and is not looked up again.
    VIcon* GetArrowIcon(int32_t kind);

private:
    std::array<VIcon*, 4> fArrowIcons{};
};
