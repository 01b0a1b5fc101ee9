// The root class of every toolbox, framework and engine object, and the counted-reference
// mix-in.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "toolbox/core/ResultCode.h"

class VStream;

// Stream tag asking a value to write its kind ahead of its data.
constexpr uint32_t kStreamTagValue = 0x5656414C; // 'VVAL'
// Results of the objects' own operations.
using ObjectResult = ResultCode<struct ObjectResultFamily>;
// Result of an operation a class does not support.
constexpr ObjectResult kErrNotSupported{-2};

class VObject {
public:
    VObject() = default;
    virtual ~VObject() = default;

    virtual int32_t LoadFromStream(VStream* stream, uint32_t tag);
    virtual int32_t SaveToStream(VStream* stream, uint32_t tag);
    // Through a memory stream; each answers the first nonzero code of open, load or save, and
    // close. The handle or block stays the caller's.
    virtual int32_t LoadFromHandle(Handle handle, uint32_t tag);
    // A variable holding null comes back with a new handle of exactly the written length.
    virtual int32_t SaveToHandle(Handle* variable, uint32_t tag);
    virtual int32_t LoadFromBlock(const void* block, int32_t size, uint32_t tag);
    virtual int32_t GetStreamSize(uint32_t tag, int32_t* size);

    // Objects live in the low arena so that their addresses fit 32-bit fields. Allocation does
    // not throw: a failed one yields null and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void* operator new[](std::size_t size) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;
    static void operator delete[](void* block) noexcept;
};

class IRefCountable {
public:
    IRefCountable() = default;
    virtual ~IRefCountable() = default;
    IRefCountable(const IRefCountable&) = delete;
    IRefCountable& operator=(const IRefCountable&) = delete;

    void Retain() { ++fRefCount; }
    // Destroys the object when the last reference goes.
    void Release();
    int32_t GetRefCount() const { return fRefCount; }

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

private:
    int32_t fRefCount = 1;
};

// Stores obj in *slot as a counted reference: retains the new object, releases the old one.
template <typename T> void AssignCountedReference(T** slot, T* obj) {
    if (!slot || *slot == obj) return;
    if (obj) obj->Retain();
    T* old = *slot;
    *slot = obj;
    if (old) old->Release();
}
