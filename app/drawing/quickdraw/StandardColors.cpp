#include "drawing/quickdraw/StandardColors.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <array>

#include "dbfiles/PseudoResources.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/PortHelpers.h"

namespace {

constexpr uint16_t kFull = 0xFFFF;
constexpr uint16_t kStartShadow = 0x8888;
constexpr uint16_t kStartFace = 0xDDDD;
constexpr uint16_t kStartMid = 0xAAAA;
// Before the start-up.
constexpr uint16_t kEarlyShadow = 0x4000;
constexpr uint16_t kEarlyFace = 0xC000;

constexpr RGBColor Grey(uint16_t level) {
    return RGBColor{level, level, level};
}

using Colors = std::array<RGBColor, kStandardColorCount>;
using Table = std::array<PackedColor, kLookColorTableSize>;

constexpr Colors kEarlyColors = {Grey(0),          Grey(kFull), Grey(0),     Grey(kEarlyShadow),
                                 Grey(kEarlyFace), Grey(kFull), Grey(kFull), Grey(kStartMid)};
constexpr Colors kStartColors = {Grey(0),          Grey(kFull), Grey(0),     Grey(kStartShadow),
                                 Grey(kStartFace), Grey(kFull), Grey(kFull), Grey(kStartMid)};
constexpr Table kEarlyTable = {MakePackedColor(0x000000), MakePackedColor(0x404040),
                               MakePackedColor(0xC0C0C0), MakePackedColor(0xFFFFFF),
                               MakePackedColor(0x000000), MakePackedColor(0x808080),
                               MakePackedColor(0xFFFFFF)};

// The colours of the Windows 2000 look that the resources replace.
struct LookColorSet {
    RGBColor highlight;
    RGBColor light;
    RGBColor frame;
    RGBColor shadow;
    RGBColor mid;
    Table table;
};

Colors gColors = kEarlyColors;
Table gTable = kEarlyTable;
bool gDefaultsSaved = false;
LookColorSet gDefaults{};
// The three resource colours and the table made from them.
RGBColor gResourceColors[3] = {};
Table gResourceTable{};

RGBColor& Std(StandardColor which) {
    return gColors[static_cast<size_t>(which)];
}

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An 'RGB ' resource: three 16-bit components, big-endian.
bool ReadResourceColor(int16_t id, RGBColor* color) {
    Handle h = GetResource(kLookColorResourceType, id);
    if (!h || !*h) return false;
    FieldReader in(*h, static_cast<size_t>(GetHandleSize(h)));
    const RGBColor c{in.LoadU16BE(0), in.LoadU16BE(2), in.LoadU16BE(4)};
    if (!in.ok()) return false;
    *color = c;
    return true;
}

constexpr ResType kLookResourceType = 0x4C6F6F6B; // 'Look'
constexpr int16_t kCurrentLookId = 128;
constexpr uint8_t kWindows2000Look = 3;

} // namespace

void FillStandardColors() {
    gColors = kStartColors;
    const StandardColor order[kLookColorTableSize] = {
        StandardColor::kFrameBlack, StandardColor::kShadowGray, StandardColor::kFaceGray,
        StandardColor::kLightWhite, StandardColor::kFrameBlack, StandardColor::kShadowGray,
        StandardColor::kLightWhite};
    for (size_t i = 0; i < gTable.size(); ++i)
        gTable[i] = PackedColorOf(Std(order[i]));
}

void ResetStandardColorsForTest() {
    gColors = kEarlyColors;
    gTable = kEarlyTable;
    gDefaultsSaved = false;
    gDefaults = LookColorSet{};
    for (RGBColor& c : gResourceColors)
        c = RGBColor{};
    gResourceTable = Table{};
}

const RGBColor& GetStandardColor(StandardColor which) {
    return Std(which);
}

void SetStandardColor(StandardColor which, const RGBColor& color) {
    Std(which) = color;
}

PackedColor GetLookTableColor(int16_t index) {
    if (index < 0 || index >= kLookColorTableSize) return PackedColor::kNone;
    return gTable[static_cast<size_t>(index)];
}

void ColorLongToRGB(PackedColor color, RGBColor* rgb) {
    if (!rgb) return;
    constexpr uint16_t kWiden = 257;
    rgb->red = static_cast<uint16_t>(PackedRed(color) * kWiden);
    rgb->green = static_cast<uint16_t>(PackedGreen(color) * kWiden);
    rgb->blue = static_cast<uint16_t>(PackedBlue(color) * kWiden);
}

void SetForeColorLong(PackedColor color) {
    RGBColor c;
    ColorLongToRGB(color, &c);
    RGBForeColor(&c);
}

void SetBackColorLong(PackedColor color) {
    RGBColor c;
    ColorLongToRGB(color, &c);
    RGBBackColor(&c);
}

void ColorPairSave(ColorPair* pair) {
    if (!pair) return;
    GetBackColor(&pair->back);
    GetForeColor(&pair->fore);
}

void ColorPairRestore(const ColorPair* pair) {
    if (!pair) return;
    RGBColor current;
    GetBackColor(&current);
    if (!SameColor(current, pair->back)) RGBBackColor(&pair->back);
    GetForeColor(&current);
    if (!SameColor(current, pair->fore)) RGBForeColor(&pair->fore);
}

void ResetPenAndColors() {
    PenNormal();
    if (const Pattern* white = GetWhitePattern()) BackPat(white);
    RGBForeColor(&Std(StandardColor::kStdBlack));
    RGBBackColor(&Std(StandardColor::kStdWhite));
}

bool IsWindowsLook() {
    constexpr uint8_t kWindows311Look = 2;
    Handle look = PseudoGetResource(kLookResourceType, kCurrentLookId, true);
    if (!look || !*look || GetHandleSize(look) < 1) return false;
    const auto first = static_cast<uint8_t>(**look);
    return first == kWindows311Look || first == kWindows2000Look;
}

void UpdateLookColors() {
    Handle look = PseudoGetResource(kLookResourceType, kCurrentLookId, true);
    if (look && *look && GetHandleSize(look) >= 1 &&
        static_cast<uint8_t>(**look) == kWindows2000Look)
        LoadResourceLookColors();
    else if (gDefaultsSaved)
        RestoreDefaultLookColors();
}

void LoadResourceLookColors() {
    if (!gDefaultsSaved) {
        RGBColor read[3];
        for (int16_t id = 0; id < 3; ++id)
            if (!ReadResourceColor(id, &read[id])) return;
        gDefaultsSaved = true;
        gDefaults =
            LookColorSet{Std(StandardColor::kHighlightWhite), Std(StandardColor::kLightWhite),
                         Std(StandardColor::kFrameBlack),     Std(StandardColor::kShadowGray),
                         Std(StandardColor::kMidGray),        gTable};
        for (int i = 0; i < 3; ++i)
            gResourceColors[i] = read[i];
        gResourceTable = gTable;
        gResourceTable[2] = PackedColorOf(gResourceColors[kLookColorHighlightId]);
        gResourceTable[5] = PackedColorOf(gResourceColors[kLookColorMidId]);
        gResourceTable[1] = PackedColorOf(gResourceColors[kLookColorMidId]);
    }
    Std(StandardColor::kHighlightWhite) = gResourceColors[kLookColorHighlightId];
    Std(StandardColor::kMidGray) = gResourceColors[kLookColorMidId];
    Std(StandardColor::kShadowGray) = gResourceColors[kLookColorShadowId];
    gTable = gResourceTable;
}

void RestoreDefaultLookColors() {
    if (!gDefaultsSaved) return;
    Std(StandardColor::kHighlightWhite) = gDefaults.highlight;
    Std(StandardColor::kLightWhite) = gDefaults.light;
    Std(StandardColor::kFrameBlack) = gDefaults.frame;
    Std(StandardColor::kShadowGray) = gDefaults.shadow;
    Std(StandardColor::kMidGray) = gDefaults.mid;
    gTable = gDefaults.table;
}

bool HaveSavedLookColors() {
    return gDefaultsSaved;
}
