// The token handles plug-ins exchange: a 32-byte header in the writer's byte order ('TOKN', the
// writer's version word, 'XTRN', 20 zero bytes) and one tokenized line (language/TokenFormat.h)
// after it. A block without the header is an older line, kept as it is.
//
// Everything here reads a handle a plug-in gave: only live handles of the memory manager count,
// and no size or count a block claims is read past what it holds.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"

constexpr int32_t kTokenHeaderSize = 32;
constexpr uint32_t kTokenHeaderMark = 0x544F4B4E; // 'TOKN'
constexpr uint32_t kTokenHeaderMarkSwapped = 0x4E4B4F54;
constexpr uint32_t kTokenHeaderTag = 0x5854524E; // 'XTRN'
// The version word this host writes, and the versions the readers know.
constexpr uint32_t kTokenWriterVersion = 0x0807;
constexpr uint32_t kTokenFirstHeaderVersion = 0x0650;
constexpr uint32_t kTokenOlderLayoutVersion = 0x0500;
// The resource whose presence marks a header-less line as one of the older layout.
constexpr ResType kOlderLayoutMarkType = 0x4B7A6335; // 'Kzc5'
constexpr int16_t kOlderLayoutMarkId = 128;

// The answers of the token services.
constexpr OSErr kTokenHandleNull = -109;
constexpr OSErr kTokenInconsistent = -50;

// A line read out of a token handle: a copy the caller owns (null on failure) and the version
// of its writer.
struct ReadTokens {
    Handle line = nullptr;
    uint32_t version = 0;
};
// 0, kTokenHandleNull for a null or forged handle, kTokenInconsistent for a header version
// below kTokenFirstHeaderVersion, or memFullErr.
OSErr ReadTokenHandle(PA_Handle tokens, ReadTokens* out);
// Makes the line read from a handle fit to run: a header-less line that the token verifier
// refuses, and every line of the older layout, is rebuilt token by token. 0 or the memory
// error; on failure the line is disposed and null.
OSErr PrepareTokenLine(ReadTokens& tokens);
// A new token handle holding this host's header and the line's bytes; null when memory runs
// out.
Handle WriteTokenHandle(Handle line);

// Walks the tokens (count bytes) and swaps the numbers in each that need it, between the line's
// byte order (big-endian when bigEndianNow) and the other; olderLayout measures the tokens by
// the older layout. False, with the bytes partly swapped, when a token's size is not positive,
// a token runs past the count, the walk does not end on it, or a kind is not accepted.
bool SwapTokenPayloads(uint8_t* tokens, int32_t count, bool bigEndianNow, bool olderLayout);
