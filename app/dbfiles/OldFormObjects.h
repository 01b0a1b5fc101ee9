// The older form object stream: a form resource of the oldest structures that is not a chunk
// stream. The structure check walks it to tell whether it is well formed and to visit every
// object bound to a variable.
//
// Layout (big-endian, offsets from the start of the resource):
//   0  format mark 13           1  not read
//   2  int16 number of object groups, above 0
//   4  the groups, one after the other; the stream ends exactly where the last one ends.
// A group is a run of objects, each starting with its kind byte at an even offset, ended by an
// object of kind 0. A padded string is a length byte and its characters, rounded up to an even
// number of bytes. Objects, from their kind byte:
//   0        end of the group, 2 bytes
//   1        variable without a name of its own: int16 variable kind at 28, a padded string at
//            30, then a variable tail; visited under the name " ..."
//   2 3 4 6  36 bytes             11  50 bytes             19  40 bytes
//   5 20     int16 length e at 30, e bytes from 32 rounded up to even (e < 0: malformed)
//   9        named variable: name (length byte) at 10, int16 variable kind at 36, a padded
//            string at 44, then a variable tail
//   10       int32 length e at 10, e bytes from 14 rounded up to even (e < 0: malformed)
//   18       group object: a nested group starts at 10; the object ends with it
//   others   malformed
// Variable tail: an int16; -2 skips it and the next int16. The int16 reached then ends the
// object when 0 (2 bytes); otherwise it starts a 70-byte block followed by a padded string.
//
// The walker reads nothing outside the stream: an object whose fields or end lie past the end
// fails the walk. Group objects nest at most kOldFormNestingLimit deep, so that a crafted
// resource cannot exhaust the stack.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr uint8_t kOldFormMark = 13;
constexpr int32_t kOldFormGroupsAt = 4;
constexpr int32_t kOldFormNestingLimit = 32;

// Called for each object of kind 1 or 9 whose variable kind is not 0, in stream order, depth
// first through group objects; the name is a length-byte string. Its result is not used.
using OldFormVisitor = int16_t (*)(int16_t variableKind, const unsigned char* name, int32_t value,
                                   void* context1, void* context2);

// True when the stream is well formed and the walk ended exactly at its end.
bool WalkOldFormObjects(Handle stream, int32_t value, OldFormVisitor visitor, void* context1,
                        void* context2);
// The same over bytes.
bool WalkOldFormObjectBytes(const uint8_t* bytes, int32_t size, int32_t value,
                            OldFormVisitor visitor, void* context1, void* context2);
