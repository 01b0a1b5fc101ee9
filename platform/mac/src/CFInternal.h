// The common header of CF objects and their live registry. Internal to the stand-in layer.
#pragma once

#include <kzmac/CFBase.h>

#include <new>

namespace kzplat::cf {

enum : CFTypeID { kStringTypeID = 7, kArrayTypeID = 18 };

struct Object {
    CFTypeID type;
    int32_t retainCount;
    bool constant;
    void (*finalize)(Object*);
};

void* AllocateObject(size_t bytes);
void Register(Object* obj);
// The live object behind a reference, when it has that type (0: any type).
Object* Live(CFTypeRef ref, CFTypeID type);

// Places a T (derived from Object) in the low arena and registers it; null when full.
template <class T> T* Make(CFTypeID type, void (*finalize)(Object*)) {
    void* block = AllocateObject(sizeof(T));
    if (!block) return nullptr;
    T* obj = new (block) T{};
    obj->type = type;
    obj->retainCount = 1;
    obj->finalize = finalize;
    Register(obj);
    return obj;
}

} // namespace kzplat::cf
