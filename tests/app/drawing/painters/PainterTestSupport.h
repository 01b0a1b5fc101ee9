// What the painter tests share: the drawing tests' set-up with a port made for each test, and a
// frame of the tests' own.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdint>

#include "../DrawingTestSupport.h"
#include "drawing/painters/VPainter.h"

namespace kzpaint {

using kzdrawtest::kBlack;
using kzdrawtest::kBlackPixel;
using kzdrawtest::kBlue;
using kzdrawtest::kBluePixel;
using kzdrawtest::kRed;
using kzdrawtest::kRedPixel;
using kzdrawtest::kWhite;
using kzdrawtest::kWhitePixel;

// A drawing test with a port made for each test.
class PainterTest : public kzdrawtest::DrawingTest {
protected:
    void SetUp() override {
        kzdrawtest::DrawingTest::SetUp();
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
    }
    void TearDown() override {
        DisposePort(fPort);
        kzdrawtest::DrawingTest::TearDown();
    }
    void UseJapanese() {
        gDefaultIntlMgr =
            Manager(ConverterFromImage(1, kzcharset::LoadHexFixture("ucvt-kind2.hex")), 1041);
    }
    uint32_t Pixel(int16_t h, int16_t v) const { return kzplat::PortPixel(fPort, h, v); }

    CGrafPtr fPort = nullptr;
};

// A frame at a window position and a screen position, of a size, maybe scrolled.
class TestFrame : public IPainterFrame {
public:
    TestFrame(int32_t h, int32_t v, int32_t width, int32_t height)
        : fH(h), fV(v), fWidth(width), fHeight(height) {}
    void GetWindowOrigin(int32_t* h, int32_t* v) const override {
        *h = fH;
        *v = fV;
    }
    void GetScreenOrigin(int32_t* h, int32_t* v) const override {
        *h = fH + fScreenH;
        *v = fV + fScreenV;
    }
    int32_t GetFrameWidth() const override { return fWidth; }
    int32_t GetFrameHeight() const override { return fHeight; }
    bool IsScrolledView() const override { return fScrolled; }
    void GetScrollPosition(int32_t* h, int32_t* v) const override {
        *h = fScrollH;
        *v = fScrollV;
    }

    int32_t fH, fV, fWidth, fHeight;
    int32_t fScreenH = 0, fScreenV = 0;
    bool fScrolled = false;
    int32_t fScrollH = 0, fScrollV = 0;
};

} // namespace kzpaint
