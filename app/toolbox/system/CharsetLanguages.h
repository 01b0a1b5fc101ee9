// Which Windows character set a language uses, and the direct conversion between the Mac and the
// ANSI byte sets, both in the default manager's language where none is given.
#pragma once

#include <cstdint>

// The Windows GDI character-set number of a primary language id; 0 and below stand for the
// default manager's language.
int32_t WindowsCharsetForLanguage(int32_t primaryLanguage);

// Convert srcLength bytes at src into dst, never past dstEnd; true when the whole source was
// consumed.
bool ConvertAnsiTextToMac(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                          int32_t srcLength);
bool ConvertMacTextToAnsi(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                          int32_t srcLength);
