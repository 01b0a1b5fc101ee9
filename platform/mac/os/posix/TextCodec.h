// Byte encodings to and from UTF-16 through iconv. Internal to the stand-in layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kzplat::os {

enum class Codec { MacRoman, WindowsLatin1, IsoLatin1, Ascii, Utf8, Utf16BE, Utf16LE, ShiftJis };

// Whole-text conversions: false when a byte or unit has no mapping or the text is malformed.
bool DecodeToUtf16(Codec codec, const uint8_t* bytes, size_t count, std::vector<uint16_t>& out);
bool EncodeFromUtf16(Codec codec, const uint16_t* units, size_t count, std::vector<uint8_t>& out);

} // namespace kzplat::os
