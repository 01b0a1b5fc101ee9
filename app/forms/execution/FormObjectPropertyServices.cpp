#include "forms/execution/FormObjectPropertyServices.h"

#include "commands/FormObjectOperations.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/windows/FormRecords.h"

namespace {

// Objects are those the form object walk hands out (VFormObject), references the walk's own
// (VFormObjectRef); contexts are checked against the live ones before they are used.
VFormObject* ObjectOf(void* object) {
    return static_cast<VFormObject*>(object);
}

ActiveObjectRecord* ActiveRecordOf(void* object) {
    const FormRecordHandle record = ObjectOf(object)->GetRecord();
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return nullptr;
    return RecordAs<ActiveObjectRecord>(record);
}

saisierec* EntryOf(void* entryContext) {
    VFormContext* context = VFormContext::FromObject(entryContext);
    return context ? AsRecordContext(context) : nullptr;
}

class FormObjectOperationsOverForms final : public IFormObjectOperations {
public:
    void* RunningForm() override { return CurrentFormContextOr(nullptr); }
    void* EntryContext(void* formContext) override {
        VFormContext* context = VFormContext::FromObject(formContext);
        saisierec* entry = context ? context->GetRecordContext() : nullptr;
        return entry ? static_cast<VFormContext*>(entry) : nullptr;
    }
    bool ListOwnField(void* formContext, int16_t* table, int16_t* field) override {
        const VFormListContext* list = AsFormListContext(VFormContext::FromObject(formContext));
        if (!list) return false;
        *table = list->ownTable;
        *field = list->ownField;
        return true;
    }
    void SetListEnterable(void* formContext, bool enterable) override {
        if (VFormListContext* list = AsFormListContext(VFormContext::FromObject(formContext)))
            list->enterableInPlace = enterable ? 1 : 0;
    }
    uint8_t ObjectType(void* object) override {
        const FormRecordHandle record = ObjectOf(object)->GetRecord();
        return record && *record ? (*record)->type : 0;
    }
    uint8_t DisplayKind(void* object) override {
        const ActiveObjectRecord* active = ActiveRecordOf(object);
        return active ? active->displayKind : 0;
    }
    uint8_t StateFlag(void* object) override {
        const ActiveObjectRecord* active = ActiveRecordOf(object);
        return active ? active->modified : 0;
    }
    void SetStateFlag(void* object, uint8_t flag) override {
        if (ActiveObjectRecord* active = ActiveRecordOf(object)) active->modified = flag;
    }
    void SetFontNumber(void* object, int16_t number) override {
        ObjectOf(object)->SetFontNumber(number);
    }
    void SetFontSize(void* object, int16_t size) override { ObjectOf(object)->SetFontSize(size); }
    void SetFontStyle(void* object, uint8_t face) override { ObjectOf(object)->SetFontStyle(face); }
    void SetColors(void* object, int32_t fore, int32_t, int32_t back, int32_t) override {
        ObjectOf(object)->SetColorIndices(MakeFormColor(fore), MakeFormColor(back));
    }
    void SetEntryFilter(void* object, ConstStr255Param text) override {
        ObjectOf(object)->SetExtText(text);
    }
    void SetFormat(void* object, ConstStr255Param text) override {
        ObjectOf(object)->SetFormatText(text);
    }
    void SetTitle(void* object, ConstStr255Param text) override {
        ObjectOf(object)->SetTitle(text);
    }
    void SetChoiceList(void* object, int32_t listId) override {
        ObjectOf(object)->SetExtLong(listId);
    }
    void SetEnterable(void* object, bool enterable) override {
        ObjectOf(object)->SetEnterable(enterable);
    }
    void SetHidden(void* object, bool hidden, void* reference) override {
        ObjectOf(object)->SetHidden(hidden, false, reference);
    }
    void SetJustification(void* object, int16_t code) override {
        ObjectOf(object)->SetJustification(code);
    }
    int32_t ControlSubKind(void* object) override {
        if (!dynamic_cast<VFormObject_Control*>(ObjectOf(object))) return -1;
        return GetControlSubKind(ObjectOf(object));
    }
    void StoreDisabledInVariable(void* object, bool disabled) override {
        ObjectOf(object)->StoreInVariable(disabled);
    }
    void SetNextFocusObject(void* entryContext, void* object) override {
        saisierec* entry = EntryOf(entryContext);
        if (!entry) return;
        VFormObjectRef* reference = VFormObjectRefFromRecord(ObjectOf(object)->GetRecord());
        if (!reference) return;
        FormContextSetObjectRef(entry, reference);
        reference->Release();
    }
    void SetNextFocusReference(void* entryContext, void* reference) override {
        if (saisierec* entry = EntryOf(entryContext))
            FormContextSetObjectRef(entry, static_cast<VFormObjectRef*>(reference));
    }
};

FormObjectOperationsOverForms gOperations;

} // namespace

void InstallFormObjectPropertyServices() {
    SetFormObjectOperations(&gOperations);
}

void RemoveFormObjectPropertyServices() {
    SetFormObjectOperations(nullptr);
}

bool AreFormObjectPropertyServicesInstalled() {
    return &FormObjectOperations() == &gOperations;
}
