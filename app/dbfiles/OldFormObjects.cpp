/*
 * Walks a form stream once from front to back, working out where each object ends from its kind
 * byte and its own fields. WalkOldFormObjects locks the handle and hands its bytes to
 * WalkOldFormObjectBytes, which checks the header and runs WalkGroup once per group; a group
 * object makes WalkGroup call itself. One position passes from group to group and must end exactly
 * at the size. The visitor is called during the walk, so objects ahead of a malformed one have
 * been visited even though the result is false.
 */
#include "dbfiles/OldFormObjects.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstring>

namespace {

// Shared by all nesting levels of one walk. The position is not in here, because each level
// advances its own.
struct OldFormWalk {
    FieldReader reader;
    int32_t value;
    OldFormVisitor visitor;
    void* context1;
    void* context2;
};

// Rounds up to an even number: 5 gives 6, and 6 stays 6. In 64 bits an int32 length near its
// maximum cannot overflow here.
int64_t Even(int64_t n) {
    return (n + 1) & ~int64_t{1};
}

// The end of the padded string at at, or -1 when its length byte lies outside.
int64_t PaddedStringEnd(OldFormWalk& w, int64_t at) {
    if (!w.reader.Fits(size_t(at), 1)) return -1;
    // A length byte of 4 makes 5 bytes, padded to 6. The end may lie past the stream; the caller
    // compares it with the size.
    return at + Even(1 + int64_t(w.reader.LoadU8(size_t(at))));
}

// The end of a variable tail at at, or -1.
int64_t VariableTailEnd(OldFormWalk& w, int64_t at) {
    if (!w.reader.Fits(size_t(at), 2)) return -1;
    // With the tail at 100, a -2 there moves on to 104; a 0 at 104 ends the object at 106, and any
    // other value puts the string at 174.
    if (w.reader.LoadS16BE(size_t(at)) == -2) at += 4;
    if (!w.reader.Fits(size_t(at), 2)) return -1;
    if (w.reader.LoadS16BE(size_t(at)) == 0) return at + 2;
    return PaddedStringEnd(w, at + 70);
}

void Visit(OldFormWalk& w, int16_t kind, const unsigned char* name) {
    // Without a visitor the walk is a pure check of the form.
    if (kind != 0 && w.visitor) (void)w.visitor(kind, name, w.value, w.context1, w.context2);
}

// Walks the group at *position; on success *position is just past its kind-0 object.
bool WalkGroup(OldFormWalk& w, int64_t* position, int depth) {
    // The outermost group has depth 0, so 32 levels of group objects pass and the 33rd fails.
    if (depth > kOldFormNestingLimit) return false;
    const int64_t size = int64_t(w.reader.size());
    int64_t at = *position;
    for (;;) {
        if (!w.reader.Fits(size_t(at), 1)) return false;
        const uint8_t kind = w.reader.LoadU8(size_t(at));
        int64_t end = -1;
        switch (kind) {
        case 0:
            end = at + 2;
            break;
        case 1: {
            if (!w.reader.Fits(size_t(at + 28), 2)) return false;
            const int16_t variableKind = w.reader.LoadS16BE(size_t(at + 28));
            const int64_t s = PaddedStringEnd(w, at + 30);
            end = s < 0 ? -1 : VariableTailEnd(w, s);
            // Tested before the visit, so the visitor is not called for an object that runs past
            // the stream.
            if (end < 0 || end > size) return false;
            static const unsigned char kUnnamed[] = {4, ' ', '.', '.', '.'};
            Visit(w, variableKind, kUnnamed);
            break;
        }
        case 2:
        case 3:
        case 4:
        case 6:
            end = at + 36;
            break;
        case 5:
        case 20: {
            if (!w.reader.Fits(size_t(at + 30), 2)) return false;
            const int16_t length = w.reader.LoadS16BE(size_t(at + 30));
            if (length < 0) return false;
            // A length of 5 is padded to 6, so the object ends at at + 38.
            end = at + 32 + Even(length);
            break;
        }
        case 9: {
            if (!w.reader.Fits(size_t(at + 36), 2) || !w.reader.Fits(size_t(at + 10), 1))
                return false;
            const uint8_t nameLength = w.reader.LoadU8(size_t(at + 10));
            if (!w.reader.Fits(size_t(at + 10), size_t(nameLength) + 1)) return false;
            const int16_t variableKind = w.reader.LoadS16BE(size_t(at + 36));
            const int64_t s = PaddedStringEnd(w, at + 44);
            end = s < 0 ? -1 : VariableTailEnd(w, s);
            if (end < 0 || end > size) return false;
            // Room for the longest name: the length byte and 255 characters.
            unsigned char name[256];
            std::memcpy(name, w.reader.data() + at + 10, size_t(nameLength) + 1);
            Visit(w, variableKind, name);
            break;
        }
        case 10: {
            if (!w.reader.Fits(size_t(at + 10), 4)) return false;
            const int32_t length = w.reader.LoadS32BE(size_t(at + 10));
            if (length < 0) return false;
            end = at + 14 + Even(length);
            break;
        }
        case 11:
            end = at + 50;
            break;
        case 18: {
            // The nested call consumes its own kind-0 object. Here kind is still 18, so the outer
            // group goes on after it.
            int64_t nested = at + 10;
            if (!WalkGroup(w, &nested, depth + 1)) return false;
            end = nested;
            break;
        }
        case 19:
            end = at + 40;
            break;
        default:
            return false;
        }
        if (end < 0 || end > size) return false;
        at = end;
        if (kind == 0) break;
    }
    *position = at;
    return true;
}

} // namespace

bool WalkOldFormObjectBytes(const uint8_t* bytes, int32_t size, int32_t value,
                            OldFormVisitor visitor, void* context1, void* context2) {
    if (!bytes || size < kOldFormGroupsAt) return false;
    OldFormWalk w{FieldReader(bytes, size_t(size)), value, visitor, context1, context2};
    if (w.reader.LoadU8(0) != kOldFormMark) return false;
    const int16_t groups = w.reader.LoadS16BE(2);
    if (groups <= 0) return false;
    int64_t position = kOldFormGroupsAt;
    for (int16_t g = 0; g < groups; ++g)
        if (!WalkGroup(w, &position, 0)) return false;
    return position == size;
}

bool WalkOldFormObjects(Handle stream, int32_t value, OldFormVisitor visitor, void* context1,
                        void* context2) {
    if (!stream || !*stream) return false;
    const Size size = GetHandleSize(stream);
    if (size <= 0 || size > INT32_MAX) return false;
    // The visitor may move memory: the walk reads a locked handle.
    const SignedByte state = HGetState(stream);
    // The saved state is put back afterwards instead of simply unlocking, so a handle the caller
    // had locked stays locked.
    HLock(stream);
    const bool ok = WalkOldFormObjectBytes(reinterpret_cast<const uint8_t*>(*stream), int32_t(size),
                                           value, visitor, context1, context2);
    HSetState(stream, state);
    return ok;
}
