// A page of 200 form objects drawn from their records into an offscreen world of the screen's
// size in the theme look: rectangles with their border styles, rounded rectangles, ovals, lines,
// matrices, picture placeholders, push buttons, check boxes, radio buttons and thermometers,
// twenty of each. Reports objects drawn per second; measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>

#include <cstring>
#include <vector>

#include "DrawingBenchSupport.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "looks/core/VI_Manager.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// Builds the records of a page once, then times passes that erase the offscreen world and draw
// every record again. Page sorts the records into two lists by the routine that draws them,
// DrawStaticFormObject or DrawControlFormObject, and owns their handles. Colors, patterns and a
// look manager are set up before the world and the page are made, and the previous look manager is
// put back at the end.
constexpr int16_t kPageWidth = 1024;
constexpr int16_t kPageHeight = 768;
constexpr int kKinds = 10;
constexpr int kRows = 20;

// The handle comes zeroed, so any field a caller leaves alone reads as 0. The size must cover the
// record struct that the type stands for, since callers cast the handle to that struct. Gives null
// when memory runs out, and the callers then leave that cell of the grid empty.
FormRecordHandle NewRecord(Size size, uint8_t type, const Rect& bounds) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(size));
    if (!record) return nullptr;
    (*record)->type = type;
    (*record)->bounds = bounds;
    return record;
}

struct Page {
    Page() {
        const uint8_t black[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        for (int kind = 0; kind < kKinds; ++kind)
            for (int row = 0; row < kRows; ++row) {
                // Cells are 96 by 30 and do not overlap. The last column starts at 4 + 102 * 9 =
                // 922 and ends at 1018, the last row starts at 4 + 38 * 19 = 726 and ends at 756,
                // so the grid fits in 1024 by 768.
                const int16_t left = static_cast<int16_t>(4 + 102 * kind);
                const int16_t top = static_cast<int16_t>(4 + 38 * row);
                const Rect r{top, left, static_cast<int16_t>(top + 30),
                             static_cast<int16_t>(left + 96)};
                FormRecordHandle record = nullptr;
                // Kinds 0 to 5 index the static record types, 6 to 9 the display kinds of active
                // objects, as kind - 6.
                if (kind < 6) {
                    const uint8_t types[6] = {kRectRecordType,   kRoundRectRecordType,
                                              kOvalRecordType,   kLineRecordType,
                                              kMatrixRecordType, kPictureRecordType};
                    // Matrices and pictures have structs of their own; the other four types share
                    // ShapeRecord.
                    const Size size = types[kind] == kMatrixRecordType    ? sizeof(MatrixRecord)
                                      : types[kind] == kPictureRecordType ? sizeof(PictureRecord)
                                                                          : sizeof(ShapeRecord);
                    record = NewRecord(size, types[kind], r);
                    if (!record) continue;
                    if (types[kind] == kMatrixRecordType) {
                        MatrixRecord* m = RecordAs<MatrixRecord>(record);
                        m->penWidth = m->penHeight = 1;
                        std::memcpy(m->framePattern, black, 8);
                        m->rowCount = 3;
                        // A picture record matches neither branch and keeps only its type and
                        // bounds.
                        m->columnCount = 4;
                    } else if (types[kind] != kPictureRecordType) {
                        ShapeRecord* s = RecordAs<ShapeRecord>(record);
                        // Rectangles take pen widths 0 to -4 by turns, four rows of each: row 7
                        // gives -2. The other shapes have a plain width of 1.
                        s->penWidth = static_cast<int16_t>(kind == 0 ? -(row % 5) : 1);
                        s->penHeight = 1;
                        // Alternates 0 and 1 down the rows, so each shape is drawn with both
                        // values.
                        s->fillOrDirection = static_cast<uint8_t>(row % 2);
                        std::memcpy(s->fillPattern, black, 8);
                        std::memcpy(s->framePattern, black, 8);
                        s->foreColor = MakeFormColor(0);
                        s->backColor = MakeFormColor(0xFFFFFF);
                    }
                    statics.push_back(record);
                } else {
                    const uint8_t kinds[4] = {2, 4, 3, 12};
                    record = NewRecord(kActiveObjectRecordFixedSize, kActiveObjectRecordType, r);
                    if (!record) continue;
                    RecordAs<ActiveObjectRecord>(record)->displayKind = kinds[kind - 6];
                    RecordAs<ActiveObjectRecord>(record)->fontSize = 12;
                    controls.push_back(record);
                }
            }
    }
    ~Page() {
        for (FormRecordHandle r : statics)
            DisposeHandle(reinterpret_cast<Handle>(r));
        for (FormRecordHandle r : controls)
            DisposeHandle(reinterpret_cast<Handle>(r));
    }
    std::vector<FormRecordHandle> statics;
    std::vector<FormRecordHandle> controls;
};

void BM_FormPageFromRecords(benchmark::State& state) {
    StartDrawingBenchOnce();
    FillStandardColors();
    InitStandardPatterns();
    VI_Manager* savedManager = gLookManager;
    gLookManager = new VI_Manager;
    // A Rect is top, left, bottom, right, hence the height before the width.
    const Rect bounds{0, 0, kPageHeight, kPageWidth};
    {
        BenchWorld world(bounds);
        if (!world.Made()) {
            state.SkipWithError("no offscreen world");
            // This return skips the cleanup at the end of the function, so the look manager is
            // restored here too.
            delete gLookManager;
            gLookManager = savedManager;
            return;
        }
        // Made outside the loop, so that building the records is not timed.
        Page page;
        int64_t drawn = 0;
        for (auto _ : state) {
            EraseRect(&bounds);
            for (FormRecordHandle r : page.statics)
                DrawStaticFormObject(r);
            for (FormRecordHandle r : page.controls)
                DrawControlFormObject(r, nullptr);
            // Counted from the lists rather than as a fixed 200, so a record that could not be
            // made does not inflate the rate.
            drawn += int64_t(page.statics.size() + page.controls.size());
        }
        state.counters["objects/s"] =
            benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
    }
    // The block above has ended the page and the world by now, so nothing is drawn after the
    // manager goes.
    delete gLookManager;
    gLookManager = savedManager;
}
BENCHMARK(BM_FormPageFromRecords)->Unit(benchmark::kMillisecond);

} // namespace
