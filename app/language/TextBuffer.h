// The shared UTF-16 text of the language's Unicode side: the parser of plug-in formulas and the
// converter of tokens to text keep their texts in it.
//
// A text is one pointer to its first 16-bit character; the 12 bytes before it are the block's
// header (TextBufferHeader):
//   0  reference count (int32): the texts sharing the block; a negative count marks a block
//      that is copied rather than shared (its owner may still change it in place)
//   4  length (int32): characters in use
//   8  capacity (int32): characters the block holds besides the terminating zero
// then the characters and a zero after the last one. A null pointer is the shared empty text
// (count -1, length 0, capacity 0), which nothing ever frees or changes.
//
// A new block for n characters gets a capacity by size class: 64 for 1 to 63, 128 for 64 to
// 127, 256 for 128 to 255, 512 for 256 to 511, and b - 1 for 512 and more, where b = n × 12 / 10
// (the block then holds b + 1 characters). Sizes are worked out in 64 bits: a size that a block
// of the memory manager cannot hold fails like an allocation, never wraps.
//
// Copy on write: sharing is added only by Share and Assign; every change in place first makes
// the block unshared (MakeUnique or Prepare). A block is freed when its last reference goes.
//
// Markers: a character v of 0 to 4 is a marker; it and the v + 1 characters after it are data,
// not text. The class markers of the Unicode parser and the token converter are the three
// characters 1, class + 1, 1. Plain-text readers skip them (SkipMarkers, StripMarkers).
//
// On a failed allocation: Allocate and the appends leave the text as it was; Prepare and what
// builds on it (the Assign… and From… operations) and MakeUnique leave the shared empty text.
// A size that no block can hold (negative, or past what 32 bits address) fails at once and
// leaves every text as it was.
// Reference counts are plain integers: texts belong to one cooperative process at a time.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct TextBufferHeader {
    int32_t count;
    int32_t length;
    int32_t capacity;
};
static_assert(sizeof(TextBufferHeader) == 12, "text buffer header size");

// The characters a new block for n characters holds besides the zero, and the characters it
// has room for in all; false for an n outside 1 to what a block can hold.
bool TextBufferCapacityFor(int64_t n, int32_t* capacity, int64_t* units);

class TextBuffer {
public:
    TextBuffer() = default;
    // Share and Assign: on a failure the new text is empty.
    TextBuffer(const TextBuffer& other) { Share(other); }
    TextBuffer& operator=(const TextBuffer& other) {
        Assign(other);
        return *this;
    }
    TextBuffer(TextBuffer&& other) noexcept : fChars(other.fChars) { other.fChars = nullptr; }
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    ~TextBuffer() { Release(); }

    // The header of the block, that of the shared empty text for null.
    TextBufferHeader Header() const;
    int32_t Length() const { return Header().length; }
    int32_t Capacity() const { return Header().capacity; }
    int32_t RefCount() const { return Header().count; }
    bool IsEmpty() const { return Length() == 0; }
    // The characters, zero-terminated; never null.
    const UniChar* Chars() const;
    // The character at index, 0 outside 0 to length - 1.
    UniChar At(int32_t index) const;
    // The block the text refers to (null for the shared empty text): equal for shared texts.
    const void* Block() const { return fChars; }

    // This text becomes a new reference to source's block (count + 1), or to a copy of its
    // characters when source's count is negative; false (this text empty) when the copy fails.
    bool Share(const TextBuffer& source);
    // A new block of length n, its characters the caller's to write; n 0 gives the shared empty
    // text; false, the text unchanged, when the block cannot be had or n is negative.
    bool Allocate(int32_t n);
    // Drops this text's reference; the text becomes the shared empty one.
    void Release();
    void Reset() { Release(); }
    // An unshareable block keeps its block at length 0; any other text is Reset.
    void Clear();
    // A shared block is replaced by a copy that only this text holds.
    bool MakeUnique();
    // Unshared with room for n: nothing changes; otherwise a new block of length n replaces
    // the reference (its characters not kept). A size no block can hold fails with the text
    // unchanged.
    bool Prepare(int32_t n);

    bool AssignUnits(int32_t n, const UniChar* chars);
    bool AssignZ(const UniChar* chars);
    bool AssignChar(UniChar ch);
    bool Assign(const TextBuffer& other);

    // False, the text unchanged, when the new length would not fit 32 bits or the block cannot
    // be had; n 0 does nothing, a negative n fails.
    bool AppendUnits(int32_t n, const UniChar* chars);
    bool AppendZ(const UniChar* chars);
    bool AppendChar(UniChar ch);
    bool Append(const TextBuffer& other);
    bool AppendAnsiCString(const char* bytes);

    // The first index at or after from holding ch (stopping at a zero), -1 when none or when
    // from is at or past the length.
    int32_t Find(UniChar ch, int32_t from) const;
    // Removes count characters at index (both clamped); answers the old length.
    int32_t Delete(int32_t index, int32_t count);
    // index and count clamped to the text; the whole text shares this one.
    TextBuffer Mid(int32_t index, int32_t count) const;
    TextBuffer Left(int32_t count) const;
    TextBuffer Right(int32_t count) const;

    // In the Mac character set (line and paragraph separators become carriage returns): a
    // length-byte string, or a zero-terminated one, of at most size - 1 bytes (size at most 256
    // for the length-byte string).
    void ToMacPString(uint8_t* buffer, int32_t size) const;
    void ToMacCString(char* buffer, int32_t size) const;
    // A new block of the memory manager holding the Mac bytes, no terminator; null when memory
    // ran out.
    Handle ToMacTextBlock() const;

    bool FromPString(const uint8_t* text, bool ansi);
    bool FromMacPString(const uint8_t* text) { return FromPString(text, false); }
    bool FromAnsiCString(const char* bytes);
    // Mode 0 Mac bytes, 1 ANSI bytes, 2 n raw 16-bit characters; any other mode gives the
    // empty text. A negative n fails with the text unchanged.
    bool FromBytes(const void* bytes, int32_t n, int32_t mode);

    // The first index at or after index that is neither a marker nor marker data.
    int32_t SkipMarkers(int32_t index) const;
    // A new text of the characters above 4, markers and their data left out.
    TextBuffer StripMarkers() const;

private:
    TextBufferHeader* HeaderOf() const;
    // Characters from a byte text (Mac or ANSI), after Prepare (room).
    bool ConvertBytes(const uint8_t* bytes, int32_t n, bool ansi, int64_t room);

    UniChar* fChars = nullptr;
};

// TextBuffer::Release, for owners that hold texts by reference.
void ReleaseTextBufferRef(TextBuffer& text);

// The characters a marker at index covers (the marker and its data), 0 when no marker is there.
int32_t TextBufferMarkerSpan(const UniChar* chars, int32_t length, int32_t index);
