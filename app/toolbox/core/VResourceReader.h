// The reading half of the resource-file protocol, which the core's icons need: the system
// services' resource files (VResourceFile and the files derived from it) implement it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VResourceReader : public VObject {
public:
    // isCopy (may be null) tells whether the caller must dispose of the handle.
    virtual Handle GetResource(ResType type, int16_t id, bool* isCopy) = 0;
    // -1 when there is none.
    virtual int16_t GetIdByCName(ResType type, const char* name) = 0;
    // Loads a purged resource; null when its data cannot be had.
    virtual void* LockResource(Handle resource) = 0;
    virtual void UnlockResource(Handle resource) = 0;
    virtual int32_t GetResourceSize(Handle resource) = 0;
    virtual void ReleaseResourceHandle(Handle resource) = 0;
};
