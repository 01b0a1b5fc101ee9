// The scrap lives in this process only. A scrap reference is the scrap's generation number, so
// a reference from before a clear is recognised as stale without being dereferenced.
#include <kzmac/Scrap.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ScrapState.h"

namespace {

// Keeps typed blocks of bytes, in the order they were put, for the process to read back. A caller
// gets a reference from GetCurrentScrap and passes it to the other calls, which check it against
// the generation before they touch the flavors. Clearing empties the list and moves the generation
// on, so a new reference must be fetched afterwards.
struct Flavor {
    ScrapFlavorType type;
    ScrapFlavorFlags flags;
    std::vector<uint8_t> data;
};

struct ScrapState {
    // Starts at 1, so a null reference does not match a fresh scrap.
    uintptr_t generation = 1;
    std::vector<Flavor> flavors;
};

ScrapState& State() {
    static ScrapState state;
    return state;
}

constexpr ScrapFlavorFlags kKnownFlags = kScrapFlavorMaskSenderOnly | kScrapFlavorMaskTranslated;

bool IsCurrent(ScrapRef scrap) {
    return reinterpret_cast<uintptr_t>(scrap) == State().generation;
}

// The pointer aims into the vector, so it must not be kept across a put or a clear.
const Flavor* Find(ScrapFlavorType type) {
    for (const Flavor& f : State().flavors)
        if (f.type == type) return &f;
    return nullptr;
}

} // namespace

namespace kzplat::scrap {

// Emptying the list alone would let old references read and fill the new scrap, so the generation
// moves on as well.
void Reset() {
    State().flavors.clear();
    ++State().generation;
}

} // namespace kzplat::scrap

extern "C" {

OSStatus GetCurrentScrap(ScrapRef* scrap) {
    if (!scrap) return paramErr;
    *scrap = reinterpret_cast<ScrapRef>(State().generation);
    return noErr;
}

OSStatus ClearCurrentScrap(void) {
    kzplat::scrap::Reset();
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags,
                        Size flavorSize, const void* flavorData) {
    if (!IsCurrent(scrap)) return badScrapRefErr;
    if (flavorType == 0) return illegalScrapFlavorTypeErr;
    if (flavorFlags & ~kKnownFlags) return illegalScrapFlavorFlagsErr;
    if (flavorSize < 0) return illegalScrapFlavorSizeErr;
    // Null data is accepted for a flavor of size 0, which is stored with no bytes.
    if (flavorSize > 0 && !flavorData) return paramErr;
    // A type can be put once per generation; replacing it takes a clear first.
    if (Find(flavorType)) return duplicateScrapFlavorErr;
    // The bytes are copied into a local flavor before it joins the list, so running out of memory
    // leaves the scrap as it was.
    Flavor f{flavorType, flavorFlags, {}};
    try {
        const auto* bytes = static_cast<const uint8_t*>(flavorData);
        if (flavorSize > 0) f.data.assign(bytes, bytes + flavorSize);
        State().flavors.push_back(std::move(f));
    } catch (...) {
        return memFullErr;
    }
    return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType,
                             ScrapFlavorFlags* flavorFlags) {
    if (!IsCurrent(scrap)) return badScrapRefErr;
    if (!flavorFlags) return paramErr;
    const Flavor* f = Find(flavorType);
    if (!f) return noTypeErr;
    *flavorFlags = f->flags;
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount) {
    if (!IsCurrent(scrap)) return badScrapRefErr;
    if (!byteCount) return paramErr;
    const Flavor* f = Find(flavorType);
    if (!f) return noTypeErr;
    *byteCount = static_cast<Size>(f->data.size());
    return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount,
                            void* destination) {
    if (!IsCurrent(scrap)) return badScrapRefErr;
    if (!byteCount || *byteCount < 0 || (*byteCount > 0 && !destination)) return paramErr;
    const Flavor* f = Find(flavorType);
    if (!f) return noTypeErr;
    // Copies no more than the caller has room for and reports what was copied: with 25 bytes
    // stored and room for 10, the count becomes 10. GetScrapFlavorSize gives the full length.
    const size_t n = std::min(static_cast<size_t>(*byteCount), f->data.size());
    // A count of 0 may come with a null destination, so memcpy is skipped then.
    if (n > 0) std::memcpy(destination, f->data.data(), n);
    *byteCount = static_cast<Size>(n);
    return noErr;
}

OSStatus GetScrapFlavorCount(ScrapRef scrap, uint32_t* infoCount) {
    if (!IsCurrent(scrap)) return badScrapRefErr;
    if (!infoCount) return paramErr;
    *infoCount = static_cast<uint32_t>(State().flavors.size());
    return noErr;
}

OSStatus GetScrapFlavorInfoList(ScrapRef scrap, uint32_t* infoCount, ScrapFlavorInfo info[]) {
    if (!IsCurrent(scrap)) return badScrapRefErr;
    if (!infoCount || (*infoCount > 0 && !info)) return paramErr;
    const auto& flavors = State().flavors;
    // `infoCount` holds the room in `info` on entry and the number of records filled on return,
    // which may be fewer than the scrap has.
    const uint32_t n = std::min<uint32_t>(*infoCount, static_cast<uint32_t>(flavors.size()));
    for (uint32_t i = 0; i < n; ++i)
        info[i] = ScrapFlavorInfo{flavors[i].type, flavors[i].flags};
    *infoCount = n;
    return noErr;
}

} // extern "C"
