/*
 * Reads, writes, resizes and searches the elements of array values, and single bytes of blobs.
 * GetArrayElement and SetArrayElementAt check kind and index first, then hand over to one reader
 * or one writer per element kind, which assume a sound array. Elements of text, picture, blob and
 * row kinds own handles, so writers make the new copy before they release the old one, and a
 * failed allocation leaves the element as it was. Element addresses point into a relocatable
 * handle and are taken again after calls that may allocate or dispose. Two wrappers take their
 * indexes from gVariableRefState instead of parameters.
 */
#include "language/ArrayElements.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "language/ArrayCells.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using namespace arraycells;

namespace {

using K = ValueKind;

// Elements store a 32-bit reference, which HandleAt turns back into a handle. Whatever reference
// was there is overwritten without being disposed.
void SetHandleAt(uint8_t* p, Handle h) {
    Store32Native(p, ToRef32(h));
}

// Releases nothing: a handle the cell held is simply forgotten, so this suits cells that own
// nothing or whose contents have been dealt with.
void Undefine(ValueCell* cell) {
    cell->fType = K::kUndefined;
    cell->fFiller = 0;
    std::memset(&cell->uValue, 0, sizeof cell->uValue);
}

// The result is a byte copy that shares its handles with the element. Changes to the copy reach
// the array once SetRowAt stores it back.
ShortValueCell RowAt(const ValueCell& array, int32_t i) {
    ShortValueCell row;
    std::memcpy(&row, ElementAt(array, i), sizeof row);
    return row;
}

// The previous row is overwritten, not disposed. WriteRow therefore disposes it beforehand when it
// replaces the contents.
void SetRowAt(ValueCell& array, int32_t i, const ShortValueCell& row) {
    std::memcpy(ElementAt(array, i), &row, sizeof row);
}

ValueCell Widen(const ShortValueCell& row) {
    ValueCell cell{};
    CopyValueCell(row, cell);
    return cell;
}

// A long cell whose kind fits a short one, as a short cell (the inline strings excepted).
ShortValueCell Narrow(const ValueCell& cell) {
    // Copies the leading bytes of the long cell, which relies on both cell types starting with the
    // same layout.
    ShortValueCell row{};
    std::memcpy(&row, &cell, sizeof row);
    return row;
}

// The bytes of a text or an inline string value (no bytes for other kinds).
const uint8_t* TextBytes(const ValueCell& value, int32_t* length, bool* isText) {
    *length = 0;
    *isText = true;
    // The pointer returned leads into the value itself or into its handle, so it must be used
    // before anything can move or release that memory. A text's length is bounded by its handle: a
    // stored size of 40 over a 10-byte handle gives 10.
    switch (value.fType) {
    case K::kText: {
        Handle h = value.uValue.fText.fHandle.get();
        *length =
            std::clamp<int32_t>(std::min<int32_t>(value.uValue.fText.fSize, SizeOf(h)), 0, 0x7FFF);
        return *length > 0 ? reinterpret_cast<const uint8_t*>(*h) : nullptr;
    }
    case K::kString:
        *length = value.uValue.fString.fString[0];
        return value.uValue.fString.fString + 1;
    case K::kStringField:
        *length = std::min<int32_t>(value.uValue.fStringField.fString[0], kStringFieldMax);
        return value.uValue.fStringField.fString + 1;
    default:
        *isText = false;
        return nullptr;
    }
}

// Expects a sound array, an index already checked and an out cell already cleared. Without
// duplicate, handles in the answer are the array's own and must not be disposed; with it, the
// text, picture, blob and pointer cases make new ones. When an allocation fails these cases return
// early and the out cell stays as it was cleared.
void ReadElement(const ValueCell& array, int32_t index, int32_t second, bool duplicate,
                 ValueCell* out) {
    const uint8_t* e = ElementAt(array, index);
    auto& v = out->uValue;
    switch (array.fType) {
    case K::kArrayReal:
        out->fType = K::kReal;
        std::memcpy(&v.fReal, e, 8);
        return;
    case K::kArrayInteger:
        out->fType = K::kLongint;
        // The 16-bit element is widened with its sign, so the stored bits 0xFFFF read as -1.
        v.fLongint = LoadS16Native(e);
        return;
    case K::kArrayLongint:
        out->fType = K::kLongint;
        v.fLongint = LoadS32Native(e);
        return;
    case K::kArrayTime:
        out->fType = K::kTime;
        v.fTime = LoadS32Native(e);
        return;
    case K::kArrayDate:
        out->fType = K::kDate;
        v.fDate.fDay = LoadS16Native(e);
        v.fDate.fMonth = LoadS16Native(e + 2);
        v.fDate.fYear = LoadS16Native(e + 4);
        return;
    case K::kArrayInteger64:
        out->fType = K::kInteger64;
        std::memcpy(&v.fInteger64, e, 8);
        return;
    case K::kArrayBoolean:
        out->fType = K::kBoolean;
        // Bits are numbered from the low end of each byte: element 10 is bit 2 of byte 1.
        v.fBoolean = ((*Elements(array))[index / 8] >> (index % 8)) & 1;
        return;
    case K::kArrayText: {
        // A text element is a 16-bit length followed by the handle reference at offset 2.
        Handle t = HandleAt(e + 2);
        // The stored length is held to what the handle contains, and a null handle gives 0.
        const int16_t length =
            static_cast<int16_t>(std::clamp<int32_t>(LoadS16Native(e), 0, SizeOf(t)));
        Handle answer = t;
        if (duplicate) {
            // A duplicated text gets a real handle even when the element has none, in which case
            // the new handle is empty.
            if (t && !CopyHandleNoReserveOk(t, &answer)) return;
            if (!t && !(answer = NewHandleChecked(0))) return;
        }
        out->fType = K::kText;
        v.fText.fSize = length;
        v.fText.fHandle = answer;
        return;
    }
    case K::kArrayPicture:
    case K::kArrayBlob: {
        Handle t = HandleAt(e);
        Handle answer = t;
        // Unlike texts, an element without a handle stays without one when duplicated.
        if (duplicate && t && !CopyHandleNoReserveOk(t, &answer)) return;
        out->fType = array.fType == K::kArrayPicture ? K::kPicture : K::kBlob;
        v.fPicture.fSize = SizeOf(answer);
        v.fPicture.fHandle = answer;
        return;
    }
    case K::kArrayPointer: {
        // The pointer record lies inside the element, so there is no handle to share. Without
        // duplicate the answer is a pointer value with no record.
        Handle record = nullptr;
        if (duplicate) {
            record = NewHandleChecked(kPointerRecordSize);
            if (!record) return;
            // The element's address is computed afresh because the allocation above may have moved
            // the array's handle.
            std::memcpy(*record, ElementAt(array, index), kPointerRecordSize);
        }
        out->fType = K::kPointer;
        v.fPointer = record;
        return;
    }
    case K::kArrayString: {
        const int32_t w = Width(Elements(array));
        uint8_t s[256];
        // A damaged length byte cannot read past the element: with width 12 at most 11 characters
        // are taken. Copying to the local buffer first also keeps the bytes valid across the
        // allocation below.
        s[0] = static_cast<uint8_t>(std::min<int32_t>(e[0], w - 1));
        std::memcpy(s + 1, e + 1, s[0]);
        if (duplicate) {
            Handle t = NewHandleChecked(s[0]);
            if (!t) return;
            std::memcpy(*t, s + 1, s[0]);
            out->fType = K::kText;
            v.fText.fSize = s[0];
            v.fText.fHandle = t;
        } else {
            // The inline-string layout: the width, then the string.
            v.fString.fSize = static_cast<int16_t>(std::min<int32_t>(w, 255));
            // The kind is not set on this path; it is the one GetArrayElement put back into the
            // out cell.
            std::memcpy(v.fString.fString, s, static_cast<size_t>(s[0]) + 1);
        }
        return;
    }
    case K::kArrayOfArray: {
        const ShortValueCell row = RowAt(array, index);
        // A row that holds a plain value is returned as it stands, and the second index plays no
        // part.
        if (!IsArrayKind(row.fType)) {
            if (duplicate)
                DuplicateValue(row, *out);
            else
                CopyValueCell(row, *out);
            return;
        }
        const ValueCell wide = Widen(row);
        // Without a second index the whole row is passed on through CopyValueCell, whether or not
        // a duplicate was asked for.
        if (second == -1) {
            CopyValueCell(wide, *out);
            return;
        }
        // Going back through GetArrayElement applies the same soundness and range checks to the
        // second index. The -1 ends the descent there.
        GetArrayElement(wide, second, -1, duplicate, out);
        return;
    }
    default:
        return;
    }
}

// A new handle of the value's bytes (none for an empty value); false without memory.
bool CopyOfValueHandle(Handle from, Handle* to) {
    *to = nullptr;
    // An empty value succeeds with a null handle, so callers have to tell failure by the result
    // and not by the handle.
    if (SizeOf(from) == 0) return true;
    return CopyHandleNoReserveOk(from, to);
}

// What writing a value into an element came to.
enum class ElementWrite { kWritten, kWrongType, kNoMemory };

// The value as each kind of number element holds it; false for a value of another kind.
bool RealOf(const ValueCell& value, double* x) {
    const auto& v = value.uValue;
    switch (value.fType) {
    case K::kReal:
        *x = v.fReal;
        return true;
    // Times are read through the long integer member, which shares their storage.
    case K::kLongint:
    case K::kTime:
        *x = v.fLongint;
        return true;
    case K::kInteger64: {
        const CellInteger64 w = v.fInteger64;
        *x = Int64ToReal(&w);
        return true;
    }
    default:
        return false;
    }
}

// Values too large for 16 bits keep their low half: a real of 70000 rounds to 70000 and is stored
// as 4464. Times are refused here, though real and long integer elements take them.
bool ShortOf(const ValueCell& value, int16_t* x) {
    const auto& v = value.uValue;
    switch (value.fType) {
    case K::kReal: {
        const double r = v.fReal;
        *x = static_cast<int16_t>(static_cast<uint16_t>(RoundToLong(&r)));
        return true;
    }
    case K::kInteger:
        *x = v.fInteger;
        return true;
    case K::kLongint:
        *x = static_cast<int16_t>(static_cast<uint16_t>(v.fLongint));
        return true;
    case K::kInteger64: {
        const CellInteger64 w = v.fInteger64;
        *x = Int64ToShort(&w);
        return true;
    }
    default:
        return false;
    }
}

// Serves both long integer and time elements, so either kind of array accepts the other's values
// as well as reals and 64-bit integers.
bool LongOf(const ValueCell& value, int32_t* x) {
    const auto& v = value.uValue;
    switch (value.fType) {
    case K::kReal: {
        const double r = v.fReal;
        *x = RoundToLong(&r);
        return true;
    }
    case K::kLongint:
    case K::kTime:
        *x = v.fLongint;
        return true;
    case K::kInteger64: {
        const CellInteger64 w = v.fInteger64;
        *x = Int64ToLong(&w);
        return true;
    }
    default:
        return false;
    }
}

// Times are not converted to 64-bit elements; they count as a wrong type.
bool Integer64Of(const ValueCell& value, CellInteger64* x) {
    const auto& v = value.uValue;
    switch (value.fType) {
    case K::kReal: {
        const double r = v.fReal;
        Int64FromReal(&r, x);
        return true;
    }
    case K::kLongint:
        *x = Int64Halves(v.fLongint);
        return true;
    case K::kInteger64:
        *x = v.fInteger64;
        return true;
    default:
        return false;
    }
}

// An element of a real, integer, long integer, time or 64-bit integer array.
ElementWrite WriteNumber(ValueCell& array, int32_t index, const ValueCell& value) {
    uint8_t* e = ElementAt(array, index);
    switch (array.fType) {
    case K::kArrayReal: {
        double x = 0;
        if (!RealOf(value, &x)) return ElementWrite::kWrongType;
        std::memcpy(e, &x, 8);
        return ElementWrite::kWritten;
    }
    case K::kArrayInteger: {
        int16_t x = 0;
        if (!ShortOf(value, &x)) return ElementWrite::kWrongType;
        Store16Native(e, static_cast<uint16_t>(x));
        return ElementWrite::kWritten;
    }
    case K::kArrayLongint:
    case K::kArrayTime: {
        int32_t x = 0;
        if (!LongOf(value, &x)) return ElementWrite::kWrongType;
        Store32Native(e, static_cast<uint32_t>(x));
        return ElementWrite::kWritten;
    }
    // WriteScalar sends five kinds here, which leaves the 64-bit integer for this case.
    default: {
        CellInteger64 x{};
        if (!Integer64Of(value, &x)) return ElementWrite::kWrongType;
        std::memcpy(e, &x, 8);
        return ElementWrite::kWritten;
    }
    }
}

ElementWrite WriteDate(ValueCell& array, int32_t index, const ValueCell& value) {
    if (value.fType != K::kDate) return ElementWrite::kWrongType;
    uint8_t* e = ElementAt(array, index);
    // Day, month and year are three 16-bit numbers at offsets 0, 2 and 4, as ReadElement expects
    // them.
    const auto& date = value.uValue.fDate;
    Store16Native(e, static_cast<uint16_t>(date.fDay));
    Store16Native(e + 2, static_cast<uint16_t>(date.fMonth));
    Store16Native(e + 4, static_cast<uint16_t>(date.fYear));
    return ElementWrite::kWritten;
}

ElementWrite WriteBoolean(ValueCell& array, int32_t index, const ValueCell& value) {
    if (value.fType != K::kBoolean) return ElementWrite::kWrongType;
    uint8_t& byte = reinterpret_cast<uint8_t&>((*Elements(array))[index / 8]);
    // For element 10 the mask is 4 in byte 1. The other seven bits belong to neighbouring elements
    // and are kept.
    const uint8_t bit = static_cast<uint8_t>(1u << (index % 8));
    byte = value.uValue.fBoolean ? (byte | bit) : (byte & ~bit);
    return ElementWrite::kWritten;
}

// A text element takes a copy of a text or an inline string; the old text is released once the
// copy is made.
ElementWrite WriteText(ValueCell& array, int32_t index, const ValueCell& value) {
    const auto& v = value.uValue;
    if (value.fType != K::kText && value.fType != K::kString) return ElementWrite::kWrongType;
    // Copying before the old text is disposed also covers a value read without duplicating, whose
    // handle may be the very one this element owns.
    Handle made = nullptr;
    int16_t length = 0;
    if (value.fType == K::kText) {
        if (!CopyOfValueHandle(v.fText.fHandle.get(), &made)) return ElementWrite::kNoMemory;
        // An empty value leaves no copy, so its size is 0 and the length follows.
        length = static_cast<int16_t>(std::clamp<int32_t>(v.fText.fSize, 0, SizeOf(made)));
    } else if (v.fString.fString[0] > 0) {
        length = v.fString.fString[0];
        made = NewHandleChecked(length);
        if (!made) return ElementWrite::kNoMemory;
        std::memcpy(*made, v.fString.fString + 1, static_cast<size_t>(length));
    }
    uint8_t* e = ElementAt(array, index);
    if (Handle old = HandleAt(e + 2)) DisposeHandleChecked(old);
    // Disposing the old handle may have shifted memory, so the address is not reused.
    e = ElementAt(array, index);
    // An empty text is stored as length 0 with a null reference, which readers accept.
    Store16Native(e, static_cast<uint16_t>(made ? length : 0));
    SetHandleAt(e + 2, made);
    return ElementWrite::kWritten;
}

// A picture or blob element takes a copy of a value of its own kind.
ElementWrite WriteHandleElement(ValueCell& array, int32_t index, const ValueCell& value) {
    // The value must match the array exactly: a blob is refused by a picture array and the
    // reverse.
    if (value.fType != (array.fType == K::kArrayPicture ? K::kPicture : K::kBlob))
        return ElementWrite::kWrongType;
    Handle made = nullptr;
    if (!CopyOfValueHandle(value.uValue.fPicture.fHandle.get(), &made))
        return ElementWrite::kNoMemory;
    if (Handle old = HandleAt(ElementAt(array, index))) DisposeHandleChecked(old);
    SetHandleAt(ElementAt(array, index), made);
    return ElementWrite::kWritten;
}

ElementWrite WritePointer(ValueCell& array, int32_t index, const ValueCell& value) {
    if (value.fType != K::kPointer) return ElementWrite::kWrongType;
    uint8_t* e = ElementAt(array, index);
    // Clearing first pads a short record with zeros and turns a null pointer into an all-zero
    // record. FindInArray builds its search record the same way, so the two can be compared byte
    // for byte.
    std::memset(e, 0, kPointerRecordSize);
    if (Handle h = value.uValue.fPointer.get(); h && *h)
        std::memcpy(e, *h, static_cast<size_t>(std::min<int32_t>(SizeOf(h), kPointerRecordSize)));
    return ElementWrite::kWritten;
}

// A string element takes a text or an inline string cut (whole characters only) to its width.
ElementWrite WriteString(ValueCell& array, int32_t index, const ValueCell& value) {
    int32_t length = 0;
    bool isText = false;
    const uint8_t* bytes = TextBytes(value, &length, &isText);
    // TextBytes also reads field strings, but this array kind refuses them.
    if (!isText || value.fType == K::kStringField) return ElementWrite::kWrongType;
    const int32_t w = Width(Elements(array));
    uint8_t s[256];
    s[0] = static_cast<uint8_t>(std::min<int32_t>(length, 255));
    if (s[0]) std::memcpy(s + 1, bytes, s[0]);
    // One byte of the width is the length byte, so width 12 leaves room for 11 bytes of text.
    TruncatePStringSafely(s, static_cast<int16_t>(w - 1));
    uint8_t* e = ElementAt(array, index);
    // The whole element is cleared first, so nothing of a longer earlier string remains behind the
    // new one.
    std::memset(e, 0, static_cast<size_t>(w));
    std::memcpy(e, s, static_cast<size_t>(s[0]) + 1);
    return ElementWrite::kWritten;
}

// A value of the wrong kind for the array raises the wrong-element-type error; false then and
// without memory.
bool WriteScalar(ValueCell& array, int32_t index, const ValueCell& value) {
    // Starting from the wrong type makes array kinds without a case below raise the error. Lack of
    // memory returns false without raising anything here.
    ElementWrite result = ElementWrite::kWrongType;
    switch (array.fType) {
    case K::kArrayReal:
    case K::kArrayInteger:
    case K::kArrayLongint:
    case K::kArrayTime:
    case K::kArrayInteger64:
        result = WriteNumber(array, index, value);
        break;
    case K::kArrayDate:
        result = WriteDate(array, index, value);
        break;
    case K::kArrayBoolean:
        result = WriteBoolean(array, index, value);
        break;
    case K::kArrayText:
        result = WriteText(array, index, value);
        break;
    case K::kArrayPicture:
    case K::kArrayBlob:
        result = WriteHandleElement(array, index, value);
        break;
    case K::kArrayPointer:
        result = WritePointer(array, index, value);
        break;
    case K::kArrayString:
        result = WriteString(array, index, value);
        break;
    default:
        break;
    }
    if (result == ElementWrite::kWrongType) RaiseRuntimeErrorAtLine(kErrorWrongElementType);
    return result == ElementWrite::kWritten;
}

// A duplicate of the value as a row cell; an inline string becomes a text. False without
// memory.
bool DuplicateAsRow(const ValueCell& value, ShortValueCell* row) {
    // An inline string is too large for a row cell, so it goes through a text made from its
    // characters. The other kinds are duplicated as they are.
    ValueCell copy{};
    copy.fType = K::kUndefined;
    if (value.fType == K::kString || value.fType == K::kStringField) {
        uint8_t s[256];
        ValueToString255(value, s);
        ValueParamToText(s, copy);
        // For strings, a missing handle is the sign that the text could not be made.
        if (!copy.uValue.fText.fHandle.get()) return false;
    } else {
        DuplicateValue(value, copy);
        // An undefined copy means failure unless the value was undefined to begin with.
        if (copy.fType == K::kUndefined && value.fType != K::kUndefined) return false;
    }
    *row = Narrow(copy);
    return true;
}

// With a second index on an array row, the write goes one level down; otherwise the whole row is
// replaced. A second index on a row that is not an array is ignored and the row is replaced too.
bool WriteRow(ValueCell& array, int32_t index, int32_t second, const ValueCell& value) {
    ShortValueCell row = RowAt(array, index);
    const bool valueIsArray = IsArrayKind(value.fType);
    const bool rowIsArray = IsArrayKind(row.fType);
    if (second != -1 && rowIsArray) {
        ValueCell wide = Widen(row);
        if (!SetArrayElementAt(wide, second, -1, value)) return false;
        // The nested write worked on a local cell, so the cell is stored back to carry any change
        // made to it into the outer array.
        SetRowAt(array, index, Narrow(wide));
        return true;
    }
    // Under strict checks a plain value may not take the place of an entire array row. Without
    // them the replacement goes ahead.
    if (!valueIsArray && rowIsArray && second == -1 && StrictLanguageChecks()) {
        RaiseRuntimeErrorAtLine(kErrorNotAnArray);
        return false;
    }
    // The row is replaced by a copy of the value (the caller keeps its own).
    ShortValueCell made{};
    if (!DuplicateAsRow(value, &made)) return false;
    // The row is read again because making the duplicate may have moved memory. It is disposed
    // only now, so a failed duplicate leaves the old row intact.
    row = RowAt(array, index);
    DisposeValue(row);
    SetRowAt(array, index, made);
    return true;
}

// The array kind for values of a kind, 0 when there is none.
K ResizedKind(const ValueCell& cell, K valueType, int32_t width) {
    const bool fixed = cell.fType == K::kArrayString;
    switch (static_cast<int32_t>(valueType)) {
    case 0:
    case 21:
    case 24:
        if (fixed) return K::kArrayString;
        return width > 0 && cell.fType != K::kArrayText ? K::kArrayString : K::kArrayText;
    case 2:
    case 18:
        return fixed ? K::kArrayString : K::kArrayText;
    case 1:
    case 14:
        return K::kArrayReal;
    case 3:
    case 10:
    case 19:
        return K::kArrayPicture;
    case 30:
    case 31:
        return K::kArrayBlob;
    case 4:
    case 17:
        return K::kArrayDate;
    case 6:
    case 22:
        return K::kArrayBoolean;
    case 8:
    case 15:
        return K::kArrayInteger;
    case 9:
    case 11:
    case 16:
        return K::kArrayLongint;
    case 20:
    case 23:
        return K::kArrayPointer;
    case 25:
    case 26:
        return K::kArrayInteger64;
    case 32:
        return K::kArrayTime;
    case 5:
        return IsArrayKind(cell.fType) ? cell.fType : K::kUndefined;
    default:
        return K::kUndefined;
    }
}

// New rows arrive filled with zeros, and their kind, held in the first byte, still has to be set
// to undefined. The handles are not looked at, so use this on fresh rows.
void MarkRowsUndefined(ValueCell& cell, int32_t from, int32_t to) {
    if (cell.fType != K::kArrayOfArray) return;
    for (int32_t i = from; i <= to; ++i)
        *ElementAt(cell, i) = static_cast<uint8_t>(K::kUndefined);
}

bool RefuseResize(bool quiet, OSErr err) {
    // The error is recorded even when quiet suppresses the alert. The false result lets callers
    // return this call directly.
    gLastError = err;
    if (!quiet) LanguageAlerts().ErrorAlertOS(kAlertNoMemoryForArray, err);
    return false;
}

} // namespace

// Takes an inclusive range and checks neither the array nor the indexes. Texts, pictures and blobs
// are left with null references, while disposed rows keep their old bytes, so the caller must cut
// them off or overwrite them.
void DisposeOwnedElements(ValueCell& cell, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) {
        uint8_t* e = ElementAt(cell, i);
        switch (cell.fType) {
        case K::kArrayOfArray: {
            ShortValueCell row;
            std::memcpy(&row, e, sizeof row);
            DisposeValue(row);
            break;
        }
        case K::kArrayText:
            if (Handle t = HandleAt(e + 2)) DisposeHandleChecked(t);
            SetHandleAt(ElementAt(cell, i) + 2, nullptr);
            break;
        case K::kArrayPicture:
        case K::kArrayBlob:
            if (Handle t = HandleAt(e)) DisposeHandleChecked(t);
            SetHandleAt(ElementAt(cell, i), nullptr);
            break;
        default:
            // Elements of the remaining kinds own no handles, so the first one ends the loop.
            return;
        }
    }
}

// The out cell's earlier contents are overwritten and not released. A value that is neither blob
// nor array gives undefined without an error, whereas a bad index gives undefined and raises one.
void GetArrayElement(const ValueCell& array, int32_t index, int32_t second, bool duplicate,
                     ValueCell* out) {
    if (!out) return;
    if (array.fType == K::kBlob) {
        Undefine(out);
        Handle h = array.uValue.fBlob.fHandle.get();
        // Blob bytes run from 0 to size - 1, unlike array elements, whose last index equals the
        // count.
        if (!h || index < 0 || index >= SizeOf(h)) {
            RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
            return;
        }
        out->fType = K::kLongint;
        // The cast keeps bytes unsigned, so 0xFF reads as 255 and not -1.
        out->uValue.fLongint = static_cast<uint8_t>((*h)[index]);
        return;
    }
    if (!IsArrayKind(array.fType)) {
        Undefine(out);
        return;
    }
    if (!ArrayHoldsIndex(array, index)) {
        Undefine(out);
        RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
        return;
    }
    // A fixed-width element read without duplicating keeps the out cell's kind byte.
    const K kept = out->fType;
    Undefine(out);
    if (array.fType == K::kArrayString && !duplicate) out->fType = kept;
    ReadElement(array, index, second, duplicate, out);
}

// Asks for duplicates, so a text read this way does not depend on the array staying alive.
void GetArrayElementValue(const ValueCell& array, ValueCell* out) {
    GetArrayElement(array, gVariableRefState.element, gVariableRefState.second, true, out);
}

// The element and second index must have been placed in gVariableRefState before this call.
bool SetArrayElement(ValueCell& array, const ValueCell& value) {
    return SetArrayElementAt(array, gVariableRefState.element, gVariableRefState.second, value);
}

// The caller keeps ownership of the value, since the writers store copies. A false result means
// that nothing was stored.
bool SetArrayElementAt(ValueCell& array, int32_t index, int32_t second, const ValueCell& value) {
    if (array.fType == K::kBlob) {
        Handle h = array.uValue.fBlob.fHandle.get();
        if (!h || index < 0 || index >= SizeOf(h)) {
            RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
            return false;
        }
        (*h)[index] = static_cast<char>(ValueToLong(value) & 0xFF);
        return true;
    }
    // Writing to something that is not an array raises an error, although reading from it does
    // not.
    if (!IsArrayKind(array.fType)) {
        RaiseRuntimeErrorAtLine(kErrorWrongElementType);
        return false;
    }
    if (!ArrayHoldsIndex(array, index)) {
        RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
        return false;
    }
    if (array.fType == K::kArrayOfArray) return WriteRow(array, index, second, value);
    return WriteScalar(array, index, value);
}

// Makes the cell an array of size elements plus element 0, in one of two ways. A sound array of
// the same kind and width is resized in place and keeps its elements up to the new size. Anything
// else, or recreate, gets a new zeroed handle, and the old contents are dropped.
bool ResizeArrayValue(ValueCell& cell, ValueKind valueType, int32_t size, bool quiet, int32_t width,
                      bool recreate) {
    const K kind = ResizedKind(cell, valueType, width);
    if (kind == K::kUndefined) return false;
    const bool fixedAlready = cell.fType == K::kArrayString;
    int32_t w = 0;
    if (kind == K::kArrayString) {
        // An existing string array keeps its width whatever width is passed. A new one takes the
        // length plus a length byte, made even: 10 gives 12, and 0 gives 2.
        w = fixedAlready ? Width(Elements(cell)) : 0;
        if (w < 2) w = (std::clamp<int32_t>(width, 0, 0x7FFD) + 2) & ~1;
    }
    if (size < 0) return RefuseResize(quiet, memFullErr);
    const int64_t bytes = ArrayBytesFor(kind, size, w);
    // The byte count is computed in 64 bits, so an oversized request is caught here before it is
    // narrowed for the allocation.
    if (bytes < 0 || bytes > kArrayBytesLimit) return RefuseResize(quiet, memFullErr);
    const bool same = cell.fType == kind && IsSoundArray(cell) &&
                      (kind != K::kArrayString || Width(Elements(cell)) == w);
    if (recreate || !same) {
        // The new handle is obtained before the old value is disposed, so running out of memory
        // leaves the cell unchanged.
        Handle h = NewHandleChecked(static_cast<Size>(bytes));
        if (!h) return RefuseResize(quiet, gLastError ? gLastError : OSErr{memFullErr});
        std::memset(*h, 0, static_cast<size_t>(bytes));
        if (kind == K::kArrayString)
            Store16Native(reinterpret_cast<uint8_t*>(*h), static_cast<uint16_t>(w));
        DisposeValue(cell);
        cell.fType = kind;
        cell.fFiller = 0;
        std::memset(&cell.uValue, 0, sizeof cell.uValue);
        cell.uValue.fArray.fNbElements = size;
        cell.uValue.fArray.fData = h;
        MarkRowsUndefined(cell, 0, size);
        return true;
    }
    Handle h = Elements(cell);
    const int32_t count = Count(cell);
    if (size < count) {
        // Elements past the new size release their handles while their references can still be
        // read; cutting the handle first would lose them.
        DisposeOwnedElements(cell, size + 1, count);
        SetHandleSizeChecked(h, static_cast<Size>(bytes));
    } else if (size > count) {
        const int32_t oldSize = GetHandleSize(h);
        // Boolean arrays can grow inside their rounded size: from count 16 to 20 both need 4
        // bytes, so no memory is requested.
        if (bytes > oldSize) {
            const OSErr err = SetHandleSizeChecked(h, static_cast<Size>(bytes));
            if (err != noErr) return RefuseResize(quiet, err);
        }
        if (kind == K::kArrayBoolean) {
            // The bits after the old count, to the end of their byte, then whole bytes.
            const int32_t firstWhole = (count + 1 + 7) / 8;
            // With an old count of 10, elements 0 to 10 fill byte 0 and three bits of byte 1. The
            // loop clears bits 11 to 15 as far as the new size reaches, and the fill below starts
            // at byte 2.
            for (int32_t i = count + 1; i < firstWhole * 8 && i <= size; ++i)
                (*h)[i / 8] = static_cast<char>((*h)[i / 8] & ~(1 << (i % 8)));
            if (bytes > firstWhole)
                std::memset(*h + firstWhole, 0, static_cast<size_t>(bytes - firstWhole));
        } else {
            // Clearing from the old end makes new numbers zero, new strings empty and new handle
            // references null, so stale bytes are not taken for handles.
            const int64_t used = ArrayBytesFor(kind, count, w);
            std::memset(*h + used, 0, static_cast<size_t>(bytes - used));
            MarkRowsUndefined(cell, count + 1, size);
        }
    }
    // The count changes last, so a growth refused above leaves the cell describing its old
    // elements.
    cell.uValue.fArray.fNbElements = size;
    // A current element beyond the end falls back to 0: current 8 in an array cut to 5 becomes 0.
    if (cell.uValue.fArray.fCurrent > size) cell.uValue.fArray.fCurrent = 0;
    return true;
}

// Without count, the first match from start on is returned. With count, the search runs to the
// end, counts the matches and returns the last one: matches at 2, 5 and 7 give 2 without count,
// and 7 with a count of 3. No match, an unsound array or an unusable value gives -1.
int32_t FindInArray(const ValueCell& array, const ValueCell& value, int32_t start, int32_t* count) {
    if (count) *count = 0;
    if (!IsSoundArray(array)) return -1;
    const K kind = array.fType;
    ValueCell target{};
    int32_t length = 0;
    bool isText = false;
    const uint8_t* bytes = nullptr;
    uint8_t string[256] = {0};
    uint8_t record[kPointerRecordSize] = {0};
    // The value is converted once, before the loop. Times, 64-bit integers, pictures, blobs and
    // rows have no case here and are not searched.
    switch (kind) {
    case K::kArrayReal:
        target.fType = K::kReal;
        if (!ConvertValueToKind(value, target, false)) return -1;
        break;
    case K::kArrayInteger:
    case K::kArrayLongint:
        // Both integer kinds compare as long integers, so 70000 matches nothing in a 16-bit array
        // instead of matching its low half.
        target.fType = K::kLongint;
        if (!ConvertValueToKind(value, target, false)) return -1;
        break;
    case K::kArrayDate:
        if (value.fType != K::kDate) return -1;
        break;
    case K::kArrayBoolean:
        target.fType = K::kBoolean;
        if (!ConvertValueToKind(value, target, false)) return -1;
        break;
    case K::kArrayText:
        bytes = TextBytes(value, &length, &isText);
        if (!isText) return -1;
        break;
    case K::kArrayString:
        if (!ValueToString255(value, string)) return -1;
        break;
    case K::kArrayPointer:
        if (value.fType != K::kPointer) return -1;
        if (Handle h = value.uValue.fPointer.get(); h && *h)
            std::memcpy(record, *h,
                        static_cast<size_t>(std::min<int32_t>(SizeOf(h), kPointerRecordSize)));
        break;
    default:
        return -1;
    }
    int32_t found = -1;
    // A negative start is raised to 0, and element 0 takes part when the search starts there.
    for (int32_t i = std::max<int32_t>(start, 0); i <= Count(array); ++i) {
        const uint8_t* e = ElementAt(array, i);
        bool equal = false;
        switch (kind) {
        case K::kArrayReal: {
            double x = 0;
            std::memcpy(&x, e, 8);
            const double y = target.uValue.fReal;
            equal = RealsAreEqual(&x, &y);
            break;
        }
        case K::kArrayInteger:
            equal = LoadS16Native(e) == target.uValue.fLongint;
            break;
        case K::kArrayLongint:
            equal = LoadS32Native(e) == target.uValue.fLongint;
            break;
        case K::kArrayDate:
            equal = LoadS16Native(e) == value.uValue.fDate.fDay &&
                    LoadS16Native(e + 2) == value.uValue.fDate.fMonth &&
                    LoadS16Native(e + 4) == value.uValue.fDate.fYear;
            break;
        case K::kArrayBoolean:
            // The value is reduced to 0 or 1 first, so any nonzero boolean matches a set bit.
            equal = (((*Elements(array))[i / 8] >> (i % 8)) & 1) == (target.uValue.fBoolean != 0);
            break;
        case K::kArrayText: {
            Handle t = HandleAt(e + 2);
            const int32_t n =
                std::clamp<int32_t>(std::min<int32_t>(LoadS16Native(e), SizeOf(t)), 0, 0x7FFF);
            // Two empty texts are equal and an empty one differs from the rest. Settling this here
            // keeps a null handle from being dereferenced for the comparison.
            if (n == 0 || length == 0)
                equal = n == length;
            else
                equal = CompareTextRuns(*t, static_cast<int16_t>(n), bytes,
                                        static_cast<int16_t>(length)) == kCompareEqual;
            break;
        }
        case K::kArrayString: {
            // The length is bounded by the width as in ReadElement, so both see the same
            // characters.
            const int32_t n = std::min<int32_t>(e[0], Width(Elements(array)) - 1);
            if (n == 0 || string[0] == 0)
                equal = n == string[0];
            else
                equal = CompareTextRuns(e + 1, static_cast<int16_t>(n), string + 1, string[0]) ==
                        kCompareEqual;
            break;
        }
        case K::kArrayPointer:
            equal = std::memcmp(e, record, kPointerRecordSize) == 0;
            break;
        default:
            break;
        }
        if (!equal) continue;
        found = i;
        if (!count) return i;
        ++*count;
    }
    return found;
}
