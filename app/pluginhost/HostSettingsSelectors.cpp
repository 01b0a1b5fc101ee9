// Host-wide settings that plug-ins read and change: the cell of a plug-in's grow-zone procedure
// and the help tips' switch.
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/SelectorHandlers.h"

namespace {

// The code tag of a procedure the host may call directly.
constexpr intptr_t kNativeCodeTag = 0x4D414348; // 'MACH'

} // namespace

// The plug-in writes its procedure into the cell itself; a procedure of any other code format
// could not be called, so no cell is handed out for it.
void GrowZoneCellOp(EngineBlock& block) {
    if (block.fParam1 != kNativeCodeTag) {
        block.fError = eER_CallNotImplemented;
        block.fHandle = nullptr;
        return;
    }
    block.fHandle = reinterpret_cast<PA_Handle>(&gPluginGrowZoneCell);
}

void TipsEnabledOp(EngineBlock& block) {
    block.fParam1 = gTipsEnabled;
}

void SetTipsEnabledOp(EngineBlock& block) {
    gTipsEnabled = static_cast<int8_t>(block.fParam1 & 0xFF);
}
