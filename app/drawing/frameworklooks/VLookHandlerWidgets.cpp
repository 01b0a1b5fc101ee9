// The widgets every framework look draws the same way, through the painter: apart from
// VLookHandler.cpp, so that the handler's face stays below the painter that asks it for colours
// and fonts.
#include "drawing/frameworklooks/VLookHandler.h"
#include "drawing/painters/VPainter.h"

bool VLookHandler::DrawWidget(VPainter* painter, int32_t, int32_t, int32_t left, int32_t top,
                              int32_t width, int32_t height, const VString*, void*) {
    return DrawUnknownWidget(painter, left, top, width, height);
}

bool VLookHandler::DrawUnknownWidget(VPainter* painter, int32_t left, int32_t top, int32_t width,
                                     int32_t height) {
    if (!painter) return true;
    painter->SetFillPattern(kPatternBlack);
    painter->SetLinePattern(kPatternBlack);
    painter->SetLineWidth(1.0);
    painter->SetPenMode(kModeCopy);
    painter->SetFillColor(GetColor(kLookColorWhite));
    painter->SetLineColor(GetColor(kLookColorBlack));
    painter->PaintFrameRect(left, top, width, height);
    return true;
}
