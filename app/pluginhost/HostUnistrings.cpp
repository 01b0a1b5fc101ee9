#include "pluginhost/HostUnistrings.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>

namespace {

struct Characters {
    std::unique_ptr<UniChar[]> units;
    int32_t count = 0;
};

// By the address of their first unit: what a plug-in hands back is looked up here.
std::map<const PA_Unichar*, Characters>& Registry() {
    static std::map<const PA_Unichar*, Characters> registry;
    return registry;
}

} // namespace

PA_Unistring NewHostUnistring(const UniChar* units, int32_t count) {
    PA_Unistring string{};
    const int32_t n = units ? std::max(count, 0) : 0;
    // One unit more, so that the characters are always zero-terminated.
    std::unique_ptr<UniChar[]> copy(new (std::nothrow) UniChar[size_t(n) + 1]);
    if (!copy) return string;
    if (n > 0) std::copy(units, units + n, copy.get());
    copy[size_t(n)] = 0;
    PA_Unichar* const key = copy.get();
    string.fString = key;
    string.fLength = n;
    Registry()[key] = Characters{std::move(copy), n};
    return string;
}

const UniChar* HostUnistringUnits(const PA_Unistring& string, int32_t* count) {
    if (count) *count = 0;
    // Packed fields are read by value.
    const PA_Unichar* const key = string.fString;
    const auto found = Registry().find(key);
    if (found == Registry().end()) return nullptr;
    const int32_t length = string.fLength;
    if (count) *count = std::clamp(length, 0, found->second.count);
    return found->second.units.get();
}

bool DisposeHostUnistring(PA_Unistring& string) {
    const PA_Unichar* const key = string.fString;
    const auto found = Registry().find(key);
    if (found == Registry().end()) return false;
    Registry().erase(found);
    string = PA_Unistring{};
    return true;
}

void ResetHostUnistrings() {
    Registry().clear();
}

bool HostUnistringsAtStart() {
    return Registry().empty();
}
