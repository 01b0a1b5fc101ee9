#include "forms/execution/FormMouse.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "access/VSecurityManager.h"
#include "forms/execution/ButtonStrip.h"
#include "forms/execution/FormEventMasks.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormKeys.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "language/MethodLookup.h"
#include "shell/globals/AppState.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"

namespace {

constexpr int32_t kFormEventCloseBox = 22;

bool IsThisFormsWindow(const saisierec* context, WindowRef window) {
    return window && window == context->window;
}

// Entry ends cancelled as the close box ends it.
void EndCancelled(saisierec* context) {
    context->entryDone = 1;
    context->entryCancelled = 1;
    context->action = kStandardActionCancel;
}

// The design process's call command, posted when a dialog's close box is Option-clicked there.
constexpr OSType kDesignCallCommand = 0x63414C4C; // 'cALL'
constexpr int32_t kMethodRecordSize = 44;
constexpr int32_t kMethodIdOffset = 32;

uint16_t BigEndian16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

// The close-box method kept in the process's top form-stack entry: its 'CCKz' id, 0 when no
// method of that name exists or the current user is outside its access group. *named tells
// whether the entry names a method at all.
int16_t CloseBoxMethodId(bool* named) {
    *named = false;
    taskuser* const process = gCurrentProcessRecord;
    const FormStackEntry* top = process && process->formStackCount > 0
                                    ? GetFormStackEntry(process, process->formStackCount)
                                    : nullptr;
    if (!top || top->fCloseBoxMethod[0] == 0) return 0;
    *named = true;
    Str255 name;
    const uint8_t length = std::min<uint8_t>(top->fCloseBoxMethod[0], kProjectMethodNameMax);
    name[0] = length;
    std::memcpy(name + 1, top->fCloseBoxMethod + 1, length);
    Handle list = ProjectMethodList();
    const int16_t number = FindProjectMethodByName(list, ProjectMethodCount(), name, true);
    if (number <= 0 || !list || !*list || GetHandleSize(list) < Size(number) * kMethodRecordSize)
        return 0;
    const auto* record = reinterpret_cast<const uint8_t*>(*list) + (number - 1) * kMethodRecordSize;
    const int16_t group = int16_t(BigEndian16(record + kProjectMethodGroupOffset));
    if (group != 0 && !CurrentUserInGroup(group)) return 0;
    return int16_t(BigEndian16(record + kMethodIdOffset));
}

void CloseBox(saisierec* context, const EventRecord& event, WindowRef window) {
    IFormClipboardWindow& clipboard = FormClipboardWindow();
    if (window && window == clipboard.ClipboardWindowRef()) {
        if (TrackGoAway(window, event.where)) clipboard.CloseClipboardWindow();
        return;
    }
    if (!IsThisFormsWindow(context, window)) return;
    if (!TrackGoAway(window, event.where)) return;
    if (context->GetDialogRecord()) {
        if (FocusedEntryPasses(context)) EndCancelled(context);
        // The running process is the design process: the command goes to its own slot.
        taskuser* const running = gCurrentProcessRecord;
        if (AppState().designProcessNumber != 0 && running &&
            running->processNumber == AppState().designProcessNumber && running->fiberSlot > 0 &&
            (event.modifiers & optionKey))
            PostCommandToProcess(running->fiberSlot, kDesignCallCommand, 0);
        return;
    }
    taskuser* const process = gCurrentProcessRecord;
    if (!process || process->formStackCount <= 0 || !FocusedEntryPasses(context)) return;
    bool named = false;
    const int16_t method = CloseBoxMethodId(&named);
    if (named) {
        // A method that is not found, or that the user may not run, leaves the form open.
        if (method != 0)
            RunFormEventMethods(context, kFormEventCloseBox, method, nullptr, nullptr, false);
        return;
    }
    if (IsFormHeaderEventEnabled(context->GetFormHeader(), kFormEventCloseBox)) {
        RunFormEventMethods(context, kFormEventCloseBox, 0, nullptr, nullptr, false);
        return;
    }
    EndCancelled(context);
    (void)ValidateLeaveCurrentObject(context, false);
}

// The clipboard window's smallest size.
constexpr int16_t kClipboardMinWidth = 100;
constexpr int16_t kClipboardMinHeight = 70;

void GrowBox(saisierec* context, const EventRecord& event, WindowRef window) {
    if (!window) return;
    if (window == FormClipboardWindow().ClipboardWindowRef()) {
        const Rect limits = {kClipboardMinHeight, kClipboardMinWidth, INT16_MAX, INT16_MAX};
        Rect content{};
        ResizeWindow(window, event.where, &limits, &content);
        return;
    }
    WindowRef const front = FrontNonFloatingWindow();
    if (window != front) {
        SelectWindow(window);
        return;
    }
    if (!IsThisFormsWindow(context, window)) {
        FormDispatch().HandleEventForWindow(window, event);
        return;
    }
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    GetFormWindowLimits(context, &minW, &maxW, &minH, &maxH);
    const Rect limits = {minH, minW, maxH, maxW};
    Rect content{};
    if (ResizeWindow(window, event.where, &limits, &content))
        AdaptToWindowSize(context, true, false);
}

void ZoomBox(saisierec* context, const EventRecord& event, WindowRef window, int16_t part) {
    if (window && window == FormClipboardWindow().ClipboardWindowRef()) {
        if (TrackBox(window, event.where, part)) ZoomWindow(window, part, false);
        return;
    }
    if (!IsThisFormsWindow(context, window)) {
        if (window) FormDispatch().HandleEventForWindow(window, event);
        return;
    }
    if (!TrackBox(window, event.where, part)) return;
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    GetFormWindowLimits(context, &minW, &maxW, &minH, &maxH);
    Point ideal{maxH, maxW};
    ZoomWindowIdeal(window, part, &ideal);
    Rect port{};
    GetPortBounds(GetWindowPort(window), &port);
    const int16_t width = int16_t(port.right - port.left);
    const int16_t height = int16_t(port.bottom - port.top);
    const int16_t clampedW = std::clamp(width, minW, std::max(minW, maxW));
    const int16_t clampedH = std::clamp(height, minH, std::max(minH, maxH));
    if (clampedW != width || clampedH != height) SizeWindow(window, clampedW, clampedH, true);
    AdaptToWindowSize(context, true, false);
}

} // namespace

void ContentClick(saisierec* context, const EventRecord& click) {
    if (!context || !context->window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(context->window));
    Point local = click.where;
    GlobalToLocal(&local);
    // The form's scroll bars are drawn without native controls and list forms are not built,
    // so neither takes the click: the strip and then the objects do.
    if (context->buttonStrip && ClickButtonStrip(context->buttonStrip, local) != 0) {
        SetPort(saved);
        return;
    }
    // The object is found at the window point; its tracking takes the click as it came, in
    // global coordinates, and finds the window point itself.
    if (VFormObject* object = context->FindObjectAt(local, true)) object->TrackMouse(click);
    SetPort(saved);
}

void HandleMouseDown(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (!context || !state.event) return;
    const EventRecord event = *state.event;
    WindowRef window = nullptr;
    int16_t part = FindWindow(event.where, &window);
    WindowRef const modal = GetModalFocusWindow();
    if (modal && window != context->window) part = inDesk;
    switch (part) {
    case inDesk:
        if (modal) PerformStandardAction(kStandardActionCancel, nullptr, context);
        break;
    case inContent:
        if (IsThisFormsWindow(context, window)) ContentClick(context, event);
        break;
    case inDrag: {
        if (!window) break;
        const Rect everywhere = {-32000, -32000, 32000, 32000};
        DragWindow(window, event.where, &everywhere);
        break;
    }
    case inGrow:
        GrowBox(context, event, window);
        break;
    case inGoAway:
        CloseBox(context, event, window);
        break;
    case inZoomIn:
    case inZoomOut:
        ZoomBox(context, event, window, part);
        break;
    case inMenuBar:
        // The menu bar (or a tool bar button) gives the choice, run as a Command key's is.
        RunMenuChoice(context, uint32_t(MenuSelectWithToolBar(&event)));
        HiliteMenu(0);
        break;
    default:
        // System windows: nothing.
        break;
    }
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 1;
}
