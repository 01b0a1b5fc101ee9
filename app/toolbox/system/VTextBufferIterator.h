// Steps through Mac or ANSI byte text one character at a time, two bytes for a two-byte
// character of a double-byte set.
#pragma once

#include <cstdint>

#include "toolbox/core/VObject.h"

class VIntlConverterData;
class VIntlMgr;

class VTextBufferIterator : public VObject {
public:
    VTextBufferIterator() = default;
    ~VTextBufferIterator() override;
    VTextBufferIterator(const VTextBufferIterator&) = delete;
    VTextBufferIterator& operator=(const VTextBufferIterator&) = delete;

    // intlMgr null: the default manager.
    void Init(const uint8_t* text, int32_t length, bool ansi, VIntlMgr* intlMgr);
    // Moves to the next character; false at the end.
    bool Next();
    // The index of the character that starts at the byte offset (the length gives the count
    // of characters); false for an offset outside the text or inside a two-byte character.
    bool ByteOffsetToCharIndex(int32_t byteOffset, int32_t* charIndex);

    virtual void ClassifyCurrent();

    const uint8_t* GetCurrent() const { return fCurrent; }
    bool IsTwoByteChar() const { return fWidth == kTwoByteWidth; }
    int32_t GetBytePosition() const { return fBytePosition; }
    int32_t GetCharIndex() const { return fCharIndex; }

private:
    static constexpr int16_t kTwoByteWidth = -1;

    bool NextSingleByte();
    bool NextDoubleByte();
    void Rewind();
    void End();

    bool (VTextBufferIterator::*fNext)() = &VTextBufferIterator::NextSingleByte;
    VIntlMgr* fIntlMgr = nullptr;
    VIntlConverterData* fConverterData = nullptr;
    const uint8_t* fCurrent = nullptr;
    int16_t fWidth = 0;
    int32_t fBytePosition = 0;
    int32_t fCharIndex = 0;
    int32_t fLength = 0;
    const uint8_t* fText = nullptr;
    int32_t fAnsi = 0;
};
