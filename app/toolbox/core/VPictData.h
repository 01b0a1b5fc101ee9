// The picture value: a value of kind 10 that owns a picture handle.
#pragma once

#include <kzmac/MacTypes.h>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VValue.h"

class VPictData : public VValueSingle {
public:
    // Takes ownership of the picture handle (null: no picture).
    explicit VPictData(Handle picture = nullptr) : fPicture(picture) {}
    ~VPictData() override {
        if (fPicture) gMemoryMgr->DisposeHandle(fPicture);
    }
    VPictData(const VPictData&) = delete;
    VPictData& operator=(const VPictData&) = delete;

    // Null when the picture cannot be copied.
    VValue* Clone() const override {
        Handle copy = nullptr;
        if (fPicture) {
            copy = gMemoryMgr->DuplicateHandle(fPicture);
            if (!copy) return nullptr;
        }
        auto* clone = new VPictData(copy);
        if (!clone && copy) gMemoryMgr->DisposeHandle(copy);
        return clone;
    }
    bool IsComparable() const override { return false; }
    VValueKind GetValueKind() const override { return VValueKind::Picture; }
    int32_t CompareTo(const VValue*, bool, int32_t) const override { return kCompareNotComparable; }

    // The handle stays the picture's.
    Handle GetPictHandle() const { return fPicture; }
    // Hands the handle to the caller; the picture is then empty.
    Handle ReleasePictHandle() {
        Handle picture = fPicture;
        fPicture = nullptr;
        return picture;
    }

private:
    Handle fPicture;
};
