// The selectors that reach the form runtime and the drawing through PluginFormServices: the
// area navigation, the redraws of named and field objects, the printing port and the print
// sessions plug-ins open.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pluginhost/PluginFormServices.h"
#include "pluginhost/PluginPrintServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

// The longest object or variable name a form knows.
constexpr uint8_t kObjectNameMax = 31;

ServiceSlot<IPluginFormServices> gFormServices;

// The print sessions plug-ins opened, one number per opening: the process that opened it (0
// outside every process). A process closes only a session it opened.
std::vector<int16_t> gPrintSessionHolders;

int16_t CurrentProcessNumber() {
    return gCurrentProcessRecord && !gCurrentProcessRecord->free
               ? gCurrentProcessRecord->processNumber
               : 0;
}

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

bool IPluginFormServices::RunsForm() {
    return false;
}

bool IPluginFormServices::IsPrintingPort() {
    return false;
}

int32_t IPluginFormServices::CurrentPage() {
    return 0;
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

void CurrentPageOp(EngineBlock& block) {
    block.fParam1 = PluginFormServices().CurrentPage();
}

void PrintingPortOp(EngineBlock& block) {
    block.fParam1 = PluginFormServices().IsPrintingPort() ? 1 : 0;
}

void OpenPrinterSessionOp(EngineBlock& block) {
    block.fParam1 = 0;
    gPrintSessionHolders.push_back(CurrentProcessNumber());
    PluginPrintServices().BeginSession();
    block.fParam2 = 1;
}

void ClosePrinterSessionOp(EngineBlock&) {
    const auto held =
        std::find(gPrintSessionHolders.begin(), gPrintSessionHolders.end(), CurrentProcessNumber());
    if (held == gPrintSessionHolders.end()) return;
    gPrintSessionHolders.erase(held);
    PluginPrintServices().EndSession();
}

void ResetPrintSessionHolders() {
    gPrintSessionHolders.clear();
}

bool PrintSessionHoldersAtStart() {
    return gPrintSessionHolders.empty();
}
