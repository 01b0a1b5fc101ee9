// The typed value stream: a growable memory handle written or read in sequence, with an
// optional byte swap and a latched error. Once an operation fails, every later append or read
// answers that first error and does nothing, so callers test once, after a series of
// operations.
//
// Writers build resources and blocks with it; the BLOB commands and the hierarchical lists store
// typed value records in it; the password tables are read through it.
//
// Typed value record (stored in BLOBs and lists). Integers are in the writer's byte order: the
// host's order, or the other order when the stream's swap flag is set. A reader takes the order
// its container tells (ValueStreamSetSwap). Reals are never swapped.
//
//   offset 0  1 byte   type tag: the value cell's kind
//   offset 1  ...      payload by kind:
//     1 real            10 bytes: 80-bit extended real, big-endian (sign and exponent word,
//                       64-bit significand with its integer bit)
//     2 text            16-bit length L, then L bytes
//     4 date            three 16-bit fields: day, month, year
//     6 boolean         1 byte
//     9 long, 11 time   32-bit
//     10 picture        32-bit size N, then N bytes; swapped streams also swap the picture's
//                       first five 16-bit words (size word and frame) when N >= 10
//     30 BLOB           32-bit size N, then N bytes
//     14 real array     array header, then count + 1 reals of 10 bytes
//     15 integer array  array header, then count + 1 16-bit integers
//     16 long array     array header, then count + 1 32-bit integers
//     17 date array     array header, then count + 1 dates of three 16-bit fields
//     18 text array     array header, then count + 1 elements: 16-bit length L and L bytes
//     19 picture array  array header, then count + 1 elements: 32-bit size N and N bytes (0 for
//                       an empty element); swapped streams swap the header of an element of
//                       more than 10 bytes as for kind 10
//     21 string array   array header, 16-bit element width W, then W x (count + 1) bytes
//     22 boolean array  array header, then the bit set: (count + 8) / 8 bytes, rounded down
//     24 inline string  the cell's 16-bit capacity word, a length byte L and L characters (long
//                       cells only)
//     13 array of cells not storable: the writer writes the tag and answers -108; the reader
//                       reads the tag alone
//     any other kind    the tag alone
//   Array header: 32-bit count (the highest element index; elements 0 to count are stored) and
//   the 32-bit current element (the cell's 16-bit index, sign-extended).
//
// Rules the reader keeps, because the bytes come from files and BLOBs:
//   R1 a count or size is checked against the bytes left before anything is allocated for it,
//      in 64-bit arithmetic, so that count x element size cannot wrap;
//   R2 negative counts, sizes and lengths are refused (-1);
//   R3 an inline string is read only into a 260-byte cell, with a capacity of at most 255 and a
//      length within its capacity;
//   R4 a failed read leaves the cell undefined (kind 5) and frees every handle it had made.
// A refused record latches -1 like a read past the end; a failed allocation latches -108.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

// The size of a new writer's handle, and the unit of its growth.
constexpr int32_t kValueStreamBlock = 4096;
// Bytes of a stored real.
constexpr int32_t kValueStreamRealSize = 10;
// The result of a read past the end, and of a refused record.
constexpr OSErr kValueStreamErrEnd = -1;

// One layout for writers and readers. A writer owns its handle until ValueStreamFinish hands it
// to the caller or ValueStreamDispose frees it. A reader only reads its handle: it is disposed
// with the stream only when the caller calls ValueStreamDispose.
struct ValueStream {
    Handle handle = nullptr;
    // Bytes allocated.
    int32_t capacity = 0;
    // A writer: bytes written. A reader: bytes that may be read.
    int32_t end = 0;
    // The reader's next byte.
    int32_t position = 0;
    // Set: integers are converted between the host's order and the other one.
    uint8_t swap = 0;
    // Set: growth may spend the application's emergency memory reserve.
    uint8_t memoryMode = 0;
    // The first error, 0 while none.
    int16_t error = 0;
};

// --- opening and closing ---

// A writer over a new handle of kValueStreamBlock bytes; the error becomes the allocation's
// result. -1 when no handle could be made, else 0.
[[nodiscard]] OSErr ValueStreamInit(ValueStream* stream, bool swap, bool memoryMode);
// A writer that continues the handle at offset (memory mode set). An offset that is negative or
// past the handle's end is refused: -1, latched in the stream.
[[nodiscard]] OSErr ValueStreamOpenAppend(ValueStream* stream, bool swap, Handle handle,
                                          int32_t offset);
// A reader over the whole handle (nothing to read without one).
void ValueStreamOpenReader(ValueStream* stream, bool swap, Handle handle);
// The same from offset; a negative offset or one past the end latches -1.
void ValueStreamOpenReaderAt(ValueStream* stream, bool swap, Handle handle, int32_t offset);
void ValueStreamSetSwap(ValueStream* stream, bool swap);
// Trims the handle to the bytes written and hands it over: the stream no longer holds it.
Handle ValueStreamFinish(ValueStream* stream);
// The data, or null without a handle. Handles do not move while the caller uses it.
Ptr ValueStreamLockData(ValueStream* stream);
// Bytes written (a reader: bytes that may be read).
int32_t ValueStreamSize(const ValueStream* stream);
int32_t ValueStreamPosition(const ValueStream* stream);
// A reader's bytes left after its position.
int32_t ValueStreamRemaining(const ValueStream* stream);
// Frees the stream's handle (a reader's too) and clears the stream; the memory manager's result.
[[nodiscard]] OSErr ValueStreamDispose(ValueStream* stream);
// Frees the handles a cell read from a stream owns (text, picture and blob handles, an array's
// data with its element handles) and leaves it undefined. The language's own release serves
// cells in general; this one serves the layers below it.
void ValueStreamFreeCell(ValueCell& cell);

// --- writing: each answers the stream's error, 0 when all is well ---

// Does nothing without a handle. Growth: to (n + 2 x capacity + 4095), rounded down to a
// multiple of 4096, by the memory mode's resize. A negative n latches -1.
[[nodiscard]] OSErr ValueStreamAppend(ValueStream* stream, const void* data, int32_t n);
[[nodiscard]] OSErr ValueStreamAppendPString(ValueStream* stream, const unsigned char* string);
[[nodiscard]] OSErr ValueStreamAppendShort(ValueStream* stream, int16_t value);
[[nodiscard]] OSErr ValueStreamAppendLong(ValueStream* stream, int32_t value);
// Appends n bytes and, in a swapped stream, converts the appended copy to file order by swap
// template `templateNumber` (walking at most those n bytes); the caller's record stays as it is.
[[nodiscard]] OSErr ValueStreamAppendSwapped(ValueStream* stream, const void* record, int32_t n,
                                             int32_t templateNumber);
// One typed value record. The cell's handles are read in place and never changed; a size
// that claims more than its handle holds is refused (-1, not latched). Kind 13 writes the tag
// and answers -108 without latching it. A short cell claiming an inline string answers -1
// without writing anything.
[[nodiscard]] OSErr ValueStreamWriteValue(ValueStream* stream, const ValueCell& cell);
[[nodiscard]] OSErr ValueStreamWriteValue(ValueStream* stream, const ShortValueCell& cell);

// --- reading: a read past the end latches -1 ---

// Nothing for n <= 0.
[[nodiscard]] OSErr ValueStreamRead(ValueStream* stream, void* buffer, int32_t n);
// string holds 256 bytes.
[[nodiscard]] OSErr ValueStreamReadPString(ValueStream* stream, unsigned char* string);
// The value, 0 on error; the error goes to *error when it is given.
int16_t ValueStreamReadShort(ValueStream* stream, OSErr* error);
int32_t ValueStreamReadLong(ValueStream* stream, OSErr* error);
// Reads n bytes and, in a swapped stream, converts them to host order by the template
// (walking at most those n bytes).
[[nodiscard]] OSErr ValueStreamReadSwapped(ValueStream* stream, void* buffer, int32_t n,
                                           int32_t templateNumber);
// One typed value record into a cell whose previous content the caller has released. On any
// error the cell is undefined and owns nothing.
[[nodiscard]] OSErr ValueStreamReadValue(ValueStream* stream, ValueCell& cell);
[[nodiscard]] OSErr ValueStreamReadValue(ValueStream* stream, ShortValueCell& cell);

// The low byte of value as a length-prefixed string of two upper-case hexadecimal digits
// (string holds at least 3 bytes).
void ByteToHexPString(int32_t value, unsigned char* string);
