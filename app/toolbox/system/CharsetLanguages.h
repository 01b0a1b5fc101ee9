// Which character-set class and which Windows character set a language uses, and the direct
// conversion between the Mac and the ANSI byte sets.
#pragma once

#include <cstdint>

// A character-set class: the number, 0 to 16, of one set of conversion tables; -1 none.
using CharsetClass = int32_t;

// The class of a Windows language id, or -1.
CharsetClass CharsetClassForLanguage(int32_t languageId);
// The Windows GDI character-set number of a primary language id; 0 and below stand for the
// default manager's language.
int32_t WindowsCharsetForLanguage(int32_t primaryLanguage);

// Convert srcLength bytes at src into dst, never past dstEnd; true when the whole source was
// consumed.
bool ConvertAnsiTextToMac(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                          int32_t srcLength);
bool ConvertMacTextToAnsi(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                          int32_t srcLength);
