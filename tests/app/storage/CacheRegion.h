// A database cache region for a test: reserved with vm_allocate, handed to the cache and laid
// out, and given back when the object goes.
#pragma once

#include <cstdint>

namespace kzstoragetest {

class CacheRegion {
public:
    // bytes is rounded up to whole pages; the zone covers them all. The purge quantum is the
    // one start-up would set for the region.
    explicit CacheRegion(int32_t bytes);
    ~CacheRegion();
    CacheRegion(const CacheRegion&) = delete;
    CacheRegion& operator=(const CacheRegion&) = delete;

    bool Ok() const { return fBase != nullptr; }
    char* Base() const { return fBase; }
    int32_t Bytes() const { return fBytes; }

private:
    char* fBase = nullptr;
    int32_t fBytes = 0;
};

} // namespace kzstoragetest
