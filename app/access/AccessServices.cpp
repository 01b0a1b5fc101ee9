#include "access/AccessServices.h"

#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "storage/Indexes.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/ValueCell.h"

namespace {

// What the shell, the dialogs and the language install for database access, and the values
// the defaults answer with while no process is there.
struct AccessServices {
    ServiceSlot<IAccessProcessServices> process;
    ServiceSlot<IAccessDialogServices> dialogs;
    ServiceSlot<IAccessLanguageServices> language;
    AccessDefaultProcessValues defaultValues;
};
AccessServices gServices;

// A text's first 255 bytes as a length-byte string.
void ShortText(int16_t length, Handle h, uint8_t* out) {
    const int32_t n = h && *h && length > 0 ? std::min<int32_t>(length, 255) : 0;
    out[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(out + 1, *h, static_cast<size_t>(n));
}

} // namespace

AccessDefaultProcessValues& DefaultProcessValues() {
    return gServices.defaultValues;
}

uint32_t* IAccessProcessServices::NamedSetChains() {
    return gServices.defaultValues.namedSetChains;
}

uint32_t* IAccessProcessServices::NamedSelectionChain() {
    return &gServices.defaultValues.namedSelectionChain;
}

int16_t* IAccessProcessServices::CommandError() {
    return &gServices.defaultValues.commandError;
}

uint8_t* IAccessProcessServices::StopRequest() {
    return &gServices.defaultValues.stopRequest;
}

int16_t IAccessProcessServices::FormStackPositionOfWindow(WindowRef) {
    return 0;
}

bool IAccessProcessServices::HasCurrentProcess() {
    return false;
}

VSecurityToken* IAccessProcessServices::CurrentProcessToken() {
    return nullptr;
}

VSecurityToken* IAccessProcessServices::FirstProcessToken() {
    return nullptr;
}

bool IAccessProcessServices::InstallProcessToken(VSecurityToken*, bool) {
    return false;
}

bool IAccessProcessServices::StructureIsOpen() {
    return true;
}

uint8_t IAccessProcessServices::CompareTextWithPattern(const unsigned char* text,
                                                       const unsigned char* pattern) {
    if (!text || !pattern) return 1;
    return RelString(text, pattern, false, false) == 0 ? kTextsMatch : 1;
}

AccessQuerySettings& DefaultQuerySettings() {
    return gServices.defaultValues.querySettings;
}

int16_t& DefaultOKValue() {
    return gServices.defaultValues.okValue;
}

uint8_t& DefaultInterrupted() {
    return gServices.defaultValues.interrupted;
}

AccessQuerySettings* IAccessProcessServices::QuerySettings() {
    return &gServices.defaultValues.querySettings;
}

int16_t* IAccessProcessServices::OKValue() {
    return &gServices.defaultValues.okValue;
}

uint8_t* IAccessProcessServices::Interrupted() {
    return &gServices.defaultValues.interrupted;
}

bool IAccessProcessServices::LanguageErrorStops() {
    return false;
}

uint8_t IAccessProcessServices::CompareCachedTexts(int16_t lengthA, Handle a, int16_t lengthB,
                                                   Handle b) {
    uint8_t x[256];
    uint8_t y[256];
    ShortText(lengthA, a, x);
    ShortText(lengthB, b, y);
    return IndexTextServices().CompareNameStrings(x, y);
}

uint8_t IAccessProcessServices::CompareTextBytes(const uint8_t* text, int32_t length,
                                                 const uint8_t* pattern) {
    uint8_t x[256];
    const int32_t n = text ? std::min<int32_t>(CountedTextLength(length), 255) : 0;
    x[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(x + 1, text, static_cast<size_t>(n));
    return IndexTextServices().CompareNameStrings(x, pattern);
}

void IAccessLanguageServices::StoreOKVariable(int16_t) {}

void IAccessLanguageServices::SetVariableLongThroughRef(const AccessVariableReference&, int32_t) {}

void IAccessLanguageServices::GetVariableThroughRef(const AccessTargetVariable&, ValueCell* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    out->fType = ValueKind::kUndefined;
}

void IAccessLanguageServices::SetVariableThroughRef(const AccessTargetVariable&, const ValueCell&) {
}

void IAccessLanguageServices::DuplicateValue(const ValueCell&, ValueCell& target) {
    std::memset(&target, 0, sizeof target);
    target.fType = ValueKind::kUndefined;
}

void IAccessLanguageServices::DisposeValue(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
}

bool IAccessLanguageServices::InitTypedArrayFromUndefined(ValueCell&) {
    return false;
}

bool IAccessLanguageServices::ResizeArrayValue(ValueCell&, uint8_t, int32_t, bool, int32_t) {
    return false;
}

void SetAccessLanguageServices(IAccessLanguageServices* services) {
    gServices.language.Install(services);
}

IAccessLanguageServices& AccessLanguageServices() {
    return gServices.language.Get();
}

void SetAccessProcessServices(IAccessProcessServices* services) {
    gServices.process.Install(services);
}

IAccessProcessServices& AccessProcessServices() {
    return gServices.process.Get();
}

bool TokenPropagatesToKind(int32_t kind) {
    return kind == 2 || kind == 3 || kind == 4 || kind == -1 || kind == -2 ||
           (kind <= -6 && kind >= -9);
}

void IAccessDialogServices::ErrorAlertMessage(int16_t item, OSErr err) {
    char line[96];
    std::snprintf(line, sizeof line, "Alert %d of STR# %d: error %d", int{item},
                  int{kStructureErrorList}, int{err});
    StorageFileServices().LogLine(line);
}

void IAccessDialogServices::AccessDeniedAlert() {
    StorageFileServices().LogLine("Access denied (STR# 56, items 5 and 6)");
}

void IAccessDialogServices::AlertMessage(const unsigned char* text) {
    char line[300];
    const int n = text ? int{text[0]} : 0;
    std::snprintf(line, sizeof line, "Alert: %.*s", n,
                  text ? reinterpret_cast<const char*>(text + 1) : "");
    StorageFileServices().LogLine(line);
}

HListRef IAccessDialogServices::NewList() {
    return nullptr;
}

bool IAccessDialogServices::AppendListItem(HListRef, const unsigned char*, int32_t) {
    return false;
}

void IAccessDialogServices::SortList(HListRef, bool) {}

bool IAccessDialogServices::SetDialogList(void*, const unsigned char*, HListRef) {
    return false;
}

void IAccessDialogServices::DisposeList(HListRef) {}

void* IAccessDialogServices::NewDialog() {
    return nullptr;
}

bool IAccessDialogServices::OpenDialog(void*, const unsigned char*) {
    return false;
}

void IAccessDialogServices::ModalDialog(void*, AccessDialogPass* pass) {
    if (!pass) return;
    pass->hit[0] = 0;
    pass->validated = false;
    pass->cancelled = true;
}

void IAccessDialogServices::ClearValidated(void*) {}

void IAccessDialogServices::SetString(void*, const unsigned char*, const unsigned char*) {}

void IAccessDialogServices::GetString(void*, const unsigned char*, unsigned char* out) {
    if (out) out[0] = 0;
}

void IAccessDialogServices::SetEnterable(void*, const unsigned char*, bool) {}

void IAccessDialogServices::ShowHideVariable(void*, const unsigned char*, bool) {}

void IAccessDialogServices::GotoVariable(void*, const unsigned char*) {}

bool IAccessDialogServices::GetListSelection(void*, const unsigned char*, unsigned char* text,
                                             int32_t* reference) {
    if (text) text[0] = 0;
    if (reference) *reference = 0;
    return false;
}

void IAccessDialogServices::CloseDialog(void*) {}

void IAccessDialogServices::Beep(int16_t) {}

void IAccessDialogServices::RedrawCurrentWindow() {}

void SetAccessDialogServices(IAccessDialogServices* services) {
    gServices.dialogs.Install(services);
}

IAccessDialogServices& AccessDialogServices() {
    return gServices.dialogs.Get();
}
