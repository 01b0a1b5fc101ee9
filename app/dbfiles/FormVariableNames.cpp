#include "dbfiles/FormVariableNames.h"

#include <cstring>

#include "dbfiles/DbFilesServices.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/StoredFields.h"

namespace {

ServiceSlot<IFormVariableRecords> gRecords;

constexpr int32_t kLongestVariableName = kVariableFieldSize - 1;

} // namespace

uint8_t* IFormVariableRecords::VariableField(FormRecordHandle) {
    return nullptr;
}
bool IFormVariableRecords::IsArrayObject(FormRecordHandle) {
    return false;
}
int16_t IFormVariableRecords::ObjectType(FormRecordHandle) {
    return 0;
}
uint8_t IFormVariableRecords::DisplayKind(FormRecordHandle) {
    return 0;
}
int16_t IFormVariableRecords::PageCount(FormRecordHandle) {
    return 0;
}
FormRecordHandle IFormVariableRecords::FirstPageObject(FormRecordHandle, int16_t) {
    return nullptr;
}
FormRecordHandle IFormVariableRecords::NextObject(FormRecordHandle) {
    return nullptr;
}
void IFormVariableRecords::RebuildObjectIndex(FormRecordHandle) {}

void SetFormVariableRecords(IFormVariableRecords* records) {
    gRecords.Install(records);
}

IFormVariableRecords& FormVariableRecords() {
    return gRecords.Get();
}

bool ResolveObjectVariableName(FormRecordHandle object) {
    IDbFilesLanguage& language = DbFilesLanguage();
    if (!object || !language.VariableLookupInstalled()) return false;
    IFormVariableRecords& records = FormVariableRecords();
    uint8_t* field = records.VariableField(object);
    if (!field) return false;
    Str255 name = {0};
    const int32_t length = field[0] < kLongestVariableName ? field[0] : kLongestVariableName;
    if (length == 0) return false;
    name[0] = uint8_t(length);
    std::memcpy(name + 1, field + 1, size_t(length));
    DbFilesServices().UppercaseStripDiacritics(name);
    if (name[0] == 0) return false;
    const int16_t kind = records.IsArrayObject(object) ? kLookupArrayKind : kLookupVariableKind;
    const int32_t reference = language.LookUpVariable(name, kind);
    if (reference == 0) return false;
    field = records.VariableField(object); // the lookup may have moved memory
    field[0] = kResolvedVariableKind;
    field[1] = kResolvedVariableSubKind;
    Store32BE(field + 2, uint32_t(reference));
    field[6] = name[1];
    return true;
}

void ResolveFormVariableNames(FormRecordHandle form) {
    if (!form || !DbFilesLanguage().VariableLookupInstalled()) return;
    IFormVariableRecords& records = FormVariableRecords();
    records.RebuildObjectIndex(form);
    const int16_t pages = records.PageCount(form);
    for (int16_t page = 0; page < pages; ++page) {
        for (FormRecordHandle object = records.FirstPageObject(form, page); object;
             object = records.NextObject(object)) {
            if (records.ObjectType(object) == kActiveObjectType &&
                records.DisplayKind(object) != kPluginAreaDisplayKind)
                ResolveObjectVariableName(object);
        }
    }
    records.RebuildObjectIndex(form);
}

void CompileFormVariableNames(FormRecordHandle form) {
    if (!DbFilesLanguage().VariableLookupInstalled()) return;
    ResolveFormVariableNames(form);
}
