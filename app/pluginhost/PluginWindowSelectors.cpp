// Plug-in windows as plug-ins open, title and close them, and the flags of a window's record.
// A window arrives as a number: it is compared with the external windows' entries or looked up
// among the live windows before anything reads it.
#include <kzmac/Resources.h>

#include <cstdint>
#include <cstring>

#include "language/MethodLookup.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowTable.h"

namespace {

// The resource of an external area routine's plug-in that asks for its window to be hidden.
constexpr ResType kHiddenWindowResType = 0x574E5653; // 'WNVS'

// A 32-bit half of the packed rectangle: the first coordinate high, the second (signed) low.
void UnpackCorner(intptr_t packed, int16_t* high, int16_t* low) {
    const auto bits = static_cast<uint32_t>(packed);
    *high = static_cast<int16_t>(bits >> 16);
    *low = static_cast<int16_t>(bits & 0xFFFF);
}

// The entry of the window in fHandle; a forged number only fails the comparison.
int16_t PluginWindowOf(const EngineBlock& block) {
    return FindPluginWindowIndex(reinterpret_cast<WindowRef>(block.fHandle));
}

// A copy of the record of the live, registered window in fHandle, with fManyToOne cleared;
// false, with fError -1, for any other window.
bool RegisteredRecordOf(EngineBlock& block, WindowRecord* record) {
    block.fManyToOne = 0;
    const WindowRef window = LiveWindowOf(block);
    if (window && GetWindowRecordCopy(window, record)) return true;
    block.fError = eER_CallNotImplemented;
    return false;
}

} // namespace

int16_t ResolveWindowAreaRoutine(ConstStr255Param name, bool* hidden) {
    if (hidden) *hidden = false;
    if (!name) return 0;
    const int16_t routine = ResolveExternalRoutine(name, false);
    int16_t plugin = 0;
    if (routine <= 0 || !GetExternalRoutinePlugin(routine, &plugin)) return 0;
    const PluginEntry* entry = GetPluginEntry(plugin);
    if (!entry) return 0;
    // The resource's id is the routine's number in its plug-in; it is looked for in the
    // plug-in's own file when one is open, else in the chain.
    const auto id = static_cast<int16_t>(routine - entry->fRoutineBase);
    Handle resource = nullptr;
    if (entry->fResourceFile != -1) {
        const int16_t saved = CurResFile();
        UseResFile(entry->fResourceFile);
        resource = Get1Resource(kHiddenWindowResType, id);
        UseResFile(saved);
    } else {
        resource = GetResource(kHiddenWindowResType, id);
    }
    if (resource) {
        if (hidden) *hidden = true;
        ReleaseResource(resource);
    }
    return routine;
}

void SetPluginWindowTitleOp(EngineBlock& block) {
    int16_t n = PluginWindowOf(block);
    if (!n) n = FindPluginWindowByData(static_cast<uint32_t>(block.fLongint));
    block.fShort = n;
    const PluginWindowEntry* entry = GetPluginWindowEntry(n);
    if (!entry) return;
    SetAppWindowTitle(entry->window, block.fName[0] ? block.fName : kPluginWindowDefaultTitle);
}

void OpenPluginWindowOp(EngineBlock& block) {
    Rect rect{0, 0, 0, 0};
    UnpackCorner(block.fParam1, &rect.top, &rect.left);
    UnpackCorner(block.fParam2, &rect.bottom, &rect.right);
    Str255 routine;
    const size_t length =
        strnlen(reinterpret_cast<const char*>(block.fString), sizeof block.fString - 1);
    routine[0] = static_cast<uint8_t>(length);
    std::memcpy(routine + 1, block.fString, length);
    Str255 title;
    CopyPString(title, sizeof title, block.fName);
    WindowRef window = OpenPluginWindow(routine, &rect, title, kPluginWindowTypeCode, true);
    block.fHandle = reinterpret_cast<PA_Handle>(window);
}

void ClosePluginWindowOp(EngineBlock& block) {
    const int16_t n = PluginWindowOf(block);
    block.fLongint = n;
    if (const PluginWindowEntry* entry = GetPluginWindowEntry(n))
        ClosePluginWindow(entry->window, false);
}

void IsWindowFocusableOp(EngineBlock& block) {
    WindowRecord record{};
    if (RegisteredRecordOf(block, &record)) block.fManyToOne = record.modalActive;
}

// A window is modal when its layer is the alerts' and modals'.
void IsWindowModalOp(EngineBlock& block) {
    WindowRecord record{};
    if (RegisteredRecordOf(block, &record))
        block.fManyToOne = record.windowType == kLayerModal ? 1 : 0;
}
