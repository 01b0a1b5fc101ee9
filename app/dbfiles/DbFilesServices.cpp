#include "dbfiles/DbFilesServices.h"

#include "toolbox/system/TextCompare.h"

namespace {

class DefaultDbFilesServices final : public IDbFilesServices {};

DefaultDbFilesServices gDefaultServices;
IDbFilesServices* gServices = nullptr;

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

void SetDbFilesServices(IDbFilesServices* services) {
    gServices = services;
}

IDbFilesServices& DbFilesServices() {
    return gServices ? *gServices : gDefaultServices;
}
