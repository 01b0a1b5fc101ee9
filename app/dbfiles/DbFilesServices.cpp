#include "dbfiles/DbFilesServices.h"

#include "dbfiles/PreferenceResources.h"
#include "toolbox/system/TextCompare.h"

namespace {

class DefaultDbFilesServices final : public IDbFilesServices {};
class DefaultDbFilesSecurity final : public IDbFilesSecurity {};

DefaultDbFilesServices gDefaultServices;
IDbFilesServices* gServices = nullptr;
DefaultDbFilesSecurity gDefaultSecurity;
IDbFilesSecurity* gSecurity = nullptr;

} // namespace

bool IDbFilesServices::ConfirmMessage(const unsigned char*) {
    return false;
}

bool IDbFilesServices::SharedPermissionsSetting() {
    return false;
}

int16_t IDbFilesServices::CompareNames(const unsigned char* a, const unsigned char* b) {
    if (!a || !b) return a == b ? 0 : 1;
    return CompareTextOrder(a + 1, b + 1, a[0], b[0]);
}

bool IDbFilesServices::YieldWhileWaiting() {
    return false;
}

void IDbFilesServices::DropPrivilegesToConsoleUser() {}

int16_t IDbFilesServices::SortOrderInForce() {
    return GetPrefShort(kSortOrderPrefType, kSortOrderPrefId, 0);
}

bool IDbFilesServices::WriteSchedulerSettings() {
    return true;
}

bool IDbFilesServices::WriteStartupPreferences() {
    return true;
}

void IDbFilesSecurity::LogInStartupUser(DatabaseOpenState&) {}

bool IDbFilesSecurity::ProcessHasUserToken() {
    return false;
}

bool IDbFilesSecurity::CurrentUserIsDesignerOrAdmin() {
    return false;
}

void SetDbFilesSecurity(IDbFilesSecurity* security) {
    gSecurity = security;
}

IDbFilesSecurity& DbFilesSecurity() {
    return gSecurity ? *gSecurity : gDefaultSecurity;
}

void SetDbFilesServices(IDbFilesServices* services) {
    gServices = services;
}

IDbFilesServices& DbFilesServices() {
    return gServices ? *gServices : gDefaultServices;
}
