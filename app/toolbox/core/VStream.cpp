/*
 * Reads and writes typed values, arrays, hex text and objects as bytes, in a byte order set per
 * stream. The typed calls of VStream check fError, let the progress object cancel through Refused,
 * convert the bytes and hand them to the virtual GetData and PutData. VHandleStream supplies these
 * over a handle that grows while writing, VPtrStream over a fixed block that can only be read. An
 * error stays in fError and stops later transfers; SetPos clears an end-of-file code, but not the
 * codes above it. A stream is opened before use and closed by the call that matches its opening.
 */
#include "toolbox/core/VStream.h"

#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>

#include <bit>
#include <climits>
#include <cstring>

namespace {

constexpr bool kHostLittle = std::endian::native == std::endian::little;

// An integer field of 1, 2, 4 or 8 bytes in either order.
uint64_t LoadUnsigned(const uint8_t* p, int32_t width, bool little) {
    switch (width) {
    case 1:
        return LoadU8(p);
    case 2:
        return little ? LoadU16LE(p) : LoadU16BE(p);
    case 4:
        return little ? LoadU32LE(p) : LoadU32BE(p);
    // Widths other than 1, 2 and 4 are taken as 8, so p must then have eight bytes behind it.
    default:
        return little ? LoadU64LE(p) : LoadU64BE(p);
    }
}

void StoreUnsigned(uint8_t* p, uint64_t v, int32_t width, bool little) {
    switch (width) {
    case 1:
        StoreU8(p, static_cast<uint8_t>(v));
        break;
    case 2:
        little ? Store16LE(p, static_cast<uint16_t>(v)) : Store16BE(p, static_cast<uint16_t>(v));
        break;
    case 4:
        little ? Store32LE(p, static_cast<uint32_t>(v)) : Store32BE(p, static_cast<uint32_t>(v));
        break;
    default:
        little ? Store64LE(p, v) : Store64BE(p, v);
        break;
    }
}

// Works on the bit pattern, so the result is only a carrier for the bytes and its numeric value
// means nothing.
double ByteReversed(double x) {
    return std::bit_cast<double>(ByteSwapped64(std::bit_cast<uint64_t>(x)));
}

// The stored form of one real: 10-byte big-endian, or 8 bytes in the stored order.
void EncodeReal(double value, bool extended, bool little, uint8_t* out) {
    // In the 10-byte form, little order does not turn the ten stored bytes round. It reverses the
    // eight bytes of the double before StoreX80 widens it, and DecodeReal applies the same
    // reversal after LoadX80.
    if (extended)
        StoreX80(out, little ? ByteReversed(value) : value);
    else if (little)
        StoreF64LE(out, value);
    else
        StoreF64BE(out, value);
}

double DecodeReal(const uint8_t* in, bool extended, bool little) {
    if (extended) {
        const double x = LoadX80(in);
        return little ? ByteReversed(x) : x;
    }
    return little ? LoadF64LE(in) : LoadF64BE(in);
}

// The largest multiple of width that a 32-bit count can carry.
int32_t ClampBytes(int64_t bytes, int32_t width) {
    if (bytes <= INT32_MAX) return static_cast<int32_t>(bytes);
    // For width 4 this gives 2147483647 - 3 = 2147483644, so a clamped transfer still ends on an
    // element boundary.
    return INT32_MAX - INT32_MAX % width;
}

// Up to *count bytes of a block from *pos on, short of end, copied out, the position moved on
// and *count set to what was copied; false when the end cut the copy short.
bool CopyOut(const void* data, int32_t end, int32_t* pos, void* destination, int32_t* count) {
    // A position beyond the end leaves nothing to copy rather than a negative amount. With end 10,
    // position 8 and a count of 5, two bytes are copied, the position becomes 10, the count 2 and
    // the answer false.
    int64_t left = static_cast<int64_t>(end) - *pos;
    if (left < 0) left = 0;
    int32_t n = *count;
    bool whole = left >= n;
    if (!whole) n = static_cast<int32_t>(left);
    if (n > 0)
        std::memcpy(destination, static_cast<const uint8_t*>(data) + *pos, static_cast<size_t>(n));
    *pos += n;
    *count = n;
    return whole;
}

int32_t ClampCount(int64_t bytes) {
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value read into out, when the stream is in good standing; answers the code after it.
template <typename Out, typename Read> int32_t Deliver(const int32_t& error, Out* out, Read read) {
    if (error != 0) return error;
    auto value = static_cast<Out>(read());
    if (out) *out = value;
    // The error is a reference to the stream's fError, so this returns the code that read() has
    // just set, not the one found on entry. After a failed read the value delivered is the 0 that
    // the value functions answer.
    return error;
}

// A read's outcome: what it got counts only on a clean or short read, and a clamped ask falls
// short of the end.
int32_t Settled(int32_t result, int32_t* got, int32_t ask, int64_t bytes) {
    if (result != 0 && result != kErrEndOfFile) *got = 0;
    // A count outside the range asked for is treated as nothing read, so callers can use it to
    // walk the destination.
    if (*got < 0 || *got > ask) *got = 0;
    // Asking for 600000000 four-byte elements means 2400000000 bytes, clamped to 2147483644; even
    // if all of those arrive, the request as a whole was not met.
    if (result == 0 && ask < bytes) result = kErrEndOfFile;
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// VStream

VStream* VStream::SetByteOrders(int16_t first, int16_t second) {
    // The three argument codes are translated; other values are stored as order codes unchanged.
    auto pick = [](int16_t arg, int16_t present) -> int16_t {
        if (arg == kByteOrderArgBig) return kByteOrderBigEndian;
        if (arg == kByteOrderArgLittle) return kByteOrderLittleEndian;
        if (arg == kByteOrderArgKeep) return present;
        return arg;
    };
    fFirstOrder = pick(first, fFirstOrder);
    fSecondOrder = pick(second, fSecondOrder);
    // Returning the stream lets the call be chained.
    return this;
}

bool VStream::Refused(int64_t byteCount) {
    // Without a progress object nothing is refused. The byte count is clamped first, because
    // CancelTransfer is given a 32-bit number.
    if (!fProgress || !fProgress->CancelTransfer(ClampCount(byteCount))) return false;
    fError = kErrCancelled;
    return true;
}

bool VStream::StoredLittle() const {
    // The stored order is little only when exactly one of the two orders is little-endian. Little
    // and big give little, while little and little cancel out and give big; other codes count as
    // not little.
    return (fFirstOrder == kByteOrderLittleEndian) != (fSecondOrder == kByteOrderLittleEndian);
}

// The caller's side of a real is always a double, so a code 0 there stands for big-endian;
// both codes 0 behave as 1 and 1.
void VStream::RealCodes(bool writing, int16_t* streamCode, int16_t* callerCode) const {
    // The two orders read as from and to: when reading, the stream is the first side and the
    // caller the second, and when writing they change places.
    int16_t stream = writing ? fSecondOrder : fFirstOrder;
    int16_t caller = writing ? fFirstOrder : fSecondOrder;
    if (caller == kByteOrderOldExtended) {
        caller = kByteOrderBigEndian;
        if (stream == kByteOrderOldExtended) stream = kByteOrderBigEndian;
    }
    *streamCode = stream;
    *callerCode = caller;
}

int32_t VStream::GetByte(uint8_t* out) {
    if (fError != 0) return fError;
    if (Refused(1)) return fError;
    uint8_t byte = 0;
    int32_t count = 1;
    fError = GetData(&byte, &count);
    // The caller's variable is written only after a complete read, so it keeps its old value on an
    // error. The word and long readers differ: a read that fails in them stores 0.
    if (fError == 0 && count == 1 && out) *out = byte;
    return fError;
}

int32_t VStream::GetChar(int8_t* out) {
    return GetByte(reinterpret_cast<uint8_t*>(out));
}

int32_t VStream::GetWord(int16_t* out) {
    return Deliver(fError, out, [this] { return GetWordValue(); });
}

int32_t VStream::GetUnsignedWord(uint16_t* out) {
    // The signed result keeps the bit pattern, so stored bytes FF FE in big-endian order pass
    // through as -2 and arrive as 65534.
    return Deliver(fError, out, [this] { return GetWordValue(); });
}

int32_t VStream::GetLong(int32_t* out) {
    return Deliver(fError, out, [this] { return GetLongValue(); });
}

int32_t VStream::GetUnsignedLong(uint32_t* out) {
    return Deliver(fError, out, [this] { return GetLongValue(); });
}

uint64_t VStream::ReadUnsigned(int32_t width) {
    if (fError > 0 || Refused(width)) return 0;
    // Room for the widest field LoadUnsigned reads, whatever Refused lets through.
    uint8_t bytes[8] = {};
    int32_t count = width;
    fError = GetData(bytes, &count);
    // A failed or short read answers 0, the same as a stored 0; fError is what tells them apart.
    if (fError != 0 || count != width) return 0;
    return LoadUnsigned(bytes, width, StoredLittle());
}

uint8_t VStream::GetByteValue() {
    return static_cast<uint8_t>(ReadUnsigned(1));
}

int16_t VStream::GetWordValue() {
    return static_cast<int16_t>(ReadUnsigned(2));
}

int32_t VStream::GetLongValue() {
    return static_cast<int32_t>(ReadUnsigned(4));
}

double VStream::GetRealValue() {
    if (fError > 0) return 0.0;
    int16_t stream, caller;
    RealCodes(false, &stream, &caller);
    // The 10-byte form is used only when the stream's side alone carries the old extended code.
    // With that code on both sides RealCodes has already changed them to big-endian, and the real
    // takes 8 bytes.
    bool extended = stream == kByteOrderOldExtended;
    int32_t size = extended ? kExtendedRealSize : 8;
    if (Refused(size)) return 0.0;
    uint8_t bytes[kExtendedRealSize];
    int32_t count = size;
    fError = GetData(bytes, &count);
    if (fError != 0 || count != size) return 0.0;
    return DecodeReal(bytes, extended, StoredLittle());
}

// Checks an array read and answers its size in bytes, or -1 with *count set to 0 when the read
// must not go ahead. A count of 0 is valid and gives 0 bytes, even with a null destination.
int64_t VStream::ReadSize(const void* destination, int32_t* count, int32_t width) {
    if (fError != 0 || *count < 0 || (*count > 0 && !destination)) {
        *count = 0;
        if (fError == 0) fError = kErrEndOfFile;
        return -1;
    }
    // The product is formed in 64 bits because count times width can pass the 32-bit range;
    // callers clamp it afterwards.
    int64_t bytes = static_cast<int64_t>(*count) * width;
    if (Refused(bytes)) {
        *count = 0;
        return -1;
    }
    return bytes;
}

// The caller owns the block and must give it back with DisposePtr. On failure fError is already
// set, so the caller can simply return it.
char* VStream::Scratch(int32_t size) {
    char* scratch = gMemoryMgr->NewPtr(size);
    if (!scratch) fError = kErrMemory;
    return scratch;
}

// Reads straight into the destination and then converts the elements where they lie, so no second
// block is needed. The destination must have room for *count elements of the given width.
int32_t VStream::ReadElements(void* destination, int32_t* count, int32_t width) {
    if (!count) return fError;
    int64_t bytes = ReadSize(destination, count, width);
    if (bytes < 0) return fError;
    int32_t ask = ClampBytes(bytes, width);
    int32_t got = ask;
    int32_t result = Settled(GetData(destination, &got), &got, ask, bytes);
    fError = result;
    // Only whole elements are converted and counted. If three words are asked for and five bytes
    // remain, *count becomes 2, the fifth byte stays unconverted in the destination, and the
    // answer is kErrEndOfFile.
    int32_t whole = got / width;
    bool little = StoredLittle();
    if (little != kHostLittle) {
        auto* p = static_cast<uint8_t*>(destination);
        for (int32_t i = 0; i < whole; ++i, p += width)
            StoreUnsigned(p, LoadUnsigned(p, width, little), width, kHostLittle);
    }
    *count = whole;
    return fError;
}

int32_t VStream::GetWords(int16_t* destination, int32_t* count) {
    return ReadElements(destination, count, 2);
}
int32_t VStream::GetUnsignedWords(uint16_t* destination, int32_t* count) {
    return ReadElements(destination, count, 2);
}
int32_t VStream::GetLongs(int32_t* destination, int32_t* count) {
    return ReadElements(destination, count, 4);
}
int32_t VStream::GetUnsignedLongs(uint32_t* destination, int32_t* count) {
    return ReadElements(destination, count, 4);
}

// Eight-byte reals are read into the destination and converted in place. Ten-byte reals do not fit
// there, so they are read into a scratch block and decoded from it.
int32_t VStream::GetReals(double* destination, int32_t* count) {
    if (!count) return fError;
    int16_t stream, caller;
    RealCodes(false, &stream, &caller);
    if (stream != kByteOrderOldExtended) {
        // Only a complete read is converted.
        int64_t bytes = ReadSize(destination, count, 8);
        if (bytes < 0) return fError;
        int32_t ask = ClampBytes(bytes, 8);
        int32_t got = ask;
        int32_t result = Settled(GetData(destination, &got), &got, ask, bytes);
        fError = result;
        *count = got / 8;
        if (result == 0) {
            bool little = StoredLittle();
            auto* p = reinterpret_cast<uint8_t*>(destination);
            for (int32_t i = 0; i < *count; ++i, p += 8) {
                StoreF64Native(p, DecodeReal(p, false, little));
            }
        }
        return fError;
    }
    // 10-byte reals go through a scratch block no larger than what the stream still holds.
    int64_t bytes = ReadSize(destination, count, kExtendedRealSize);
    if (bytes < 0) return fError;
    int64_t left = 0;
    int32_t pos = GetPos();
    // GetPos answers -1 when the stream has no usable position, and left then stays 0.
    if (pos >= 0 && GetSize() > pos) left = static_cast<int64_t>(GetSize()) - pos;
    // Capping the request at what is left keeps a large count from allocating a block to match. A
    // count of 1000 asks for 10000 bytes, but with 35 left only 35 are allocated and read, and
    // Settled reports the end of file. The cast holds because left comes from 32-bit sizes.
    int32_t ask = static_cast<int32_t>(bytes < left ? bytes : left);
    char* scratch = ask > 0 ? Scratch(ask) : nullptr;
    if (ask > 0 && !scratch) {
        *count = 0;
        return fError;
    }
    int32_t got = ask;
    // With nothing left to read GetData is skipped, and Settled turns the 0 into kErrEndOfFile if
    // the caller had asked for any elements.
    int32_t result = Settled(ask > 0 ? GetData(scratch, &got) : 0, &got, ask, bytes);
    fError = result;
    *count = got / kExtendedRealSize;
    if (result == 0) {
        bool little = StoredLittle();
        for (int32_t i = 0; i < *count; ++i)
            destination[i] = DecodeReal(reinterpret_cast<uint8_t*>(scratch) + i * kExtendedRealSize,
                                        true, little);
    }
    if (scratch) gMemoryMgr->DisposePtr(scratch);
    return fError;
}

int32_t VStream::ReadData(void* destination, int32_t* count) {
    if (!count) return fError;
    if (fError != 0 || Refused(*count)) {
        *count = 0;
        return fError;
    }
    // The count goes to GetData as it is and comes back as the number of bytes that GetData
    // reports; no byte order is applied.
    fError = GetData(destination, count);
    return fError;
}

int32_t VStream::ReadBytes(void* destination, int32_t* count) {
    if (!count) return fError;
    if (fError != 0) {
        *count = 0;
        return fError;
    }
    // A refusal leaves *count as it was, whereas ReadData sets it to 0, so the returned code has
    // to be checked before the count is used.
    if (Refused(*count)) return fError;
    fError = GetData(destination, count);
    return fError;
}

int32_t VStream::GetObject(VObject* object) {
    if (fError > 0) return fError;
    // The object reads itself through this stream, so its failures show up in fError, which is
    // returned afterwards.
    if (object) object->LoadFromStream(this, 0);
    return fError;
}

int32_t VStream::WriteUnsigned(uint64_t value, int32_t width) {
    if (fError != 0 || Refused(width)) return fError;
    uint8_t bytes[8];
    // The value is laid out in the stored order first, so PutData only ever sees finished bytes.
    // PutWord(-2) arrives as 0xFFFE and gives FF FE in big-endian order.
    StoreUnsigned(bytes, value, width, StoredLittle());
    fError = PutData(bytes, width);
    return fError;
}

int32_t VStream::PutByte(uint8_t value) {
    return WriteUnsigned(value, 1);
}

int32_t VStream::PutWord(int16_t value) {
    return WriteUnsigned(static_cast<uint16_t>(value), 2);
}

int32_t VStream::PutLong(int32_t value) {
    return WriteUnsigned(static_cast<uint32_t>(value), 4);
}

int32_t VStream::PutReal(double value) {
    if (fError == 0) PutRealValue(value);
    return fError;
}

int32_t VStream::PutRealValue(double value) {
    if (fError > 0) return fError;
    int16_t stream, caller;
    // The flag makes the second order the stream's side, the reverse of GetRealValue.
    RealCodes(true, &stream, &caller);
    bool extended = stream == kByteOrderOldExtended;
    int32_t size = extended ? kExtendedRealSize : 8;
    if (Refused(size)) return fError;
    uint8_t bytes[kExtendedRealSize];
    EncodeReal(value, extended, StoredLittle(), bytes);
    fError = PutData(bytes, size);
    return fError;
}

// Answers the size in bytes, or -1 when there is nothing to write or the write may not go ahead.
// An empty count or a null source sets no error, so callers that then return fError report
// success.
int64_t VStream::WriteSize(const void* source, int32_t count, int32_t width) {
    if (fError != 0 || count <= 0 || !source) return -1;
    int64_t bytes = static_cast<int64_t>(count) * width;
    if (Refused(bytes)) return -1;
    // One PutData call takes a 32-bit count, so 300000000 eight-byte reals, 2400000000 bytes, are
    // turned down here before anything is written.
    if (bytes > INT32_MAX) {
        fError = kErrDiskFull;
        return -1;
    }
    return bytes;
}

int32_t VStream::WriteElements(const void* source, int32_t count, int32_t width) {
    int64_t bytes = WriteSize(source, count, width);
    if (bytes < 0) return fError;
    int32_t size = static_cast<int32_t>(bytes);
    bool little = StoredLittle();
    // When the stored order is the host's own, the source can go out as it is, without a copy.
    if (little == kHostLittle) {
        fError = PutData(source, size);
        return fError;
    }
    // The source is const and belongs to the caller, so the swapped bytes are built in a scratch
    // block, which is released whether or not PutData succeeds.
    char* scratch = Scratch(size);
    if (!scratch) return fError;
    auto* in = static_cast<const uint8_t*>(source);
    auto* out = reinterpret_cast<uint8_t*>(scratch);
    for (int32_t i = 0; i < count; ++i, in += width, out += width)
        StoreUnsigned(out, LoadUnsigned(in, width, kHostLittle), width, little);
    fError = PutData(scratch, size);
    gMemoryMgr->DisposePtr(scratch);
    return fError;
}

int32_t VStream::PutWords(const int16_t* source, int32_t count) {
    return WriteElements(source, count, 2);
}
int32_t VStream::PutLongs(const int32_t* source, int32_t count) {
    return WriteElements(source, count, 4);
}

int32_t VStream::PutReals(const double* source, int32_t count) {
    int16_t stream, caller;
    RealCodes(true, &stream, &caller);
    // An 8-byte real needs only its bytes put in order, so it can travel as an 8-byte integer.
    if (stream != kByteOrderOldExtended) return WriteElements(source, count, 8);
    int64_t bytes = WriteSize(source, count, kExtendedRealSize);
    if (bytes < 0) return fError;
    char* scratch = Scratch(static_cast<int32_t>(bytes));
    if (!scratch) return fError;
    bool little = StoredLittle();
    for (int32_t i = 0; i < count; ++i)
        EncodeReal(source[i], true, little,
                   reinterpret_cast<uint8_t*>(scratch) + i * kExtendedRealSize);
    fError = PutData(scratch, static_cast<int32_t>(bytes));
    gMemoryMgr->DisposePtr(scratch);
    return fError;
}

int32_t VStream::WriteData(const void* source, int32_t count) {
    if (fError != 0 || Refused(count)) return fError;
    fError = PutData(source, count);
    return fError;
}

int32_t VStream::PutHex(const void* bytes, int32_t count) {
    // Progress is asked once for the whole text, two characters for each byte, and not again
    // inside the loop.
    if (count > 0 && Refused(static_cast<int64_t>(count) * 2)) return fError;
    if (fError != 0 || count <= 0 || !bytes) return fError;
    auto* in = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count && fError == 0; ++i) {
        // The high half comes first: 0x3A is written as 3 and then A. An error stops the loop, and
        // the digits written before it stay in the stream.
        char digits[2] = {kHexDigits[in[i] >> 4], kHexDigits[in[i] & 0x0F]};
        fError = PutData(digits, 2);
    }
    return fError;
}

int32_t VStream::PutObject(VObject* object, bool tagged) {
    if (fError == 0 && object) object->SaveToStream(this, tagged ? kStreamTagValue : 0);
    return fError;
}

int32_t VStream::MovePos(int32_t from, int32_t delta) {
    if (fError > kErrEndOfFile) return fError;
    // The sum is made in 64 bits so that it cannot wrap. From 5 with a delta of -8 the target is
    // -3, which is refused with kErrEndOfFile and leaves the position alone.
    int64_t target = static_cast<int64_t>(from) + delta;
    if (target < 0 || target > INT32_MAX) {
        fError = kErrEndOfFile;
        return fError;
    }
    return SetPos(static_cast<int32_t>(target));
}

int32_t VStream::FindByte(int8_t value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    return FindBytes(&byte, 1);
}

int32_t VStream::FindWord(int16_t value) {
    uint8_t bytes[2];
    // The pattern is big-endian whatever orders the stream has: 0x1234 is looked for as the bytes
    // 12 34. FindLong does the same.
    StoreUnsigned(bytes, static_cast<uint16_t>(value), 2, false);
    return FindBytes(bytes, 2);
}

int32_t VStream::FindLong(int32_t value) {
    uint8_t bytes[8];
    StoreUnsigned(bytes, static_cast<uint32_t>(value), 4, false);
    return FindBytes(bytes, 4);
}

// Answers the match's offset from the start of the data plus one, so that 0 can mean not found: a
// match at offset 0 gives 1. The search begins at from, but the answer is not relative to it.
int32_t VStream::FindPattern(const uint8_t* data, int32_t from, int32_t limit,
                             const uint8_t* pattern, int32_t width) {
    if (!data || from < 0) return 0;
    // A match must lie wholly below limit. The 64-bit index keeps i + width from overflowing near
    // the top of the range.
    for (int64_t i = from; i + width <= limit; ++i)
        if (std::memcmp(data + i, pattern, static_cast<size_t>(width)) == 0)
            return static_cast<int32_t>(i + 1);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// VHandleStream

VHandleStream::VHandleStream(Handle* variable) {
    // A handle found in the variable is used and stays the caller's. If the variable is empty, a
    // new handle is put into it and is the caller's too. Only with no variable at all does the
    // stream own the block and dispose of it in the destructor.
    if (variable && *variable) {
        fBlock = *variable;
    } else {
        fBlock = gMemoryMgr->NewEmptyHandle();
        if (variable)
            *variable = fBlock;
        else
            fOwnsBlock = fBlock != nullptr;
    }
    fEnd = fCapacity = fBlock ? gMemoryMgr->GetHandleSize(fBlock) : 0;
}

VHandleStream::~VHandleStream() {
    Unlock();
    if (fOwnsBlock) gMemoryMgr->DisposeHandle(fBlock);
}

bool VHandleStream::Lock() {
    // A lock that was there before belongs to someone else. fHoldsLock records whether this call
    // took it, and Unlock releases only a lock that the stream took itself.
    bool wasLocked = gMemoryMgr->IsHandleLocked(fBlock);
    char* data = gMemoryMgr->LockHandle(fBlock);
    int32_t size = gMemoryMgr->GetHandleSize(fBlock);
    // A null address counts as failure only if the block has a size; an empty block may have no
    // address.
    if (!data && size > 0) return false;
    fHoldsLock = !wasLocked;
    fData = data;
    fCapacity = size;
    return true;
}

void VHandleStream::Unlock() {
    if (fHoldsLock && fBlock) gMemoryMgr->UnlockHandle(fBlock);
    fHoldsLock = false;
    // Once unlocked the block may move, so the old address is dropped, and Lock has to run again
    // before fData is used.
    fData = nullptr;
}

void VHandleStream::ClearFields() {
    Unlock();
    fOpen = fWriting = fNoStorage = false;
    fPos = fEnd = fCapacity = 0;
}

int32_t VHandleStream::OpenReading() {
    // A second opening is turned down without touching fError, so the stream that is already open
    // carries on undisturbed.
    if (fOpen) return kErrBusy;
    if (!fBlock) return kErrNotFound;
    if (!Lock()) {
        fError = kErrCannotLock;
        return fError;
    }
    fError = 0;
    fOpen = true;
    fWriting = false;
    fPos = 0;
    fEnd = fCapacity;
    return 0;
}

int32_t VHandleStream::OpenWriting() {
    if (fOpen) return kErrBusy;
    if (!fBlock) return kErrNotFound;
    // Writing may have to resize the block, so one that is already locked is refused.
    if (gMemoryMgr->IsHandleLocked(fBlock)) return kErrLockedOrDenied;
    fCapacity = gMemoryMgr->GetHandleSize(fBlock);
    // An empty block is not locked yet; fNoStorage makes the first PutData give it storage.
    fNoStorage = fCapacity == 0;
    if (!fNoStorage && !Lock()) {
        fError = kErrMemory;
        return fError;
    }
    fPos = 0;
    // The existing contents count as part of the stream: writing 10 bytes at the start of a
    // 100-byte block leaves fEnd at 100.
    fEnd = fCapacity;
    fOpen = true;
    fWriting = true;
    fError = 0;
    return 0;
}

int32_t VHandleStream::CloseReading() {
    if (!fOpen) return fError;
    if (fWriting) return kErrOpenForWriting;
    // The code the stream had reached is saved and returned, while fError itself becomes
    // kErrNotOpen, so that typed calls on the closed stream fail.
    int32_t before = fError;
    ClearFields();
    fError = kErrNotOpen;
    return before;
}

int32_t VHandleStream::CloseWriting(bool cut) {
    if (!fOpen) return fError;
    if (!fWriting) return kErrNotOpenForWriting;
    int32_t before = fError;
    int32_t end = fEnd;
    // The lock always goes back, so that the owner can still resize the block after a
    // failed stream; only a stream in good standing cuts it.
    Unlock();
    // PutData leaves spare room behind the last byte, and the cut takes it off again. A stream
    // that merely ran into the end of file still counts as good.
    if (before <= kErrEndOfFile && cut) gMemoryMgr->SetHandleSize(fBlock, end);
    ClearFields();
    fError = kErrNotOpen;
    return before;
}

int32_t VHandleStream::PutData(const void* source, int32_t count) {
    if (fError != 0) return fError;
    if (!fOpen || !fWriting) return kErrNotOpenForWriting;
    if (count <= 0 || !source) return fError;
    int64_t needed = static_cast<int64_t>(fPos) + count;
    if (fNoStorage || fCapacity < needed) {
        // The extra kHandleStreamGrowth bytes let the writes that follow fit without a resize each
        // time. At position 100 with 20 bytes to write, needed is 120 and the block grows to 120
        // plus that margin.
        int64_t grown = needed + kHandleStreamGrowth;
        // The lock is released before the resize; the Lock below then refreshes both fData and
        // fCapacity, as the block may have moved.
        Unlock();
        fNoStorage = false;
        if (grown > INT32_MAX || !gMemoryMgr->SetHandleSize(fBlock, static_cast<int32_t>(grown))) {
            fError = kErrDiskFull;
            return fError;
        }
        if (!Lock() || fCapacity < needed) {
            fError = kErrDiskFull;
            return fError;
        }
    }
    std::memcpy(fData + fPos, source, static_cast<size_t>(count));
    fPos += count;
    // Writing inside the existing data leaves the end where it was; only writing past it moves it.
    if (fPos > fEnd) fEnd = fPos;
    return 0;
}

int32_t VHandleStream::GetData(void* destination, int32_t* count) {
    if (!count) return fError;
    if (fError != 0) return fError;
    if (fWriting) return kErrOpenForWriting;
    if (*count < 0 || (*count > 0 && !destination)) {
        *count = 0;
        fError = kErrEndOfFile;
        return fError;
    }
    // A short read still delivers what there was: *count holds the bytes copied, and the position
    // has moved past them.
    if (!CopyOut(fData, fEnd, &fPos, destination, count)) fError = kErrEndOfFile;
    return fError;
}

int32_t VHandleStream::GetSize() {
    return fEnd;
}

int32_t VHandleStream::GetPos() {
    // After reaching the end of file the position is still valid; a closed stream or a higher
    // error code gives -1.
    return fOpen && fError <= kErrEndOfFile ? fPos : -1;
}

int32_t VHandleStream::SetSize(int32_t size) {
    if (fError != 0) return fError;
    if (!fOpen || !fWriting) return kErrNotOpenForWriting;
    Unlock();
    if (size < 0 || !gMemoryMgr->SetHandleSize(fBlock, size)) fError = kErrDiskFull;
    // The size is read back even after a failed resize, so fCapacity matches the block as it is.
    // The logical end, fEnd, is not changed here.
    fCapacity = gMemoryMgr->GetHandleSize(fBlock);
    fNoStorage = fCapacity == 0;
    if (!fNoStorage && !Lock()) fError = kErrDiskFull;
    return fError;
}

int32_t VHandleStream::SetPos(int32_t position) {
    if (fError > kErrEndOfFile) return fError;
    if (position < 0) {
        fError = kErrEndOfFile;
        return fError;
    }
    // Moving clears an end-of-file code, so reading can go on after a short read. A position past
    // the end is accepted, and the next read of one or more bytes then reports it.
    fError = 0;
    fPos = position;
    return 0;
}

int32_t VHandleStream::SetPosBy(int32_t delta) {
    return MovePos(fPos, delta);
}

int32_t VHandleStream::FindBytes(const uint8_t* pattern, int32_t width) {
    if (fError != 0 || !fOpen || fNoStorage) return 0;
    // A block cut below the end by SetSize holds only its capacity.
    int32_t limit = fEnd < fCapacity ? fEnd : fCapacity;
    // The position is only the starting point of the search and does not move.
    return FindPattern(reinterpret_cast<const uint8_t*>(fData), fPos, limit, pattern, width);
}

// ---------------------------------------------------------------------------------------------
// VPtrStream

VPtrStream::VPtrStream(const void* block, int32_t size)
    : fData(static_cast<const uint8_t*>(block)), fSize(block && size > 0 ? size : 0) {}

int32_t VPtrStream::OpenReading() {
    if (fOpen) return kErrBusy;
    fOpen = true;
    fPos = 0;
    fError = 0;
    return 0;
}

// The block is held as const data, so the writing calls of this class answer
// kErrStreamNotSupported and leave fError as it was.
int32_t VPtrStream::OpenWriting() {
    return kErrStreamNotSupported;
}

int32_t VPtrStream::CloseReading() {
    // Having met the end of file does not count as a failure here: closing a stream that has a
    // block then answers 0, where VHandleStream would hand back the code.
    if (!fOpen || !fData || fError > kErrEndOfFile) return fError;
    fOpen = false;
    fError = kErrNotOpen;
    return 0;
}

int32_t VPtrStream::CloseWriting(bool) {
    return kErrStreamNotSupported;
}

int32_t VPtrStream::PutData(const void*, int32_t) {
    return kErrStreamNotSupported;
}

int32_t VPtrStream::GetData(void* destination, int32_t* count) {
    if (!count) return fError;
    if (fError > 0) {
        *count = 0;
        return fError;
    }
    if (*count < 0 || (*count > 0 && !destination)) {
        *count = 0;
        fError = kErrEndOfFile;
        return fError;
    }
    // CopyOut has already set *count and moved the position, also when it answers false, so a
    // short read keeps its bytes.
    if (CopyOut(fData, fSize, &fPos, destination, count)) return 0;
    fError = kErrEndOfFile;
    return fError;
}

int32_t VPtrStream::GetSize() {
    return fSize;
}

int32_t VPtrStream::GetPos() {
    return fOpen && fError <= kErrEndOfFile ? fPos : -1;
}

int32_t VPtrStream::SetSize(int32_t) {
    return kErrStreamNotSupported;
}

int32_t VPtrStream::SetPos(int32_t position) {
    if (fError > kErrEndOfFile) return fError;
    if (position < 0) {
        fError = kErrEndOfFile;
        return fError;
    }
    fError = 0;
    fPos = position;
    // Unlike VHandleStream, a position past the end is reported at once, though it is still
    // stored. A position equal to fSize is accepted.
    if (fPos > fSize) fError = kErrEndOfFile;
    return fError;
}

int32_t VPtrStream::SetPosBy(int32_t delta) {
    return MovePos(fPos, delta);
}

int32_t VPtrStream::FindBytes(const uint8_t* pattern, int32_t width) {
    if (fError != 0 || !fOpen) return 0;
    // A stream without a block finds nothing, since FindPattern answers 0 for null data.
    return FindPattern(fData, fPos, fSize, pattern, width);
}
