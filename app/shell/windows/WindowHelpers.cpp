/*
 * Collects small services that lean on other parts of the shell or on the toolbox: window queries
 * and moves, a confirmation dialog, colour conversion, an asynchronous volume flush and path text.
 * The functions keep no state of their own; they act on the window table, the scheduler's current
 * slot and the current port. The relative path function starts from the result of the full one.
 */
#include "shell/windows/WindowHelpers.h"

#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "shell/globals/ShellServices.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PathForms.h"

namespace {

constexpr int32_t kToolBarWindowType = 2;
constexpr int32_t kFloatingWindowType = 3;
constexpr int32_t kHelpWindowType = 8;

} // namespace

bool IsWindowFormActive(WindowRef window) {
    WindowRecord* entry = nullptr;
    // The lookup does not register the window, so asking about an unknown window leaves the table
    // as it was.
    if (!FindWindowRecord(window, &entry, false) || !entry) return false;
    if (entry->windowType == kToolBarWindowType || entry->windowType == kFloatingWindowType ||
        entry->windowType == kHelpWindowType)
        return false;
    if (entry->attachedObject)
        return ShellFormExecution().IsFormContextActive(entry->attachedObject);
    // flag2 is set to 1 on registration, so a plain window counts as active unless something has
    // cleared it.
    return entry->flag2 != 0;
}

void InstallMenuBarByIndex(int16_t n) {
    if (VKzMenuBar* bar = GetMenuBarListEntry(n)) SetProcessMenuBar(GetCurrentProcessSlot(), bar);
}

bool ConfirmAreYouSure(WindowRef window) {
    const WindowRef modal = WindowGlobals().modalFocusWindow;
    GrafPtr port = nullptr;
    GetPort(&port);
    const bool accepted = ShellDialogs().RunFormDialog(kAreYouSureFormName, window);
    WindowGlobals().modalFocusWindow = modal;
    SetPort(port);
    return accepted;
}

void MoveParkedWindowBack(WindowRef window) {
    Rect bounds{0, 0, 0, 0};
    if (!window || GetWindowBounds(window, kWindowContentRgn, &bounds) != noErr ||
        bounds.left >= kParkedWindowLimit)
        return;
    const auto moved = [](int16_t v) {
        // A left edge of -9900 becomes 100. The sum is made in 32 bits and clamped, so a top of
        // 30000 gives 32767 instead of wrapping.
        return static_cast<int16_t>(
            std::clamp<int32_t>(int32_t{v} + kParkedWindowShift, INT16_MIN, INT16_MAX));
    };
    MoveWindow(window, moved(bounds.left), moved(bounds.top), false);
}

void BringWindowToFront(WindowRef window) {
    SelectAppWindow(window);
}

void SetWindowTitleIfChanged(WindowRef window, ConstStr255Param title) {
    if (!IsValidWindowPtr(window)) return;
    const unsigned char empty[1] = {0};
    if (!title) title = empty;
    Str255 now;
    GetWTitle(window, now);
    if (now[0] == title[0] && std::memcmp(now + 1, title + 1, title[0]) == 0) return;
    SetWTitle(window, title);
}

namespace {

void FreeFlushBlock(ParmBlkPtr block) {
    DisposePtr(reinterpret_cast<Ptr>(block));
}

} // namespace

OSErr FlushVolumeAsync(int16_t volume) {
    // The block is on the heap because the flush goes on using it after this function has
    // returned.
    auto* block = reinterpret_cast<ParmBlkPtr>(NewPtrClear(sizeof(ParamBlockRec)));
    if (!block) return MemError();
    block->volumeParam.ioVRefNum = volume;
    block->volumeParam.ioCompletion = NewIOCompletionUPP(FreeFlushBlock);
    const OSErr err = PBFlushVolAsync(block);
    if (err != noErr) DisposePtr(reinterpret_cast<Ptr>(block));
    return err;
}

OSStatus CallNormalizeThemeDrawingState() {
    return NormalizeThemeDrawingState();
}

void GetCurrentFontInfo(FontInfo* info) {
    if (info) GetFontInfo(info);
}

void LongToRGBColor(uint32_t color, RGBColor* out) {
    if (!out) return;
    // Multiplying by 0x101 repeats the byte: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF, so
    // RGBColorToLong gets the same byte back.
    out->red = static_cast<uint16_t>(((color >> 16) & 0xFF) * 0x101);
    out->green = static_cast<uint16_t>(((color >> 8) & 0xFF) * 0x101);
    out->blue = static_cast<uint16_t>((color & 0xFF) * 0x101);
}

uint32_t RGBColorToLong(const RGBColor& color) {
    return (uint32_t{color.red} >> 8) << 16 | (uint32_t{color.green} >> 8) << 8 |
           uint32_t{color.blue} >> 8;
}

void FileSpecToPathText(Str255 out, const FSSpec* file) {
    if (!out) return;
    out[0] = 0;
    if (!file) return;
    VText path;
    if (GetItemNameFromFSSpec(*file, path) != noErr) return;
    path.ToPString(out, 255, kCharSetMac);
}

void FileSpecToRelativePathText(Str255 out, const FSSpec* file, const FSSpec* folder) {
    FileSpecToPathText(out, file);
    if (!out || out[0] == 0 || !folder) return;
    Str255 base;
    FileSpecToPathText(base, folder);
    if (base[0] == 0) return;
    // The colon makes the match end at a folder boundary, so that "HD:Data" does not match
    // "HD:Database:x".
    if (base[base[0]] != ':' && base[0] < 255) base[++base[0]] = ':';
    if (base[0] > out[0] || std::memcmp(base + 1, out + 1, base[0]) != 0) return;
    const int rest = out[0] - base[0];
    // For "HD:Data:a" and base "HD:Data:", rest is 1 and the result is ":a". The ranges may
    // overlap, hence memmove.
    std::memmove(out + 2, out + 1 + base[0], static_cast<size_t>(rest));
    out[1] = ':';
    out[0] = static_cast<uint8_t>(rest + 1);
}
