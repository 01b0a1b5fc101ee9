/*
 * Keeps one pointer for each service and falls back to a built-in default object while it is null,
 * so callers can use the accessors without a check. Installing only stores the pointer; the object
 * stays its owner's.
 */
#include "shell/ShellServices.h"

namespace {

// The default classes add nothing: their behaviour is the base class bodies below, which an
// installed service also inherits for whatever it does not override.
class DefaultPluginHost final : public IShellPluginHost {};
class DefaultDrawing final : public IShellDrawing {};
class DefaultForms final : public IShellForms {};
class DefaultDialogs final : public IShellDialogs {};

DefaultPluginHost gDefaultPluginHost;
DefaultDrawing gDefaultDrawing;
DefaultForms gDefaultForms;
DefaultDialogs gDefaultDialogs;

IShellPluginHost* gPluginHost = nullptr;
IShellDrawing* gDrawing = nullptr;
IShellForms* gForms = nullptr;
IShellDialogs* gDialogs = nullptr;

} // namespace

void IShellPluginHost::SetCurrentProcess(int16_t) {}
void IShellPluginHost::BroadcastPackMessage(int32_t, int16_t) {}

void SetShellPluginHost(IShellPluginHost* host) {
    gPluginHost = host;
}

// The choice is made at each call, so a reference kept by a caller does not follow a later
// installation.
IShellPluginHost& ShellPluginHost() {
    return gPluginHost ? *gPluginHost : gDefaultPluginHost;
}

int16_t IShellDrawing::GetOffscreenBufferMode() {
    return kOffscreenOff;
}

// The requested mode is ignored, and the previous mode reported is the one GetOffscreenBufferMode
// gives.
int16_t IShellDrawing::SetOffscreenBufferMode(int16_t) {
    return kOffscreenOff;
}

void IShellDrawing::PreparePictureForDrawing(PicHandle) {}

void SetShellDrawing(IShellDrawing* drawing) {
    gDrawing = drawing;
}

IShellDrawing& ShellDrawing() {
    return gDrawing ? *gDrawing : gDefaultDrawing;
}

int32_t IShellForms::PurgeIconCaches(int32_t) {
    return 0;
}

bool IShellForms::IsTextEntryObject(const FormObjectRecord*) {
    return false;
}

void IShellForms::ReleaseFrameworkObject(void*) {}
void IShellForms::ResetFormCurrentPage(FormObjectRecord*) {}

bool IShellForms::IsFormContextActive(void*) {
    return false;
}

void SetShellForms(IShellForms* forms) {
    gForms = forms;
}

IShellForms& ShellForms() {
    return gForms ? *gForms : gDefaultForms;
}

bool IShellDialogs::RunFormDialog(const unsigned char*, WindowRef) {
    return false;
}

void SetShellDialogs(IShellDialogs* dialogs) {
    gDialogs = dialogs;
}

IShellDialogs& ShellDialogs() {
    return gDialogs ? *gDialogs : gDefaultDialogs;
}
