// The printing selectors: the system print objects of the application's print record (130), its
// settings flattened (581) and restored (582), the print destination (583) and a flattened
// record converted from the other byte order (584), and the current printer by name (563, 564).
// Flattened handles come from plug-ins: only live handles of the memory manager are taken. fError
// carries a status in 581, 582 and 584: 1 done, -1 failed, 0 printing not available.
#include <kzmac/MacMemory.h>

#include "pluginhost/PluginPrintServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

constexpr int16_t kPrintDone = 1;
constexpr int16_t kPrintFailed = -1;
// The answer of 564 for a printer it does not know.
constexpr int16_t kNoSuchPrinter = 1;

ServiceSlot<IPluginPrintServices> gPrintServices;

void ClearAnswers(EngineBlock& block) {
    block.fParam2 = 0;
    block.fParam3 = 0;
    block.fParam4 = 0;
}

} // namespace

bool IPluginPrintServices::Available() {
    return false;
}

void IPluginPrintServices::PrintObjects(PluginPrintObjects*) {}

Handle IPluginPrintServices::FlattenedRecord() {
    return nullptr;
}

bool IPluginPrintServices::RestoreFlattened(Handle, bool) {
    return false;
}

void IPluginPrintServices::SetDestination(int32_t, const uint8_t*) {}

bool IPluginPrintServices::SwapFlattened(Handle) {
    return false;
}

void IPluginPrintServices::CurrentPrinterName(uint8_t* out) {
    out[0] = 0;
}

bool IPluginPrintServices::ChoosePrinterByName(const uint8_t*) {
    return false;
}

void IPluginPrintServices::BeginSession() {}

void IPluginPrintServices::EndSession() {}

void SetPluginPrintServices(IPluginPrintServices* services) {
    gPrintServices.Install(services);
}

IPluginPrintServices& PluginPrintServices() {
    return gPrintServices.Get();
}

void PrintObjectsOp(EngineBlock& block) {
    block.fHandle = nullptr;
    block.fParam1 = 0;
    ClearAnswers(block);
    IPluginPrintServices& printing = PluginPrintServices();
    if (!printing.Available()) return;
    PluginPrintObjects objects;
    printing.PrintObjects(&objects);
    block.fHandle = reinterpret_cast<PA_Handle>(objects.oldRecord);
    block.fParam1 = reinterpret_cast<intptr_t>(objects.settings);
    block.fParam2 = reinterpret_cast<intptr_t>(objects.pageFormat);
    block.fParam3 = reinterpret_cast<intptr_t>(objects.session);
    block.fParam4 = objects.resFile;
}

void FlattenPrintSettingsOp(EngineBlock& block) {
    block.fHandle = nullptr;
    block.fParam1 = 0;
    ClearAnswers(block);
    IPluginPrintServices& printing = PluginPrintServices();
    if (!printing.Available()) return;
    Handle flattened = printing.FlattenedRecord();
    block.fHandle = reinterpret_cast<PA_Handle>(flattened);
    block.fError = flattened ? kPrintDone : kPrintFailed;
}

void RestorePrintSettingsOp(EngineBlock& block) {
    ClearAnswers(block);
    IPluginPrintServices& printing = PluginPrintServices();
    if (!printing.Available()) return;
    // A forged or stale handle is refused like none, and nothing of the record changes.
    Handle flattened = LiveHandleOf(block.fHandle);
    const bool restored = flattened && printing.RestoreFlattened(flattened, block.fParam1 > 0);
    block.fError = restored ? kPrintDone : kPrintFailed;
}

void SetPrintDestinationOp(EngineBlock& block) {
    PluginPrintServices().SetDestination(static_cast<int32_t>(block.fParam1), block.fName);
}

void SwapFlattenedPrintSettingsOp(EngineBlock& block) {
    ClearAnswers(block);
    Handle flattened = LiveHandleOf(block.fHandle);
    const bool swapped = flattened && PluginPrintServices().SwapFlattened(flattened);
    block.fError = swapped ? kPrintDone : kPrintFailed;
}

void CurrentPrinterNameOp(EngineBlock& block) {
    PluginPrintServices().CurrentPrinterName(block.fName);
}

void SetCurrentPrinterOp(EngineBlock& block) {
    if (!PluginPrintServices().ChoosePrinterByName(block.fName)) block.fError = kNoSuchPrinter;
}
