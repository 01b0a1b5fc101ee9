#include "commands/AlertDialogs.h"

#include <cstring>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/TextCells.h"
#include "language/CompiledMode.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/ProcessTable.h"
#include "shell/windows/WindowTable.h"

namespace {

constexpr const char kAlertForm[] = "runAlert";
constexpr const char kConfirmForm[] = "doconfirm";
constexpr const char kRequestForm[] = "Ask2";
// GetFirstDocumentWindow answers below this for a window of type 1 or none.
constexpr int32_t kFirstNonPlainDocumentType = 4;
constexpr int16_t kDialogOverPlainWindows = 5;
constexpr int16_t kDialogOverOtherWindows = 1;

// Parameter n as a text of at most `max` (255 or 80) characters, cut without splitting a
// two-byte character; the empty text when the call has no such parameter.
void TextParameter(const CommandCall* call, int16_t n, uint8_t max, Str255 out) {
    out[0] = 0;
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return;
    if (max <= kRequestTextMax)
        ValueToString80(*cell, out);
    else
        (void)ValueToString255(*cell, out);
}

// While the list form display draws its records no dialog may show: error 79, raised without a
// line under compiled code, on the running line in a method and not at all outside both.
bool RefusedWhileDrawing() {
    const taskuser* process = gCurrentProcessRecord;
    if (!process || !process->drawingFlag) return false;
    if (IsCompiledMode())
        RaiseRuntimeError(kErrorDialogWhileDrawing);
    else if (CurrentMethodContext())
        RaiseRuntimeErrorAtLine(kErrorDialogWhileDrawing);
    return true;
}

// The dialog of the form with the message and titles, in the window type of the commands'
// dialogs; headless it ends accepted or cancelled as asked.
MessageDialogRequest Request(const char* form, ConstStr255Param message, ConstStr255Param accept,
                             ConstStr255Param cancel, bool headlessAccepts) {
    MessageDialogRequest request;
    request.form = form;
    request.message = message;
    request.acceptTitle = accept;
    request.cancelTitle = cancel;
    request.windowType = AlertDialogWindowType();
    request.headlessAccepts = headlessAccepts;
    return request;
}

// The message and titles of 41 and 162 on their form; whether it was accepted.
bool RunMessageCommandDialog(const CommandCall* call, const char* form) {
    Str255 message, accept, cancel;
    TextParameter(call, 1, kAlertMessageMax, message);
    TextParameter(call, 2, kRequestTextMax, accept);
    TextParameter(call, 3, kRequestTextMax, cancel);
    return CommandDialogs().RunMessageDialog(Request(form, message, accept, cancel, true), nullptr);
}

} // namespace

int16_t AlertDialogWindowType() {
    WindowRef window = nullptr;
    return GetFirstDocumentWindow(&window) < kFirstNonPlainDocumentType ? kDialogOverPlainWindows
                                                                        : kDialogOverOtherWindows;
}

bool RunRequestDialog(ConstStr255Param message, Str255 text, ConstStr255Param acceptTitle,
                      ConstStr255Param cancelTitle) {
    Str255 shown, entry, accept, cancel;
    const auto cut = [](Str255 out, ConstStr255Param in) {
        out[0] = 0;
        if (in) std::memcpy(out, in, size_t(in[0]) + 1);
        TruncatePStringSafely(out, kRequestTextMax);
    };
    cut(shown, message);
    cut(entry, text);
    cut(accept, acceptTitle);
    cut(cancel, cancelTitle);
    MessageDialogRequest request = Request(kRequestForm, shown, accept, cancel, false);
    request.defaultText = entry;
    unsigned char entered[256] = {0};
    const bool accepted = CommandDialogs().RunMessageDialog(request, entered);
    TruncatePStringSafely(entered, kRequestTextMax);
    std::memcpy(text, entered, size_t(entered[0]) + 1);
    return accepted;
}

void AlertCommand(CommandCall* call) {
    if (RefusedWhileDrawing()) return;
    (void)RunMessageCommandDialog(call, kAlertForm);
}

void ConfirmCommand(CommandCall* call) {
    if (RefusedWhileDrawing()) return;
    SetCommandOK(0);
    SetCommandOK(RunMessageCommandDialog(call, kConfirmForm) ? 1 : 0);
    StoreCommandOK();
}

void RequestCommand(CommandCall* call) {
    if (RefusedWhileDrawing()) return;
    Str255 message, text, accept, cancel;
    TextParameter(call, 1, kAlertMessageMax, message);
    TextParameter(call, 2, kRequestTextMax, text);
    TextParameter(call, 3, kRequestTextMax, accept);
    TextParameter(call, 4, kRequestTextMax, cancel);
    // A stop asked of a long operation before the request is not the request's: it is put
    // aside while the dialog runs and back after.
    const uint8_t keptStopRequest = gStopRequest;
    gStopRequest = 0;
    const bool accepted = RunRequestDialog(message, text, accept, cancel);
    if (!accepted) text[0] = 0;
    SetCommandOK(accepted ? 1 : 0);
    StoreCommandOK();
    gStopRequest = keptStopRequest;
    if (call->result) ValueParamToText(text, *call->result);
}
