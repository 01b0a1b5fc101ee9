// Stored methods: the 'CCKz' resources of the structure, parsed into their lines. This is the
// least the language needs of the form definitions: the method lines for the line checker and
// the interpreter.
//
// MethodResource ('CCKz' id, big-endian):
//   0   the editor window's rectangle (8 bytes)
//   8   line count (int16); its absolute value is the number of lines (negative: plain lines,
//       positive: linked lines)
//   10  per line: its length L (int16, at least 16) and L bytes, the line's TokenizedLine block
//       (language/TokenFormat.h)
// Rules a resource must keep to be parsed: every line lies inside the resource; a length is at
// least a line's header; a line's used count is -1 (compiled) or fits its length less the
// header. A resource that breaks one gives no lines at all.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

constexpr ResType kMethodResourceKind = 0x43434B7A; // 'CCKz'
constexpr int32_t kMethodRectSize = 8;
constexpr int32_t kMethodHeaderSize = 10;

// Parse results.
constexpr int16_t kMethodParsed = 0;
constexpr int16_t kMethodMalformed = 32700;
constexpr int16_t kMethodOutOfMemory = 32707;

// Parses the bytes into new line handles (*lines: an array of 4-byte handle references, null on
// failure) and the stored count; the rectangle when asked. Answers kMethodParsed, or
// kMethodMalformed / kMethodOutOfMemory with every line made so far disposed.
int16_t ParseMethodResource(const uint8_t* bytes, int32_t size, Handle* lines, int16_t* count,
                            Rect* rectangle);

// Loads 'CCKz' id of the structure and parses it: the lines and their stored count; in
// compiled mode no lines and a count of 1; on failure no lines and a count of 0 (*result, when
// asked, says why: kMethodMalformed for a missing or malformed resource, kMethodOutOfMemory).
Handle LoadMethodResource(int16_t id, int16_t* count, Rect* rectangle, int16_t* result = nullptr);

// Installs the loader of the line checker (language/LineChecks.h); the removal puts back the
// one that finds nothing.
void InstallMethodResourceLoader();
void RemoveMethodResourceLoader();
