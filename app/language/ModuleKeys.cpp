#include "language/ModuleKeys.h"

namespace {

constexpr ModuleScrambleSettings kDefaultModuleScramble = {
    {0x3C91E64B, 0xA7205DF8, 0x5E4B0C73, 0xF1A8362D, 0x09D7B4E1, 0x8462F91A, 0xD3158C07, 0x6FB0E254,
     0x2A7D419E, 0xB6E3057C, 0x47C928B3, 0xE01F7A69, 0x7B5486D2, 0x1CE6BF45, 0x9208D31F,
     0xC53A6E88},
    0x5D2B94C6,
};

ModuleScrambleSettings gModuleScramble = kDefaultModuleScramble;

} // namespace

const ModuleScrambleSettings& GetModuleScrambleSettings() {
    return gModuleScramble;
}

void SetModuleScrambleSettings(const ModuleScrambleSettings* settings) {
    gModuleScramble = settings ? *settings : kDefaultModuleScramble;
}

bool ModuleScrambleSettingsAreDefaults() {
    for (int32_t i = 0; i < kModuleScrambleTableSize; ++i)
        if (gModuleScramble.table[i] != kDefaultModuleScramble.table[i]) return false;
    return gModuleScramble.keyConstant == kDefaultModuleScramble.keyConstant;
}
