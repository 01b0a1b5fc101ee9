// The costs of the QuickDraw stand-in's pixels on a 1024 × 768 port: rectangle fills, thick
// lines, text runs in box and outline glyphs, 32-bit CopyBits, and the widths of the 256
// characters of a font that a painter's font buffer measures; the play of a 1024 × 768 picture
// of direct pixels.
#include <benchmark/benchmark.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

namespace {

constexpr int16_t kWidth = 1024;
constexpr int16_t kHeight = 768;

// A world as large as the screen, current, drawn once so that its pixels exist.
class ScreenWorld {
public:
    ScreenWorld() {
        kzplat::ResetForTest();
        const Rect bounds{0, 0, kHeight, kWidth};
        NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0);
        SetGWorld(fWorld, nullptr);
    }
    ~ScreenWorld() { DisposeGWorld(fWorld); }
    GWorldPtr World() const { return fWorld; }

private:
    GWorldPtr fWorld = nullptr;
};

void BM_FillWholePort(benchmark::State& state) {
    ScreenWorld screen;
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    const Rect all{0, 0, kHeight, kWidth};
    for (auto _ : state)
        FillRect(&all, &gray);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FillWholePort)->Unit(benchmark::kMillisecond);

void BM_PaintSmallRects(benchmark::State& state) {
    ScreenWorld screen;
    for (auto _ : state) {
        for (int16_t i = 0; i < 256; ++i) {
            const int16_t h = static_cast<int16_t>((i * 37) % (kWidth - 20));
            const int16_t v = static_cast<int16_t>((i * 53) % (kHeight - 20));
            const Rect r{v, h, static_cast<int16_t>(v + 16), static_cast<int16_t>(h + 16)};
            PaintRect(&r);
        }
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_PaintSmallRects)->Unit(benchmark::kMicrosecond);

void BM_ThickLines(benchmark::State& state) {
    ScreenWorld screen;
    const auto pen = static_cast<int16_t>(state.range(0));
    PenSize(pen, pen);
    for (auto _ : state) {
        for (int16_t i = 0; i < 64; ++i) {
            MoveTo(0, static_cast<int16_t>(i * 12));
            LineTo(kWidth - 1, static_cast<int16_t>(kHeight - 1 - i * 12));
        }
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_ThickLines)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void TextRuns(benchmark::State& state, bool boxes) {
    ScreenWorld screen;
    kzplat::SetBoxGlyphs(boxes);
    static const char kLine[] = "The quick brown fox jumps over the lazy dog 0123456789";
    constexpr int16_t kCount = sizeof kLine - 1;
    TextSize(12);
    for (auto _ : state) {
        for (int16_t v = 16; v < kHeight; v += 16) {
            MoveTo(4, v);
            DrawText(kLine, 0, kCount);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount * ((kHeight - 16) / 16 + 1));
}

void BM_TextRunsBoxGlyphs(benchmark::State& state) {
    TextRuns(state, true);
}
BENCHMARK(BM_TextRunsBoxGlyphs)->Unit(benchmark::kMillisecond);

void BM_TextRunsOutlineGlyphs(benchmark::State& state) {
    TextRuns(state, false);
}
BENCHMARK(BM_TextRunsOutlineGlyphs)->Unit(benchmark::kMillisecond);

// The widths a font buffer takes for one font: every character alone, then the whole set in
// one run, at the sizes the looks use.
void BM_FontBufferWidths(benchmark::State& state) {
    ScreenWorld screen;
    TextFont(1);
    TextSize(static_cast<int16_t>(state.range(0)));
    char all[256];
    for (int c = 0; c < 256; ++c)
        all[c] = static_cast<char>(c);
    int16_t widths[256];
    for (auto _ : state) {
        for (int c = 0; c < 256; ++c)
            widths[c] = CharWidth(static_cast<CharParameter>(c));
        benchmark::DoNotOptimize(widths);
        benchmark::DoNotOptimize(TextWidth(all, 0, 256));
    }
    state.SetItemsProcessed(state.iterations() * 257);
}
BENCHMARK(BM_FontBufferWidths)->Arg(9)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_CopyBits32(benchmark::State& state) {
    ScreenWorld screen;
    GWorldPtr source = nullptr;
    const Rect all{0, 0, kHeight, kWidth};
    NewGWorld(&source, 32, &all, nullptr, nullptr, 0);
    const auto mode = static_cast<int16_t>(state.range(0));
    const BitMap* from = GetPortBitMapForCopyBits(source);
    const BitMap* to = GetPortBitMapForCopyBits(screen.World());
    for (auto _ : state)
        CopyBits(from, to, &all, &all, mode, nullptr);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    DisposeGWorld(source);
}
BENCHMARK(BM_CopyBits32)->Arg(srcCopy)->Arg(transparent)->Arg(blend)->Unit(benchmark::kMillisecond);

// A picture holding one CopyBits of a screen-sized world of many colours (32-bit direct pixels),
// played onto the screen-sized world.
void BM_DrawPictureDirectBits(benchmark::State& state) {
    ScreenWorld screen;
    GWorldPtr source = nullptr;
    const Rect all{0, 0, kHeight, kWidth};
    NewGWorld(&source, 32, &all, nullptr, nullptr, 0);
    SetGWorld(source, nullptr);
    for (int16_t v = 0; v < kHeight; v += 16) {
        for (int16_t h = 0; h < kWidth; h += 16) {
            const RGBColor c{static_cast<uint16_t>(h * 64), static_cast<uint16_t>(v * 85),
                             static_cast<uint16_t>((h + v) * 37)};
            RGBForeColor(&c);
            const Rect r{v, h, static_cast<int16_t>(v + 16), static_cast<int16_t>(h + 16)};
            PaintRect(&r);
        }
    }
    SetGWorld(screen.World(), nullptr);
    PicHandle picture = OpenPicture(&all);
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(screen.World()), &all, &all,
             srcCopy, nullptr);
    ClosePicture();
    for (auto _ : state)
        DrawPicture(picture, &all);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    KillPicture(picture);
    DisposeGWorld(source);
}
BENCHMARK(BM_DrawPictureDirectBits)->Unit(benchmark::kMillisecond);

} // namespace
