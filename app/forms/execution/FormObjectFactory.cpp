#include "forms/execution/FormObjectFactory.h"

#include <iterator>

#include "forms/execution/ChoiceListStore.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Array.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_List.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "forms/objects/VFormObject_Subform.h"

namespace {

constexpr FormObjectFactoryRow kRows[] = {
    {kFieldRecordType, kAnyKind, FormObjectClass::kControl},
    {kActiveObjectRecordType, 10, FormObjectClass::kPlugin},
    {kActiveObjectRecordType, 11, FormObjectClass::kPlugin},
    {kActiveObjectRecordType, 6, FormObjectClass::kArray},
    {kActiveObjectRecordType, 17, FormObjectClass::kPictureMenu},
    {kActiveObjectRecordType, 18, FormObjectClass::kBevelButton},
    {kActiveObjectRecordType, 19, FormObjectClass::kBevelButton},
    {kActiveObjectRecordType, 20, FormObjectClass::kBevelButton},
    {kActiveObjectRecordType, 23, FormObjectClass::kList},
    {kActiveObjectRecordType, 25, FormObjectClass::kComboBox},
    {kActiveObjectRecordType, 27, FormObjectClass::kPictureButton},
    {kActiveObjectRecordType, kAnyOtherKind, FormObjectClass::kControl},
    {kSubformRecordType, kAnyKind, FormObjectClass::kSubform},
    {kListBoxRecordType, kAnyKind, FormObjectClass::kGrid},
    {kAnyOtherType, kAnyKind, FormObjectClass::kBase},
};

template <typename T>
VFormObject* Make(VFormContext* context, FormRecordHandle record, int32_t page) {
    return new T(context, record, page);
}

} // namespace

std::span<const FormObjectFactoryRow> FormObjectFactoryTable() {
    return kRows;
}

FormObjectClass FormObjectClassFor(uint8_t recordType, uint8_t displayKind) {
    for (const FormObjectFactoryRow& row : kRows) {
        if (row.recordType != kAnyOtherType && row.recordType != recordType) continue;
        if (row.displayKind >= 0 && row.displayKind != displayKind) continue;
        return row.objectClass;
    }
    return FormObjectClass::kBase;
}

const char* FormObjectClassName(FormObjectClass objectClass) {
    switch (objectClass) {
    case FormObjectClass::kBase:
        return "VFormObject";
    case FormObjectClass::kControl:
        return "VFormObject_Control";
    case FormObjectClass::kPlugin:
        return "VFormObject_Plugin";
    case FormObjectClass::kArray:
        return "VFormObject_Array";
    case FormObjectClass::kPictureMenu:
        return "VFormObject_PictureMenu";
    case FormObjectClass::kBevelButton:
        return "VFormObject_BevelButton";
    case FormObjectClass::kList:
        return "VFormObject_List";
    case FormObjectClass::kComboBox:
        return "VFormObject_ComboBox";
    case FormObjectClass::kPictureButton:
        return "VFormObject_PictureButton";
    case FormObjectClass::kSubform:
        return "VFormObject_Subform";
    case FormObjectClass::kGrid:
        return "VFormGrid";
    }
    return "VFormObject";
}

VFormObject* MakeFormObject(VFormContext* context, FormRecordHandle record, int32_t page) {
    if (!record || !*record) return nullptr;
    const uint8_t type = (*record)->type;
    const uint8_t kind =
        type == kActiveObjectRecordType ? RecordAs<ActiveObjectRecord>(record)->displayKind : 0;
    switch (FormObjectClassFor(type, kind)) {
    case FormObjectClass::kBase:
        return Make<VFormObject>(context, record, page);
    case FormObjectClass::kControl:
        return Make<VFormObject_Control>(context, record, page);
    case FormObjectClass::kPlugin:
        return Make<VFormObject_Plugin>(context, record, page);
    case FormObjectClass::kArray:
        return Make<VFormObject_Array>(context, record, page);
    case FormObjectClass::kPictureMenu:
        return Make<VFormObject_PictureMenu>(context, record, page);
    case FormObjectClass::kBevelButton:
        return Make<VFormObject_BevelButton>(context, record, page);
    case FormObjectClass::kList:
        return Make<VFormObject_List>(context, record, page);
    case FormObjectClass::kComboBox:
        return Make<VFormObject_ComboBox>(context, record, page);
    case FormObjectClass::kPictureButton:
        return Make<VFormObject_PictureButton>(context, record, page);
    case FormObjectClass::kSubform:
        return Make<VFormObject_Subform>(context, record, page);
    case FormObjectClass::kGrid:
        return Make<VFormGrid>(context, record, page);
    }
    return nullptr;
}

void DisposeFormAndObjects(FormRecordHandle* form) {
    if (!form || !*form) return;
    if ((**form)->type == kFormHeaderRecordType) {
        // Page 0 may lead on to the page shown last: the walk follows the page table only.
        VFormObjectIterator records(*form);
        while (FormRecordHandle record = records.Next()) {
            auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
            (*record)->runtimeObject = 0;
            delete object;
            DisposeObjectChoiceList(record);
        }
    }
    DisposeFormRecords(form, true);
}
