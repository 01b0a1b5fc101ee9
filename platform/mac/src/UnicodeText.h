// Unicode services shared by the CF strings and the converters. Internal to the stand-in layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kzplat::unicode {

enum class Form { D, KD, C, KC };

// False when ICU refuses the text.
bool Normalize(Form form, const uint16_t* units, size_t count, std::vector<uint16_t>& out);
// -1, 0 or 1 in code-unit order after case folding.
int CompareFolded(const uint16_t* a, size_t aCount, const uint16_t* b, size_t bCount);
// Appends code point cp (at most 0x10FFFF) to out in UTF-8.
void AppendUtf8(uint32_t cp, std::string& out);

} // namespace kzplat::unicode
