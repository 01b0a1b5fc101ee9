// What the painter tests share: the look table, the Western international manager and a port
// made for each test, the pixel colours the painter's packed colours give, and a frame of the
// tests' own.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdint>

#include "CharsetTestSupport.h"
#include "drawing/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlMgr.h"

namespace kzpaint {

// Pixels as the port holds them (0x00RRGGBB).
constexpr uint32_t kWhitePixel = 0xFFFFFF;
constexpr uint32_t kBlackPixel = 0x000000;
constexpr uint32_t kRedPixel = 0xFF0000;
constexpr uint32_t kBluePixel = 0x0000FF;
// The same colours packed for the painter (0x00BBGGRR).
constexpr PackedColor kRed = MakePackedColor(0x0000FF);
constexpr PackedColor kBlue = MakePackedColor(0xFF0000);
constexpr PackedColor kBlack = MakePackedColor(0);
constexpr PackedColor kWhite = MakePackedColor(0xFFFFFF);

class PainterTest : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        kzcharset::CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        kzplat::SetBoxGlyphs(true);
        CreateLookHandlers();
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
    }
    void TearDown() override {
        DisposePort(fPort);
        DisposeLookHandlers();
        kzplat::SetBoxGlyphs(false);
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        kzcharset::CharsetTest::TearDown();
    }
    void UseJapanese() {
        gDefaultIntlMgr =
            Manager(ConverterFromImage(1, kzcharset::LoadHexFixture("ucvt-kind2.hex")), 1041);
    }
    uint32_t Pixel(int16_t h, int16_t v) const { return kzplat::PortPixel(fPort, h, v); }

    CGrafPtr fPort = nullptr;
    // Strings convert through the default manager.
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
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
