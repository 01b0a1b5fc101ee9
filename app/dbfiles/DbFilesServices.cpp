#include "dbfiles/DbFilesServices.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

#include <cstdio>

#include "storage/StorageErrors.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/system/TextCompare.h"

namespace {

// The services the higher layers install, each answered by its default until then.
struct {
    ServiceSlot<IDbFilesServices> files;
    ServiceSlot<IDbFilesLanguage> language;
    ServiceSlot<IDbFilesSecurity> security;
    ServiceSlot<IDbFilesAccess> access;
} gSlots;

} // namespace

bool IDbFilesServices::ConfirmMessage(const unsigned char*) {
    return false;
}

void IDbFilesServices::AlertMessage(const unsigned char* message) {
    if (message)
        std::fprintf(stderr, "%.*s\n", int{message[0]}, reinterpret_cast<const char*>(message + 1));
}

bool IDbFilesServices::SharedPermissionsSetting() {
    return false;
}

int16_t IDbFilesServices::CompareNames(const unsigned char* a, const unsigned char* b) {
    if (!a || !b) return a == b ? 0 : 1;
    return CompareTextOrder(a + 1, b + 1, a[0], b[0]);
}

namespace {

Handle NewHandleRecorded(Size size) {
    Handle h = size >= 0 ? NewHandle(size) : nullptr;
    SetEngineError(size >= 0 ? MemError() : OSErr{memFullErr});
    return h;
}

OSErr SetHandleSizeRecorded(Handle handle, Size size) {
    if (!handle || size < 0) return SetEngineError(handle ? memFullErr : nilHandleErr);
    SetHandleSize(handle, size);
    return SetEngineError(MemError());
}

} // namespace

Handle IDbFilesServices::NewHandleChecked(Size size) {
    return NewHandleRecorded(size);
}

Handle IDbFilesServices::NewHandleNoReserve(Size size) {
    return NewHandleRecorded(size);
}

OSErr IDbFilesServices::SetHandleSizeChecked(Handle handle, Size size) {
    return SetHandleSizeRecorded(handle, size);
}

OSErr IDbFilesServices::SetHandleSizeNoReserve(Handle handle, Size size) {
    return SetHandleSizeRecorded(handle, size);
}

bool IDbFilesServices::YieldWhileWaiting() {
    return false;
}

void IDbFilesServices::DropPrivilegesToConsoleUser() {}

void IDbFilesServices::LoadSortOrder() {}

bool IDbFilesServices::WriteSchedulerSettings() {
    return true;
}

bool IDbFilesServices::WriteStartupPreferences() {
    return true;
}

void IDbFilesSecurity::LogInStartupUser(DatabaseOpenState&) {}

OSErr IDbFilesSecurity::OpenSecurityProvider() {
    return kErrNoSecurityProvider;
}

OSErr IDbFilesSecurity::LoadPasswordTables(DatabaseOpenState&) {
    return kErrNoSecurityProvider;
}

void IDbFilesSecurity::ReleaseProcessToken() {}
void IDbFilesSecurity::CloseSecurity() {}

bool IDbFilesSecurity::ProcessHasUserToken() {
    return false;
}

bool IDbFilesSecurity::CurrentUserIsDesignerOrAdmin() {
    return false;
}

void SetDbFilesSecurity(IDbFilesSecurity* security) {
    gSlots.security.Install(security);
}

IDbFilesSecurity& DbFilesSecurity() {
    return gSlots.security.Get();
}

void IDbFilesAccess::SetDeletionControlOption(bool) {}

void SetDbFilesAccess(IDbFilesAccess* access) {
    gSlots.access.Install(access);
}

IDbFilesAccess& DbFilesAccess() {
    return gSlots.access.Get();
}

void SetDbFilesServices(IDbFilesServices* services) {
    gSlots.files.Install(services);
}

IDbFilesServices& DbFilesServices() {
    return gSlots.files.Get();
}

bool IDbFilesLanguage::VariableLookupInstalled() {
    return false;
}

int32_t IDbFilesLanguage::LookUpVariable(ConstStr255Param, int16_t) {
    return 0;
}

void IDbFilesLanguage::RemoveVariableLookupHook() {}

void IDbFilesServices::UppercaseStripDiacritics(StringPtr name) {
    if (name && name[0] > 0)
        ::UppercaseStripDiacritics(reinterpret_cast<Ptr>(name + 1), name[0], smSystemScript);
}

void IDbFilesLanguage::BuildAccessibleMethodList(Handle, int16_t) {}

void IDbFilesLanguage::DisposeModules() {}

void SetDbFilesLanguage(IDbFilesLanguage* language) {
    gSlots.language.Install(language);
}

IDbFilesLanguage& DbFilesLanguage() {
    return gSlots.language.Get();
}
