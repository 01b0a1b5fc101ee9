// Which characters make up words.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <cstdint>

// Which characters make up words, for the word steps of text editing.

// Whether the character belongs to a word: a digit or a letter of the system's one-byte set
// (accented letters and ligatures included), or, with twoByte, the two-byte character that
// starts at the pointer (ideographs and kana run on as words). False for a null pointer.
bool IsWordCharacter(const uint8_t* character, bool twoByte);
