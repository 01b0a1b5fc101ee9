#include "toolbox/core/ExtendedReals.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

QueryStructureCounts gQueryStructureCounts{nullptr, nullptr};

OSErr AllocationError() {
    const OSErr err = MemError();
    return err != noErr ? err : static_cast<OSErr>(memFullErr);
}

void ConvertX80Elements(const char* source, char* destination, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        StoreF64Native(destination + i * kDoubleSize, LoadX80(source + i * kX80Size));
}

void ConvertDoubleElements(const char* source, char* destination, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        StoreX80(destination + i * kX80Size, LoadF64Native(source + i * kDoubleSize));
}

// A cell of a handle of 12-byte cells, read and written field by field.
struct CellView {
    char* p;
    uint8_t Type() const { return static_cast<uint8_t>(p[kCellTypeOffset]); }
    Handle Elements() const {
        return static_cast<Handle>(FromRef32(LoadU32Native(p + kCellElementsOffset)));
    }
    void SetElements(Handle h) const { Store32Native(p + kCellElementsOffset, ToRef32(h)); }
    void SetCount(int32_t count) const {
        Store32Native(p + kCellCountOffset, static_cast<uint32_t>(count));
    }
};

CellView Cell(Handle cells, int32_t i) {
    return CellView{*cells + static_cast<size_t>(i) * kRealArrayCellSize};
}

bool LineQualifies(const char* line, int16_t defaultTable) {
    if (gQueryStructureCounts.tableCount == nullptr || gQueryStructureCounts.fieldCount == nullptr)
        return false;
    const int16_t field = LoadS16Native(line + kQueryLineFieldOffset);
    int16_t table = LoadS16Native(line + kQueryLineTableOffset);
    if (static_cast<uint8_t>(line[kQueryLineTypeOffset]) != kQueryLineTypeReal) return false;
    if (table == 0) table = defaultTable;
    if (table < 1 || table > gQueryStructureCounts.tableCount()) return false;
    return field < 0 || (field >= 1 && field <= gQueryStructureCounts.fieldCount(table));
}

} // namespace

double X80ToDouble(const extended80* x80, double* out) {
    *out = x80tod(x80);
    return *out;
}

void DoubleToX80(double x, extended80* out) {
    dtox80(&x, out);
}

OSErr ConvertX80HandleToDouble(Handle* variable) {
    const Handle source = *variable;
    if (source == nullptr) return noErr;
    const int32_t n = GetHandleSize(source) / kX80Size;
    const Handle converted = NewHandle(n * kDoubleSize);
    if (converted == nullptr) return AllocationError();
    ConvertX80Elements(*source, *converted, n);
    *variable = converted;
    return noErr;
}

OSErr ConvertDoubleHandleToX80(Handle* variable) {
    const Handle source = *variable;
    if (source == nullptr) return noErr;
    const int32_t n = GetHandleSize(source) / kDoubleSize;
    const Handle converted = NewHandle(n * kX80Size);
    if (converted == nullptr) return AllocationError();
    ConvertDoubleElements(*source, *converted, n);
    *variable = converted;
    return noErr;
}

OSErr ConvertX80HandleIntoDoubles(Handle source, Handle destination) {
    if (source == nullptr || destination == nullptr) return nilHandleErr;
    if (source == destination) return paramErr;
    const int32_t n = GetHandleSize(source) / kX80Size;
    if (GetHandleSize(destination) != n * kDoubleSize) {
        SetHandleSize(destination, n * kDoubleSize);
        if (MemError() != noErr) return MemError();
    }
    const SignedByte sourceState = HGetState(source);
    const SignedByte destinationState = HGetState(destination);
    HLock(source);
    HLock(destination);
    ConvertX80Elements(*source, *destination, n);
    HSetState(source, sourceState);
    HSetState(destination, destinationState);
    return noErr;
}

OSErr ConvertRealArrayCellsToDouble(Handle sourceCells, Handle destinationCells) {
    if (sourceCells == nullptr || destinationCells == nullptr) return nilHandleErr;
    if (sourceCells == destinationCells) return noErr;
    const int32_t sourceSize = GetHandleSize(sourceCells);
    const int32_t sourceCount = sourceSize / kRealArrayCellSize;
    const int32_t oldCount = GetHandleSize(destinationCells) / kRealArrayCellSize;

    // Fresh element handles first, so that a shortage leaves both sides as they were.
    std::vector<Handle> fresh;
    for (int32_t i = oldCount; i < sourceCount; ++i) {
        const Handle h = NewHandle(0);
        if (h == nullptr) {
            const OSErr err = AllocationError();
            for (Handle made : fresh)
                DisposeHandle(made);
            return err;
        }
        fresh.push_back(h);
    }
    std::vector<Handle> dropped;
    for (int32_t i = sourceCount; i < oldCount; ++i)
        dropped.push_back(Cell(destinationCells, i).Elements());
    SetHandleSize(destinationCells, sourceCount * kRealArrayCellSize);
    if (MemError() != noErr) {
        const OSErr err = MemError();
        for (Handle made : fresh)
            DisposeHandle(made);
        return err;
    }
    for (Handle h : dropped)
        if (h != nullptr) DisposeHandle(h);

    for (int32_t i = 0; i < sourceCount; ++i) {
        const CellView source = Cell(sourceCells, i);
        const CellView destination = Cell(destinationCells, i);
        if (i >= oldCount) {
            std::memset(destination.p, 0, kRealArrayCellSize);
            destination.p[kCellTypeOffset] = source.p[kCellTypeOffset];
            std::memcpy(destination.p + kCellTrailerOffset, source.p + kCellTrailerOffset, 2);
            destination.SetElements(fresh[static_cast<size_t>(i - oldCount)]);
        }
        Handle elements = destination.Elements();
        if (elements == nullptr) {
            elements = NewHandle(0);
            if (elements == nullptr) return AllocationError();
            Cell(destinationCells, i).SetElements(elements);
        }
        const Handle sourceElements = Cell(sourceCells, i).Elements();
        if (sourceElements == nullptr) {
            SetHandleSize(elements, 0);
        } else {
            const OSErr err = ConvertX80HandleIntoDoubles(sourceElements, elements);
            if (err != noErr) return err;
        }
        Cell(destinationCells, i).SetCount(GetHandleSize(elements) / kDoubleSize - 1);
    }

    for (int32_t i = 0; i < sourceCount; ++i) {
        const Handle h = Cell(sourceCells, i).Elements();
        if (h != nullptr) DisposeHandle(h);
    }
    DisposeHandle(sourceCells);
    return noErr;
}

OSErr ConvertRealArrayCellsToX80(Handle* variable) {
    const Handle cells = *variable;
    if (cells == nullptr) return noErr;
    const int32_t size = GetHandleSize(cells);
    const int32_t count = size / kRealArrayCellSize;
    if (count == 0 || Cell(cells, 0).Type() != kRealArrayCellType) return noErr;
    const Handle copy = NewHandleClear(size);
    if (copy == nullptr) return AllocationError();
    std::memcpy(*copy, *cells, static_cast<size_t>(count) * kRealArrayCellSize);
    for (int32_t i = 0; i < count; ++i) {
        Handle elements = Cell(copy, i).Elements();
        if (elements == nullptr) continue;
        const OSErr err = ConvertDoubleHandleToX80(&elements);
        if (err != noErr) {
            // The failing cell still names the source's handle, which is not ours.
            Cell(copy, i).SetElements(nullptr);
            for (int32_t j = 0; j < i; ++j) {
                const Handle made = Cell(copy, j).Elements();
                if (made != nullptr) DisposeHandle(made);
            }
            DisposeHandle(copy);
            return err;
        }
        Cell(copy, i).SetElements(elements);
    }
    *variable = copy;
    return noErr;
}

void SetQueryStructureCounts(const QueryStructureCounts* counts) {
    gQueryStructureCounts = counts != nullptr ? *counts : QueryStructureCounts{nullptr, nullptr};
}

void ConvertQueryLineReals(Handle lines, int32_t count, int16_t defaultTable, bool toDouble) {
    LanguageServices().EntryHook();
    if (lines == nullptr || *lines == nullptr || count <= 0) return;
    const int32_t held = GetHandleSize(lines) / kQueryLineSize;
    if (count > held) count = held;
    for (int32_t i = 0; i < count; ++i) {
        if (!LineQualifies(*lines + static_cast<size_t>(i) * kQueryLineSize, defaultTable))
            continue;
        // Read again: the structure's answers may have moved the block.
        char* value = *lines + static_cast<size_t>(i) * kQueryLineSize + kQueryLineValueOffset;
        if (toDouble)
            StoreF64Native(value, LoadX80(value));
        else
            StoreX80(value, LoadF64Native(value));
    }
}

void QueryLineRealsToDouble(Handle lines, int32_t count, int16_t defaultTable) {
    ConvertQueryLineReals(lines, count, defaultTable, true);
}

void QueryLineRealsToX80(Handle lines, int32_t count, int16_t defaultTable) {
    ConvertQueryLineReals(lines, count, defaultTable, false);
}
