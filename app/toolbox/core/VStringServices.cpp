#include "toolbox/core/VStringServices.h"

namespace {

IStringServices* sServices = nullptr;

} // namespace

void SetStringServices(IStringServices* services) {
    sServices = services;
}

IStringServices* GetStringServices() {
    return sServices;
}
