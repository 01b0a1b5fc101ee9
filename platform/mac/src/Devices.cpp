/*
 * Models the attached screens as a linked list of graphics devices, plus the desktop region that
 * they cover. A list of rectangles is the source; Build turns it into device and pixel map handles
 * and the region when a query first needs them. SetScreens and Reset drop what was built and
 * change the rectangles, so device handles obtained earlier must not be used after either call.
 * GetNextDevice and TestDeviceAttribute search the devices already built and don't start a build
 * themselves.
 */
#include <kzmac/MacMemory.h>
#include <kzmac/QDDevices.h>
#include <kzmac/Test.h>

#include <vector>

#include "SystemState.h"

namespace kzplat {

namespace {

constexpr int16_t kRGBDirect = 16;
constexpr int16_t kDirectComponents = 3;
constexpr int16_t kComponentBits = 8;
// 72 dots per inch as a 16.16 fixed-point number.
constexpr Fixed k72dpi = 72 << 16;

struct DeviceState {
    std::vector<Rect> screens; // the first is the main screen
    std::vector<GDHandle> devices;
    RgnHandle gray = nullptr;
    // Set once a build was tried; set with no devices, it means that the build failed.
    bool built = false;
};

DeviceState gDevices;

std::vector<Rect> DefaultScreens() {
    return {Rect{0, 0, kKzMainScreenHeight, kKzMainScreenWidth}};
}

// Checks each handle first, because a memory reset may already have taken it back. The pixel map
// is fetched from the device before the device goes.
void Discard() {
    for (GDHandle gd : gDevices.devices) {
        if (!kzplat::IsLiveHandle(reinterpret_cast<Handle>(gd))) continue;
        auto pm = reinterpret_cast<Handle>((**gd).gdPMap.get());
        if (kzplat::IsLiveHandle(pm)) DisposeHandle(pm);
        DisposeHandle(reinterpret_cast<Handle>(gd));
    }
    gDevices.devices.clear();
    if (gDevices.gray && kzplat::IsLiveHandle(reinterpret_cast<Handle>(gDevices.gray)))
        DisposeRgn(gDevices.gray);
    gDevices.gray = nullptr;
    gDevices.built = false;
}

// Returns null with nothing left allocated when either handle can't be had.
GDHandle MakeDevice(const Rect& bounds, bool isMain) {
    auto pm = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (!pm) return nullptr;
    auto gd = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
    if (!gd) {
        DisposeHandle(reinterpret_cast<Handle>(pm));
        return nullptr;
    }
    PixMap& map = **pm;
    const int width = bounds.right - bounds.left;
    // The flag bit in rowBytes marks the record as a pixel map rather than a plain bitmap; the
    // remaining bits hold the bytes of a row.
    map.rowBytes = static_cast<int16_t>(kPixMapFlag | (width * (kKzScreenDepth / 8)));
    map.bounds = bounds;
    map.hRes = k72dpi;
    map.vRes = k72dpi;
    map.pixelType = kRGBDirect;
    map.pixelSize = kKzScreenDepth;
    map.cmpCount = kDirectComponents;
    map.cmpSize = kComponentBits;

    GDevice& dev = **gd;
    dev.gdType = directType;
    dev.gdResPref = kKzScreenDepth;
    int flags = (1 << gdDevType) | (1 << screenDevice) | (1 << screenActive) | (1 << noDriver);
    if (isMain) flags |= (1 << mainScreen) | (1 << ramInit) | (1 << allInit);
    dev.gdFlags = static_cast<int16_t>(flags);
    dev.gdPMap = pm;
    dev.gdRect = bounds;
    dev.gdCCDepth = kKzScreenDepth;
    return gd;
}

// Builds the devices on first use, so that a reset needs no memory.
bool Build() {
    if (gDevices.built) return !gDevices.devices.empty();
    // Set before the work, so that a failure isn't retried by the next query; Discard clears it,
    // hence the second assignment below.
    gDevices.built = true;
    if (gDevices.screens.empty()) gDevices.screens = DefaultScreens();
    for (size_t i = 0; i < gDevices.screens.size(); ++i) {
        GDHandle gd = MakeDevice(gDevices.screens[i], i == 0);
        if (!gd) {
            Discard();
            gDevices.built = true; // stays without devices until the next reset
            return false;
        }
        // Links the previous device to this one. The last device keeps the null link it got from
        // the cleared handle.
        if (!gDevices.devices.empty()) (**gDevices.devices.back()).gdNextGD = gd;
        gDevices.devices.push_back(gd);
    }
    // The desktop is the union of the screens less the menu bar strip of the main screen. If a
    // region can't be made, it stays null while the devices remain usable.
    RgnHandle gray = NewRgn();
    RgnHandle part = NewRgn();
    if (gray && part) {
        for (const Rect& r : gDevices.screens) {
            RectRgn(part, &r);
            UnionRgn(gray, part, gray);
        }
        Rect bar = gDevices.screens[0];
        bar.bottom = static_cast<int16_t>(bar.top + kKzMenuBarHeight);
        RectRgn(part, &bar);
        DiffRgn(gray, part, gray);
        gDevices.gray = gray;
    } else if (gray) {
        DisposeRgn(gray);
    }
    if (part) DisposeRgn(part);
    return true;
}

} // namespace

namespace devices {

void Reset() {
    Discard();
    gDevices.screens = DefaultScreens();
}

} // namespace devices

// A null array or a count of zero brings back the default screen. The new devices are built at the
// next query that needs them.
void SetScreens(const Rect* bounds, int count) {
    Discard();
    gDevices.screens.clear();
    for (int i = 0; bounds && i < count; ++i)
        gDevices.screens.push_back(bounds[i]);
    if (gDevices.screens.empty()) gDevices.screens = DefaultScreens();
}

} // namespace kzplat

extern "C" {

GDHandle GetMainDevice(void) {
    return kzplat::Build() ? kzplat::gDevices.devices.front() : nullptr;
}

GDHandle GetDeviceList(void) {
    return GetMainDevice();
}

GDHandle GetNextDevice(GDHandle curDevice) {
    if (!curDevice || !kzplat::IsLiveHandle(reinterpret_cast<Handle>(curDevice))) return nullptr;
    for (GDHandle gd : kzplat::gDevices.devices)
        if (gd == curDevice) return (**gd).gdNextGD.get();
    return nullptr;
}

// Compares the handle with the known devices before reading through it; an unknown one has no
// attributes.
Boolean TestDeviceAttribute(GDHandle gdh, int16_t attribute) {
    if (!gdh || attribute < 0 || attribute > 15) return false;
    for (GDHandle gd : kzplat::gDevices.devices)
        if (gd == gdh) return ((**gd).gdFlags >> attribute) & 1;
    return false;
}

GDHandle GetMaxDevice(const Rect* globalRect) {
    if (!globalRect || !kzplat::Build()) return nullptr;
    GDHandle best = nullptr;
    int16_t bestDepth = 0;
    for (GDHandle gd : kzplat::gDevices.devices) {
        Rect meet{};
        if (!SectRect(&(**gd).gdRect, globalRect, &meet)) continue;
        PixMapHandle pm = (**gd).gdPMap.get();
        const int16_t depth = pm && kzplat::IsLiveHandle(reinterpret_cast<Handle>(pm))
                                  ? (**pm).pixelSize
                                  : kKzScreenDepth;
        // Strictly greater, so of equally deep screens the earlier in the list wins, the main
        // screen first.
        if (!best || depth > bestDepth) best = gd, bestDepth = depth;
    }
    return best;
}

RgnHandle GetGrayRgn(void) {
    kzplat::Build();
    return kzplat::gDevices.gray;
}

int16_t GetMBarHeight(void) {
    return kKzMenuBarHeight;
}

} // extern "C"
