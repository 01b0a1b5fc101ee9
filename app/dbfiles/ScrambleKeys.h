// The keys that scramble stored resources, kept as settings with built-in defaults: the table
// and the factor of scrambled pseudo resources, and the password tables' key. Whatever values
// are in force, writer and reader use the same ones; files written with other keys cannot be
// read. Nothing logs or shows these values.
#pragma once

#include <cstdint>

constexpr int32_t kPseudoScrambleTableSize = 16;
// The password tables' key is a length-prefixed string of this many characters.
constexpr int32_t kPasswordTableKeyLength = 10;

struct PseudoScrambleSettings {
    // Group i of a scrambled image is XORed with the big-endian bytes of key XOR table[i mod 16].
    uint32_t table[kPseudoScrambleTableSize];
    // The date-derived key of an entry with the key-variant bit is multiplied by this.
    uint32_t keyFactor;
};

// The settings in force (the defaults until others are set).
const PseudoScrambleSettings& GetPseudoScrambleSettings();
// Null puts the defaults back.
void SetPseudoScrambleSettings(const PseudoScrambleSettings* settings);

// The password tables' key in force, a length-prefixed string.
const unsigned char* GetPasswordTableKey();
// Null puts the default back; a key longer than 255 characters cannot be given.
void SetPasswordTableKey(const unsigned char* key);

// XORs the buffer in place with a repeating key given as a length-prefixed string: byte i with
// key byte (i mod key length). An empty key or a length of 0 or less leaves the buffer alone.
void ScrambleWithKey(void* buffer, int32_t length, const unsigned char* key);

// Puts every key back to its default.
void ResetScrambleKeys();
bool AreScrambleKeysAtStart();
