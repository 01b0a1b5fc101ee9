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
    string.fString = copy.get();
    string.fLength = n;
    Registry()[string.fString] = Characters{std::move(copy), n};
    return string;
}

const UniChar* HostUnistringUnits(const PA_Unistring& string, int32_t* count) {
    if (count) *count = 0;
    const auto found = Registry().find(string.fString);
    if (found == Registry().end()) return nullptr;
    if (count) *count = std::clamp(string.fLength, 0, found->second.count);
    return found->second.units.get();
}

bool DisposeHostUnistring(PA_Unistring& string) {
    const auto found = Registry().find(string.fString);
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
