// The character reader of the Unicode parser: a shared text and the index of the next unread
// character. Markers (TextBuffer.h) in the text are passed over: the reader answers only text
// characters. Its sequences are those of the character sequence map (Tokenizer.h), whose Mac
// characters it answers in UTF-16.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/TextBuffer.h"
#include "language/Tokenizer.h"
#include "toolbox/core/VObject.h"

// The UTF-16 character of a Mac character of the sequence map and the symbol texts.
UniChar MacCharToUnicodeChar(uint8_t byte);

class CLex : public VObject {
public:
    CLex(const TextBuffer& source, const CharacterSequenceMap& map);
    ~CLex() override = default;

    // The next text character, the position advanced past it and the markers before it; false
    // at the end.
    bool NextChar(UniChar* ch);
    // The n-th text character after the position (0: the next one) without advancing; answers
    // its distance from the position plus one, 0 when the text ends first.
    int32_t PeekChar(UniChar* ch, int32_t n) const;
    // Advances over n characters (markers included), never past the end.
    void Skip(int32_t n);
    // NextChar, then the sequence the character begins, as the map gives it.
    bool NextMappedChar(UniChar* ch);
    // The character that the sequence starting with ch (just read) stands for; the sequence's
    // further characters are passed over. ch itself when no entry matches.
    UniChar MapSequence(UniChar ch);

    int32_t Position() const { return fPosition; }
    int32_t Length() const { return fSource.Length(); }
    const TextBuffer& Source() const { return fSource; }

private:
    TextBuffer fSource;
    int32_t fPosition = 0;
    CharacterSequenceMap fMap;
};
