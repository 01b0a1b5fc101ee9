/*
 * Converts between line numbers and positions along one axis of a grid, rows or columns alike.
 * Lines count from 1, and 0 serves as the answer for no line. Records are sparse: a line without
 * one, or with a negative size, measures the default, and a hidden one measures 0. StartOf, LineAt
 * and SpanOf therefore walk just the records and multiply out the gaps between them, which needs
 * the iterator to deliver ascending indexes. Zooming truncates line by line, so the functions must
 * keep rounding the same way to agree with one another.
 */
#include "grid/CellGeometry.h"

#include <algorithm>
#include <cmath>

#include "grid/VCell.h"
#include "grid/VCellRecords.h"
#include "toolbox/core/VIndexedList.h"

namespace {

// With present false the other fields are meaningless, and the line takes the axis default.
struct RecordSize {
    bool present = false;
    bool visible = true;
    int16_t size = kCellSizeDefault;
};

// The casts are unchecked: axis.rows must match the kind of records the list holds.
RecordSize RecordOf(const CellAxis& axis, VObject* item) {
    RecordSize r;
    if (!item) return r;
    r.present = true;
    if (axis.rows) {
        const auto* row = static_cast<const VCellRow*>(item);
        r.visible = row->visible != 0;
        r.size = row->height;
    } else {
        const auto* column = static_cast<const VCellColumn*>(item);
        r.visible = column->visible != 0;
        r.size = column->width;
    }
    return r;
}

// What a record measures unzoomed: 0 hidden, the default for kCellSizeDefault.
int32_t Measure(const CellAxis& axis, const RecordSize& r) {
    if (!r.visible) return 0;
    return r.size < 0 ? axis.defaultSize : r.size;
}

} // namespace

// Sums are made in 64 bits and narrowed here, so a long axis stops at kCellIndexLimit instead of
// wrapping.
int32_t ClampToIndexLimit(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, kCellIndexLimit));
}

// Cuts toward zero: size 15 at zoom 1.5 is 22.5 and gives 22.
int32_t Zoomed(const CellAxis& axis, int64_t size) {
    const double scaled = std::trunc(static_cast<double>(size) * axis.zoom);
    // The negated comparison is also true for NaN, which then gives 0; casting NaN to an integer
    // would be undefined.
    if (!(scaled > INT32_MIN)) return scaled < 0 ? INT32_MIN : 0; // also NaN
    return scaled >= kCellIndexLimit ? kCellIndexLimit : static_cast<int32_t>(scaled);
}

int32_t SizeOf(const CellAxis& axis, int32_t line, bool zoomed) {
    int32_t size = 0;
    if (line == 0) {
        size = axis.defaultSize;
    } else if (line < 0 || (line > axis.visibleCount && !(axis.rows && axis.beyondCount))) {
        return 0;
    } else {
        RecordSize r = RecordOf(axis, axis.records ? axis.records->GetItem(line) : nullptr);
        size = r.present ? Measure(axis, r) : axis.defaultSize;
    }
    return zoomed ? Zoomed(axis, size) : size;
}

int32_t StartOf(const CellAxis& axis, int32_t line, bool zoomed) {
    if (line < 1 || line > axis.visibleCount) return 0;
    const int64_t unit = zoomed ? Zoomed(axis, axis.defaultSize) : axis.defaultSize;
    if (!axis.records || axis.records->IsEmpty())
        return ClampToIndexLimit((int64_t{line} - 1) * unit);
    int64_t sum = 0;
    int64_t summed = 0;
    VIndexedIterator it(axis.records);
    while (VObject* item = it.Next()) {
        if (it.GetIndex() >= line) break;
        const RecordSize r = RecordOf(axis, item);
        // Leaving it out of summed puts it among the lines multiplied by unit below.
        if (r.visible && r.size < 0) continue; // counts as a default line
        const int32_t size = r.visible ? r.size : 0;
        ++summed;
        if (zoomed)
            sum = static_cast<int64_t>(std::trunc(static_cast<double>(sum) + size * axis.zoom));
        else
            sum += size;
    }
    return ClampToIndexLimit(sum + (int64_t{line} - 1 - summed) * unit);
}

// The end is exclusive, being the position where the next line begins.
int32_t EndOf(const CellAxis& axis, int32_t line, bool zoomed) {
    if (line < 1 || line > axis.visibleCount) return 0;
    return ClampToIndexLimit(int64_t{StartOf(axis, line, zoomed)} + SizeOf(axis, line, zoomed));
}

int32_t LineAt(const CellAxis& axis, int32_t position, bool zoomed) {
    if (position < 0 || axis.count == 0) return 0;
    const int64_t unit = zoomed ? Zoomed(axis, axis.defaultSize) : axis.defaultSize;
    const int64_t x = position;
    int64_t d = 0; // the last line passed
    int64_t e = 0; // where it ends
    auto within = [&](int64_t line) -> int32_t {
        return line > axis.visibleCount ? 0 : static_cast<int32_t>(line);
    };
    if (axis.records) {
        VIndexedIterator it(axis.records);
        while (VObject* item = it.Next()) {
            const int64_t f = it.GetIndex();
            if (f > axis.visibleCount) break;
            // Lines between the last one passed and this record are all of default size, so one
            // division finds the line; a unit of 0 must not reach it.
            if (d < f - 1) {
                const int64_t g = e + unit * (f - d - 1);
                if (unit != 0 && x < g) return within(d + (x - e) / unit + 1);
                e = g;
            }
            const RecordSize r = RecordOf(axis, item);
            if (r.visible) {
                const int32_t size = Measure(axis, r);
                e += zoomed ? Zoomed(axis, size) : size;
                if (x < e) return within(f);
            }
            // A hidden record also counts as passed, though e did not move.
            d = f;
        }
    }
    // Past the last record, default lines go on until within cuts them off at visibleCount.
    return unit != 0 ? within(d + (x - e) / unit + 1) : 0;
}

int64_t SpanOf(const CellAxis& axis, int32_t first, int32_t last, bool zoomed) {
    first = std::max(first, 1);
    if (last < first) return 0;
    const int64_t unit = zoomed ? Zoomed(axis, axis.defaultSize) : axis.defaultSize;
    int64_t sum = 0;
    int64_t recorded = 0;
    if (axis.records) {
        VIndexedIterator it(axis.records);
        while (VObject* item = it.Next()) {
            const int32_t line = it.GetIndex();
            if (line < first) continue;
            if (line > last) break;
            ++recorded;
            const int32_t size = Measure(axis, RecordOf(axis, item));
            sum += zoomed ? Zoomed(axis, size) : size;
        }
    }
    return sum + (int64_t{last} - first + 1 - recorded) * unit;
}

void VisibleLines(const CellAxis& axis, int32_t position, int32_t size, int32_t& first,
                  int32_t& last) {
    first = LineAt(axis, position, true);
    last = LineAt(axis, ClampToIndexLimit(int64_t{position} + size), true);
    if (last == 0) last = axis.visibleCount;
}

// Passing 0 finds the first record. Each call scans from the start of the list.
int32_t NextRecordLine(const CellAxis& axis, int32_t after) {
    if (!axis.records) return 0;
    VIndexedIterator it(axis.records);
    while (it.Next())
        if (it.GetIndex() > after) return it.GetIndex();
    return 0;
}

// Rounds a scroll away from zero to whole lines: with unit 10, position 50 and delta -15 give -20,
// and position 20 with delta 15 gives 20. Full line sizes are added, so the result ends on a line
// start only if position is one.
int32_t SnapDelta(const CellAxis& axis, int32_t position, int32_t delta) {
    int64_t result = 0;
    int64_t rest = delta;
    if (delta <= 0) {
        // Going back begins with the line that ends at position; at position 0 there is none and
        // the result is 0.
        for (int32_t line = LineAt(axis, position - 1, true); rest < 0 && line != 0; --line) {
            const int32_t size = SizeOf(axis, line, true);
            rest += size;
            result -= size;
            // Default lines of no size add nothing: go on from the record before them.
            if (size == 0 && !(axis.records && axis.records->GetItem(line))) {
                int32_t before = 0;
                for (int32_t at = NextRecordLine(axis, 0); at != 0 && at < line;
                     at = NextRecordLine(axis, at))
                    before = at;
                // The loop's decrement then lands on that record, or on 0, which ends the loop
                // when there is none.
                line = before + 1;
            }
        }
    } else {
        int32_t line = LineAt(axis, position, true);
        while (rest > 0 && line <= axis.visibleCount) {
            const int32_t size = SizeOf(axis, line, true);
            rest -= size;
            result += size;
            if (size == 0 && line != 0 && !(axis.records && axis.records->GetItem(line))) {
                const int32_t next = NextRecordLine(axis, line);
                // With no record ahead, the remaining lines have no size and cannot use up the
                // rest.
                if (next == 0) break;
                line = next;
                continue;
            }
            // Guards the increment when visibleCount is itself INT32_MAX.
            if (line == INT32_MAX) break;
            ++line;
        }
    }
    return ClampToIndexLimit(result);
}
