// The handle service, the small-block release, the settings words and the compression service.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

#include "commands/Lzrw3a.h"
#include "commands/LzssHuffman.h"
#include "pluginhost/SelectorHandlers.h"
#include <kzmac/MacWindows.h>

#include "shell/globals/AppSettings.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/SmallBlockHeap.h"
#include "toolbox/core/VMemoryMgr.h"

namespace {

// Operations of the handle service, in fParam1.
enum HandleOperation : int32_t {
    kHandleNew = 1,
    kHandleDispose = 2,
    kHandleResize = 3,
    kHandleSize = 4,
    kHandleLock = 5,
    kHandleUnlock = 6,
    kHandleGetState = 7,
    kHandleSetState = 8,
};

template <typename Field> Field AddressField(const void* p) {
    return static_cast<Field>(reinterpret_cast<uintptr_t>(p));
}

} // namespace

Handle LiveHandleOf(PA_Handle h) {
    if (!h) return nullptr;
    GetHandleSize(h);
    return MemError() == memWZErr ? nullptr : h;
}

void* LiveBlockOf(const void* address, Size size) {
    Ptr p = reinterpret_cast<Ptr>(const_cast<void*>(address));
    if (!p) return nullptr;
    const Size held = GetPtrSize(p);
    if (MemError() != noErr || held < size) return nullptr;
    return p;
}

void HandleServiceOp(EngineBlock& block) {
    if (block.fParam1 == kHandleNew) {
        block.fHandle =
            reinterpret_cast<PA_Handle>(block.fParam2 >= 0 ? NewHandle(block.fParam2) : nullptr);
        return;
    }
    Handle h = LiveHandleOf(block.fHandle);
    switch (block.fParam1) {
    case kHandleDispose:
        if (h) DisposeHandle(h);
        break;
    case kHandleResize:
        if (h) {
            if (block.fParam2 < 0) {
                block.fError = paramErr;
            } else {
                SetHandleSize(h, block.fParam2);
                block.fError = MemError();
            }
        }
        break;
    case kHandleSize:
        if (h) block.fParam2 = static_cast<int32_t>(GetHandleSize(h));
        break;
    case kHandleLock:
        if (h) {
            HLock(h);
            block.fParam3 = AddressField<decltype(block.fParam3)>(*h);
        } else {
            block.fParam3 = 0;
        }
        break;
    case kHandleUnlock:
        if (h) HUnlock(h);
        break;
    case kHandleGetState:
        if (h) block.fParam2 = static_cast<uint8_t>(HGetState(h));
        break;
    case kHandleSetState:
        if (h) HSetState(h, static_cast<SignedByte>(block.fParam2 & 0xFF));
        break;
    default:
        break;
    }
}

void SmallBlockServiceOp(EngineBlock& block) {
    if (!block.fManyToOne) return;
    // The allocator gives back only a block it handed out; any other address is left alone.
    if (gSmallBlockHeap && block.fHandle) gSmallBlockHeap->Free(block.fHandle);
    block.fHandle = reinterpret_cast<PA_Handle>(gSmallBlockHeap);
    block.fParam1 = AddressField<decltype(block.fParam1)>(gMemoryMgr);
    block.fParam2 = 0;
    block.fParam3 = 0;
    block.fParam4 = 0;
}

namespace {

// The settings block's word at fTable, or -1 when fTable names none of its words.
int32_t SettingsWordIndex(const EngineBlock& block) {
    const int32_t index = block.fTable;
    return index >= 0 && index < kAppSettingsWordCount ? index : -1;
}

} // namespace

void GetSettingsWordOp(EngineBlock& block) {
    const int32_t index = SettingsWordIndex(block);
    if (index < 0) return;
    block.fField = GetAppSettingsWord(index);
}

void SetSettingsWordOp(EngineBlock& block) {
    const int32_t index = SettingsWordIndex(block);
    if (index < 0) return;
    SetAppSettingsWord(index, block.fField);
    // Words 14 to 17 are the main window's rectangle (top, left, bottom, right): the window
    // takes it at once.
    if (index < kSettingsWordWindowRect || index > kSettingsWordWindowRect + 3) return;
    const int32_t top = GetAppSettingsWord(kSettingsWordWindowRect);
    const int32_t left = GetAppSettingsWord(kSettingsWordWindowRect + 1);
    const int32_t bottom = GetAppSettingsWord(kSettingsWordWindowRect + 2);
    const int32_t right = GetAppSettingsWord(kSettingsWordWindowRect + 3);
    if (!gHiddenMainWindow) return;
    // A rectangle turned inside out keeps the window's size.
    if (right >= left && bottom >= top)
        SizeWindow(gHiddenMainWindow, static_cast<int16_t>(std::min(right - left, 32767)),
                   static_cast<int16_t>(std::min(bottom - top, 32767)), true);
    MoveWindow(gHiddenMainWindow, static_cast<int16_t>(left), static_cast<int16_t>(top), false);
}

// fManyToOne 1 compresses, 0 expands; the low byte of fHandle 1 picks the fast method, any other
// the compact one. fParam1 and fParam2 are the source and its length (for the compact method's
// expansion the length to produce, which is also as far as its source is read), fParam3 and
// fParam4 the destination and its capacity. fLongint: the bytes written, 0 for a failure, for
// output that would pass the capacity and for a fast block that had to be copied.
void CompressionServiceOp(EngineBlock& block) {
    block.fLongint = 0;
    const auto* source = reinterpret_cast<const uint8_t*>(block.fParam1);
    auto* destination = reinterpret_cast<uint8_t*>(block.fParam3);
    if (!source || !destination || block.fParam2 < 0 || block.fParam2 > INT32_MAX ||
        block.fParam4 < 0 || block.fParam4 > INT32_MAX)
        return;
    const std::span<const uint8_t> in(source, static_cast<size_t>(block.fParam2));
    const std::span<uint8_t> out(destination, static_cast<size_t>(block.fParam4));
    const bool fast = (reinterpret_cast<uintptr_t>(block.fHandle) & 0xFF) == 1;
    int32_t written = 0;
    if (block.fManyToOne == 1) {
        written = fast ? CompressLZRW3A(in, out) : LzssCompress(in, out);
        if (fast && written > 0 && destination[0] == 1) written = 0;
    } else if (block.fManyToOne == 0) {
        written =
            fast ? ExpandLZRW3A(in, out) : LzssExpand(in, out, static_cast<int32_t>(block.fParam2));
    }
    block.fLongint = std::max(written, 0);
}
