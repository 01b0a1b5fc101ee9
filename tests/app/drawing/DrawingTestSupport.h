// What every drawing test shares: the look table, the Western international manager for Mac
// texts, box glyphs for text, a fresh platform, and the pixel colours the painter's packed
// colours give.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstdint>

#include "CharsetTestSupport.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/quickdraw/PackedColor.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlMgr.h"

namespace kzdrawtest {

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

class DrawingTest : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        kzcharset::CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        kzplat::SetBoxGlyphs(true);
        CreateLookHandlers();
    }
    void TearDown() override {
        DisposeLookHandlers();
        kzplat::SetBoxGlyphs(false);
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        kzcharset::CharsetTest::TearDown();
    }

    // Strings convert through the default manager.
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
};

} // namespace kzdrawtest
