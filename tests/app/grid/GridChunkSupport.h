// Grid chunks in a hand-made stream: one FORM group around the chunk, in the big-endian order
// or byte-reversed, and a reader that hands the first member chunk to a callback.
#pragma once

#include <cstdint>
#include <functional>

#include "Bytes.h"

struct IffContext;

namespace gridtest {

using kztest::Bytes;

// A FORM 'TEST' holding one chunk; reversed writes every header long byte-reversed.
Bytes FormAround(const char (&id)[5], const Bytes& body, bool reversed = false);
// The chunk's bytes written by write inside a FORM 'TEST' (header included, no pad).
Bytes WrittenChunk(const std::function<int32_t(IffContext*)>& write, int32_t* result = nullptr);
// Every member chunk that write puts inside a FORM 'TEST', headers and pads included.
Bytes WrittenMembers(const std::function<int32_t(IffContext*)>& write, int32_t* result = nullptr);
// Reads the stream's first member chunk through read; answers read's result, or the layer's
// error before it.
int32_t ReadFirstChunk(const Bytes& stream, const std::function<int32_t(IffContext*)>& read);

} // namespace gridtest
