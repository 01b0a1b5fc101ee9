// The storage engine's errors: the engine error and flag that every call leaves, and the result
// codes that the layers above test.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

// Result codes of the storage engine, and the engine error of the running process.
//
// The engine error is the application's last-error word: the 16-bit result of the last engine,
// memory or resource operation of the current process. The storage flag is the engine's error
// flag, set by operations that failed. Both belong to the running process: the scheduler saves
// and restores them with its other per-process globals on every switch.

// Not a data file (a bad byte-order mark, format version or segment count), or a failure
// already reported.
constexpr OSErr kErrNotDataFile = 3;
// A swap template walked past the end of its record.
constexpr OSErr kErrSwapOverrun = -193;
// A segment file holds another segment number.
constexpr OSErr kErrWrongSegmentNumber = -9950;
// A segment with a block size the engine does not use.
constexpr OSErr kErrBadSegmentBlockSize = -9952;
// A malformed swap template file.
constexpr OSErr kErrSwapTemplateFile = paramErr;

extern int16_t gLastError;
extern uint8_t gStorageFlag;

// Stores err as the engine error and answers it.
inline OSErr SetEngineError(OSErr err) {
    gLastError = err;
    return err;
}
