// The palette resource 'pltt': a 16-byte header whose first 16-bit word is the entry count,
// then 16-byte entries whose first 6 bytes are the red, green and blue components (16-bit,
// big-endian). Only the entries that lie wholly inside the resource are read.
#include "shell/windows/PaletteColors.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Palettes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/Colors.h"

namespace {

constexpr ResType kPaletteType = 0x706C7474; // 'pltt'
constexpr size_t kPaletteHeaderSize = 16;
constexpr size_t kPaletteEntrySize = 16;

// Written as 0xRRGGBB in the same order as kQuickDrawColors below, so index 2 is red in both; a
// change to one order has to be made in the other.
constexpr uint32_t kStandardColors[8] = {0x000000, 0xFFFFFF, 0xDD0806, 0x008011,
                                         0x0000D4, 0x02ABEA, 0xF20884, 0xFCF305};
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
// The QuickDraw colour constants of the standard colours 0 to 7.
constexpr int32_t kQuickDrawColors[8] = {blackColor, whiteColor, redColor,     greenColor,
                                         blueColor,  cyanColor,  magentaColor, yellowColor};
// The look colour codes of the automatic foreground and background.
constexpr int32_t kLookAutomaticFore = 25;
constexpr int32_t kLookAutomaticBack = 17;
constexpr int32_t kLastPaletteEntry = 255;

// Loaded by PaletteEntry when first needed and kept until ReleaseApplicationPalette. It is not
// consulted while gStructurePalette is set.
PaletteHandle gApplicationPalette = nullptr;
// The open structure's palette bytes ('pltt' 1000) that stand for the application's, or null.
Handle gStructurePalette = nullptr;

// Entry `entry` of palette bytes: false when the bytes hold no such whole entry.
bool PaletteBytesEntry(Handle h, int64_t entry, RGBColor* c) {
    // A negative entry has to be refused here: the cast to size_t below would turn it into a huge
    // offset.
    if (!h || !*h || entry < 0) return false;
    FieldReader r(*h, static_cast<size_t>(GetHandleSize(h)));
    const int64_t count = r.LoadS16BE(0);
    const size_t at = kPaletteHeaderSize + static_cast<size_t>(entry) * kPaletteEntrySize;
    // Entry 2 starts at 16 + 2 * 16 = 48 and ends at 64, so a resource of 60 bytes fails here even
    // when its header counts three entries.
    if (!r.ok() || entry >= count || at + kPaletteEntrySize > r.size()) return false;
    c->red = r.LoadU16BE(at);
    c->green = r.LoadU16BE(at + 2);
    c->blue = r.LoadU16BE(at + 4);
    return r.ok();
}

// A look colour (red in the low byte) as an RGB colour; black or white when the look has none.
RGBColor LookColor(int32_t code, uint32_t fallback) {
    int32_t value = GetLookColor(code);
    RGBColor c;
    // A negative value means that the look defines no such colour. The fallback serves only as a
    // flag then: zero gives black, anything else white.
    if (value < 0) {
        c.red = c.green = c.blue = fallback ? 0xFFFF : 0;
        return c;
    }
    ColorLongToRGBColor(static_cast<uint32_t>(value), &c);
    return c;
}

// The palette entry's colour, or black or white without the palette or past its entries.
RGBColor PaletteEntry(int32_t index, bool back) {
    int32_t entry = index - kFirstPaletteIndex;
    // Index 256 is entry 0 and index 600 would be entry 344, which becomes 255. A negative entry
    // is left as it is and refused by both readers below, so the black or white set next stands.
    if (entry > kLastPaletteEntry) entry = kLastPaletteEntry;
    RGBColor c;
    c.red = c.green = c.blue = back ? 0xFFFF : 0;
    if (gStructurePalette) {
        RGBColor read;
        // Read into a separate colour, so that a failed read leaves the default in c. A structure
        // palette that lacks the entry does not fall through to the application's palette.
        if (PaletteBytesEntry(gStructurePalette, entry, &read)) c = read;
        return c;
    }
    if (!gApplicationPalette) gApplicationPalette = GetNewPalette(kApplicationPaletteId);
    if (gApplicationPalette && *gApplicationPalette && entry >= 0 &&
        entry < (*gApplicationPalette)->pmEntries)
        GetEntryColor(gApplicationPalette, static_cast<int16_t>(entry), &c);
    return c;
}

// Entry index - 256 of the palette (the last one past its end), or `fallback`.
uint32_t PaletteColor(int32_t index, uint32_t fallback) {
    // Neither handle is disposed of here: one is the kept copy and the other belongs to the
    // Resource Manager.
    Handle h =
        gStructurePalette ? gStructurePalette : GetResource(kPaletteType, kApplicationPaletteId);
    if (!h || !*h) return fallback;
    FieldReader r(*h, static_cast<size_t>(GetHandleSize(h)));
    int64_t count = r.LoadS16BE(0);
    if (!r.ok() || count <= 0) return fallback;
    const int64_t room =
        (static_cast<int64_t>(r.size()) - static_cast<int64_t>(kPaletteHeaderSize)) /
        static_cast<int64_t>(kPaletteEntrySize);
    // The header's count is not relied on beyond the bytes present. A resource of 80 bytes has
    // room for (80 - 16) / 16 = 4 entries, so a count of 10 becomes 4.
    if (count > room) count = room;
    if (count <= 0) return fallback;
    int64_t entry = static_cast<int64_t>(index) - kFirstPaletteIndex;
    // Indexes below 256 that reach this function take the last entry as well, unlike in
    // PaletteEntry. With 56 entries, index 400 (entry 144) and index 100 (entry -156) both read
    // entry 55.
    if (entry < 0 || entry >= count) entry = count - 1;
    const size_t at = kPaletteHeaderSize + static_cast<size_t>(entry) * kPaletteEntrySize;
    // The high byte of each 16-bit component is kept: 0xDD6B becomes 0xDD.
    const uint32_t red = r.LoadU16BE(at) >> 8;
    const uint32_t green = r.LoadU16BE(at + 2) >> 8;
    const uint32_t blue = r.LoadU16BE(at + 4) >> 8;
    return r.ok() ? (red << 16 | green << 8 | blue) : fallback;
}

} // namespace

uint32_t StandardColor(int32_t index) {
    return index >= 0 && index < 8 ? kStandardColors[index] : kBlack;
}

// Each side knows only its own automatic index. A foreground of 1001 goes to the palette as entry
// 745, so it takes the last entry unless the palette is longer than that. Either result pointer
// may be null and is then skipped.
void GetPaletteColorPair(int32_t fore, int32_t back, int32_t* outFore, int32_t* outBack) {
    if (outFore) {
        if (fore >= 0 && fore <= 7)
            *outFore = static_cast<int32_t>(kStandardColors[fore]);
        else if (fore == kAutomaticForeIndex)
            *outFore = kAutomaticForeColor;
        else
            *outFore = static_cast<int32_t>(PaletteColor(fore, kBlack));
    }
    if (outBack) {
        if (back >= 2 && back <= 7)
            *outBack = static_cast<int32_t>(kStandardColors[back]);
        else if (back == 0)
            *outBack = static_cast<int32_t>(kWhite);
        else if (back == 1)
            *outBack = static_cast<int32_t>(kBlack);
        else if (back == kAutomaticBackIndex)
            *outBack = kAutomaticBackColor;
        else
            *outBack = static_cast<int32_t>(PaletteColor(back, kWhite));
    }
}

void SetForeBackColorIndexes(int32_t fore, int32_t back) {
    if (fore >= 0 && fore < kFirstPaletteIndex) {
        ForeColor(fore < 8 ? kQuickDrawColors[fore] : 0);
    } else if (fore == kAutomaticForeIndex || fore == kAutomaticBackIndex) {
        // Both automatic indexes are accepted on both sides, so a pair of 1001 and 1000 draws in
        // the look's colours reversed.
        const RGBColor c = fore == kAutomaticForeIndex ? LookColor(kLookAutomaticFore, 0)
                                                       : LookColor(kLookAutomaticBack, 1);
        RGBForeColor(&c);
    } else {
        const RGBColor c = PaletteEntry(fore, false);
        RGBForeColor(&c);
    }
    if (back >= 0 && back < kFirstPaletteIndex) {
        // The table begins with black and white in foreground order. With the swap, a pair of 0
        // and 0 gives black on white instead of black on black.
        const int32_t swapped = back == 0 ? 1 : back == 1 ? 0 : back;
        BackColor(swapped < 8 ? kQuickDrawColors[swapped] : 0);
    } else if (back == kAutomaticForeIndex || back == kAutomaticBackIndex) {
        const RGBColor c = back == kAutomaticBackIndex ? LookColor(kLookAutomaticBack, 1)
                                                       : LookColor(kLookAutomaticFore, 0);
        RGBBackColor(&c);
    } else {
        const RGBColor c = PaletteEntry(back, true);
        RGBBackColor(&c);
    }
}

RGBColor ColorIndexToRGB(int32_t index) {
    if (index >= 0 && index < kFirstPaletteIndex) {
        RGBColor c{};
        const uint32_t rgb = StandardColor(index);
        // The standard colours as their QuickDraw constants give them: each byte times 257.
        c.red = static_cast<uint16_t>((rgb >> 16 & 0xFF) * 0x101);
        // Multiplying by 0x101 repeats the byte: 0x08 becomes 0x0808 and 0xFF becomes 0xFFFF, so
        // full intensity stays full, where a shift by 8 would stop at 0xFF00.
        c.green = static_cast<uint16_t>((rgb >> 8 & 0xFF) * 0x101);
        c.blue = static_cast<uint16_t>((rgb & 0xFF) * 0x101);
        return c;
    }
    if (index == kAutomaticForeIndex) return LookColor(kLookAutomaticFore, 0);
    if (index == kAutomaticBackIndex) return LookColor(kLookAutomaticBack, 1);
    return PaletteEntry(index, false);
}

void ScrollRectKeepColors(const Rect* rect, int16_t dh, int16_t dv, bool useLookColors) {
    if (!rect) return;
    RGBColor fore, back;
    // Both colours are read before the look's are set, since they are what the end of the function
    // puts back.
    GetForeColor(&fore);
    GetBackColor(&back);
    if (useLookColors) {
        const RGBColor f = LookColor(kLookAutomaticFore, 0);
        const RGBColor b = LookColor(kLookAutomaticBack, 1);
        RGBForeColor(&f);
        RGBBackColor(&b);
    }
    RgnHandle uncovered = NewRgn();
    ScrollRect(rect, dh, dv, uncovered);
    // The region that ScrollRect reports is dropped, not added to an update region, so drawing the
    // new contents of the uncovered strip is left to the caller.
    if (uncovered) DisposeRgn(uncovered);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void DrawPictureNoReserve(PicHandle picture, const Rect* rect) {
    if (!picture || !rect) return;
    ShellDrawing().RepairDirectBitsComponentSize(picture);
    // The earlier value is restored instead of true, so a caller that had already forbidden the
    // reserve still finds it forbidden afterwards.
    const bool allowed = gReserveAllowed;
    gReserveAllowed = false;
    DrawPicture(picture, rect);
    gReserveAllowed = allowed;
}

void ReleaseApplicationPalette() {
    if (gApplicationPalette) DisposePalette(gApplicationPalette);
    // With the pointer null, the next PaletteEntry loads the palette again, so a release is not
    // final.
    gApplicationPalette = nullptr;
    ReplaceApplicationPalette(nullptr);
}

void ReplaceApplicationPalette(Handle palette) {
    if (gStructurePalette) DisposeHandle(gStructurePalette);
    gStructurePalette = nullptr;
    // HandToHand puts the copy's handle into the local parameter, so the caller keeps its own
    // handle and still has to dispose of it. When the copy fails, no replacement is set and the
    // application's palette is used.
    if (palette && *palette && HandToHand(&palette) == noErr) gStructurePalette = palette;
}
