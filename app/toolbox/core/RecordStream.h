// The stream that containers save their items to and load them from: raw bytes plus the byte
// order in which its 32-bit values are stored.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/core/ResultCode.h"

// Byte orders of a record stream.
constexpr int16_t kRecordStreamBigEndian = 1;
constexpr int16_t kRecordStreamLittleEndian = 2;

// Results of the record streams.
using RecordStreamResult = ResultCode<struct RecordStreamResultFamily>;
constexpr RecordStreamResult kRecordStreamOK{0};
// A read reached the end of the data before it was satisfied.
constexpr RecordStreamResult kErrRecordStreamEnd{200};
// No stream, no value, or a negative byte count.
constexpr RecordStreamResult kErrRecordStreamParam{-50};

class RecordStream {
public:
    RecordStream() = default;
    virtual ~RecordStream() = default;
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // Moves count bytes without any byte-order conversion; answer 0 or an error code.
    virtual RecordStreamResult ReadRaw(void* destination, int32_t count) = 0;
    virtual RecordStreamResult WriteRaw(const void* source, int32_t count) = 0;
    // Bytes a reader can still take; loaders check stored counts against it before they
    // reserve anything.
    virtual int32_t GetRemainingBytes() const = 0;

    int16_t GetByteOrder() const { return fByteOrder; }
    void SetByteOrder(int16_t order) { fByteOrder = order; }

protected:
    int16_t fByteOrder = kRecordStreamBigEndian;
};

// A record stream over bytes in memory: written from the start, read from the start.
class MemoryRecordStream : public RecordStream {
public:
    MemoryRecordStream() = default;
    MemoryRecordStream(const void* data, int32_t size);

    // A short read delivers what is left and answers kErrRecordStreamEnd.
    RecordStreamResult ReadRaw(void* destination, int32_t count) override;
    RecordStreamResult WriteRaw(const void* source, int32_t count) override;
    int32_t GetRemainingBytes() const override;

    const std::vector<uint8_t>& GetBytes() const { return fBytes; }
    int32_t GetPos() const { return fPos; }
    void Rewind() { fPos = 0; }

private:
    std::vector<uint8_t> fBytes;
    int32_t fPos = 0;
};
