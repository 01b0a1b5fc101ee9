// The two BLOB compression methods beside zlib's level 1 on the same bytes, both ways, and the
// chunk checksum: a 32000-byte text chunk, 1 MB of sample customer records laid out field by
// field as they are stored (big-endian numbers, length-prefixed texts, their BLOB bytes), and
// 1 MB of random bytes. Each run reports MB/s of uncompressed bytes and the compressed size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "commands/CompressedBlobs.h"
#include "commands/Lzrw3a.h"
#include "commands/LzssHuffman.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the highest byte first whatever the host's byte order: 0x01020304 becomes 01 02 03 04.
void Put32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}
// A four-byte length and then the characters with no terminator, so "abc" takes 7 bytes.
void PutText(Bytes& out, const std::string& s) {
    Put32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

Bytes TextChunk() {
    const std::string line = "The customer asked for the invoice of March again; the amount of "
                             "1250.00 was paid on 2026-03-14 by transfer.\r";
    Bytes out;
    // The current size doubles as the read position, so the line repeats from its start whenever
    // it runs out, and the last repetition is cut at exactly 32000 bytes.
    while (out.size() < 32000)
        out.push_back(static_cast<uint8_t>(line[out.size() % line.size()]));
    return out;
}

Bytes SampleRecords() {
    Bytes out;
    // Appends whole records until 1,048,576 bytes are reached or passed; the resize below then
    // cuts the last record to the exact size.
    for (int32_t i = 1; out.size() < (1u << 20); ++i) {
        const SampleCustomer c = SampleCustomerRecord(i, false);
        Put32(out, static_cast<uint32_t>(c.id));
        PutText(out, c.name);
        PutText(out, c.city);
        PutText(out, c.notes);
        // Packs the date into one number, year in the upper half, then month and day: 2026-03-14
        // becomes 0x07EA030E.
        Put32(out, static_cast<uint32_t>(c.joinedYear << 16 | c.joinedMonth << 8 | c.joinedDay));
        uint64_t rating;
        // Takes the bit pattern of the real rather than its converted value; the upper word is
        // written first to keep it big-endian.
        std::memcpy(&rating, &c.rating, 8);
        Put32(out, static_cast<uint32_t>(rating >> 32));
        Put32(out, static_cast<uint32_t>(rating));
        Put32(out, static_cast<uint32_t>(c.since));
        Put32(out, static_cast<uint32_t>(c.file.size()));
        out.insert(out.end(), c.file.begin(), c.file.end());
    }
    out.resize(1u << 20);
    return out;
}

Bytes RandomBytes() {
    // The fixed seed gives the same bytes on each run, so compressed sizes can be compared between
    // runs.
    std::mt19937 gen(42);
    Bytes out(1u << 20);
    for (auto& b : out)
        b = static_cast<uint8_t>(gen());
    return out;
}

// The first call builds all three inputs, whichever is asked for. The benchmarks call this before
// their loops, so building is not timed, and the references stay valid until the program ends.
const Bytes& Input(int64_t which) {
    static const Bytes text = TextChunk();
    static const Bytes records = SampleRecords();
    static const Bytes random = RandomBytes();
    return which == 0 ? text : which == 1 ? records : random;
}

// Must follow the same numbering as Input, or the labels would name the wrong bytes.
const char* InputName(int64_t which) {
    return which == 0 ? "text chunk" : which == 1 ? "sample records" : "random";
}

// The methods work chunk by chunk, as the BLOB container drives them.
size_t Compress(int method, const Bytes& in, Bytes& out) {
    size_t written = 0;
    for (size_t at = 0; at < in.size(); at += kBlobChunkBytes) {
        const size_t m = std::min<size_t>(kBlobChunkBytes, in.size() - at);
        const std::span<const uint8_t> chunk(in.data() + at, m);
        // Each chunk gets a full work area starting where the last result ended, so the unused
        // tail is overwritten by the next chunk. The output must therefore reach a whole work area
        // past the last start.
        const std::span<uint8_t> area(out.data() + written, kCompressionWorkArea);
        const int32_t q = method == 1 ? LzssCompress(chunk, area) : CompressLZRW3A(chunk, area);
        // A result of zero or less adds nothing, and the next chunk then writes to the same place.
        written += q > 0 ? size_t(q) : 0;
    }
    return written;
}

// zlib at level 1 over the whole input (its own window and framing).
size_t Deflate(const Bytes& in, Bytes& out) {
    // zlib reads n as the room available and replaces it with the compressed length.
    uLongf n = static_cast<uLongf>(out.size());
    compress2(out.data(), &n, in.data(), static_cast<uLong>(in.size()), 1);
    return n;
}

// Counts uncompressed bytes in both directions, so compression and expansion rates compare
// directly. The first benchmark argument must be the Input number, as the label is looked up from
// it.
void Report(benchmark::State& state, const Bytes& in, size_t packed) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    state.SetLabel(std::string(InputName(state.range(0))) + ", " + std::to_string(packed) + " of " +
                   std::to_string(in.size()) + " bytes");
}

// Method 0 is zlib, 1 is LZSS and any other value LZRW3A. The output buffer is allocated once,
// ahead of the loop.
void BM_Compress(benchmark::State& state, int method) {
    const Bytes& in = Input(state.range(0));
    Bytes out(in.size() * 2 + kCompressionWorkArea * 2);
    size_t packed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(packed =
                                     method == 0 ? Deflate(in, out) : Compress(method, in, out));
    Report(state, in, packed);
}

// Packs the input once before the clock runs, so the loops time expansion alone.
void BM_Expand(benchmark::State& state, int method) {
    const Bytes& in = Input(state.range(0));
    Bytes packed(in.size() * 2 + kCompressionWorkArea * 2);
    Bytes back(in.size());
    if (method == 0) {
        const size_t n = Deflate(in, packed);
        for (auto _ : state) {
            // Set anew for each pass, because uncompress overwrites it with the length it
            // produced.
            uLongf m = static_cast<uLongf>(back.size());
            uncompress(back.data(), &m, packed.data(), static_cast<uLong>(n));
        }
        Report(state, in, n);
        return;
    }
    // Chunk by chunk again: each chunk's block length, then the expansions.
    std::vector<std::pair<size_t, size_t>> blocks;
    size_t written = 0;
    for (size_t at = 0; at < in.size(); at += kBlobChunkBytes) {
        const size_t m = std::min<size_t>(kBlobChunkBytes, in.size() - at);
        const std::span<const uint8_t> chunk(in.data() + at, m);
        const std::span<uint8_t> area(packed.data() + written, kCompressionWorkArea);
        const int32_t q = method == 1 ? LzssCompress(chunk, area) : CompressLZRW3A(chunk, area);
        // The packed blocks lie end to end with nothing between them, so their start and length
        // are kept for the expanders.
        blocks.push_back({written, size_t(q)});
        written += size_t(q);
    }
    for (auto _ : state) {
        size_t at = 0;
        for (const auto& [from, length] : blocks) {
            // Recomputes the chunk length exactly as when packing; the last chunk may be shorter.
            const size_t m = std::min<size_t>(kBlobChunkBytes, in.size() - at);
            const std::span<const uint8_t> block(packed.data() + from, length);
            const std::span<uint8_t> out(back.data() + at, m);
            // LZSS is also told how many bytes to expect, while LZRW3A gets only the spans.
            benchmark::DoNotOptimize(method == 1 ? LzssExpand(block, out, int32_t(m))
                                                 : ExpandLZRW3A(block, out));
            at += m;
        }
    }
    // Runs after the loop, so the comparison is not timed; it covers the two chunked methods, as
    // the zlib branch has returned by now.
    if (back != in) state.SkipWithError("expansion differs");
    Report(state, in, written);
}

void BM_BlobChecksum(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BlobChecksum(0, in.data(), in.size()));
    Report(state, in, in.size());
}

// The last argument of each capture is the method number. DenseRange includes both ends, so each
// line runs inputs 0, 1 and 2.
BENCHMARK_CAPTURE(BM_Compress, lzss, 1)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Compress, lzrw3a, 2)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Compress, zlib1, 0)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Expand, lzss, 1)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Expand, lzrw3a, 2)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Expand, zlib1, 0)->DenseRange(0, 2);
BENCHMARK(BM_BlobChecksum)->DenseRange(0, 2);

} // namespace
