#include "toolbox/core/VStringServices.h"

namespace {

IStringServices* sServices = nullptr;
IStringResources* sResources = nullptr;

} // namespace

void SetStringServices(IStringServices* services) {
    sServices = services;
}

IStringServices* GetStringServices() {
    return sServices;
}

void SetStringResources(IStringResources* resources) {
    sResources = resources;
}

IStringResources* GetStringResources() {
    return sResources;
}
