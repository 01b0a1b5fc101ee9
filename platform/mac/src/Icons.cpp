// Icon references: counted objects in the low arena, each holding a copy of its icon family.
#include <kzmac/Icons.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "WindowState.h"

// Built with placement new in a KzLowAlloc block, so it must be taken apart by hand, as Free does:
// family block, destructor, then the block itself.
struct OpaqueIconRef {
    OSType creator = 0;
    OSType type = 0;
    uint16_t owners = 0;
    // The copy of the icon family, in the low arena like the reference itself (a heap block
    // reachable only from the arena would look lost to the leak checker).
    uint8_t* family = nullptr;
    uint32_t familySize = 0;
};

namespace {

constexpr uint32_t kIconFamilyType = 0x69636E73; // 'icns'
constexpr int32_t kIconFamilyHeaderSize = 8;

// live holds the references not yet freed and is what makes a caller's pointer valid. Each entry
// of registered accounts for one of its icon's owners.
struct State {
    std::set<IconRef> live;
    std::map<std::pair<OSType, OSType>, IconRef> registered;
};

State& S() {
    static State state;
    return state;
}

// The pointer is looked up before it is read, so one that was already freed is turned down without
// touching its memory.
IconRef Live(IconRef icon) {
    return icon && S().live.count(icon) ? icon : nullptr;
}

void Free(IconRef icon) {
    S().live.erase(icon);
    if (icon->family) KzLowFree(icon->family);
    icon->~OpaqueIconRef();
    KzLowFree(icon);
}

void Release(IconRef icon) {
    if (--icon->owners == 0) Free(icon);
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

} // namespace

namespace kzplat::windows {

void ResetIcons() {
    // Icons go whatever their owner count. Free erases from live, so the loop takes a new first
    // element each time instead of keeping an iterator.
    while (!S().live.empty())
        Free(*S().live.begin());
    // The entries now point at freed icons, so they are dropped without Release.
    S().registered.clear();
}

} // namespace kzplat::windows

extern "C" {

OSStatus RegisterIconRefFromIconFamily(OSType creator, OSType iconType, IconFamilyHandle iconFamily,
                                       IconRef* theIconRef) {
    // Cleared first, so that every failure below leaves the caller with null.
    if (theIconRef) *theIconRef = nullptr;
    if (!theIconRef || !iconFamily || !*iconFamily) return paramErr;
    const Size size = GetHandleSize(iconFamily);
    if (size < kIconFamilyHeaderSize) return paramErr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*iconFamily);
    const uint32_t length = BigEndian32(bytes + 4);
    // The length in the header counts the header itself and may be less than the handle's size: a
    // handle of 100 bytes with length 64 has 64 bytes copied.
    if (BigEndian32(bytes) != kIconFamilyType || length < kIconFamilyHeaderSize ||
        length > static_cast<uint32_t>(size))
        return paramErr;
    void* block = KzLowAlloc(sizeof(OpaqueIconRef));
    if (!block) return memFullErr;
    auto* icon = new (block) OpaqueIconRef();
    icon->family = static_cast<uint8_t*>(KzLowAlloc(length));
    if (!icon->family) {
        icon->~OpaqueIconRef();
        KzLowFree(block);
        return memFullErr;
    }
    std::memcpy(icon->family, bytes, length);
    icon->familySize = length;
    // An exception must not leave this C function. The icon is not in live yet, so it is undone by
    // hand here.
    try {
        S().live.insert(icon);
    } catch (...) {
        KzLowFree(icon->family);
        icon->~OpaqueIconRef();
        KzLowFree(block);
        return memFullErr;
    }
    icon->creator = creator;
    icon->type = iconType;
    icon->owners = 2; // the registration and the caller
    const auto key = std::make_pair(creator, iconType);
    auto found = S().registered.find(key);
    if (found != S().registered.end()) {
        // The replaced icon loses only the registration's count; callers that acquired it keep it
        // alive until they release it.
        Release(found->second);
        found->second = icon;
    } else {
        try {
            S().registered.emplace(key, icon);
        } catch (...) {
            // Neither of the two owners came about, so the icon is freed outright instead of being
            // released.
            Free(icon);
            return memFullErr;
        }
    }
    *theIconRef = icon;
    return noErr;
}

// The first argument is ignored. A found icon gains an owner, which the caller gives back with
// ReleaseIconRef.
OSStatus GetIconRef(int16_t, OSType creator, OSType iconType, IconRef* theIconRef) {
    if (!theIconRef) return paramErr;
    *theIconRef = nullptr;
    auto found = S().registered.find(std::make_pair(creator, iconType));
    if (found == S().registered.end()) return noSuchIconErr;
    ++found->second->owners;
    *theIconRef = found->second;
    return noErr;
}

OSStatus UnregisterIconRef(OSType creator, OSType iconType) {
    auto found = S().registered.find(std::make_pair(creator, iconType));
    if (found == S().registered.end()) return noSuchIconErr;
    IconRef icon = found->second;
    // The entry goes before the release, which may free the icon, so the map does not keep a dead
    // pointer.
    S().registered.erase(found);
    Release(icon);
    return noErr;
}

OSStatus AcquireIconRef(IconRef theIconRef) {
    IconRef icon = Live(theIconRef);
    if (!icon) return invalidIconRefErr;
    ++icon->owners;
    return noErr;
}

OSStatus ReleaseIconRef(IconRef theIconRef) {
    IconRef icon = Live(theIconRef);
    if (!icon) return invalidIconRefErr;
    Release(icon);
    return noErr;
}

Boolean IsValidIconRef(IconRef theIconRef) {
    return Live(theIconRef) != nullptr;
}

// An invalid reference still writes 0 to owners, next to the error.
OSStatus GetIconRefOwners(IconRef theIconRef, uint16_t* owners) {
    if (!owners) return paramErr;
    IconRef icon = Live(theIconRef);
    *owners = icon ? icon->owners : 0;
    return icon ? OSStatus{noErr} : OSStatus{invalidIconRefErr};
}

} // extern "C"
