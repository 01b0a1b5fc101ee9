#include "dialogs/DatabaseFileDialogs.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dbfiles/DbFilesDialogs.h"
#include "dialogs/DialKzDialogs.h"
#include "dialogs/ErrorAlerts.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/services/StorageErrors.h"

namespace {

// Length-byte names of C texts.
struct PName {
    explicit PName(const char* text) {
        const size_t n = std::min<size_t>(std::strlen(text), 255);
        bytes[0] = static_cast<unsigned char>(n);
        std::memcpy(bytes + 1, text, n);
    }
    unsigned char bytes[256];
};

void CopyP(unsigned char* to, ConstStr255Param from) {
    to[0] = 0;
    if (from) std::memcpy(to, from, size_t(from[0]) + 1);
}

void AppendP(unsigned char* to, ConstStr255Param text) {
    if (!text) return;
    const size_t room = 255 - to[0];
    const size_t n = text[0] < room ? text[0] : room;
    std::memcpy(to + 1 + to[0], text + 1, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

// An error alert whose detail names a file.
void FileErrorAlert(int16_t item, OSErr err, ConstStr255Param name) {
    SetEngineError(err);
    if (AlertsEnabled()) {
        Str255 message = {0}, detail = {0}, before = {0};
        GetIndStringCached(message, kAlertMessages, item);
        GetIndStringCached(before, kAlertDetails, kDetailBeforeName);
        AppendP(detail, before);
        AppendP(detail, name);
        ErrorAlert(message, detail, nullptr, err);
    }
    SetEngineError(err);
}

// A built-in dialog of the database files over a dialog run pass by pass.
class DialKzSession final : public IDbFilesDialogSession {
public:
    explicit DialKzSession(DialKzDialog* dialog) : fDialog(dialog) {}
    ~DialKzSession() override { DialKzCloseDialog(fDialog); }
    DialKzSession(const DialKzSession&) = delete;
    DialKzSession& operator=(const DialKzSession&) = delete;

    bool ModalDialog(Str255 hit, bool* cancelled) override {
        const bool ended = DialKzModalDialog(fDialog, hit, cancelled);
        if (!ended) DialKzClearValidated(fDialog);
        return ended;
    }
    void SetString(const char* variable, ConstStr255Param text) override {
        DialKzSetString(fDialog, PName(variable).bytes, text);
    }
    void GetString(const char* variable, Str255 out) override {
        DialKzGetString(fDialog, PName(variable).bytes, out);
    }
    void SetLong(const char* variable, int32_t value) override {
        DialKzSetLong(fDialog, PName(variable).bytes, value);
    }
    int32_t GetLong(const char* variable) override {
        return DialKzGetLong(fDialog, PName(variable).bytes);
    }
    void SetTextArray(const char* variable, const std::vector<std::string>& items) override {
        std::vector<std::vector<unsigned char>> texts;
        std::vector<const unsigned char*> pointers;
        for (const std::string& item : items) {
            const size_t n = std::min<size_t>(item.size(), 255);
            std::vector<unsigned char> text(n + 1);
            text[0] = static_cast<unsigned char>(n);
            std::memcpy(text.data() + 1, item.data(), n);
            texts.push_back(std::move(text));
        }
        for (const auto& text : texts)
            pointers.push_back(text.data());
        DialKzSetTextArray(fDialog, PName(variable).bytes, pointers.data(),
                           static_cast<int32_t>(pointers.size()));
    }
    void SetLongArray(const char* variable, const std::vector<int32_t>& items) override {
        DialKzSetLongArray(fDialog, PName(variable).bytes, items.data(),
                           static_cast<int32_t>(items.size()));
    }
    void SetEnable(const char* variable, bool on) override {
        DialKzSetEnable(fDialog, PName(variable).bytes, on);
    }
    void SetEnterable(const char* variable, bool on) override {
        DialKzSetEnterable(fDialog, PName(variable).bytes, on);
    }
    // No layout without a screen: every object is wide enough for its text.
    int32_t ObjectWidth(const char*) override { return INT_MAX / 2; }
    int32_t TextWidth(const char*, const std::string& text) override {
        return static_cast<int32_t>(text.size());
    }

private:
    DialKzDialog* fDialog;
};

class DialogsForDatabaseFiles final : public IDbFilesDialogs {
public:
    void Alert(ConstStr255Param text) override { AlertMessage(text); }
    bool AskYesNo(ConstStr255Param text) override { return ConfirmMessage(nullptr, text); }
    void ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name) override {
        FileErrorAlert(item, err, name);
    }
    void ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name) override {
        FileErrorAlert(item, err, name);
    }
    FileDialogAnswer GetFileDialog(OSType kind, ConstStr255Param prompt, ConstStr255Param,
                                   FSSpec* out) override {
        Str255 empty = {0};
        return ShellDialogs().GetFileDialog(prompt ? prompt : empty, kind, out)
                   ? FileDialogAnswer::kChosen
                   : FileDialogAnswer::kCancelled;
    }
    bool RunDataLinkDialog(ConstStr255Param structureStamp, ConstStr255Param dataStamp,
                           Str255 typed) override {
        VDialWEDD dialog(structureStamp, dataStamp);
        return dialog.Run(typed);
    }
    IDbFilesDialogSession* OpenDialog(ConstStr255Param form, int16_t) override {
        DialKzDialog* dialog = DialKzNewDialog();
        if (!dialog) return nullptr;
        if (!DialKzOpenDialog(dialog, form)) {
            DialKzCloseDialog(dialog);
            return nullptr;
        }
        return new (std::nothrow) DialKzSession(dialog);
    }
};

DialogsForDatabaseFiles gDialogs;

} // namespace

VDialWEDD::VDialWEDD(ConstStr255Param structureStamp, ConstStr255Param dataStamp) {
    CopyP(fStructureStamp, structureStamp);
    CopyP(fDataStamp, dataStamp);
}

VDialWEDD::~VDialWEDD() {
    DialKzCloseDialog(fDialog);
}

void VDialWEDD::InitVariables() {
    DialKzSetString(fDialog, PName(kStructureStampVariable).bytes, fStructureStamp);
    DialKzSetString(fDialog, PName(kDataStampVariable).bytes, fDataStamp);
}

bool VDialWEDD::Run(Str255 typed) {
    typed[0] = 0;
    if (!fDialog) fDialog = DialKzNewDialog();
    if (!fDialog || !DialKzOpenDialog(fDialog, PName(kDataLinkForm).bytes)) return false;
    InitVariables();
    bool cancelled = false;
    Str255 hit;
    while (!DialKzModalDialog(fDialog, hit, &cancelled)) {
    }
    if (cancelled) return false;
    DialKzGetString(fDialog, PName(kDataStampVariable).bytes, typed);
    return true;
}

void InstallDatabaseFileDialogs() {
    SetDbFilesDialogs(&gDialogs);
}

void RemoveDatabaseFileDialogs() {
    if (&DbFilesDialogs() == &gDialogs) SetDbFilesDialogs(nullptr);
}
