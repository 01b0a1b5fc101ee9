/*
 * Turns window references into the 32-bit numbers that methods hold, and such numbers back into
 * windows, then runs the window commands on the result. A command that takes a window gets it
 * through ResolveWindowParameter, which compares the number with the front-to-back window list and
 * then with the external windows' table. The listing commands share one set of filters, so the
 * front window answered is the first one listed for the same star. Nothing is cached between
 * calls: each command walks the live list again.
 */
#include "commands/WindowReferences.h"

#include <kzmac/MacWindows.h>

#include <vector>

#include "commands/BlobParameters.h"
#include "commands/FormWindows.h"
#include "commands/TextCells.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ValueCells.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessTable.h"
#include "shell/windows/HelpTipWindow.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

// A reference above 0x7FFFFFFF comes out negative: 0x80000001 is handed over as -2147483647.
// ResolveWindowParameter casts back to unsigned before it compares, so the same window is found.
int32_t NumberOfWindow(WindowRef window) {
    return static_cast<int32_t>(ToRef32(window));
}

// The tool bar's own window and the help tip are never listed nor walked to.
bool IsToolBarOrHelpTip(WindowRef window) {
    // Both globals may be null, so each is tested first; otherwise a null window would match a
    // missing tip or bar.
    if (gHelpTipWindow && window == gHelpTipWindow) return true;
    return gToolBar && gToolBar->GetWindow() && window == gToolBar->GetWindow();
}

// What the walk of 448 steps over: an invisible window, the tool bar's, the help tip, class 21.
bool IsSkippedWindow(WindowRef window) {
    // The status of GetWindowClass is ignored, so the class starts at 0, which is not the class
    // tested below.
    WindowClass windowClass = 0;
    (void)GetWindowClass(window, &windowClass);
    return !IsWindowVisible(window) || IsToolBarOrHelpTip(window) ||
           windowClass == kUnregisteredWindowClass;
}

// Stricter than the walk of 448, which applies IsSkippedWindow alone and so also stops at
// auxiliary windows.
bool IsListedWindow(WindowRef window, bool includeAuxiliary) {
    return !IsSkippedWindow(window) && (includeAuxiliary || !IsAuxiliaryLayerWindow(window));
}

std::vector<WindowRef> ListedWindows(bool includeAuxiliary) {
    std::vector<WindowRef> listed;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsListedWindow(w, includeAuxiliary)) listed.push_back(w);
    return listed;
}

// Inside a form dialog's context: a built-in dialog shows its form in the process (its first
// dialog flag set) and the dialog is not suspended (the second clear).
bool InFormDialogContext(const taskuser* process) {
    return process->dialogFlags2[1] != 0 && process->dialogFlags2[2] == 0;
}

void StoreWindowResult(const CommandCall* call, WindowRef window) {
    SetNumberResult(call, NumberOfWindow(window));
}

// The external test comes first, so a plug-in's window answers 5 whatever its type code. Otherwise
// the type decides: type 3 gives 14, type 6 gives 9, and a type outside 1 to 6 gives 0, as does no
// window.
int32_t KindOfWindow(WindowRef window) {
    if (!window) return 0;
    if (IsPluginWindow(window)) return kExternalWindowKind;
    switch (GetWindowTypeCode(window)) {
    case 1:
        return kPlainTypeWindowKind;
    case 2:
    case 3:
        return kPaletteTypeWindowKind;
    case 4:
    case 5:
    case 6:
        return kDialogTypeWindowKind;
    default:
        return 0;
    }
}

} // namespace

WindowRef ProcessOutputWindow(const taskuser* process) {
    return process ? WindowOfRef32(process->formStackTop) : nullptr;
}

WindowRef ProcessBaseWindow(const taskuser* process) {
    return process ? WindowOfRef32(process->formStackReturnWindow) : nullptr;
}

WindowRef DefaultCommandWindow(const taskuser* process) {
    if (!process) return nullptr;
    // This answer is final even when it is null: inside a dialog's context the command gets no
    // window rather than one of the process's own.
    if (InFormDialogContext(process)) return FormWindows().CurrentFormWindow();
    if (WindowRef output = ProcessOutputWindow(process)) return output;
    return ProcessBaseWindow(process);
}

WindowRef ResolveWindowParameter(const CommandCall* call, int16_t n) {
    // Only an absent parameter falls back to the default window; an explicit 0 means no window.
    if (call->parameterCount < n) return DefaultCommandWindow(gCurrentProcessRecord);
    const uint32_t number = static_cast<uint32_t>(NumberParameter(call, n, 0));
    if (number == 0) return nullptr;
    // The number is compared with live references and never turned into a pointer, so a stale
    // number matches nothing here instead of reaching a closed window.
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (ToRef32(w) == number) return w;
    if (CountPluginWindows() > 0)
        if (const PluginWindowEntry* entry = GetPluginWindowEntry(FindPluginWindowByData(number)))
            return entry->window;
    return nullptr;
}

WindowRef GetFrontListedWindow(bool includeAuxiliary) {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsListedWindow(w, includeAuxiliary)) return w;
    return nullptr;
}

void SetWindowTitleCommand(CommandCall* call) {
    Str255 title = {0};
    // Without a value the title stays empty, and the window is then given an empty title.
    if (const ValueCell* cell = ValueParameter(call, 1)) (void)ValueToString255(*cell, title);
    if (WindowRef window = ResolveWindowParameter(call, 2)) SetWindowTitleIfChanged(window, title);
}

void ShowOrHideWindowCommand(CommandCall* call) {
    WindowRef window = ResolveWindowParameter(call, 1);
    if (!window) return;
    if (call->commandNumber == kShowWindowCommand)
        ShowAppWindow(window);
    else
        HideAppWindow(window);
}

// The windows are collected before the array is touched because its size must be known first. A
// true answer from the resize ends the command with no element written. Elements count from 1, so
// the front window, listed[0], goes into element 1.
void WindowListCommand(CommandCall* call) {
    const std::vector<WindowRef> listed = ListedWindows(IsStarParameter(call, 2));
    ValueCell cell{};
    if (ResizeNumberArrayParam(ParametersOf(call), 1, static_cast<int32_t>(listed.size()), &cell))
        return;
    for (size_t i = 0; i < listed.size(); ++i)
        (void)SetNumberArrayElement(cell, static_cast<int32_t>(i + 1), NumberOfWindow(listed[i]));
}

void WindowKindCommand(CommandCall* call) {
    SetNumberResult(call, KindOfWindow(ResolveWindowParameter(call, 1)));
}

void WindowProcessCommand(CommandCall* call) {
    WindowRef window = ResolveWindowParameter(call, 1);
    SetNumberResult(call, window ? GetWindowProcess(window) : 0);
}

void FrontWindowCommand(CommandCall* call) {
    StoreWindowResult(call, GetFrontListedWindow(IsStarParameter(call, 1)));
}

void NextWindowCommand(CommandCall* call) {
    WindowRef next = nullptr;
    // The starting window itself is not filtered, so the walk can begin at a hidden one. It ends
    // at the first window not stepped over, or at null, which is answered as 0.
    if (WindowRef window = ResolveWindowParameter(call, 1))
        for (next = GetNextWindow(window); next && IsSkippedWindow(next);)
            next = GetNextWindow(next);
    StoreWindowResult(call, next);
}

void WindowAtPointCommand(CommandCall* call) {
    Point where;
    where.h = static_cast<int16_t>(NumberParameter(call, 1, 0));
    where.v = static_cast<int16_t>(NumberParameter(call, 2, 0));
    WindowRef window = nullptr;
    const WindowPartCode part = FindWindow(where, &window);
    // The part code is stored only when a third parameter is given. If that parameter is not a
    // variable, the command returns before any result is stored.
    if (call->parameterCount >= 3) {
        const CommandParameters parameters = ParametersOf(call);
        if (!GetParamVariable(parameters, 3)) return;
        SetParamLong(parameters, 3, part);
    }
    StoreWindowResult(call, window);
}

void WindowTitleCommand(CommandCall* call) {
    Str255 title = {0};
    if (WindowRef window = ResolveWindowParameter(call, 1)) GetWTitle(window, title);
    // Byte 0 holds the length, so the text starts at title + 1; with no window the length is 0 and
    // the result is an empty text.
    if (call->result) StoreTextResult(*call->result, title + 1, title[0]);
}

void CurrentFormWindowCommand(CommandCall* call) {
    StoreWindowResult(call, FormWindows().CurrentFormWindow());
}
