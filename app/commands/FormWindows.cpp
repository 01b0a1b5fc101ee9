/*
 * Keeps the installed form window provider in a slot; with none installed, the default reports no
 * window.
 */
#include "commands/FormWindows.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IFormWindows> gFormWindows;

} // namespace

WindowRef IFormWindows::CurrentFormWindow() {
    return nullptr;
}

void SetFormWindows(IFormWindows* windows) {
    gFormWindows.Install(windows);
}

IFormWindows& FormWindows() {
    return gFormWindows.Get();
}
