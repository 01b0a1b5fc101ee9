/*
 * Manages the memory behind the tagged value cells: disposes of them, copies them shallowly or
 * deeply, converts them between kinds and compares a few kinds. A cell's fType selects the payload
 * member in use, and payloads that own memory hold 32-bit handle references, so the templates in
 * the first unnamed namespace decide who owns a handle. Deep copies are built in a scratch cell
 * and replace the target afterwards; a copy that fails shows up as a target of kind kUndefined.
 * Arrays hold elements 0 to fNbElements, one more than the count says, and loops over elements
 * first check that the block is large enough. Conversions read the wanted kind, and a string's
 * capacity, from the target cell, so callers set these beforehand.
 */
#include "language/ValueCells.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "language/CompiledMode.h"
#include "language/Integer64.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;

// Tells the two cell layouts apart in the templates: a string in a long cell has members of its
// own, while in a short cell it is moved as raw payload bytes.
template <typename Cell> constexpr bool kIsLong = std::is_same_v<Cell, ValueCell>;

int32_t Kind(K k) {
    return static_cast<int32_t>(k);
}

// Relies on the numeric order of the kinds from kArrayOfArray to kArrayBoolean; kArrayTime needs
// its own test. Renumbering the enumeration would change the answer silently.
bool IsArrayKind(K k) {
    return (Kind(k) >= Kind(K::kArrayOfArray) && Kind(k) <= Kind(K::kArrayBoolean)) ||
           k == K::kArrayTime;
}

// A null or emptied handle counts as size 0, which lets the callers' range checks reject it
// without a test of their own.
int32_t SizeOf(Handle h) {
    return h && *h ? GetHandleSize(h) : 0;
}

// A 4-byte handle reference inside a block.
Handle RefAt(Handle block, int32_t offset) {
    return static_cast<Handle>(
        FromRef32(LoadU32Native(reinterpret_cast<uint8_t*>(*block) + offset)));
}

// Overwrites the reference without disposing of the handle that was there; the caller has to have
// dealt with that one.
void SetRefAt(Handle block, int32_t offset, Handle h) {
    Store32Native(reinterpret_cast<uint8_t*>(*block) + offset, ToRef32(h));
}

// Clears the reference after disposal, so disposing of the same cell twice does not free the
// handle twice.
void DisposeRef(KzRef32<Handle>& ref) {
    if (Handle h = ref.get()) DisposeHandleChecked(h);
    ref.setBits(0);
}

// The compound block of kind 3: a 32-bit count, that many handle references, then two more.
void DisposeCompound(KzRef32<Handle>& ref) {
    // The stored count is clamped to what the block can hold, since a larger one would make the
    // loop read references past its end. A block of 24 bytes leaves (24 - 4 - 8) / 4 = 3
    // references, so a stored count of 10 is taken as 3.
    Handle block = ref.get();
    if (block && *block) {
        const int32_t size = GetHandleSize(block);
        const int32_t room = std::max<int32_t>((size - 4 - 8) / 4, 0);
        const int32_t count =
            size >= 4
                ? std::clamp<int32_t>(LoadS32Native(reinterpret_cast<uint8_t*>(*block)), 0, room)
                : 0;
        for (int32_t i = 0; i < count; ++i)
            if (Handle h = RefAt(block, 4 + 4 * i)) DisposeHandleChecked(h);
        // The two trailing references follow directly after the counted ones, so their offset
        // depends on the clamped count: with 3 references they lie at 16 and 20.
        if (size >= 4 + 4 * count + 8) {
            for (int32_t extra = 0; extra < 2; ++extra)
                if (Handle h = RefAt(block, 4 + 4 * count + 4 * extra)) DisposeHandleChecked(h);
        }
    }
    DisposeRef(ref);
}

// The number of elements 0 to count that the handle holds (count + 1 when it holds them all).
int32_t ElementsWithin(Handle h, int32_t count, int32_t elementSize) {
    // Elements run from 0 to count, hence count + 1. With a count of 5, a block with room for 3
    // elements gives 3 and a full one gives 6; callers that need the whole array compare the
    // result with count + 1.
    if (count < 0 || elementSize <= 0) return 0;
    const int32_t held = SizeOf(h) / elementSize;
    return std::min<int32_t>(held, count + 1);
}

// Works on a copy of the element, so nothing points into the block while later calls allocate or
// free memory. Changes to the copy reach the block only through SetElementCell.
ShortValueCell ElementCell(Handle h, int32_t i) {
    ShortValueCell e;
    std::memcpy(&e, *h + static_cast<size_t>(i) * sizeof e, sizeof e);
    return e;
}

void SetElementCell(Handle h, int32_t i, const ShortValueCell& e) {
    std::memcpy(*h + static_cast<size_t>(i) * sizeof e, &e, sizeof e);
}

// Forgets the payload without freeing it. Use it on a cell that owns nothing or whose handles have
// been dealt with, otherwise they leak.
template <typename Cell> void Undefine(Cell& c) {
    c.fType = K::kUndefined;
    std::memset(&c.uValue, 0, sizeof c.uValue);
}

// Frees whatever the kind owns and leaves the cell kUndefined. Kinds that own no memory, such as
// numbers, dates and inline strings, reach the default case, where just the kind changes and the
// payload bytes stay.
template <typename Cell> void Dispose(Cell& c) {
    auto& v = c.uValue;
    switch (c.fType) {
    case K::kText:
        DisposeRef(v.fText.fHandle);
        v.fText.fSize = 0;
        break;
    case K::kPointer:
        DisposeRef(v.fPointer);
        break;
    case K::kCompound:
        DisposeCompound(v.fCompound);
        break;
    case K::kPicture:
    case K::kBlob:
        DisposeRef(v.fPicture.fHandle);
        v.fPicture.fSize = 0;
        break;
    case K::kArrayOfArray: {
        Handle h = v.fArray.fData.get();
        const int32_t n = ElementsWithin(h, v.fArray.fNbElements, sizeof(ShortValueCell));
        // Each row is a cell of its own, so its contents are freed by recursion before the block
        // that holds the rows. The row is disposed of in a local copy; the stale references left
        // in the block go away with it.
        for (int32_t i = 0; i < n; ++i) {
            ShortValueCell e = ElementCell(h, i);
            Dispose(e);
        }
        DisposeRef(v.fArray.fData);
        v.fArray.fNbElements = 0;
        break;
    }
    case K::kArrayText:
    case K::kArrayPicture:
    case K::kArrayBlob: {
        Handle h = v.fArray.fData.get();
        // The three kinds share one loop, but a text element has its handle reference 2 bytes in,
        // while pictures and BLOBs have it at the start of the element.
        const bool text = c.fType == K::kArrayText;
        const int32_t size = text ? kArrayTextElementSize : kArrayHandleElementSize;
        const int32_t n = ElementsWithin(h, v.fArray.fNbElements, size);
        for (int32_t i = 0; i < n; ++i)
            if (Handle e = RefAt(h, i * size + (text ? 2 : 0))) DisposeHandleChecked(e);
        DisposeRef(v.fArray.fData);
        v.fArray.fNbElements = 0;
        break;
    }
    // Elements of these arrays are not followed to other handles, so freeing the data block is
    // enough.
    case K::kArrayReal:
    case K::kArrayInteger:
    case K::kArrayLongint:
    case K::kArrayDate:
    case K::kArrayPointer:
    case K::kArrayString:
    case K::kArrayBoolean:
    case K::kArrayInteger64:
    case K::kArrayTime:
        DisposeRef(v.fArray.fData);
        v.fArray.fNbElements = 0;
        break;
    default:
        break;
    }
    c.fType = K::kUndefined;
}

// Copies a length-byte string of at most `max` characters, cut safely.
void CopyString(uint8_t* to, const uint8_t* from, int32_t max) {
    // Going through a local buffer lets source and target overlap. 256 bytes are enough for the
    // longest length-byte string, and the target needs room for max + 1 bytes.
    uint8_t s[256];
    std::memcpy(s, from, static_cast<size_t>(from[0]) + 1);
    TruncatePStringSafely(s, static_cast<int16_t>(std::clamp<int32_t>(max, 0, 255)));
    std::memcpy(to, s, static_cast<size_t>(s[0]) + 1);
}

// Keeps a stored capacity within what a length byte can express: 300 becomes 255 and a negative
// value becomes 0.
int16_t Capacity(const CellString& s) {
    return static_cast<int16_t>(std::clamp<int32_t>(s.fSize, 0, 255));
}

// Kinds whose payload a shallow copy moves unchanged: the inline strings of a short cell, and
// the kinds it gives no payload of its own.
template <typename Cell> bool CopiesOpaquely(K k) {
    if (!kIsLong<Cell> && (k == K::kStringField || k == K::kString)) return true;
    const int32_t n = Kind(k);
    return k == K::kCompound || n == 7 || n == 12 || (n >= 26 && n <= 29) || n == 31 || n > 32;
}

// Kinds whose payload a deep copy moves unchanged: the inline strings of a short cell, and
// the kinds without a payload that owns memory.
template <typename Cell> bool DuplicatesOpaquely(K k) {
    // Differs from the shallow list on purpose of ownership: kCompound is refused before this test
    // is made, and kinds 26 and 31 go on to the switch in DuplicateInto.
    if (!kIsLong<Cell> && (k == K::kStringField || k == K::kString)) return true;
    const int32_t n = Kind(k);
    return n == 7 || n == 12 || (n >= 27 && n <= 29) || n > 32;
}

// Copies the references themselves, so both cells then point at the same handles and just one of
// them may be disposed of. The target's former value is overwritten without being freed.
template <typename S, typename T> void ShallowCopy(const S& s, T& t) {
    t.fType = s.fType;
    const auto& a = s.uValue;
    auto& b = t.uValue;
    // Moves kShortCellPayload bytes even between two long cells; the rest of a long target's
    // payload keeps its former content. Only this path carries fFiller over.
    if (CopiesOpaquely<S>(s.fType)) {
        t.fFiller = s.fFiller;
        std::memcpy(b.fBytes, a.fBytes, kShortCellPayload);
        return;
    }
    switch (s.fType) {
    case K::kBoolean:
        b.fBoolean = a.fBoolean;
        break;
    case K::kInteger:
        b.fInteger = a.fInteger;
        break;
    case K::kLongint:
    case K::kTime:
        b.fLongint = a.fLongint;
        break;
    case K::kPointer:
        b.fPointer = a.fPointer;
        break;
    case K::kReal:
        b.fReal = a.fReal;
        break;
    case K::kInteger64:
        b.fInteger64 = a.fInteger64;
        break;
    case K::kDate:
        b.fDate = a.fDate;
        break;
    case K::kText:
        b.fText = a.fText;
        break;
    case K::kPicture:
    case K::kBlob:
        b.fPicture = a.fPicture;
        break;
    case K::kUndefined:
        break;
    default:
        if (IsArrayKind(s.fType)) b.fArray = a.fArray;
        // Strings with members of their own exist just in long cells; from a short cell they have
        // already left through the opaque path. The target takes over the source's capacity
        // together with its text.
        if constexpr (kIsLong<S> && kIsLong<T>) {
            if (s.fType == K::kString) {
                b.fString.fSize = a.fString.fSize;
                CopyString(b.fString.fString, a.fString.fString, Capacity(a.fString));
            } else if (s.fType == K::kStringField) {
                CopyString(b.fStringField.fString, a.fStringField.fString, kStringFieldMax);
            }
        }
        break;
    }
}

// Duplicates a handle into the reference; an absent one stays absent. False on failure.
bool DuplicateRef(const KzRef32<Handle>& from, KzRef32<Handle>& to) {
    // Cleared first, so a failed copy leaves no reference rather than a stale one that a later
    // disposal would free.
    to.setBits(0);
    Handle h = from.get();
    if (!h) return true;
    Handle copy = nullptr;
    if (!CopyHandleNoReserveOk(h, &copy)) return false;
    to = copy;
    return true;
}

// The element size of the arrays whose elements own nothing, 0 when it is not one; the
// string array's elements follow its 16-bit width.
int32_t PlainElementSize(K k, Handle h, int32_t* header) {
    *header = 0;
    switch (k) {
    case K::kArrayReal:
    case K::kArrayInteger64:
        return 8;
    case K::kArrayInteger:
        return 2;
    case K::kArrayLongint:
    case K::kArrayTime:
        return 4;
    case K::kArrayDate:
        return 6;
    case K::kArrayPointer:
        return kPointerRecordSize;
    case K::kArrayString:
        *header = 2;
        // The element width is the 16-bit word at the start of the block, so a block under 2 bytes
        // gives 0, which HoldsElements treats as not holding the array.
        return SizeOf(h) >= 2 ? LoadS16Native(reinterpret_cast<uint8_t*>(*h)) : 0;
    default:
        return 0;
    }
}

// Whether the handle holds every element 0 to count of the array.
bool HoldsElements(K k, Handle h, int32_t count) {
    if (count < 0) return false;
    // Booleans take one bit each, rounded up to whole bytes. A count of 8 means 9 elements, and (8
    // + 1 + 7) / 8 = 2 bytes.
    if (k == K::kArrayBoolean) return SizeOf(h) >= (int64_t{count} + 1 + 7) / 8;
    int32_t header = 0;
    const int32_t size = PlainElementSize(k, h, &header);
    if (size <= 0) return false;
    // The 64-bit sum keeps a huge count from overflowing into a small size. For a string array of
    // width 10 and count 3 the block needs 2 + 4 * 10 = 42 bytes.
    return int64_t{SizeOf(h)} >= header + (int64_t{count} + 1) * size;
}

// Declared ahead because DuplicateRows and DuplicateCell call each other: a row is a cell and may
// own handles itself.
template <typename Cell> void Duplicate(const Cell& s, Cell& t);

// The elements of a two-dimensional array, each duplicated; false when one could not be.
bool DuplicateRows(const CellArray& from, CellArray& to) {
    Handle h = from.fData.get();
    const int32_t count = from.fNbElements;
    // A missing data block fails here too, because it holds 0 elements and even a count of 0
    // requires one.
    if (count < 0 || ElementsWithin(h, count, sizeof(ShortValueCell)) != count + 1) return false;
    Handle rows = NewHandleNoReserve(GetHandleSize(h));
    if (!rows) return false;
    std::memset(*rows, 0, static_cast<size_t>(GetHandleSize(rows)));
    for (int32_t i = 0; i <= count; ++i) {
        const ShortValueCell source = ElementCell(h, i);
        ShortValueCell copy;
        Undefine(copy);
        Duplicate(source, copy);
        // Duplicate returns nothing, so failure is read from the kind: an undefined copy of a
        // defined row means the row could not be copied. A row that was undefined to begin with is
        // a normal result.
        if (copy.fType == K::kUndefined && source.fType != K::kUndefined) {
            // Rows 0 to i - 1 already own their copies and must be freed before the block. Row i
            // was never stored and its copy owns nothing.
            for (int32_t j = 0; j < i; ++j) {
                ShortValueCell made = ElementCell(rows, j);
                Dispose(made);
            }
            DisposeHandleChecked(rows);
            return false;
        }
        SetElementCell(rows, i, copy);
    }
    // The target is filled in after all rows have succeeded, so it never refers to a half-built
    // block.
    to.fNbElements = count;
    to.fCurrent = from.fCurrent;
    to.fData = rows;
    return true;
}

// Arrays of texts, pictures or BLOBs: each element's handle duplicated.
bool DuplicateHandleElements(const CellArray& from, CellArray& to, bool text) {
    Handle h = from.fData.get();
    const int32_t count = from.fNbElements;
    const int32_t size = text ? kArrayTextElementSize : kArrayHandleElementSize;
    const int32_t at = text ? 2 : 0;
    if (count < 0 || ElementsWithin(h, count, size) != count + 1) return false;
    Handle elements = NewHandleNoReserve(GetHandleSize(h));
    if (!elements) return false;
    // The whole block is copied to keep the bytes beside the references, such as the 2 in front of
    // each text handle. The references of elements 0 to count are then cleared, because until they
    // are replaced they would name the source's handles and the clean-up below would free those.
    std::memcpy(*elements, *h, static_cast<size_t>(GetHandleSize(h)));
    for (int32_t i = 0; i <= count; ++i)
        SetRefAt(elements, i * size + at, nullptr);
    for (int32_t i = 0; i <= count; ++i) {
        Handle source = RefAt(h, i * size + at);
        // An element without a handle stays without one in the copy; this is not a failure.
        if (!source) continue;
        Handle copy = nullptr;
        if (!CopyHandleNoReserveOk(source, &copy)) {
            for (int32_t j = 0; j < i; ++j)
                if (Handle made = RefAt(elements, j * size + at)) DisposeHandleChecked(made);
            DisposeHandleChecked(elements);
            return false;
        }
        SetRefAt(elements, i * size + at, copy);
    }
    to.fNbElements = count;
    to.fCurrent = from.fCurrent;
    to.fData = elements;
    return true;
}

// Expects a target whose payload is zeroed and owns nothing, as DuplicateCell prepares it. False
// may leave some members set, so the caller has to reset the cell.
template <typename S, typename T> bool DuplicateInto(const S& s, T& t) {
    const auto& a = s.uValue;
    auto& b = t.uValue;
    if (s.fType == K::kCompound) return false; // its block would have two owners
    if (DuplicatesOpaquely<S>(s.fType)) {
        t.fFiller = s.fFiller;
        std::memcpy(b.fBytes, a.fBytes, kShortCellPayload);
        return true;
    }
    switch (s.fType) {
    case K::kBoolean:
    case K::kInteger:
    case K::kLongint:
    case K::kTime:
    case K::kReal:
    case K::kInteger64:
    case K::kDate:
        // These kinds own no memory, so the shallow copy is already a full one.
        ShallowCopy(s, t);
        return true;
    case K::kUndefined:
        // In compiled mode an undefined cell can announce the array it will become: byte 0 holds
        // the array kind and bytes 2 and 3 a string width. These 4 bytes must survive the copy, or
        // InitTypedArrayFromUndefined could not build the array from it.
        if (IsCompiledMode() && a.fBytes[0] >= Kind(K::kArrayOfArray) &&
            a.fBytes[0] <= Kind(K::kArrayBoolean)) {
            t.fFiller = s.fFiller;
            std::memcpy(b.fBytes, a.fBytes, 4);
        }
        return true;
    case K::kPicture:
    case K::kBlob:
        b.fPicture.fSize = a.fPicture.fSize;
        return DuplicateRef(a.fPicture.fHandle, b.fPicture.fHandle);
    case K::kText:
        b.fText.fSize = a.fText.fSize;
        return DuplicateRef(a.fText.fHandle, b.fText.fHandle);
    case K::kPointer:
        return DuplicateRef(a.fPointer, b.fPointer);
    case K::kArrayOfArray:
        return DuplicateRows(a.fArray, b.fArray);
    case K::kArrayText:
        return DuplicateHandleElements(a.fArray, b.fArray, true);
    case K::kArrayPicture:
    case K::kArrayBlob:
        return DuplicateHandleElements(a.fArray, b.fArray, false);
    default:
        break;
    }
    if (IsArrayKind(s.fType) || s.fType == K::kArrayInteger64) {
        Handle h = a.fArray.fData.get();
        // An array without a data block is copied as such, but one whose block is shorter than its
        // count claims is refused, so the copy does not inherit a count that reads past its end.
        if (h && !HoldsElements(s.fType, h, a.fArray.fNbElements)) return false;
        b.fArray.fNbElements = a.fArray.fNbElements;
        b.fArray.fCurrent = a.fArray.fCurrent;
        return DuplicateRef(a.fArray.fData, b.fArray.fData);
    }
    if constexpr (kIsLong<S> && kIsLong<T>) {
        if (s.fType == K::kString) {
            b.fString.fSize = a.fString.fSize;
            CopyString(b.fString.fString, a.fString.fString, Capacity(a.fString));
            return true;
        }
        if (s.fType == K::kStringField) {
            CopyString(b.fStringField.fString, a.fStringField.fString, kStringFieldMax);
            return true;
        }
    }
    return true;
}

template <typename S, typename T> void DuplicateCell(const S& s, T& t) {
    // For a cell copied onto itself nothing must happen. The addresses are compared untyped
    // because the two cells may be of different layouts.
    if (static_cast<const void*>(&s) == static_cast<const void*>(&t)) return;
    // The copy is made before the target's value goes: the source may share the target's
    // handles (a variable's cell read without a copy, changed and given back to it).
    T copy;
    // Unset references have to read as absent, and the whole cell is written to the target below,
    // including bytes that the kind does not use.
    std::memset(&copy.uValue, 0, sizeof copy.uValue);
    copy.fType = s.fType;
    copy.fFiller = 0;
    // On failure the target still loses its former value and ends up kUndefined. No result is
    // returned, so callers that care compare the kinds afterwards.
    if (!DuplicateInto(s, copy)) Undefine(copy);
    Dispose(t);
    std::memcpy(static_cast<void*>(&t), &copy, sizeof t);
}

template <typename Cell> void Duplicate(const Cell& s, Cell& t) {
    DuplicateCell(s, t);
}

// The first `max` characters of a text handle as a length-byte string, cut safely.
void TextOf(const CellText& text, int32_t max, uint8_t* out) {
    Handle h = text.fHandle.get();
    // The length is the smallest of the stored size, the handle's real size and max, and never
    // below 0. A size of 300 over a 200-byte handle with max 255 gives 200. The output needs max +
    // 1 bytes.
    const int32_t n = std::clamp<int32_t>(std::min<int32_t>(text.fSize, SizeOf(h)), 0, max);
    out[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(out + 1, *h, static_cast<size_t>(n));
    TruncatePStringSafely(out, static_cast<int16_t>(max));
}

// A text cell of the string, with a new handle (none, length 0, without memory).
void MakeText(const uint8_t* string, ValueCell& cell) {
    // Overwrites the payload without freeing it, so a cell that owns a handle has to be disposed
    // of first, as ConvertValueToKind does. A null string gives an empty text.
    cell.fType = K::kText;
    const int32_t n = string ? string[0] : 0;
    Handle h = NewHandleNoReserve(n);
    cell.uValue.fText.fHandle = h;
    // The length is set to 0 when there is no handle, so the cell never claims characters it does
    // not have.
    cell.uValue.fText.fSize = h ? static_cast<int16_t>(n) : 0;
    if (h && n > 0) std::memcpy(*h, string + 1, static_cast<size_t>(n));
}

} // namespace

void DisposeValue(ValueCell& cell) {
    Dispose(cell);
}

void DisposeValue(ShortValueCell& cell) {
    Dispose(cell);
}

// Both cells share their handles afterwards. Use DuplicateValue when the two are to live and be
// disposed of independently.
void CopyValueCell(const ValueCell& source, ValueCell& target) {
    ShallowCopy(source, target);
}

void CopyValueCell(const ShortValueCell& source, ShortValueCell& target) {
    ShallowCopy(source, target);
}

void CopyValueCell(const ShortValueCell& source, ValueCell& target) {
    ShallowCopy(source, target);
}

// The target must hold a valid value, or be kUndefined, on entry because its old handles are
// freed. Check its kind afterwards to learn whether the copy succeeded.
void DuplicateValue(const ValueCell& source, ValueCell& target) {
    DuplicateCell(source, target);
}

void DuplicateValue(const ShortValueCell& source, ShortValueCell& target) {
    DuplicateCell(source, target);
}

void DuplicateValue(const ShortValueCell& source, ValueCell& target) {
    DuplicateCell(source, target);
}

// Copies the bytes into the target's own handle, which is resized in place, so others that refer
// to that handle see the new content. An empty source removes the target's handle.
bool CopyHandleInto(Handle source, KzRef32<Handle>* target) {
    if (!target) return false;
    Handle to = target->get();
    // Without this test a handle copied onto itself would go through needless resizing and an
    // overlapping memcpy.
    if (source && source == to) return true;
    const int32_t size = SizeOf(source);
    if (size == 0) {
        if (to) DisposeHandleChecked(to);
        target->setBits(0);
        return true;
    }
    if (!to) {
        to = NewHandleChecked(size);
        if (!to) return false;
        *target = to;
    } else if (SetHandleSizeChecked(to, size) != noErr) {
        return false;
    }
    std::memcpy(*to, *source, static_cast<size_t>(size));
    return true;
}

// Updates a cell in place instead of replacing it, keeping its handles where it can. False means
// that this shortcut does not apply or that memory ran out.
bool CopyIntoSameKindCell(const ValueCell& source, ValueCell& target) {
    if (source.fType != target.fType) return false;
    const auto& a = source.uValue;
    auto& b = target.uValue;
    switch (source.fType) {
    case K::kBoolean:
    case K::kInteger:
    case K::kLongint:
    case K::kTime:
    case K::kInteger64:
    case K::kReal:
    case K::kDate:
        ShallowCopy(source, target);
        return true;
    case K::kString:
        // A string keeps its declared capacity, so cells of different capacities are refused
        // rather than cut.
        if (a.fString.fSize != b.fString.fSize) return false;
        CopyString(b.fString.fString, a.fString.fString, Capacity(b.fString));
        return true;
    case K::kStringField:
        CopyString(b.fStringField.fString, a.fStringField.fString, kStringFieldMax);
        return true;
    case K::kPointer:
        return CopyHandleInto(a.fPointer.get(), &b.fPointer);
    case K::kPicture:
    case K::kBlob:
        // The size is changed after the bytes have arrived; if the handle could not be resized,
        // the old size still matches the old content.
        if (!CopyHandleInto(a.fPicture.fHandle.get(), &b.fPicture.fHandle)) return false;
        b.fPicture.fSize = a.fPicture.fSize;
        return true;
    case K::kText:
        if (!CopyHandleInto(a.fText.fHandle.get(), &b.fText.fHandle)) return false;
        b.fText.fSize = a.fText.fSize;
        return true;
    case K::kUndefined:
        return true;
    default:
        if (IsArrayKind(source.fType)) {
            // Arrays are accepted just when both cells already refer to the same data block; then
            // the element count and the current element are all that can differ.
            if (a.fArray.fData.bits() != b.fArray.fData.bits()) return false;
            b.fArray.fNbElements = a.fArray.fNbElements;
            b.fArray.fCurrent = a.fArray.fCurrent;
            return true;
        }
        return false;
    }
}

namespace {

bool IsNumeric(K k) {
    return k == K::kReal || k == K::kInteger || k == K::kLongint || k == K::kTime ||
           k == K::kInteger64;
}

// The source's value as a real, a long and whether it is not zero; false for no number.
struct Number {
    K kind;
    double real;
    int64_t integer; // for the integer kinds and the boolean
};

// Gives 0 for kinds that are no number, which looks like a real zero; ConvertNumber therefore
// rejects those kinds before calling it.
Number NumberOf(const ValueCell& s) {
    const auto& v = s.uValue;
    switch (s.fType) {
    case K::kReal:
        return Number{s.fType, v.fReal, 0};
    case K::kInteger:
        return Number{s.fType, static_cast<double>(v.fInteger), v.fInteger};
    case K::kLongint:
    case K::kTime:
        return Number{s.fType, static_cast<double>(v.fLongint), v.fLongint};
    case K::kInteger64: {
        const int64_t x = Int64Value(v.fInteger64);
        return Number{s.fType, static_cast<double>(x), x};
    }
    case K::kBoolean:
        return Number{s.fType, v.fBoolean ? 1.0 : 0.0, v.fBoolean ? 1 : 0};
    default:
        return Number{s.fType, 0, 0};
    }
}

// The target's kind is the request and stays unchanged. With allowBoolean clear, a boolean
// converts to nothing but a boolean, and no number converts to a boolean.
bool ConvertNumber(const ValueCell& source, ValueCell& target, bool allowBoolean) {
    const K from = source.fType, to = target.fType;
    const bool sourceBoolean = from == K::kBoolean;
    if (!IsNumeric(from) && !sourceBoolean) return false;
    if (to == K::kBoolean) {
        if (sourceBoolean) {
            target.uValue.fBoolean = source.uValue.fBoolean;
            return true;
        }
        if (!allowBoolean) return false;
        const Number n = NumberOf(source);
        bool value = false;
        // A real is tested after RoundToLong, so a fraction that becomes 0 there counts as false.
        // A 64-bit integer needs both halves tested: 4294967296 has a low half of 0.
        if (from == K::kReal)
            value = RoundToLong(&n.real) != 0;
        else if (from == K::kInteger64)
            value = source.uValue.fInteger64.fHigh != 0 || source.uValue.fInteger64.fLow != 0;
        else
            value = n.integer != 0;
        target.uValue.fBoolean = value ? 1 : 0;
        return true;
    }
    if (sourceBoolean && !allowBoolean) return false;
    const Number n = NumberOf(source);
    auto& b = target.uValue;
    // Copies: the packed payload's members are not aligned for their types.
    const double real = source.uValue.fReal;
    // Both copies are taken whatever the source kind is; they mean something only in the branches
    // that have checked for that kind.
    const CellInteger64 wide = source.uValue.fInteger64;
    switch (to) {
    case K::kReal:
        if (from == K::kInteger64)
            b.fReal = Int64ToReal(&wide);
        else
            b.fReal = n.real;
        return true;
    case K::kInteger64:
        if (from == K::kReal)
            Int64FromReal(&real, &b.fInteger64);
        else if (sourceBoolean)
            Int64Clear(&b.fInteger64);
        else
            b.fInteger64 = Int64Halves(n.integer); // integers sign-extended
        return true;
    case K::kLongint:
    case K::kTime:
        if (from == K::kReal)
            b.fLongint = RoundToLong(&real);
        else if (from == K::kInteger64)
            b.fLongint = Int64ToLong(&wide);
        else
            b.fLongint = static_cast<int32_t>(n.integer);
        return true;
    // Values that do not fit lose their upper bits instead of failing: a longint of 70000 becomes
    // 70000 - 65536 = 4464.
    case K::kInteger:
        if (from == K::kReal)
            b.fInteger = static_cast<int16_t>(RoundToLong(&real));
        else if (from == K::kInteger64)
            b.fInteger = static_cast<int16_t>(Int64ToLong(&wide));
        else
            b.fInteger = static_cast<int16_t>(static_cast<uint16_t>(n.integer));
        return true;
    default:
        return false;
    }
}

} // namespace

// The caller sets target.fType to the wanted kind, and for kString also the capacity, before the
// call. The target must be a valid value of that kind, since the text and same-kind cases free
// what it holds.
bool ConvertValueToKind(const ValueCell& source, ValueCell& target, bool allowBoolean) {
    const K from = source.fType, to = target.fType;
    const auto& a = source.uValue;
    auto& b = target.uValue;
    switch (to) {
    case K::kBoolean:
    case K::kReal:
    case K::kInteger64:
    case K::kLongint:
    case K::kTime:
    case K::kInteger:
        return ConvertNumber(source, target, allowBoolean);
    case K::kStringField:
        if (from == K::kStringField) {
            CopyString(b.fStringField.fString, a.fStringField.fString, kStringFieldMax);
        } else if (from == K::kString) {
            CopyString(b.fStringField.fString, a.fString.fString, kStringFieldMax);
        } else if (from == K::kText) {
            // A text yields at most 80 characters here, whereas the string sources are cut at
            // kStringFieldMax.
            TextOf(a.fText, 80, b.fStringField.fString);
        } else {
            return false;
        }
        return true;
    case K::kString: {
        // The capacity belongs to the target and is left as it is; longer text is cut to it and
        // the conversion still succeeds.
        const int16_t capacity = Capacity(b.fString);
        uint8_t s[256];
        if (from == K::kStringField)
            CopyString(s, a.fStringField.fString, capacity);
        else if (from == K::kString)
            CopyString(s, a.fString.fString, capacity);
        else if (from == K::kText)
            ValueToString255(source, s);
        else
            return false;
        CopyString(b.fString.fString, s, capacity);
        return true;
    }
    case K::kText:
        if (from == K::kStringField || from == K::kString) {
            uint8_t s[256];
            CopyString(s, from == K::kString ? a.fString.fString : a.fStringField.fString, 255);
            // The characters are already in the local buffer, so the target's old text can go
            // before the new handle is made.
            DisposeValue(target);
            MakeText(s, target);
            return true;
        }
        if (from != K::kText) return false;
        DuplicateValue(source, target);
        // True is returned even then, so a caller cannot tell a lack of memory from an empty
        // source by the result.
        if (target.fType != K::kText) { // no memory for the copy: an empty text
            target.fType = K::kText;
            target.uValue.fText.fSize = 0;
            target.uValue.fText.fHandle.setBits(0);
        }
        return true;
    default:
        if (from != to) return false;
        DuplicateValue(source, target);
        // DuplicateValue may have changed target.fType, hence the comparison with the kind saved
        // at the start: a failed copy reads kUndefined and gives false.
        return target.fType == to || from == K::kUndefined;
    }
}

// A string cell keeps its kind and capacity and the text is cut to fit. A cell of another kind
// becomes a text with a new handle, its former payload not being freed, so it must not own one.
void ValueParamToText(const uint8_t* string, ValueCell& cell) {
    if (cell.fType == K::kString) {
        const uint8_t empty[1] = {0};
        CopyString(cell.uValue.fString.fString, string ? string : empty,
                   Capacity(cell.uValue.fString));
        return;
    }
    MakeText(string, cell);
}

bool ValueToString255(const ValueCell& cell, uint8_t* out) {
    if (!out) return false;
    // Set before the kind is looked at, so a cell that is no string still leaves an empty string
    // along with the false result. The buffer needs 256 bytes.
    out[0] = 0;
    switch (cell.fType) {
    case K::kText:
        TextOf(cell.uValue.fText, 255, out);
        return true;
    case K::kString:
        CopyString(out, cell.uValue.fString.fString, 255);
        return true;
    case K::kStringField:
        CopyString(out, cell.uValue.fStringField.fString, kStringFieldMax);
        return true;
    default:
        return false;
    }
}

void ValueToString80(const ValueCell& cell, uint8_t* out) {
    if (!out) return;
    if (cell.fType == K::kText) {
        TextOf(cell.uValue.fText, 80, out);
        return;
    }
    // The string is written in full and then cut, so out needs 256 bytes although the result has
    // at most 80 characters.
    ValueToString255(cell, out);
    TruncatePStringSafely(out, 80);
}

// Turns the announcement that a compiled-mode undefined cell carries into a real array with just
// element 0, zeroed, and a count of 0. False leaves the cell untouched.
bool InitTypedArrayFromUndefined(ValueCell& cell) {
    if (!IsCompiledMode() || cell.fType != K::kUndefined) return false;
    const uint8_t announced = cell.uValue.fBytes[0];
    if (announced < Kind(K::kArrayOfArray) || announced > Kind(K::kArrayBoolean)) return false;
    const K kind = static_cast<K>(announced);
    int32_t size = 8;
    int16_t width = 0;
    switch (kind) {
    case K::kArrayString:
        width = LoadS16Native(cell.uValue.fBytes + 2);
        if (width < 0) return false;
        // The block starts with the 2-byte width, followed by element 0: a width of 20 takes 22
        // bytes.
        size = width + 2;
        break;
    case K::kArrayText:
        size = kArrayTextElementSize;
        break;
    case K::kArrayPicture:
        size = kArrayHandleElementSize;
        break;
    case K::kArrayOfArray:
        size = sizeof(ShortValueCell);
        break;
    case K::kArrayPointer:
        size = kPointerRecordSize;
        break;
    default:
        // One element of the remaining kinds fits in 8 bytes, the size of a real.
        size = 8;
        break;
    }
    Handle h = NewHandleChecked(size);
    if (!h) return false;
    std::memset(*h, 0, static_cast<size_t>(size));
    if (kind == K::kArrayString)
        Store16Native(reinterpret_cast<uint8_t*>(*h), static_cast<uint16_t>(width));
    if (kind == K::kArrayOfArray) {
        // The row gets its kind explicitly, so that disposing of or copying the array finds a
        // proper empty cell in element 0.
        ShortValueCell row{};
        row.fType = K::kUndefined;
        SetElementCell(h, 0, row);
    }
    cell.fType = kind;
    cell.fFiller = 0;
    // Clears the announcement, which is why kind and width were read earlier. The zeroed payload
    // also supplies the count and the current element.
    std::memset(&cell.uValue, 0, sizeof cell.uValue);
    cell.uValue.fArray.fData = h;
    return true;
}

const char* CStringToPString(const char* source, uint8_t* out, size_t outSize) {
    if (!source) return nullptr;
    const size_t length = std::strlen(source);
    if (out && outSize >= 2) {
        // One byte is kept for the length and one for a closing zero. For "hello" and an outSize
        // of 5, n is 3 and the buffer receives 3, h, e, l, 0.
        const size_t n = std::min<size_t>({length, 255, outSize - 2});
        out[0] = static_cast<uint8_t>(n);
        std::memcpy(out + 1, source, n);
        out[1 + n] = 0;
    } else if (out && outSize == 1) {
        out[0] = 0;
    }
    // Points past the source's closing zero even when the copy was cut, so strings stored one
    // after another can be walked with repeated calls.
    return source + length + 1;
}

// The output needs the string's length + 1 bytes, at most 256. A null source gives an empty
// string.
void PStringToCString(const uint8_t* source, char* out) {
    if (!out) return;
    const size_t n = source ? source[0] : 0;
    if (n > 0) std::memcpy(out, source + 1, n);
    out[n] = 0;
}

int32_t ValueToLong(const ValueCell& value) {
    switch (value.fType) {
    case ValueKind::kReal: {
        const double x = value.uValue.fReal;
        return RoundToLong(&x);
    }
    case ValueKind::kLongint:
        return value.uValue.fLongint;
    case ValueKind::kInteger64: {
        const CellInteger64 x = value.uValue.fInteger64;
        return Int64ToLong(&x);
    }
    default:
        // A time and a 16-bit integer too: they are no numbers of this conversion.
        return 0;
    }
}

// True is no proof of a change: cells of different kinds always differ, and so do kinds without a
// case here, among them texts, pictures and 16-bit integers, even with equal contents.
bool ValuesDiffer(const ValueCell& a, const ValueCell& b) {
    if (a.fType != b.fType) return true;
    const LongPayload& x = a.uValue;
    const LongPayload& y = b.uValue;
    switch (a.fType) {
    case K::kStringField: {
        // A string field holds at most 81 characters, whatever its length byte claims.
        Str255 left = {0};
        Str255 right = {0};
        left[0] = std::min<uint8_t>(x.fStringField.fString[0], kStringFieldMax);
        right[0] = std::min<uint8_t>(y.fStringField.fString[0], kStringFieldMax);
        std::memcpy(left + 1, x.fStringField.fString + 1, left[0]);
        std::memcpy(right + 1, y.fStringField.fString + 1, right[0]);
        return ComparePStrings(left, right) != 0;
    }
    case K::kString:
        return ComparePStrings(x.fString.fString, y.fString.fString) != 0;
    case K::kReal:
        // A NaN differs from itself under this comparison, so a real holding one is always
        // reported as different.
        return double{x.fReal} != double{y.fReal};
    case K::kDate:
        return x.fDate.fDay != y.fDate.fDay || x.fDate.fMonth != y.fDate.fMonth ||
               x.fDate.fYear != y.fDate.fYear;
    case K::kBoolean:
        return x.fBoolean != y.fBoolean;
    case K::kLongint:
    case K::kTime:
        return int32_t{x.fLongint} != int32_t{y.fLongint};
    case K::kInteger64:
        return x.fInteger64.fHigh != y.fInteger64.fHigh || x.fInteger64.fLow != y.fInteger64.fLow;
    default:
        return true;
    }
}
