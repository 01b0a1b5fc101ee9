#include "forms/execution/RunningFormServices.h"

#include <kzmac/Events.h>
#include <kzmac/TextEdit.h>

#include <cstring>

#include "commands/RunningForms.h"
#include "drawing/SpellChecking.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Subform.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VUniString.h"

namespace {

VFormContext* ContextOf(void* formContext) {
    return VFormContext::FromObject(formContext);
}

saisierec* RecordFormOf(void* formContext) {
    VFormContext* context = ContextOf(formContext);
    return context ? context->GetRecordContext() : nullptr;
}

// The text engine of the record form's current entry object, or null.
VFrameTextEdit* EntryTextFrameOf(void* formContext) {
    saisierec* form = RecordFormOf(formContext);
    return form ? dynamic_cast<VFrameTextEdit*>(CallFocusedObjectSlot60(form)) : nullptr;
}

void StoreScrollRequest(VFormListContext* list, int32_t position, int16_t mode) {
    list->pendingScrollPosition = position;
    list->pendingScrollMode = mode;
}

class RunningFormsOverContexts final : public IRunningForms {
public:
    void* RunningContext(void* methodFormContext) override {
        VFormContext* context = CurrentFormContextOr(ContextOf(methodFormContext));
        return ContextOf(context);
    }
    bool IsDataEntry(void* formContext) override {
        const saisierec* form = RecordFormOf(formContext);
        return form && !form->dialogRecord && form->live && !form->entryDone;
    }
    void RefuseEntry(void* formContext) override {
        if (saisierec* form = RecordFormOf(formContext)) form->entryRejected = 1;
    }
    void RefuseField(void* formContext, int16_t table, int16_t field) override {
        if (saisierec* form = RecordFormOf(formContext)) {
            form->rejectFieldA = table;
            form->rejectFieldB = field;
        }
    }
    FormRecordHandle FormHeader(void* formContext) override {
        const VFormContext* context = ContextOf(formContext);
        return context ? context->GetFormHeader() : nullptr;
    }
    void MarkLayoutChanged(void* formContext) override {
        if (VFormContext* context = ContextOf(formContext)) context->MarkLayoutChanged();
    }
    // The object whose method runs has put its data source in the process record for the run.
    bool DescribeCurrentObject(void* formContext, PointerBlock* out) override {
        const taskuser* process = gCurrentProcessRecord;
        if (!ContextOf(formContext) || !process || !process->runningObject) return false;
        std::memcpy(out, process->runningObject, sizeof *out);
        return true;
    }
    void StartTimer(void* formContext, int32_t ticks) override {
        saisierec* form = RecordFormOf(formContext);
        if (!form) return;
        form->timerInterval = ticks;
        form->timerLastTick = int32_t(TickCount());
    }
    // The text engine's whole text is copied; a system text control lends its own handle.
    Handle EntryText(void* formContext, bool* copied) override {
        *copied = false;
        saisierec* form = RecordFormOf(formContext);
        if (!form) return nullptr;
        if (VFrameTextEdit* frame = EntryTextFrameOf(formContext)) {
            VText content;
            frame->GetText(content, 0, -1);
            Handle text = content.NewHandleCopy(kCharSetMac, false);
            *copied = text != nullptr;
            return text;
        }
        TEHandle control = GetFocusedControlView(form);
        return control && *control ? (*control)->hText : nullptr;
    }
    void ShowScrollBars(void* object, bool horizontal, bool vertical) override {
        static_cast<VFormObject*>(object)->SetScrollBars(horizontal, vertical);
    }
    void RequestFocus(void* formContext, const MethodToken* dataSource, ConstStr255Param name,
                      bool withValue, int32_t value) override {
        saisierec* form = RecordFormOf(formContext);
        if (!form) return;
        auto* reference = new VFormObjectRef(dataSource, dataSource ? nullptr : name);
        if (withValue)
            FormContextSetObjectRefWithArgument(form, reference, value);
        else
            FormContextSetObjectRef(form, reference);
        reference->Release();
    }
    int32_t ListRowIndex(void* formContext) override {
        const VFormListContext* list = AsFormListContext(ContextOf(formContext));
        return list ? list->currentRow : -1;
    }
    void SpellCheckEntry(void* formContext) override {
        if (VFrameTextEdit* frame = EntryTextFrameOf(formContext)) SpellCheckTextFrame(frame);
    }
    // A list's records are those of its table: a field of that table designates them.
    bool RequestListScroll(void* formContext, const MethodToken* dataSource, ConstStr255Param,
                           int32_t position, int16_t mode) override {
        VFormContext* context = ContextOf(formContext);
        VFormListContext* list = AsFormListContext(context);
        if (!list || !dataSource || TokenKindOf(*dataSource) != kTokenField) return false;
        if (FieldTokenTable(*dataSource) != context->GetTableNumber()) return false;
        StoreScrollRequest(list, position, mode);
        return true;
    }
    void ScrollObject(void* object, int32_t position, int16_t mode) override {
        auto* formObject = static_cast<VFormObject*>(object);
        if (auto* subform = dynamic_cast<VFormObject_Subform*>(formObject)) {
            if (VFormListContext* list = AsFormListContext(subform->GetListContext()))
                StoreScrollRequest(list, position, mode);
            return;
        }
        formObject->ScrollToRow(position, mode == kScrollForced);
    }
    bool SelectSpellCheckLanguage(int32_t languageId) override {
        return SetSpellCheckLanguage(languageId);
    }
};

RunningFormsOverContexts gRunningForms;

} // namespace

void InstallRunningFormServices() {
    SetRunningForms(&gRunningForms);
}

void RemoveRunningFormServices() {
    SetRunningForms(nullptr);
}

bool AreRunningFormServicesInstalled() {
    return &RunningForms() == &gRunningForms;
}
