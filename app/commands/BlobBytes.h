// The commands that treat a BLOB as an array of bytes: its size, integers, reals and texts put
// in and taken out at a byte offset in a chosen byte order and layout, and byte ranges copied,
// inserted and deleted. The layouts are what other programs read, so each is fixed here:
//
//   integers  16 or 32 bits, two's complement; byte order 2 puts the least significant byte
//             first, any other value (or none) the most significant
//   reals     format 1: 10-byte extended real, most significant byte first (sign and 15-bit
//             exponent, then the 64-bit significand with its integer bit); format 3: IEEE
//             double, least significant byte first; any other: IEEE double, most significant
//             byte first
//   texts     format 0 (and none): the characters and one zero byte; 1: a length byte and at
//             most 255 characters; 2: a 16-bit length, most significant byte first, and the
//             characters; 3 and others: the characters alone (read back by 3 only, as many as
//             asked or all up to the end)
//
// Parameters follow commands/BlobParameters.h. Offsets and counts are summed in 64 bits: a sum
// past kBlobSizeMax is refused and the BLOB stays as it was. A BLOB that holds no handle reads
// as empty and gets a new handle when written.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

// The error messages the writer and the reader show their errors with.
constexpr int16_t kBlobWriteAlert = 105;
constexpr int16_t kBlobReadAlert = 116;
// An offset outside the BLOB.
constexpr OSErr kBlobOffsetOutside = -111;
// The byte order parameter that puts the least significant byte first.
constexpr int32_t kBlobLittleEndian = 2;
// Real formats.
constexpr int32_t kBlobRealExtended = 1;
constexpr int32_t kBlobRealLittleEndian = 3;
// The most characters a text read from a BLOB holds.
constexpr int32_t kBlobTextMax = 32000;

// The command numbers.
constexpr int16_t kIntegerToBlob = 548;
constexpr int16_t kBlobToInteger = 549;
constexpr int16_t kLongintToBlob = 550;
constexpr int16_t kBlobToLongint = 551;
constexpr int16_t kRealToBlob = 552;
constexpr int16_t kBlobToReal = 553;
constexpr int16_t kTextToBlob = 554;
constexpr int16_t kBlobToText = 555;
constexpr int16_t kCopyBlob = 558;
constexpr int16_t kInsertInBlob = 559;
constexpr int16_t kDeleteFromBlob = 560;
constexpr int16_t kBlobSize = 605;
constexpr int16_t kSetBlobSize = 606;

// The writer of the commands that put bytes into the BLOB of parameter 2: with `*` in parameter
// 3 or 4 it appends; with an offset variable in parameter 4 it writes there (a negative offset
// is -111; the variable receives offset + count at once), filling a gap past the end with
// zeros; otherwise the BLOB becomes the bytes. Clears and sets OK, shows its error with alert
// 105 and copies OK into the OK variable.
void WriteBytesToBlobParam(CommandCall* call, const void* bytes, int32_t count);
// The reader of the commands that take bytes out of the BLOB of parameter 1 at the offset of
// the variable in parameter 3 (0 without one), which then moves past them. The last error is
// cleared first; a range outside the BLOB is -111, shown with alert 116, nothing read. Answers
// true.
bool ReadBytesFromBlobParam(CommandCall* call, void* buffer, int32_t count);

// 548 to 555, 558 to 560, 605 and 606, by the call's command number.
void BlobBytesCommand(CommandCall* call);
