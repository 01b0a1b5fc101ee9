// Loading a form into its context: the form's entry in the table's forms list, the records with
// a runtime object each, the methods, the list settings and the first page.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>

#include "forms/definitions/FormLoading.h"
#include "forms/definitions/FormPageObjects.h"
#include "forms/definitions/MethodResources.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/objects/VFormObject.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"

namespace {

// The loaded form of id, or null; a record that is no form header is disposed and treated as
// absent.
FormRecordHandle LoadFormHeader(const DataFileContext* db, int16_t id, int16_t* error) {
    LoadFormResource(db, id, nullptr, true);
    if (error) *error = gLastError;
    FormRecordHandle form = GetLastLoadedForm();
    if (form && (!*form || (*form)->type != kFormHeaderRecordType)) {
        DisposeFormRecords(&form, true);
        form = nullptr;
    }
    return form;
}

} // namespace

bool VFormContext::BuildFormObjects(FormRecordHandle formHeader) {
    VFormObjectIterator records(formHeader);
    while (FormRecordHandle record = records.Next()) {
        VFormObject* object = MakeFormObject(this, record, records.GetPage());
        if (!object) {
            // Without the object the record would be walked with nothing behind it: every
            // object made so far goes, and the caller disposes the form.
            VFormObjectIterator made(formHeader);
            while (FormRecordHandle r = made.Next()) {
                auto* done = FromRef32As<VFormObject>((*r)->runtimeObject);
                (*r)->runtimeObject = 0;
                delete done;
            }
            gLastError = memFullErr;
            return false;
        }
        (*record)->runtimeObject = ToRef32(object);
    }
    return true;
}

bool VFormContext::LoadForm(const unsigned char* formRef, bool loadMethods) {
    if (!fFormHeader) {
        const int16_t index = (fTable && formRef) ? FindFormByName(fTable, formRef) : 0;
        if (index == 0) return false;
        Handle list = GetTableFormsList(fTable);
        if (!list || !*list) return false;
        const int32_t at = kFormsListHeaderSize + (index - 1) * kFormEntryBytes;
        if (at + kFormEntryBytes > GetHandleSize(list)) return false;
        uint8_t entry[kFormEntryBytes];
        std::copy_n(reinterpret_cast<const uint8_t*>(*list) + at, kFormEntryBytes, entry);
        fFormId = LoadS16BE(entry + kFormEntryFormIdAt);
        fTableNumber = DescriptorTableNumber(fTable);
        fFormMethodId = LoadS16BE(entry + kFormEntryMethodIdAt);
        const int32_t length = std::min<int32_t>(formRef[0], kFormRecordNameMax);
        fFormName[0] = uint8_t(length);
        std::copy_n(formRef + 1, length, fFormName + 1);

        int16_t loadError = noErr;
        FormRecordHandle form = LoadFormHeader(fDatabase, fFormId, &loadError);
        if (form) {
            if (!BuildFormObjects(form)) {
                DisposeFormRecords(&form, true);
                gLastError = memFullErr;
                return false;
            }
            fFormHeader = form;
        }
        if (loadMethods) {
            fTableMethodLines = LoadMethodResource(fTableNumber, &fTableMethodLineCount, nullptr);
            fFormMethodLines = LoadMethodResource(fFormMethodId, &fFormMethodLineCount, nullptr);
        }
        // A form that did not load leaves its own error, not the methods' (a table without a
        // method answers "missing").
        if (!fFormHeader) {
            gLastError = loadError != noErr ? loadError : int16_t(resNotFound);
            return false;
        }
        if (fListMode) {
            fListHeader[0] = LoadS16BE(entry + kFormEntryListHeaderAt);
            fListHeader[1] = LoadS16BE(entry + kFormEntryListHeaderAt + 2);
            std::copy_n(entry + kFormEntryListLayoutAt, kListLayoutBytes, fListLayout);
        }
    }
    if (fFormHeader) {
        if (fCurrentPage == 0) fCurrentPage = 1;
        fPageObjects = GetFormPageObjects(fFormHeader, int16_t(fCurrentPage));
        NormalizeListLayout(fListLayout);
    }
    return fPageObjects != nullptr;
}

bool VFormContext::LoadFormById(int16_t formId, int16_t methodId, int16_t* error) {
    fFormId = 0;
    fTableNumber = 0;
    fFormMethodId = methodId;
    // A form by id comes through the pseudo resource files, whatever the process's resource
    // mode; only a built-in dialog's context reads the application's resources while the
    // process is in that mode (the dialog engine's dialog-variable mode).
    uint8_t savedMode = 0;
    if (fProcess) {
        savedMode = fProcess->applicationResourcesMode;
        if (!GetDialogRecord()) fProcess->applicationResourcesMode = 0;
    }
    int16_t loadError = 0;
    FormRecordHandle form = nullptr;
    if (!fFormHeader) {
        form = LoadFormHeader(fDatabase, formId, &loadError);
        if (form && !BuildFormObjects(form)) {
            DisposeFormRecords(&form, true);
            loadError = memFullErr;
        }
    }
    if (fProcess) fProcess->applicationResourcesMode = savedMode;
    if (error) *error = loadError;
    if (form) fFormHeader = form;
    if (!fFormMethodLines && fFormMethodId != 0) {
        fFormMethodLines = LoadMethodResource(fFormMethodId, &fFormMethodLineCount, nullptr);
        if (!fFormMethodLines) fFormMethodId = 0;
    }
    if (fFormHeader) {
        if (fCurrentPage == 0) fCurrentPage = 1;
        fPageObjects = GetFormPageObjects(fFormHeader, int16_t(fCurrentPage));
        NormalizeListLayout(fListLayout);
    }
    return fFormHeader != nullptr;
}
