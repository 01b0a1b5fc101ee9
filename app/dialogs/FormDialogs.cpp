#include "dialogs/FormDialogs.h"

#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormRunDialogs.h"
#include "dialogs/HierLists.h"
#include "dialogs/FormListServices.h"
#include "dialogs/IndexDialogs.h"
#include "dialogs/ProgressWindow.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/ProcessWideState.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

FormDialogResponder gResponder = nullptr;
// The texts of the dialog a responder answers now.
const FormDialogText* gTexts = nullptr;
int32_t gTextCount = 0;
FormDialogExchange* gExchange = nullptr;

class DialogsForShell final : public IShellDialogs {
public:
    bool RunFormDialog(const unsigned char* formName, WindowRef parent) override {
        return ::RunFormDialog(formName, parent);
    }
    bool RunFormDialogWithTexts(const unsigned char* formName, WindowRef parent,
                                const FormDialogText* texts, int32_t count,
                                FormDialogExchange* exchange) override {
        return ::RunFormDialog(formName, parent, texts, count, exchange);
    }
    bool StopProgressWindow() override { return ProgressPressStop(); }
};

bool SameName(const unsigned char* a, const unsigned char* b) {
    return a && b && a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void WriteToStandardError(const unsigned char* formName, const FormDialogText* texts,
                          int32_t count) {
    std::fprintf(stderr, "%.*s:", formName[0], reinterpret_cast<const char*>(formName + 1));
    for (int32_t i = 0; i < count; ++i)
        if (texts[i].text && texts[i].text[0] > 0)
            std::fprintf(stderr, " %.*s", texts[i].text[0],
                         reinterpret_cast<const char*>(texts[i].text + 1));
    std::fputc('\n', stderr);
}

DialogsForShell gDialogsForShell;

// The dialogs on forms for the shell, and the error alerts, the progress window and the index
// builder's stop dialog for the storage engine.
void InstallDialogs() {
    InstallDialogShellServices();
    InstallFormRunDialogs();
    InstallStorageAlerts();
    InstallLanguageAlerts();
    InstallStorageProgress();
    InstallStorageListServices();
    InstallFormChoiceLists();
    InstallFormListServices();
    InstallIndexDialogs();
}

void RemoveDialogs() {
    RemoveIndexDialogs();
    RemoveFormListServices();
    RemoveFormChoiceLists();
    RemoveStorageListServices();
    RemoveStorageProgress();
    RemoveLanguageAlerts();
    RemoveStorageAlerts();
    RemoveFormRunDialogs();
    RemoveDialogShellServices();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormDialogs, "form dialogs",
     [](const ProcessWideStart&) { InstallDialogs(); }, RemoveDialogs,
     [] {
         RemoveDialogs();
         InstallDialogs();
     }},
    {ProcessWidePlace::kAccessDialogs, "access dialogs",
     [](const ProcessWideStart&) { InstallAccessDialogServices(); }, RemoveAccessDialogServices,
     [] { InstallAccessDialogServices(); }},
};

} // namespace

void SetFormDialogResponder(FormDialogResponder responder) {
    gResponder = responder;
}

bool HasFormDialogResponder() {
    return gResponder != nullptr;
}

bool RunFormDialog(const unsigned char* formName, WindowRef parent, const FormDialogText* texts,
                   int32_t count, FormDialogExchange* exchange) {
    if (exchange) exchange->hit[0] = 0;
    if (!formName) return false;
    if (gCurrentProcessRecord && gCurrentProcessRecord->abort) return false;
    if (!texts) count = 0;
    if (!gResponder) {
        WriteToStandardError(formName, texts, count);
        return false;
    }
    const FormDialogText* outerTexts = gTexts;
    const int32_t outerCount = gTextCount;
    FormDialogExchange* outerExchange = gExchange;
    gTexts = texts;
    gTextCount = count;
    gExchange = exchange;
    const bool accepted = gResponder(formName, parent);
    gTexts = outerTexts;
    gTextCount = outerCount;
    gExchange = outerExchange;
    return accepted;
}

bool IsFormDialogObjectEnabled(const unsigned char* object) {
    if (!gExchange || !object) return true;
    for (int32_t i = 0; i < gExchange->disabledCount; ++i)
        if (gExchange->disabled && SameName(gExchange->disabled[i], object)) return false;
    return true;
}

void HitFormDialogObject(const unsigned char* object) {
    if (!gExchange) return;
    gExchange->hit[0] = 0;
    if (!object || !IsFormDialogObjectEnabled(object)) return;
    std::memcpy(gExchange->hit, object, static_cast<size_t>(object[0]) + 1);
}

bool GetFormDialogSelection(const unsigned char* variable, int16_t* start, int16_t* end) {
    if (!gExchange || !gExchange->focus || !SameName(gExchange->focus, variable)) return false;
    if (start) *start = gExchange->selectionStart;
    if (end) *end = gExchange->selectionEnd;
    return true;
}

bool GetFormDialogText(const unsigned char* variable, unsigned char* out) {
    if (!out) return false;
    out[0] = 0;
    for (int32_t i = 0; i < gTextCount; ++i) {
        if (!SameName(gTexts[i].variable, variable)) continue;
        if (gTexts[i].text)
            std::memcpy(out, gTexts[i].text, static_cast<size_t>(gTexts[i].text[0]) + 1);
        return true;
    }
    return false;
}

void InstallDialogShellServices() {
    SetShellDialogs(&gDialogsForShell);
}

void RemoveDialogShellServices() {
    SetShellDialogs(nullptr);
    gResponder = nullptr;
}

void RegisterDialogsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
