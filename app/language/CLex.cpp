#include "language/CLex.h"

#include <algorithm>

#include "toolbox/core/VStringServices.h"

namespace {

constexpr UniChar kQuestionMark = '?';

// The Mac characters of the sequence map that stand for characters outside ASCII.
constexpr struct {
    uint8_t mac;
    UniChar unicode;
} kMappedCharacters[] = {
    {0xA0, 0x2020}, {0xA4, 0x00A7}, {0xB1, 0x00B1}, {0xB2, 0x2264},
    {0xB3, 0x2265}, {0xC8, 0x00BB}, {0xD4, 0x2018}, {0xD7, 0x25CA},
};

} // namespace

UniChar MacCharToUnicodeChar(uint8_t byte) {
    if (byte < 0x80) return byte;
    IStringServices* services = GetStringServices();
    if (!services) return byte;
    const uint8_t* src = &byte;
    UniChar out[2] = {byte, 0};
    UniChar* dst = out;
    services->BytesToUnicode(nullptr, false, src, dst, out + 2, 1);
    return dst == out ? UniChar(byte) : out[0];
}

CLex::CLex(const TextBuffer& source, const CharacterSequenceMap& map)
    : fSource(source), fMap(map) {}

bool CLex::NextChar(UniChar* ch) {
    fPosition = fSource.SkipMarkers(fPosition);
    if (fPosition >= fSource.Length()) return false;
    *ch = fSource.At(fPosition++);
    return true;
}

int32_t CLex::PeekChar(UniChar* ch, int32_t n) const {
    int32_t at = fPosition;
    for (;;) {
        at = fSource.SkipMarkers(at);
        if (at >= fSource.Length()) return 0;
        if (n-- == 0) break;
        ++at;
    }
    *ch = fSource.At(at);
    return at - fPosition + 1;
}

void CLex::Skip(int32_t n) {
    if (n <= 0) return;
    fPosition = int32_t(std::min<int64_t>(int64_t(fPosition) + n, fSource.Length()));
}

bool CLex::NextMappedChar(UniChar* ch) {
    if (!NextChar(ch)) return false;
    *ch = MapSequence(*ch);
    return true;
}

UniChar CLex::MapSequence(UniChar ch) {
    UniChar next[2] = {0, 0};
    int32_t distance[2] = {PeekChar(&next[0], 0), PeekChar(&next[1], 1)};
    if (ch == kQuestionMark && distance[0] &&
        (next[0] == '+' || next[0] == '-' || next[0] == kQuestionMark))
        return ch;
    const int32_t available = 1 + (distance[0] ? 1 : 0) + (distance[0] && distance[1] ? 1 : 0);
    for (int32_t e = 0; e < kCharacterSequenceEntries; ++e) {
        const int32_t at = e * kCharacterSequenceEntrySize;
        if (at + kCharacterSequenceEntrySize > fMap.length) break;
        const uint8_t* entry = fMap.bytes + at;
        if (entry[0] == 0) break;
        const int32_t n = entry[2];
        if (n < 1 || n > 3 || n > available) continue;
        if (MacCharToUnicodeChar(entry[3]) != ch) continue;
        bool same = true;
        for (int32_t k = 1; k < n && same; ++k)
            same = MacCharToUnicodeChar(entry[3 + k]) == next[k - 1];
        if (!same) continue;
        if (n > 1) Skip(distance[n - 2]);
        for (const auto& m : kMappedCharacters)
            if (m.mac == entry[0]) return m.unicode;
        return entry[0];
    }
    return ch;
}
