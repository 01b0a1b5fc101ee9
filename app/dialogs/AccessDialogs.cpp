/*
 * Implements the dialog services of the access code on top of the dialog engine, the hierarchical
 * lists and the alerts. One static object does the work and is switched in and out by the install
 * and remove functions. Dialogs arrive as untyped pointers and pass through Live, so the
 * operations on variables do nothing, or answer false, once a dialog is closed. Names arrive with
 * a length byte and pass through Name.
 */
#include "dialogs/AccessDialogs.h"

#include <kzmac/MacWindows.h>

#include <cstring>

#include "access/AccessServices.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/HierLists.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/MessageAlerts.h"

namespace {

class ListsForAccess final : public IAccessDialogServices {
public:
    void ErrorAlertMessage(int16_t item, OSErr err) override { ErrorAlertOS(item, err); }
    void AccessDeniedAlert() override {
        Str255 text = {0}, second = {0};
        GetIndStringCached(text, kAccessMessagesList, 5);
        GetIndStringCached(second, kAccessMessagesList, 6);
        // The two strings are joined within the 255 characters a Str255 holds: with lengths 200
        // and 80 the room is 55, so 55 characters are added and the length becomes 255.
        const int32_t room = 255 - text[0];
        const int32_t n = second[0] < room ? second[0] : room;
        std::memcpy(text + 1 + text[0], second + 1, static_cast<size_t>(n));
        text[0] = static_cast<unsigned char>(text[0] + n);
        AlertMessage(text);
    }
    void AlertMessage(const unsigned char* text) override { ::AlertMessage(text); }
    HListRef NewList() override { return HListInit(); }
    bool AppendListItem(HListRef list, const unsigned char* text, int32_t reference) override {
        return HListAppendItem(list, 0, text, reference);
    }
    void SortList(HListRef list, bool ascending) override { HListSort(list, ascending); }
    bool SetDialogList(void* dialog, const unsigned char* variable, HListRef list) override {
        DialKzRecord* d = Live(dialog);
        if (!d || !variable) return false;
        // A list variable holds the list's reference as its number.
        DialKzSetLong(d, Name(variable).text, HListIsValid(list) ? HListReference(list) : 0);
        return true;
    }
    void DisposeList(HListRef list) override { HListDispose(list); }

    void* NewDialog() override { return DialKzNewDialog(true); }
    bool OpenDialog(void* dialog, const unsigned char* form) override {
        DialKzRecord* d = Live(dialog);
        return d && OpenBuiltInDialog(form, nullptr, d) != nullptr;
    }
    void ModalDialog(void* dialog, AccessDialogPass* pass) override {
        if (!pass) return;
        // This runs a single step, so the caller repeats it until validated or cancelled is set.
        // Starting from true makes a step that reports nothing count as cancelled, and a step that
        // has not ended is never validated.
        bool cancelled = true;
        const bool ended = BuiltInDialogStep(Live(dialog), pass->hit, &cancelled);
        pass->cancelled = cancelled;
        pass->validated = ended && !cancelled;
    }
    // Each modal step starts with the form's end cleared: nothing to forget.
    void ClearValidated(void*) override {}
    void SetString(void* dialog, const unsigned char* variable,
                   const unsigned char* text) override {
        // A lone zero length byte is an empty string, so null text clears the variable.
        static const unsigned char kEmpty[1] = {0};
        if (DialKzRecord* d = Live(dialog))
            DialKzSetString(d, Name(variable).text, text ? text : kEmpty);
    }
    void GetString(void* dialog, const unsigned char* variable, unsigned char* out) override {
        if (!out) return;
        // Emptied first, so a closed dialog gives an empty string rather than old buffer contents.
        out[0] = 0;
        if (DialKzRecord* d = Live(dialog)) DialKzGetString(d, Name(variable).text, out);
    }
    void SetEnterable(void* dialog, const unsigned char* variable, bool enterable) override {
        if (DialKzRecord* d = Live(dialog)) DialKzSetEnterable(d, Name(variable).text, enterable);
    }
    void ShowHideVariable(void* dialog, const unsigned char* variable, bool show) override {
        if (DialKzRecord* d = Live(dialog)) DialKzShowHideVariable(d, Name(variable).text, show);
    }
    void GotoVariable(void* dialog, const unsigned char* variable) override {
        if (DialKzRecord* d = Live(dialog)) DialKzGotoVariable(d, Name(variable).text);
    }
    bool GetListSelection(void* dialog, const unsigned char* variable, unsigned char* text,
                          int32_t* reference) override {
        // Both outputs are cleared before any test, so an answer of false leaves 0 and an empty
        // string.
        if (reference) *reference = 0;
        if (text) text[0] = 0;
        DialKzRecord* d = Live(dialog);
        if (!d) return false;
        int32_t descriptor = 0;
        int32_t number = 0;
        unsigned char item[256] = {0};
        if (!DialKzGetListCurrentItem(d, Name(variable).text, &descriptor, &number, item))
            return false;
        if (reference) *reference = number;
        // Copies the length byte and the characters, up to 256 bytes, so the caller's buffer needs
        // that much room.
        if (text) std::memcpy(text, item, size_t{item[0]} + 1);
        return true;
    }
    void CloseDialog(void* dialog) override {
        if (DialKzRecord* d = Live(dialog)) DialKzCloseDialog(d, false);
    }
    void Beep(int16_t duration) override { SysBeep(duration); }

private:
    // The dialog when the pointer is a record of the engine that is still live, else null.
    static DialKzRecord* Live(void* dialog) {
        // The untyped pointer is checked before the cast, so null or a closed record comes out as
        // null.
        return DialKzIsLiveRecord(dialog) ? static_cast<DialKzRecord*>(dialog) : nullptr;
    }
    // A length-byte name as the zero-terminated name the variable operations take.
    struct Name {
        // A null name becomes an empty one, and 255 characters plus the zero just fill the buffer.
        // The callers use temporaries, so the text lasts only until the end of the call and must
        // not be kept.
        explicit Name(const unsigned char* name) {
            const size_t n = name ? name[0] : 0;
            if (n) std::memcpy(text, name + 1, n);
            text[n] = 0;
        }
        char text[256];
    };
};

// Only its address is registered, so it has static storage and stays valid for as long as it is
// installed.
ListsForAccess gListsForAccess;

} // namespace

void InstallAccessDialogServices() {
    SetAccessDialogServices(&gListsForAccess);
}

void RemoveAccessDialogServices() {
    SetAccessDialogServices(nullptr);
}

bool AreAccessDialogServicesInstalled() {
    // Identity is compared, so this turns false as soon as another implementation is set.
    return &AccessDialogServices() == &gListsForAccess;
}
