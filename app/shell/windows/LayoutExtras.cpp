#include "shell/windows/LayoutExtras.h"

#include <kzmac/MacMemory.h>

#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr uint16_t kNone = 0xFFFF; // -1
constexpr uint8_t kFive = 5;

enum Offset : int32_t {
    kFirstWord = 0,
    kByteAfterFirst = 2,
    kSecondByteAfterFirst = 3,
    kSecondWord = 4,
    kByteAfterSecond = 6,
    kSecondByteAfterSecond = 7,
    kThirdWord = 8,
    kFirstFive = 10,
    kSecondFive = 22,
    kOne = 34,
    kByteAfterOne = 35,
    kString = 36,
    kByteAfterString = 68,
    kSecondByteAfterString = 69,
    kFinalLength = 70,
};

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
    gLastError = MemError();
    if (!h) return nullptr;
    auto* p = reinterpret_cast<uint8_t*>(*h);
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
