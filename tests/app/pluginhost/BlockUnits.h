// The 256-unit text fields of the newer exchange block (fUName, fUString), written and read.
#pragma once

#include <KzPluginTypes.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace kztest {

inline void SetUnits(PA_Unichar* units, const std::u16string& text) {
    std::memcpy(units, text.data(), text.size() * sizeof(PA_Unichar));
    units[text.size()] = 0;
}

inline std::u16string Units(const PA_Unichar* units) {
    std::u16string text;
    for (size_t i = 0; i < 256 && units[i] != 0; ++i)
        text.push_back(static_cast<char16_t>(units[i]));
    return text;
}

} // namespace kztest
