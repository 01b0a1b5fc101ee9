// Inputs of the compression tests: a text repeated to a length and random bytes of a seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kztest {

inline std::vector<uint8_t> RepeatedText(const std::string& text, size_t length) {
    std::vector<uint8_t> out;
    out.reserve(length);
    while (out.size() < length)
        out.push_back(static_cast<uint8_t>(text[out.size() % text.size()]));
    return out;
}

inline std::vector<uint8_t> RandomBytes(size_t length, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> out(length);
    for (auto& b : out)
        b = static_cast<uint8_t>(gen());
    return out;
}

} // namespace kztest
