// Conversions between the 10-byte extended reals of the older stored format and doubles:
// single values, handles of elements, the element handles of real-array value cells and the
// real operands of query lines. Callers own every handle involved; a handle that a function
// replaces stays the caller's to dispose.
#pragma once

#include <kzmac/MacFP.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/StoredFields.h"

constexpr int32_t kX80Size = kExtendedRealSize;
constexpr int32_t kDoubleSize = 8;

// Real-array value cell: type byte, flag byte, element count (the index of the last element),
// 4-byte reference of the element handle, two trailing bytes.
constexpr int32_t kRealArrayCellSize = 12;
constexpr uint8_t kRealArrayCellType = 14;
constexpr int32_t kCellTypeOffset = 0;
constexpr int32_t kCellFlagOffset = 1;
constexpr int32_t kCellCountOffset = 2;
constexpr int32_t kCellElementsOffset = 6;
constexpr int32_t kCellTrailerOffset = 10;

// Query line of database access: field number, table number, value type, real operand.
constexpr int32_t kQueryLineSize = 96;
constexpr int32_t kQueryLineFieldOffset = 0;
constexpr int32_t kQueryLineTableOffset = 2;
constexpr int32_t kQueryLineTypeOffset = 6;
constexpr int32_t kQueryLineValueOffset = 8;
constexpr uint8_t kQueryLineTypeReal = 1;

double X80ToDouble(const extended80* x80, double* out);
void DoubleToX80(double x, extended80* out);

// Replace *variable by a new handle of converted elements; the platform's memory error when
// it cannot be had (the variable is unchanged then), else 0.
OSErr ConvertX80HandleToDouble(Handle* variable);
OSErr ConvertDoubleHandleToX80(Handle* variable);
// Converts into destination, resizing it when it does not hold exactly the element count.
OSErr ConvertX80HandleIntoDoubles(Handle source, Handle destination);

// Moves the extended elements of the source cells into double elements of the destination
// cells, then disposes the source cells and their element handles. When memory runs out the
// error is answered and the source is kept, so that no element is lost.
OSErr ConvertRealArrayCellsToDouble(Handle sourceCells, Handle destinationCells);
// Replaces *variable by a copy of the cells whose element handles hold extended elements.
OSErr ConvertRealArrayCellsToX80(Handle* variable);

// What database access knows of the open structure: the number of tables, and the number of
// fields of a table. Installed when a structure opens; without it no line qualifies.
struct QueryStructureCounts {
    int32_t (*tableCount)();
    int32_t (*fieldCount)(int32_t table);
};
void SetQueryStructureCounts(const QueryStructureCounts* counts);

// Converts in place the real operands of the query lines that name a field of a table of the
// structure. At most the lines the handle holds are read.
void ConvertQueryLineReals(Handle lines, int32_t count, int16_t defaultTable, bool toDouble);
void QueryLineRealsToDouble(Handle lines, int32_t count, int16_t defaultTable);
void QueryLineRealsToX80(Handle lines, int32_t count, int16_t defaultTable);
