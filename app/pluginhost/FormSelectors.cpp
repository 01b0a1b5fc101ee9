// The selectors that reach the form runtime and the drawing through PluginFormServices: the
// area navigation, the redraws of named and field objects, and the printing port.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pluginhost/PluginFormServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

// The longest object or variable name a form knows.
constexpr uint8_t kObjectNameMax = 31;

ServiceSlot<IPluginFormServices> gFormServices;

// fName cut to an object name.
void ObjectNameOf(const EngineBlock& block, uint8_t name[kObjectNameMax + 1]) {
    const uint8_t n = std::min(block.fName[0], kObjectNameMax);
    name[0] = n;
    std::memcpy(name + 1, block.fName + 1, n);
}

} // namespace

void IPluginFormServices::GotoArea(const uint8_t*, bool) {}

void IPluginFormServices::RedrawNamedObjects(const uint8_t*) {}

void IPluginFormServices::RedrawFieldObjects(int16_t, int16_t) {}

bool IPluginFormServices::IsPrintingPort() {
    return false;
}

void SetPluginFormServices(IPluginFormServices* services) {
    gFormServices.Install(services);
}

IPluginFormServices& PluginFormServices() {
    return gFormServices.Get();
}

void GotoAreaOp(EngineBlock& block) {
    uint8_t name[kObjectNameMax + 1];
    ObjectNameOf(block, name);
    PluginFormServices().GotoArea(name, block.fParam1 != 0);
}

void RedrawNamedObjectsOp(EngineBlock& block) {
    uint8_t name[kObjectNameMax + 1];
    ObjectNameOf(block, name);
    PluginFormServices().RedrawNamedObjects(name);
}

void RedrawFieldObjectsOp(EngineBlock& block) {
    PluginFormServices().RedrawFieldObjects(block.fTable, block.fField);
}

void PrintingPortOp(EngineBlock& block) {
    block.fParam1 = PluginFormServices().IsPrintingPort() ? 1 : 0;
}
