// Reading and appending the tokens of a tokenized line (layout in TokenFormat.h).
//
// A reader keeps a position counted from the first token (offset 16). At or past the end it
// answers the end-of-line token (kind 8) and the position stays; the end is the used count, or
// the block's end when the used count claims more than the block holds. A token of kind 10 or
// above 36 reads as kind 8 with the position advanced by 2. A token that would run past the end,
// or whose size cannot be known (an invalid constant type, a path length outside 0 to 5, a name
// longer than its kind holds), reads as kind 8 and the position stays: nothing outside the block
// or the 88-byte record is ever read. A compiled line (used count -1) reads as empty.
//
// Writers append exactly a token's stored size; a real constant's double becomes the extended
// real on the way in. A token that is invalid (kind 8, 10, 37 and above, an invalid constant
// type) is not appended, nor one that would take the used count past 32,767.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/TokenFormat.h"

// The used count as the line holds it (0 for a line without its header).
int16_t LineUsedCount(Handle line);
// The bytes a reader may read: the used count cut to the block (0 for a compiled line).
int32_t LineReadLimit(Handle line);

// The token at the position, answered as a pointer: into the line's block (the caller keeps the
// line locked while it holds the pointer), into the ring of real constants (a real, converted to
// a double; valid until 16 more reals have been read), or to the end-of-line token.
const uint8_t* PeekLineToken(Handle line, int32_t* position);
// The ring of real constants: the slot the last real went into (0 to 15), for tests.
constexpr int32_t kRealRingSlots = 16;
int32_t LastRealRingSlot();

// Copies the token at the position into the record (at most 88 bytes, a real converted to a
// double) and advances; past the end the record's kind becomes 8.
void CopyLineTokenHeader(Handle line, MethodToken* record, int32_t* position);
// The same over a line in the older layout; a field path keeps at most 5 levels.
void CopyLineToken(Handle line, MethodToken* record, int32_t* position);

// Resizes the block to used + size + 20 and appends; false, with the line unchanged, when the
// token is invalid, would pass 32,767 used bytes, or the block cannot grow (the memory error is
// left in the last-error word).
bool AppendTokenToLine(Handle line, const MethodToken& token);

// Growing appends, for writers that build a line token by token. Begin keeps the work word,
// sizes the block to 1024 bytes (kGrowingLowMemorySize when that cannot be had), puts the
// capacity in the work word and empties the line; it answers the kept word, which Finish puts
// back after cutting the block to used + 20. Append grows the block by 1024 bytes whenever the
// token would not fit with 20 bytes to spare; when it cannot, the capacity stays and false is
// answered with nothing appended.
constexpr int32_t kGrowingLineStep = 1024;
// Room for an empty line and one unresolved-name token of 81 characters, which a writer falls
// back to when a token cannot be appended.
constexpr int32_t kGrowingLowMemorySize = kLineOverhead + kTokenTextAt + EvenSize(82);
int16_t BeginGrowingLine(Handle line);
bool AppendTokenToLineGrowing(Handle line, const MethodToken& token);
void FinishGrowingLine(Handle line, int16_t keptWord);

// Makes a new line in *out from a line in the older layout: every token read with CopyLineToken
// and appended again, the header words at 4, 8, 10, 12, 14 and the byte at 6 copied. Answers 0,
// or the memory error with *out null.
OSErr ConvertOlderTokenLine(Handle older, Handle* out);
