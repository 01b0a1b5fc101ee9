// Icon Services: icon references registered from icon family data ('icns' resources) under a
// creator and an icon type, and counted. Icon references live in the low arena and are checked
// against the live ones before use.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>

extern "C" {

// An 'icns' resource: the type 'icns' and the family's whole length (big-endian, header
// included), then its elements.
typedef Handle IconFamilyHandle;

enum : OSStatus {
    invalidIconRefErr = -2580,
    noSuchIconErr = -2582,
};

// Registers a copy of the family under (creator, iconType), replacing an earlier registration,
// and answers a reference the caller releases. paramErr for a family whose header is not
// 'icns' with a length from 8 to the handle's size, memFullErr without memory.
OSStatus RegisterIconRefFromIconFamily(OSType creator, OSType iconType, IconFamilyHandle iconFamily,
                                       IconRef* theIconRef);
// A new reference to the registered icon; noSuchIconErr when none is registered.
OSStatus GetIconRef(int16_t vRefNum, OSType creator, OSType iconType, IconRef* theIconRef);
// Ends the registration; the icon lives on while references to it do.
OSStatus UnregisterIconRef(OSType creator, OSType iconType);
OSStatus AcquireIconRef(IconRef theIconRef);
OSStatus ReleaseIconRef(IconRef theIconRef);
Boolean IsValidIconRef(IconRef theIconRef);
// The references the icon has (the registration counts as one); 0 for an icon that is not live.
OSStatus GetIconRefOwners(IconRef theIconRef, uint16_t* owners);

} // extern "C"
