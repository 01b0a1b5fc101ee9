// Palette Manager: each palette is a Memory Manager handle of the in-memory layout, known to
// a registry, so a stale or forged palette is refused.
#include <kzmac/MacMemory.h>
#include <kzmac/Palettes.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <set>

#include "WindowState.h"

namespace kzplat::palettes {
namespace {

// Builds palettes from big-endian resources and turns palette entries into the current port's fore
// and back colours. GetNewPalette allocates and registers each palette; the other calls check a
// handle against that registry before they read through it. Colour lookups take the current
// window's palette first, then the application default, then a two-colour fallback. DisposePalette
// drops the references before it frees the handle.
struct State {
    // Keyed by the handle itself, not the block it points to, so an entry still matches after the
    // block moves.
    std::set<Handle> live;
    PaletteHandle appDefault = nullptr;
};

State& S() {
    // Allocated once and never deleted, so it remains usable while other statics are being
    // destroyed.
    static State* state = new State();
    return *state;
}

// The entries follow the header; the count says how many there are.
ColorInfo* Entries(PaletteHandle p) {
    return reinterpret_cast<ColorInfo*>(reinterpret_cast<char*>(*p) + kPaletteHeaderSize);
}

bool IsLive(PaletteHandle p) {
    Handle h = reinterpret_cast<Handle>(p);
    // The registry lookup comes before the dereference, so a pointer that was never registered is
    // not read through.
    return p && S().live.count(h) && IsLiveHandle(h) && *h;
}

bool EntryColor(PaletteHandle p, int16_t entry, RGBColor* out) {
    // Valid entries run from 0 to pmEntries - 1; on failure out is left untouched.
    if (!IsLive(p) || entry < 0 || entry >= (*p)->pmEntries) return false;
    *out = Entries(p)[entry].ciRGB;
    return true;
}

// The palette the current port's colours come from, or null for the system palette.
PaletteHandle CurrentPalette() {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (WindowRef w = GetWindowFromPort(port)) {
        auto p = static_cast<PaletteHandle>(windows::Palette(w));
        if (IsLive(p)) return p;
    }
    return IsLive(S().appDefault) ? S().appDefault : nullptr;
}

bool ColorOf(int16_t entry, RGBColor* out) {
    // Once a palette is found, an entry outside it fails; it does not fall back to the white and
    // black below.
    if (PaletteHandle p = CurrentPalette()) return EntryColor(p, entry, out);
    if (entry == 0) *out = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    if (entry == 1) *out = RGBColor{0, 0, 0};
    return entry == 0 || entry == 1;
}

} // namespace

void Reset() {
    // The memory reset has already taken back the handles.
    S().live.clear();
    S().appDefault = nullptr;
}

} // namespace kzplat::palettes

using kzplat::palettes::S;

extern "C" {

PaletteHandle GetNewPalette(int16_t paletteID) {
    Handle res = GetResource(kPaletteResourceType, paletteID);
    if (!res || !*res) return nullptr;
    const Size size = GetHandleSize(res);
    if (size < kPaletteHeaderSize) return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*res);
    // The count is signed: stored bytes FF FF give -1, which the next check refuses.
    const int16_t entries = static_cast<int16_t>(LoadU16BE(bytes));
    if (entries < 0 || size < kPaletteHeaderSize + Size{entries} * kPaletteEntrySize)
        return nullptr;
    const Size bytesNeeded = kPaletteHeaderSize + Size{entries} * kPaletteEntrySize;
    // Even a palette with no entries gets at least sizeof(Palette) bytes, so the header can be
    // written as a whole struct.
    Handle h =
        NewHandleClear(bytesNeeded < Size{sizeof(Palette)} ? Size{sizeof(Palette)} : bytesNeeded);
    if (!h) return nullptr;
    // The insert may run out of memory; the handle is then disposed, and no exception leaves this
    // C entry point.
    try {
        S().live.insert(h);
    } catch (...) {
        DisposeHandle(h);
        return nullptr;
    }
    // The resource may have moved with the allocation.
    bytes = reinterpret_cast<const uint8_t*>(*res);
    auto* pal = reinterpret_cast<Palette*>(*h);
    pal->pmEntries = entries;
    for (int16_t i = 0; i < entries; ++i) {
        const uint8_t* e = bytes + kPaletteHeaderSize + i * kPaletteEntrySize;
        ColorInfo& info = kzplat::palettes::Entries(reinterpret_cast<PaletteHandle>(h))[i];
        info.ciRGB = RGBColor{LoadU16BE(e), LoadU16BE(e + 2), LoadU16BE(e + 4)};
        info.ciUsage = static_cast<int16_t>(LoadU16BE(e + 6));
        info.ciTolerance = static_cast<int16_t>(LoadU16BE(e + 8));
    }
    return reinterpret_cast<PaletteHandle>(h);
}

void DisposePalette(PaletteHandle srcPalette) {
    // A second dispose of the same palette stops here, because the first one took it out of the
    // registry.
    if (!kzplat::palettes::IsLive(srcPalette)) return;
    kzplat::windows::ForgetPalette(srcPalette);
    if (S().appDefault == srcPalette) S().appDefault = nullptr;
    S().live.erase(reinterpret_cast<Handle>(srcPalette));
    DisposeHandle(reinterpret_cast<Handle>(srcPalette));
}

void GetEntryColor(PaletteHandle srcPalette, int16_t srcEntry, RGBColor* dstRGB) {
    RGBColor c{};
    if (dstRGB && kzplat::palettes::EntryColor(srcPalette, srcEntry, &c)) *dstRGB = c;
}

void SetPalette(WindowRef dstWindow, PaletteHandle srcPalette, Boolean) {
    // Null passes and clears the assignment; a non-null handle that is not live leaves the earlier
    // palette in place.
    if (srcPalette && !kzplat::palettes::IsLive(srcPalette)) return;
    if (dstWindow == kPaletteAppDefaultWindow)
        S().appDefault = srcPalette;
    else
        kzplat::windows::SetPalette(dstWindow, srcPalette);
}

PaletteHandle GetPalette(WindowRef srcWindow) {
    PaletteHandle p = srcWindow == kPaletteAppDefaultWindow
                          ? S().appDefault
                          : static_cast<PaletteHandle>(kzplat::windows::Palette(srcWindow));
    return kzplat::palettes::IsLive(p) ? p : nullptr;
}

void PmForeColor(int16_t dstEntry) {
    RGBColor c{};
    // If the lookup fails, the port keeps the colour it had.
    if (kzplat::palettes::ColorOf(dstEntry, &c)) RGBForeColor(&c);
}

void PmBackColor(int16_t dstEntry) {
    RGBColor c{};
    if (kzplat::palettes::ColorOf(dstEntry, &c)) RGBBackColor(&c);
}

} // extern "C"
