// The cost of the direct-bits scan over a 4 MB picture: a version 2 picture of 32 unpacked
// 16-bit direct bits rectangles of 128 KB each, with comments and text between them, walked
// for both direct pixel opcodes. Each run starts from the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "DrawingBenchSupport.h"
#include "drawing/PictureScan.h"

namespace {

// Appends the low 16 bits with the high byte first, the order pictures use; 0x8200 becomes 82 then
// 00.
void Word(std::vector<uint8_t>& b, int w) {
    b.push_back(static_cast<uint8_t>(w >> 8));
    b.push_back(static_cast<uint8_t>(w));
}

std::vector<uint8_t> FourMegabytePicture() {
    // 512 bytes hold 256 pixels of 16 bits, and 512 × 256 rows make 131,072 bytes a block.
    constexpr int kRowBytes = 512;
    constexpr int kRows = 256;
    std::vector<uint8_t> b;
    for (int w : {0, 0, 0, kRows, kRowBytes / 2, 0x0011, 0x02FF, 0x0C00, 0xFFFE, 0})
        Word(b, w);
    // These 20 bytes complete the 24 of data that follow the header opcode 0x0C00, two words of
    // which are written above.
    b.insert(b.end(), 20, 0);
    for (int w : {0x0001, 10, 0, 0, kRows, kRowBytes / 2})
        Word(b, w);
    for (int block = 0; block < 32; ++block) {
        for (int w : {0x00A1, 100, 6, 1, 2, 3, 0x0028, 0, 0})
            Word(b, w);
        // The count byte and three letters make four bytes, an even number, so the next opcode
        // falls on a word boundary as version 2 requires.
        b.insert(b.end(), {3, 'a', 'b', 'c'});
        Word(b, 0x009A);
        // The high bit of the row bytes marks a pixel map, giving 0x8200 here; the pack type of 1
        // means unpacked pixels.
        for (int w : {0,
                      0xFF,
                      0x8000 | kRowBytes,
                      0,
                      0,
                      kRows,
                      kRowBytes / 2,
                      0,
                      1,
                      0,
                      0,
                      0x48,
                      0,
                      0x48,
                      0,
                      16,
                      16,
                      3,
                      16,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0})
            Word(b, w);
        // Source and destination rectangles are equal, so the picture asks for no scaling.
        for (int rect = 0; rect < 2; ++rect)
            for (int w : {0, 0, kRows, kRowBytes / 2})
                Word(b, w);
        Word(b, 0);
        b.insert(b.end(), static_cast<size_t>(kRowBytes) * kRows, 0x5A);
    }
    Word(b, 0x00FF);
    return b;
}

void BM_ScanPictureDirectBits4MB(benchmark::State& state) {
    StartDrawingBenchOnce();
    const std::vector<uint8_t> original = FourMegabytePicture();
    std::vector<uint8_t> picture;
    for (auto _ : state) {
        state.PauseTiming();
        // The scan gets a writable buffer, so the bytes are restored before each run with the
        // clock stopped.
        picture = original;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            ScanPictureDirectBits(picture.data(), static_cast<int32_t>(picture.size())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(original.size()));
}
BENCHMARK(BM_ScanPictureDirectBits4MB)->Unit(benchmark::kMicrosecond);

} // namespace
