#include "commands/BlobBytes.h"

#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;

// Text formats.
constexpr int32_t kTextZeroEnded = 0;
constexpr int32_t kTextLengthByte = 1;
constexpr int32_t kTextLengthWord = 2;
constexpr int32_t kTextCounted = 3;
constexpr int32_t kTextLengthByteMax = 255;

int64_t HandleBytes(Handle h) {
    return h ? static_cast<int64_t>(GetHandleSize(h)) : 0;
}

void Record(OSErr err) {
    if (err != noErr) gLastError = err;
}

// Where the writer puts its bytes: appended, at an offset, or as the whole BLOB.
struct WriteTarget {
    int64_t offset = 0;
    bool replace = false;
};

WriteTarget ChooseWriteTarget(CommandCall* call, int64_t size, int32_t count) {
    WriteTarget target;
    if (IsStarParameter(call, 3) || IsStarParameter(call, 4)) {
        target.offset = size;
        return target;
    }
    int32_t at = 0;
    if (!HasParameter(call, 4) || !GetParamVariableLong(ParametersOf(call), 4, &at)) {
        target.replace = true;
        return target;
    }
    if (at < 0) {
        gLastError = kBlobOffsetOutside;
    } else if (int64_t(at) + count > kBlobSizeMax) {
        gLastError = memFullErr;
    } else {
        target.offset = at;
        SetParamLong(ParametersOf(call), 4, at + count);
    }
    return target;
}

// Grows a handle of `size` bytes that is shorter than `end` (at most kBlobSizeMax) to it for
// bytes going in at `offset`; the bytes between the old end and the offset become zeros.
OSErr GrowForBytesAt(Handle h, int64_t size, int64_t offset, int64_t end) {
    if (end <= size) return noErr;
    const OSErr err = SetHandleSizeChecked(h, static_cast<Size>(end));
    if (err == noErr && offset > size)
        std::memset(*h + size, 0, static_cast<size_t>(offset - size));
    return err;
}

// Sizes the handle for the write.
void SizeForWrite(Handle h, int64_t size, const WriteTarget& target, int32_t count) {
    if (target.replace) {
        Record(SetHandleSizeChecked(h, count));
        return;
    }
    const int64_t end = target.offset + count;
    if (end > kBlobSizeMax) {
        gLastError = memFullErr;
        return;
    }
    Record(GrowForBytesAt(h, size, target.offset, end));
}

// --- integers and reals ---

void WriteInteger(CommandCall* call, int32_t width) {
    const auto value = static_cast<uint32_t>(NumberParameter(call, 1, 0));
    const bool little = NumberParameter(call, 3, 0) == kBlobLittleEndian;
    uint8_t bytes[4];
    if (width == 2)
        little ? Store16LE(bytes, uint16_t(value)) : Store16BE(bytes, uint16_t(value));
    else
        little ? Store32LE(bytes, value) : Store32BE(bytes, value);
    WriteBytesToBlobParam(call, bytes, width);
}

void ReadInteger(CommandCall* call, int32_t width) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    (void)ReadBytesFromBlobParam(call, bytes, width);
    const bool little = NumberParameter(call, 2, 0) == kBlobLittleEndian;
    int32_t value = 0;
    if (width == 2)
        value = little ? LoadS16LE(bytes) : LoadS16BE(bytes);
    else
        value = little ? LoadS32LE(bytes) : LoadS32BE(bytes);
    SetNumberResult(call, value);
}

void WriteReal(CommandCall* call) {
    const double value = RealParameter(call, 1);
    const int32_t format = NumberParameter(call, 3, 0);
    uint8_t bytes[kX80Size];
    int32_t count = kDoubleSize;
    if (format == kBlobRealExtended) {
        extended80 x80;
        DoubleToX80(value, &x80);
        std::memcpy(bytes, x80.bytes, kX80Size);
        count = kX80Size;
    } else if (format == kBlobRealLittleEndian) {
        StoreF64LE(bytes, value);
    } else {
        StoreF64BE(bytes, value);
    }
    WriteBytesToBlobParam(call, bytes, count);
}

void ReadReal(CommandCall* call) {
    const int32_t format = NumberParameter(call, 2, 0);
    uint8_t bytes[kX80Size] = {};
    const bool extended = format == kBlobRealExtended;
    (void)ReadBytesFromBlobParam(call, bytes, extended ? kX80Size : kDoubleSize);
    double value = 0;
    if (CommandOK() != 0) {
        if (extended) {
            extended80 x80;
            std::memcpy(x80.bytes, bytes, kX80Size);
            X80ToDouble(&x80, &value);
        } else {
            value = format == kBlobRealLittleEndian ? LoadF64LE(bytes) : LoadF64BE(bytes);
        }
    }
    SetNumberResult(call, value);
}

// --- texts ---

// The characters of a text or string cell; false for any other value.
bool TextCharacters(const ValueCell* cell, std::vector<uint8_t>* out) {
    if (!cell) return false;
    if (cell->fType == K::kString) {
        const uint8_t* s = cell->uValue.fString.fString;
        out->assign(s + 1, s + 1 + s[0]);
        return true;
    }
    if (cell->fType != K::kText) return false;
    Handle h = cell->uValue.fText.fHandle;
    const int64_t n = HandleBytes(h);
    out->assign(n > 0 ? reinterpret_cast<const uint8_t*>(*h) : nullptr,
                n > 0 ? reinterpret_cast<const uint8_t*>(*h) + n : nullptr);
    return true;
}

// The text laid out in the format, in a new handle (null when memory runs short).
Handle LayOutText(const std::vector<uint8_t>& chars, int32_t format) {
    int64_t n = static_cast<int64_t>(chars.size());
    int64_t head = 0, tail = 0;
    if (format == kTextZeroEnded) {
        tail = 1;
    } else if (format == kTextLengthByte) {
        n = std::min<int64_t>(n, kTextLengthByteMax);
        head = 1;
    } else if (format == kTextLengthWord) {
        head = 2;
    }
    if (head + n + tail > kBlobSizeMax) return nullptr;
    Handle h = NewHandleChecked(static_cast<Size>(head + n + tail));
    if (!h) return nullptr;
    auto* p = reinterpret_cast<uint8_t*>(*h);
    if (format == kTextLengthByte) p[0] = static_cast<uint8_t>(n);
    if (format == kTextLengthWord) Store16BE(p, static_cast<uint16_t>(n));
    if (n > 0) std::memcpy(p + head, chars.data(), static_cast<size_t>(n));
    if (tail) p[head + n] = 0;
    return h;
}

void WriteText(CommandCall* call) {
    std::vector<uint8_t> chars;
    if (!TextCharacters(ValueParameter(call, 1), &chars)) return;
    Handle laid = LayOutText(chars, NumberParameter(call, 3, kTextZeroEnded));
    if (!laid) return;
    HLock(laid);
    WriteBytesToBlobParam(call, *laid, static_cast<int32_t>(GetHandleSize(laid)));
    DisposeHandle(laid);
}

// The characters a text of the format holds at *at (which moves past its length field), cut
// to the BLOB's end.
int64_t TextCount(CommandCall* call, const uint8_t* bytes, int64_t size, int32_t format,
                  int64_t* at) {
    int64_t count = 0;
    switch (format) {
    case kTextZeroEnded: {
        const uint8_t* end = std::find(bytes + *at, bytes + size, uint8_t(0));
        count = end - (bytes + *at);
        break;
    }
    case kTextLengthByte:
        if (*at + 1 <= size) count = bytes[(*at)++];
        break;
    case kTextLengthWord:
        if (*at + 2 <= size) {
            count = LoadS16BE(bytes + *at);
            *at += 2;
        }
        break;
    case kTextCounted:
        count = HasParameter(call, 4) ? NumberParameter(call, 4, 0) : size - *at;
        break;
    default:
        break;
    }
    return std::clamp<int64_t>(std::min(count, size - *at), 0, kBlobTextMax);
}

void ReadText(CommandCall* call) {
    SetCommandOK(0);
    BlobParameter blob = GetBlobParameter(call, 1);
    const int32_t format = NumberParameter(call, 2, kTextZeroEnded);
    int32_t offset = 0;
    const bool hasVariable = HasParameter(call, 3);
    if (hasVariable) (void)GetParamVariableLong(ParametersOf(call), 3, &offset);
    const int64_t size = HandleBytes(blob.handle);
    Handle text = nullptr;
    if (blob.handle && offset >= 0 && offset <= size) {
        int64_t at = offset;
        const auto* bytes = reinterpret_cast<const uint8_t*>(*blob.handle);
        const int64_t count = TextCount(call, bytes, size, format, &at);
        text = NewHandleChecked(static_cast<Size>(count));
        if (text) {
            if (count > 0) std::memcpy(*text, bytes + at, static_cast<size_t>(count));
            at += count;
            if (format == kTextZeroEnded && at < size) ++at;
            if (hasVariable) SetParamLong(ParametersOf(call), 3, static_cast<int32_t>(at));
            SetCommandOK(1);
        }
    }
    if (!text) text = NewHandleChecked(0);
    StoreTextInResultCell(ParametersOf(call), text);
    if (text) DisposeHandle(text);
    StoreCommandOK();
}

// --- sizes and byte ranges ---

void BlobSize(CommandCall* call) {
    BlobParameter blob = GetBlobParameter(call, 1);
    SetNumberResult(call, static_cast<double>(HandleBytes(blob.handle)));
}

void SetBlobSize(CommandCall* call) {
    SetCommandOK(0);
    const int32_t newSize = NumberParameter(call, 2, 0);
    // A negative size is refused before the BLOB is touched.
    if (newSize < 0) {
        gLastError = paramErr;
        CommandDialogs().ErrorAlertOS(kBlobWriteAlert, paramErr);
        return;
    }
    BlobParameter blob = GetBlobParameter(call, 1);
    const bool made = !blob.handle;
    const int64_t oldSize = HandleBytes(blob.handle);
    OSErr err = noErr;
    if (made) {
        blob.handle = NewHandleNoReserve(newSize);
        if (!blob.handle) err = gLastError != noErr ? gLastError : OSErr(memFullErr);
    } else {
        err = SetHandleSizeNoReserve(blob.handle, newSize);
    }
    if (err != noErr) {
        gLastError = err;
        CommandDialogs().ErrorAlertOS(kBlobWriteAlert, err);
        return;
    }
    if (newSize > oldSize) {
        // New bytes without a fill byte are zeros.
        const int32_t fill = HasParameter(call, 3) ? NumberParameter(call, 3, 0) : 0;
        std::memset(*blob.handle + oldSize, fill & 0xFF, static_cast<size_t>(newSize - oldSize));
    }
    StoreBlobParameter(call, 1, blob, made);
    SetCommandOK(1);
}

void CopyBlobBytes(CommandCall* call) {
    SetCommandOK(0);
    gLastError = noErr;
    const int32_t from = NumberParameter(call, 3, 0);
    const int32_t to = NumberParameter(call, 4, 0);
    const int32_t count = NumberParameter(call, 5, 0);
    BlobParameter source = GetBlobParameter(call, 1);
    if (count <= 0 || from < 0 || to < 0 || int64_t(from) + count > HandleBytes(source.handle))
        return;
    if (int64_t(to) + count > kBlobSizeMax) return;
    // The bytes go through a buffer: source and destination may be one BLOB.
    std::vector<uint8_t> bytes(*source.handle + from, *source.handle + from + count);
    BlobParameter destination = GetBlobParameter(call, 2);
    const bool made = !destination.handle;
    if (made && !(destination.handle = NewHandleChecked(0))) return;
    if (GrowForBytesAt(destination.handle, HandleBytes(destination.handle), to,
                       int64_t(to) + count) != noErr) {
        if (made) DisposeHandle(destination.handle);
        return;
    }
    std::memcpy(*destination.handle + to, bytes.data(), bytes.size());
    StoreBlobParameter(call, 2, destination, made);
    SetCommandOK(1);
}

void InsertInBlob(CommandCall* call) {
    SetCommandOK(0);
    gLastError = noErr;
    const int32_t offset = NumberParameter(call, 2, 0);
    const int32_t count = NumberParameter(call, 3, 0);
    const int32_t fill = HasParameter(call, 4) ? NumberParameter(call, 4, 0) : 0;
    if (count <= 0 || offset < 0) return;
    BlobParameter blob = GetBlobParameter(call, 1);
    const bool made = !blob.handle;
    const int64_t size = HandleBytes(blob.handle);
    const int64_t newSize = std::max<int64_t>(size, offset) + count;
    if (newSize > kBlobSizeMax) return;
    if (made && !(blob.handle = NewHandleChecked(0))) return;
    if (SetHandleSizeChecked(blob.handle, static_cast<Size>(newSize)) != noErr) {
        if (made) DisposeHandle(blob.handle);
        return;
    }
    char* p = *blob.handle;
    if (offset < size) std::memmove(p + offset + count, p + offset, size_t(size - offset));
    const int64_t fillFrom = std::min<int64_t>(offset, size);
    std::memset(p + fillFrom, fill & 0xFF, size_t(int64_t(offset) + count - fillFrom));
    StoreBlobParameter(call, 1, blob, made);
    SetCommandOK(1);
}

void DeleteFromBlob(CommandCall* call) {
    SetCommandOK(0);
    gLastError = noErr;
    const int32_t offset = NumberParameter(call, 2, 0);
    int64_t count = NumberParameter(call, 3, 0);
    BlobParameter blob = GetBlobParameter(call, 1);
    const int64_t size = HandleBytes(blob.handle);
    if (!blob.handle || count <= 0 || offset < 0 || offset > size) return;
    count = std::min<int64_t>(count, size - offset);
    char* p = *blob.handle;
    std::memmove(p + offset, p + offset + count, size_t(size - offset - count));
    if (SetHandleSizeChecked(blob.handle, static_cast<Size>(size - count)) != noErr) return;
    StoreBlobParameter(call, 1, blob, false);
    SetCommandOK(1);
}

} // namespace

void WriteBytesToBlobParam(CommandCall* call, const void* bytes, int32_t count) {
    SetCommandOK(0);
    gLastError = noErr;
    BlobParameter blob = GetBlobParameter(call, 2);
    const bool made = !blob.handle;
    if (made) {
        blob.handle = NewHandleChecked(0);
        if (!blob.handle && gLastError == noErr) gLastError = memFullErr;
    }
    const int64_t size = HandleBytes(blob.handle);
    const WriteTarget target = ChooseWriteTarget(call, size, count);
    if (gLastError == noErr) SizeForWrite(blob.handle, size, target, count);
    if (gLastError == noErr) {
        SetCommandOK(1);
        if (count > 0) std::memcpy(*blob.handle + target.offset, bytes, size_t(count));
        StoreBlobParameter(call, 2, blob, made);
    } else if (made && blob.handle) {
        DisposeHandle(blob.handle);
    }
    if (gLastError != noErr) CommandDialogs().ErrorAlertOS(kBlobWriteAlert, gLastError);
    StoreCommandOK();
}

bool ReadBytesFromBlobParam(CommandCall* call, void* buffer, int32_t count) {
    SetCommandOK(0);
    // A code an earlier command left must not show as this read's failure.
    gLastError = noErr;
    BlobParameter blob = GetBlobParameter(call, 1);
    if (blob.handle) {
        int32_t offset = 0;
        const bool hasVariable = HasParameter(call, 3);
        if (hasVariable) (void)GetParamVariableLong(ParametersOf(call), 3, &offset);
        if (offset < 0 || int64_t(offset) + count > HandleBytes(blob.handle)) {
            gLastError = kBlobOffsetOutside;
        } else {
            if (count > 0) std::memcpy(buffer, *blob.handle + offset, size_t(count));
            if (hasVariable) SetParamLong(ParametersOf(call), 3, offset + count);
            SetCommandOK(1);
        }
    }
    if (gLastError != noErr) CommandDialogs().ErrorAlertOS(kBlobReadAlert, gLastError);
    StoreCommandOK();
    return true;
}

void BlobBytesCommand(CommandCall* call) {
    switch (call->commandNumber) {
    case kIntegerToBlob:
        return WriteInteger(call, 2);
    case kBlobToInteger:
        return ReadInteger(call, 2);
    case kLongintToBlob:
        return WriteInteger(call, 4);
    case kBlobToLongint:
        return ReadInteger(call, 4);
    case kRealToBlob:
        return WriteReal(call);
    case kBlobToReal:
        return ReadReal(call);
    case kTextToBlob:
        return WriteText(call);
    case kBlobToText:
        return ReadText(call);
    case kCopyBlob:
        return CopyBlobBytes(call);
    case kInsertInBlob:
        return InsertInBlob(call);
    case kDeleteFromBlob:
        return DeleteFromBlob(call);
    case kBlobSize:
        return BlobSize(call);
    case kSetBlobSize:
        return SetBlobSize(call);
    default:
        return;
    }
}
