// Copies, fills, tests and combinations of byte and 16-bit word blocks. Counts are in elements;
// a count of 0 or less does nothing. Copies go element by element in the stated direction and
// do not check overlap unless said.
#pragma once

#include <cstdint>

void CopyBytes(const void* source, void* destination, int32_t count);
// Answers the end of the source.
const void* CopyBytesForward(const void* source, void* destination, int32_t count);
// From the last byte to the first: safe when the destination lies above an overlapping source.
void CopyBytesBackward(const void* source, void* destination, int32_t count);
void CopyBytesFromEnd(const void* source, void* destination, int32_t count);
// Overlap-safe.
void MoveBytes(const void* source, void* destination, int32_t count);
void CopyWords(const void* source, void* destination, int32_t count);

void ZeroBytes(void* pointer, int32_t count);
void ZeroBytesAligned(void* pointer, int32_t count);
void FillBytesFF(void* pointer, int32_t count);
void OrBytes(void* destination, const void* source, int32_t count);

void ZeroWords(void* pointer, int32_t count);
void FillWordsMinusOne(void* pointer, int32_t count);
void InvertWords(void* pointer, int32_t count);
void AndWords(void* destination, const void* source, int32_t count);
void OrWords(void* destination, const void* source, int32_t count);
void AndNotWords(void* destination, const void* source, int32_t count);

// True when the bytes (or 32-bit words) are all zero; a count of 0 or less is true.
bool IsZeroBytes(const void* pointer, int16_t count);
bool IsZeroLongs(const void* pointer, int32_t count);
// Index of the first occurrence of the byte among positions start to end − 1, or −1.
int32_t FindByteFrom(uint8_t byte, const void* data, int32_t start, int32_t end);
