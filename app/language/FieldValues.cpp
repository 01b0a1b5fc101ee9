/*
 * Moves values between a record buffer's fields and the language's value cells, in both
 * directions. A read fetches the field's value block, a small byte image of the value, and a
 * helper chosen by the field type, and sometimes by the kind the cell had, turns it into a cell. A
 * store builds such a block from the cell and hands it to SetFieldValue as its last step, so a
 * refused pair or a failed copy leaves the field's value alone. The token entry points first
 * resolve the token to descriptor, buffer and field number through the current method context,
 * then share the same read and store helpers. Texts, pictures and BLOBs are copied both ways, so a
 * cell and a record do not share a handle.
 */
#include "language/FieldValues.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "language/Integer64.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using K = ValueKind;

// Field numbers count from 1, so 0, the "no field" answer of ResolveFieldToken, fails here, as
// does a null descriptor. Callers test this before asking for the field's type.
bool FieldInTable(Handle table, int16_t field) {
    return table && field >= 1 && field <= DescriptorFieldCount(table);
}

// Only the tag is reset. The payload stays as it was and a handle in it is not released.
void Undefine(ValueCell* cell) {
    cell->fType = K::kUndefined;
    cell->fFiller = 0;
}

// The handle of a text, picture or BLOB value block (the buffer's own, may be a cache block).
Handle BlockHandle(const uint8_t* block) {
    // The 32-bit handle reference sits at byte 2, right after the 16-bit size, so it is not
    // aligned for a direct read and is copied out bytewise.
    uint32_t ref = 0;
    std::memcpy(&ref, block + 2, sizeof ref);
    return FromRef32As<std::remove_pointer_t<Handle>>(ref);
}

int16_t BlockSize(const uint8_t* block) {
    int16_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return size;
}

// The real size of a value block's data: its 16-bit size, or the handle's when it reads -1.
int32_t BlockDataSize(const uint8_t* block) {
    const int16_t size = BlockSize(block);
    // A text of 500 bytes carries 500 here; one of 40000 bytes carries -1 and its length comes
    // from the handle. A -1 with a null handle counts as empty.
    if (size != -1) return size;
    Handle h = BlockHandle(block);
    return h ? CacheGetHandleSize(h) : 0;
}

// The value block of a text, picture or BLOB: its 16-bit size (-1 above 32767) and the handle.
void PutHandleBlock(uint8_t* block, Handle h, Size size) {
    // 32767 is still stored as itself, while 32768 becomes -1, because a signed 16-bit size cannot
    // hold it. BlockDataSize undoes this on reading.
    const int16_t length = static_cast<int16_t>(size > kMaxCellTextLength ? -1 : size);
    std::memcpy(block, &length, sizeof length);
    const uint32_t ref = ToRef32(h);
    std::memcpy(block + 2, &ref, sizeof ref);
}

// A heap copy of the first size bytes of the record's handle; null with the error in *err.
Handle CopyBytes(Handle source, int32_t size, OSErr* err) {
    // The source is dereferenced only after this allocation, since allocating may move relocatable
    // blocks. A size of 0 still gives a valid, empty handle.
    Handle copy = NewHandleNoReserve(size);
    // A null result comes with a nonzero *err even if MemError reports nothing, because callers
    // return that value as their failure code.
    if (!copy) {
        *err = MemError() != noErr ? MemError() : OSErr{memFullErr};
        return nullptr;
    }
    if (size > 0) std::memcpy(*copy, *source, size_t(size));
    return copy;
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases are
// settled before the cast: NaN gives 0, 3e9 gives 2147483647, and -2.7 simply becomes -2.
int32_t TruncateToLong(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

CellInteger64 NumberAsInteger64(FieldType type, const uint8_t* block) {
    CellInteger64 v{};
    // The two halves are copied directly, high half first, and not by way of a double, which has
    // 53 bits of precision and would change a value such as 9007199254740993.
    if (type == FieldType::kInteger64) {
        std::memcpy(&v.fHigh, block, 4);
        std::memcpy(&v.fLow, block + 4, 4);
    } else if (type == FieldType::kReal) {
        const double x = NumericBlockAsReal(type, block);
        Int64FromReal(&x, &v);
    } else {
        // A long or an integer widened to 8 bytes keeps its value.
        v = Int64Halves(int64_t(NumericBlockAsReal(type, block)));
    }
    return v;
}

// A long as keep kind converts: a real truncated toward zero, an 8-byte integer its low bits.
int32_t NumberAsLong(FieldType type, const uint8_t* block) {
    // The 8-byte case wraps and does not clamp: 4294967301, which is 2^32 + 5, gives 5, whereas a
    // real of that size is clamped by TruncateToLong.
    if (type == FieldType::kInteger64) {
        const CellInteger64 v = NumberAsInteger64(type, block);
        return Int64ToLong(&v);
    }
    return TruncateToLong(NumericBlockAsReal(type, block));
}

void ReadNumber(FieldType type, const uint8_t* block, K previous, bool keepKind, ValueCell* cell) {
    // The cell's former kind counts only with keepKind. A former kind that is not one of the three
    // whole-number kinds, a text for instance, ends in the last branch and reads as a real.
    const K kind = keepKind ? previous : K::kReal;
    // Both kinds go through a long first, so an integer cell keeps the low 16 bits: a field value
    // of 70000 arrives as 70000 - 65536 = 4464.
    if (kind == K::kLongint || kind == K::kInteger) {
        const int32_t v = NumberAsLong(type, block);
        cell->fType = kind;
        if (kind == K::kLongint)
            cell->uValue.fLongint = v;
        else
            cell->uValue.fInteger = static_cast<int16_t>(v);
    } else if (kind == K::kInteger64) {
        cell->fType = kind;
        cell->uValue.fInteger64 = NumberAsInteger64(type, block);
    } else {
        cell->fType = K::kReal;
        cell->uValue.fReal = NumericBlockAsReal(type, block);
    }
}

void ReadAlpha(const uint8_t* block, K previous, bool keepKind, ValueCell* cell) {
    Str255 s = {0};
    // The length byte is limited before the copy, so no more than kMaxAlphaRead characters are
    // taken from the block whatever its first byte says.
    s[0] = std::min<uint8_t>(block[0], kMaxAlphaRead);
    std::memcpy(s + 1, block + 1, s[0]);
    if (keepKind && previous == K::kString) {
        // The capacity belongs to the cell and must still be intact here, which is why nothing may
        // overwrite the payload before this point. The clamp keeps a negative or oversized value
        // within what a length byte can express.
        const int16_t capacity = std::clamp<int16_t>(cell->uValue.fString.fSize, 0, 255);
        if (s[0] > capacity) TruncatePStringSafely(s, capacity);
        cell->fType = K::kString;
        std::memcpy(cell->uValue.fString.fString, s, size_t(s[0]) + 1);
        return;
    }
    if (keepKind && previous == K::kStringField) {
        cell->fType = K::kStringField;
        std::memcpy(cell->uValue.fStringField.fString, s, size_t(s[0]) + 1);
        return;
    }
    // The cell was neither kind of inline string, or its kind does not matter, so the characters
    // go into a new handle without the length byte; the length moves to fSize.
    Handle text = NewHandleNoReserve(s[0]);
    if (text && s[0]) std::memcpy(*text, s + 1, s[0]);
    cell->fType = K::kText;
    cell->uValue.fText.fSize = text ? s[0] : 0;
    cell->uValue.fText.fHandle = text;
}

// Three outcomes need telling apart: an inline string is filled up to its capacity, a missing
// record gives an empty text with a handle, and a loaded but empty field gives an empty text with
// a null handle. Users of the cell must therefore accept a null handle.
OSErr ReadText(const uint8_t* block, bool hasRecord, K previous, bool keepKind, ValueCell* cell) {
    Handle source = hasRecord ? BlockHandle(block) : nullptr;
    const int32_t size = source ? BlockDataSize(block) : 0;
    if (keepKind && previous == K::kString) {
        const int32_t capacity = std::clamp<int32_t>(cell->uValue.fString.fSize, 0, 255);
        // A long field text is cut here and is no error: with a capacity of 20, a text of 40000
        // bytes yields its first 20 bytes. The kFieldTextTooLong answer concerns only text cells.
        const int32_t n = std::min(size, capacity);
        cell->fType = K::kString;
        cell->uValue.fString.fString[0] = uint8_t(n);
        if (n > 0) std::memcpy(cell->uValue.fString.fString + 1, *source, size_t(n));
        return noErr;
    }
    // The empty text is set up before anything can fail, so the error returns below leave a cell
    // that can be disposed of and no stale handle from its former content.
    cell->fType = K::kText;
    cell->uValue.fText.fSize = 0;
    cell->uValue.fText.fHandle = nullptr;
    if (!hasRecord) {
        // An unloaded record's text is an empty text with a handle of its own.
        cell->uValue.fText.fHandle = NewHandleChecked(0);
        return noErr;
    }
    if (size <= 0) return noErr;
    // Tested before copying, so an overlong text costs no allocation. A text of exactly 32767
    // bytes still passes, and the cast to 16 bits further down cannot overflow.
    if (size > kMaxCellTextLength) return kFieldTextTooLong;
    OSErr err = noErr;
    Handle copy = CopyBytes(source, size, &err);
    if (!copy) return err;
    cell->uValue.fText.fSize = static_cast<int16_t>(size);
    cell->uValue.fText.fHandle = copy;
    return noErr;
}

// Both kinds are written through the fPicture member, which relies on pictures and BLOBs having
// the same layout in the cell. The size is kept as a full 32-bit number, so the length limit of
// texts does not apply.
OSErr ReadPictureOrBlob(FieldType type, const uint8_t* block, bool hasRecord, ValueCell* cell) {
    cell->fType = type == FieldType::kPicture ? K::kPicture : K::kBlob;
    cell->uValue.fPicture.fSize = 0;
    cell->uValue.fPicture.fHandle = nullptr;
    Handle source = hasRecord ? BlockHandle(block) : nullptr;
    const int32_t size = source ? BlockDataSize(block) : 0;
    if (size <= 0) return noErr;
    OSErr err = noErr;
    Handle copy = CopyBytes(source, size, &err);
    if (!copy) return err;
    cell->uValue.fPicture.fSize = size;
    cell->uValue.fPicture.fHandle = copy;
    return noErr;
}

void ReadFixed(FieldType type, const uint8_t* block, ValueCell* cell) {
    switch (type) {
    case FieldType::kDate:
        cell->fType = K::kDate;
        std::memcpy(&cell->uValue.fDate, block, sizeof(CellDate));
        break;
    case FieldType::kBoolean: {
        int16_t word = 0;
        std::memcpy(&word, block, sizeof word);
        cell->fType = K::kBoolean;
        // The field holds a 16-bit word and only the value 1 reads as true. The stores in this
        // code write exactly 1 or 0.
        cell->uValue.fBoolean = word == 1;
        break;
    }
    case FieldType::kTime:
        cell->fType = K::kTime;
        std::memcpy(&cell->uValue.fTime, block, sizeof(int32_t));
        break;
    // Types without a value, such as subtables, end here and leave the cell undefined, which
    // FieldValueToCellOfItsKind reports as false.
    default:
        Undefine(cell);
        break;
    }
}

} // namespace

double NumericBlockAsReal(FieldType type, const uint8_t* block) {
    switch (type) {
    case FieldType::kReal: {
        double x = 0;
        std::memcpy(&x, block, sizeof x);
        return x;
    }
    case FieldType::kInteger: {
        int16_t v = 0;
        std::memcpy(&v, block, sizeof v);
        return v;
    }
    case FieldType::kLongInteger:
    case FieldType::kTime: {
        int32_t v = 0;
        std::memcpy(&v, block, sizeof v);
        return v;
    }
    // The halves are read high first, the order the stores write. The result is a double, so
    // beyond 2^53 it may be rounded; code that needs the exact number uses NumberAsInteger64.
    default: {
        CellInteger64 v{};
        std::memcpy(&v.fHigh, block, 4);
        std::memcpy(&v.fLow, block + 4, 4);
        return Int64ToReal(&v);
    }
    }
}

ValueKind ValueKindOfFieldType(FieldType type) {
    switch (type) {
    case FieldType::kAlpha:
        return K::kStringField;
    case FieldType::kReal:
        return K::kReal;
    case FieldType::kText:
        return K::kText;
    case FieldType::kPicture:
        return K::kPicture;
    case FieldType::kDate:
        return K::kDate;
    case FieldType::kBoolean:
        return K::kBoolean;
    case FieldType::kInteger:
        return K::kInteger;
    case FieldType::kLongInteger:
        return K::kLongint;
    case FieldType::kTime:
        return K::kTime;
    case FieldType::kInteger64:
        return K::kInteger64;
    case FieldType::kBlob:
        return K::kBlob;
    default:
        return K::kUndefined;
    }
}

OSErr FieldValueToCell(Handle table, Handle buffer, int16_t field, ValueCell* cell, bool keepKind) {
    if (!cell) return noErr;
    if (!FieldInTable(table, field)) {
        Undefine(cell);
        return noErr;
    }
    // Saved first because the read helpers overwrite the kind, and with keepKind the old kind
    // decides the conversion.
    const K previous = cell->fType;
    const FieldType type = GetFieldType(table, field);
    // The empty value of every type is all zero bytes.
    uint8_t block[kFieldValueBlockSize] = {};
    // Without a buffer the block stays zero and the same conversion code produces 0, an empty
    // string or a null handle. Texts, pictures and BLOBs are also told about the missing record,
    // so they do not look for a handle.
    if (buffer) GetFieldValue(table, buffer, field, block);
    cell->fFiller = 0;
    switch (type) {
    case FieldType::kAlpha:
        ReadAlpha(block, previous, keepKind, cell);
        return noErr;
    case FieldType::kReal:
    case FieldType::kInteger:
    case FieldType::kLongInteger:
    case FieldType::kInteger64:
        ReadNumber(type, block, previous, keepKind, cell);
        return noErr;
    case FieldType::kText:
        return ReadText(block, buffer != nullptr, previous, keepKind, cell);
    case FieldType::kPicture:
    case FieldType::kBlob:
        return ReadPictureOrBlob(type, block, buffer != nullptr, cell);
    default:
        ReadFixed(type, block, cell);
        return noErr;
    }
}

bool FieldValueToCellOfItsKind(Handle table, Handle buffer, int16_t field, ValueCell* cell,
                               bool keepInlineStrings) {
    if (!cell) return false;
    if (!buffer || !FieldInTable(table, field)) {
        Undefine(cell);
        return false;
    }
    const FieldType type = GetFieldType(table, field);
    // Presetting the kind and then reading with keepKind makes the field's own kind the one to
    // keep: a long field stays a long where a plain read would give a real. An alpha preset as a
    // text misses both inline branches of ReadAlpha and gets a handle. No branch taken from here
    // needs the old payload.
    cell->fType =
        type == FieldType::kAlpha && !keepInlineStrings ? K::kText : ValueKindOfFieldType(type);
    return FieldValueToCell(table, buffer, field, cell, true) == noErr &&
           cell->fType != K::kUndefined;
}

FieldReference FieldReferenceOfToken(const MethodToken& token) {
    FieldReference r;
    // A token of another kind gets reference kind 0; its table, field and path are still copied.
    r.fKind = TokenKindOf(token) == kTokenField ? kFieldReferenceKind : 0;
    r.fField = FieldTokenField(token);
    r.fTable = FieldTokenTable(token);
    // The clamp bounds the loop below to the size of fPath, whatever path length the token states.
    r.fDepth = std::clamp<int16_t>(FieldTokenPathLength(token), 0, kMaxFieldPath);
    for (int32_t i = 0; i < r.fDepth; ++i)
        r.fPath[i] = FieldTokenPathElement(token, i);
    return r;
}

namespace {

Handle DefaultTableDescriptor() {
    const MethodContext* context = CurrentMethodContext();
    return context ? static_cast<Handle>(context->defaultTableContext) : nullptr;
}

} // namespace

void MarkTokenFieldChanged(const TokenField& f, int16_t defaultTable) {
    // The record flag and the buffer's field bits are set independently: with no table number the
    // flag is skipped, yet the bits are still set if the buffer is a record buffer.
    const int16_t table = f.table != 0 ? f.table : defaultTable;
    if (table != 0)
        if (ProcessTableState* state = GetCurrentTableState(table)) state->fRecord.fChanged = 1;
    // The change bits cover field numbers up to kMaxBufferField, so a higher number must not reach
    // SetBufferBit. IsRecordBuffer is asked before the header is touched.
    if (f.field <= kMaxBufferField && IsRecordBuffer(f.buffer)) {
        SetBufferBit(BufferHeader(f.buffer)->fChangeBits, f.field);
        SetBufferBit(BufferHeader(f.buffer)->fModifiedBits, f.field);
    }
}

TokenField ResolveFieldToken(const MethodToken& token, bool loadedOnly) {
    TokenField f;
    const FieldReference r = FieldReferenceOfToken(token);
    DataFileContext* db = GetOpenDataFile();
    Handle context = DefaultTableDescriptor();
    f.table = r.fTable;
    // The first attempt needs a loaded record. If it finds none and the caller accepts that, the
    // second finds just the descriptor and field, and the buffer is set to null so that a read
    // gives the empty value.
    f.field = ResolveFieldReference(db, r, &f.descriptor, &f.buffer, context);
    if (f.field == 0 && !loadedOnly) {
        f.buffer = nullptr;
        f.field = ResolveFieldDescriptor(db, r, &f.descriptor, context);
    }
    // Resets whatever the failed attempts left behind, so callers can test field alone, and a read
    // meets a null descriptor and makes the cell undefined.
    if (f.field == 0) f = TokenField{};
    return f;
}

namespace {

// The first 80 characters of a text or an inline string; false for any other kind.
bool AlphaOfCell(const ValueCell& cell, Str255 s) {
    s[0] = 0;
    if (cell.fType == K::kText) {
        Handle h = cell.uValue.fText.fHandle.get();
        // The length is taken from the handle and not from the cell's fSize. A null handle, or one
        // whose block is gone, counts as an empty string.
        const Size size = h && *h ? GetHandleSize(h) : 0;
        s[0] = uint8_t(std::min<Size>(size, kMaxAlphaRead));
        if (s[0]) std::memcpy(s + 1, *h, s[0]);
        return true;
    }
    if (cell.fType == K::kString) {
        s[0] = std::min<uint8_t>(cell.uValue.fString.fString[0], kMaxAlphaRead);
        std::memcpy(s + 1, cell.uValue.fString.fString + 1, s[0]);
        return true;
    }
    return false;
}

// Cut to the field's declared length without splitting a two-byte character.
int32_t StoreAlpha(const TokenField& f, const ValueCell& cell) {
    Str255 s;
    if (!AlphaOfCell(cell, s)) return kFieldPairRefused;
    const int16_t room = FieldAlphaLength(f.descriptor, f.field);
    // A negative room means no cut. With room 10, a string of 25 characters is shortened to 10, or
    // to fewer when the cut would split a two-byte character.
    if (room >= 0 && s[0] > room) TruncatePStringSafely(s, room);
    uint8_t block[kFieldValueBlockSize] = {};
    std::memcpy(block, s, size_t(s[0]) + 1);
    SetFieldValue(f.descriptor, f.buffer, f.field, block);
    return noErr;
}

// A text of a text or inline-string cell into a text field, in a block of the database cache.
int32_t StoreText(const TokenField& f, const ValueCell& cell) {
    Handle copy = nullptr;
    if (cell.fType == K::kText) {
        Handle h = cell.uValue.fText.fHandle.get();
        // An empty text is stored as size 0 with a null handle, not as an empty block. The copy
        // lives in the database cache because the record buffer takes it over and later frees it.
        if (h && *h && GetHandleSize(h) > 0)
            if (const OSErr err = CopyHandleToCache(h, &copy, kFieldValueBlockKind); err != noErr)
                return err;
    } else if (cell.fType == K::kString) {
        const uint8_t* s = cell.uValue.fString.fString;
        if (s[0] > 0) {
            copy = CacheNewHandle(s[0], kFieldValueBlockKind);
            if (!copy) return memFullErr;
            std::memcpy(*copy, s + 1, s[0]);
        }
    } else {
        return kFieldPairRefused;
    }
    uint8_t block[kFieldValueBlockSize] = {};
    PutHandleBlock(block, copy, copy ? CacheGetHandleSize(copy) : 0);
    SetFieldValue(f.descriptor, f.buffer, f.field, block);
    return noErr;
}

int32_t StorePictureOrBlob(const TokenField& f, const ValueCell& cell) {
    Handle h = cell.uValue.fPicture.fHandle.get();
    Handle copy = nullptr;
    // The cell's fSize only decides between empty and not empty; the copy and the stored size
    // follow the handle. A size of 0 clears the field even if the cell still has a handle.
    if (cell.uValue.fPicture.fSize > 0 && h)
        if (const OSErr err = CopyHandleChecked(h, &copy); err != noErr) return err;
    uint8_t block[kFieldValueBlockSize] = {};
    PutHandleBlock(block, copy, copy ? GetHandleSize(copy) : 0);
    SetFieldValue(f.descriptor, f.buffer, f.field, block);
    return noErr;
}

// The field type picks which form of the number is stored, and a pair returns false before
// SetFieldValue is reached. A boolean cell goes only into boolean and integer fields, and a
// boolean field takes only a boolean cell.
bool StoreNumber(const TokenField& f, FieldType type, const ValueCell& cell) {
    NumberForField n;
    if (!NumberOfCell(cell, &n)) return false;
    const bool boolean = cell.fType == K::kBoolean;
    uint8_t block[kFieldValueBlockSize] = {};
    switch (type) {
    case FieldType::kReal:
        // For a boolean cell NumberOfCell fills in just the integer form, so the real, long and
        // 8-byte forms hold their defaults and must not be stored.
        if (boolean) return false;
        std::memcpy(block, &n.real, sizeof n.real);
        break;
    case FieldType::kInteger:
        if (cell.fType == K::kTime) return false;
        std::memcpy(block, &n.integer, sizeof n.integer);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        if (boolean) return false;
        std::memcpy(block, &n.longint, sizeof n.longint);
        break;
    case FieldType::kInteger64:
        if (boolean) return false;
        std::memcpy(block, &n.big.fHigh, 4);
        std::memcpy(block + 4, &n.big.fLow, 4);
        break;
    case FieldType::kBoolean: {
        if (!boolean) return false;
        std::memcpy(block, &n.integer, sizeof n.integer);
        break;
    }
    default:
        return false;
    }
    SetFieldValue(f.descriptor, f.buffer, f.field, block);
    return true;
}

int32_t StoreByKind(const TokenField& f, const ValueCell& cell) {
    const FieldType type = GetFieldType(f.descriptor, f.field);
    switch (cell.fType) {
    case K::kText:
    case K::kString:
        if (type == FieldType::kAlpha) return StoreAlpha(f, cell);
        if (type == FieldType::kText) return StoreText(f, cell);
        return kFieldPairRefused;
    case K::kDate: {
        if (type != FieldType::kDate) return kFieldPairRefused;
        uint8_t block[kFieldValueBlockSize] = {};
        std::memcpy(block, &cell.uValue.fDate, sizeof(CellDate));
        SetFieldValue(f.descriptor, f.buffer, f.field, block);
        return noErr;
    }
    case K::kPicture:
        return type == FieldType::kPicture ? StorePictureOrBlob(f, cell) : kFieldPairRefused;
    case K::kBlob:
        return type == FieldType::kBlob ? StorePictureOrBlob(f, cell) : kFieldPairRefused;
    // Numbers, times and booleans come here, and so do undefined cells and the inline string field
    // kind, which NumberOfCell rejects. Only StoreCellInFieldOfSameKind accepts that last kind.
    default:
        return StoreNumber(f, type, cell) ? noErr : kFieldPairRefused;
    }
}

} // namespace

// Reads the packed payload through aligned copies.
bool NumberOfCell(const ValueCell& cell, NumberForField* n) {
    switch (cell.fType) {
    case K::kReal: {
        double x = 0;
        std::memcpy(&x, &cell.uValue.fReal, sizeof x);
        // Storing rounds where a keepKind read truncates: a real of 2.7 is stored in a long field
        // as 3, while a real field holding 2.7 is read into a long cell as 2.
        n->real = x;
        n->integer = RoundToShort(&x);
        n->longint = RoundToLong(&x);
        Int64FromReal(&x, &n->big);
        return true;
    }
    case K::kInteger:
    case K::kLongint:
    case K::kTime: {
        // A time shares the long's place in the cell. Narrowing to the integer form keeps the low
        // 16 bits, so 70000 gives 4464 there and stays 70000 in the other forms.
        const int32_t v = cell.fType == K::kInteger ? cell.uValue.fInteger : cell.uValue.fLongint;
        n->real = v;
        n->integer = static_cast<int16_t>(v);
        n->longint = v;
        n->big = Int64Halves(v);
        return true;
    }
    case K::kInteger64: {
        CellInteger64 v{};
        std::memcpy(&v, &cell.uValue.fInteger64, sizeof v);
        n->real = Int64ToReal(&v);
        n->integer = Int64ToShort(&v);
        n->longint = Int64ToLong(&v);
        n->big = v;
        return true;
    }
    case K::kBoolean:
        // The other members of *n are left untouched, so a caller must check for a boolean before
        // using them.
        n->integer = cell.uValue.fBoolean ? 1 : 0;
        return true;
    default:
        return false;
    }
}

void FieldValueToCellOp(const MethodToken& token, ValueCell* cell, bool keepKind) {
    if (!cell) return;
    const TokenField f = ResolveFieldToken(token, false);
    // A token that names nothing arrives with a null descriptor and field 0, so the cell becomes
    // undefined and no runtime error is raised. Only a failed copy or an overlong text raises one.
    const OSErr err = FieldValueToCell(f.descriptor, f.buffer, f.field, cell, keepKind);
    if (err != noErr) RaiseRuntimeErrorAtLine(err);
}

void StoreValueInField(const MethodToken& token, const ValueCell& cell) {
    const TokenField f = ResolveFieldToken(token, true);
    if (f.field == 0) return;
    MarkTokenFieldChanged(f, 0);
    StoreByKind(f, cell);
}

int32_t StoreCellInField(const TokenField& field, const ValueCell& cell) {
    // A field resolved without a loaded record has a descriptor but no buffer, and is refused here
    // before StoreByKind asks for its type.
    if (!field.buffer || !FieldInTable(field.descriptor, field.field)) return kFieldPairRefused;
    return StoreByKind(field, cell);
}

namespace {

int32_t StoreSameKindAlpha(Handle table, Handle buffer, int16_t field, const ValueCell& cell,
                           VIntlMgr* manager) {
    Str255 text = {0};
    if (cell.fType == K::kStringField) {
        text[0] = std::min<uint8_t>(cell.uValue.fStringField.fString[0], kStringFieldMax);
        std::memcpy(text + 1, cell.uValue.fStringField.fString + 1, text[0]);
    } else if (cell.fType == K::kString) {
        std::memcpy(text, cell.uValue.fString.fString, size_t(cell.uValue.fString.fString[0]) + 1);
    } else if (cell.fType == K::kText) {
        Handle h = cell.uValue.fText.fHandle.get();
        // Limited to 255 because the length must fit the string's first byte. A text of 300 bytes
        // is first taken as 255 and then cut to the field's room, for example 20.
        const Size size = h && *h ? std::min<Size>(GetHandleSize(h), 255) : 0;
        text[0] = uint8_t(size);
        if (size) std::memcpy(text + 1, *h, size_t(size));
    } else {
        return -1;
    }
    const int16_t room = FieldAlphaLength(table, field);
    if (room >= 0 && text[0] > room) {
        if (manager)
            manager->TruncateAtCharBoundary(text, room);
        else
            TruncatePStringSafely(text, room);
    }
    uint8_t block[kFieldValueBlockSize] = {};
    std::memcpy(block, text, size_t(text[0]) + 1);
    SetFieldValue(table, buffer, field, block);
    return 0;
}

// A copy of the cell's handle (texts in the database cache); the answer of a failed copy.
OSErr CopyCellHandle(K kind, const ValueCell& cell, Handle* copy) {
    *copy = nullptr;
    Handle h =
        kind == K::kText ? cell.uValue.fText.fHandle.get() : cell.uValue.fPicture.fHandle.get();
    // Empty content is a success with a null copy, which the caller stores as an empty value.
    if (!h || !*h || GetHandleSize(h) <= 0) return noErr;
    const OSErr err = kind == K::kText ? CopyHandleToCache(h, copy, kFieldValueBlockKind)
                                       : CopyHandleChecked(h, copy);
    // A copy that reports success but yields no handle is turned into an error, so content that is
    // not empty cannot be stored as an empty value.
    if (err != noErr || !*copy) return err != noErr ? err : OSErr{memFullErr};
    return noErr;
}

} // namespace

int32_t StoreCellInFieldOfSameKind(Handle table, Handle buffer, int16_t field,
                                   const ValueCell& cell, VIntlMgr* manager) {
    if (!buffer || !FieldInTable(table, field)) return -1;
    const FieldType type = GetFieldType(table, field);
    // Alpha fields leave before the kind comparison because they accept three cell kinds, while
    // ValueKindOfFieldType names just one for them.
    if (type == FieldType::kAlpha) return StoreSameKindAlpha(table, buffer, field, cell, manager);
    const K kind = ValueKindOfFieldType(type);
    // Comparing kinds alone is not enough: a subtable field maps to kUndefined, and an undefined
    // cell would match it.
    if (cell.fType != kind || kind == K::kUndefined) return -1;
    uint8_t block[kFieldValueBlockSize] = {};
    switch (kind) {
    case K::kText:
    case K::kPicture:
    case K::kBlob: {
        Handle copy = nullptr;
        // Copying comes before the field is touched, so on failure the old value is still in the
        // record.
        if (const OSErr err = CopyCellHandle(kind, cell, &copy); err != noErr) return err;
        PutHandleBlock(block, copy, copy ? CacheGetHandleSize(copy) : 0);
        break;
    }
    case K::kReal:
        std::memcpy(block, &cell.uValue.fReal, sizeof(double));
        break;
    case K::kDate:
        std::memcpy(block, &cell.uValue.fDate, sizeof(CellDate));
        break;
    case K::kBoolean: {
        // The field's boolean is a 16-bit word, wider than the cell's flag, and must be exactly 1
        // for ReadFixed to read it as true.
        const int16_t word = cell.uValue.fBoolean ? 1 : 0;
        std::memcpy(block, &word, sizeof word);
        break;
    }
    case K::kInteger:
        std::memcpy(block, &cell.uValue.fInteger, sizeof(int16_t));
        break;
    case K::kLongint:
    case K::kTime:
        std::memcpy(block, &cell.uValue.fLongint, sizeof(int32_t));
        break;
    case K::kInteger64:
        // Stored by halves, high half first, to match the reads in NumericBlockAsReal and
        // NumberAsInteger64.
        std::memcpy(block, &cell.uValue.fInteger64.fHigh, 4);
        std::memcpy(block + 4, &cell.uValue.fInteger64.fLow, 4);
        break;
    default:
        return -1;
    }
    SetFieldValue(table, buffer, field, block);
    return 0;
}
