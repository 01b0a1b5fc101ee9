#include "dialogs/DialKzSelectorServices.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/HierLists.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginDialogServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"

namespace {

// A length-byte name as the zero-terminated name the engine's operations take.
struct CName {
    char text[256];
    explicit CName(const uint8_t* name) {
        const uint8_t length = name ? name[0] : 0;
        if (length) std::memcpy(text, name + 1, length);
        text[length] = 0;
    }
    operator const char*() const { return text; }
};

// The engine's record of a reference, when it is one the engine made and has not freed.
DialKzRecord* Live(PluginDialogRef reference) {
    const void* p = reinterpret_cast<const void*>(reference);
    return p && DialKzIsLiveRecord(p) ? reinterpret_cast<DialKzRecord*>(reference) : nullptr;
}

DialKzSaveRecord* LiveSave(PluginDialogRef reference) {
    const void* p = reinterpret_cast<const void*>(reference);
    return p && DialKzIsLiveSaveRecord(p) ? reinterpret_cast<DialKzSaveRecord*>(reference)
                                          : nullptr;
}

// A window of the system, when it is a live one.
WindowRef LiveWindow(PluginDialogRef reference) {
    auto window = reinterpret_cast<WindowRef>(reference);
    return window && IsValidWindowPtr(window) ? window : nullptr;
}

saisierec* ContextOf(DialKzRecord* record) {
    return record ? record->formContext : nullptr;
}

// ---- the procedures a caller hands over ----

// The procedures the callers handed over, per dialog. The engine calls its own callback type; a
// caller's event procedure is kept for the time of the call (a modal step yields, so another
// process may run another dialog meanwhile), a modeless dialog's window procedure while it is
// linked. The removal of the services forgets both.
struct CallerProcs {
    std::map<DialKzRecord*, PluginDialogEventProc> event;
    std::map<DialKzRecord*, PluginDialogWindowProc> window;
};
CallerProcs gProcs;

std::map<DialKzRecord*, PluginDialogEventProc>& EventProcs() {
    return gProcs.event;
}

int32_t CallEventProc(DialKzRecord* record, EventRecord* event, const unsigned char* name,
                      uint8_t formEvent, uint8_t flag) {
    const auto it = EventProcs().find(record);
    if (it == EventProcs().end() || !it->second) return 0;
    uint8_t objectName[32] = {};
    if (name) {
        objectName[0] = std::min<uint8_t>(name[0], 31);
        std::memcpy(objectName + 1, name + 1, objectName[0]);
    }
    return it->second(record, event, objectName, formEvent, flag);
}

// Keeps the procedure of the dialog for the time of one call, and the outer one after it.
class EventProcScope {
public:
    EventProcScope(DialKzRecord* record, PluginDialogEventProc proc) : fRecord(record) {
        auto& procs = EventProcs();
        const auto it = procs.find(record);
        fHadOuter = it != procs.end();
        if (fHadOuter) fOuter = it->second;
        if (proc)
            procs[record] = proc;
        else
            procs.erase(record);
    }
    ~EventProcScope() {
        if (fHadOuter)
            EventProcs()[fRecord] = fOuter;
        else
            EventProcs().erase(fRecord);
    }
    DialKzEventCallback Callback(PluginDialogEventProc proc) const {
        return proc ? CallEventProc : nullptr;
    }

private:
    DialKzRecord* fRecord;
    bool fHadOuter = false;
    PluginDialogEventProc fOuter = nullptr;
};

std::map<DialKzRecord*, PluginDialogWindowProc>& WindowProcs() {
    return gProcs.window;
}

int32_t CallWindowProc(DialKzRecord* record, EventRecord* event, WindowRef window) {
    const auto it = WindowProcs().find(record);
    return it != WindowProcs().end() && it->second ? it->second(record, event, window) : 0;
}

void Step(DialKzRecord* record, PluginDialogStep* step) {
    saisierec* context = ContextOf(record);
    step->ended = context && context->entryDone;
    step->cancelled = context && context->entryCancelled;
}

// ---- the service ----

class SelectorServices final : public IPluginDialogServices {
public:
    bool Available() override { return true; }

    // Dialogs.
    PluginDialogRef NewDialog(bool ownVariables) override {
        return reinterpret_cast<PluginDialogRef>(DialKzNewDialog(ownVariables));
    }
    PluginDialogRef OpenDialog(const uint8_t* formName, const uint8_t* title, const Rect* rect,
                               int16_t dialogKind, int16_t windowType, bool closeBox,
                               PluginDialogRef record, bool dontShow) override {
        DialKzRecord* given = Live(record);
        if (record && !given) return 0;
        return reinterpret_cast<PluginDialogRef>(DialKzOpenDialogNamed(
            formName, title, rect, dialogKind, windowType, closeBox, given, dontShow));
    }
    void ModalStep(PluginDialogRef dialog, PluginDialogEventProc proc,
                   PluginDialogStep* step) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        const EventProcScope scope(record, proc);
        bool cancelled = false;
        step->ended = DialKzModalDialog(record, step->hitName, &cancelled, scope.Callback(proc));
        step->cancelled = cancelled;
    }
    bool HandleEvent(PluginDialogRef dialog, EventRecord* event, PluginDialogEventProc proc,
                     PluginDialogStep* step) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return false;
        const EventProcScope scope(record, proc);
        bool hit = false;
        const bool handled =
            DialKzHandleEvent(record, event, step->hitName, &hit, scope.Callback(proc));
        step->hit = hit;
        if (Live(dialog)) Step(record, step);
        return handled;
    }
    bool HandleEventEnded(PluginDialogRef dialog, EventRecord* event, PluginDialogEventProc proc,
                          bool* ended) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return false;
        const EventProcScope scope(record, proc);
        return DialKzHandleEventEnded(record, event, scope.Callback(proc), ended);
    }
    void CloseDialog(PluginDialogRef dialog) override {
        if (DialKzRecord* record = Live(dialog)) {
            WindowProcs().erase(record);
            DialKzCloseDialog(record, false);
        }
    }
    void SaveAndCloseWindow(PluginDialogRef dialog) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        // A plug-in's dialog keeps no position.
        if (!gPluginRunning) DialKzSaveWindowPosition(record, nullptr);
        DialKzUnlinkDialog(record);
        WindowProcs().erase(record);
        DialKzCloseWindow(record);
    }
    void CloseWindow(PluginDialogRef dialog) override {
        if (DialKzRecord* record = Live(dialog)) DialKzCloseWindow(record);
    }
    void InstallModeless(PluginDialogRef dialog, PluginDialogWindowProc proc, int32_t,
                         intptr_t) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        if (proc)
            WindowProcs()[record] = proc;
        else
            WindowProcs().erase(record);
        DialKzSetEventCallback(record, proc ? CallWindowProc : nullptr);
    }
    void CloseModeless(PluginDialogRef dialog) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        DialKzSaveWindowPosition(record, nullptr);
        DialKzUnlinkDialog(record);
        WindowProcs().erase(record);
        DialKzCloseWindow(record);
    }
    bool DispatchEvent(EventRecord* event, uint8_t) override {
        int32_t result = 0;
        return DialKzDispatchEvent(event, &result);
    }
    PluginDialogRef SuspendDialogVariables() override {
        const taskuser* p = gCurrentProcessRecord;
        // Only an active dialog mode has anything to put aside.
        if (!p || p->dialogFlags2[1] == 0 || p->dialogFlags2[2] != 0) return 0;
        DialKzSaveRecord* save = DialKzNewSaveRecord();
        if (!save) return 0;
        DialKzSuspendVariables(nullptr, save);
        if (save->switched) return reinterpret_cast<PluginDialogRef>(save);
        DialKzDisposeSaveRecord(save);
        return 0;
    }
    void ResumeDialogVariables(PluginDialogRef saved) override {
        DialKzSaveRecord* save = LiveSave(saved);
        if (!save) return;
        DialKzResumeVariables(nullptr, save);
        DialKzDisposeSaveRecord(save);
    }
    PluginDialogRef SaveVariables(PluginDialogRef dialog) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return 0;
        DialKzSaveRecord* save = DialKzNewSaveRecord();
        if (!save) return 0;
        DialKzSaveVariables(record, save);
        return reinterpret_cast<PluginDialogRef>(save);
    }
    // Only the newest save of the dialog is restored: any other would unwind the wrong switch.
    void RestoreVariables(PluginDialogRef dialog, PluginDialogRef saved) override {
        DialKzRecord* record = Live(dialog);
        DialKzSaveRecord* save = LiveSave(saved);
        if (!record || !save || record->saveChain != save) return;
        DialKzRestoreVariables(record, save);
        DialKzDisposeSaveRecord(save);
    }
    void BeginUpdateVariables(PluginDialogRef dialog) override {
        if (DialKzRecord* record = Live(dialog)) DialKzBeginUpdateVariables(record);
    }
    void EndUpdateVariables(PluginDialogRef dialog) override {
        if (DialKzRecord* record = Live(dialog)) DialKzEndUpdateVariables(record);
    }
    void GotoPage(PluginDialogRef dialog, int16_t page) override {
        if (DialKzRecord* record = Live(dialog)) DialKzGotoPage(record, page);
    }
    int16_t GetCurrentPage(PluginDialogRef dialog) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzGetCurrentPage(record) : 0;
    }
    void SetUserData(PluginDialogRef dialog, int32_t data) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetUserData(record, uint32_t(data));
    }
    int32_t GetUserData(PluginDialogRef dialog) override {
        DialKzRecord* record = Live(dialog);
        return record ? int32_t(DialKzGetUserData(record)) : 0;
    }
    PluginDialogRef DialogOfWindow(PluginDialogRef window) override {
        WindowRef live = LiveWindow(window);
        return live ? reinterpret_cast<PluginDialogRef>(DialKzFromWindow(live)) : 0;
    }
    PluginDialogRef WindowOfDialog(PluginDialogRef dialog) override {
        DialKzRecord* record = Live(dialog);
        return record ? reinterpret_cast<PluginDialogRef>(DialKzWindowOf(record)) : 0;
    }
    // The window's size limits in that direction: free, or held to its present size.
    void AllowResize(PluginDialogRef dialog, bool horizontal, bool allow) override {
        DialKzRecord* record = Live(dialog);
        WindowRef window = record ? DialKzWindowOf(record) : nullptr;
        WindowRecord* entry = nullptr;
        if (!window || !FindWindowRecord(window, &entry, false) || !entry) return;
        Rect bounds{0, 0, 0, 0};
        GetWindowPortBounds(window, &bounds);
        const int16_t size =
            int16_t(horizontal ? bounds.right - bounds.left : bounds.bottom - bounds.top);
        int16_t* limits = entry->sizeLimits + (horizontal ? 0 : 2);
        limits[0] = allow ? 0 : size;
        limits[1] = allow ? INT16_MAX : size;
    }
    void GetLastObject(PluginDialogRef dialog, uint8_t* name) override {
        name[0] = 0;
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        uint8_t last[32] = {};
        DialKzGetLastObject(record, last);
        std::memcpy(name, last, size_t(std::min<uint8_t>(last[0], 31)) + 1);
    }
    void SetTimer(PluginDialogRef dialog, int32_t period, int32_t start) override {
        saisierec* context = ContextOf(Live(dialog));
        if (!context) return;
        context->timerInterval = period;
        context->timerLastTick = start ? start : int32_t(TickCount());
    }
    // The text of the focused object of the dialog the live window shows; null for a window of
    // no dialog or a dialog without a focused object.
    Handle ActiveText(PluginDialogRef window) override {
        WindowRef live = LiveWindow(window);
        DialKzRecord* record = live ? DialKzFromWindow(live) : nullptr;
        saisierec* context = ContextOf(record);
        VFormObject* focused = context && !record->closed ? FocusedObject(context) : nullptr;
        if (!focused) return nullptr;
        VText text;
        focused->GetText(&text);
        return text.NewHandleCopy(kCharSetMac, false);
    }
    void CancelValidate(PluginDialogRef dialog, bool cancelled) override {
        if (DialKzRecord* record = Live(dialog)) DialKzCancelValidate(record, cancelled);
    }
    bool GetLimits(PluginDialogRef dialog, PluginDialogLimits* limits) override {
        saisierec* context = ContextOf(Live(dialog));
        if (!context) return false;
        int16_t minimum = 0, maximum = 0;
        GetFormWidthLimits(context, &minimum, &maximum);
        limits->minWidth = minimum;
        limits->maxWidth = maximum;
        minimum = maximum = 0;
        GetFormHeightLimits(context, &minimum, &maximum);
        limits->minHeight = minimum;
        limits->maxHeight = maximum;
        return true;
    }
    void SetWindowSize(PluginDialogRef dialog, int32_t width, int32_t height) override {
        DialKzRecord* record = Live(dialog);
        saisierec* context = ContextOf(record);
        WindowRef window = record ? DialKzWindowOf(record) : nullptr;
        if (!context || !window) return;
        SizeWindow(window, int16_t(std::clamp(width, 0, int32_t(INT16_MAX))),
                   int16_t(std::clamp(height, 0, int32_t(INT16_MAX))), true);
        Rect bounds{0, 0, 0, 0};
        GetWindowPortBounds(window, &bounds);
        int32_t contentWidth = bounds.right - bounds.left;
        int32_t contentHeight = bounds.bottom - bounds.top;
        if (context->showScrollBars) {
            contentWidth -= GetScrollBarWidth();
            contentHeight -= GetScrollBarWidth();
        }
        context->SetViewWidth(int16_t(std::max(contentWidth, 0)));
        context->SetViewHeight(int16_t(std::max(contentHeight, 0)));
        DialKzWindowResized(record);
    }

    // Objects.
    void SetEnable(PluginDialogRef dialog, const uint8_t* name, bool enabled) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetEnable(record, CName(name), enabled);
    }
    bool IsEnabled(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        return record && DialKzIsEnabled(record, CName(name));
    }
    void SetEnterable(PluginDialogRef dialog, const uint8_t* name, bool enterable) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetEnterable(record, CName(name), enterable);
    }
    void ShowHideVariable(PluginDialogRef dialog, const uint8_t* name, bool show) override {
        if (DialKzRecord* record = Live(dialog)) DialKzShowHideVariable(record, CName(name), show);
    }
    void ShowHideObject(PluginDialogRef dialog, const uint8_t* name, bool show) override {
        if (DialKzRecord* record = Live(dialog)) DialKzShowHideObject(record, CName(name), show);
    }
    void SetObjectTitle(PluginDialogRef dialog, const uint8_t* name, bool byVariable,
                        const uint8_t* title) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetObjectTitle(record, CName(name), byVariable, title);
    }
    void UpdateObjectTitle(PluginDialogRef dialog, const uint8_t* name) override {
        if (DialKzRecord* record = Live(dialog)) DialKzUpdateObjectTitle(record, CName(name));
    }
    void SetEntryFilter(PluginDialogRef dialog, const uint8_t* name,
                        const uint8_t* filter) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetEntryFilter(record, CName(name), filter);
    }
    void SetDisplayFormat(PluginDialogRef dialog, const uint8_t* name,
                          const uint8_t* format) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetDisplayFormat(record, CName(name), format);
    }
    void SetVariableRect(PluginDialogRef dialog, const uint8_t* name, const Rect& rect) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetVariableRect(record, CName(name), rect);
    }
    void FindVariableRect(PluginDialogRef dialog, const uint8_t* name, Rect* rect) override {
        if (DialKzRecord* record = Live(dialog))
            *rect = DialKzFindVariableRect(record, CName(name));
    }
    void GetVariableRect(PluginDialogRef dialog, const uint8_t* name, Rect* rect) override {
        if (DialKzRecord* record = Live(dialog)) *rect = DialKzGetVariableRect(record, CName(name));
    }
    // The object's rectangle joins the pending update of the dialog's window.
    void RedrawExternalArea(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        WindowRef window = record ? DialKzWindowOf(record) : nullptr;
        if (!window) return;
        const Rect rect = DialKzGetVariableRect(record, CName(name));
        if (!EmptyRect(&rect)) InvalidateWindowRect(window, &rect);
    }
    void GotoVariable(PluginDialogRef dialog, const uint8_t* name) override {
        if (DialKzRecord* record = Live(dialog)) DialKzGotoVariable(record, CName(name));
    }
    void HighlightText(PluginDialogRef dialog, int32_t first, int32_t last) override {
        if (DialKzRecord* record = Live(dialog)) DialKzHighlightText(record, first, last);
    }
    void Set3StatesCheckBox(PluginDialogRef dialog, const uint8_t* name,
                            bool threeStates) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSet3StatesCheckBox(record, CName(name), threeStates ? 1 : 0);
    }
    void SetObjectPair(PluginDialogRef dialog, const uint8_t* name, int16_t first,
                       int16_t second) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetObjectPair(record, CName(name), first, second);
    }
    void SetBound(PluginDialogRef dialog, const uint8_t* name, bool maximum, uint8_t kind,
                  double real, const PA_Date& date) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetMinMax(record, CName(name), maximum, kind, real, date.fDay, date.fMonth,
                            date.fYear);
    }
    // The data goes into the area's 32-bit reference slot: only an address of the memory
    // manager's arena fits there; any other is not stored.
    void SetAreaHandler(PluginDialogRef dialog, const uint8_t* name, void* handler,
                        void* data) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetAreaHandler(record, CName(name), reinterpret_cast<PluginAreaHandler>(handler),
                                 int32_t(ToRef32(data)));
    }
    bool NameEquals(const uint8_t* name, const uint8_t* other) override {
        return DialKzNameEquals(name, CName(other));
    }

    // Scalar variables.
    bool GetVariable(PluginDialogRef dialog, const uint8_t* name, ValueCell* cell) override {
        DialKzRecord* record = Live(dialog);
        return record && DialKzGetVariable(record, CName(name), cell);
    }
    bool SetVariable(PluginDialogRef dialog, const uint8_t* name, const ValueCell& cell,
                     bool clearFirst) override {
        DialKzRecord* record = Live(dialog);
        return record && DialKzSetVariable(record, CName(name), &cell, clearFirst);
    }
    int32_t GetLong(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzGetLong(record, CName(name)) : 0;
    }
    void SetLong(PluginDialogRef dialog, const uint8_t* name, int32_t value) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetLong(record, CName(name), value);
    }
    double GetReal(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzGetReal(record, CName(name)) : 0;
    }
    void SetReal(PluginDialogRef dialog, const uint8_t* name, double value) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetReal(record, CName(name), value);
    }
    void GetString(PluginDialogRef dialog, const uint8_t* name, uint8_t* out) override {
        out[0] = 0;
        if (DialKzRecord* record = Live(dialog)) DialKzGetString(record, CName(name), out);
    }
    void SetString(PluginDialogRef dialog, const uint8_t* name, const uint8_t* value) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetString(record, CName(name), value);
    }
    PA_Date GetDate(PluginDialogRef dialog, const uint8_t* name) override {
        PA_Date date{0, 0, 0};
        if (DialKzRecord* record = Live(dialog)) {
            int16_t day = 0, month = 0, year = 0;
            DialKzGetDate(record, CName(name), &day, &month, &year);
            date = PA_Date{day, month, year};
        }
        return date;
    }
    void SetDate(PluginDialogRef dialog, const uint8_t* name, const PA_Date& date) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetDate(record, CName(name), date.fDay, date.fMonth, date.fYear);
    }
    int32_t GetTime(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzGetTime(record, CName(name)) : 0;
    }
    void SetTime(PluginDialogRef dialog, const uint8_t* name, int32_t seconds) override {
        if (DialKzRecord* record = Live(dialog)) DialKzSetTime(record, CName(name), seconds);
    }
    bool SetText(PluginDialogRef dialog, const uint8_t* name, Handle text) override {
        DialKzRecord* record = Live(dialog);
        return record && DialKzSetText(record, CName(name), text);
    }
    Handle GetText(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzGetText(record, CName(name)) : nullptr;
    }
    void SetPictureHandle(PluginDialogRef dialog, const uint8_t* name, Handle picture) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetPictureHandle(record, CName(name), picture);
    }

    // Arrays and lists.
    void NewArray(PluginDialogRef dialog, const uint8_t* name,
                  PluginDialogArrayKind kind) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        const CName variable(name);
        switch (kind) {
        case PluginDialogArrayKind::kString:
            DialKzNewArrayString(record, variable);
            break;
        case PluginDialogArrayKind::kText:
            DialKzNewArrayText(record, variable);
            break;
        case PluginDialogArrayKind::kLong:
            DialKzNewArrayLong(record, variable);
            break;
        case PluginDialogArrayKind::kReal:
            DialKzNewArrayReal(record, variable);
            break;
        case PluginDialogArrayKind::kPicture:
            DialKzNewArrayPicture(record, variable);
            break;
        case PluginDialogArrayKind::kDate:
            DialKzNewArrayDate(record, variable);
            break;
        case PluginDialogArrayKind::kBoolean:
            DialKzNewArrayBoolean(record, variable);
            break;
        }
    }
    void SetArrayString(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                        const uint8_t* value) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayString(record, CName(name), element, value);
    }
    void SetArrayText(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      Handle text) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayText(record, CName(name), element, text);
    }
    void SetArrayLong(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      int32_t value) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayLong(record, CName(name), element, value);
    }
    void SetArrayReal(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      double value) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayReal(record, CName(name), element, value);
    }
    void SetArrayPicture(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                         Handle picture) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayPicture(record, CName(name), element, picture);
    }
    void SetArrayPictureFromResources(PluginDialogRef dialog, const uint8_t* name,
                                      const int16_t* ids, int32_t count) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayPictureFromResources(record, CName(name), ids, count);
    }
    void SetArrayDate(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      const PA_Date& date) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayDate(record, CName(name), element, date.fDay, date.fMonth, date.fYear);
    }
    void SetArrayBoolean(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                         bool value) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayBoolean(record, CName(name), element, value);
    }
    void GetArrayString(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                        uint8_t* out) override {
        out[0] = 0;
        if (DialKzRecord* record = Live(dialog))
            DialKzGetArrayString(record, CName(name), element, out);
    }
    void GetArrayText(PluginDialogRef dialog, const uint8_t* name, int16_t element,
                      Handle into) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzGetArrayText(record, CName(name), element, into);
    }
    int32_t GetArrayLong(PluginDialogRef dialog, const uint8_t* name, int16_t element) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzGetArrayLong(record, CName(name), element) : 0;
    }
    double GetArrayReal(PluginDialogRef dialog, const uint8_t* name, int16_t element) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzGetArrayReal(record, CName(name), element) : 0;
    }
    bool GetArrayBoolean(PluginDialogRef dialog, const uint8_t* name, int16_t element) override {
        DialKzRecord* record = Live(dialog);
        return record && DialKzGetArrayBoolean(record, CName(name), element);
    }
    int32_t GetArraySize(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        return record ? std::max(DialKzGetArraySize(record, CName(name)), 0) : 0;
    }
    void DeleteArrayElements(PluginDialogRef dialog, const uint8_t* name, int32_t position,
                             int32_t count) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzDeleteArrayElements(record, CName(name), position, count);
    }
    void SetArrayFromResource(PluginDialogRef dialog, const uint8_t* name,
                              PluginDialogArraySource source, int16_t id) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        switch (source) {
        case PluginDialogArraySource::kMenu:
            DialKzSetArrayFromMenu(record, CName(name), id);
            break;
        case PluginDialogArraySource::kStringList:
            DialKzSetArrayFromStringList(record, CName(name), id);
            break;
        case PluginDialogArraySource::kTextList:
            DialKzSetArrayFromTextList(record, CName(name), id);
            break;
        }
    }
    // A plug-in's dialog lists the tables and fields of the open database: the plug-in's
    // request names no database.
    void SetArrayFromTableList(PluginDialogRef dialog, const uint8_t* name,
                               bool virtualNumbering) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayTextFromTableList(GetOpenDataFile(), record, CName(name),
                                            virtualNumbering);
    }
    void SetArrayFromFieldList(PluginDialogRef dialog, const uint8_t* name, int16_t table,
                               bool virtualNumbering, const uint8_t* filter) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        const DataFileContext* db = GetOpenDataFile();
        if (filter)
            DialKzSetArrayTextFromFieldList(db, record, CName(name), table, virtualNumbering,
                                            CName(filter));
        else
            DialKzSetArrayTextFromFieldList(db, record, CName(name), table, virtualNumbering,
                                            nullptr);
    }
    void SetArrayFromText(PluginDialogRef dialog, const uint8_t* name, Handle text,
                          int32_t mode) override {
        if (DialKzRecord* record = Live(dialog))
            DialKzSetArrayTextFromText(record, CName(name), text,
                                       int16_t(std::clamp(mode, -1, int32_t(INT16_MAX))));
    }
    int32_t FindArrayLong(PluginDialogRef dialog, const uint8_t* name, int32_t start,
                          int32_t value) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzFindArrayLong(record, CName(name), value, std::max(start, 1)) : -1;
    }
    int32_t FindArrayReal(PluginDialogRef dialog, const uint8_t* name, int32_t start,
                          double value) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzFindArrayReal(record, CName(name), value, std::max(start, 1)) : -1;
    }
    int32_t FindArrayString(PluginDialogRef dialog, const uint8_t* name, int32_t start,
                            const uint8_t* value) override {
        DialKzRecord* record = Live(dialog);
        return record ? DialKzFindArrayString(record, CName(name), value, std::max(start, 1)) : -1;
    }
    // Only a list the chain of live lists holds is disposed (and its memory freed).
    void DisposeHList(PluginDialogRef dialog, const uint8_t* name) override {
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        if (HListRef list = HListFromReference(DialKzGetLong(record, CName(name))))
            HListDispose(list);
    }
    bool GetHListRows(PluginDialogRef dialog, const uint8_t* name, int32_t* rows,
                      int32_t* current) override {
        HListRef list = ListOfVariable(dialog, name);
        if (!list) return false;
        *rows = list->rowCount;
        *current = list->currentRow;
        return true;
    }
    void SetHListCurrentRow(PluginDialogRef dialog, const uint8_t* name, int32_t row) override {
        if (HListRef list = ListOfVariable(dialog, name))
            list->currentRow = static_cast<int16_t>(std::clamp<int32_t>(row, 0, list->rowCount));
    }
    bool GetHListTableField(PluginDialogRef dialog, const uint8_t* name, int32_t* descriptor,
                            int32_t* field) override {
        DialKzRecord* record = Live(dialog);
        return record && DialKzGetListCurrentItem(record, CName(name), descriptor, field, nullptr);
    }
    bool SelectHListTableField(PluginDialogRef dialog, const uint8_t* name, int32_t descriptor,
                               int16_t field) override {
        DialKzRecord* record = Live(dialog);
        HListRef list = record ? HListFromReference(DialKzGetLong(record, CName(name))) : nullptr;
        return list && HListSelectTableFieldItem(list, descriptor, field, nullptr, true);
    }

    bool StoreTableFieldList(PluginDialogRef dialog, const uint8_t* name, int32_t reference,
                             bool sorted) override {
        HListRef list = HListFromReference(reference);
        if (!list) return false;
        DialKzRecord* record = Live(dialog);
        if (!record) {
            HListDispose(list);
            return false;
        }
        const CName variable(name);
        HListRef old = HListFromReference(DialKzGetLong(record, variable));
        if (old && old != list) HListDispose(old);
        if (sorted) HListSort(list, true);
        HListUpdateRows(list);
        DialKzSetLong(record, variable, reference);
        return true;
    }
    void GetDragInfo(PluginDialogRef dialog, PluginDialogDrag* out) override {
        *out = PluginDialogDrag{};
        DialKzRecord* record = Live(dialog);
        if (!record) return;
        DialKzDragInfo drag{};
        DialKzGetDragInfo(record, &drag);
        std::memcpy(out->target, drag.target, sizeof out->target);
        std::memcpy(out->source, drag.source, sizeof out->source);
        out->v = drag.point.v;
        out->h = drag.point.h;
        out->targetElement = drag.targetElement;
        out->sourceElement = drag.sourceElement;
        out->sourceDialog = reinterpret_cast<PluginDialogRef>(drag.sourceDialog);
    }

private:
    // The live list whose reference the dialog's long integer variable holds, its rows brought
    // up to date; null for anything else.
    static HListRef ListOfVariable(PluginDialogRef dialog, const uint8_t* name) {
        DialKzRecord* record = Live(dialog);
        int32_t reference = 0;
        if (!record || !DialKzGetExactLong(record, CName(name), &reference)) return nullptr;
        HListRef list = HListFromReference(reference);
        if (list) HListUpdateRows(list);
        return list;
    }
};

// The dialog of the running form context, while the process uses that dialog's variables.
class AreaDialogs final : public IAreaHandlerDialogs {
public:
    const void* CurrentDialog() override {
        if (!DialKzUsingDialogVariables() || !gCurrentProcessRecord) return nullptr;
        VFormContext* context = CurrentFormContextOr(nullptr);
        DialKzRecord* record = context ? context->GetDialogRecord() : nullptr;
        if (!record || !DialKzIsLiveRecord(record)) return nullptr;
        return record->variables == gCurrentProcessRecord->processVariables ? record : nullptr;
    }
};

// What the dialogs install for the plug-ins' selectors and areas.
struct SelectorServiceObjects {
    SelectorServices selectors;
    AreaDialogs areas;
};
SelectorServiceObjects gSelectorServices;

} // namespace

void InstallDialKzSelectorServices() {
    SetPluginDialogServices(&gSelectorServices.selectors);
    SetAreaHandlerDialogs(&gSelectorServices.areas);
}

void RemoveDialKzSelectorServices() {
    SetAreaHandlerDialogs(nullptr);
    SetPluginDialogServices(nullptr);
    EventProcs().clear();
    WindowProcs().clear();
}

bool AreDialKzSelectorServicesAtStart() {
    return &PluginDialogServices() == &gSelectorServices.selectors && gProcs.event.empty() &&
           gProcs.window.empty();
}
