/*
 * Holds one process-wide set of greys and a packed colour table, and swaps part of it when the
 * current look changes. FillStandardColors sets the start values; UpdateLookColors then reads the
 * look resource and either loads the resource colours over them or puts the saved ones back. The
 * first successful load takes the snapshot that RestoreDefaultLookColors depends on, so the two
 * work as a pair around the shared state. The remaining functions widen packed colours to
 * QuickDraw's 16-bit components and set, save or restore the current port's colours.
 */
#include "drawing/quickdraw/StandardColors.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <array>
#include <iterator>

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

// The values stand in the order of StandardColor, which Std uses as the index: the fifth,
// kEarlyFace, is kFaceGray. Reordering the enum means reordering both arrays.
constexpr Colors kEarlyColors = {Grey(0),          Grey(kFull), Grey(0),     Grey(kEarlyShadow),
                                 Grey(kEarlyFace), Grey(kFull), Grey(kFull), Grey(kStartMid)};
constexpr Colors kStartColors = {Grey(0),          Grey(kFull), Grey(0),     Grey(kStartShadow),
                                 Grey(kStartFace), Grey(kFull), Grey(kFull), Grey(kStartMid)};
// Written out rather than derived from kEarlyColors: entries 1 and 5 differ here, while
// FillStandardColors fills both from kShadowGray.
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

// The colours in force and what the Windows 2000 look's resources keep beside them.
struct ColorState {
    Colors colors = kEarlyColors;
    Table table = kEarlyTable;
    bool defaultsSaved = false;
    LookColorSet defaults{};
    // The three resource colours and the table made from them.
    RGBColor resourceColors[3] = {};
    Table resourceTable{};
};
ColorState gColorState;

// Gives a reference into the live state, so callers both read and assign through it. The index is
// not checked; only the eight enumerators are valid.
RGBColor& Std(StandardColor which) {
    return gColorState.colors[static_cast<size_t>(which)];
}

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An 'RGB ' resource: three 16-bit components, big-endian.
bool ReadResourceColor(int16_t id, RGBColor* color) {
    Handle h = GetResource(kLookColorResourceType, id);
    if (!h || !*h) return false;
    FieldReader in(*h, static_cast<size_t>(GetHandleSize(h)));
    // The three reads need six bytes. A shorter resource makes ok() false, and *color is then left
    // untouched.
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
    // The colours must be set before the loop, which packs the table from them. Saved defaults and
    // resource colours are left alone, so a later restore still brings back the earlier snapshot.
    gColorState.colors = kStartColors;
    const StandardColor order[kLookColorTableSize] = {
        StandardColor::kFrameBlack, StandardColor::kShadowGray, StandardColor::kFaceGray,
        StandardColor::kLightWhite, StandardColor::kFrameBlack, StandardColor::kShadowGray,
        StandardColor::kLightWhite};
    for (size_t i = 0; i < gColorState.table.size(); ++i)
        gColorState.table[i] = PackedColorOf(Std(order[i]));
}

void ResetStandardColorsForTest() {
    gColorState = ColorState{};
}

bool AreStandardColorsAtStart() {
    const ColorState start;
    const auto sameColors = [](const auto& a, const auto& b) {
        return std::equal(std::begin(a), std::end(a), std::begin(b), SameColor);
    };
    // The defaults set is not compared: it is filled only together with defaultsSaved, so the flag
    // covers it.
    return sameColors(gColorState.colors, start.colors) && gColorState.table == start.table &&
           !gColorState.defaultsSaved &&
           sameColors(gColorState.resourceColors, start.resourceColors) &&
           gColorState.resourceTable == start.resourceTable;
}

const RGBColor& GetStandardColor(StandardColor which) {
    return Std(which);
}

void SetStandardColor(StandardColor which, const RGBColor& color) {
    Std(which) = color;
}

PackedColor GetLookTableColor(int16_t index) {
    if (index < 0 || index >= kLookColorTableSize) return PackedColor::kNone;
    return gColorState.table[static_cast<size_t>(index)];
}

void ColorLongToRGB(PackedColor color, RGBColor* rgb) {
    if (!rgb) return;
    // 257 is 0x0101, which repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF becomes
    // 0xFFFF, so full intensity stays full.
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
    // The pair does not record its port, so the port it was saved from must be current again here.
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
    // The size is checked before the first byte is read, so an empty resource counts as no Windows
    // look.
    if (!look || !*look || GetHandleSize(look) < 1) return false;
    const auto first = static_cast<uint8_t>(**look);
    return first == kWindows311Look || first == kWindows2000Look;
}

void UpdateLookColors() {
    Handle look = PseudoGetResource(kLookResourceType, kCurrentLookId, true);
    if (look && *look && GetHandleSize(look) >= 1 &&
        static_cast<uint8_t>(**look) == kWindows2000Look)
        LoadResourceLookColors();
    else if (gColorState.defaultsSaved)
        RestoreDefaultLookColors();
}

void LoadResourceLookColors() {
    if (!gColorState.defaultsSaved) {
        // All three colours are read into a local array before any state changes. If one fails,
        // the flag stays false and the next call tries again; after a success the resources are
        // not read again.
        RGBColor read[3];
        for (int16_t id = 0; id < 3; ++id)
            if (!ReadResourceColor(id, &read[id])) return;
        gColorState.defaultsSaved = true;
        // The snapshot must be taken before the assignments at the end of this function, or the
        // defaults would hold the resource colours. The values follow the field order of
        // LookColorSet.
        gColorState.defaults =
            LookColorSet{Std(StandardColor::kHighlightWhite), Std(StandardColor::kLightWhite),
                         Std(StandardColor::kFrameBlack),     Std(StandardColor::kShadowGray),
                         Std(StandardColor::kMidGray),        gColorState.table};
        for (int i = 0; i < 3; ++i)
            gColorState.resourceColors[i] = read[i];
        // Starts from the table in force, so entries 0, 3, 4 and 6 keep their colours; entry 2
        // takes the highlight, 1 and 5 the mid grey.
        gColorState.resourceTable = gColorState.table;
        gColorState.resourceTable[2] =
            PackedColorOf(gColorState.resourceColors[kLookColorHighlightId]);
        gColorState.resourceTable[5] = PackedColorOf(gColorState.resourceColors[kLookColorMidId]);
        gColorState.resourceTable[1] = PackedColorOf(gColorState.resourceColors[kLookColorMidId]);
    }
    // Runs on every load, so switching back to this look reuses the kept colours. kLightWhite and
    // kFrameBlack are not changed here, though they are in the snapshot.
    Std(StandardColor::kHighlightWhite) = gColorState.resourceColors[kLookColorHighlightId];
    Std(StandardColor::kMidGray) = gColorState.resourceColors[kLookColorMidId];
    Std(StandardColor::kShadowGray) = gColorState.resourceColors[kLookColorShadowId];
    gColorState.table = gColorState.resourceTable;
}

// Puts back the five colours and the table as they were at the first load, so a SetStandardColor
// made to one of those five since then is lost. The flag stays set, so the next load skips the
// resources and the snapshot.
void RestoreDefaultLookColors() {
    if (!gColorState.defaultsSaved) return;
    Std(StandardColor::kHighlightWhite) = gColorState.defaults.highlight;
    Std(StandardColor::kLightWhite) = gColorState.defaults.light;
    Std(StandardColor::kFrameBlack) = gColorState.defaults.frame;
    Std(StandardColor::kShadowGray) = gColorState.defaults.shadow;
    Std(StandardColor::kMidGray) = gColorState.defaults.mid;
    gColorState.table = gColorState.defaults.table;
}

bool HaveSavedLookColors() {
    return gColorState.defaultsSaved;
}
