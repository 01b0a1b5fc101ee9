#include "toolbox/core/VStringServices.h"

namespace {

// What the higher layers installed; null until they do.
struct {
    IStringServices* services = nullptr;
    IStringResources* resources = nullptr;
} gInstalled;

} // namespace

void SetStringServices(IStringServices* services) {
    gInstalled.services = services;
}

IStringServices* GetStringServices() {
    return gInstalled.services;
}

void SetStringResources(IStringResources* resources) {
    gInstalled.resources = resources;
}

IStringResources* GetStringResources() {
    return gInstalled.resources;
}
