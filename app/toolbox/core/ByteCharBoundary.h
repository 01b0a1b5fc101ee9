// Where byte text may be cut without splitting a two-byte character.
#pragma once

#include <cstdint>

class IRefCountable;

// The largest count, at most limit and at most count, such that the first bytes of text up
// to it end on a character boundary. intlMgr is the string's international manager (null for
// the default one); text starts on a boundary. Answers 0 for a null text or a count or limit
// below 1.
int32_t ClipByteTextToCharBoundary(const IRefCountable* intlMgr, const uint8_t* text, int32_t count,
                                   int32_t limit);
