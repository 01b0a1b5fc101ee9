/*
 * Shows the database files' alerts and built-in dialogs by passing them to the shell's alerts and
 * the dialog engine. One static object is registered as the provider; its OpenDialog gives back a
 * session that owns an engine dialog, and the caller works through the session's methods, which
 * name the form's variables. The link dialog takes another path: its variables are filled on a new
 * record before the form opens, then it steps until validated or cancelled. In both cases the
 * texts live in the dialog record, so they have to be read before it is closed.
 */
#include "dialogs/DatabaseFileDialogs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include "dbfiles/DbFilesDialogs.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormDialogs.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/StorageErrors.h"

namespace {

// Length-byte names of C texts.
struct PName {
    explicit PName(const char* text) {
        // The length has to fit in one byte, so a longer text is cut at 255 characters.
        const size_t n = std::min<size_t>(std::strlen(text), 255);
        bytes[0] = static_cast<unsigned char>(n);
        std::memcpy(bytes + 1, text, n);
    }
    unsigned char bytes[256];
};

// A null source gives the empty string; otherwise the length byte and its characters are copied, 4
// bytes for a text of 3. The destination needs room for 256 bytes.
void CopyP(unsigned char* to, ConstStr255Param from) {
    to[0] = 0;
    if (from) std::memcpy(to, from, size_t(from[0]) + 1);
}

// A built-in dialog of the database files over a dialog of the engine.
class DialKzSession final : public IDbFilesDialogSession {
public:
    explicit DialKzSession(DialKzRecord* dialog) : fDialog(dialog) {}
    // The session owns its dialog: destroying the session closes it. Copying is deleted because
    // two sessions over one record would close it twice.
    ~DialKzSession() override { DialKzCloseDialog(fDialog, false); }
    DialKzSession(const DialKzSession&) = delete;
    DialKzSession& operator=(const DialKzSession&) = delete;

    bool ModalDialog(Str255 hit, bool* cancelled) override {
        return BuiltInDialogStep(fDialog, hit, cancelled);
    }
    void SetString(const char* variable, ConstStr255Param text) override {
        DialKzSetString(fDialog, variable, text ? text : kEmpty);
    }
    void GetString(const char* variable, Str255 out) override {
        DialKzGetString(fDialog, variable, out);
    }
    void SetLong(const char* variable, int32_t value) override {
        DialKzSetLong(fDialog, variable, value);
    }
    int32_t GetLong(const char* variable) override { return DialKzGetLong(fDialog, variable); }
    // The array's elements are replaced; its selected element stays while the array holds it.
    void SetTextArray(const char* variable, const std::vector<std::string>& items) override {
        // The selection is held in the same variable as the array, so it is read before the new
        // array replaces it. It is put back only if the new array still has that element:
        // selection 3 survives a list of 5 items but not one of 2.
        const int32_t selected = DialKzGetLong(fDialog, variable);
        if (!DialKzNewArrayText(fDialog, variable)) return;
        for (const std::string& item : items) {
            Str255 text;
            // Longer items are cut at 255 characters, the most a length byte can state.
            text[0] = static_cast<unsigned char>(std::min<size_t>(item.size(), 255));
            std::memcpy(text + 1, item.data(), text[0]);
            DialKzSetArrayString(fDialog, variable, -1, text);
        }
        if (selected >= 1 && size_t(selected) <= items.size())
            DialKzSetLong(fDialog, variable, selected);
    }
    void SetLongArray(const char* variable, const std::vector<int32_t>& items) override {
        const int32_t selected = DialKzGetLong(fDialog, variable);
        if (!DialKzNewArrayLong(fDialog, variable)) return;
        for (int32_t item : items)
            DialKzSetArrayLong(fDialog, variable, -1, item);
        if (selected >= 1 && size_t(selected) <= items.size())
            DialKzSetLong(fDialog, variable, selected);
    }
    void SetEnable(const char* variable, bool on) override {
        SetBuiltInDialogEnable(fDialog, variable, on);
    }
    void SetEnterable(const char* variable, bool on) override {
        DialKzSetEnterable(fDialog, variable, on);
    }
    int32_t ObjectWidth(const char* variable) override {
        const Rect r = DialKzFindVariableRect(fDialog, variable);
        return r.right - r.left;
    }
    // The text's width in the object's font, size and style, measured in the dialog's window.
    int32_t TextWidth(const char* variable, const std::string& text) override {
        int16_t font = 0, size = 0;
        uint8_t style = 0, extra = 0;
        DialKzGetVariableFont(fDialog, variable, &font, &size, &style, &extra);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // Measuring uses the current port's font, so the dialog's window becomes the current port
        // first; without a window the port stays as it was.
        if (WindowRef window = DialKzWindowOf(fDialog)) SetPort(GetWindowPort(window));
        GrafPtr port = nullptr;
        GetPort(&port);
        // The port's font, size and face are kept and restored after measuring, because the dialog
        // goes on drawing in the same port.
        const int16_t oldFont = port ? GetPortTextFont(port) : 0;
        const int16_t oldSize = port ? GetPortTextSize(port) : 0;
        const Style oldFace = port ? GetPortTextFace(port) : 0;
        TextFont(font);
        TextSize(size);
        TextFace(style);
        const int32_t width =
            ::TextWidth(text.data(), 0, static_cast<int16_t>(std::min<size_t>(text.size(), 32767)));
        TextFont(oldFont);
        TextSize(oldSize);
        TextFace(oldFace);
        SetPort(saved);
        return width;
    }

private:
    static constexpr unsigned char kEmpty[1] = {0};
    DialKzRecord* fDialog;
};

class DialogsForDatabaseFiles final : public IDbFilesDialogs {
public:
    void Alert(ConstStr255Param text) override { AlertMessage(text); }
    bool AskYesNo(ConstStr255Param text) override { return ConfirmMessage(nullptr, text); }
    // The database files expect err as the engine's last error after each of these.
    void ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name) override {
        ::ErrorAlertStructure(item, err, name);
        SetEngineError(err);
    }
    void ErrorAlertMessage(int16_t item, OSErr err) override {
        ::ErrorAlertMessage(item, err);
        SetEngineError(err);
    }
    void ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name) override {
        ::ErrorAlertNamed(item, err, name);
        SetEngineError(err);
    }
    FileDialogAnswer GetFileDialog(OSType kind, ConstStr255Param prompt, ConstStr255Param,
                                   FSSpec* out) override {
        // The third argument is not used, a null prompt is replaced by an empty string, and any
        // answer other than a chosen file counts as cancelled.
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
    // The caller receives the session and ends the dialog by deleting it; null means that no
    // dialog is open. The 16-bit argument is not used.
    IDbFilesDialogSession* OpenDialog(ConstStr255Param form, int16_t) override {
        DialKzRecord* dialog = OpenBuiltInDialog(form);
        if (!dialog) return nullptr;
        auto* session = new (std::nothrow) DialKzSession(dialog);
        // Without a session nothing else would close the dialog that was just opened.
        if (!session) DialKzCloseDialog(dialog, false);
        return session;
    }
};

DialogsForDatabaseFiles gDialogs;

} // namespace

VDialWEDD::VDialWEDD(ConstStr255Param structureStamp, ConstStr255Param dataStamp) {
    CopyP(fStructureStamp, structureStamp);
    CopyP(fDataStamp, dataStamp);
}

VDialWEDD::~VDialWEDD() {
    // Run clears the pointer when it ends, so this closes a dialog only if one is still held.
    if (fDialog) DialKzCloseDialog(fDialog, false);
}

void VDialWEDD::InitVariables() {
    DialKzSetString(fDialog, kStructureStampVariable, fStructureStamp);
    DialKzSetString(fDialog, kDataStampVariable, fDataStamp);
}

bool VDialWEDD::Run(Str255 typed) {
    typed[0] = 0;
    // An object runs one dialog at a time: a call made while one is open returns false with an
    // empty text and leaves the open one alone.
    if (fDialog) return false;
    fDialog = DialKzNewDialog(true);
    if (!fDialog) return false;
    // The variables are set on the record before the form is opened over it, so the form already
    // shows both stamps when it appears.
    InitVariables();
    // The returned pointer replaces the old one, so a form that cannot be opened leaves null and
    // the destructor has nothing to close.
    fDialog = OpenBuiltInDialog(PName(kDataLinkForm).bytes, nullptr, fDialog);
    if (!fDialog) return false;
    bool cancelled = true;
    Str255 hit;
    while (!BuiltInDialogStep(fDialog, hit, &cancelled)) {
    }
    // The text is read while the record still exists; a cancelled dialog leaves the empty string
    // set at the start.
    if (!cancelled) DialKzGetString(fDialog, kDataStampVariable, typed);
    DialKzCloseDialog(fDialog, false);
    // Clearing the pointer keeps the destructor from closing the dialog again and lets Run be
    // called once more.
    fDialog = nullptr;
    return !cancelled;
}

void InstallDatabaseFileDialogs() {
    SetDbFilesDialogs(&gDialogs);
}

void RemoveDatabaseFileDialogs() {
    // Takes the dialogs away only while these are the ones in place, so a provider installed later
    // by someone else stays.
    if (&DbFilesDialogs() == &gDialogs) SetDbFilesDialogs(nullptr);
}
