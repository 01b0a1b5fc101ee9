#include "shell/globals/ShellServices.h"

namespace {

class DefaultPluginHost final : public IShellPluginHost {};
class DefaultDrawing final : public IShellDrawing {};
class DefaultFormDefinitions final : public IShellFormDefinitions {};
class DefaultFormObjects final : public IShellFormObjects {};
class DefaultFormExecution final : public IShellFormExecution {};
class DefaultDialogs final : public IShellDialogs {};
class DefaultLanguage final : public IShellLanguage {};

DefaultPluginHost gDefaultPluginHost;
DefaultDrawing gDefaultDrawing;
DefaultFormDefinitions gDefaultFormDefinitions;
DefaultFormObjects gDefaultFormObjects;
DefaultFormExecution gDefaultFormExecution;
DefaultDialogs gDefaultDialogs;
DefaultLanguage gDefaultLanguage;

IShellPluginHost* gPluginHost = nullptr;
IShellDrawing* gDrawing = nullptr;
IShellFormDefinitions* gFormDefinitions = nullptr;
IShellFormObjects* gFormObjects = nullptr;
IShellFormExecution* gFormExecution = nullptr;
IShellDialogs* gDialogs = nullptr;
IShellLanguage* gLanguage = nullptr;

} // namespace

void IShellPluginHost::SetCurrentProcess(int16_t) {}
void IShellPluginHost::BroadcastPackMessage(int32_t, int16_t) {}
void IShellPluginHost::CallPluginAreaEvent(Handle, EventRecord*, int16_t) {}

void SetShellPluginHost(IShellPluginHost* host) {
    gPluginHost = host;
}

IShellPluginHost& ShellPluginHost() {
    return gPluginHost ? *gPluginHost : gDefaultPluginHost;
}

int16_t IShellDrawing::SetOffscreenBufferMode(int16_t) {
    return kOffscreenOff;
}

void IShellDrawing::RepairDirectBitsComponentSize(PicHandle) {}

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
    gDrawing = drawing;
}

IShellDrawing& ShellDrawing() {
    return gDrawing ? *gDrawing : gDefaultDrawing;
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
    gFormDefinitions = definitions;
}

IShellFormDefinitions& ShellFormDefinitions() {
    return gFormDefinitions ? *gFormDefinitions : gDefaultFormDefinitions;
}

void IShellFormObjects::ReleaseFrameworkObject(void*) {}
void IShellFormObjects::MakePictureCache() {}
void IShellFormObjects::DeletePictureCache() {}

void SetShellFormObjects(IShellFormObjects* objects) {
    gFormObjects = objects;
}

IShellFormObjects& ShellFormObjects() {
    return gFormObjects ? *gFormObjects : gDefaultFormObjects;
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
    gFormExecution = execution;
}

IShellFormExecution& ShellFormExecution() {
    return gFormExecution ? *gFormExecution : gDefaultFormExecution;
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
    gDialogs = dialogs;
}

IShellDialogs& ShellDialogs() {
    return gDialogs ? *gDialogs : gDefaultDialogs;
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

void SetShellLanguage(IShellLanguage* language) {
    gLanguage = language;
}

IShellLanguage& ShellLanguage() {
    return gLanguage ? *gLanguage : gDefaultLanguage;
}
