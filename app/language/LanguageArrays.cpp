/*
 * Creates, extends, reads, searches and shortens the typed arrays held in value cells, whose
 * elements lie in one relocatable block. Elements are counted from 1, with a slot kept for element
 * 0. Appending grows the block through GrowByOne, writes the element and raises the count last, so
 * a failure leaves the old count valid. Text and picture elements refer to handles the array owns:
 * data is copied on the way in and disposed of on replacement or deletion. Numeric functions pass
 * a value on to the function for the array's own kind, and the element readers give 0, false or
 * empty text when the element does not exist.
 */
#include "language/LanguageArrays.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/CompiledMode.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using namespace arraycells;

namespace {

using K = ValueKind;

void SetHandleAt(uint8_t* p, Handle h) {
    // Handles are stored as 32-bit references, so they must be read back with HandleAt, not copied
    // out as pointers.
    Store32Native(p, ToRef32(h));
}

bool BitAt(Handle h, int32_t i) {
    // Bits count from the lowest of each byte, element 0 first: element 10 is bit 2 of byte 1.
    return ((*h)[i / 8] >> (i % 8)) & 1;
}

void SetBitAt(Handle h, int32_t i, bool on) {
    uint8_t& byte = reinterpret_cast<uint8_t&>((*h)[i / 8]);
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    byte = on ? (byte | bit) : (byte & ~bit);
}

// A real truncated toward zero into 32 (or 64) bits; NaN gives 0 and the ends are kept.
int32_t TruncToLong(double x) {
    // Tested first because a NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

int16_t LowWord(int64_t x) {
    // Keeps the low 16 bits: 40000 becomes -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(x)));
}

int16_t TruncToLowWord(double x) {
    // The bound lies just under 2 to the 63rd, so the cast is defined for all that pass;
    // infinities give 0 as well.
    if (std::isnan(x) || std::fabs(x) >= 9.2e18) return 0;
    return LowWord(static_cast<int64_t>(x));
}

// Overwrites the cell without disposing of its old value, so the caller must have dealt with that.
// The cell stays undefined until the block exists, which is how a failure leaves it.
bool MakeEmpty(ValueCell& cell, K kind, int16_t width) {
    const int64_t bytes = ArrayBytesFor(kind, 0, width);
    cell.fType = K::kUndefined;
    std::memset(&cell.uValue, 0, sizeof cell.uValue);
    if (bytes < 0) return false;
    Handle h = NewHandleChecked(static_cast<Size>(bytes));
    if (!h) return false;
    std::memset(*h, 0, static_cast<size_t>(bytes));
    // String arrays keep their element width at the start of the block. It is written after the
    // clearing, which would erase it.
    if (kind == K::kArrayString) Store16Native(reinterpret_cast<uint8_t*>(*h), width);
    cell.fType = kind;
    cell.fFiller = 0;
    cell.uValue.fArray.fData = h;
    return true;
}

// Makes room for element count + 1 of a sound array, the new bytes cleared; false, the array as
// it was, when it cannot grow.
bool GrowByOne(ValueCell& cell, int32_t* oldSize) {
    // Only the block grows here; the caller writes the element and then raises the count. The
    // upper bound keeps count + 1 within 32 bits.
    if (!IsSoundArray(cell) || Count(cell) >= INT32_MAX - 1) return false;
    Handle h = Elements(cell);
    const int64_t bytes = ArrayBytesFor(cell.fType, Count(cell) + 1, Width(h));
    // No allocation is tried in this case, so the memory error has to be recorded by hand.
    if (bytes < 0 || bytes > kArrayBytesLimit) {
        gLastError = memFullErr;
        return false;
    }
    *oldSize = GetHandleSize(h);
    // The block may already be large enough. Boolean elements share bytes: going from 4 to 5
    // elements needs no new byte, while going from 7 to 8 does, as element 0 takes a bit too.
    if (bytes > *oldSize) {
        // The block may move when it grows, so callers take ElementAt only after this function
        // returns.
        if (SetHandleSizeChecked(h, static_cast<Size>(bytes)) != noErr) return false;
        std::memset(*h + *oldSize, 0, static_cast<size_t>(bytes - *oldSize));
    }
    return true;
}

// The string cut to at most `max` characters without splitting a two-byte character.
void CutString(const uint8_t* from, int32_t max, uint8_t* to) {
    // The whole string is copied before it is cut, so the target needs room for the full source
    // (up to 256 bytes), whatever the maximum is.
    std::memcpy(to, from, static_cast<size_t>(from[0]) + 1);
    TruncatePStringSafely(to, static_cast<int16_t>(std::clamp<int32_t>(max, 0, 255)));
}

// Writes the string into element i of a fixed-width array, cut to w - 1 characters.
void PutStringElement(ValueCell& cell, int32_t i, const uint8_t* text) {
    // The width includes the length byte: an element of width 10 holds 9 bytes of text.
    const int32_t w = Width(Elements(cell));
    uint8_t s[256];
    CutString(text, w - 1, s);
    uint8_t* e = ElementAt(cell, i);
    // The text is already in the local buffer, so it may even come from this element. Clearing
    // removes the tail of a longer old string.
    std::memset(e, 0, static_cast<size_t>(w));
    std::memcpy(e, s, static_cast<size_t>(s[0]) + 1);
}

// A new handle of the bytes (an empty one for none); null without memory.
Handle NewTextHandle(const void* bytes, int32_t n) {
    // Empty text gives a real handle of size 0, so null can only mean that memory ran out.
    Handle h = NewHandleChecked(n);
    if (h && n > 0) std::memcpy(*h, bytes, static_cast<size_t>(n));
    return h;
}

int16_t TextLength(int32_t size) {
    // The length field of an element is a signed 16-bit word. Longer text is recorded as 32767
    // while its handle keeps all the bytes.
    return static_cast<int16_t>(std::min<int32_t>(size, 0x7FFF));
}

int32_t FirstSearched(const ValueCell& cell, int32_t start) {
    if (!IsSoundArray(cell)) return -1;
    // A start below 1 becomes 1, which keeps element 0 out of searches. A start past the last
    // element, or an empty array, gives -1.
    const int32_t first = std::max<int32_t>(start, 1);
    return first > Count(cell) ? -1 : first;
}

} // namespace

bool InitEmptyRealArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayReal, 0);
}
bool InitEmptyIntegerArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayInteger, 0);
}
bool InitEmptyLongArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayLongint, 0);
}
bool InitEmptyDateArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayDate, 0);
}
bool InitEmptyTextArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayText, 0);
}
bool InitEmptyPictureArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayPicture, 0);
}
bool InitEmptyPointerArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayPointer, 0);
}
bool InitEmptyStringArray(ValueCell& cell, int16_t width) {
    return MakeEmpty(cell, K::kArrayString, width);
}
bool InitEmptyBooleanArray(ValueCell& cell) {
    return MakeEmpty(cell, K::kArrayBoolean, 0);
}

bool InitEmptyArrayOfKind(ValueCell& cell, ValueKind kind, int16_t width) {
    const int32_t k = static_cast<int32_t>(kind);
    // Kinds outside 14 to 22 are refused, but the cell is still made undefined, just as when
    // memory runs out.
    if (k < 14 || k > 22) {
        cell.fType = K::kUndefined;
        std::memset(&cell.uValue, 0, sizeof cell.uValue);
        return false;
    }
    return MakeEmpty(cell, kind, width);
}

// The common entry for numeric appends. The integer, real and boolean functions send arrays of
// other kinds here, and this one sends them to the function for the array's kind, so the calls end
// after one step. A kind not listed is refused here.
bool AppendNumberArrayElement(ValueCell& cell, int32_t value) {
    switch (cell.fType) {
    case K::kArrayReal:
        return AppendRealArrayElement(cell, value);
    case K::kArrayInteger:
        // Takes the low 16 bits: 70000 is appended as 4464.
        return AppendIntegerArrayElement(cell, LowWord(value));
    case K::kArrayBoolean:
        return AppendBooleanArrayElement(cell, value != 0);
    case K::kArrayLongint: {
        int32_t old = 0;
        if (!GrowByOne(cell, &old)) return false;
        const int32_t n = Count(cell) + 1;
        Store32Native(ElementAt(cell, n), static_cast<uint32_t>(value));
        cell.uValue.fArray.fNbElements = n;
        return true;
    }
    default:
        return false;
    }
}

bool AppendIntegerArrayElement(ValueCell& cell, int16_t value) {
    if (cell.fType != K::kArrayInteger) return AppendNumberArrayElement(cell, value);
    int32_t old = 0;
    if (!GrowByOne(cell, &old)) return false;
    const int32_t n = Count(cell) + 1;
    Store16Native(ElementAt(cell, n), static_cast<uint16_t>(value));
    cell.uValue.fArray.fNbElements = n;
    return true;
}

bool AppendRealArrayElement(ValueCell& cell, double value) {
    // An array of another kind gets the real rounded to a long, which may then be narrowed
    // further: an integer array keeps only its low 16 bits.
    if (cell.fType != K::kArrayReal) return AppendNumberArrayElement(cell, RoundToLong(&value));
    int32_t old = 0;
    if (!GrowByOne(cell, &old)) return false;
    const int32_t n = Count(cell) + 1;
    std::memcpy(ElementAt(cell, n), &value, sizeof value);
    cell.uValue.fArray.fNbElements = n;
    return true;
}

bool AppendBooleanArrayElement(ValueCell& cell, bool value) {
    if (cell.fType != K::kArrayBoolean) return AppendNumberArrayElement(cell, value ? 1 : 0);
    int32_t old = 0;
    if (!GrowByOne(cell, &old)) return false;
    const int32_t n = Count(cell) + 1;
    // Written for false as well, because the bit may lie in a byte already in use and still hold
    // the value of a deleted element.
    SetBitAt(Elements(cell), n, value);
    cell.uValue.fArray.fNbElements = n;
    return true;
}

bool AppendTextArrayElement(ValueCell& cell, ConstStr255Param text) {
    const uint8_t empty[1] = {0};
    if (!text) text = empty;
    int32_t old = 0;
    if (cell.fType == K::kArrayText) {
        // The text is allocated before the array grows. If either step fails the count is
        // unchanged, and the new handle is disposed of.
        Handle t = NewTextHandle(text + 1, text[0]);
        if (!t) return false;
        if (!GrowByOne(cell, &old)) {
            DisposeHandleChecked(t);
            return false;
        }
        const int32_t n = Count(cell) + 1;
        uint8_t* e = ElementAt(cell, n);
        Store16Native(e, static_cast<uint16_t>(text[0]));
        // A text element is a 16-bit length followed by the handle reference at byte 2.
        SetHandleAt(e + 2, t);
        cell.uValue.fArray.fNbElements = n;
        return true;
    }
    if (cell.fType == K::kArrayString) {
        if (!GrowByOne(cell, &old)) return false;
        const int32_t n = Count(cell) + 1;
        PutStringElement(cell, n, text);
        cell.uValue.fArray.fNbElements = n;
        return true;
    }
    return false;
}

bool AppendTextArrayElementFromHandle(ValueCell& cell, Handle text) {
    int32_t old = 0;
    if (cell.fType == K::kArrayText) {
        Handle copy = nullptr;
        // Null text is accepted and stored as a null reference with length 0, whereas
        // AppendTextArrayElement stores an empty handle.
        if (text && !CopyHandleNoReserveOk(text, &copy)) return false;
        if (!GrowByOne(cell, &old)) {
            if (copy) DisposeHandleChecked(copy);
            return false;
        }
        const int32_t n = Count(cell) + 1;
        uint8_t* e = ElementAt(cell, n);
        Store16Native(e, static_cast<uint16_t>(copy ? TextLength(SizeOf(copy)) : 0));
        SetHandleAt(e + 2, copy);
        cell.uValue.fArray.fNbElements = n;
        return true;
    }
    if (cell.fType == K::kArrayString) {
        uint8_t s[256] = {0};
        if (text && *text) {
            // Cut to 255 bytes so that the size fits the length byte; PutStringElement then cuts
            // to the element width.
            s[0] = static_cast<uint8_t>(std::min<int32_t>(SizeOf(text), 255));
            std::memcpy(s + 1, *text, s[0]);
        }
        if (!GrowByOne(cell, &old)) return false;
        const int32_t n = Count(cell) + 1;
        PutStringElement(cell, n, s);
        cell.uValue.fArray.fNbElements = n;
        return true;
    }
    return false;
}

// Picks the append by the kind of the value. Numbers convert between numeric arrays and strings go
// to text or string arrays, while dates, pictures and pointers need an array of their own kind.
bool AppendValueToArray(ValueCell& array, const ValueCell& value) {
    const auto& v = value.uValue;
    int32_t old = 0;
    switch (value.fType) {
    case K::kStringField:
        return AppendTextArrayElement(array, v.fStringField.fString);
    case K::kString: {
        uint8_t s[256];
        CutString(v.fString.fString, 255, s);
        return AppendTextArrayElement(array, s);
    }
    case K::kReal: {
        const double real = v.fReal;
        // A real array takes the value as it is. For other kinds it is rounded first, so 2.7 goes
        // into a long array as 3.
        if (array.fType == K::kArrayReal) return AppendRealArrayElement(array, real);
        return AppendNumberArrayElement(array, RoundToLong(&real));
    }
    case K::kText:
        return AppendTextArrayElementFromHandle(array, v.fText.fHandle.get());
    case K::kDate: {
        if (array.fType != K::kArrayDate || !GrowByOne(array, &old)) return false;
        const int32_t n = Count(array) + 1;
        uint8_t* e = ElementAt(array, n);
        // A date element is three 16-bit words: day, month, year.
        Store16Native(e, static_cast<uint16_t>(v.fDate.fDay));
        Store16Native(e + 2, static_cast<uint16_t>(v.fDate.fMonth));
        Store16Native(e + 4, static_cast<uint16_t>(v.fDate.fYear));
        array.uValue.fArray.fNbElements = n;
        return true;
    }
    case K::kBoolean:
        return AppendBooleanArrayElement(array, v.fBoolean != 0);
    case K::kInteger:
        if (array.fType == K::kArrayInteger) return AppendIntegerArrayElement(array, v.fInteger);
        return AppendNumberArrayElement(array, v.fInteger);
    case K::kLongint:
    // Times are appended as plain longs, so a numeric array keeps no sign that the value was a
    // time.
    case K::kTime:
        return AppendNumberArrayElement(array, v.fLongint);
    case K::kPicture:
    case K::kBlob: {
        if (array.fType != K::kArrayPicture) return false;
        Handle copy = nullptr;
        // Copied before the growth so that a failed copy leaves the array alone. A null handle is
        // valid and is stored as a null reference.
        if (Handle h = v.fPicture.fHandle.get(); h && !CopyHandleNoReserveOk(h, &copy))
            return false;
        if (!GrowByOne(array, &old)) {
            if (copy) DisposeHandleChecked(copy);
            return false;
        }
        const int32_t n = Count(array) + 1;
        SetHandleAt(ElementAt(array, n), copy);
        array.uValue.fArray.fNbElements = n;
        return true;
    }
    case K::kPointer: {
        if (array.fType != K::kArrayPointer || !GrowByOne(array, &old)) return false;
        const int32_t n = Count(array) + 1;
        uint8_t* e = ElementAt(array, n);
        // Cleared first because the source may be null or shorter than a record; what it does not
        // supply stays 0, and a longer source is cut to the record size.
        std::memset(e, 0, kPointerRecordSize);
        if (Handle h = v.fPointer.get(); h && *h)
            std::memcpy(e, *h,
                        static_cast<size_t>(std::min<int32_t>(SizeOf(h), kPointerRecordSize)));
        array.uValue.fArray.fNbElements = n;
        return true;
    }
    default:
        return false;
    }
}

bool GetBooleanArrayElement(const ValueCell& cell, int32_t index) {
    return cell.fType == K::kArrayBoolean && ArrayHoldsIndex(cell, index) &&
           BitAt(Elements(cell), index);
}

int16_t GetIntegerArrayElement(const ValueCell& cell, int32_t index) {
    if (cell.fType != K::kArrayInteger || !ArrayHoldsIndex(cell, index)) return 0;
    return LoadS16Native(ElementAt(cell, index));
}

int32_t GetNumberArrayElement(const ValueCell& cell, int32_t index) {
    if (cell.fType == K::kArrayLongint)
        return ArrayHoldsIndex(cell, index) ? LoadS32Native(ElementAt(cell, index)) : 0;
    // Reading truncates although appending rounds: 2.7 in a real array reads as 2, but appended to
    // a long array it is stored as 3.
    if (cell.fType == K::kArrayReal) return TruncToLong(GetRealArrayElement(cell, index));
    // Also takes the kinds that are not numeric, for which the integer reader gives 0.
    return GetIntegerArrayElement(cell, index);
}

double GetRealArrayElement(const ValueCell& cell, int32_t index) {
    if (!ArrayHoldsIndex(cell, index)) return 0.0;
    switch (cell.fType) {
    case K::kArrayReal: {
        double x = 0;
        std::memcpy(&x, ElementAt(cell, index), sizeof x);
        return x;
    }
    case K::kArrayLongint:
        return LoadS32Native(ElementAt(cell, index));
    case K::kArrayInteger:
        return LoadS16Native(ElementAt(cell, index));
    default:
        return 0.0;
    }
}

void GetTextArrayElement(const ValueCell& cell, int32_t index, uint8_t* out, int16_t maximum) {
    if (!out) return;
    out[0] = 0;
    // Both text kinds can be read through this function; string arrays, with their text inside the
    // element, are passed on.
    if (cell.fType == K::kArrayString) return GetStringArrayElement(cell, index, out, maximum);
    if (cell.fType != K::kArrayText || !ArrayHoldsIndex(cell, index)) return;
    const uint8_t* e = ElementAt(cell, index);
    Handle t = HandleAt(e + 2);
    const int32_t max = std::clamp<int32_t>(maximum, 0, 255);
    // The smallest of the recorded length, the real size of the handle and the maximum counts, and
    // a negative length becomes 0, so the copy stays within both buffers.
    const int32_t n = std::clamp<int32_t>(std::min<int32_t>(LoadS16Native(e), SizeOf(t)), 0, max);
    out[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(out + 1, *t, static_cast<size_t>(n));
    TruncatePStringSafely(out, static_cast<int16_t>(max));
}

void GetStringArrayElement(const ValueCell& cell, int32_t index, uint8_t* out, int16_t maximum) {
    if (!out) return;
    out[0] = 0;
    if (cell.fType != K::kArrayString || !ArrayHoldsIndex(cell, index)) return;
    const int32_t w = Width(Elements(cell));
    const uint8_t* e = ElementAt(cell, index);
    const int32_t max = std::clamp<int32_t>(maximum, 0, 255);
    // The limit of w - 1 keeps the copy inside the element even if its length byte says more.
    const int32_t n = std::min<int32_t>({e[0], w - 1, max});
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, e + 1, static_cast<size_t>(n));
    TruncatePStringSafely(out, static_cast<int16_t>(max));
}

bool GetTextArrayElementAsHandle(const ValueCell& cell, int32_t index, Handle text) {
    if (!text) return false;
    // Emptied first, so a missing element or an array of another kind gives empty text and still
    // returns true. False is left for a null handle or a failed growth.
    SetHandleSizeChecked(text, 0);
    if (!ArrayHoldsIndex(cell, index)) return true;
    const void* from = nullptr;
    int32_t n = 0;
    if (cell.fType == K::kArrayText) {
        const uint8_t* e = ElementAt(cell, index);
        Handle t = HandleAt(e + 2);
        n = std::clamp<int32_t>(std::min<int32_t>(LoadS16Native(e), SizeOf(t)), 0, 0x7FFF);
        from = t ? *t : nullptr;
    } else if (cell.fType == K::kArrayString) {
        const uint8_t* e = ElementAt(cell, index);
        n = std::min<int32_t>(e[0], Width(Elements(cell)) - 1);
        from = e + 1;
    } else {
        return true;
    }
    if (n <= 0) return true;
    // The growth may move the array's block: the source is taken again afterwards.
    if (SetHandleSizeChecked(text, n) != noErr) return false;
    // Only the address is renewed. The length n stays valid, as the contents of the array have not
    // changed.
    if (cell.fType == K::kArrayText)
        from = *HandleAt(ElementAt(cell, index) + 2);
    else
        from = ElementAt(cell, index) + 1;
    std::memcpy(*text, from, static_cast<size_t>(n));
    return true;
}

bool SetTextArrayElement(ValueCell& cell, int32_t index, ConstStr255Param text) {
    const uint8_t empty[1] = {0};
    if (!text) text = empty;
    if (!ArrayHoldsIndex(cell, index)) return false;
    if (cell.fType == K::kArrayText) {
        // The new text exists before the old one is disposed of, so running out of memory leaves
        // the element as it was.
        Handle t = NewTextHandle(text + 1, text[0]);
        if (!t) return false;
        uint8_t* e = ElementAt(cell, index);
        if (Handle old = HandleAt(e + 2)) DisposeHandleChecked(old);
        // The element address is worked out again rather than kept across a call to the memory
        // manager.
        e = ElementAt(cell, index);
        Store16Native(e, static_cast<uint16_t>(text[0]));
        SetHandleAt(e + 2, t);
        return true;
    }
    if (cell.fType == K::kArrayString) {
        PutStringElement(cell, index, text);
        return true;
    }
    return false;
}

bool SetTextArrayElementFromHandle(ValueCell& cell, int32_t index, Handle text) {
    if (!ArrayHoldsIndex(cell, index)) return false;
    if (cell.fType == K::kArrayText) {
        Handle copy = nullptr;
        // Copying before the old handle is disposed of also covers the case where the given text
        // is the element's own handle.
        if (text && !CopyHandleNoReserveOk(text, &copy)) return false;
        uint8_t* e = ElementAt(cell, index);
        if (Handle old = HandleAt(e + 2)) DisposeHandleChecked(old);
        e = ElementAt(cell, index);
        Store16Native(e, static_cast<uint16_t>(copy ? TextLength(SizeOf(copy)) : 0));
        SetHandleAt(e + 2, copy);
        return true;
    }
    if (cell.fType == K::kArrayString) {
        uint8_t s[256] = {0};
        if (text && *text) {
            s[0] = static_cast<uint8_t>(std::min<int32_t>(SizeOf(text), 255));
            std::memcpy(s + 1, *text, s[0]);
        }
        PutStringElement(cell, index, s);
        return true;
    }
    return false;
}

// Replaces an element in the three numeric kinds only; boolean arrays, which
// AppendNumberArrayElement accepts, are refused here.
bool SetNumberArrayElement(ValueCell& cell, int32_t index, int32_t value) {
    if (!ArrayHoldsIndex(cell, index)) return false;
    uint8_t* e = ElementAt(cell, index);
    switch (cell.fType) {
    case K::kArrayReal: {
        const double x = value;
        std::memcpy(e, &x, sizeof x);
        return true;
    }
    case K::kArrayInteger:
        // Narrowed as on append: 70000 is stored as 4464.
        Store16Native(e, static_cast<uint16_t>(LowWord(value)));
        return true;
    case K::kArrayLongint:
        Store32Native(e, static_cast<uint32_t>(value));
        return true;
    default:
        return false;
    }
}

namespace {

// The first element from start on (element 0 never) whose bytes the test takes; -1 for none.
template <typename Matches>
int32_t SearchElements(const ValueCell& cell, int32_t start, Matches matches) {
    const int32_t first = FirstSearched(cell, start);
    if (first < 0) return -1;
    for (int32_t i = first; i <= Count(cell); ++i)
        if (matches(ElementAt(cell, i))) return i;
    return -1;
}

} // namespace

// Each search converts the value to the array's own kind and runs the one search above.
int32_t FindLongInArray(const ValueCell& cell, int32_t value, int32_t start) {
    // The three searches call each other, but each forwards only to the one that handles the
    // array's own kind, so a search is forwarded at most once.
    switch (cell.fType) {
    case K::kArrayLongint:
        return SearchElements(cell, start,
                              [value](const uint8_t* e) { return LoadS32Native(e) == value; });
    case K::kArrayReal:
        return FindRealInArray(cell, value, start);
    case K::kArrayInteger:
        // The value is narrowed before the search, so looking for 65541 in an integer array finds
        // an element holding 5.
        return FindIntegerInArray(cell, LowWord(value), start);
    default:
        return -1;
    }
}

int32_t FindRealInArray(const ValueCell& cell, double value, int32_t start) {
    switch (cell.fType) {
    case K::kArrayReal:
        return SearchElements(cell, start, [value](const uint8_t* e) {
            double x = 0;
            std::memcpy(&x, e, sizeof x);
            // An exact comparison without tolerance; a NaN is therefore never found.
            return x == value;
        });
    case K::kArrayInteger:
        // Truncated, not rounded: searching an integer array for 2.9 finds 2.
        return FindIntegerInArray(cell, TruncToLowWord(value), start);
    case K::kArrayLongint:
        return FindLongInArray(cell, TruncToLong(value), start);
    default:
        return -1;
    }
}

int32_t FindIntegerInArray(const ValueCell& cell, int16_t value, int32_t start) {
    switch (cell.fType) {
    case K::kArrayInteger:
        return SearchElements(cell, start,
                              [value](const uint8_t* e) { return LoadS16Native(e) == value; });
    case K::kArrayReal:
        return FindRealInArray(cell, value, start);
    case K::kArrayLongint:
        return FindLongInArray(cell, value, start);
    default:
        return -1;
    }
}

void DeleteArrayElements(ValueCell& cell, int32_t first, int32_t n) {
    if (n < 1 || !IsSoundArray(cell)) return;
    const int32_t count = Count(cell);
    if (first > count) return;
    first = std::max<int32_t>(first, 1);
    // Limits n to the elements that exist, in 64 bits so the sum cannot overflow. With 10
    // elements, first 8 and n 5, n becomes 3 and 7 elements stay.
    n = static_cast<int32_t>(std::min<int64_t>(n, int64_t{count} - first + 1));
    const int32_t newCount = count - n;
    Handle h = Elements(cell);
    if (cell.fType == K::kArrayBoolean) {
        // Bits do not start on byte boundaries, so they are moved down one at a time. Going upward
        // reads each source bit before it is overwritten.
        for (int32_t i = first; i <= newCount; ++i)
            SetBitAt(h, i, BitAt(h, i + n));
        cell.uValue.fArray.fNbElements = newCount;
        // Rounds newCount + 1 bits, element 0 included, up to whole bytes: 7 elements need 1 byte,
        // 8 need 2.
        SetHandleSizeChecked(h, (newCount + 8) / 8);
        return;
    }
    // What the deleted elements own goes first.
    DisposeOwnedElements(cell, first, first + n - 1);
    const int32_t size = ArrayElementSize(cell.fType, h);
    // Closes the gap with the elements behind it, which memmove allows to overlap. With 10
    // elements, first 3 and n 2, elements 5 to 10 move down, and 10 - 5 + 1 gives 6.
    std::memmove(ElementAt(cell, first), ElementAt(cell, first + n),
                 static_cast<size_t>(count - (first + n) + 1) * size);
    const int64_t bytes = ArrayBytesFor(cell.fType, newCount, Width(h));
    // Lowered before the block shrinks, so the count does not reach past its end. The result of
    // the shrinking is not needed: a block left too large still holds all the elements.
    cell.uValue.fArray.fNbElements = newCount;
    SetHandleSizeChecked(h, static_cast<Size>(bytes));
}

int32_t GetArraySize(const ValueCell& cell) {
    // Kind 29 is answered before the array tests, from its count alone and not below 0.
    if (static_cast<int32_t>(cell.fType) == 29) return std::max<int32_t>(Count(cell), 0);
    // -1 tells "not an array" apart from an array without elements; an array kind that is not
    // sound counts as 0.
    if (!IsArrayKind(cell.fType)) return -1;
    return IsSoundArray(cell) ? Count(cell) : 0;
}

// Makes the cell ready to receive text elements. An existing text or string array keeps its kind,
// so a string array is not turned into a text array.
bool EnsureTextArrayValue(ValueCell& cell) {
    if (cell.fType == K::kArrayText || cell.fType == K::kArrayString)
        return ResizeArrayValue(cell, cell.fType, 0, true, 0, true);
    if (IsCompiledMode()) {
        // In compiled mode a defined cell is left alone even when it holds another kind, so true
        // does not prove that the cell is a text array; the append functions check the kind
        // themselves.
        if (cell.fType != K::kUndefined) return true;
        // An undefined cell carries the kind it is to become in the first byte of its value.
        const uint8_t announced = cell.uValue.fBytes[0];
        if (announced == static_cast<uint8_t>(K::kArrayText) ||
            announced == static_cast<uint8_t>(K::kArrayString))
            return InitTypedArrayFromUndefined(cell);
        return true;
    }
    // Outside compiled mode any other value is replaced. The new array is made first, so if memory
    // runs out the old value survives.
    ValueCell made{};
    if (!InitEmptyTextArray(made)) return false;
    DisposeValue(cell);
    // The cell takes over the block of the new array, which is why made is not disposed of.
    cell = made;
    return true;
}

bool EnsureNumberArrayValue(ValueCell& cell) {
    if (cell.fType == K::kArrayReal || cell.fType == K::kArrayInteger ||
        cell.fType == K::kArrayLongint)
        return ResizeArrayValue(cell, cell.fType, 0, true, 0, true);
    if (IsCompiledMode()) {
        if (cell.fType != K::kUndefined) return true;
        const uint8_t announced = cell.uValue.fBytes[0];
        // The range test relies on the codes of the real, integer and long array kinds being
        // consecutive.
        if (announced >= static_cast<uint8_t>(K::kArrayReal) &&
            announced <= static_cast<uint8_t>(K::kArrayLongint))
            return InitTypedArrayFromUndefined(cell);
        return true;
    }
    ValueCell made{};
    // A long array is the default here, whatever kind of value the cell held before.
    if (!InitEmptyLongArray(made)) return false;
    DisposeValue(cell);
    cell = made;
    return true;
}
