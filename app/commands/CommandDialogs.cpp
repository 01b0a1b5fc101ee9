/*
 * Gives the built-in commands an answer for each dialog service while no dialog implementation is
 * installed. The defaults answer with an error, a refusal or a cancel, except that the alerts
 * forward to the language's alerts and the FSSpec lookup to the file system. SetCommandDialogs
 * swaps the implementation in the slot, and CommandDialogs hands out the one that answers now.
 */
#include "commands/CommandDialogs.h"

#include "language/RuntimeErrors.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<ICommandDialogs> gCommandDialogs;

// The cancelled answer shared by both file dialogs. Every out pointer may be null; a zero first
// byte is the length of an empty Pascal string.
int16_t NothingChosen(Str255 path, DocumentResultRecord* result, OSErr* err) {
    if (result) *result = DocumentResultRecord{};
    if (path) path[0] = 0;
    if (err) *err = userCanceledErr;
    return 0;
}

} // namespace

void ICommandDialogs::ErrorAlertOS(int16_t item, OSErr err) {
    LanguageAlerts().ErrorAlertOS(item, err);
}

// The name is dropped, and the call stays virtual, so an implementation that overrides
// ErrorAlertOS alone receives file errors too.
void ICommandDialogs::ErrorAlertFile(int16_t item, OSErr err, ConstStr255Param) {
    ErrorAlertOS(item, err);
}

bool ICommandDialogs::IsListReference(int32_t) {
    return false;
}

OSErr ICommandDialogs::WriteListRecord(int32_t, ValueStream*) {
    return paramErr;
}

OSErr ICommandDialogs::ReadListRecord(ValueStream*, int32_t* list) {
    if (list) *list = 0;
    return paramErr;
}

OSErr ICommandDialogs::MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                              FSSpec* spec) {
    return FSMakeFSSpec(volume, folder, path, spec);
}

// *spec is left as it was, so a caller must check the result before using it.
OSErr ICommandDialogs::CreateFileWithLongName(int16_t, int32_t, ConstStr255Param, bool, OSType,
                                              OSType, FSSpec*) {
    return paramErr;
}

OSErr ICommandDialogs::CreateFolderWithLongName(int16_t, int32_t, ConstStr255Param) {
    return paramErr;
}

void ICommandDialogs::ErrorAlertRuntime(OSErr err) {
    ErrorAlertOS(0, err);
}

int16_t ICommandDialogs::RunningFormTable() {
    return 0;
}

bool ICommandDialogs::FindTableForm(DataFileContext&, int16_t, ConstStr255Param, int16_t* formId,
                                    int32_t* group) {
    if (formId) *formId = 0;
    if (group) *group = 0;
    return false;
}

bool ICommandDialogs::FormDefinitionReadable(DataFileContext&, int16_t) {
    return false;
}

bool ICommandDialogs::RunTableFormByName(DataFileContext&, int16_t, ConstStr255Param) {
    return false;
}

bool ICommandDialogs::RunNamedDialog(ConstStr255Param) {
    return false;
}

int16_t ICommandDialogs::PutFileDialog(Str255 path, ConstStr255Param, bool, OSType,
                                       DocumentResultRecord* result, bool, bool, OSErr* err) {
    return NothingChosen(path, result, err);
}

int16_t ICommandDialogs::GetFileDialog(Str255 path, OSType, DocumentResultRecord* result,
                                       ConstStr255Param, bool, bool, OSErr* err) {
    return NothingChosen(path, result, err);
}

// The vector is emptied so that files from an earlier call cannot pass for a choice.
bool ICommandDialogs::ChooseFileFromTypeList(ConstStr255Param, const FSSpec*, ConstStr255Param,
                                             ConstStr255Param, int32_t,
                                             std::vector<FSSpec>* files) {
    if (files) files->clear();
    return false;
}

// The request is not looked at, so headlessAccepts has no effect here.
bool ICommandDialogs::RunMessageDialog(const MessageDialogRequest&, unsigned char* entered) {
    if (entered) entered[0] = 0;
    return false;
}

// The earlier pointer is read before Install replaces it; passing the answer back later restores
// it.
ICommandDialogs* SetCommandDialogs(ICommandDialogs* dialogs) {
    ICommandDialogs* before = gCommandDialogs.Installed();
    gCommandDialogs.Install(dialogs);
    return before;
}

ICommandDialogs& CommandDialogs() {
    return gCommandDialogs.Get();
}

bool AreCommandDialogsInstalled() {
    return gCommandDialogs.IsInstalled();
}
