// The texts of the grid's chunks and the untagged strings of its stream records. An empty string is
// its 0 length alone, which the string's own reader refuses; and a fixed-size member would refuse a
// longer string instead of cutting it.
#pragma once

#include <cstdint>

struct IffContext;
class VStream;
class VString;

// Reads one untagged string into member, cut to the member's capacity. A failed read leaves
// the member as it was and answers the error; nothing is read past the stream's block.
int32_t LoadStreamText(VStream* stream, VString* member);

// Reads one form-chunk text into member, cut to the member's capacity. A failed read leaves
// the member as it was and answers the chunk layer's error.
int32_t ReadChunkText(IffContext* reader, VString* member);
