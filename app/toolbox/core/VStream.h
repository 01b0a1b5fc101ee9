// Byte streams: typed reading and writing with a recorded byte order for both sides of the
// transfer and a sticky result code, over a relocatable block or a caller's fixed block.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/FileErrors.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VObject.h"

// Result codes that streams and files share (kErrMemory, 100, is the memory manager's).
using StreamResult = ResultCode<struct StreamResultFamily>;
constexpr StreamResult kErrCannotLock{103};
constexpr StreamResult kErrEndOfFile{200};
constexpr StreamResult kErrNotOpen{201};
constexpr StreamResult kErrBusy{202};
constexpr StreamResult kErrDiskFull{203};
constexpr StreamResult kErrLockedOrDenied{204};
constexpr StreamResult kErrStreamNotSupported{205};
constexpr StreamResult kErrOpenForWriting{206};
constexpr StreamResult kErrNotOpenForWriting{207};
constexpr StreamResult kErrNotFound{208};
constexpr StreamResult kErrCancelled{218};
constexpr StreamResult kErrSystem{-1};

// Byte-order codes. The older form is big-endian with 10-byte reals.
constexpr int16_t kByteOrderOldExtended = 0;
constexpr int16_t kByteOrderBigEndian = 1;
constexpr int16_t kByteOrderLittleEndian = 2;
// Arguments of SetByteOrders that stand for a code rather than being one.
constexpr int16_t kByteOrderArgBig = -1;
constexpr int16_t kByteOrderArgLittle = -2;
constexpr int16_t kByteOrderArgKeep = -3;

// A 10-byte real takes kExtendedRealSize bytes on a stream.
// Bytes a handle stream grows beyond what a write needs.
constexpr int32_t kHandleStreamGrowth = 1024;

// Asked before each typed transfer; answering true cancels it.
class VStreamProgress {
public:
    virtual ~VStreamProgress() = default;
    virtual bool CancelTransfer(int32_t byteCount) = 0;
};

class VStream : public VObject {
public:
    VStream() = default;
    ~VStream() override = default;
    VStream(const VStream&) = delete;
    VStream& operator=(const VStream&) = delete;

    virtual int32_t OpenReading() = 0;
    virtual int32_t OpenWriting() = 0;
    virtual int32_t CloseReading() = 0;
    virtual int32_t CloseWriting(bool cut) = 0;
    // Raw bytes: no byte-order conversion, no progress check.
    virtual int32_t PutData(const void* source, int32_t count) = 0;
    virtual int32_t GetData(void* destination, int32_t* count) = 0;
    virtual int32_t GetSize() = 0;
    virtual int32_t GetPos() = 0;
    virtual int32_t SetSize(int32_t size) = 0;
    virtual int32_t SetPos(int32_t position) = 0;
    virtual int32_t SetPosBy(int32_t delta) = 0;
    // 1-based position from the start of the data, 0 when absent from the position on. Words
    // and longs are looked for as their big-endian bytes.
    virtual int32_t FindByte(int8_t value);
    virtual int32_t FindWord(int16_t value);
    virtual int32_t FindLong(int32_t value);

    // -1 stands for big-endian, -2 for little-endian, -3 keeps the present code.
    VStream* SetByteOrders(int16_t first, int16_t second);
    int16_t GetFirstByteOrder() const { return fFirstOrder; }
    int16_t GetSecondByteOrder() const { return fSecondOrder; }
    int32_t GetError() const { return fError; }
    void SetProgress(VStreamProgress* progress) { fProgress = progress; }
    VFileErrorStack& GetFileErrors() { return fFileErrors; }

    // The out argument keeps its value when nothing arrives.
    int32_t GetByte(uint8_t* out);
    int32_t GetChar(int8_t* out);
    // The out argument gets the value form's answer whenever the code was 0 before the call.
    int32_t GetWord(int16_t* out);
    int32_t GetUnsignedWord(uint16_t* out);
    int32_t GetLong(int32_t* out);
    int32_t GetUnsignedLong(uint32_t* out);

    // 0 when the read fails; the code stays in the stream.
    uint8_t GetByteValue();
    int16_t GetWordValue();
    int32_t GetLongValue();
    double GetRealValue();

    // Counts are in elements and come back as the whole elements delivered.
    int32_t GetWords(int16_t* destination, int32_t* count);
    int32_t GetUnsignedWords(uint16_t* destination, int32_t* count);
    int32_t GetLongs(int32_t* destination, int32_t* count);
    int32_t GetUnsignedLongs(uint32_t* destination, int32_t* count);
    int32_t GetReals(double* destination, int32_t* count);

    // Counts are in bytes. ReadData zeroes the count whenever nothing moves; ReadBytes only
    // when the code was already set.
    int32_t ReadData(void* destination, int32_t* count);
    int32_t ReadBytes(void* destination, int32_t* count);

    int32_t GetObject(VObject* object);

    int32_t PutByte(uint8_t value);
    int32_t PutWord(int16_t value);
    int32_t PutLong(int32_t value);
    int32_t PutReal(double value);
    int32_t PutRealValue(double value);
    // The caller's array is never changed.
    int32_t PutWords(const int16_t* source, int32_t count);
    int32_t PutLongs(const int32_t* source, int32_t count);
    int32_t PutReals(const double* source, int32_t count);
    int32_t WriteData(const void* source, int32_t count);
    // Two upper-case hexadecimal digits per byte, the high one first.
    int32_t PutHex(const void* bytes, int32_t count);
    int32_t PutObject(VObject* object, bool tagged);

protected:
    // The 1-based position of the bytes from the position on, 0 when absent or on an error.
    virtual int32_t FindBytes(const uint8_t* pattern, int32_t width) = 0;
    // Shared search of the finds over a block's bytes [from, limit).
    static int32_t FindPattern(const uint8_t* data, int32_t from, int32_t limit,
                               const uint8_t* pattern, int32_t width);
    // Shared relative move of the SetPosBy overrides: delta bytes on from the position from.
    int32_t MovePos(int32_t from, int32_t delta);

    int16_t fFirstOrder = kByteOrderBigEndian;
    int16_t fSecondOrder = kByteOrderBigEndian;
    int32_t fError = kErrNotOpen;
    VFileErrorStack fFileErrors;
    VStreamProgress* fProgress = nullptr;

private:
    // True (and the code set to 218) when the progress object refuses the byte count.
    bool Refused(int64_t byteCount);
    // Integers and 8-byte reals are stored little-endian exactly when one code is 2.
    bool StoredLittle() const;
    int32_t ReadElements(void* destination, int32_t* count, int32_t width);
    int32_t WriteElements(const void* source, int32_t count, int32_t width);
    void RealCodes(bool writing, int16_t* streamCode, int16_t* callerCode) const;
    // One integer of width bytes in the stored order; 0 on any failure.
    uint64_t ReadUnsigned(int32_t width);
    int32_t WriteUnsigned(uint64_t value, int32_t width);
    // The bytes of a transfer of count elements of width bytes, or -1 (the code set, a read's
    // count cleared) when it cannot start.
    int64_t ReadSize(const void* destination, int32_t* count, int32_t width);
    int64_t WriteSize(const void* source, int32_t count, int32_t width);
    // A block of gMemoryMgr, or null with the code set.
    char* Scratch(int32_t size);
};

// Over a relocatable block of gMemoryMgr, which grows while writing.
class VHandleStream : public VStream {
public:
    // A variable holding null receives a new empty handle, which then belongs to the caller;
    // with no variable at all the stream makes its own block and frees it.
    explicit VHandleStream(Handle* variable = nullptr);
    ~VHandleStream() override;

    int32_t OpenReading() override;
    int32_t OpenWriting() override;
    int32_t CloseReading() override;
    int32_t CloseWriting(bool cut) override;
    int32_t PutData(const void* source, int32_t count) override;
    int32_t GetData(void* destination, int32_t* count) override;
    int32_t GetSize() override;
    int32_t GetPos() override;
    int32_t SetSize(int32_t size) override;
    int32_t SetPos(int32_t position) override;
    int32_t SetPosBy(int32_t delta) override;

    Handle GetHandle() const { return fBlock; }

private:
    // Locks the block and takes its data and size; false when a non-empty block won't lock.
    bool Lock();
    // Gives back a lock this stream took; a lock the owner held stays.
    void Unlock();
    void ClearFields();
    int32_t FindBytes(const uint8_t* pattern, int32_t width) override;

    bool fOpen = false;
    bool fWriting = false;
    bool fOwnsBlock = false;
    bool fHoldsLock = false;
    // Open for writing on an empty block: there is no storage yet.
    bool fNoStorage = false;
    Handle fBlock = nullptr;
    char* fData = nullptr;
    int32_t fPos = 0;
    int32_t fEnd = 0;
    int32_t fCapacity = 0;
};

// Over a caller's fixed block, read only.
class VPtrStream : public VStream {
public:
    VPtrStream(const void* block, int32_t size);

    int32_t OpenReading() override;
    int32_t OpenWriting() override;
    int32_t CloseReading() override;
    int32_t CloseWriting(bool cut) override;
    int32_t PutData(const void* source, int32_t count) override;
    int32_t GetData(void* destination, int32_t* count) override;
    int32_t GetSize() override;
    int32_t GetPos() override;
    int32_t SetSize(int32_t size) override;
    int32_t SetPos(int32_t position) override;
    int32_t SetPosBy(int32_t delta) override;

private:
    int32_t FindBytes(const uint8_t* pattern, int32_t width) override;

    bool fOpen = false;
    const uint8_t* fData;
    int32_t fPos = 0;
    int32_t fSize;
};
