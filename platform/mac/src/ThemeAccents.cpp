// The theme's accent colours: a ramp from near white through the theme's blue to black.
#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <vector>

namespace {

constexpr RGBColor kThemeAccents[] = {
    {0xEFEF, 0xEFEF, 0xEFEF}, {0xCECE, 0xCECE, 0xFFFF}, {0x9C9C, 0x9C9C, 0xFFFF},
    {0x6363, 0x6363, 0xCECE}, {0x3131, 0x3131, 0x9C9C}, {0x0000, 0x0000, 0x8C8C},
    {0x0000, 0x0000, 0x5252}, {0x0000, 0x0000, 0x0000},
};
constexpr int kMaxEntries = 256;

// Never empty: SetThemeAccentColors falls back to the theme's ramp for a count of 0, so the count
// less one in GetThemeAccentColors stays at 0 or above.
std::vector<RGBColor> gAccents(std::begin(kThemeAccents), std::end(kThemeAccents));
bool gAccentsFail = false;
long gRequests = 0;
// The table last handed out, kept for LastThemeAccentTable. A failed request leaves it as it was,
// and nothing here disposes of it.
CTabHandle gLastTable = nullptr;

} // namespace

namespace kzplat {

namespace appearance {
void ResetAccents() {
    gAccents.assign(std::begin(kThemeAccents), std::end(kThemeAccents));
    gAccentsFail = false;
    gRequests = 0;
    gLastTable = nullptr;
}
} // namespace appearance

void SetThemeAccentColors(const RGBColor* colors, int count) {
    // A negative count makes later requests fail with memFullErr until the next call with a count
    // of 0 or more, or a reset. The theme's ramp is put back as well.
    gAccentsFail = count < 0;
    if (!colors || count <= 0 || count > kMaxEntries) {
        gAccents.assign(std::begin(kThemeAccents), std::end(kThemeAccents));
        return;
    }
    gAccents.assign(colors, colors + count);
}

long ThemeAccentColorRequests() {
    return gRequests;
}

CTabHandle LastThemeAccentTable() {
    return gLastTable;
}

} // namespace kzplat

extern "C" OSStatus GetThemeAccentColors(CTabHandle* outColors) {
    if (!outColors) return paramErr;
    // Counted before the failure test, so refused requests count too; a null outColors does not.
    ++gRequests;
    *outColors = nullptr;
    if (gAccentsFail) return memFullErr;
    const size_t count = gAccents.size();
    Handle h = NewHandle(static_cast<Size>(kColorTableHeaderSize + count * kColorSpecSize));
    if (!h) return memFullErr;
    auto* table = reinterpret_cast<ColorTable*>(*h);
    table->ctSeed = GetCTSeed();
    table->ctFlags = 0;
    // A colour table stores its last index, not its count: the theme's 8 colours give 7.
    table->ctSize = static_cast<int16_t>(count - 1);
    for (size_t i = 0; i < count; ++i)
        table->ctTable[i] = ColorSpec{static_cast<int16_t>(i), gAccents[i]};
    *outColors = gLastTable = reinterpret_cast<CTabHandle>(h);
    return noErr;
}
