/*
 * Turns drawing states, numbers, rectangles and length-byte strings into chunk bytes and back. The
 * write helpers build the big-endian bytes in a local buffer and pass them to IffWriteChunkBytes
 * in one call; the read helpers fetch a whole field before decoding it and hand back the chunk
 * layer's error code. Fields carry no tags, so a reader has to ask for them in the order and
 * widths in which they were written.
 */
#include "forms/definitions/FormChunks.h"

#include <kzmac/StoredFields.h>

// Fills bytes 0 to 30, so out needs room for 31; the reserved last byte of a 'DRAW' chunk is left
// to the caller.
void DrawState::Store(uint8_t* out) const {
    std::memcpy(out, fillPattern, 8);
    std::memcpy(out + 8, framePattern, 8);
    Store16BE(out + 16, uint16_t(penWidth));
    Store16BE(out + 18, uint16_t(penHeight));
    Store32BE(out + 20, uint32_t(FormColorValue(foreColor)));
    Store32BE(out + 24, uint32_t(FormColorValue(backColor)));
    out[28] = filled;
    out[29] = hasFrame;
    out[30] = fineLine;
}

int32_t WriteU8(IffContext* c, uint8_t v) {
    return IffWriteChunkBytes(c, &v, 1);
}

int32_t Write16(IffContext* c, int16_t v) {
    uint8_t b[2];
    Store16BE(b, uint16_t(v));
    return IffWriteChunkBytes(c, b, 2);
}

int32_t Write32(IffContext* c, int32_t v) {
    uint8_t b[4];
    Store32BE(b, uint32_t(v));
    return IffWriteChunkBytes(c, b, 4);
}

int32_t WriteRect(IffContext* c, const Rect& r) {
    uint8_t b[8];
    Store16BE(b, uint16_t(r.top));
    Store16BE(b + 2, uint16_t(r.left));
    Store16BE(b + 4, uint16_t(r.bottom));
    Store16BE(b + 6, uint16_t(r.right));
    return IffWriteChunkBytes(c, b, 8);
}

int32_t WritePString(IffContext* c, const uint8_t* s, int32_t limit) {
    // The buffer holds a length byte and 255 characters, so limit must lie in 0..255. With limit
    // 31, a 40-character string goes out as 32 bytes.
    uint8_t b[256];
    CopyPString(b, s, limit);
    return IffWriteChunkBytes(c, b, 1 + b[0]);
}

int32_t ReadU8(IffContext* c, uint8_t* v) {
    return IffReadChunkBytes(c, v, 1);
}

int32_t ReadWord(IffContext* c, int16_t* v) {
    uint8_t b[2];
    const int32_t err = IffReadChunkWords(c, b, 2);
    // On an error *v keeps its earlier value, so a default set by the caller survives.
    if (err == kIffOk) *v = LoadS16BE(b);
    return err;
}

int32_t ReadLong(IffContext* c, int32_t* v) {
    uint8_t b[4];
    const int32_t err = IffReadChunkLongs(c, b, 4);
    if (err == kIffOk) *v = LoadS32BE(b);
    return err;
}

int32_t ReadRect(IffContext* c, Rect* r) {
    uint8_t b[8];
    const int32_t err = IffReadChunkWords(c, b, 8);
    if (err != kIffOk) return err;
    r->top = LoadS16BE(b);
    r->left = LoadS16BE(b + 2);
    r->bottom = LoadS16BE(b + 4);
    r->right = LoadS16BE(b + 6);
    return kIffOk;
}

int16_t DecodeWord(const IffContext* c, const uint8_t* p) {
    // The bytes 01 02 give 258 in a big-endian stream and 513 in a swapped one.
    return c->swap ? LoadS16LE(p) : LoadS16BE(p);
}

int32_t DecodeLong(const IffContext* c, const uint8_t* p) {
    return c->swap ? LoadS32LE(p) : LoadS32BE(p);
}

int32_t ReadPString(IffContext* c, uint8_t* out, int32_t limit) {
    uint8_t length = 0;
    out[0] = 0;
    int32_t err = ReadU8(c, &length);
    if (err != kIffOk) return err;
    if (length > ChunkBytesLeft(c)) return kIffPastTheChunk;
    // With length 40 and limit 31, 31 characters are kept and 9 skipped, which leaves the stream
    // at the next field. The buffer out needs limit + 1 bytes.
    const int32_t kept = length < limit ? length : limit;
    err = IffReadChunkBytes(c, out + 1, kept);
    if (err != kIffOk) return err;
    // The length is stored after the characters have arrived; a failed read therefore leaves an
    // empty string.
    out[0] = uint8_t(kept);
    return SkipChunkBytes(c, length - kept);
}

int32_t SkipChunkBytes(IffContext* c, int32_t n) {
    return n <= 0 ? kIffOk : IffSkipBytes(c, n);
}

int16_t StoredLook(int32_t look) {
    return look < -3 || look > 7 ? int16_t(-1) : int16_t(look);
}
