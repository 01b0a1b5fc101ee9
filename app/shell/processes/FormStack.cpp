#include "shell/processes/FormStack.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

Handle Entries(const taskuser* record) {
    return FromRef32As<char*>(record->formStackEntries);
}

FormStackEntry* EntryAt(Handle entries, int32_t index) {
    return reinterpret_cast<FormStackEntry*>(*entries) + (index - 1);
}

int32_t Capacity(Handle entries) {
    return entries ? GetHandleSize(entries) / kFormStackEntrySize : 0;
}

} // namespace

bool PushFormStackWindow(taskuser* record, WindowRef window, ConstStr255Param title) {
    if (!record || !window) return false;
    Handle entries = Entries(record);
    const int32_t count = record->formStackCount;
    const Size bytes = static_cast<Size>(count + 1) * kFormStackEntrySize;
    if (!entries) {
        entries = NewHandleClear(bytes);
        if (!entries) return false;
        record->formStackEntries = ToRef32(entries);
    } else if (Capacity(entries) < count + 1) {
        SetHandleSize(entries, bytes);
        if (MemError() != noErr || GetHandleSize(entries) < bytes) return false;
    }
    if (count > 0) {
        FormStackEntry* below = EntryAt(entries, count);
        below->fSavedLockLevel = record->formStackLockLevel;
        below->fModalState = GetWindowModalState(WindowOfRef32(below->fWindow)) ? 1 : 0;
    }
    FormStackEntry* e = EntryAt(entries, count + 1);
    std::memset(e, 0, sizeof *e);
    e->fWindow = ToRef32(window);
    if (title) {
        const uint8_t n = title[0] < 31 ? title[0] : 31;
        e->fTitle[0] = n;
        std::memcpy(e->fTitle + 1, title + 1, n);
    }
    record->formStackCount = static_cast<int16_t>(count + 1);
    record->formStackTop = ToRef32(window);
    return true;
}

int16_t FormStackIndexOfWindow(const taskuser* record, WindowRef window) {
    if (!record || !window) return 0;
    Handle entries = Entries(record);
    const int32_t count = record->formStackCount;
    if (!entries || count <= 0 || Capacity(entries) < count) return 0;
    const uint32_t wanted = ToRef32(window);
    for (int32_t i = count; i >= 1; --i)
        if (EntryAt(entries, i)->fWindow == wanted) return static_cast<int16_t>(i);
    return 0;
}

FormStackEntry* GetFormStackEntry(const taskuser* record, int16_t index) {
    if (!record) return nullptr;
    Handle entries = Entries(record);
    const int32_t count = record->formStackCount;
    if (!entries || index < 1 || index > count || Capacity(entries) < count) return nullptr;
    return EntryAt(entries, index);
}

WindowRef PopFormStackWindow(taskuser* record) {
    FormStackEntry* top = record ? GetFormStackEntry(record, record->formStackCount) : nullptr;
    if (!top) return nullptr;
    WindowRef window = WindowOfRef32(top->fWindow);
    const int16_t count = static_cast<int16_t>(record->formStackCount - 1);
    if (count == 0) {
        DisposeFormStack(record);
        return window;
    }
    record->formStackCount = count;
    const FormStackEntry* below = EntryAt(Entries(record), count);
    record->formStackLockLevel = below->fSavedLockLevel;
    record->formStackTop = below->fWindow;
    if (WindowRef top = WindowOfRef32(below->fWindow))
        SetWindowModalState(top, below->fModalState != 0);
    return window;
}

void DisposeFormStack(taskuser* record) {
    if (!record) return;
    if (Handle entries = Entries(record)) DisposeHandle(entries);
    record->formStackEntries = 0;
    record->formStackCount = 0;
    record->formStackTop = 0;
    record->formStackLockLevel = 0;
}

bool CheckFormStack(const taskuser* record, const char** rule) {
    const char* broken = nullptr;
    Handle entries = record ? Entries(record) : nullptr;
    const int32_t count = record ? record->formStackCount : 0;
    if (record && ((entries == nullptr) != (count == 0) ||
                   (count == 0 && (record->formStackTop != 0 || record->formStackLockLevel != 0))))
        broken = "S1";
    else if (record && count > 0 && Capacity(entries) < count)
        broken = "S2";
    else if (record && count > 0 && EntryAt(entries, count)->fWindow != record->formStackTop)
        broken = "S3";
    if (rule) *rule = broken;
    return broken == nullptr;
}

WindowRef WindowOfRef32(uint32_t reference) {
    return FromRef32As<OpaqueWindowPtr>(reference);
}
