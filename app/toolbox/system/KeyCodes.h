// The framework's key numbers of Mac key codes, and the names of keys.
#pragma once

#include <cstdint>

// The 'STR#' list of the application whose items name the keys.
constexpr int16_t kKeyNamesStringList = 9000;

// The framework's key number of a key code (its low 7 bits); 0 for keys that give no letter,
// digit or named key.
int32_t MacKeyCodeToKey(int32_t keyCode);
// The item of kKeyNamesStringList naming the key, or 0 for keys named by their character.
int32_t KeyNameIndex(int32_t key);
