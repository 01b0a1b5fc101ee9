#include "language/MultiArraySort.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "language/ArrayCells.h"
#include "language/LanguageArrays.h"
#include "language/ValueConversions.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/Scheduler.h"
#include "toolbox/core/NumericUtils.h"

using namespace arraycells;

namespace {

using K = ValueKind;

constexpr int32_t kIndexEntry = static_cast<int32_t>(sizeof(int32_t));

// The answer of one key: which of the two elements is the greater, or none.
enum class Order { kNone, kLess, kGreater };

ValueCell FromShort(const ShortValueCell& s) {
    ValueCell cell{};
    cell.fType = s.fType;
    std::memcpy(&cell.uValue, &s.uValue, sizeof s.uValue);
    return cell;
}

ShortValueCell ToShort(const ValueCell& cell) {
    ShortValueCell s{};
    s.fType = cell.fType;
    std::memcpy(&s.uValue, &cell.uValue, sizeof s.uValue);
    return s;
}

// The request's array cell at a position; an undefined cell when the handle lacks it.
ValueCell ArrayOf(const MultiSortRequest& request, int32_t position) {
    ValueCell cell{};
    cell.fType = K::kUndefined;
    const int32_t bytes = SizeOf(request.arrays);
    if (position < 0 || position >= request.arrayCount ||
        (int64_t{position} + 1) * int64_t{sizeof(ShortValueCell)} > bytes)
        return cell;
    ShortValueCell s;
    std::memcpy(&s, *request.arrays + static_cast<size_t>(position) * sizeof s, sizeof s);
    return FromShort(s);
}

bool BitOf(Handle h, int32_t i) {
    return (static_cast<uint8_t>((*h)[i / 8]) >> (i % 8)) & 1;
}

template <class T> Order Ordered(T a, T b) {
    if (a > b) return Order::kGreater;
    if (a < b) return Order::kLess;
    return Order::kNone;
}

DateRecord DateAt(const uint8_t* e) {
    return DateRecord{LoadS16Native(e), LoadS16Native(e + 2), LoadS16Native(e + 4)};
}

// A fixed-width element as a string of at most w - 1 characters.
void StringAt(const ValueCell& array, int32_t i, uint8_t* out) {
    const int32_t w = Width(Elements(array));
    const uint8_t* e = ElementAt(array, i);
    out[0] = static_cast<uint8_t>(std::min<int32_t>(e[0], w - 1));
    std::memcpy(out + 1, e + 1, out[0]);
}

Order FromComparison(uint8_t answer) {
    if (answer == kCompareGreater) return Order::kGreater;
    if (answer == kCompareSmaller) return Order::kLess;
    return Order::kNone;
}

// How element a of the key array compares with element b.
Order CompareElements(const ValueCell& array, int32_t a, int32_t b) {
    switch (array.fType) {
    case K::kArrayReal: {
        double x, y;
        std::memcpy(&x, ElementAt(array, a), sizeof x);
        std::memcpy(&y, ElementAt(array, b), sizeof y);
        return Ordered(x, y); // an unordered pair answers none
    }
    case K::kArrayInteger:
        return Ordered(LoadS16Native(ElementAt(array, a)), LoadS16Native(ElementAt(array, b)));
    case K::kArrayLongint:
        return Ordered(LoadS32Native(ElementAt(array, a)), LoadS32Native(ElementAt(array, b)));
    case K::kArrayBoolean: {
        Handle h = Elements(array);
        return Ordered(int{BitOf(h, a)}, int{BitOf(h, b)});
    }
    case K::kArrayDate: {
        const DateRecord x = DateAt(ElementAt(array, a));
        const DateRecord y = DateAt(ElementAt(array, b));
        if (DateAfter(x, y)) return Order::kGreater;
        if (DateBefore(x, y)) return Order::kLess;
        return Order::kNone;
    }
    case K::kArrayString: {
        uint8_t x[256], y[256];
        StringAt(array, a, x);
        StringAt(array, b, y);
        if (x[0] == 0 || y[0] == 0) return Ordered(int{x[0] != 0}, int{y[0] != 0});
        return FromComparison(ComparePStringsMode(x, y, kCompareModeSort));
    }
    case K::kArrayText: {
        const uint8_t* ea = ElementAt(array, a);
        const uint8_t* eb = ElementAt(array, b);
        Handle ta = HandleAt(ea + 2);
        Handle tb = HandleAt(eb + 2);
        // An element without text handle comes before any with one, even an empty one.
        if (!ta || !tb) return Ordered(int{ta != nullptr}, int{tb != nullptr});
        // The lengths are signed 16-bit and never read past their handles.
        const auto la = static_cast<int16_t>(std::min<int32_t>(LoadS16Native(ea), SizeOf(ta)));
        const auto lb = static_cast<int16_t>(std::min<int32_t>(LoadS16Native(eb), SizeOf(tb)));
        return FromComparison(
            CompareTextsWithSortOrder(*ta ? *ta : "", *tb ? *tb : "", la, lb, kCompareModeSort));
    }
    default:
        return Order::kNone; // two-dimensional, picture, pointer and other arrays
    }
}

int32_t* Entries(Handle h) {
    return reinterpret_cast<int32_t*>(*h);
}

// A block for the index positions 0 to n; null when it passes the memory manager's limit.
Handle NewPositions(int32_t n) {
    const int64_t bytes = (int64_t{n} + 1) * kIndexEntry;
    if (bytes > kArrayBytesLimit) return nullptr;
    return NewHandleChecked(static_cast<Size>(bytes));
}

OSErr MemoryError() {
    const OSErr err = MemError();
    return err != noErr ? err : OSErr{memFullErr};
}

} // namespace

QSortMultiArray::QSortMultiArray(MultiSortRequest& request) : fRequest(request) {}

QSortMultiArray::~QSortMultiArray() {
    if (fRequest.index) {
        DisposeHandle(fRequest.index);
        fRequest.index = nullptr;
    }
    if (fScratch) DisposeHandle(fScratch);
}

bool QSortMultiArray::Prepare() {
    const int32_t n = fRequest.elementCount;
    fRequest.index = NewPositions(n);
    if (!fRequest.index) return false;
    for (int32_t i = 0; i <= n; ++i)
        Entries(fRequest.index)[i] = i;
    fScratch = NewPositions(n);
    return fScratch != nullptr;
}

void QSortMultiArray::Sort() {
    SortRange(1, fRequest.elementCount);
}

void QSortMultiArray::SortRange(int32_t lo, int32_t hi) {
    if (lo >= hi) return;
    const int32_t mid = lo + (hi - lo) / 2;
    SortRange(lo, mid);
    SortRange(mid + 1, hi);
    Merge(lo, mid + 1, hi);
    if (hi - lo > kSortYieldRun) YieldIfSliceUsed();
}

void QSortMultiArray::Merge(int32_t lo, int32_t mid, int32_t hi) {
    int32_t left = lo, right = mid, out = lo;
    while (left < mid && right <= hi) {
        const int32_t a = Entries(fRequest.index)[left];
        const int32_t b = Entries(fRequest.index)[right];
        if (Compare(a, b) == kSortRightFirst) {
            Entries(fScratch)[out++] = b;
            ++right;
        } else {
            Entries(fScratch)[out++] = a;
            ++left;
        }
    }
    while (left < mid)
        Entries(fScratch)[out++] = Entries(fRequest.index)[left++];
    while (right <= hi)
        Entries(fScratch)[out++] = Entries(fRequest.index)[right++];
    std::memcpy(Entries(fRequest.index) + lo, Entries(fScratch) + lo,
                static_cast<size_t>(hi - lo + 1) * kIndexEntry);
}

uint8_t QSortMultiArray::Compare(int32_t a, int32_t b) const {
    if (a == b || !fRequest.keys) return kSortKeepOrder;
    for (int16_t k = 0; k < fRequest.keyCount; ++k) {
        const MultiSortKey& key = fRequest.keys[k];
        const ValueCell array = ArrayOf(fRequest, key.array);
        // A key array shorter than the sorted count, or unsound, never decides.
        if (!IsSoundArray(array) || Count(array) < fRequest.elementCount) continue;
        const Order order = CompareElements(array, a, b);
        if (order == Order::kNone) continue;
        const bool greater = order == Order::kGreater;
        return greater == (key.ascending != 0) ? kSortRightFirst : kSortLeftFirst;
    }
    return kSortKeepOrder;
}

namespace {

// Whether the request's index applies to the array: a sound array with at least N elements.
bool TakesPart(const ValueCell& array, const MultiSortRequest& request) {
    return request.index && IsSoundArray(array) && Count(array) >= request.elementCount;
}

// Elements 1 to N of the array receive the copy's elements in the index's order.
void PermuteFromCopy(const ValueCell& array, Handle copy, const MultiSortRequest& request) {
    Handle elements = Elements(array);
    const int32_t n = request.elementCount;
    const int32_t* index = Entries(request.index);
    if (array.fType == K::kArrayBoolean) {
        for (int32_t i = 1; i <= n; ++i) {
            uint8_t& byte = reinterpret_cast<uint8_t&>((*elements)[i / 8]);
            const auto bit = static_cast<uint8_t>(1u << (i % 8));
            byte = BitOf(copy, index[i]) ? (byte | bit) : (byte & ~bit);
        }
        return;
    }
    const int32_t size = ArrayElementSize(array.fType, elements);
    const int32_t header = Header(array.fType);
    for (int32_t i = 1; i <= n; ++i)
        std::memcpy(*elements + header + static_cast<size_t>(i) * size,
                    *copy + header + static_cast<size_t>(index[i]) * size,
                    static_cast<size_t>(size));
}

// A copy of the elements of every array that takes part, made before any array moves, so that
// a copy memory refuses leaves them all in their order. Null entries stand for the arrays left
// alone. The memory error (every copy made freed) when one copy failed.
OSErr CopyEveryArray(const MultiSortRequest& request, std::vector<Handle>& copies) {
    for (int16_t i = 0; i < request.arrayCount; ++i) {
        const ValueCell cell = ArrayOf(request, i);
        if (cell.fType == K::kUndefined) break;
        Handle copy = nullptr;
        if (TakesPart(cell, request) &&
            (CopyHandleNoReserve(Elements(cell), &copy) != noErr || !copy)) {
            const OSErr err = MemoryError();
            for (Handle made : copies)
                if (made) DisposeHandle(made);
            copies.clear();
            return err;
        }
        copies.push_back(copy);
    }
    return noErr;
}

} // namespace

bool PermuteArrayByIndex(const ShortValueCell& shortCell, const MultiSortRequest& request) {
    const ValueCell array = FromShort(shortCell);
    if (!TakesPart(array, request)) return true;
    Handle copy = nullptr;
    if (CopyHandleNoReserve(Elements(array), &copy) != noErr || !copy) return false;
    PermuteFromCopy(array, copy, request);
    DisposeHandle(copy);
    return true;
}

OSErr SortArraysByIndex(MultiSortRequest& request) {
    request.elementCount = 0;
    if (request.keyCount < 1 || !request.keys) return noErr;
    const ValueCell first = ArrayOf(request, request.keys[0].array);
    if (!IsSoundArray(first)) return noErr;
    request.elementCount = Count(first);
    if (request.rowLimit >= 0)
        request.elementCount = std::min(request.elementCount, request.rowLimit);
    QSortMultiArray sorter(request);
    if (!sorter.Prepare()) return MemoryError();
    sorter.Sort();
    // Every copy first, then every permutation: all arrays move, or none does.
    std::vector<Handle> copies;
    if (const OSErr err = CopyEveryArray(request, copies); err != noErr) return err;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (!copies[i]) continue;
        PermuteFromCopy(ArrayOf(request, static_cast<int32_t>(i)), copies[i], request);
        DisposeHandle(copies[i]);
    }
    return noErr;
}

OSErr SortArray(const ValueCell& array, bool ascending) {
    const auto kind = static_cast<int32_t>(array.fType);
    if (kind < 13 || kind > 22) return noErr;
    Handle cells = NewHandleChecked(static_cast<Size>(sizeof(ShortValueCell)));
    if (!cells) return MemoryError();
    const ShortValueCell s = ToShort(array);
    std::memcpy(*cells, &s, sizeof s);
    const MultiSortKey key{0, static_cast<uint8_t>(ascending ? 1 : 0), 0};
    MultiSortRequest request;
    request.arrayCount = 1;
    request.arrays = cells;
    request.keyCount = 1;
    request.keys = &key;
    const OSErr err = SortArraysByIndex(request);
    DisposeHandle(cells);
    return err;
}
