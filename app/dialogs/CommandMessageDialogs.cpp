#include "dialogs/CommandMessageDialogs.h"

#include <kzmac/QuickDraw.h>

#include <cstring>

#include "commands/CommandDialogs.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "forms/execution/saisierec.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"

namespace {

constexpr unsigned char kEmptyText[1] = {0};

bool ProcessAborted() {
    return gCurrentProcessRecord && gCurrentProcessRecord->abort;
}

// A copy of a non-empty title for the form engine to give its button; null for none.
StringPtr TitleCopy(ConstStr255Param title, Str255 out) {
    if (!title || title[0] == 0) return nullptr;
    std::memcpy(out, title, size_t(title[0]) + 1);
    return out;
}

// Modal steps until one ends the dialog; an abort, seen before a step or during one, ends it
// cancelled whatever the last step's flag says.
bool RunToEnd(DialKzRecord* record) {
    bool cancelled = false;
    for (;;) {
        if (ProcessAborted()) return false;
        unsigned char hit[32] = {0};
        const bool ended = DialKzModalDialog(record, hit, &cancelled, nullptr);
        if (ProcessAborted()) return false;
        if (ended) return !cancelled;
    }
}

} // namespace

bool RunCommandMessageDialog(const MessageDialogRequest& request, unsigned char* entered) {
    if (entered) entered[0] = 0;
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    DialKzRecord* record = DialKzNewDialog(true);
    if (!record) return false;
    DialKzSetString(record, "mess0", request.message ? request.message : kEmptyText);
    if (request.defaultText) DialKzSetString(record, "Ent0", request.defaultText);
    Str255 accept = {0}, cancel = {0};
    record->formContext->okTitle = TitleCopy(request.acceptTitle, accept);
    record->formContext->cancelTitle = TitleCopy(request.cancelTitle, cancel);
    const Rect empty = {0, 0, 0, 0};
    bool accepted = false;
    if (DialKzOpenDialog(request.form, &empty, kDialKzModal, request.windowType, false, record,
                         false)) {
        DialKzSetHeadlessDefault(record, request.headlessAccepts);
        accepted = RunToEnd(record);
        if (entered && request.defaultText) DialKzGetString(record, "Ent0", entered);
    }
    DialKzCloseDialog(record, false);
    SetPort(savedPort);
    return accepted;
}
