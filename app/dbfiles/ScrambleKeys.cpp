#include "dbfiles/ScrambleKeys.h"

#include <cstring>

namespace {

constexpr PseudoScrambleSettings kDefaultScramble = {
    {0x6B7A0D31, 0x93C4E25F, 0x2F815BA6, 0xD40E7C98, 0x5A3917E2, 0xC76D20B4, 0x18F4A35D, 0xE2B6490F,
     0x7D03C8A1, 0x41E95F36, 0xB82A7E14, 0x0C5FD36B, 0xF6914A2D, 0x35C70B8E, 0xA96E2471,
     0x6E18D5C3},
    0x0003E1A5,
};

// A length byte and ten characters.
constexpr unsigned char kDefaultTableKey[1 + kPasswordTableKeyLength] = {
    kPasswordTableKeyLength, 0x5B, 0xC3, 0x17, 0x8E, 0x62, 0xA9, 0x3D, 0xF0, 0x44, 0xB6};

// The keys set in place of the defaults.
struct ScrambleKeys {
    PseudoScrambleSettings scramble = kDefaultScramble;
    unsigned char tableKey[256] = {};
    bool tableKeySet = false;
};
ScrambleKeys gKeys;

} // namespace

const PseudoScrambleSettings& GetPseudoScrambleSettings() {
    return gKeys.scramble;
}

void SetPseudoScrambleSettings(const PseudoScrambleSettings* settings) {
    gKeys.scramble = settings ? *settings : kDefaultScramble;
}

const unsigned char* GetPasswordTableKey() {
    return gKeys.tableKeySet ? gKeys.tableKey : kDefaultTableKey;
}

void SetPasswordTableKey(const unsigned char* key) {
    gKeys.tableKeySet = key != nullptr;
    if (key) std::memcpy(gKeys.tableKey, key, size_t{key[0]} + 1);
}

void ScrambleWithKey(void* buffer, int32_t length, const unsigned char* key) {
    if (!buffer || !key || key[0] == 0 || length <= 0) return;
    auto* p = static_cast<uint8_t*>(buffer);
    const int32_t n = key[0];
    for (int32_t i = 0; i < length; ++i)
        p[i] = static_cast<uint8_t>(p[i] ^ key[1 + i % n]);
}

void ResetScrambleKeys() {
    gKeys = ScrambleKeys();
}

bool AreScrambleKeysAtStart() {
    return !gKeys.tableKeySet &&
           std::memcmp(&gKeys.scramble, &kDefaultScramble, sizeof kDefaultScramble) == 0;
}
