// QuickDraw graphics devices: the screens, the desktop region and the menu bar.
#pragma once

#include <kzmac/QuickDraw.h>

extern "C" {

struct GDevice;
typedef GDevice* GDPtr;
typedef GDPtr* GDHandle;

#pragma pack(push, 2)
struct GDevice {
    int16_t gdRefNum;
    int16_t gdID;
    int16_t gdType;
    KzRef32<Handle> gdITable;
    int16_t gdResPref;
    KzRef32<Ptr> gdSearchProc;
    KzRef32<Ptr> gdCompProc;
    int16_t gdFlags; // bit n = device attribute n
    KzRef32<PixMapHandle> gdPMap;
    int32_t gdRefCon;
    KzRef32<GDHandle> gdNextGD;
    Rect gdRect; // global bounds
    int32_t gdMode;
    int16_t gdCCBytes;
    int16_t gdCCDepth;
    KzRef32<Handle> gdCCXData;
    KzRef32<Handle> gdCCXMask;
    KzRef32<Handle> gdExt;
};
#pragma pack(pop)
constexpr size_t kGDeviceRecordSize = 62;
static_assert(sizeof(GDevice) == kGDeviceRecordSize, "GDevice");

// Device types and attribute bit numbers.
enum : int16_t {
    clutType = 0,
    fixedType = 1,
    directType = 2,
};
enum : int16_t {
    gdDevType = 0,
    ramInit = 10,
    mainScreen = 11,
    allInit = 12,
    screenDevice = 13,
    noDriver = 14,
    screenActive = 15,
};

GDHandle GetMainDevice(void);
GDHandle GetDeviceList(void);
GDHandle GetNextDevice(GDHandle curDevice);
Boolean TestDeviceAttribute(GDHandle gdh, int16_t attribute);
// The deepest screen that the global rectangle meets (the first of equal depth); null when it
// meets none.
GDHandle GetMaxDevice(const Rect* globalRect);
// The desktop: every screen, less the menu bar. Owned by the system.
RgnHandle GetGrayRgn(void);
int16_t GetMBarHeight(void);

} // extern "C"

// The screen the layer starts with.
constexpr int16_t kKzMainScreenWidth = 1024;
constexpr int16_t kKzMainScreenHeight = 768;
constexpr int16_t kKzScreenDepth = 32;
constexpr int16_t kKzMenuBarHeight = 22;
