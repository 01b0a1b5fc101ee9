#include "dbfiles/ValueStream.h"

#include <kzmac/MacMemory.h>

#include <bit>
#include <climits>
#include <cstring>

#include "dbfiles/DbFilesServices.h"
#include "storage/DataFile.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr bool kHostIsBig = std::endian::native == std::endian::big;

// Stored sizes of the fixed elements.
constexpr int32_t kDateSize = 6;
constexpr int32_t kTextElementSize = 6;    // 16-bit length, then a handle
constexpr int32_t kPictureElementSize = 4; // a handle
constexpr int32_t kPictureHeaderBytes = 10;
constexpr int32_t kPictureHeaderWords = 5;
constexpr int32_t kInlineStringMax = 255;

OSErr Latch(ValueStream* s, OSErr err) {
    if (s->error == noErr) s->error = err;
    return s->error;
}

// The stream's integers are big-endian when the host is and no swap is asked, or when the host
// is little-endian and a swap is asked.
bool StreamIsBig(const ValueStream* s) {
    return kHostIsBig != (s->swap != 0);
}

void Store16Stream(const ValueStream* s, uint8_t* p, uint16_t v) {
    if (StreamIsBig(s))
        Store16BE(p, v);
    else
        Store16LE(p, v);
}

void Store32Stream(const ValueStream* s, uint8_t* p, uint32_t v) {
    if (StreamIsBig(s))
        Store32BE(p, v);
    else
        Store32LE(p, v);
}

uint16_t Load16Stream(const ValueStream* s, const uint8_t* p) {
    return StreamIsBig(s) ? LoadU16BE(p) : LoadU16LE(p);
}

uint32_t Load32Stream(const ValueStream* s, const uint8_t* p) {
    return StreamIsBig(s) ? LoadU32BE(p) : LoadU32LE(p);
}

// The bytes a reader may still read: within its end and within the handle as it is now.
int64_t Readable(const ValueStream* s) {
    if (!s->handle || !*s->handle) return 0;
    int64_t limit = s->end;
    const int64_t size = GetHandleSize(s->handle);
    if (size < limit) limit = size;
    if (s->position < 0 || s->position > limit) return 0;
    return limit - s->position;
}

Handle NewBlock(int64_t size) {
    if (size < 0 || size > INT32_MAX) return nullptr;
    return DbFilesServices().NewHandleNoReserve(static_cast<Size>(size));
}

Handle HandleOf(uint32_t ref) {
    return static_cast<Handle>(FromRef32(ref));
}

uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

int64_t SizeOf(Handle h) {
    return h && *h ? GetHandleSize(h) : 0;
}

} // namespace

// --- opening and closing ---

OSErr ValueStreamInit(ValueStream* stream, bool swap, bool memoryMode) {
    if (!stream) return paramErr;
    *stream = ValueStream{};
    stream->swap = swap ? 1 : 0;
    stream->memoryMode = memoryMode ? 1 : 0;
    IDbFilesServices& memory = DbFilesServices();
    stream->handle = memoryMode ? memory.NewHandleChecked(kValueStreamBlock)
                                : memory.NewHandleNoReserve(kValueStreamBlock);
    const OSErr err = MemError();
    if (!stream->handle) {
        stream->error = err != noErr ? err : OSErr{memFullErr};
        return kValueStreamErrEnd;
    }
    stream->capacity = kValueStreamBlock;
    stream->error = err;
    return noErr;
}

OSErr ValueStreamOpenAppend(ValueStream* stream, bool swap, Handle handle, int32_t offset) {
    if (!stream) return paramErr;
    *stream = ValueStream{};
    stream->swap = swap ? 1 : 0;
    stream->memoryMode = 1;
    stream->handle = handle;
    stream->capacity = static_cast<int32_t>(SizeOf(handle));
    if (offset < 0 || offset > stream->capacity) {
        stream->handle = nullptr;
        stream->capacity = 0;
        return Latch(stream, kValueStreamErrEnd);
    }
    stream->end = offset;
    return noErr;
}

void ValueStreamOpenReader(ValueStream* stream, bool swap, Handle handle) {
    ValueStreamOpenReaderAt(stream, swap, handle, 0);
}

void ValueStreamOpenReaderAt(ValueStream* stream, bool swap, Handle handle, int32_t offset) {
    if (!stream) return;
    *stream = ValueStream{};
    stream->swap = swap ? 1 : 0;
    stream->handle = handle;
    stream->end = static_cast<int32_t>(SizeOf(handle));
    stream->capacity = stream->end;
    if (offset < 0 || offset > stream->end) {
        Latch(stream, kValueStreamErrEnd);
        return;
    }
    stream->position = offset;
}

void ValueStreamSetSwap(ValueStream* stream, bool swap) {
    if (stream) stream->swap = swap ? 1 : 0;
}

Handle ValueStreamFinish(ValueStream* stream) {
    if (!stream || !stream->handle) return nullptr;
    Handle h = stream->handle;
    if (DbFilesServices().SetHandleSizeChecked(h, stream->end) == noErr)
        stream->capacity = stream->end;
    stream->handle = nullptr;
    stream->capacity = 0;
    return h;
}

Ptr ValueStreamLockData(ValueStream* stream) {
    return stream && stream->handle ? *stream->handle : nullptr;
}

int32_t ValueStreamSize(const ValueStream* stream) {
    return stream ? stream->end : 0;
}

int32_t ValueStreamPosition(const ValueStream* stream) {
    return stream ? stream->position : 0;
}

int32_t ValueStreamRemaining(const ValueStream* stream) {
    return stream ? static_cast<int32_t>(Readable(stream)) : 0;
}

OSErr ValueStreamDispose(ValueStream* stream) {
    if (!stream) return paramErr;
    OSErr err = noErr;
    if (stream->handle) {
        DisposeHandle(stream->handle);
        err = MemError();
    }
    stream->handle = nullptr;
    stream->capacity = 0;
    stream->end = 0;
    stream->position = 0;
    return err;
}

// --- writing ---

OSErr ValueStreamAppend(ValueStream* stream, const void* data, int32_t n) {
    if (!stream) return paramErr;
    if (stream->error != noErr) return stream->error;
    if (n < 0) return Latch(stream, kValueStreamErrEnd);
    if (!stream->handle || n == 0) return noErr;
    if (!data) return Latch(stream, paramErr);
    const int64_t needed = int64_t{stream->end} + n;
    if (needed > stream->capacity) {
        const int64_t grown =
            (int64_t{n} + 2 * int64_t{stream->capacity} + (kValueStreamBlock - 1)) /
            kValueStreamBlock * kValueStreamBlock;
        if (grown > INT32_MAX) return Latch(stream, memFullErr);
        IDbFilesServices& memory = DbFilesServices();
        const Size size = static_cast<Size>(grown);
        const OSErr err = stream->memoryMode ? memory.SetHandleSizeChecked(stream->handle, size)
                                             : memory.SetHandleSizeNoReserve(stream->handle, size);
        if (err != noErr) return Latch(stream, err);
        stream->capacity = size;
    }
    std::memcpy(Bytes(stream->handle) + stream->end, data, static_cast<size_t>(n));
    stream->end += n;
    return noErr;
}

OSErr ValueStreamAppendPString(ValueStream* stream, const unsigned char* string) {
    if (!string) return stream ? Latch(stream, paramErr) : OSErr{paramErr};
    return ValueStreamAppend(stream, string, string[0] + 1);
}

OSErr ValueStreamAppendShort(ValueStream* stream, int16_t value) {
    if (!stream) return paramErr;
    uint8_t b[2];
    Store16Stream(stream, b, static_cast<uint16_t>(value));
    return ValueStreamAppend(stream, b, 2);
}

OSErr ValueStreamAppendLong(ValueStream* stream, int32_t value) {
    if (!stream) return paramErr;
    uint8_t b[4];
    Store32Stream(stream, b, static_cast<uint32_t>(value));
    return ValueStreamAppend(stream, b, 4);
}

OSErr ValueStreamAppendSwapped(ValueStream* stream, const void* record, int32_t n,
                               int32_t templateNumber) {
    if (!stream) return paramErr;
    const int32_t at = stream->end;
    const OSErr err = ValueStreamAppend(stream, record, n);
    if (err == noErr && stream->swap && stream->handle && n > 0)
        // An overrun is kept in the swap-overrun flag
        (void)SwapRecordToFile(templateNumber, Bytes(stream->handle) + at, 1, nullptr, n);
    return err;
}

namespace {

// Swaps the 16-bit words of n bytes of the stream written from `at` (the integers of an array
// written in host order).
void SwapWritten16(ValueStream* s, int32_t at, int64_t n) {
    if (s->swap && s->error == noErr && s->handle)
        SwapShortArray(Bytes(s->handle) + at, static_cast<int32_t>(n));
}

void SwapWritten32(ValueStream* s, int32_t at, int64_t n) {
    if (s->swap && s->error == noErr && s->handle)
        SwapLongArray(Bytes(s->handle) + at, static_cast<int32_t>(n));
}

// A picture's size word and frame, converted between the orders where it was written.
void SwapPictureHeader(uint8_t* p) {
    SwapShortArray(p, kPictureHeaderWords * 2);
}

void AppendReal(ValueStream* s, double v) {
    uint8_t x[kValueStreamRealSize];
    StoreX80(x, v);
    (void)ValueStreamAppend(s, x, kValueStreamRealSize); // the stream keeps the first error
}

// Appends a size and the bytes of h; a picture in a swapped stream gets its header swapped
// when it has more than `headerFrom` - 1 bytes.
void AppendSizedBytes(ValueStream* s, Handle h, int32_t n, bool picture, int32_t headerFrom) {
    (void)ValueStreamAppendLong(s, n); // the stream keeps the first error
    const int32_t at = s->end;
    if (n > 0) (void)ValueStreamAppend(s, *h, n); // the stream keeps the first error
    if (picture && s->swap && s->error == noErr && s->handle && n >= headerFrom)
        SwapPictureHeader(Bytes(s->handle) + at);
}

void AppendArrayHeader(ValueStream* s, const CellArray& a) {
    (void)ValueStreamAppendLong(s, a.fNbElements);       // the stream keeps the first error
    (void)ValueStreamAppendLong(s, int32_t{a.fCurrent}); // the stream keeps the first error
}

// Bytes an array cell's elements occupy in memory, or -1 when the cell cannot be written: a
// negative count, or an elements handle that does not hold every element.
int64_t ArrayBytes(const CellArray& a, int64_t elementSize, int64_t extra) {
    if (a.fNbElements < 0) return -1;
    const int64_t bytes = extra + (int64_t{a.fNbElements} + 1) * elementSize;
    return SizeOf(a.fData.get()) >= bytes ? bytes : -1;
}

int64_t BooleanArrayBytes(int32_t count) {
    return (int64_t{count} + 8) / 8;
}

// Checks what a cell claims against the handles it has, before anything is written.
bool CellIsWritable(ValueKind kind, const uint8_t* payload, bool longCell) {
    ValueCell probe{};
    std::memcpy(&probe.uValue, payload, longCell ? kLongCellPayload : kShortCellPayload);
    const auto& v = probe.uValue;
    switch (kind) {
    case ValueKind::kText:
        return v.fText.fSize >= 0 &&
               (v.fText.fSize == 0 || SizeOf(v.fText.fHandle.get()) >= v.fText.fSize);
    case ValueKind::kPicture:
    case ValueKind::kBlob:
        return v.fPicture.fSize >= 0 &&
               (v.fPicture.fSize == 0 || SizeOf(v.fPicture.fHandle.get()) >= v.fPicture.fSize);
    case ValueKind::kArrayReal:
        return ArrayBytes(v.fArray, 8, 0) >= 0;
    case ValueKind::kArrayInteger:
        return ArrayBytes(v.fArray, 2, 0) >= 0;
    case ValueKind::kArrayLongint:
        return ArrayBytes(v.fArray, 4, 0) >= 0;
    case ValueKind::kArrayDate:
        return ArrayBytes(v.fArray, kDateSize, 0) >= 0;
    case ValueKind::kArrayPicture:
        return ArrayBytes(v.fArray, kPictureElementSize, 0) >= 0;
    case ValueKind::kArrayText: {
        if (ArrayBytes(v.fArray, kTextElementSize, 0) < 0) return false;
        const uint8_t* e = Bytes(v.fArray.fData.get());
        for (int64_t i = 0; i <= v.fArray.fNbElements; ++i, e += kTextElementSize) {
            const int16_t length = LoadS16Native(e);
            if (length < 0 || (length > 0 && SizeOf(HandleOf(LoadU32Native(e + 2))) < length))
                return false;
        }
        return true;
    }
    case ValueKind::kArrayString: {
        if (v.fArray.fNbElements < 0 || SizeOf(v.fArray.fData.get()) < 2) return false;
        const int16_t width = LoadS16Native(Bytes(v.fArray.fData.get()));
        return width >= 0 && ArrayBytes(v.fArray, width, 2) >= 0;
    }
    case ValueKind::kArrayBoolean:
        return v.fArray.fNbElements >= 0 &&
               SizeOf(v.fArray.fData.get()) >= BooleanArrayBytes(v.fArray.fNbElements);
    default:
        return true;
    }
}

// The writers of the arrays, each after the array's header.

// Held as 8-byte doubles, stored as 10-byte reals.
void AppendRealArray(ValueStream* s, const CellArray& a) {
    const Handle data = a.fData.get();
    for (int64_t i = 0; i <= a.fNbElements && s->error == noErr; ++i)
        AppendReal(s, LoadF64Native(Bytes(data) + 8 * i));
}

// Integer, longint and date arrays: the elements written whole, then swapped in the stream.
void AppendFixedArray(ValueStream* s, ValueKind kind, const CellArray& a) {
    const int64_t element =
        kind == ValueKind::kArrayLongint ? 4 : (kind == ValueKind::kArrayDate ? kDateSize : 2);
    const int32_t at = s->end;
    const int64_t n = ArrayBytes(a, element, 0);
    // The stream keeps the first error
    (void)ValueStreamAppend(s, *a.fData.get(), static_cast<int32_t>(n));
    if (kind == ValueKind::kArrayLongint)
        SwapWritten32(s, at, n);
    else
        SwapWritten16(s, at, n);
}

void AppendTextArray(ValueStream* s, const CellArray& a) {
    const Handle data = a.fData.get();
    for (int64_t i = 0; i <= a.fNbElements && s->error == noErr; ++i) {
        const uint8_t* e = Bytes(data) + kTextElementSize * i;
        const int16_t length = LoadS16Native(e);
        // The stream keeps the first error
        (void)ValueStreamAppendShort(s, length);
        // The stream keeps the first error
        if (length > 0) (void)ValueStreamAppend(s, *HandleOf(LoadU32Native(e + 2)), length);
    }
}

void AppendPictureArray(ValueStream* s, const CellArray& a) {
    const Handle data = a.fData.get();
    for (int64_t i = 0; i <= a.fNbElements && s->error == noErr; ++i) {
        const Handle element = HandleOf(LoadU32Native(Bytes(data) + kPictureElementSize * i));
        AppendSizedBytes(s, element, static_cast<int32_t>(SizeOf(element)), true,
                         kPictureHeaderBytes + 1);
    }
}

// The width of every element, then the elements.
void AppendStringArray(ValueStream* s, const CellArray& a) {
    const Handle data = a.fData.get();
    const int16_t width = LoadS16Native(Bytes(data));
    // The stream keeps the first error
    (void)ValueStreamAppendShort(s, width);
    const int64_t n = ArrayBytes(a, width, 0);
    // The stream keeps the first error
    (void)ValueStreamAppend(s, Bytes(data) + 2, static_cast<int32_t>(n));
}

OSErr WriteCell(ValueStream* s, ValueKind kind, const uint8_t* payload, bool longCell) {
    if (!s) return paramErr;
    if (s->error != noErr) return s->error;
    if (kind == ValueKind::kString && !longCell) return kValueStreamErrEnd;
    if (!CellIsWritable(kind, payload, longCell)) return kValueStreamErrEnd;
    ValueCell cell;
    std::memcpy(&cell.uValue, payload, longCell ? kLongCellPayload : kShortCellPayload);
    const auto& v = cell.uValue;
    const uint8_t tag = static_cast<uint8_t>(kind);
    if (ValueStreamAppend(s, &tag, 1) != noErr) return s->error;
    switch (kind) {
    case ValueKind::kReal:
        AppendReal(s, v.fReal);
        break;
    case ValueKind::kText:
        (void)ValueStreamAppendShort(s, v.fText.fSize); // the stream keeps the first error
        if (v.fText.fSize > 0)
            // The stream keeps the first error
            (void)ValueStreamAppend(s, *v.fText.fHandle.get(), v.fText.fSize);
        break;
    case ValueKind::kDate:
        (void)ValueStreamAppendShort(s, v.fDate.fDay);   // the stream keeps the first error
        (void)ValueStreamAppendShort(s, v.fDate.fMonth); // the stream keeps the first error
        (void)ValueStreamAppendShort(s, v.fDate.fYear);  // the stream keeps the first error
        break;
    case ValueKind::kBoolean:
        (void)ValueStreamAppend(s, &v.fBoolean, 1); // the stream keeps the first error
        break;
    case ValueKind::kLongint:
    case ValueKind::kTime:
        (void)ValueStreamAppendLong(s, v.fLongint); // the stream keeps the first error
        break;
    case ValueKind::kPicture:
        AppendSizedBytes(s, v.fPicture.fHandle.get(), v.fPicture.fSize, true, kPictureHeaderBytes);
        break;
    case ValueKind::kBlob:
        AppendSizedBytes(s, v.fBlob.fHandle.get(), v.fBlob.fSize, false, 0);
        break;
    case ValueKind::kArrayReal:
        AppendArrayHeader(s, v.fArray);
        AppendRealArray(s, v.fArray);
        break;
    case ValueKind::kArrayInteger:
    case ValueKind::kArrayLongint:
    case ValueKind::kArrayDate:
        AppendArrayHeader(s, v.fArray);
        AppendFixedArray(s, kind, v.fArray);
        break;
    case ValueKind::kArrayText:
        AppendArrayHeader(s, v.fArray);
        AppendTextArray(s, v.fArray);
        break;
    case ValueKind::kArrayPicture:
        AppendArrayHeader(s, v.fArray);
        AppendPictureArray(s, v.fArray);
        break;
    case ValueKind::kArrayString:
        AppendArrayHeader(s, v.fArray);
        AppendStringArray(s, v.fArray);
        break;
    case ValueKind::kArrayBoolean:
        AppendArrayHeader(s, v.fArray);
        // The stream keeps the first error
        (void)ValueStreamAppend(s, *v.fArray.fData.get(),
                                static_cast<int32_t>(BooleanArrayBytes(v.fArray.fNbElements)));
        break;
    case ValueKind::kString: {
        // The stream keeps the first error
        (void)ValueStreamAppendShort(s, static_cast<int16_t>(LoadU16Native(v.fBytes)));
        // The stream keeps the first error
        (void)ValueStreamAppend(s, v.fBytes + 2, v.fBytes[2] + 1);
        break;
    }
    case ValueKind::kArrayOfArray:
        return memFullErr;
    default:
        break;
    }
    return s->error;
}

} // namespace

OSErr ValueStreamWriteValue(ValueStream* stream, const ValueCell& cell) {
    return WriteCell(stream, cell.fType, cell.uValue.fBytes, true);
}

OSErr ValueStreamWriteValue(ValueStream* stream, const ShortValueCell& cell) {
    return WriteCell(stream, cell.fType, cell.uValue.fBytes, false);
}

// --- reading ---

OSErr ValueStreamRead(ValueStream* stream, void* buffer, int32_t n) {
    if (!stream) return paramErr;
    if (stream->error != noErr) return stream->error;
    if (n <= 0) return noErr;
    if (!buffer) return Latch(stream, paramErr);
    if (Readable(stream) < n) return Latch(stream, kValueStreamErrEnd);
    std::memcpy(buffer, Bytes(stream->handle) + stream->position, static_cast<size_t>(n));
    stream->position += n;
    return noErr;
}

OSErr ValueStreamReadPString(ValueStream* stream, unsigned char* string) {
    if (!stream) return paramErr;
    if (!string) return Latch(stream, paramErr);
    uint8_t length = 0;
    if (ValueStreamRead(stream, &length, 1) != noErr) return stream->error;
    string[0] = length;
    return ValueStreamRead(stream, string + 1, length);
}

int16_t ValueStreamReadShort(ValueStream* stream, OSErr* error) {
    uint8_t b[2];
    const OSErr err = ValueStreamRead(stream, b, 2);
    if (error) *error = err;
    return err == noErr ? static_cast<int16_t>(Load16Stream(stream, b)) : 0;
}

int32_t ValueStreamReadLong(ValueStream* stream, OSErr* error) {
    uint8_t b[4];
    const OSErr err = ValueStreamRead(stream, b, 4);
    if (error) *error = err;
    return err == noErr ? static_cast<int32_t>(Load32Stream(stream, b)) : 0;
}

OSErr ValueStreamReadSwapped(ValueStream* stream, void* buffer, int32_t n, int32_t templateNumber) {
    const OSErr err = ValueStreamRead(stream, buffer, n);
    if (err == noErr && stream->swap && n > 0)
        // An overrun is kept in the swap-overrun flag
        (void)SwapRecordToNative(templateNumber, buffer, 1, nullptr, n);
    return err;
}

namespace {

// Frees what a record being read has made so far: the payload starts zeroed, so every handle
// field is either null or a handle of this read.
void FreeBuilt(ValueKind kind, ValueCell& built) {
    auto& v = built.uValue;
    auto dispose = [](Handle h) {
        if (h) DisposeHandle(h);
    };
    switch (kind) {
    case ValueKind::kText:
        dispose(v.fText.fHandle.get());
        break;
    case ValueKind::kPicture:
    case ValueKind::kBlob:
        dispose(v.fPicture.fHandle.get());
        break;
    case ValueKind::kArrayText:
    case ValueKind::kArrayPicture: {
        const Handle data = v.fArray.fData.get();
        if (!data) break;
        const int32_t step = kind == ValueKind::kArrayText ? kTextElementSize : kPictureElementSize;
        const int32_t offset = kind == ValueKind::kArrayText ? 2 : 0;
        const int64_t n = SizeOf(data) / step;
        for (int64_t i = 0; i < n; ++i)
            dispose(HandleOf(LoadU32Native(Bytes(data) + step * i + offset)));
        dispose(data);
        break;
    }
    case ValueKind::kArrayReal:
    case ValueKind::kArrayInteger:
    case ValueKind::kArrayLongint:
    case ValueKind::kArrayDate:
    case ValueKind::kArrayString:
    case ValueKind::kArrayBoolean:
        dispose(v.fArray.fData.get());
        break;
    default:
        break;
    }
}

class RecordReader {
public:
    RecordReader(ValueStream* s, ValueKind kind) : s(s), kind(kind) {
        std::memset(&built, 0, sizeof built);
    }

    bool ok() const { return s->error == noErr; }
    OSErr Refuse() { return Latch(s, kValueStreamErrEnd); }
    // Checks that `bytes` stored bytes are left (R1) before their room is allocated.
    bool Left(int64_t bytes) {
        if (bytes < 0 || Readable(s) < bytes) {
            Refuse();
            return false;
        }
        return true;
    }
    // A new handle of `bytes`, cleared; -108 latched when it cannot be had.
    Handle Allocate(int64_t bytes) {
        Handle h = NewBlock(bytes);
        if (!h) {
            Latch(s, memFullErr);
            return nullptr;
        }
        if (bytes > 0) std::memset(*h, 0, static_cast<size_t>(bytes));
        return h;
    }
    int16_t Short() { return ValueStreamReadShort(s, nullptr); }
    int32_t Long() { return ValueStreamReadLong(s, nullptr); }
    double Real() {
        uint8_t x[kValueStreamRealSize];
        return ValueStreamRead(s, x, kValueStreamRealSize) == noErr ? LoadX80(x) : 0;
    }
    // A size N and N bytes in a new handle (N = 0: an empty handle, or none when noneForEmpty).
    Handle SizedBytes(int32_t* size, bool noneForEmpty) {
        const int32_t n = Long();
        if (!ok()) return nullptr;
        if (n < 0 || !Left(n)) {
            Refuse();
            return nullptr;
        }
        *size = n;
        if (n == 0 && noneForEmpty) return nullptr;
        Handle h = Allocate(n);
        if (h) (void)ValueStreamRead(s, *h, n); // the stream keeps the first error
        return h;
    }
    // The array header; false when it is refused. count + 1 elements of at least
    // `storedElement` bytes must be left (plus `extra`).
    bool Header(CellArray& a, int64_t storedElement) {
        a.fNbElements = Long();
        a.fCurrent = static_cast<int16_t>(Long());
        if (!ok()) return false;
        if (a.fNbElements < 0) {
            Refuse();
            return false;
        }
        return Left((int64_t{a.fNbElements} + 1) * storedElement);
    }

    ValueStream* s;
    ValueKind kind;
    ValueCell built;
};

// The readers of the kinds with more than a fixed field: each answers the stream's error, a
// refused payload latched.

// A length N and N bytes.
OSErr ReadTextPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    const int16_t length = r.Short();
    if (!r.ok()) return r.s->error;
    if (length < 0 || !r.Left(length)) return r.Refuse();
    Handle h = r.Allocate(length);
    if (!h) return r.s->error;
    v.fText.fHandle = h;
    v.fText.fSize = length;
    // The stream keeps the first error
    (void)ValueStreamRead(r.s, *h, length);
    return r.s->error;
}

// A size and the bytes; a picture read in the other byte order has its header swapped.
OSErr ReadPictureOrBlobPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    int32_t size = 0;
    Handle h = r.SizedBytes(&size, false);
    v.fPicture.fHandle = h;
    v.fPicture.fSize = size;
    if (h && r.ok() && r.kind == ValueKind::kPicture && r.s->swap && size >= kPictureHeaderBytes)
        SwapPictureHeader(Bytes(h));
    return r.s->error;
}

// Stored as 10-byte reals, held as 8-byte doubles.
OSErr ReadRealArrayPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    if (!r.Header(v.fArray, kValueStreamRealSize)) return r.s->error;
    const int64_t n = int64_t{v.fArray.fNbElements} + 1;
    Handle h = r.Allocate(n * 8);
    if (!h) return r.s->error;
    v.fArray.fData = h;
    for (int64_t i = 0; i < n && r.ok(); ++i)
        StoreF64Native(Bytes(h) + 8 * i, r.Real());
    return r.s->error;
}

// Integer, longint and date arrays: fixed-size elements read whole, then swapped.
OSErr ReadFixedArrayPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    ValueStream* s = r.s;
    const int64_t element =
        r.kind == ValueKind::kArrayLongint ? 4 : (r.kind == ValueKind::kArrayDate ? kDateSize : 2);
    if (!r.Header(v.fArray, element)) return s->error;
    const int64_t bytes = (int64_t{v.fArray.fNbElements} + 1) * element;
    Handle h = r.Allocate(bytes);
    if (!h) return s->error;
    v.fArray.fData = h;
    if (ValueStreamRead(s, *h, static_cast<int32_t>(bytes)) != noErr || !s->swap) return s->error;
    if (r.kind == ValueKind::kArrayLongint)
        SwapLongArray(*h, static_cast<int32_t>(bytes));
    else
        SwapShortArray(*h, static_cast<int32_t>(bytes));
    return s->error;
}

// Each element a length and its bytes; an empty text keeps no handle.
OSErr ReadTextArrayPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    if (!r.Header(v.fArray, 2)) return r.s->error;
    const int64_t n = int64_t{v.fArray.fNbElements} + 1;
    Handle data = r.Allocate(n * kTextElementSize);
    if (!data) return r.s->error;
    v.fArray.fData = data;
    for (int64_t i = 0; i < n && r.ok(); ++i) {
        const int16_t length = r.Short();
        if (!r.ok()) break;
        if (length < 0 || !r.Left(length)) return r.Refuse();
        if (length == 0) continue;
        Handle h = r.Allocate(length);
        if (!h) break;
        uint8_t* e = Bytes(data) + kTextElementSize * i;
        Store16Native(e, static_cast<uint16_t>(length));
        Store32Native(e + 2, ToRef32(h));
        // The stream keeps the first error
        (void)ValueStreamRead(r.s, *h, length);
    }
    return r.s->error;
}

// Each element a size and its bytes; an empty picture keeps no handle.
OSErr ReadPictureArrayPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    if (!r.Header(v.fArray, 4)) return r.s->error;
    const int64_t n = int64_t{v.fArray.fNbElements} + 1;
    Handle data = r.Allocate(n * kPictureElementSize);
    if (!data) return r.s->error;
    v.fArray.fData = data;
    for (int64_t i = 0; i < n && r.ok(); ++i) {
        int32_t size = 0;
        Handle h = r.SizedBytes(&size, true);
        if (!h) continue;
        Store32Native(Bytes(data) + kPictureElementSize * i, ToRef32(h));
        if (r.ok() && r.s->swap && size > kPictureHeaderBytes) SwapPictureHeader(Bytes(h));
    }
    return r.s->error;
}

// The width of every element, then the elements; held behind the width.
OSErr ReadStringArrayPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    if (!r.Header(v.fArray, 0)) return r.s->error;
    const int16_t width = r.Short();
    if (!r.ok()) return r.s->error;
    if (width < 0) return r.Refuse();
    const int64_t bytes = (int64_t{v.fArray.fNbElements} + 1) * width;
    if (!r.Left(bytes)) return r.s->error;
    Handle h = r.Allocate(2 + bytes);
    if (!h) return r.s->error;
    v.fArray.fData = h;
    Store16Native(*h, static_cast<uint16_t>(width));
    // The stream keeps the first error
    (void)ValueStreamRead(r.s, Bytes(h) + 2, static_cast<int32_t>(bytes));
    return r.s->error;
}

OSErr ReadBooleanArrayPayload(RecordReader& r) {
    auto& v = r.built.uValue;
    if (!r.Header(v.fArray, 0)) return r.s->error;
    const int64_t bytes = BooleanArrayBytes(v.fArray.fNbElements);
    if (!r.Left(bytes)) return r.s->error;
    Handle h = r.Allocate(bytes);
    if (!h) return r.s->error;
    v.fArray.fData = h;
    // The stream keeps the first error
    (void)ValueStreamRead(r.s, *h, static_cast<int32_t>(bytes));
    return r.s->error;
}

// A string held in the cell itself: its capacity, its length and its characters. Only a long
// cell has room for one.
OSErr ReadInlineStringPayload(RecordReader& r, bool longCell) {
    auto& v = r.built.uValue;
    if (!longCell) return r.Refuse();
    const int16_t capacity = r.Short();
    uint8_t length = 0;
    // The stream keeps the first error
    (void)ValueStreamRead(r.s, &length, 1);
    if (!r.ok()) return r.s->error;
    if (capacity < 0 || capacity > kInlineStringMax || length > capacity) return r.Refuse();
    Store16Native(v.fBytes, static_cast<uint16_t>(capacity));
    v.fBytes[2] = length;
    // The stream keeps the first error
    (void)ValueStreamRead(r.s, v.fBytes + 3, length);
    return r.s->error;
}

OSErr ReadPayload(RecordReader& r, bool longCell) {
    auto& v = r.built.uValue;
    ValueStream* s = r.s;
    switch (r.kind) {
    case ValueKind::kReal:
        v.fReal = r.Real();
        break;
    case ValueKind::kText:
        return ReadTextPayload(r);
    case ValueKind::kDate:
        v.fDate.fDay = r.Short();
        v.fDate.fMonth = r.Short();
        v.fDate.fYear = r.Short();
        break;
    case ValueKind::kBoolean:
        (void)ValueStreamRead(s, &v.fBoolean, 1); // the stream keeps the first error
        break;
    case ValueKind::kLongint:
    case ValueKind::kTime:
        v.fLongint = r.Long();
        break;
    case ValueKind::kPicture:
    case ValueKind::kBlob:
        return ReadPictureOrBlobPayload(r);
    case ValueKind::kArrayReal:
        return ReadRealArrayPayload(r);
    case ValueKind::kArrayInteger:
    case ValueKind::kArrayLongint:
    case ValueKind::kArrayDate:
        return ReadFixedArrayPayload(r);
    case ValueKind::kArrayText:
        return ReadTextArrayPayload(r);
    case ValueKind::kArrayPicture:
        return ReadPictureArrayPayload(r);
    case ValueKind::kArrayString:
        return ReadStringArrayPayload(r);
    case ValueKind::kArrayBoolean:
        return ReadBooleanArrayPayload(r);
    case ValueKind::kString:
        return ReadInlineStringPayload(r, longCell);
    default:
        // The tag alone; the payload stays cleared, so that no handle field of the kind holds
        // anything.
        break;
    }
    return s->error;
}

template <class Cell> OSErr ReadCell(ValueStream* s, Cell& cell, bool longCell) {
    cell.fType = ValueKind::kUndefined;
    if (!s) return paramErr;
    uint8_t tag = 0;
    if (ValueStreamRead(s, &tag, 1) != noErr) return s->error;
    RecordReader r(s, static_cast<ValueKind>(tag));
    const OSErr err = ReadPayload(r, longCell);
    if (err != noErr) {
        FreeBuilt(r.kind, r.built);
        return err;
    }
    std::memcpy(&cell.uValue, &r.built.uValue, sizeof cell.uValue);
    cell.fType = r.kind;
    return noErr;
}

} // namespace

OSErr ValueStreamReadValue(ValueStream* stream, ValueCell& cell) {
    return ReadCell(stream, cell, true);
}

OSErr ValueStreamReadValue(ValueStream* stream, ShortValueCell& cell) {
    return ReadCell(stream, cell, false);
}

void ByteToHexPString(int32_t value, unsigned char* string) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (!string) return;
    string[0] = 2;
    string[1] = static_cast<unsigned char>(kDigits[(value >> 4) & 0xF]);
    string[2] = static_cast<unsigned char>(kDigits[value & 0xF]);
}

void ValueStreamFreeCell(ValueCell& cell) {
    FreeBuilt(cell.fType, cell);
    cell.fType = ValueKind::kUndefined;
}
