/*
 * Serves a grid column whose rows are the elements of a language array variable. Row operations
 * read the variable by reference and scope, check its type and the row, work in the array's
 * handle, and write the cell back after a change. Element 0 exists beside the counted rows, so an
 * array of n rows holds n + 1 elements, and the size and move arithmetic relies on this. Name,
 * scope and data kind are saved, but not the reference, which BindVariable, SetReference or
 * CopyFrom supplies. The cached row count follows the variable only when Refresh runs.
 */
#include "grid/VGridData.h"

#include "grid/GridStreamTexts.h"
#include "grid/GridVariables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "KzPluginTypes.h"
#include "forms/definitions/FormChunks.h"
#include "forms/definitions/FormStreamState.h"
#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VStream.h"
#include "ui/VEngine.h"

namespace {

using K = ValueKind;
using arraycells::Count;
using arraycells::ElementAt;
using arraycells::Elements;
using arraycells::SizeOf;

// In bytes of Mac text, not characters of the source string; SetCell cuts longer text to this.
constexpr int32_t kTextElementLimit = 32000;
constexpr int16_t kDefaultStringWidth = 80;
constexpr UniChar kInterprocessMark = 0x25CA;

// The variable as every operation first reads it. A reference whose length byte passes 31 is
// no reference: it would be read past its 32 bytes.
bool IsGridArray(K kind) {
    // Wider than HoldsCell: an array of arrays passes here, so its rows can be counted, inserted
    // and deleted although GetCell and SetCell do not serve it.
    const int k = int(kind);
    return k >= int(K::kArrayOfArray) && k <= int(K::kArrayBoolean);
}

// Types 14 to 22 hold cells; a sound array only.
bool HoldsCell(const ValueCell& cell, int32_t row) {
    const int k = int(cell.fType);
    return k >= int(K::kArrayReal) && k <= int(K::kArrayBoolean) && ArrayHoldsIndex(cell, row);
}

bool BitOf(Handle h, int32_t i) {
    // Bits are packed from the lowest bit of each byte: row 10 is byte 1, bit 2.
    return (reinterpret_cast<const uint8_t*>(*h)[i >> 3] >> (i & 7)) & 1;
}

void SetBitOf(Handle h, int32_t i, bool on) {
    uint8_t& b = reinterpret_cast<uint8_t*>(*h)[i >> 3];
    b = on ? uint8_t(b | (1u << (i & 7))) : uint8_t(b & ~(1u << (i & 7)));
}

// The size of a handle an element holds; 0 for none and for one the memory manager does not
// know (a forged element), which is then never dereferenced.
int32_t LiveSize(Handle h) {
    if (!h) return 0;
    const Size size = GetHandleSize(h);
    // MemError reports on the latest Memory Manager call, so it must be read right after
    // GetHandleSize. A known but empty handle also gives 0; SetCell tells the two apart by reading
    // MemError again.
    return MemError() == noErr && size > 0 ? int32_t(size) : 0;
}

VValue* NullEmpty() {
    VEmpty* e = new VEmpty;
    e->SetNull(true, kCurrentElement);
    return e;
}

// An empty array of the type; a type with no array gives a text array.
bool MakeEmptyArray(ValueCell& cell, uint8_t type) {
    if (type == uint8_t(K::kArrayString)) return InitEmptyStringArray(cell, kDefaultStringWidth);
    if (type >= uint8_t(K::kArrayReal) && type <= uint8_t(K::kArrayBoolean))
        return InitEmptyArrayOfKind(cell, K(type), kDefaultStringWidth);
    return InitEmptyTextArray(cell);
}

} // namespace

VGridVarData::VGridVarData() = default;

int32_t VGridVarData::SaveToStream(VStream* stream, uint32_t) {
    // LoadFromStream starts at the name and never reads this tag, so whoever reads the stream has
    // to take the tag off first.
    stream->PutLong(int32_t(kGridVarDataTag));
    fName.SaveToStream(stream, 0);
    stream->PutByte(uint8_t(fScope));
    stream->PutByte(fDataKind);
    return stream->GetError();
}

int32_t VGridVarData::LoadFromStream(VStream* stream, uint32_t tag) {
    // The name through the grid's text reader: an empty name is a record of its own, and a
    // longer one is cut to the field.
    (void)tag;
    int32_t err = LoadStreamText(stream, &fName);
    if (err != 0) return err;
    uint8_t scope = 0, kind = 0;
    if ((err = stream->GetByte(&scope)) != 0) return err;
    // The cast through int8_t restores a negative scope, which was saved as a single byte: 255
    // comes back as -1.
    fScope = int8_t(scope);
    if ((err = stream->GetByte(&kind)) != 0) return err;
    fDataKind = kind;
    return 0;
}

// The value is newly made and belongs to the caller. A row or array type without a cell gives a
// null VEmpty, not a null pointer.
VValue* VGridVarData::GetCell(int32_t row) {
    GridVariableRead r = ReadGridVariable(fReference, fScope);
    const ValueCell& a = r.cell;
    if (!HoldsCell(a, row) || a.fType == K::kArrayPointer) return NullEmpty();
    Handle h = Elements(a);
    switch (a.fType) {
    case K::kArrayReal:
        return new VReal(GetRealArrayElement(a, row));
    case K::kArrayInteger:
        // Integer and longint elements come out as reals, although GetValueKind names them Word
        // and Long; code that casts the result must go by the object's own kind.
        return new VReal(double(GetIntegerArrayElement(a, row)));
    case K::kArrayLongint: {
        const int32_t v = GetNumberArrayElement(a, row);
        // Times are kept in a longint array, so only the column's data kind tells a time from a
        // plain number.
        if (fDataKind == uint8_t(GridDataKind::Time)) return new VHour(v);
        return new VReal(double(v));
    }
    case K::kArrayDate: {
        DateRecord d{};
        // Copied as bytes, which asks nothing of the element's alignment inside the block.
        std::memcpy(&d, ElementAt(a, row), sizeof d);
        return new VDate(d);
    }
    case K::kArrayText: {
        VMacText* t = new VMacText;
        if (!t) return nullptr;
        // The entry's length is held to its handle's size; a handle the memory manager does
        // not know gives an empty text.
        uint8_t* e = ElementAt(a, row);
        // The element's text handle sits two bytes into it, after the length.
        Handle own = arraycells::HandleAt(e + 2);
        if (own && LiveSize(own) == 0) return t;
        Handle bytes = NewHandle(0);
        if (bytes && GetTextArrayElementAsHandle(a, row, bytes) && SizeOf(bytes) > 0)
            t->SetFromBlock(reinterpret_cast<const uint8_t*>(*bytes), 0, SizeOf(bytes), kCharSetMac,
                            nullptr);
        if (bytes) DisposeHandle(bytes);
        return t;
    }
    case K::kArrayPicture: {
        Handle p = arraycells::HandleAt(ElementAt(a, row));
        if (const int32_t size = LiveSize(p)) {
            // The constructor gets the bare address of the block, and an allocation while it runs
            // could move an unlocked one.
            HLock(p);
            VPictData* pict = new VPictData(*p, size);
            HUnlock(p);
            return pict;
        }
        return new VPictData;
    }
    case K::kArrayString: {
        // Never more than the element's width - 1 characters, whatever its length byte says.
        const int32_t width = arraycells::Width(h);
        uint8_t s[256] = {0};
        // A width of 81 allows 80 characters; wider elements stop at 255, the most the length byte
        // of a Pascal string can state.
        GetStringArrayElement(a, row, s, int16_t(std::min(width - 1, 255)));
        VMacText* t = new VMacText;
        t->FromMacPString(s);
        return t;
    }
    case K::kArrayBoolean:
        // The bit is read from the array's own handle, since boolean elements have no bytes of
        // their own for ElementAt to address.
        return new VBoolean(BitOf(h, row));
    default:
        return NullEmpty();
    }
}

bool VGridVarData::SetCell(int32_t row, const VValue* value) {
    GridVariableRead r = ReadGridVariable(fReference, fScope);
    ValueCell& a = r.cell;
    if (!HoldsCell(a, row) || a.fType == K::kArrayPointer) return false;
    // Stands in for a null argument, so the conversions below can call the value without testing
    // it each time.
    VEmpty none;
    none.SetNull(true, kCurrentElement);
    const VValue* v = value ? value : &none;
    Handle h = Elements(a);
    switch (a.fType) {
    case K::kArrayReal: {
        const double x = v->GetReal(kCurrentElement);
        std::memcpy(ElementAt(a, row), &x, sizeof x);
        break;
    }
    case K::kArrayInteger: {
        const int16_t x = v->GetWord(kCurrentElement);
        std::memcpy(ElementAt(a, row), &x, sizeof x);
        break;
    }
    case K::kArrayLongint: {
        // An hour value is asked for its hour count, any other value for its long; both land in
        // the same 32-bit element.
        const int32_t x = v->GetValueKind() == VValueKind::Hour ? v->GetHour(kCurrentElement)
                                                                : v->GetLong(kCurrentElement);
        std::memcpy(ElementAt(a, row), &x, sizeof x);
        break;
    }
    case K::kArrayDate: {
        DateRecord d{};
        v->GetDate(d, kCurrentElement);
        std::memcpy(ElementAt(a, row), &d, sizeof d);
        break;
    }
    case K::kArrayText: {
        Handle own = arraycells::HandleAt(ElementAt(a, row) + 2);
        if (own && LiveSize(own) == 0) return false;
        VMacText text;
        // A string is copied as it is; other kinds are first turned into their formatted text, so
        // a number can be put in a text cell.
        if (v->GetValueKind() == VValueKind::String)
            text.FromString(*static_cast<const VString*>(v));
        else
            v->GetFormattedString(&text, nullptr, kCurrentElement);
        Handle bytes = text.NewHandleCopy(kCharSetMac, false);
        if (!bytes) return false;
        // Cut after the conversion to Mac bytes, so 40000 bytes keep their first 32000. The copy
        // is a temporary of this method, and the array is not touched until it is ready.
        if (SizeOf(bytes) > kTextElementLimit) SetHandleSize(bytes, kTextElementLimit);
        const bool stored = SetTextArrayElementFromHandle(a, row, bytes);
        DisposeHandle(bytes);
        if (!stored) return false;
        break;
    }
    case K::kArrayPicture: {
        uint8_t* e = ElementAt(a, row);
        Handle old = arraycells::HandleAt(e);
        // LiveSize runs first and leaves its result in MemError. The second test therefore also
        // disposes of a known handle of size 0, while a handle the memory manager does not know is
        // left alone.
        if (LiveSize(old) > 0 || (old && MemError() == noErr)) DisposeHandle(old);
        Handle pict = nullptr;
        // A value of any other kind leaves the handle null, so putting text in a picture cell
        // clears the picture.
        if (v->GetValueKind() == VValueKind::Picture)
            pict = VEngine::GetPictureHandle(const_cast<VValue&>(*v), true);
        const uint32_t ref = ToRef32(pict);
        // The address is worked out again instead of using e: fetching the picture can allocate
        // memory and move the array's block.
        std::memcpy(ElementAt(a, row), &ref, sizeof ref);
        break;
    }
    case K::kArrayString: {
        const int32_t width = arraycells::Width(h);
        uint8_t s[256] = {0};
        VMacText text;
        if (v->GetValueKind() == VValueKind::String)
            text.FromString(*static_cast<const VString*>(v));
        else
            v->GetFormattedString(&text, nullptr, kCurrentElement);
        // The same limit as in GetCell: the element's width less one, and never above 255.
        text.ToPString(s, std::min(width - 1, 255), kCharSetMac);
        if (!SetTextArrayElement(a, row, s)) return false;
        break;
    }
    case K::kArrayBoolean:
        SetBitOf(h, row, v->GetBoolean(kCurrentElement));
        break;
    default:
        return false;
    }
    WriteGridVariable(fReference, fScope, a);
    return true;
}

bool VGridVarData::InsertRows(int32_t position, int32_t count) {
    return InsertArrayElements(fReference, fScope, position, count);
}

bool VGridVarData::DeleteRows(int32_t position, int32_t count) {
    return DeleteArrayElements(fReference, fScope, position, count);
}

void VGridVarData::CopyFrom(const VGridData* source) {
    if (!source) return;
    fRowCount = source->GetRowCount();
    // Checked before the cast, as only a variable source has the fields copied below.
    if (source->IsVariableSource()) {
        const auto* s = static_cast<const VGridVarData*>(source);
        fName.FromString(s->fName);
        fScope = s->fScope;
        fDataKind = s->fDataKind;
        std::memcpy(fReference, s->fReference, sizeof fReference);
    } else {
        {
            const UniChar none[1] = {0};
            fName.FromUniCString(none);
        }
        // A source of another kind passes on only its row count; the name, scope, kind and
        // reference are reset so that no earlier binding remains.
        fScope = kGridScopeUnbound;
        fDataKind = uint8_t(GridDataKind::None);
        std::memset(fReference, 0, sizeof fReference);
    }
}

VValueKind VGridVarData::GetValueKind() {
    // The answer comes from the array as it is now, not from the saved data kind, which only
    // separates times from longints. Pointer arrays and arrays of arrays give Empty.
    switch (ReadGridVariable(fReference, fScope).cell.fType) {
    case K::kArrayReal:
        return VValueKind::Real;
    case K::kArrayInteger:
        return VValueKind::Word;
    case K::kArrayLongint:
        return fDataKind == uint8_t(GridDataKind::Time) ? VValueKind::Hour : VValueKind::Long;
    case K::kArrayDate:
        return VValueKind::Date;
    case K::kArrayText:
    case K::kArrayString:
        return VValueKind::String;
    case K::kArrayPicture:
        return VValueKind::Picture;
    case K::kArrayBoolean:
        return VValueKind::Boolean;
    default:
        return VValueKind::Empty;
    }
}

int16_t VGridVarData::GetTypeCode() {
    // Unlike GetValueKind, this keeps text and fixed-width string arrays apart.
    switch (ReadGridVariable(fReference, fScope).cell.fType) {
    case K::kArrayReal:
        return int16_t(K::kReal);
    case K::kArrayInteger:
        return int16_t(K::kInteger);
    case K::kArrayLongint:
        return fDataKind == uint8_t(GridDataKind::Time) ? int16_t(K::kTime) : int16_t(K::kLongint);
    case K::kArrayDate:
        return int16_t(K::kDate);
    case K::kArrayText:
        return int16_t(K::kText);
    case K::kArrayPicture:
        return int16_t(K::kPicture);
    case K::kArrayString:
        return int16_t(K::kString);
    case K::kArrayBoolean:
        return int16_t(K::kBoolean);
    default:
        return int16_t(K::kUndefined);
    }
}

bool VGridVarData::Refresh() {
    GridVariableRead r = ReadGridVariable(fReference, fScope);
    // An equal stamp means nothing to recount. True reports that the stamp moved, even if the
    // number of rows came out the same.
    if (r.stamp == fStamp) return false;
    fStamp = r.stamp;
    // A variable that is no array, or whose array is not sound, shows no rows, so later row loops
    // do not reach into it.
    fRowCount = IsGridArray(r.cell.fType) && IsSoundArray(r.cell) ? Count(r.cell) : 0;
    return true;
}

void VGridVarData::SetCurrentRow(int32_t row, bool resync) {
    GridVariableRead r = ReadGridVariable(fReference, fScope);
    // The current element is a 16-bit number: a row past it is not made current.
    if (IsGridArray(r.cell.fType) && ArrayHoldsIndex(r.cell, row) && row <= INT16_MAX) {
        r.cell.uValue.fArray.fCurrent = int16_t(row);
        WriteGridVariable(fReference, fScope, r.cell);
    }
    // Runs after the write, so the stamp and count it keeps are those of the variable as just
    // stored.
    if (resync) Refresh();
}

int32_t VGridVarData::GetCurrentRow() {
    GridVariableRead r = ReadGridVariable(fReference, fScope);
    // -1 means no array to ask. Otherwise the number is returned as stored, without comparing it
    // with the row count.
    if (!r.found || !IsGridArray(r.cell.fType)) return -1;
    return r.cell.uValue.fArray.fCurrent;
}

bool VGridVarData::GetPointerRecord(PointerBlock& record) {
    // The record is filled by byte offset: class at 0, scope at 1, the 32-byte reference from 2,
    // and a long from 34 (2 + 32). That offset is no multiple of four, hence the byte copies.
    auto* b = reinterpret_cast<uint8_t*>(&record);
    b[0] = kPointerClassVariable;
    b[1] = uint8_t(fScope);
    std::memcpy(b + 2, fReference, kGridVariableReferenceSize);
    const int32_t none = -1;
    std::memcpy(b + 34, &none, sizeof none);
    return true;
}

int32_t VGridVarData::WriteChunk(IffContext* writer) {
    int32_t err = IffPushChunk(writer, int32_t(kGridVarDataTag), kIffUnknownSize);
    if (err == kIffOk) err = WriteChunkUniString(writer, fName);
    if (err == kIffOk) err = WriteU8(writer, uint8_t(fScope));
    if (err == kIffOk) err = WriteU8(writer, fDataKind);
    // Popped even when a write failed, so the chunk does not stay open; the first error is the one
    // returned.
    const int32_t popped = IffPopChunk(writer);
    return err != kIffOk ? err : popped;
}

int32_t VGridVarData::ReadChunk(IffContext* reader) {
    int32_t err = ReadChunkText(reader, &fName);
    if (err != kIffOk) return err;
    uint8_t scope = 0;
    if ((err = ReadU8(reader, &scope)) != kIffOk) return err;
    // Stricter than LoadFromStream: a scope that is not interprocess, an unbound one included, is
    // read as process.
    fScope =
        scope == kVariableScopeInterprocess ? kVariableScopeInterprocess : kVariableScopeProcess;
    // The data kind is optional. A chunk that ends after the scope leaves fDataKind as it was, and
    // a kind above Boolean becomes 0.
    if (ChunkBytesLeft(reader) > 0) {
        uint8_t kind = 0;
        if ((err = ReadU8(reader, &kind)) != kIffOk) return err;
        fDataKind = kind > uint8_t(GridDataKind::Boolean) ? 0 : kind;
    }
    return kIffOk;
}

void VGridVarData::SyncVariable() {
    if (!HasGridVariableReference(fReference)) return;
    GridVariableRead r = ReadGridVariable(fReference, fScope);
    // Only an undefined variable is given an array; one that already has a value keeps it,
    // whatever its type.
    if (r.cell.fType != K::kUndefined) return;
    // In compiled mode the array is made from the cell alone and the column's data kind has no
    // say.
    if (IsCompiledMode()) {
        if (InitTypedArrayFromUndefined(r.cell)) WriteGridVariable(fReference, fScope, r.cell);
        return;
    }
    DisposeValue(r.cell);
    bool made = false;
    switch (GridDataKind(fDataKind)) {
    case GridDataKind::Text:
    case GridDataKind::OtherText:
        made = InitEmptyTextArray(r.cell);
        break;
    case GridDataKind::String:
        made = InitEmptyStringArray(r.cell, kDefaultStringWidth);
        break;
    case GridDataKind::Real:
        made = InitEmptyRealArray(r.cell);
        break;
    case GridDataKind::Date:
        made = InitEmptyDateArray(r.cell);
        break;
    case GridDataKind::Time:
        // Times share the longint array; GetCell turns them back into hours by the data kind.
        made = InitEmptyLongArray(r.cell);
        break;
    case GridDataKind::Picture:
        made = InitEmptyPictureArray(r.cell);
        break;
    case GridDataKind::Boolean:
        made = InitEmptyBooleanArray(r.cell);
        break;
    // A kind with no array here makes nothing, and the variable is not written.
    default:
        break;
    }
    if (made) WriteGridVariable(fReference, fScope, r.cell);
}

void VGridVarData::BindVariable(const uint8_t* reference, int32_t scope) {
    std::memset(fReference, 0, sizeof fReference);
    // Copies the full size of fReference, so the caller's buffer must be at least that long;
    // SetReference takes a length for shorter ones.
    if (reference) std::memcpy(fReference, reference, sizeof fReference);
    fScope = scope;
    SyncVariable();
}

void VGridVarData::SetReference(const uint8_t* bytes, int32_t length) {
    // Zeroed first, so a shorter reference is followed by zeros and not by the tail of the
    // previous one.
    std::memset(fReference, 0, sizeof fReference);
    if (bytes && length > 0)
        std::memcpy(fReference, bytes, size_t(std::min<int32_t>(length, sizeof fReference)));
    // Drops the stamp kept for the previous variable, so that an equal stamp on the new one does
    // not make Refresh skip the recount.
    fStamp = -1;
}

void VGridVarData::GetDisplayName(VString& text) const {
    text.FromString(fName);
    if (fScope == kVariableScopeInterprocess) text.InsertUniChar(kInterprocessMark, 1);
}

void VGridVarData::EnsureArrayType(uint8_t type) {
    if (!HasGridVariableReference(fReference)) return;
    GridVariableRead r = ReadGridVariable(fReference, fScope);
    // In compiled mode the requested type is ignored: an undefined variable is initialised from
    // its own cell, and a defined one stays as it is.
    if (IsCompiledMode()) {
        if (r.cell.fType == K::kUndefined && InitTypedArrayFromUndefined(r.cell))
            WriteGridVariable(fReference, fScope, r.cell);
        return;
    }
    // A variable that already has the requested array type keeps its elements; otherwise they are
    // lost to an empty array below.
    if (type >= uint8_t(K::kArrayReal) && type <= uint8_t(K::kArrayBoolean) &&
        uint8_t(r.cell.fType) == type)
        return;
    // Built before the old value is disposed of, so a failure here leaves the variable intact.
    ValueCell fresh{};
    if (!MakeEmptyArray(fresh, type)) return;
    DisposeValue(r.cell);
    WriteGridVariable(fReference, fScope, fresh);
}

bool InsertArrayElements(const uint8_t* reference, int32_t scope, int32_t position, int32_t count) {
    GridVariableRead r = ReadGridVariable(reference, scope);
    ValueCell& a = r.cell;
    if (!r.found || !IsGridArray(a.fType)) return false;
    // A pending language error, a negative position or a count below 1 counts as nothing to do and
    // answers true; false is kept for no array or a failed insertion.
    if (gLanguageRuntimeError != 0 || position < 0 || count < 1) return true;
    // A forged array takes no insertion.
    if (!IsSoundArray(a)) return false;
    const int32_t old = Count(a);
    // Added in 64 bits, because the sum of two large 32-bit counts would overflow before it could
    // be compared.
    if (int64_t{old} + count > 0x7FFFFFFF) return false;
    const int32_t total = old + count;
    // A position past the end appends: with 5 rows, position 9 becomes 6.
    if (position > old) position = old + 1;
    Handle h = Elements(a);
    if (a.fType == K::kArrayBoolean) {
        // Elements 0 to total need total + 1 bits, rounded up to bytes: 7 rows fit in 1 byte, 8
        // rows take 2.
        const int32_t bytes = int32_t((int64_t{total} + 8) / 8);
        const int32_t before = SizeOf(h);
        SetHandleSize(h, bytes);
        if (MemError() != noErr || SizeOf(h) != bytes) return false;
        // Bytes gained by growing a handle have no defined content, so they are cleared.
        if (bytes > before)
            std::memset(reinterpret_cast<uint8_t*>(*h) + before, 0, size_t(bytes - before));
        // Goes from the top down so no bit is overwritten before it has moved. With 5 rows,
        // position 3 and count 2, the moves are 5 to 7, 4 to 6, 3 to 5; from the bottom, 3 would
        // land on 5 first.
        for (int32_t i = old; i >= position; --i)
            SetBitOf(h, i + count, BitOf(h, i));
        for (int32_t i = position; i < position + count; ++i)
            SetBitOf(h, i, false);
        a.uValue.fArray.fNbElements = total;
        if (WriteGridVariable(reference, scope, a)) return true;
        // The variable kept its old count: its bits go back where they were.
        for (int32_t i = position; i <= old; ++i)
            SetBitOf(h, i, BitOf(h, i + count));
        SetHandleSize(h, before);
        return false;
    }
    const int32_t width = arraycells::Width(h);
    const int64_t bytes = ArrayBytesFor(a.fType, total, width);
    // Refused before the handle is touched, so nothing has to be undone.
    if (bytes < 0 || bytes > kArrayBytesLimit) return false;
    SetHandleSize(h, Size(bytes));
    if (MemError() != noErr || SizeOf(h) != bytes) return false;
    const int32_t size = ArrayElementSize(a.fType, h);
    // Taken only after the resize, which may have moved the block.
    uint8_t* first = ElementAt(a, position);
    // With 5 rows, position 3 and count 2, the three elements 3 to 5 move up by two; when
    // appending, none move. The ranges can overlap, hence memmove.
    std::memmove(first + size_t(count) * size, first, size_t(old - position + 1) * size);
    // The move leaves the old bytes in the gap. Without clearing, a new text or picture element
    // would share its handle with a moved one.
    std::memset(first, 0, size_t(count) * size);
    bool result = true;
    if (a.fType == K::kArrayOfArray) {
        // Each new row takes element 0's kind and an empty handle of its size.
        ShortValueCell zero{};
        // Kept as a local copy, because the allocations in the loop can move the array's block;
        // the address of each new row is worked out afresh for the same reason.
        std::memcpy(&zero, ElementAt(a, 0), sizeof zero);
        Handle model = zero.uValue.fArray.fData.get();
        const int32_t modelSize = LiveSize(model);
        const bool modelLive = modelSize > 0;
        for (int32_t i = position; i < position + count; ++i) {
            ShortValueCell row = zero;
            row.uValue.fArray.fData = nullptr;
            Handle fresh = modelLive ? NewHandleClear(modelSize) : nullptr;
            if (modelLive && !fresh) {
                // A row whose allocation failed stays in the array as undefined. The insertion
                // still goes through, but the answer is false.
                row.fType = K::kUndefined;
                result = false;
            } else if (fresh && row.fType == K::kArrayString && SizeOf(fresh) >= 2) {
                std::memcpy(*fresh, *model, 2);
            }
            row.uValue.fArray.fData = fresh;
            std::memcpy(ElementAt(a, i), &row, sizeof row);
        }
    }
    // The new count goes in only once all elements are in place.
    a.uValue.fArray.fNbElements = total;
    if (WriteGridVariable(reference, scope, a)) return result;
    // The variable kept its old count: the new elements go, the others move back.
    if (a.fType == K::kArrayOfArray) DisposeOwnedElements(a, position, position + count - 1);
    // Worked out again, as the block may have moved since. The new elements' handles are released
    // before this move overwrites the references to them.
    first = ElementAt(a, position);
    std::memmove(first, first + size_t(count) * size, size_t(old - position + 1) * size);
    SetHandleSize(h, Size(ArrayBytesFor(a.fType, old, width)));
    return false;
}

bool DeleteArrayElements(const uint8_t* reference, int32_t scope, int32_t position, int32_t count) {
    GridVariableRead r = ReadGridVariable(reference, scope);
    ValueCell& a = r.cell;
    if (!r.found || !IsGridArray(a.fType)) return false;
    if (gLanguageRuntimeError != 0 || position < 0 || count < 1) return true;
    if (!IsSoundArray(a)) return false;
    const int32_t old = Count(a);
    bool result = true;
    if (a.fType == K::kArrayBoolean) {
        if (position > old) {
            result = false;
        } else {
            // Held to the rows that exist: with 5 rows, position 4 and count 10, only rows 4 and 5
            // go, so n is 2.
            const int32_t n = int32_t(std::min<int64_t>(count, int64_t{old} - position + 1));
            Handle h = Elements(a);
            // Goes from the bottom up, because each bit comes from a higher place that has not
            // been written yet.
            for (int32_t i = position; i + n <= old; ++i)
                SetBitOf(h, i, BitOf(h, i + n));
            a.uValue.fArray.fNbElements = old - n;
            // The same sizing as for insertion: 8 rows less 1 shrink from 2 bytes to 1.
            SetHandleSize(h, (old - n + 8) / 8);
        }
    } else if (position < 1 || position > old) {
        result = false;
    } else {
        ::DeleteArrayElements(a, position, count);
    }
    // Reached also after a position out of range, when the cell goes back with its elements
    // unchanged and the answer is false.
    WriteGridVariable(reference, scope, a);
    return result;
}
