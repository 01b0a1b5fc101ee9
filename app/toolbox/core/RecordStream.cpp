/*
 * Holds the bytes in a vector with one position shared by reads and writes, so a reader must
 * Rewind to get back what was just written.
 */
#include "toolbox/core/RecordStream.h"

#include <cstring>

MemoryRecordStream::MemoryRecordStream(const void* data, int32_t size) {
    if (data && size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        fBytes.assign(bytes, bytes + size);
    }
}

RecordStreamResult MemoryRecordStream::ReadRaw(void* destination, int32_t count) {
    if (count < 0 || (count > 0 && !destination)) return kErrRecordStreamParam;
    int32_t available = GetRemainingBytes();
    // With 3 bytes left and a count of 8, 3 are copied, the position moves to the end and the
    // answer is kErrRecordStreamEnd.
    int32_t taken = count < available ? count : available;
    if (taken > 0) std::memcpy(destination, fBytes.data() + fPos, static_cast<size_t>(taken));
    fPos += taken;
    return taken == count ? kRecordStreamOK : kErrRecordStreamEnd;
}

RecordStreamResult MemoryRecordStream::WriteRaw(const void* source, int32_t count) {
    if (count < 0 || (count > 0 && !source)) return kErrRecordStreamParam;
    if (count == 0) return kRecordStreamOK;
    const auto* bytes = static_cast<const uint8_t*>(source);
    // Added as size_t, since the sum could overflow int32_t; the limit below keeps fPos
    // representable.
    size_t end = static_cast<size_t>(fPos) + static_cast<size_t>(count);
    if (end > static_cast<size_t>(INT32_MAX)) return kErrRecordStreamParam;
    if (end > fBytes.size()) fBytes.resize(end);
    std::memcpy(fBytes.data() + fPos, bytes, static_cast<size_t>(count));
    fPos = static_cast<int32_t>(end);
    return kRecordStreamOK;
}

int32_t MemoryRecordStream::GetRemainingBytes() const {
    return static_cast<int32_t>(fBytes.size()) - fPos;
}
