// The services that only the newer generation's callback offers beside the Unicode-string
// family: the character-set conversion (675), the properties of a variable pointer (662) and
// the copy of a picture (654). Picture data (671), form elements from XML (655) and method texts
// (672) have no service of the host to rest on, and a call in the main process (663) would run
// an address the plug-in hands over, which the loader's rule forbids: those answer -1.
#include <climits>
#include <cstdint>

#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/VUniString.h"

namespace {

constexpr int64_t kConvertCharsets = 675;
constexpr int64_t kPointerProperties = 662;
constexpr int64_t kDuplicatePicture = 654;
// The conversion's own code for UTF-8; 0, 1 and 2 are the Mac set, ANSI and UTF-16.
constexpr intptr_t kPluginCharSetUtf8 = -2;

bool CharSetOf(intptr_t code, CharSetCode* charSet) {
    switch (code) {
    case kCharSetMac:
    case kCharSetAnsi:
    case kCharSetUnicode:
        *charSet = static_cast<CharSetCode>(code);
        return true;
    case kPluginCharSetUtf8:
        *charSet = kCharSetUtf8;
        return true;
    default:
        return false;
    }
}

void ConvertCharsets(UnicodeEngineBlock& block) {
    EngineBlock& older = block.fBlock;
    older.fError = kErrBadRecordAddress;
    older.fLongint = 0;
    const auto* source = static_cast<const uint8_t*>(block.fRef1);
    void* dest = block.fRef2;
    const intptr_t sourceSize = older.fParam1;
    const intptr_t destSize = older.fParam3;
    CharSetCode from = kCharSetMac;
    CharSetCode to = kCharSetMac;
    if (sourceSize < 0 || destSize < 0 || sourceSize > INT32_MAX || destSize > INT32_MAX) return;
    if ((!source && sourceSize > 0) || (!dest && destSize > 0)) return;
    if (!CharSetOf(older.fParam2, &from) || !CharSetOf(older.fParam4, &to)) return;

    VText text;
    bool read = true;
    if (sourceSize > 0) {
        read = from == kCharSetUnicode
                   ? text.SetFromUniBlock(reinterpret_cast<const UniChar*>(source), 0,
                                          static_cast<int32_t>(sourceSize / 2), nullptr)
                   : text.SetFromBlock(source, 0, static_cast<int32_t>(sourceSize), from, nullptr);
    }
    if (!read) {
        older.fError = eER_NotEnoughMemory;
        return;
    }
    int32_t written = 0;
    if (destSize > 0 && text.GetLength() > 0) {
        written = to == kCharSetUnicode
                      ? 2 * text.ToUniBlock(static_cast<UniChar*>(dest), 0,
                                            static_cast<int32_t>(destSize / 2), nullptr)
                      : text.ToBlock(dest, static_cast<int32_t>(destSize), to);
    }
    older.fLongint = written;
    older.fError = 0;
}

// A new picture reference with a copy of the picture; the plug-in frees it through 620. fParam1
// (the plug-in's flag, inverted) asks for nothing else here: every duplicate is a full copy.
void DuplicatePicture(UnicodeEngineBlock& block) {
    EngineBlock& older = block.fBlock;
    Handle picture = newerhost::PictureOf(block.fPictureRef);
    if (!picture) {
        older.fError = eER_CallNotImplemented;
        return;
    }
    Handle copy = nullptr;
    if (CopyHandleChecked(picture, &copy) != noErr || !copy) {
        older.fError = memFullErr;
        return;
    }
    if (!newerhost::AdoptPicture(copy)) {
        DisposeHandle(copy);
        older.fError = memFullErr;
        return;
    }
    older.fError = 0;
    block.fPictureRef = copy;
}

} // namespace

bool ServeNewerHostSelector(int32_t selector, UnicodeEngineBlock& block) {
    const int64_t magnitude = selector < 0 ? -int64_t{selector} : int64_t{selector};
    if (magnitude != kConvertCharsets && magnitude != kPointerProperties &&
        magnitude != kDuplicatePicture)
        return false;
    block.fBlock.fNativeReal = selector < 0 ? 1 : 0;
    if (magnitude == kConvertCharsets)
        ConvertCharsets(block);
    else if (magnitude == kDuplicatePicture)
        DuplicatePicture(block);
    else
        PointerVariablePropertiesOp(block.fBlock);
    return true;
}
