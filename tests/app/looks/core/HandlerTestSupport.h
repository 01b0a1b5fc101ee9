// What the base look handler's tests share: the drawing tests' set-up (framework looks, the
// Western manager, box glyphs), the application's resources for the style names and boolean
// labels, the shared text-box frames for titles, and a white 32-bit world that is current.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../drawing/DrawingTestSupport.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "drawing/quickdraw/StandardColors.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VTextEngine.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "shell/helpers/StringHelpers.h"

namespace kzlooktest {

using kzdrawtest::kBlackPixel;
using kzdrawtest::kWhitePixel;

// Compares the world, written as PNG, byte for byte with the fixture looks/<folder>/<name>.png;
// with KZ_GOLDEN_DIR set the picture is also written there as <name>.png, to be looked at and
// committed as the new golden.
inline void ExpectPortMatchesGolden(GWorldPtr world, const std::string& folder,
                                    const std::string& name) {
    kztest::TempFolder temp("kzlooks");
    const std::string path = temp.Path(name + ".png");
    ASSERT_EQ(kzplat::WritePortPNG(reinterpret_cast<CGrafPtr>(world), path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        kztest::WriteFileBytes(std::string(out) + "/" + name + ".png", kztest::ReadFileBytes(path));
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/looks/" + folder + "/" + name +
                                    ".png"))
        << name;
}

class HandlerTest : public kzdrawtest::DrawingTest {
protected:
    static constexpr int16_t kWidth = 160;
    static constexpr int16_t kHeight = 120;

    void SetUp() override {
        kzdrawtest::DrawingTest::SetUp();
        FillStandardColors();
        ResetIndStringCache();
        fResources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(fResources, 0);
        VTextEngine::ResetProcessState();
        CreateTextBoxFrames();
        const Rect bounds{0, 0, kHeight, kWidth};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        ForeColor(blackColor);
        BackColor(whiteColor);
        EraseRect(&bounds);
    }
    void TearDown() override {
        DeleteTextBoxFrames();
        if (fWorld) DisposeGWorld(fWorld);
        VTextEngine::ResetProcessState();
        if (fResources >= 0) CloseResFile(fResources);
        ResetIndStringCache();
        ResetStandardColorsForTest();
        kzdrawtest::DrawingTest::TearDown();
    }
    uint32_t Pixel(int16_t h, int16_t v) const { return kzplat::PortPixel(fWorld, h, v); }
    // Compares the test's world with the fixture looks/<folder>/<name>.png (see ExpectPortMatchesGolden).
    void ExpectWorldMatchesGolden(const std::string& folder, const std::string& name) {
        ExpectPortMatchesGolden(fWorld, folder, name);
    }

    GWorldPtr fWorld = nullptr;
    int16_t fResources = -1;
};

inline Rect MakeRect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return Rect{top, left, bottom, right};
}

// A descriptor of a kind over a rectangle, enabled, with automatic colours.
inline void Describe(VIObj* object, int16_t kind, const Rect& bounds) {
    object->fKind = kind;
    object->fBounds = bounds;
    object->fWidth = static_cast<int16_t>(bounds.right - bounds.left);
    object->fHeight = static_cast<int16_t>(bounds.bottom - bounds.top);
    object->fFlags = kVIFlagEnabled;
    object->fForeColor = FormColor::kAutomaticFore;
    object->fBackColor = FormColor::kAutomaticBack;
}

// A length-byte string in a buffer the test keeps.
struct PText {
    explicit PText(const char* text) {
        bytes[0] = static_cast<uint8_t>(std::strlen(text));
        std::memcpy(bytes + 1, text, bytes[0]);
    }
    std::string Str() const {
        return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    }
    Str255 bytes{};
};

// A text handle the test keeps, as a group box's title.
struct TextHandle {
    explicit TextHandle(const char* text) {
        h = NewHandle(static_cast<Size>(std::strlen(text)));
        if (h && *text) std::memcpy(*h, text, std::strlen(text));
    }
    ~TextHandle() { DisposeHandle(h); }
    TextHandle(const TextHandle&) = delete;
    TextHandle& operator=(const TextHandle&) = delete;
    Handle h = nullptr;
};

inline std::string FromP(const uint8_t* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

inline bool SameRGB(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace kzlooktest
