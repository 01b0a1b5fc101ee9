#include "storage/StorageServices.h"

namespace {

// The letters of the one-byte set above ASCII: the accented letters 0x80 to 0x9F, the sharp s,
// the Æ, Ø, æ and ø ligatures and letters, the capital accented vowels of 0xCB to 0xCF and 0xE5
// to 0xF4, ÿ, Ÿ, the fi and fl ligatures and the dotless i.
bool IsHighLetter(uint8_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xA7 || c == 0xAE || c == 0xAF || c == 0xBE ||
           c == 0xBF || (c >= 0xCB && c <= 0xCF) || c == 0xD8 || c == 0xD9 || c == 0xDE ||
           c == 0xDF || (c >= 0xE5 && c <= 0xEF) || (c >= 0xF1 && c <= 0xF5);
}

} // namespace

bool IsWordCharacter(const uint8_t* character, bool twoByte) {
    if (!character) return false;
    if (twoByte) return true;
    const uint8_t c = *character;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           IsHighLetter(c);
}
