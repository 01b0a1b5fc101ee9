#include "pluginhost/DispatchExternCall.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/KeyboardMappingFile.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

// The address in fHandle as a record of the given size, when it is the start of a live fixed
// block that holds one; stack, stale and forged addresses are refused.
void* LiveRecord(const EngineBlock& block, Size recordSize) {
    Ptr p = reinterpret_cast<Ptr>(block.fHandle);
    if (!p) return nullptr;
    const Size size = GetPtrSize(p);
    if (MemError() != noErr || size < recordSize) return nullptr;
    return p;
}

void GetConverterTables(EngineBlock& block) {
    auto* record =
        static_cast<ConverterTablesRecord*>(LiveRecord(block, sizeof(ConverterTablesRecord)));
    const bool ok =
        record && gIntlManagerRoot &&
        gIntlManagerRoot->GetConverterTables(static_cast<int32_t>(block.fParam1), record);
    block.fError = ok ? 0 : kErrNoConverterTables;
}

void ReleaseConverter(EngineBlock& block) {
    if (gIntlManagerRoot) gIntlManagerRoot->ReleaseConverter(static_cast<int32_t>(block.fParam1));
}

void GetLastKeyEvent(EngineBlock& block) {
    auto* event = static_cast<EventRecord*>(LiveRecord(block, sizeof(EventRecord)));
    if (!event || !gIntlManagerRoot) {
        block.fError = kErrBadRecordAddress;
        return;
    }
    gIntlManagerRoot->GetLastKeyEvent(event);
}

} // namespace

void DispatchExternCall(int32_t selector, EngineBlock* block) {
    if (!block) return;
    if (selector < 0) {
        block->fNativeReal = 1;
        selector = -selector;
    } else {
        block->fNativeReal = 0;
    }
    block->fError = 0;
    switch (selector) {
    case kEngineGetConverterTables:
        GetConverterTables(*block);
        break;
    case kEngineReleaseConverter:
        ReleaseConverter(*block);
        break;
    case kEngineGetLastKeyEvent:
        GetLastKeyEvent(*block);
        break;
    case kEngineLoadOldKeyboardSettings:
        LoadOldKeyboardSettings(block);
        break;
    case kEngineSaveKeyboardSettings:
        SaveKeyboardSettingsFile(block);
        break;
    case kEngineReadKeyboardMapping:
        block->fHandle = reinterpret_cast<PA_Handle>(ReadKeyboardMappingFile());
        break;
    case kEngineDisposeKeyboardMapping:
        DisposeKeyboardMappingRecord(block);
        break;
    default:
        block->fError = eER_CallNotImplemented;
        break;
    }
}
