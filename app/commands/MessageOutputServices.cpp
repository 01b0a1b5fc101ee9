/*
 * Holds the installed message output services and the default answers, which also serve for
 * methods an installed object does not override.
 */
#include "commands/MessageOutputServices.h"

#include <kzmac/QDPorts.h>

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IMessageOutputServices> gMessageOutputServices;

} // namespace

WindowRef IMessageOutputServices::CurrentWindow() {
    return nullptr;
}
void IMessageOutputServices::SetCurrentWindow(WindowRef) {}
void IMessageOutputServices::CloseProcessWindowsTo(int16_t) {}
void IMessageOutputServices::SetApplicationFont() {
    TextFont(1);
}
void IMessageOutputServices::PaintLookBackground(const Rect& rect, WindowRef) {
    EraseRect(&rect);
}
// Under this default DrawMessageBox still paints its background and frame, but the box stays
// without text.
void IMessageOutputServices::DrawWrappedText(const uint8_t*, int32_t, const Rect&, int16_t) {}

void SetMessageOutputServices(IMessageOutputServices* services) {
    gMessageOutputServices.Install(services);
}

IMessageOutputServices& MessageOutputServices() {
    return gMessageOutputServices.Get();
}
