#include "shell/windows/FormRecords.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>

#include "dbfiles/FormVariableNames.h"
#include "shell/globals/ShellServices.h"

namespace {

void DisposeHandleField(Handle& h) {
    if (h) DisposeHandle(h);
    h = nullptr;
}

void DisposeChain(FormObjectRecord* record) {
    while (record) {
        FormObjectRecord* next = record->next;
        switch (record->kind) {
        case kFieldObjectKind:
            DisposeHandleField(record->handles[0]);
            break;
        case kOneHandleObjectKind:
        case kOtherHandleObjectKind:
            DisposeHandleField(record->handles[0]);
            break;
        case kListObjectKind:
            DisposeHandleField(record->handles[0]);
            DisposeHandleField(record->handles[1]);
            if (ShellFormDefinitions().IsTextEntryObject(record))
                DisposeHandleField(record->handles[2]);
            break;
        case kPictureObjectKind:
            if (record->picture) KillPicture(record->picture);
            record->picture = nullptr;
            break;
        case kGroupObjectKind:
            DisposeChain(record->group);
            record->group = nullptr;
            break;
        default:
            break;
        }
        if (record->frameworkObject)
            ShellFormObjects().ReleaseFrameworkObject(record->frameworkObject);
        DisposePtr(reinterpret_cast<Ptr>(record));
        record = next;
    }
}

} // namespace

FormObjectRecord* NewFormObjectRecord(int16_t kind) {
    auto* record = reinterpret_cast<FormObjectRecord*>(NewPtrClear(sizeof(FormObjectRecord)));
    if (record) record->kind = kind;
    return record;
}

void DisposeFormRecords(FormObjectRecord** list, bool full) {
    if (!list || !*list) return;
    GrafPtr port = nullptr;
    GetPort(&port);
    FormObjectRecord* first = *list;
    *list = nullptr;
    if (first->kind == kFormHeaderKind) {
        if (full) ShellFormDefinitions().ResetFormCurrentPage(first);
        if (first->pages) {
            for (int16_t page = first->lastPage; page >= 0; --page) {
                DisposeChain(first->pages[page]);
                first->pages[page] = nullptr;
            }
            DisposePtr(reinterpret_cast<Ptr>(first->pages));
        }
        if (first->frameworkObject)
            ShellFormObjects().ReleaseFrameworkObject(first->frameworkObject);
        DisposePtr(reinterpret_cast<Ptr>(first));
    } else {
        DisposeChain(first);
    }
    SetPort(port);
}

void DisposeFormRecordList(FormObjectRecord** list) {
    DisposeFormRecords(list, true);
}

namespace {

class ShellFormVariableRecords final : public IFormVariableRecords {
public:
    uint8_t* VariableField(FormObjectRecord* object) override {
        return object && object->kind == kListObjectKind ? object->variableName : nullptr;
    }
    bool IsArrayObject(const FormObjectRecord* object) override {
        return object && object->arrayVariable;
    }
    int16_t ObjectType(const FormObjectRecord* object) override {
        return object ? object->kind : 0;
    }
    uint8_t DisplayKind(const FormObjectRecord* object) override {
        return object ? object->displayKind : 0;
    }
    int16_t PageCount(const FormObjectRecord* form) override {
        if (!form || form->kind != kFormHeaderKind || !form->pages || form->lastPage < 0) return 0;
        return int16_t(form->lastPage + 1);
    }
    FormObjectRecord* FirstPageObject(FormObjectRecord* form, int16_t page) override {
        return page >= 0 && page < PageCount(form) ? form->pages[page] : nullptr;
    }
    FormObjectRecord* NextObject(FormObjectRecord* object) override {
        return object ? object->next : nullptr;
    }
};

ShellFormVariableRecords gVariableRecords;

} // namespace

void InstallFormVariableRecords() {
    SetFormVariableRecords(&gVariableRecords);
}

void RemoveFormVariableRecords() {
    if (&FormVariableRecords() == &gVariableRecords) SetFormVariableRecords(nullptr);
}
