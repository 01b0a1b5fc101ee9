#include "forms/execution/PluginFormRequests.h"

#include <kzmac/MacWindows.h>

#include "drawing/printing/PrintJobs.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/PluginPrintRequests.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "pluginhost/PluginFormServices.h"
#include "shell/helpers/TextComparison.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/WindowTable.h"

namespace {

// Whether a record is one the redraw asks for.
using RecordTest = bool (*)(FormRecordHandle record, const void* wanted);

struct FieldWanted {
    int16_t table;
    int16_t field;
    int16_t formTable;
};

bool IsActiveObjectNamed(FormRecordHandle record, const void* wanted) {
    return (*record)->type == kActiveObjectRecordType &&
           CompareNameStrings((*record)->name, static_cast<const uint8_t*>(wanted)) ==
               kCompareEqual;
}

bool IsFieldObjectOf(FormRecordHandle record, const void* wanted) {
    if ((*record)->type != kFieldRecordType) return false;
    const auto* w = static_cast<const FieldWanted*>(wanted);
    const auto* field = RecordAs<FieldRecord>(record);
    const int16_t table = field->tableNumber != 0 ? field->tableNumber : w->formTable;
    return table == w->table && field->fieldNumber == w->field;
}

// Invalidates the visible objects of the process's form that the test accepts; a list form,
// whose rows draw as a whole, has its whole window invalidated instead.
void InvalidateObjects(RecordTest test, const void* wanted) {
    saisierec* root = ProcessFormContext();
    if (!root) return;
    if (AsFormListContext(root)) {
        WindowRef window = root->GetWindowRef();
        Rect bounds{};
        GetWindowPortBounds(window, &bounds);
        InvalidateWindowRect(window, &bounds);
        return;
    }
    FormRecordHandle header = root->GetFormHeader();
    if (!header) return;
    VFormObjectIterator it(header);
    while (VFormObject* object = it.NextObject()) {
        FormRecordHandle record = it.Current();
        if (record && *record && test(record, wanted)) object->InvalidateIfVisible(false);
    }
}

class PluginFormRequests final : public IPluginFormServices {
public:
    void GotoArea(const uint8_t* name, bool byVariable) override {
        saisierec* root = ProcessFormContext();
        if (!root || !name || name[0] == 0) return;
        VFormObjectRef* reference =
            byVariable ? VFormObjectRefByVariable(name, false) : new VFormObjectRef(nullptr, name);
        if (!reference) return;
        FormContextSetObjectRef(root, reference);
        reference->Release();
        EventRecord event{};
        event.what = FormMessage::OutsideCall;
        HandleFormWindowEvent(root, &event);
    }
    void RedrawNamedObjects(const uint8_t* name) override {
        if (name && name[0] != 0) InvalidateObjects(IsActiveObjectNamed, name);
    }
    void RedrawFieldObjects(int16_t table, int16_t field) override {
        saisierec* root = ProcessFormContext();
        if (!root || table < 1 || field < 1) return;
        const FieldWanted wanted{table, field, static_cast<int16_t>(root->tableNumber)};
        InvalidateObjects(IsFieldObjectOf, &wanted);
    }
    bool RunsForm() override { return ProcessFormContext() != nullptr; }
    bool IsPrintingPort() override { return ::IsPrintingPort(); }
    int32_t CurrentPage() override {
        saisierec* root = ProcessFormContext();
        return root ? root->GetCurrentPage() : 0;
    }
};

PluginFormRequests gPluginFormRequests;

} // namespace

saisierec* ProcessFormContext() {
    WindowRef window = gCurrentFormWindow;
    if (!window || !IsValidWindowPtr(window)) return nullptr;
    VFormContext* context = VFormContext::FromObject(GetWindowAttachedObject(window));
    if (!context) return nullptr;
    if (auto* root = dynamic_cast<saisierec*>(context)) return root;
    return context->GetRecordContext();
}

void InstallPluginFormRequests() {
    SetPluginFormServices(&gPluginFormRequests);
    InstallPluginPrintRequests();
}

void RemovePluginFormRequests() {
    SetPluginFormServices(nullptr);
    RemovePluginPrintRequests();
}
