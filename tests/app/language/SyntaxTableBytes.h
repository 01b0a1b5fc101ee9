// "SYNT" tables laid out by hand for the tests of built-in command calls: per command its block
// of states, as the syntax listing gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kztest {

// One state as the listing gives it.
struct SyntaxState {
    int kind;
    int mismatch = -1;
    int skippable = 0;
    int mode = 0;
    int delimiter = 0;
    int nextA = -1;
    int nextB = -1;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(uint16_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}

inline void Put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

// A "SYNT" table: the offset table of 2066 entries, then the blocks.
struct SyntaxTableBytes {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8264, 0);
    SyntaxTableBytes& Command(int number, const std::vector<SyntaxState>& states) {
        const size_t block = bytes.size();
        Put32(bytes, size_t(4 * number), int64_t(block));
        bytes.resize(block + 4 + 12 * states.size(), 0);
        Put16(bytes, block, int(states.size()));
        for (size_t i = 0; i < states.size(); ++i) {
            const SyntaxState& s = states[i];
            const size_t at = block + 4 + 12 * i;
            bytes[at] = uint8_t(s.kind);
            Put16(bytes, at + 2, s.mismatch);
            bytes[at + 4] = uint8_t(s.skippable);
            bytes[at + 5] = uint8_t(s.mode);
            bytes[at + 6] = uint8_t(s.delimiter);
            Put16(bytes, at + 8, s.nextA);
            Put16(bytes, at + 10, s.nextB);
        }
        return *this;
    }
};

} // namespace kztest
