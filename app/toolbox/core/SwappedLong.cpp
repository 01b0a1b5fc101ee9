#include "toolbox/core/SwappedLong.h"

#include "toolbox/core/RecordStream.h"
#include "toolbox/core/StoredFields.h"

uint32_t SwapLong(uint32_t value) {
    return ByteSwapped32(value);
}

// Byte order 1 keeps the value's natural big-endian form; every other order reverses it, so
// the value goes out little-endian.
RecordStreamResult WriteSwappedLong(RecordStream* stream, const int32_t* value) {
    if (!stream || !value) return kErrRecordStreamParam;
    const auto v = static_cast<uint32_t>(*value);
    uint8_t bytes[4];
    if (stream->GetByteOrder() == kRecordStreamBigEndian)
        Store32BE(bytes, v);
    else
        Store32LE(bytes, v);
    return stream->WriteRaw(bytes, 4);
}

RecordStreamResult ReadSwappedLong(RecordStream* stream, int32_t* value) {
    if (!stream || !value) return kErrRecordStreamParam;
    uint8_t bytes[4] = {};
    const RecordStreamResult result = stream->ReadRaw(bytes, 4);
    if (result != kRecordStreamOK) return result; // a short read leaves the value as it was
    *value = stream->GetByteOrder() == kRecordStreamBigEndian ? LoadS32BE(bytes) : LoadS32LE(bytes);
    return result;
}
