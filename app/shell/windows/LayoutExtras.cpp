/*
 * Makes, tests and frees the extras block of a layout object, and fills picture display records
 * with their starting values. The values stored in a new block and those the default test looks
 * for must stay in step, or a fresh block would no longer be recognised and disposed. Fields go
 * through byte offsets and big-endian helpers, so the stored form does not depend on the
 * processor.
 */
#include "shell/windows/LayoutExtras.h"

#include <kzmac/MacMemory.h>

#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr uint16_t kNone = 0xFFFF; // -1
constexpr uint8_t kFive = 5;

// The block's fields by their offsets in LayoutObjectExtras.
enum Offset : int32_t {
    kFirstWord = int32_t(offsetof(LayoutObjectExtras, attachedList)),
    kByteAfterFirst = int32_t(offsetof(LayoutObjectExtras, attachedSet)),
    kSecondWord = int32_t(offsetof(LayoutObjectExtras, requiredList)),
    kByteAfterSecond = int32_t(offsetof(LayoutObjectExtras, flag6)),
    kSecondByteAfterSecond = int32_t(offsetof(LayoutObjectExtras, verticalScrollBar)),
    kThirdWord = int32_t(offsetof(LayoutObjectExtras, excludedList)),
    kFirstFive = int32_t(offsetof(LayoutObjectExtras, minimumKind)),
    kSecondFive = int32_t(offsetof(LayoutObjectExtras, maximumKind)),
    kOne = int32_t(offsetof(LayoutObjectExtras, enterable)),
    kString = int32_t(offsetof(LayoutObjectExtras, defaultValue)),
    kByteAfterString = int32_t(offsetof(LayoutObjectExtras, horizontalScrollBar)),
    kFinalLength = int32_t(offsetof(LayoutObjectExtras, entryFilter)),
};

// The enterable byte passes with any nonzero value; the two strings are judged by their length
// bytes alone.
bool HoldsOnlyDefaults(const uint8_t* p) {
    return LoadU16BE(p + kFirstWord) == kNone && p[kByteAfterFirst] == 0 &&
           LoadU16BE(p + kSecondWord) == kNone && p[kByteAfterSecond] == 0 &&
           p[kSecondByteAfterSecond] == 0 && LoadU16BE(p + kThirdWord) == kNone &&
           p[kFirstFive] == kFive && p[kSecondFive] == kFive && p[kOne] != 0 && p[kString] == 0 &&
           p[kByteAfterString] == 0 && p[kFinalLength] == 0;
}

} // namespace

Handle NewLayoutObjectExtras() {
    Handle h = NewHandleClear(kLayoutExtrasSize);
    // Read straight after the allocation, before another Memory Manager call can replace the
    // result; success also resets the last error.
    gLastError = MemError();
    if (!h) return nullptr;
    auto* p = reinterpret_cast<uint8_t*>(*h);
    // The block arrives zeroed, so only defaults other than zero are stored.
    Store16BE(p + kFirstWord, kNone);
    Store16BE(p + kSecondWord, kNone);
    Store16BE(p + kThirdWord, kNone);
    p[kFirstFive] = kFive;
    p[kSecondFive] = kFive;
    p[kOne] = 1;
    return h;
}

OSErr DisposeExtrasHandle(Handle* extras) {
    if (!extras || !*extras) return noErr;
    return DisposeHandleAndClear(extras);
}

OSErr DisposeExtrasIfDefault(Handle* extras) {
    // The size test keeps a block whose final text has made it grow, and ensures that the fixed
    // offsets read next lie inside the block.
    if (!extras || !*extras || !**extras || GetHandleSize(*extras) != kLayoutExtrasSize)
        return noErr;
    if (!HoldsOnlyDefaults(reinterpret_cast<const uint8_t*>(**extras))) return noErr;
    return DisposeHandleAndClear(extras);
}

void InitPictureInfo(PictureDisplayInfo* info) {
    if (!info) return;
    const uint8_t options[6] = {1, 1, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        info->options[i] = options[i];
    for (double& v : info->values)
        v = 0;
    info->closing = 0;
}
