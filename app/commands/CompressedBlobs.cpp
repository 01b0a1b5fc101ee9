/*
 * Compresses a BLOB in place, expands it again and reports its state, for three language commands.
 * A compressed BLOB is a header with magic, method tag and expanded size, followed by chunks that
 * carry their own length, checksums and flag. Compression grows the handle to its worst case,
 * shifts the input behind the header and rewrites it chunk by chunk through two cursors that
 * advance in the same block. Expansion checks the header and the chunk lengths first, then expands
 * into a second block and copies the result back after the last chunk has passed.
 */
#include "commands/CompressedBlobs.h"

#include <kzmac/MacMemory.h>

#include <bit>
#include <cstring>

#include "commands/BlobParameters.h"
#include "commands/CommandCall.h"
#include "commands/Lzrw3a.h"
#include "commands/LzssHuffman.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/QueryVariables.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "storage/StorageServices.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The largest block the memory manager hands out: sizes are 32-bit.
constexpr int64_t kLargestBlock = INT32_MAX;

// These four adapters give both coders one signature, so that the chunk code can take either as a
// function pointer.
int32_t CompressWithLzss(std::span<const uint8_t> in, std::span<uint8_t> out) {
    return LzssCompress(in, out);
}
int32_t CompressWithLzrw3a(std::span<const uint8_t> in, std::span<uint8_t> out) {
    return CompressLZRW3A(in, out);
}
// The expanders produce exactly the destination's bytes or fail.
int32_t ExpandWithLzss(std::span<const uint8_t> in, std::span<uint8_t> out) {
    // The destination's length is passed as the expected size, which ties the result to the chunk
    // length the plan gives.
    return LzssExpand(in, out, static_cast<int32_t>(out.size()));
}
int32_t ExpandWithLzrw3a(std::span<const uint8_t> in, std::span<uint8_t> out) {
    return ExpandLZRW3A(in, out);
}

// The offsets and the big-endian order must match ReadCompressedChunkHeader, since the BLOB's
// bytes are the same on every processor.
void WriteChunkHeader(uint8_t* at, const CompressedChunkHeader& h) {
    Store32BE(at, h.storedLength);
    Store32BE(at + 4, h.checksum);
    Store32BE(at + 8, h.storedChecksum);
    Store32BE(at + 12, h.compressed);
}

// MemError can read noErr although a block or size was not obtained; falling back to memFullErr
// keeps a failure from being returned as 0.
OSErr MemoryErrorOr108() {
    const OSErr e = MemError();
    return e != noErr ? e : OSErr{memFullErr};
}

// What a header promises of the whole: the chunk count and the expanded size.
struct ChunkPlan {
    int64_t full = 0;
    int32_t rest = 0;
    // A size of two full chunks and 5 bytes gives full 2, rest 5 and three chunks, the last 5
    // long. An exact multiple has no empty chunk at its end, and size 0 has no chunks.
    int64_t Chunks() const { return full + (rest != 0 ? 1 : 0); }
    int32_t LengthOf(int64_t k) const { return k < full ? kBlobChunkBytes : rest; }
};
ChunkPlan PlanOf(int64_t size) {
    return ChunkPlan{size / kBlobChunkBytes, static_cast<int32_t>(size % kBlobChunkBytes)};
}

// Every chunk header of the compressed bytes fits them and its chunk: 0 or kBlobChunkDamaged.
int32_t CheckChunkHeaders(const uint8_t* bytes, size_t size, const ChunkPlan& plan) {
    // The lengths come from the BLOB itself, so each is tested against the bytes left before the
    // position moves past it. ExpandChunks later walks the same path without testing again.
    size_t at = kCompressedBlobHeaderBytes;
    for (int64_t k = 0; k < plan.Chunks(); ++k) {
        if (!FieldFits(size, at, kCompressedChunkHeaderBytes)) return kBlobChunkDamaged;
        const CompressedChunkHeader h = ReadCompressedChunkHeader(bytes + at);
        at += kCompressedChunkHeaderBytes;
        const auto m = static_cast<uint32_t>(plan.LengthOf(k));
        if (!FieldFits(size, at, h.storedLength)) return kBlobChunkDamaged;
        // An unchanged chunk must hold exactly m bytes, a compressed one at most m less its
        // header. The subtraction is unsigned: for m of 10 it wraps to a huge limit, which is why
        // the test for m below the header size must stay beside it.
        if (h.compressed == 0 ? h.storedLength != m
                              : h.storedLength > m - kCompressedChunkHeaderBytes ||
                                    m < static_cast<uint32_t>(kCompressedChunkHeaderBytes))
            return kBlobChunkDamaged;
        at += h.storedLength;
    }
    return 0;
}

// The expansion's checks and its new block, in the order that keeps the BLOB unchanged.
struct Expansion {
    // CheckHeader must return 0 before ExpandChunks runs: it fills in the method and the plan, and
    // it establishes that the chunks lie inside the BLOB.
    Handle blob = nullptr;
    size_t size = 0;
    BlobExpander method = nullptr;
    int32_t expanded = 0;
    ChunkPlan plan;

    int32_t CheckHeader() {
        size = static_cast<size_t>(GetHandleSize(blob));
        // The size test precedes the header read, which would otherwise run past the end of a
        // short BLOB.
        if (size < static_cast<size_t>(kLeastCompressedBlob)) return kBlobNotCompressed;
        const CompressedBlobHeader h = ReadCompressedBlobHeader(reinterpret_cast<uint8_t*>(*blob));
        if (h.magic != kCompressedBlobMagic) return kBlobNotCompressed;
        const int32_t m = BlobMethodOfTag(h.tag);
        if (m == 0) return kBlobUnknownMethod;
        method = m == kBlobMethodLzss ? ExpandWithLzss : ExpandWithLzrw3a;
        // The most the compressed form of the expanded size can take; a BLOB longer than that,
        // or a negative size, is no compressed BLOB.
        expanded = h.expandedSize;
        plan = PlanOf(expanded);
        const int64_t most =
            int64_t{expanded} + kCompressedChunkHeaderBytes * plan.full + kLeastCompressedBlob;
        if (expanded < 0 || static_cast<int64_t>(size) > most) return kBlobNotCompressed;
        return CheckChunkHeaders(reinterpret_cast<uint8_t*>(*blob), size, plan);
    }
    // Expands every chunk into `out`: 0 or the first chunk's error.
    int32_t ExpandChunks(uint8_t* out) const {
        // The handle is dereferenced here rather than kept from CheckHeader, because the
        // allocation in between may move the block.
        const uint8_t* in = reinterpret_cast<const uint8_t*>(*blob) + kCompressedBlobHeaderBytes;
        for (int64_t k = 0; k < plan.Chunks(); ++k) {
            const int32_t m = plan.LengthOf(k);
            const int32_t r = ExpandBlobChunk(method, in, std::span(out, static_cast<size_t>(m)));
            if (r != 0) return r;
            in += kCompressedChunkHeaderBytes + LoadU32BE(in);
            out += m;
        }
        return 0;
    }
};

} // namespace

CompressedBlobHeader ReadCompressedBlobHeader(const uint8_t* bytes) {
    // The expanded size is read as signed, so a stored value with its top bit set arrives negative
    // and CheckHeader can refuse it.
    return {LoadU32BE(bytes), LoadU32BE(bytes + 4), LoadS32BE(bytes + 8)};
}

CompressedChunkHeader ReadCompressedChunkHeader(const uint8_t* bytes) {
    return {LoadU32BE(bytes), LoadU32BE(bytes + 4), LoadU32BE(bytes + 8), LoadU32BE(bytes + 12)};
}

// Mixes in big-endian words, then the last one to three bytes singly. With seed 0, the bytes 0 0 0
// 1 3 give 1 rotated to 2, then 2 xor 3 = 1, rotated to 2. The sums are stored in BLOBs, so
// changing this makes existing ones fail to expand.
uint32_t BlobChecksum(uint32_t seed, const uint8_t* bytes, size_t count) {
    uint32_t h = seed;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        h = std::rotl(h ^ LoadU32BE(bytes + i), 1);
    for (; i < count; ++i)
        h = std::rotl(h ^ bytes[i], 1);
    return h;
}

int32_t BlobMethodOfTag(uint32_t tag) {
    if (tag == kBlobTagLzss) return kBlobMethodLzss;
    if (tag == kBlobTagLzrw3a) return kBlobMethodLzrw3a;
    return 0;
}

// Keeps destination at or below source, so output never overwrites unread input. The work area
// receives the compressed form first, because the chunk's own bytes are still needed if that form
// is rejected.
void CompressBlobChunk(BlobCompressor method, uint8_t* blob, ChunkCursors& c,
                       std::span<uint8_t> workArea, int32_t length) {
    const auto m = static_cast<size_t>(length);
    const uint32_t sum = BlobChecksum(0, blob + c.source, m);
    const int32_t q = method(std::span<const uint8_t>(blob + c.source, m), workArea);
    // The compressed form is kept if it and its header take no more room than the plain chunk: for
    // 1000 bytes, a result of 984 is kept and 985 is not. A negative result means the coder
    // failed, and is tested before the cast.
    if (q < 0 || static_cast<size_t>(q) + kCompressedChunkHeaderBytes > m) {
        // Stored unchanged: its header needs 16 bytes that unread input may still hold.
        if (c.destination + kCompressedChunkHeaderBytes >= c.source) {
            // All unread input moves up, not just this chunk. With both cursors at 100 and a chunk
            // of 50, the input moves to 116 and both cursors end at 166.
            std::memmove(blob + c.destination + kCompressedChunkHeaderBytes, blob + c.source,
                         c.remaining);
            c.source = c.destination + kCompressedChunkHeaderBytes + m;
            WriteChunkHeader(blob + c.destination, {static_cast<uint32_t>(m), sum, 0, 0});
            c.destination = c.source;
        } else {
            // The gap before source is wider than the header here, so moving this chunk alone
            // cannot reach the unread input after it.
            std::memmove(blob + c.destination + kCompressedChunkHeaderBytes, blob + c.source, m);
            WriteChunkHeader(blob + c.destination, {static_cast<uint32_t>(m), sum, 0, 0});
            c.destination += kCompressedChunkHeaderBytes + m;
            c.source += m;
        }
    } else {
        const auto stored = static_cast<size_t>(q);
        std::memcpy(blob + c.destination + kCompressedChunkHeaderBytes, workArea.data(), stored);
        WriteChunkHeader(blob + c.destination, {static_cast<uint32_t>(stored), sum,
                                                BlobChecksum(0, workArea.data(), stored), 1});
        c.destination += kCompressedChunkHeaderBytes + stored;
        c.source += m;
    }
    c.remaining -= m;
}

// The caller must have checked that the stored length lies within the BLOB, as the checksum reads
// that many bytes at once.
int32_t ExpandBlobChunk(BlobExpander method, const uint8_t* chunk, std::span<uint8_t> destination) {
    const CompressedChunkHeader h = ReadCompressedChunkHeader(chunk);
    const uint8_t* stored = chunk + kCompressedChunkHeaderBytes;
    const uint32_t sum = BlobChecksum(0, stored, h.storedLength);
    // Checked before the expander runs. An unchanged chunk has 0 as its second checksum, so its
    // stored bytes are compared with the first.
    if (sum != (h.compressed != 0 ? h.storedChecksum : h.checksum)) return kBlobChunkChecksum;
    if (h.compressed == 0) {
        if (h.storedLength != destination.size()) return kBlobChunkDamaged;
        std::memcpy(destination.data(), stored, destination.size());
        return 0;
    }
    const int32_t produced = method(std::span(stored, h.storedLength), destination);
    // The stored bytes matched their sum, yet the result must still fill the destination and match
    // the checksum of the original bytes.
    if (produced < 0 || static_cast<size_t>(produced) != destination.size() ||
        BlobChecksum(0, destination.data(), destination.size()) != h.checksum)
        return kBlobChunkDamaged;
    return 0;
}

// Answers the compressed size, 0 for a null handle, or an error code. Everything that can fail
// comes before the first byte is moved, so an error leaves the contents as they were.
int32_t CompressBlobHandle(int32_t method, Handle blob) {
    if (!blob) return 0;
    const Size size = GetHandleSize(blob);
    if (size < kLeastCompressibleBlob) return kBlobTooSmall;
    if (LoadU32BE(*blob) == kCompressedBlobMagic) return kBlobAlreadyCompressed;
    const ChunkPlan plan = PlanOf(size);
    // The worst case is every chunk stored unchanged: one header for each full chunk, one more for
    // a rest, and the BLOB's header. The sum is 64-bit so that it can be compared with the limit
    // without overflowing.
    const int64_t room = int64_t{size} + kCompressedChunkHeaderBytes * plan.full +
                         kCompressedBlobHeaderBytes + kCompressedChunkHeaderBytes;
    if (size > kLargestBlock || room > kLargestBlock) return memFullErr;
    Ptr work = NewPtr(kCompressionWorkArea);
    if (!work) return MemoryErrorOr108();
    SetHandleSize(blob, static_cast<Size>(room));
    if (MemError() != noErr || GetHandleSize(blob) != room) {
        const OSErr e = MemoryErrorOr108();
        // A resize that took effect despite the reported error is undone, so the caller gets the
        // BLOB back at its old length.
        if (GetHandleSize(blob) != size) SetHandleSize(blob, size);
        DisposePtr(work);
        return e;
    }
    const SignedByte state = HGetState(blob);
    // The raw pointer is used through the whole loop, so the block must not move. The caller's
    // lock state is put back before the final resize.
    HLock(blob);
    auto* bytes = reinterpret_cast<uint8_t*>(*blob);
    std::memmove(bytes + kCompressedBlobHeaderBytes, bytes, static_cast<size_t>(size));
    Store32BE(bytes, kCompressedBlobMagic);
    Store32BE(bytes + 4, method == kBlobMethodLzrw3a ? kBlobTagLzrw3a : kBlobTagLzss);
    Store32BE(bytes + 8, static_cast<uint32_t>(size));
    const BlobCompressor compressor =
        method == kBlobMethodLzrw3a ? CompressWithLzrw3a : CompressWithLzss;
    // Both cursors start right behind the header, where the input now begins, so there is no gap
    // until a chunk shrinks.
    ChunkCursors cursors{kCompressedBlobHeaderBytes, kCompressedBlobHeaderBytes,
                         static_cast<size_t>(size)};
    const std::span<uint8_t> area(reinterpret_cast<uint8_t*>(work), kCompressionWorkArea);
    for (int64_t k = 0; k < plan.Chunks(); ++k)
        CompressBlobChunk(compressor, bytes, cursors, area, plan.LengthOf(k));
    HSetState(blob, state);
    SetHandleSize(blob, static_cast<Size>(cursors.destination));
    DisposePtr(work);
    return static_cast<int32_t>(cursors.destination);
}

int32_t ExpandBlobHandle(Handle blob) {
    if (!blob) return kBlobNotCompressed;
    Expansion e;
    e.blob = blob;
    if (const int32_t r = e.CheckHeader(); r != 0) return r;
    Handle out = NewHandle(e.expanded);
    if (!out) return MemoryErrorOr108();
    HLock(out);
    const int32_t r = e.ExpandChunks(reinterpret_cast<uint8_t*>(*out));
    HUnlock(out);
    if (r != 0) {
        DisposeHandle(out);
        return r;
    }
    // The BLOB is touched only now, after every chunk has expanded; a damaged chunk has already
    // returned with it unchanged.
    SetHandleSize(blob, e.expanded);
    if (MemError() != noErr || GetHandleSize(blob) != e.expanded) {
        const OSErr err = MemoryErrorOr108();
        DisposeHandle(out);
        return err;
    }
    std::memcpy(*blob, *out, static_cast<size_t>(e.expanded));
    DisposeHandle(out);
    return e.expanded;
}

// ---- the commands ------------------------------------------------------------------------

namespace {

using K = ValueKind;

void StoreOK(int16_t ok) {
    StoreLongKeepingKind(kVariableScopeProcess, kOKVariableName, ok);
}

// The method of a BLOB that is compressed by its header: 1 or 2; 0 for none.
int32_t CompressedMethodOf(Handle blob, size_t least) {
    // The size test guards the header read, so callers must pass a least size that covers the
    // header.
    if (!blob || static_cast<size_t>(GetHandleSize(blob)) < least) return 0;
    const CompressedBlobHeader h = ReadCompressedBlobHeader(reinterpret_cast<uint8_t*>(*blob));
    return h.magic == kCompressedBlobMagic ? BlobMethodOfTag(h.tag) : 0;
}

} // namespace

void CompressBlobCommand(CommandCall* call) {
    const CommandParameters p = ParametersOf(call);
    ValueCell cell{};
    Handle blob = GetParamPictureOrBlob(p, 1, K::kBlob, &cell);
    int16_t ok = 0;
    // A null BLOB also gets 0 here; CompressBlobHandle then answers 0 and OK stays 0. A BLOB with
    // the magic but an unknown tag passes too and is refused there.
    if (CompressedMethodOf(blob, kLeastCompressedBlob + 1) == 0) {
        int32_t method = NumberParameter(call, 2, kBlobMethodLzss);
        // A method number outside the two known ones selects LZSS instead of failing.
        if (method < kBlobMethodLzss || method > kBlobMethodLzrw3a) method = kBlobMethodLzss;
        if (CompressBlobHandle(method, blob) > 0) {
            SetParamHandle(p, 1, blob, K::kBlob, &cell);
            ok = 1;
        }
    }
    StoreOK(ok);
}

void ExpandBlobCommand(CommandCall* call) {
    const CommandParameters p = ParametersOf(call);
    ValueCell cell{};
    Handle blob = GetParamPictureOrBlob(p, 1, K::kBlob, &cell);
    int16_t ok = 0;
    if (blob) {
        const int32_t r = ExpandBlobHandle(blob);
        // An expanded size of 0 is not counted as success: OK stays 0 and the parameter is not
        // stored. Results outside the range tested below set OK to 0 without an alert.
        if (r > 0) {
            SetParamHandle(p, 1, blob, K::kBlob, &cell);
            ok = 1;
        } else if (r >= kBlobChunkDamaged && r <= kBlobNotCompressed) {
            LanguageAlerts().ErrorAlertOS(kBlobExpandAlertItem, kBlobExpandAlertCode);
        }
    }
    StoreOK(ok);
}

void BlobCompressionInfoCommand(CommandCall* call) {
    const CommandParameters p = ParametersOf(call);
    ValueCell cell{};
    Handle blob = GetParamPictureOrBlob(p, 1, K::kBlob, &cell);
    const int32_t size = blob ? static_cast<int32_t>(GetHandleSize(blob)) : 0;
    // Method, expanded size and current size, for parameters 2 to 4. A BLOB that is not compressed
    // reports 0 and its own size twice; a null one reports three zeros.
    int32_t numbers[3] = {0, size, size};
    if (size > kLeastCompressedBlob && LoadU32BE(*blob) == kCompressedBlobMagic) {
        const CompressedBlobHeader h = ReadCompressedBlobHeader(reinterpret_cast<uint8_t*>(*blob));
        numbers[0] = BlobMethodOfTag(h.tag);
        numbers[1] = h.expandedSize;
    }
    for (int16_t n = 2; n <= 4; ++n) {
        // An omitted parameter is skipped and the later ones are still filled, but one that yields
        // no variable ends the command.
        if (n > call->parameterCount || !call->parameters[n - 1]) continue;
        if (!GetParamVariable(p, n)) return;
        SetParamLong(p, n, numbers[n - 2]);
    }
}
