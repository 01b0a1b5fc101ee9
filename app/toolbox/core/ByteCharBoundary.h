// Where byte text may be cut without splitting a two-byte character.
#pragma once

#include <cstdint>

class IRefCountable;

// The character rule of byte text that an international manager gives.
class IByteCharRule {
public:
    // Whether the byte, as the first of a character, starts a two-byte character.
    virtual bool StartsTwoByteChar(uint8_t byte) const = 0;

protected:
    ~IByteCharRule() = default;
};

// The rule of the default manager; the language services supply it where they are linked in,
// without them there is no two-byte text.
const IByteCharRule* DefaultByteCharRule() __attribute__((weak));

// The largest count, at most limit and at most count, such that the first bytes of text up
// to it end on a character boundary. intlMgr is the string's international manager (null for
// the default one); text starts on a boundary. Answers 0 for a null text or a count or limit
// below 1.
int32_t ClipByteTextToCharBoundary(const IRefCountable* intlMgr, const uint8_t* text, int32_t count,
                                   int32_t limit);
