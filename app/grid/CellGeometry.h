// The geometry of one axis of a cell view: columns along x or rows along y. A cell view keeps
// a record only for a line that differs from the defaults, so every query here walks the
// records in order and counts the lines between them at the default size.
//
// Rules:
//  - Lines are numbered from 1; line 0 stands for the default size in SizeOf, and every other
//    number outside 1 .. visibleCount measures 0 (rows after the count keep their sizes when
//    beyondCount is set).
//  - A hidden record measures 0; a record whose size is kCellSizeDefault measures the default.
//  - The zoomed form scales each size by zoom and truncates toward zero; edges sum in 64 bits
//    and are clamped to kCellIndexLimit.
#pragma once

#include <cstdint>

class VIndexedList;

struct CellAxis {
    const VIndexedList* records = nullptr; // VCellColumn or VCellRow records by line
    bool rows = false;                     // which of the two the records are
    int32_t count = 0;
    int32_t visibleCount = 0;
    int16_t defaultSize = 0;
    double zoom = 1.0;
    bool beyondCount = false;
};

int32_t Zoomed(const CellAxis& axis, int64_t size);
int32_t ClampToIndexLimit(int64_t value);
// The size of a line, or the default for line 0.
int32_t SizeOf(const CellAxis& axis, int32_t line, bool zoomed);
// The start of a line in content coordinates.
int32_t StartOf(const CellAxis& axis, int32_t line, bool zoomed);
int32_t EndOf(const CellAxis& axis, int32_t line, bool zoomed);
// The line whose span holds the coordinate; 0 before the first and after the visible lines.
int32_t LineAt(const CellAxis& axis, int32_t position, bool zoomed);
// The sizes of lines first .. last added up, each one zoomed on its own when asked.
int64_t SpanOf(const CellAxis& axis, int32_t first, int32_t last, bool zoomed);
// The lines shown from position over size: the line at each end, the last visible line when
// the far end lies beyond them.
void VisibleLines(const CellAxis& axis, int32_t position, int32_t size, int32_t& first,
                  int32_t& last);
// A scroll delta from position extended to whole lines.
int32_t SnapDelta(const CellAxis& axis, int32_t position, int32_t delta);
// The first line after `after` that has a record; 0 when there is none.
int32_t NextRecordLine(const CellAxis& axis, int32_t after);
