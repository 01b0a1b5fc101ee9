#include "shell/lifecycle/DatabaseCache.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MachVM.h>

#include <kzmac/Resources.h>

#include <algorithm>

#include "dbfiles/PreferenceResources.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/DataFile.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr int32_t kBytesPerMegabyte = 1024 * 1024;

vm_address_t gRegion = 0;
vm_size_t gRegionSize = 0;

// A 'mem!' value of the structure; the default when it is missing or shorter than 4 bytes.
int32_t ReadCacheSetting(int16_t id, int32_t fallback) {
    return GetPrefLong(kCacheSettingsType, id, fallback);
}

constexpr int16_t kCacheAlertList = 91;
constexpr int16_t kCacheAlertItem = 123;

void ReportCacheUnavailable() {
    Str255 text;
    GetIndString(text, kCacheAlertList, kCacheAlertItem);
    AlertMessage(text);
}

} // namespace

int32_t ComputeAdaptiveCacheSize(int32_t max, int32_t min, int32_t reserve, int32_t percent) {
    if (max == min) return min;
    const int64_t physical = GetPhysicalMemorySize();
    int64_t size = min;
    if (reserve < physical) size = int64_t{percent} * ((physical - reserve) / 100);
    size = std::min<int64_t>(size, max);
    size = std::max<int64_t>(size, min);
    return static_cast<int32_t>(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX));
}

int32_t AllocateCacheRegion(int32_t size, int32_t minimum) {
    FreeCacheMemory();
    const uint64_t physical = GetPhysicalMemorySize();
    int64_t wanted = size;
    if (physical >= kMemoryKeptFromCache)
        wanted = std::min<int64_t>(wanted, int64_t(physical - kMemoryKeptFromCache));
    const int64_t page = static_cast<int64_t>(vm_page_size);
    for (;;) {
        if (wanted <= 0) return 0;
        wanted = (wanted + page - 1) / page * page;
        if (wanted > INT32_MAX) wanted = INT32_MAX / page * page;
        vm_address_t address = 0;
        if (vm_allocate(mach_task_self(), &address, vm_size_t(wanted), VM_FLAGS_ANYWHERE) ==
            KERN_SUCCESS) {
            const int32_t bytes = static_cast<int32_t>(wanted);
            CacheSetRegion(reinterpret_cast<void*>(address), bytes);
            if (CacheInitZone(bytes) != noErr) {
                CacheSetRegion(nullptr, 0);
                vm_deallocate(mach_task_self(), address, vm_size_t(wanted));
                return 0;
            }
            SetPurgeQuantum(ComputePurgeQuantum(bytes));
            gRegion = address;
            gRegionSize = vm_size_t(wanted);
            return bytes;
        }
        wanted -= page;
        if (wanted <= minimum) return 0;
    }
}

void FreeCacheMemory() {
    if (!gRegion) return;
    CacheSetRegion(nullptr, 0);
    vm_deallocate(mach_task_self(), gRegion, gRegionSize);
    gRegion = 0;
    gRegionSize = 0;
}

int32_t GetCacheRegionSize() {
    return static_cast<int32_t>(gRegionSize);
}

bool AllocateDatabaseCache() {
    const bool adaptive = ReadCacheSetting(kCacheAdaptiveId, 1) != 0;
    const int32_t wanted = adaptive ? ReadCacheSetting(kCacheMinimumId, kDefaultCacheMinimum)
                                    : ReadCacheSetting(kCacheFixedId, kDefaultCacheFixed);
    FreeCacheMemory();
    const int32_t size =
        adaptive ? ComputeAdaptiveCacheSize(ReadCacheSetting(kCacheMaximumId, kDefaultCacheMaximum),
                                            ReadCacheSetting(kCacheMinimumId, kDefaultCacheMinimum),
                                            ReadCacheSetting(kCacheReserveId, kDefaultCacheReserve),
                                            ReadCacheSetting(kCachePercentId, kDefaultCachePercent))
                 : ReadCacheSetting(kCacheFixedId, kDefaultCacheFixed);
    const int32_t got = AllocateCacheRegion(size, kCacheRegionFloor);
    if (got >= wanted && got > 0) return true;
    if (got == 0) {
        ReportCacheUnavailable();
        return false;
    }
    return ShellDialogs().RunCacheAlert(wanted / kBytesPerMegabyte, got / kBytesPerMegabyte);
}
