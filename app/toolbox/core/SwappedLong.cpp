#include "toolbox/core/SwappedLong.h"

#include "toolbox/core/RecordStream.h"

uint32_t SwapLong(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

// Byte order 1 keeps the value's natural big-endian form; every other order reverses it.
int32_t WriteSwappedLong(RecordStream* stream, const int32_t* value) {
    if (!stream || !value) return kErrRecordStreamParam;
    uint32_t v = static_cast<uint32_t>(*value);
    if (stream->GetByteOrder() != kRecordStreamBigEndian) v = SwapLong(v);
    uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return stream->WriteRaw(bytes, 4);
}

int32_t ReadSwappedLong(RecordStream* stream, int32_t* value) {
    if (!stream || !value) return kErrRecordStreamParam;
    uint8_t bytes[4] = {};
    int32_t result = stream->ReadRaw(bytes, 4);
    if (result != kRecordStreamOK) return result; // a short read leaves the value as it was
    uint32_t v = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                 (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    if (stream->GetByteOrder() != kRecordStreamBigEndian) v = SwapLong(v);
    *value = static_cast<int32_t>(v);
    return result;
}
