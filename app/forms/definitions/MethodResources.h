// Stored methods: the 'CCKz' resources of the structure, parsed into their lines. This is the
// least the language needs of the form definitions: the method lines for the line checker and
// the interpreter.
//
// MethodResource ('CCKz' id, big-endian; also the layout of a stream's 'CCKz' chunk):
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

// Parse results, as they are left in the application's last-error word.
constexpr int16_t kMethodParsed = 0;
constexpr int16_t kMethodMalformed = -1;
constexpr int16_t kMethodOutOfMemory = memFullErr;

// Parses the bytes into new line handles (*lines: an array of 4-byte handle references, none
// for a count of 0 or on failure), the stored count with its sign and, when asked, the
// rectangle. Answers kMethodParsed, or kMethodMalformed / kMethodOutOfMemory with every line
// made so far disposed and a count of 0; the answer is also left in gLastError.
int16_t ParseMethodResource(const uint8_t* bytes, int32_t size, Handle* lines, int16_t* count,
                            Rect* rectangle);

// The lines of method id and their stored count; the rectangle (all zero unless the resource
// gives one) when asked. In application-resources mode from the platform's resource chain
// (LoadMethodFromResourceManager); with compiled code running no lines and a count of 1;
// otherwise 'CCKz' id of the structure. Without lines the count is 0. gLastError: 0, the
// resource file's error for a missing resource, or the parser's (-1, the memory error).
Handle LoadMethodResource(int16_t id, int16_t* count, Rect* rectangle);
Handle LoadMethodFromResourceManager(int16_t id, int16_t* count, Rect* rectangle);

// Installs the loader of the line checker (language/LineChecks.h) and the parser of the
// application's own methods (language/MethodLookup.h); the removal puts back the ones that find
// nothing.
void InstallMethodResourceLoader();
void RemoveMethodResourceLoader();
