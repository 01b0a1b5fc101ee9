#include "shell/globals/ShellServices.h"

namespace {

class DefaultPluginHost final : public IShellPluginHost {};
class DefaultDrawing final : public IShellDrawing {};
class DefaultFormDefinitions final : public IShellFormDefinitions {};
class DefaultFormObjects final : public IShellFormObjects {};
class DefaultFormExecution final : public IShellFormExecution {};
class DefaultDialogs final : public IShellDialogs {};
class DefaultLanguage final : public IShellLanguage {};

// The services the layers above install, and the defaults that answer while none is.
struct ShellServiceTable {
    DefaultPluginHost defaultPluginHost;
    DefaultDrawing defaultDrawing;
    DefaultFormDefinitions defaultFormDefinitions;
    DefaultFormObjects defaultFormObjects;
    DefaultFormExecution defaultFormExecution;
    DefaultDialogs defaultDialogs;
    DefaultLanguage defaultLanguage;
    IShellPluginHost* pluginHost = nullptr;
    IShellDrawing* drawing = nullptr;
    IShellFormDefinitions* formDefinitions = nullptr;
    IShellFormObjects* formObjects = nullptr;
    IShellFormExecution* formExecution = nullptr;
    IShellDialogs* dialogs = nullptr;
    IShellLanguage* language = nullptr;
};
ShellServiceTable gServices;

} // namespace

void IShellPluginHost::SetCurrentProcess(int16_t) {}
void IShellPluginHost::BroadcastPackMessage(int32_t, int16_t) {}
void IShellPluginHost::CallPluginAreaEvent(Handle, EventRecord*, int16_t) {}
long IShellPluginHost::CallPluginGrowZone(Size) {
    return 0;
}

int16_t IShellPluginHost::ResolveWindowAreaRoutine(ConstStr255Param, bool* hidden) {
    if (hidden) *hidden = false;
    return 0;
}

void SetShellPluginHost(IShellPluginHost* host) {
    gServices.pluginHost = host;
}

IShellPluginHost& ShellPluginHost() {
    return gServices.pluginHost ? *gServices.pluginHost : gServices.defaultPluginHost;
}

int16_t IShellDrawing::SetOffscreenBufferMode(int16_t) {
    return kOffscreenOff;
}

void IShellDrawing::RepairDirectBitsComponentSize(PicHandle) {}
void IShellDrawing::BeginOffscreenDrawingInPort(const Rect*) {}
void IShellDrawing::EndOffscreenDrawing() {}

int16_t IShellDrawing::ConvertOldPointSize(int16_t size) {
    return size;
}

void IShellDrawing::EndSpellChecking() {}
void IShellDrawing::ReloadAnimatedCursors() {}
bool IShellDrawing::MakeLookManager() {
    return true;
}
void IShellDrawing::DeleteLookManager() {}
void IShellDrawing::SetCurrentLook(int16_t) {}
void IShellDrawing::MapThemeFonts() {}
void IShellDrawing::FillStandardColors() {}
void IShellDrawing::RecordAppearanceVersion() {}
void IShellDrawing::LoadResourceLookColors() {}
void IShellDrawing::RestoreDefaultLookColors() {}

void SetShellDrawing(IShellDrawing* drawing) {
    gServices.drawing = drawing;
}

IShellDrawing& ShellDrawing() {
    return gServices.drawing ? *gServices.drawing : gServices.defaultDrawing;
}

int32_t IShellFormDefinitions::PurgeIconCaches(int32_t) {
    return 0;
}

int32_t IShellFormDefinitions::PurgePictures(int32_t) {
    return 0;
}

bool IShellFormDefinitions::IsTextEntryObject(FormRecordHandle) {
    return false;
}

void IShellFormDefinitions::ResetFormCurrentPage(FormRecordHandle) {}

void SetShellFormDefinitions(IShellFormDefinitions* definitions) {
    gServices.formDefinitions = definitions;
}

IShellFormDefinitions& ShellFormDefinitions() {
    return gServices.formDefinitions ? *gServices.formDefinitions
                                     : gServices.defaultFormDefinitions;
}

void IShellFormObjects::ReleaseFrameworkObject(void*) {}
void IShellFormObjects::MakePictureCache() {}
void IShellFormObjects::DeletePictureCache() {}

void SetShellFormObjects(IShellFormObjects* objects) {
    gServices.formObjects = objects;
}

IShellFormObjects& ShellFormObjects() {
    return gServices.formObjects ? *gServices.formObjects : gServices.defaultFormObjects;
}

bool IShellFormExecution::IsFormContextActive(const void*) {
    return false;
}

int32_t IShellFormExecution::CountClosingForms() {
    return 0;
}

void IShellFormExecution::ClearClosingFormCount() {}

void IShellFormExecution::RefreshDialogForm(WindowRef) {}

bool IShellFormExecution::SendClickToFormContext(void*, const EventRecord&) {
    return false;
}

void IShellFormExecution::HandleFormWindowEvent(WindowRef, const EventRecord&) {}

void IShellFormExecution::ReleaseWindowControls(WindowRef) {}

void SetShellFormExecution(IShellFormExecution* execution) {
    gServices.formExecution = execution;
}

IShellFormExecution& ShellFormExecution() {
    return gServices.formExecution ? *gServices.formExecution : gServices.defaultFormExecution;
}

bool IShellDialogs::RunFormDialog(const unsigned char*, WindowRef) {
    return false;
}

bool IShellDialogs::IsBuiltInDialogWindow(WindowRef) {
    return false;
}

int32_t IShellDialogs::DispatchDialogMessage(WindowRef, int16_t, EventRecord*) {
    return 0;
}

bool IShellDialogs::IsDrivingBuiltInDialog() {
    return false;
}

bool IShellDialogs::GetFileDialog(ConstStr255Param, OSType, FSSpec*) {
    return false;
}

bool IShellDialogs::RunCacheAlert(int32_t, int32_t) {
    return false;
}

bool IShellDialogs::StopProgressWindow() {
    return false;
}

bool IShellDialogs::RunFormDialogWithTexts(const unsigned char* formName, WindowRef parent,
                                           const FormDialogText*, int32_t,
                                           FormDialogExchange* exchange) {
    if (exchange) exchange->hit[0] = 0;
    return RunFormDialog(formName, parent);
}

void SetShellDialogs(IShellDialogs* dialogs) {
    gServices.dialogs = dialogs;
}

IShellDialogs& ShellDialogs() {
    return gServices.dialogs ? *gServices.dialogs : gServices.defaultDialogs;
}

void IShellLanguage::DisposeValue(ValueCell*) {}

void IShellLanguage::GetCompiledVariableBases(uint32_t* interprocess, uint32_t* process) {
    if (interprocess) *interprocess = 0;
    if (process) *process = 0;
}

void IShellLanguage::AbortRunningMethod(taskuser*) {}
void IShellLanguage::QuitLanguage(bool, bool) {}
void IShellLanguage::QuitLanguageResources(bool) {}

bool IShellLanguage::StoreConstant(VKzVariables*, ConstStr255Param, const ValueCell&) {
    return false;
}

void IShellLanguage::CallCompiledCode(int16_t) {}
void IShellLanguage::SetDelimiters(uint8_t, uint8_t) {}
void IShellLanguage::SetEventVariable(ConstStr255Param, int32_t) {}
bool IShellLanguage::RunMethodByName(ConstStr255Param) {
    return false;
}

void SetShellLanguage(IShellLanguage* language) {
    gServices.language = language;
}

IShellLanguage& ShellLanguage() {
    return gServices.language ? *gServices.language : gServices.defaultLanguage;
}
