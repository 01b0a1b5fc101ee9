// The keys that scramble the object lists of module resources, kept as settings with built-in
// defaults: the constant that a module's key is made with and the table of sixteen words that
// each scrambled word is also combined with. Whatever values are in force, writer and reader
// use the same ones; modules written with other keys cannot be read. Nothing logs or shows
// these values.
#pragma once

#include <cstdint>

constexpr int32_t kModuleScrambleTableSize = 16;

struct ModuleScrambleSettings {
    // Word i of the scrambled part is XORed with the module's key and with table[i mod 16].
    uint32_t table[kModuleScrambleTableSize];
    // The module's key is made from its name and third string, then XORed with this.
    uint32_t keyConstant;
};

// The settings in force (the defaults until others are set).
const ModuleScrambleSettings& GetModuleScrambleSettings();
// Null puts the defaults back.
void SetModuleScrambleSettings(const ModuleScrambleSettings* settings);
bool ModuleScrambleSettingsAreDefaults();
