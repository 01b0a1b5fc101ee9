// The binary large object value: bytes in a handle of its own, with no conversions.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VValue.h"

class VBlob : public VValueSingle {
public:
    // Empty: no handle, size 0.
    VBlob() = default;
    // A copy of size bytes; without a handle for them the blob stays empty. Never null.
    VBlob(const void* data, int32_t size);
    ~VBlob() override;
    VBlob(const VBlob&) = delete;
    VBlob& operator=(const VBlob&) = delete;

    VValue* Clone() const override;
    bool IsComparable() const override;
    VValueKind GetValueKind() const override;
    int32_t CompareTo(const VValue* other, bool option, int32_t index) const override;

    // Null when empty; the handle stays the blob's.
    Handle GetDataHandle() const { return fData; }
    int32_t GetDataSize() const { return fSize; }

private:
    Handle fData = nullptr;
    int32_t fSize = 0;
};
