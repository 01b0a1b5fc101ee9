// Plain functions over zero-terminated and length-byte strings. None writes past the size
// it is given or splits a two-byte character of the default manager's script.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Bytes before the terminator; 0 for a null pointer.
int32_t CStringLength(const char* bytes);
// Units before the 0 unit; 0 for a null pointer.
int32_t UniStringLength(const UniChar* units);
// The bytes and the terminator; nothing when either pointer is null.
void CopyCString(const char* source, char* destination);
// A length-byte string of at most size - 1 characters; nothing for a size below 1.
void CopyPStringToBuffer(const uint8_t* source, uint8_t* buffer, int32_t size);
// At most size - 1 characters and a terminator; nothing for a size below 1.
void CopyPStringToCBuffer(const uint8_t* source, char* buffer, int32_t size);
// A length-byte string of at most size - 1 characters, up to the terminator; a size below 2
// copies nothing. Answers the first source byte not copied.
const char* CopyCStringToPBuffer(const char* source, uint8_t* buffer, int32_t size);
