/*
 * Delivers a text drop to a form object's view, giving up with false at the first check that
 * fails. The window, its form and the object's record are confirmed in that order before the
 * target is used; then focus moves, the view takes the text and a control is notified.
 */
#include "forms/execution/TextViewDropDelivery.h"

#include <kzmac/MacWindows.h>

#include "textedit/VFrameTextEdit.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/windows/WindowTable.h"

namespace {

// The form event of a text dropped into an object.
constexpr int32_t kDropEvent = 45;
constexpr int32_t kFocusDirection = 1;

// Whether the context's form holds the object as the runtime object of the record.
bool FormHoldsObject(VFormContext* context, FormRecordHandle record, VFormObject* object) {
    FormRecordHandle header = context->GetFormHeader();
    if (!header || !record) return false;
    VFormObjectIterator it(header);
    while (VFormObject* o = it.NextObject())
        if (o == object) return it.Current() == record;
    return false;
}

class TextViewDropDelivery final : public ITextViewDrops {
public:
    bool DeliverTextDrop(const TextViewDrop& drop) override { return DeliverTextViewDrop(drop); }
};

TextViewDropDelivery gTextViewDropDelivery;

} // namespace

bool DeliverTextViewDrop(const TextViewDrop& drop) {
    if (!drop.window || !IsValidWindowPtr(drop.window) || !drop.target || !drop.text) return false;
    VFormContext* context = VFormContext::FromObject(GetWindowAttachedObject(drop.window));
    if (!context || !FormHoldsObject(context, drop.record, drop.target)) return false;
    // The attached context may itself be the entry context; otherwise its record context is used.
    saisierec* root = dynamic_cast<saisierec*>(context);
    if (!root) root = context->GetRecordContext();
    if (!root) return false;
    FormContextSetFocusObject(root, drop.target, kFocusDirection);
    // Setting the focus may not succeed, so the result is checked before any text is inserted.
    if (!drop.target->HasFocus()) return false;
    auto* view = dynamic_cast<VFrameTextEdit*>(drop.target->GetView());
    if (!view) return false;
    // A drag within one view with Option held sets both flags; DropText receives both.
    const bool move = drop.options[kTextDropSameView] != 0;
    const bool copy = drop.options[kTextDropOption] != 0;
    view->DropText(*drop.text, drop.position, move, copy);
    // Sent after the insertion, so the event follows the changed text.
    if (dynamic_cast<VFormObject_Control*>(drop.target)) drop.target->SendEvent(kDropEvent, 0);
    return true;
}

void InstallTextViewDropDelivery() {
    SetTextViewDrops(&gTextViewDropDelivery);
}

void RemoveTextViewDropDelivery() {
    SetTextViewDrops(nullptr);
}
