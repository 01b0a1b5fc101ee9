// The compressed form of a BLOB, its drivers and the compression commands (534 to 536).
//
// A compressed BLOB is an ordinary BLOB (stored in records, documents, other BLOBs), so its
// layout is a stored format. Every integer is 32-bit big-endian, whatever the host.
//   offset 0   4  magic "Tolm"
//   offset 4   4  method tag: "LZSS" (method 1, commands/LzssHuffman.h) or "LZ3a" (method 2,
//                 commands/Lzrw3a.h)
//   offset 8   4  expanded size s: the bytes before compression (signed; at least 255 written)
//   offset 12  .. the chunks, in order, nothing between them
// The uncompressed bytes are cut into floor(s / 32000) chunks of 32000 bytes and, when
// s mod 32000 is not 0, a last chunk of the rest; a chunk's uncompressed length m follows from
// s and its place. A chunk is a 16-byte header and its L stored bytes:
//   +0   4  stored length L
//   +4   4  checksum of the chunk's m uncompressed bytes
//   +8   4  checksum of the L stored bytes when compressed; 0 when stored
//   +12  4  1: the stored bytes are the method's output for the chunk; 0: they are its bytes
//   +16  L  stored bytes
// Rules: a stored chunk has L = m; a compressed one L + 16 <= m, so the whole is at most
// s + 12 + 16 x (chunks) bytes; each compressed chunk is a complete output of the method for
// that chunk alone. A BLOB is taken for compressed by its size and its first four bytes.
//
// Checksum: h from the seed; each whole big-endian word w makes h = rotl(h ^ w, 1), then each
// of the 0 to 3 last bytes b makes h = rotl(h ^ b, 1).
//
// Compression works in place, one chunk-sized work area beside the BLOB; expansion checks the
// header and every chunk header before anything moves, expands into a new block and only then
// puts the result into the BLOB, so that a failure leaves the BLOB as it was.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <span>

struct CommandCall;

constexpr uint32_t kCompressedBlobMagic = 0x546F6C6D; // "Tolm"
constexpr uint32_t kBlobTagLzss = 0x4C5A5353;         // "LZSS"
constexpr uint32_t kBlobTagLzrw3a = 0x4C5A3361;       // "LZ3a"
constexpr int32_t kBlobMethodLzss = 1;
constexpr int32_t kBlobMethodLzrw3a = 2;
constexpr int32_t kCompressedBlobHeaderBytes = 12;
constexpr int32_t kCompressedChunkHeaderBytes = 16;
constexpr int32_t kBlobChunkBytes = 32000;
// Fewer bytes are not worth compressing; fewer compressed bytes cannot be a compressed BLOB.
constexpr int32_t kLeastCompressibleBlob = 255;
constexpr int32_t kLeastCompressedBlob = 28;
// One chunk's compressed output; both methods stay well below it for a full chunk.
constexpr int32_t kCompressionWorkArea = 64000;

// Results of the drivers besides a size and the memory manager's errors.
constexpr int32_t kBlobNotCompressed = -1;
constexpr int32_t kBlobUnknownMethod = -2;
constexpr int32_t kBlobChunkChecksum = -3;
constexpr int32_t kBlobChunkDamaged = -4;
constexpr int32_t kBlobTooSmall = -5;
constexpr int32_t kBlobAlreadyCompressed = -6;
// What command 535 shows (STR# 91 item 116) for a BLOB it cannot expand.
constexpr int16_t kBlobExpandAlertItem = 116;
constexpr OSErr kBlobExpandAlertCode = -10600;

struct CompressedBlobHeader {
    uint32_t magic = 0;
    uint32_t tag = 0;
    int32_t expandedSize = 0;
};
struct CompressedChunkHeader {
    uint32_t storedLength = 0;
    uint32_t checksum = 0;
    uint32_t storedChecksum = 0;
    uint32_t compressed = 0;
};
CompressedBlobHeader ReadCompressedBlobHeader(const uint8_t* bytes);
CompressedChunkHeader ReadCompressedChunkHeader(const uint8_t* bytes);

uint32_t BlobChecksum(uint32_t seed, const uint8_t* bytes, size_t count);

// The method of a tag (0 for another tag).
int32_t BlobMethodOfTag(uint32_t tag);

// Compresses the BLOB in place with method 1 or 2: its new size; 0 without a handle,
// kBlobTooSmall, kBlobAlreadyCompressed or the memory manager's error, the BLOB unchanged.
int32_t CompressBlobHandle(int32_t method, Handle blob);
// Expands the BLOB in place: the expanded size; kBlobNotCompressed (also for a header whose
// sizes do not fit the BLOB), kBlobUnknownMethod, kBlobChunkChecksum, kBlobChunkDamaged (a chunk
// header that does not fit, or a chunk that does not expand to its bytes) or a memory error;
// on every failure the BLOB is as it was.
int32_t ExpandBlobHandle(Handle blob);

// One chunk of a compression: `source` and `destination` are offsets in `blob`, advanced past
// the chunk; `remaining` counts the unread bytes from the source on and drops by `length`.
using BlobCompressor = int32_t (*)(std::span<const uint8_t>, std::span<uint8_t>);
struct ChunkCursors {
    size_t source = 0;
    size_t destination = 0;
    size_t remaining = 0;
};
void CompressBlobChunk(BlobCompressor method, uint8_t* blob, ChunkCursors& cursors,
                       std::span<uint8_t> workArea, int32_t length);
// One chunk of an expansion: `chunk` holds its header and stored bytes (already checked to fit),
// `destination` its `length` uncompressed bytes. 0, kBlobChunkChecksum or kBlobChunkDamaged.
using BlobExpander = int32_t (*)(std::span<const uint8_t>, std::span<uint8_t>);
int32_t ExpandBlobChunk(BlobExpander method, const uint8_t* chunk, std::span<uint8_t> destination);

// Command 534: compresses the BLOB of parameter 1 (method in parameter 2, else 1).
void CompressBlobCommand(CommandCall* call);
// Command 535: expands the BLOB of parameter 1.
void ExpandBlobCommand(CommandCall* call);
// Command 536: the method, expanded size and current size of the BLOB into parameters 2 to 4.
void BlobCompressionInfoCommand(CommandCall* call);
