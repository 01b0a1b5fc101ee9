#include "pluginhost/VariableConversion.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "language/ArrayCells.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/SelectorHandlers.h"
#include "toolbox/core/ExtendedReals.h"

namespace {

using K = ValueKind;

int64_t SizeOf(Handle h) {
    if (!h) return 0;
    const Size size = GetHandleSize(h);
    return MemError() == noErr ? size : 0;
}

bool HasHandleElements(K kind) {
    return kind == K::kArrayOfArray || kind == K::kArrayText || kind == K::kArrayPicture;
}

// The element sizes on each side for the kinds whose elements hold handles.
int32_t CellElementSize(K kind) {
    switch (kind) {
    case K::kArrayOfArray:
        return kArrayRowElementSize;
    case K::kArrayText:
        return 6;
    case K::kArrayPicture:
        return 4;
    default:
        return 0;
    }
}

int32_t VariableElementSize(K kind) {
    switch (kind) {
    case K::kArrayOfArray:
        return sizeof(PA_ArrayVariable);
    case K::kArrayText:
        return sizeof(PA_Text);
    case K::kArrayPicture:
        return sizeof(PA_Handle);
    default:
        return 0;
    }
}

// The count that the elements handle really holds (elements 0 to count): the given one cut to
// the handle, -1 when the handle cannot hold element 0 (or for a width below 2).
int32_t HeldCount(K kind, Handle data, int32_t count, int32_t elementSize) {
    if (!data) return -1;
    const int64_t size = SizeOf(data);
    if (kind == K::kArrayBoolean) {
        const int64_t bits = size * 8 - 1;
        return static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), bits));
    }
    const int32_t header = kind == K::kArrayString ? kArrayStringHeader : 0;
    if (elementSize <= 0 || size < header + elementSize) return -1;
    const int64_t slots = (size - header) / elementSize;
    return static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), slots - 1));
}

// Rows of a kind-13 array are arrays of one of these kinds.
bool IsRowKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(K::kArrayReal) &&
           kind <= static_cast<uint8_t>(K::kArrayBoolean);
}

void DisposeVariableArray(K kind, PA_Array& array);
void DisposeCellArray(K kind, CellArray& array);

// The kinds whose payload crosses as it is, in either direction (a cell's and a variable's
// payloads name these fields alike and hold them at the same places): false for the others.
template <typename From, typename To> bool CopyPlainPayload(K kind, const From& in, To& out) {
    switch (kind) {
    case K::kReal:
        out.fReal = in.fReal;
        return true;
    case K::kDate:
        out.fDate.fDay = in.fDate.fDay;
        out.fDate.fMonth = in.fDate.fMonth;
        out.fDate.fYear = in.fDate.fYear;
        return true;
    case K::kBoolean:
        out.fBoolean = in.fBoolean;
        return true;
    case K::kInteger:
        // The 16-bit integer opens either payload; a variable gives it no field name.
        std::memcpy(&out, &in, sizeof(int16_t));
        return true;
    case K::kLongint:
    case K::kTime:
        out.fLongint = in.fLongint;
        return true;
    case K::kInteger64:
        std::memcpy(&out, &in, sizeof(CellInteger64));
        return true;
    default:
        return false;
    }
}

// One array, cell side to variable side. Arrays whose elements hold handles get a new elements
// handle; the others share theirs.
OSErr ArrayToVariable(K kind, const CellArray& from, PA_Array& to) {
    to.fNbElements = 0;
    to.fData = nullptr;
    to.fCurrent = from.fCurrent;
    Handle data = from.fData.get();
    if (!data) return noErr;
    if (!HasHandleElements(kind)) {
        to.fNbElements = from.fNbElements;
        to.fData = reinterpret_cast<PA_Handle>(data);
        return noErr;
    }
    const int32_t count = HeldCount(kind, data, from.fNbElements, CellElementSize(kind));
    if (count < 0) return noErr;
    const int32_t slots = count + 1;
    Handle made = NewHandleClear(Size{slots} * VariableElementSize(kind));
    if (!made) return memFullErr;
    for (int32_t i = 0; i < slots; ++i) {
        const uint8_t* in =
            reinterpret_cast<const uint8_t*>(*data) + size_t(i) * CellElementSize(kind);
        uint8_t* out = reinterpret_cast<uint8_t*>(*made) + size_t(i) * VariableElementSize(kind);
        if (kind == K::kArrayText) {
            CellText text;
            std::memcpy(&text, in, sizeof text);
            PA_Text element{};
            element.fSize = text.fSize;
            element.fHandle = reinterpret_cast<PA_Handle>(text.fHandle.get());
            std::memcpy(out, &element, sizeof element);
        } else if (kind == K::kArrayPicture) {
            KzRef32<Handle> ref;
            std::memcpy(&ref, in, sizeof ref);
            const PA_Handle h = reinterpret_cast<PA_Handle>(ref.get());
            std::memcpy(out, &h, sizeof h);
        } else {
            ShortValueCell row;
            std::memcpy(&row, in, sizeof row);
            PA_ArrayVariable element{};
            element.fType = static_cast<uint8_t>(row.fType);
            if (IsRowKind(element.fType)) {
                PA_Array inner{};
                const OSErr err = ArrayToVariable(row.fType, row.uValue.fArray, inner);
                if (err != noErr) {
                    to.fNbElements = i - 1;
                    to.fData = reinterpret_cast<PA_Handle>(made);
                    DisposeVariableArray(kind, to);
                    return err;
                }
                element.fArray = inner;
            }
            std::memcpy(out, &element, sizeof element);
        }
    }
    to.fNbElements = count;
    to.fData = reinterpret_cast<PA_Handle>(made);
    return noErr;
}

// One array, variable side to cell side; the variable's handles are checked first.
OSErr ArrayToCell(K kind, const PA_Array& from, CellArray& to) {
    to.fNbElements = 0;
    to.fData.set(nullptr);
    to.fCurrent = from.fCurrent;
    Handle data = LiveHandleOf(from.fData);
    if (!data) return noErr;
    const int32_t elementSize =
        HasHandleElements(kind) ? VariableElementSize(kind) : ArrayElementSize(kind, data);
    const int32_t count = HeldCount(kind, data, from.fNbElements, elementSize);
    if (count < 0) return noErr;
    if (!HasHandleElements(kind)) {
        to.fNbElements = count;
        to.fData.set(data);
        return noErr;
    }
    const int32_t slots = count + 1;
    Handle made = NewHandleClear(Size{slots} * CellElementSize(kind));
    if (!made) return memFullErr;
    for (int32_t i = 0; i < slots; ++i) {
        const uint8_t* in = reinterpret_cast<const uint8_t*>(*data) + size_t(i) * elementSize;
        uint8_t* out = reinterpret_cast<uint8_t*>(*made) + size_t(i) * CellElementSize(kind);
        if (kind == K::kArrayText) {
            PA_Text element;
            std::memcpy(&element, in, sizeof element);
            CellText text{};
            Handle h = LiveHandleOf(element.fHandle);
            text.fSize =
                h ? static_cast<int16_t>(std::clamp<int64_t>(element.fSize, 0, SizeOf(h))) : 0;
            text.fHandle.set(h);
            std::memcpy(out, &text, sizeof text);
        } else if (kind == K::kArrayPicture) {
            PA_Handle element;
            std::memcpy(&element, in, sizeof element);
            Handle h = LiveHandleOf(element);
            // A picture without its trailer is no picture.
            if (SizeOf(h) < kPA_PictureInfoSize) h = nullptr;
            KzRef32<Handle> ref;
            ref.set(h);
            std::memcpy(out, &ref, sizeof ref);
        } else {
            PA_ArrayVariable element;
            std::memcpy(&element, in, sizeof element);
            ShortValueCell row{};
            row.fType = K::kUndefined;
            if (IsRowKind(element.fType)) {
                row.fType = static_cast<K>(element.fType);
                const OSErr err = ArrayToCell(row.fType, element.fArray, row.uValue.fArray);
                if (err != noErr) {
                    to.fNbElements = i - 1;
                    to.fData.set(made);
                    DisposeCellArray(kind, to);
                    return err;
                }
            }
            std::memcpy(out, &row, sizeof row);
        }
    }
    to.fNbElements = count;
    to.fData.set(made);
    return noErr;
}

void DisposeVariableArray(K kind, PA_Array& array) {
    Handle data = reinterpret_cast<Handle>(array.fData);
    if (data && kind == K::kArrayOfArray) {
        for (int32_t i = 0; i <= array.fNbElements; ++i) {
            PA_ArrayVariable row;
            std::memcpy(&row, *data + size_t(i) * sizeof row, sizeof row);
            const auto rowKind = static_cast<K>(row.fType);
            if (rowKind == K::kArrayText || rowKind == K::kArrayPicture)
                DisposeVariableArray(rowKind, row.fArray);
        }
    }
    if (data) DisposeHandle(data);
    array.fData = nullptr;
    array.fNbElements = 0;
}

void DisposeCellArray(K kind, CellArray& array) {
    Handle data = array.fData.get();
    if (data && kind == K::kArrayOfArray) {
        for (int32_t i = 0; i <= array.fNbElements; ++i) {
            ShortValueCell row;
            std::memcpy(&row, *data + size_t(i) * sizeof row, sizeof row);
            if (row.fType == K::kArrayText || row.fType == K::kArrayPicture)
                DisposeCellArray(row.fType, row.uValue.fArray);
        }
    }
    if (data) DisposeHandle(data);
    array.fData.set(nullptr);
    array.fNbElements = 0;
}

} // namespace

OSErr CellToVariable(const ValueCell& cell, PA_Variable& variable) {
    std::memset(&variable, 0, sizeof variable);
    variable.fType = static_cast<uint8_t>(cell.fType);
    const LongPayload& in = cell.uValue;
    auto& out = variable.uValue;
    if (CopyPlainPayload(cell.fType, in, out)) return noErr;
    if (IsArrayKind(cell.fType)) {
        const OSErr err = ArrayToVariable(cell.fType, in.fArray, out.fArray);
        if (err != noErr) {
            std::memset(&variable, 0, sizeof variable);
            variable.fType = static_cast<uint8_t>(K::kUndefined);
        }
        return err;
    }
    switch (cell.fType) {
    case K::kStringField:
        std::memcpy(out.fStringField.fString, in.fStringField.fString, kStringFieldSize);
        break;
    case K::kString:
        out.fString.fSize = in.fString.fSize;
        std::memcpy(out.fString.fString, in.fString.fString, sizeof out.fString.fString);
        break;
    case K::kText:
        out.fText.fSize = in.fText.fSize;
        out.fText.fHandle = reinterpret_cast<PA_Handle>(in.fText.fHandle.get());
        break;
    case K::kPicture:
    case K::kBlob:
        out.fPicture.fSize = in.fPicture.fSize;
        out.fPicture.fHandle = reinterpret_cast<PA_Handle>(in.fPicture.fHandle.get());
        break;
    case K::kPointer:
        out.fPointer = reinterpret_cast<PA_Handle>(in.fPointer.get());
        break;
    default:
        // Undefined, and the kinds that do not cross (compound values).
        variable.fType = static_cast<uint8_t>(K::kUndefined);
        break;
    }
    return noErr;
}

OSErr VariableToCell(const PA_Variable& variable, ValueCell& cell) {
    std::memset(&cell, 0, sizeof cell);
    const auto kind = static_cast<K>(variable.fType);
    cell.fType = kind;
    const auto& in = variable.uValue;
    LongPayload& out = cell.uValue;
    if (CopyPlainPayload(kind, in, out)) return noErr;
    if (IsArrayKind(kind)) {
        const OSErr err = ArrayToCell(kind, in.fArray, out.fArray);
        if (err != noErr) {
            std::memset(&cell, 0, sizeof cell);
            cell.fType = K::kUndefined;
        }
        return err;
    }
    switch (kind) {
    case K::kStringField:
        std::memcpy(out.fStringField.fString, in.fStringField.fString, kStringFieldSize);
        out.fStringField.fString[0] =
            std::min<uint8_t>(out.fStringField.fString[0], kStringFieldMax);
        break;
    case K::kString:
        out.fString.fSize = static_cast<int16_t>(std::clamp<int>(in.fString.fSize, 0, 255));
        std::memcpy(out.fString.fString, in.fString.fString, sizeof out.fString.fString);
        break;
    case K::kText: {
        Handle h = LiveHandleOf(in.fText.fHandle);
        out.fText.fSize =
            h ? static_cast<int16_t>(std::clamp<int64_t>(in.fText.fSize, 0, SizeOf(h))) : 0;
        out.fText.fHandle.set(h);
        break;
    }
    case K::kPicture:
    case K::kBlob: {
        Handle h = LiveHandleOf(in.fPicture.fHandle);
        // A picture without its 6-byte trailer is empty; never a negative size.
        if (kind == K::kPicture && SizeOf(h) < kPA_PictureInfoSize) h = nullptr;
        out.fPicture.fSize =
            h ? static_cast<int32_t>(std::clamp<int64_t>(in.fPicture.fSize, 0, SizeOf(h))) : 0;
        out.fPicture.fHandle.set(h);
        break;
    }
    case K::kPointer: {
        Handle h = LiveHandleOf(in.fPointer);
        out.fPointer.set(SizeOf(h) >= static_cast<int64_t>(sizeof(PointerBlock)) ? h : nullptr);
        break;
    }
    default:
        cell.fType = K::kUndefined;
        break;
    }
    return noErr;
}

void DisposeConvertedElements(PA_Variable& variable) {
    const auto kind = static_cast<K>(variable.fType);
    if (HasHandleElements(kind)) DisposeVariableArray(kind, variable.uValue.fArray);
}

void DisposeConvertedElements(ValueCell& cell) {
    if (HasHandleElements(cell.fType)) DisposeCellArray(cell.fType, cell.uValue.fArray);
}

namespace {

// The variable's own elements handles of kinds 13, 18 and 19 (the rows' of kind 13 included),
// which a conversion does not share with the cell it makes: those that are live.
void DisposeVariableElements(K kind, const PA_Array& array) {
    Handle data = LiveHandleOf(array.fData);
    if (!data) return;
    if (kind == K::kArrayOfArray) {
        const int64_t rows = SizeOf(data) / static_cast<int64_t>(sizeof(PA_ArrayVariable));
        for (int64_t i = 0; i < rows; ++i) {
            PA_ArrayVariable row;
            std::memcpy(&row, *data + size_t(i) * sizeof row, sizeof row);
            const auto rowKind = static_cast<K>(row.fType);
            if (rowKind == K::kArrayText || rowKind == K::kArrayPicture)
                DisposeVariableElements(rowKind, row.fArray);
        }
    }
    DisposeHandle(data);
}

} // namespace

namespace {
// The newer generation's kinds 33 and 34: their Unistrings the host made are freed, and a
// kind-34 elements handle; true when the variable was of one of them (it is left undefined).
bool DisposeUnicodeVariable(PA_Variable& variable);
} // namespace

OSErr DisposeVariable(PA_Variable& variable) {
    const auto kind = static_cast<K>(variable.fType);
    if (DisposeUnicodeVariable(variable)) return noErr;
    ValueCell cell;
    if (const OSErr err = VariableToCell(variable, cell); err != noErr) return err;
    DisposeValue(cell);
    if (HasHandleElements(kind)) DisposeVariableElements(kind, variable.uValue.fArray);
    std::memset(&variable, 0, sizeof variable);
    variable.fType = static_cast<uint8_t>(K::kUndefined);
    return noErr;
}

namespace {

// The bytes a block of the version holds.
size_t BlockBytes(int32_t hostVersion) {
    return static_cast<size_t>(PA_PointerBlockSize(hostVersion));
}

} // namespace

Handle PointerToBlockHandle(const VPointer& pointer, int32_t hostVersion) {
    const size_t bytes = BlockBytes(hostVersion);
    Handle h = NewHandle(static_cast<Size>(bytes));
    if (!h) return nullptr;
    std::memcpy(*h, &pointer.GetBlock(), bytes);
    return h;
}

bool BlockHandleToPointer(PA_Handle block, int32_t hostVersion, VKzPointer& pointer) {
    pointer.ClearBlock();
    Handle h = LiveHandleOf(reinterpret_cast<Handle>(block));
    const size_t bytes = BlockBytes(hostVersion);
    if (!h || SizeOf(h) < static_cast<int64_t>(bytes)) return false;
    PointerBlock read{};
    std::memcpy(&read, *h, bytes);
    if (read.fClass == kPointerClassTableOrField) {
        auto& tf = read.uValue.fTableField;
        tf.fNbSubTables = std::clamp<int16_t>(tf.fNbSubTables, 0, kPointerMaxSubTables);
    } else {
        auto& name = read.uValue.fVariable.fName;
        name[0] = std::min<uint8_t>(name[0], kPointerNameSize - 1);
    }
    pointer.VPointerFromBlock(read);
    return true;
}

OSErr PointerToVariable(const VPointer& pointer, int32_t hostVersion, PA_Variable& variable) {
    std::memset(&variable, 0, sizeof variable);
    Handle h = PointerToBlockHandle(pointer, hostVersion);
    if (!h) {
        variable.fType = static_cast<uint8_t>(K::kUndefined);
        return memFullErr;
    }
    variable.fType = static_cast<uint8_t>(K::kPointer);
    variable.uValue.fPointer = reinterpret_cast<PA_Handle>(h);
    return noErr;
}

bool VariableToPointer(const PA_Variable& variable, int32_t hostVersion, VKzPointer& pointer) {
    if (static_cast<K>(variable.fType) != K::kPointer) {
        pointer.ClearBlock();
        return false;
    }
    return BlockHandleToPointer(variable.uValue.fPointer, hostVersion, pointer);
}

namespace {

PA_ArrayVariable RowAt(Handle rows, int32_t i) {
    PA_ArrayVariable row;
    std::memcpy(&row, *rows + size_t(i) * sizeof row, sizeof row);
    return row;
}

void PutRow(Handle rows, int32_t i, const PA_ArrayVariable& row) {
    std::memcpy(*rows + size_t(i) * sizeof row, &row, sizeof row);
}

// The real rows of a variable's array of arrays (its rows handle made by the crossing) get
// their doubles in new handles of extended reals. When one cannot be had, those made are freed
// and the rows keep the cell's doubles.
OSErr RealRowsToExtended(PA_Array& array) {
    Handle rows = reinterpret_cast<Handle>(array.fData);
    if (!rows) return noErr;
    std::vector<int32_t> made;
    for (int32_t i = 0; i <= array.fNbElements; ++i) {
        PA_ArrayVariable row = RowAt(rows, i);
        Handle elements = reinterpret_cast<Handle>(row.fArray.fData);
        if (row.fType != uint8_t(K::kArrayReal) || !elements) continue;
        const OSErr err = ConvertDoubleHandleToX80(&elements);
        if (err != noErr) {
            for (int32_t m : made) {
                PA_ArrayVariable undone = RowAt(rows, m);
                DisposeHandle(reinterpret_cast<Handle>(undone.fArray.fData));
            }
            return err;
        }
        row.fArray.fData = reinterpret_cast<PA_Handle>(elements);
        PutRow(rows, i, row);
        made.push_back(i);
    }
    return noErr;
}

// The doubles handle of row i of a cell's array of arrays when that row is a real array.
Handle OwnRealRow(const ValueCell& cell, int32_t i) {
    if (cell.fType != K::kArrayOfArray) return nullptr;
    Handle rows = cell.uValue.fArray.fData.get();
    if (!rows || i < 0 || i > cell.uValue.fArray.fNbElements ||
        SizeOf(rows) < int64_t(i + 1) * kArrayRowElementSize)
        return nullptr;
    ShortValueCell row;
    std::memcpy(&row, *rows + size_t(i) * kArrayRowElementSize, sizeof row);
    return row.fType == K::kArrayReal ? row.uValue.fArray.fData.get() : nullptr;
}

// The extended reals of the real rows a routine left go back into the cell's own doubles of
// that row (a row the cell had not gets a new handle); the routine's handles are freed. A row
// that cannot be converted keeps the cell's doubles, or is left empty.
void RealRowsFromExtended(PA_Array& array, const ValueCell& given) {
    Handle rows = LiveHandleOf(array.fData);
    if (!rows) return;
    const int64_t held = SizeOf(rows) / int64_t(sizeof(PA_ArrayVariable));
    const int32_t last = int32_t(std::min<int64_t>(array.fNbElements, held - 1));
    for (int32_t i = 0; i <= last; ++i) {
        PA_ArrayVariable row = RowAt(rows, i);
        if (row.fType != uint8_t(K::kArrayReal)) continue;
        Handle returned = LiveHandleOf(row.fArray.fData);
        Handle own = OwnRealRow(given, i);
        if (!returned || returned == own) continue;
        Handle doubles = own;
        if (own) {
            ConvertX80HandleIntoDoubles(returned, own);
        } else {
            doubles = returned;
            if (ConvertX80HandleToDouble(&doubles) != noErr) doubles = nullptr;
        }
        DisposeHandle(returned);
        row.fArray.fData = reinterpret_cast<PA_Handle>(doubles);
        row.fArray.fNbElements = doubles ? int32_t(SizeOf(doubles) / kDoubleSize) - 1 : 0;
        PutRow(rows, i, row);
    }
}

} // namespace

bool CellToRoutineVariable(const ValueCell& cell, bool extendedReals, PA_Variable& variable) {
    if (CellToVariable(cell, variable) != noErr) return false;
    if (!extendedReals) return true;
    if (variable.fType == uint8_t(K::kArrayOfArray)) {
        if (RealRowsToExtended(variable.uValue.fArray) != noErr) {
            DisposeConvertedElements(variable);
            std::memset(&variable, 0, sizeof variable);
            variable.fType = uint8_t(K::kUndefined);
            return false;
        }
    } else if (variable.fType == uint8_t(K::kReal)) {
        extended80 x{};
        DoubleToX80(variable.uValue.fReal, &x);
        std::memcpy(&variable.uValue, &x, sizeof x);
    } else if (variable.fType == uint8_t(K::kArrayReal)) {
        Handle elements = reinterpret_cast<Handle>(variable.uValue.fArray.fData);
        if (!elements || ConvertDoubleHandleToX80(&elements) != noErr) {
            std::memset(&variable, 0, sizeof variable);
            variable.fType = uint8_t(K::kUndefined);
            return false;
        }
        variable.uValue.fArray.fData = reinterpret_cast<PA_Handle>(elements);
    }
    return true;
}

void RoutineVariableToCell(PA_Variable& variable, bool extendedReals, ValueCell& cell) {
    const ValueCell given = cell;
    if (extendedReals && variable.fType == uint8_t(K::kReal)) {
        extended80 x{};
        std::memcpy(&x, &variable.uValue, sizeof x);
        double value = 0;
        X80ToDouble(&x, &value);
        variable.uValue.fReal = value;
    } else if (extendedReals && variable.fType == uint8_t(K::kArrayReal)) {
        // The routine's elements go back into the cell's own doubles, or the cell keeps them.
        Handle own = given.fType == K::kArrayReal ? given.uValue.fArray.fData.get() : nullptr;
        Handle returned = LiveHandleOf(variable.uValue.fArray.fData);
        if (own && returned && returned != own) {
            if (ConvertX80HandleIntoDoubles(returned, own) == noErr)
                variable.uValue.fArray.fNbElements = int32_t(GetHandleSize(own) / kDoubleSize) - 1;
            DisposeHandle(returned);
        }
        variable.uValue.fArray.fData = reinterpret_cast<PA_Handle>(own);
    } else if (extendedReals && variable.fType == uint8_t(K::kArrayOfArray)) {
        RealRowsFromExtended(variable.uValue.fArray, given);
    }
    // Read into a cell of its own first: when that cannot be made, the cell keeps what it held
    // (rows the routine wrote into in place included) rather than losing it.
    ValueCell back;
    if (VariableToCell(variable, back) == noErr) {
        if (HasHandleElements(given.fType)) {
            ValueCell replaced = given;
            DisposeConvertedElements(replaced);
        }
        cell = back;
    }
    DisposeConvertedElements(variable);
}

namespace {

constexpr int32_t kTextCellMax = 32767;

bool IsUnicodeTextKind(K kind) {
    return kind == K::kStringField || kind == K::kText || kind == K::kString;
}

// The Mac-set characters of a text, string-field or string cell.
std::vector<uint8_t> CellCharacters(const ValueCell& cell) {
    const LongPayload& v = cell.uValue;
    switch (cell.fType) {
    case K::kStringField: {
        const uint8_t n = std::min<uint8_t>(v.fStringField.fString[0], kStringFieldMax);
        return std::vector<uint8_t>(v.fStringField.fString + 1, v.fStringField.fString + 1 + n);
    }
    case K::kString:
        return std::vector<uint8_t>(v.fString.fString + 1,
                                    v.fString.fString + 1 + v.fString.fString[0]);
    case K::kText: {
        Handle h = LiveHandleOf(reinterpret_cast<PA_Handle>(v.fText.fHandle.get()));
        if (!h) return {};
        const int64_t n = std::clamp<int64_t>(v.fText.fSize, 0, SizeOf(h));
        return std::vector<uint8_t>(*h, *h + n);
    }
    default:
        return {};
    }
}

PA_Unistring UnistringOf(const PA_Variable& variable) {
    PA_Unistring string{};
    if (variable.fType == eVK_Unistring) std::memcpy(&string, &variable.uValue, sizeof string);
    return string;
}

// The characters into the cell, in its own kind; false when the text's handle cannot hold them.
bool PutCharacters(const std::vector<uint8_t>& bytes, int32_t n, ValueCell& cell) {
    LongPayload& v = cell.uValue;
    if (cell.fType == K::kStringField) {
        const auto length = static_cast<uint8_t>(std::min<int32_t>(n, kStringFieldMax));
        v.fStringField.fString[0] = length;
        if (length > 0) std::memcpy(v.fStringField.fString + 1, bytes.data(), length);
    } else if (cell.fType == K::kString) {
        const int32_t most = std::clamp<int32_t>(v.fString.fSize, 0, 255);
        const auto length = static_cast<uint8_t>(std::min(n, most));
        v.fString.fString[0] = length;
        if (length > 0) std::memcpy(v.fString.fString + 1, bytes.data(), length);
    } else {
        const int32_t length = std::min(n, kTextCellMax);
        Handle h = LiveHandleOf(reinterpret_cast<PA_Handle>(v.fText.fHandle.get()));
        if (h) {
            SetHandleSize(h, length);
            if (MemError() != noErr) return false;
        } else {
            h = NewHandle(length);
            if (!h) return false;
        }
        if (length > 0) std::memcpy(*h, bytes.data(), size_t(length));
        v.fText.fHandle.set(h);
        v.fText.fSize = static_cast<int16_t>(length);
    }
    return true;
}

bool IsUnicodeArrayKind(K kind) {
    return kind == K::kArrayText || kind == K::kArrayString;
}

// Element i of a sound text or string array cell, in the Mac set.
std::vector<uint8_t> ElementCharacters(const ValueCell& cell, int32_t i) {
    Handle data = cell.uValue.fArray.fData.get();
    const int32_t size = ArrayElementSize(cell.fType, data);
    const int32_t header = cell.fType == K::kArrayString ? kArrayStringHeader : 0;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(*data) + header + int64_t{i} * size;
    if (cell.fType == K::kArrayString) {
        const int32_t n = std::min<int32_t>(at[0], size - 1);
        return std::vector<uint8_t>(at + 1, at + 1 + n);
    }
    CellText text;
    std::memcpy(&text, at, sizeof text);
    Handle h = LiveHandleOf(reinterpret_cast<PA_Handle>(text.fHandle.get()));
    if (!h) return {};
    const int64_t n = std::clamp<int64_t>(text.fSize, 0, SizeOf(h));
    return std::vector<uint8_t>(*h, *h + n);
}

PA_Unistring BytesToUnistring(const std::vector<uint8_t>& bytes) {
    std::vector<UniChar> units(bytes.size() + 1);
    const int32_t n = MacToUnicode(bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                                   static_cast<int32_t>(units.size()));
    return newerhost::UnistringOf(units.data(), n);
}

// The Mac-set characters of a Unistring the host made (at most `room` bytes); false for any other.
bool UnistringBytes(const PA_Unistring& string, int32_t room, std::vector<uint8_t>* bytes) {
    int32_t count = 0;
    const UniChar* units = newerhost::UnistringUnits(string, &count);
    if (!units) return false;
    // A Mac character takes at most two bytes.
    bytes->resize(size_t(count) * 2 + 1);
    const int32_t n =
        UnicodeToMac(units, count, bytes->data(), std::min<int32_t>(room, int32_t(bytes->size())));
    bytes->resize(size_t(std::max(n, 0)));
    return true;
}

PA_Unistring ElementAt(Handle data, int32_t i) {
    PA_Unistring element;
    std::memcpy(&element, *data + int64_t{i} * int64_t{sizeof element}, sizeof element);
    return element;
}

// The elements 0 to count that a kind-34 elements handle holds; -1 for none.
int32_t UnistringElementCount(Handle data, int32_t count) {
    const int64_t slots = SizeOf(data) / int64_t{sizeof(PA_Unistring)};
    return slots < 1 ? -1 : static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), slots - 1));
}

// Frees the Unistrings of a kind-34 elements handle that the host made.
void DisposeUnistringElements(Handle data, int32_t count) {
    for (int32_t i = 0; data && i <= count; ++i) {
        PA_Unistring element = ElementAt(data, i);
        newerhost::FreeUnistring(&element);
    }
}

bool DisposeUnicodeVariable(PA_Variable& variable) {
    if (variable.fType == eVK_Unistring) {
        PA_Unistring string = UnistringOf(variable);
        newerhost::FreeUnistring(&string);
    } else if (variable.fType == eVK_ArrayUnistring) {
        if (Handle data = LiveHandleOf(variable.uValue.fArray.fData)) {
            DisposeUnistringElements(
                data, UnistringElementCount(data, variable.uValue.fArray.fNbElements));
            DisposeHandle(data);
        }
    } else {
        return false;
    }
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
    return true;
}

// A sound text or string array as kind 34: a new elements handle of Unistrings.
bool ArrayToUnistrings(const ValueCell& cell, PA_Variable& variable) {
    const int32_t count = cell.uValue.fArray.fNbElements;
    Handle made = NewHandleClear(Size{count + 1} * Size{sizeof(PA_Unistring)});
    if (!made) return false;
    for (int32_t i = 0; i <= count; ++i) {
        const PA_Unistring element = BytesToUnistring(ElementCharacters(cell, i));
        std::memcpy(*made + int64_t{i} * int64_t{sizeof element}, &element, sizeof element);
    }
    variable.fType = eVK_ArrayUnistring;
    variable.uValue.fArray.fNbElements = count;
    variable.uValue.fArray.fData = reinterpret_cast<PA_Handle>(made);
    variable.uValue.fArray.fCurrent = cell.uValue.fArray.fCurrent;
    return true;
}

// What a kind-34 variable holds, as a new text or string array of the cell's kind (a string
// array keeps its width); false, nothing made, without memory or a readable elements handle.
bool UnistringsToArray(const PA_Variable& variable, const ValueCell& cell, CellArray* out) {
    Handle data = LiveHandleOf(variable.uValue.fArray.fData);
    const int32_t count = UnistringElementCount(data, variable.uValue.fArray.fNbElements);
    if (count < 0) return false;
    const bool strings = cell.fType == K::kArrayString;
    const int32_t width = strings ? ArrayElementSize(cell.fType, cell.uValue.fArray.fData.get())
                                  : int32_t{sizeof(CellText)};
    const int32_t header = strings ? kArrayStringHeader : 0;
    Handle made = NewHandleClear(header + Size{count + 1} * width);
    if (!made) return false;
    if (strings) {
        const auto w = static_cast<int16_t>(width);
        std::memcpy(*made, &w, sizeof w);
    }
    for (int32_t i = 0; i <= count; ++i) {
        std::vector<uint8_t> bytes;
        UnistringBytes(ElementAt(data, i), strings ? width - 1 : kTextCellMax, &bytes);
        uint8_t* at = reinterpret_cast<uint8_t*>(*made) + header + int64_t{i} * width;
        if (strings) {
            at[0] = static_cast<uint8_t>(bytes.size());
            if (!bytes.empty()) std::memcpy(at + 1, bytes.data(), bytes.size());
            continue;
        }
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        if (!h) {
            ValueCell partial{};
            partial.fType = K::kArrayText;
            partial.uValue.fArray.fNbElements = i - 1;
            partial.uValue.fArray.fData.set(made);
            DisposeValue(partial);
            return false;
        }
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        CellText text{};
        text.fSize = static_cast<int16_t>(bytes.size());
        text.fHandle.set(h);
        std::memcpy(reinterpret_cast<uint8_t*>(*made) + int64_t{i} * width, &text, sizeof text);
    }
    out->fNbElements = count;
    out->fData.set(made);
    out->fCurrent =
        static_cast<int16_t>(std::clamp<int32_t>(variable.uValue.fArray.fCurrent, 0, count));
    return true;
}

} // namespace

bool CellToUnicodeRoutineVariable(const ValueCell& cell, bool extendedReals,
                                  PA_Variable& variable) {
    if (IsUnicodeArrayKind(cell.fType) && IsSoundArray(cell)) {
        std::memset(&variable, 0, sizeof variable);
        if (ArrayToUnistrings(cell, variable)) return true;
        variable.fType = eVK_Undefined;
        return false;
    }
    if (!IsUnicodeTextKind(cell.fType)) return CellToRoutineVariable(cell, extendedReals, variable);
    std::memset(&variable, 0, sizeof variable);
    const std::vector<uint8_t> bytes = CellCharacters(cell);
    std::vector<UniChar> units(bytes.size() + 1);
    const int32_t n = MacToUnicode(bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                                   static_cast<int32_t>(units.size()));
    const PA_Unistring string = newerhost::UnistringOf(units.data(), n);
    variable.fType = eVK_Unistring;
    std::memcpy(&variable.uValue, &string, sizeof string);
    return true;
}

void UnicodeRoutineVariableToCell(PA_Variable& variable, const PA_Variable& sent,
                                  bool extendedReals, ValueCell& cell) {
    if (sent.fType == eVK_ArrayUnistring || variable.fType == eVK_ArrayUnistring) {
        CellArray back{};
        if (variable.fType == eVK_ArrayUnistring && IsUnicodeArrayKind(cell.fType) &&
            UnistringsToArray(variable, cell, &back)) {
            const K kind = cell.fType;
            DisposeValue(cell);
            std::memset(&cell, 0, sizeof cell);
            cell.fType = kind;
            cell.uValue.fArray = back;
        }
        // Only the elements handle the host made is freed; Unistrings it made, from either.
        Handle returned = LiveHandleOf(variable.uValue.fArray.fData);
        Handle own =
            sent.fType == eVK_ArrayUnistring ? LiveHandleOf(sent.uValue.fArray.fData) : nullptr;
        if (returned && returned != own)
            DisposeUnistringElements(
                returned, UnistringElementCount(returned, variable.uValue.fArray.fNbElements));
        if (own) {
            DisposeUnistringElements(own, UnistringElementCount(own, INT32_MAX));
            DisposeHandle(own);
        }
        std::memset(&variable, 0, sizeof variable);
        variable.fType = eVK_Undefined;
        return;
    }
    PA_Unistring made = UnistringOf(sent);
    if (variable.fType != eVK_Unistring) {
        newerhost::FreeUnistring(&made);
        RoutineVariableToCell(variable, extendedReals, cell);
        return;
    }
    PA_Unistring left = UnistringOf(variable);
    int32_t count = 0;
    const UniChar* units = newerhost::UnistringUnits(left, &count);
    if (units && IsUnicodeTextKind(cell.fType)) {
        // A Mac character takes at most two bytes.
        std::vector<uint8_t> bytes(size_t(count) * 2 + 1);
        const int32_t n = UnicodeToMac(units, count, bytes.data(),
                                       std::min<int32_t>(kTextCellMax, int32_t(bytes.size())));
        PutCharacters(bytes, n, cell);
    }
    newerhost::FreeUnistring(&left);
    newerhost::FreeUnistring(&made);
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
}

bool CellToNewerVariable(const ValueCell& cell, PA_Variable& variable) {
    const bool text = IsUnicodeTextKind(cell.fType);
    if (!text && !(IsUnicodeArrayKind(cell.fType) && IsSoundArray(cell))) return false;
    if (!CellToUnicodeRoutineVariable(cell, false, variable)) {
        std::memset(&variable, 0, sizeof variable);
        variable.fType = eVK_Undefined;
    }
    return true;
}

bool IsNewerTextVariable(const PA_Variable& variable) {
    return variable.fType == eVK_Unistring || variable.fType == eVK_ArrayUnistring;
}

bool NewerVariableToCell(PA_Variable& variable, const ValueCell* existing, ValueCell& cell,
                         bool takeOver) {
    std::memset(&cell, 0, sizeof cell);
    bool made = false;
    if (variable.fType == eVK_Unistring) {
        cell.fType = existing && IsUnicodeTextKind(existing->fType) ? existing->fType : K::kText;
        // A string keeps its declared size; a text gets a handle of its own.
        if (cell.fType == K::kString) cell.uValue.fString.fSize = existing->uValue.fString.fSize;
        std::vector<uint8_t> bytes;
        UnistringBytes(UnistringOf(variable), kTextCellMax, &bytes);
        made = PutCharacters(bytes, static_cast<int32_t>(bytes.size()), cell);
    } else if (variable.fType == eVK_ArrayUnistring) {
        const bool keepsKind = existing && IsUnicodeArrayKind(existing->fType) &&
                               (existing->fType == K::kArrayText || IsSoundArray(*existing));
        ValueCell shape{};
        shape.fType = K::kArrayText;
        if (keepsKind) shape = *existing;
        CellArray back{};
        made = UnistringsToArray(variable, shape, &back);
        if (made) {
            cell.fType = shape.fType;
            cell.uValue.fArray = back;
        }
    }
    // What the plug-in handed over is the host's to free, converted or not.
    if (takeOver) DisposeVariable(variable);
    if (!made) {
        std::memset(&cell, 0, sizeof cell);
        cell.fType = K::kUndefined;
    }
    return made;
}
