// Colour tables: the standard tables of the indexed depths and their grey forms, 'clut'
// resources (big-endian: seed, flags, last index, then value, red, green, blue per entry), and
// the seeds that tell a changed table from the one a drawing last saw.
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <vector>

#include "QuickDrawState.h"
#include "Raster.h"

namespace {

constexpr ResType kColorTableResourceType = 0x636C7574; // 'clut'
// Ids 32 + depth name the grey tables of the depths.
constexpr int16_t kGreyTableBase = 32;
// Seeds up to this one are the standard tables' ids; GetCTSeed answers the ones above it.
constexpr int32_t kFirstFreeSeed = 1024;

int32_t gNextSeed = kFirstFreeSeed;

CTabHandle NewTable(int32_t seed, int16_t flags, const std::vector<ColorSpec>& specs) {
    if (specs.empty() || specs.size() > 256) return nullptr;
    Handle h = NewHandle(static_cast<Size>(kColorTableHeaderSize + specs.size() * kColorSpecSize));
    if (!h) return nullptr;
    auto* table = reinterpret_cast<ColorTable*>(*h);
    table->ctSeed = seed;
    table->ctFlags = flags;
    table->ctSize = static_cast<int16_t>(specs.size() - 1);
    for (size_t i = 0; i < specs.size(); ++i)
        table->ctTable[i] = specs[i];
    return reinterpret_cast<CTabHandle>(h);
}

ColorSpec Spec(int16_t value, uint32_t rgb) {
    return ColorSpec{value, kzplat::raster::ColorOf(rgb)};
}

// The table of a 'clut' resource; null when it is shorter than its own count says.
CTabHandle FromResource(Handle resource) {
    const Size size = GetHandleSize(resource);
    if (size < kColorTableHeaderSize) return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
    const int16_t flags = LoadS16BE(bytes + 4);
    const int16_t last = LoadS16BE(bytes + 6);
    if (last < 0 || last > 255 || kColorTableHeaderSize + (last + 1) * kColorSpecSize > size)
        return nullptr;
    std::vector<ColorSpec> specs;
    for (int i = 0; i <= last; ++i) {
        const uint8_t* at = bytes + kColorTableHeaderSize + i * kColorSpecSize;
        specs.push_back(ColorSpec{
            LoadS16BE(at), RGBColor{LoadU16BE(at + 2), LoadU16BE(at + 4), LoadU16BE(at + 6)}});
    }
    return NewTable(GetCTSeed(), flags, specs);
}

} // namespace

namespace kzplat::qd {

void ResetColorTables() {
    gNextSeed = kFirstFreeSeed;
}

} // namespace kzplat::qd

extern "C" {

int32_t GetCTSeed(void) {
    if (gNextSeed == INT32_MAX) gNextSeed = kFirstFreeSeed;
    return ++gNextSeed;
}

CTabHandle GetCTable(int16_t ctID) {
    CTabHandle table = nullptr;
    const int16_t depth =
        ctID > kGreyTableBase ? static_cast<int16_t>(ctID - kGreyTableBase) : ctID;
    const bool standardDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    try {
        if (standardDepth && ctID <= kGreyTableBase) {
            std::vector<ColorSpec> specs;
            const std::vector<uint32_t>& colors = kzplat::raster::StandardColors(depth);
            for (size_t i = 0; i < colors.size(); ++i)
                specs.push_back(Spec(static_cast<int16_t>(i), colors[i]));
            table = NewTable(ctID, 0, specs);
        } else if (standardDepth) {
            // White down to black in equal steps.
            const int count = 1 << depth;
            std::vector<ColorSpec> specs;
            for (int i = 0; i < count; ++i) {
                const auto level = static_cast<uint32_t>(255 - 255 * i / (count - 1));
                specs.push_back(Spec(static_cast<int16_t>(i), level << 16 | level << 8 | level));
            }
            table = NewTable(ctID, 0, specs);
        } else if (Handle resource = GetResource(kColorTableResourceType, ctID)) {
            table = FromResource(resource);
        }
    } catch (...) {
        table = nullptr;
    }
    kzplat::qd::SetError(table           ? OSErr{noErr}
                         : standardDepth ? OSErr{memFullErr}
                                         : OSErr{resNotFound});
    return table;
}

} // extern "C"
