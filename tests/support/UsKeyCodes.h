// The virtual key codes of the US keyboard layout, through which the text views translate the
// keys the tests type.
#pragma once

#include <cstdint>

namespace kztest {

// The key of the character (a capital letter: its letter's key, *shift set); 0xFF for a
// character of no key here.
inline uint32_t UsKeyCodeOf(char c, bool* shift) {
    static const char* const kLetters = "asdfhgzxcv?bqweryt";
    *shift = c >= 'A' && c <= 'Z';
    const char lower = *shift ? char(c - 'A' + 'a') : c;
    for (uint32_t code = 0; kLetters[code]; ++code)
        if (kLetters[code] == lower && lower != '?') return code;
    switch (lower) {
    case 'o':
        return 31;
    case 'u':
        return 32;
    case 'i':
        return 34;
    case 'p':
        return 35;
    case 'l':
        return 37;
    case 'j':
        return 38;
    case 'k':
        return 40;
    case 'n':
        return 45;
    case 'm':
        return 46;
    case '1':
        return 18;
    case '2':
        return 19;
    case '3':
        return 20;
    case '4':
        return 21;
    case '6':
        return 22;
    case '5':
        return 23;
    case '9':
        return 25;
    case '7':
        return 26;
    case '8':
        return 28;
    case '0':
        return 29;
    case '\r':
        return 36;
    case '\t':
        return 48;
    case ' ':
        return 49;
    case '\b':
        return 51;
    default:
        return 0xFF;
    }
}

// The same without the shift.
inline uint32_t UsKeyCodeOf(char c) {
    bool shift = false;
    return UsKeyCodeOf(c, &shift);
}

} // namespace kztest
