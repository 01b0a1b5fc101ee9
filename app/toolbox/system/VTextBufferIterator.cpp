/*
 * Walks byte text character by character. Init picks the stepping method once from the kind of the
 * converter data, and Next calls it through a member pointer. Position, character index and width
 * move together, and a null current pointer marks the end.
 */
#include "toolbox/system/VTextBufferIterator.h"

#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlMgr.h"

VTextBufferIterator::~VTextBufferIterator() {
    if (fConverterData) fConverterData->Release();
}

// A null text or a negative length becomes an empty text. Converter data is kept, with a reference
// of its own, only for a double-byte set, so a non-null fConverterData also means double-byte
// stepping.
void VTextBufferIterator::Init(const uint8_t* text, int32_t length, bool ansi, VIntlMgr* intlMgr) {
    fIntlMgr = intlMgr ? intlMgr : gDefaultIntlMgr;
    if (!text || length < 0) length = 0;
    fText = text;
    fLength = length;
    fAnsi = ansi;
    if (fConverterData) fConverterData->Release();
    fConverterData = nullptr;
    VIntlConverterData* data = fIntlMgr ? fIntlMgr->GetConverterData() : nullptr;
    if (data && data->GetKind() == kTableKindDoubleByte) {
        data->Retain();
        fConverterData = data;
        fNext = &VTextBufferIterator::NextDoubleByte;
    } else {
        fNext = &VTextBufferIterator::NextSingleByte;
    }
    Rewind();
}

void VTextBufferIterator::Rewind() {
    fCurrent = fLength > 0 ? fText : nullptr;
    fBytePosition = 0;
    fCharIndex = 0;
    fWidth = 0;
    ClassifyCurrent();
}

void VTextBufferIterator::End() {
    fCurrent = nullptr;
    fBytePosition = -1;
    fCharIndex = -1;
    fWidth = 0;
}

// A lead byte that ends the text stands alone, as the converters read it.
void VTextBufferIterator::ClassifyCurrent() {
    // The bounds test comes first, so IsLeadByte is asked only where a second byte exists.
    fWidth = fCurrent && fCurrent + 1 < fText + fLength && fConverterData &&
                     fConverterData->IsLeadByte(fCurrent, fAnsi != 0)
                 ? kTwoByteWidth
                 : 0;
}

bool VTextBufferIterator::Next() {
    return (this->*fNext)();
}

bool VTextBufferIterator::NextSingleByte() {
    if (!fCurrent) return false;
    ++fBytePosition;
    if (fBytePosition < fLength) {
        ++fCharIndex;
        ++fCurrent;
    } else {
        End();
    }
    return fCurrent != nullptr;
}

// Relies on the width found for the current character, so each successful step has to classify the
// new one before it returns.
bool VTextBufferIterator::NextDoubleByte() {
    if (!fCurrent) return false;
    ++fBytePosition;
    if (fBytePosition >= fLength) {
        End();
        return false;
    }
    if (fWidth == kTwoByteWidth) {
        fCurrent += 2;
        ++fBytePosition;
        ++fCharIndex;
        if (fBytePosition >= fLength) {
            End();
            return false;
        }
    } else {
        ++fCharIndex;
        ++fCurrent;
    }
    ClassifyCurrent();
    return true;
}

// Restarts from the first character and leaves the iterator where the search stopped. For one
// single-byte character followed by a two-byte one, offsets 0, 1 and 3 give 0, 1 and 2, while
// offset 2 fails.
bool VTextBufferIterator::ByteOffsetToCharIndex(int32_t byteOffset, int32_t* charIndex) {
    if (!fConverterData) {
        if (charIndex) *charIndex = byteOffset;
        return true;
    }
    Rewind();
    if (charIndex) *charIndex = 0;
    if (byteOffset < 0 || byteOffset > fLength) return false;
    for (;;) {
        if (fBytePosition == byteOffset) {
            if (charIndex) *charIndex = fCharIndex;
            return true;
        }
        // The end of the text is no character start, so it is recognised from the last character's
        // end.
        const int32_t end = fBytePosition + (fWidth == kTwoByteWidth ? 2 : 1);
        if (end >= fLength && end == byteOffset) {
            if (charIndex) *charIndex = fCharIndex + 1;
            return true;
        }
        if (!Next()) return false;
    }
}
