/*
 * Converts between plain strings and the toolbox's strings one character at a time, leaving only
 * the Mac byte set to the string class itself.
 */
#include "ToolboxText.h"

namespace kztest {

VText Text(const std::u16string& units) {
    VText text;
    for (char16_t c : units)
        text.AppendUniChar(static_cast<UniChar>(c));
    return text;
}

VText Text(const std::string& ascii) {
    VText text;
    // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : ascii)
        text.AppendUniChar(static_cast<UniChar>(static_cast<unsigned char>(c)));
    return text;
}

std::string Ascii(const VString& s) {
    // Character positions count from 1.
    std::string out;
    for (int32_t i = 1; i <= s.GetLength(); ++i)
        out += static_cast<char>(s.GetUniChar(i));
    return out;
}

std::string Ascii(const VString* s) {
    return s ? Ascii(*s) : std::string();
}

std::string MacText(const VString& s) {
    char buffer[512];
    s.ToCString(buffer, sizeof buffer, kCharSetMac, nullptr);
    return buffer;
}

} // namespace kztest
