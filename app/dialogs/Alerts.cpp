/*
 * Puts each alert's text into one process-wide list and on standard error before its form runs, so
 * the record already holds the text while the dialog is up; the database files reach the same
 * function through a static adapter.
 */
#include "dialogs/Alerts.h"

#include <cstdio>

#include "dbfiles/DbFilesServices.h"
#include "dialogs/FormDialogs.h"

namespace {

std::vector<std::string> gRecorded;

class DialogsForDbFiles final : public IDbFilesDialogs {
public:
    void AlertMessage(const unsigned char* text) override { ::AlertMessage(text); }
};

DialogsForDbFiles gDialogsForDbFiles;

} // namespace

void AlertMessage(const unsigned char* text) {
    if (!text) return;
    // text[0] is the length, so the characters start one byte later.
    const std::string message(reinterpret_cast<const char*>(text + 1), text[0]);
    gRecorded.push_back(message);
    std::fprintf(stderr, "%s\n", message.c_str());
    RunFormDialog(kAttentionFormName, nullptr);
}

const std::vector<std::string>& RecordedAlerts() {
    return gRecorded;
}

void ClearRecordedAlerts() {
    gRecorded.clear();
}

void InstallDialogAlertServices() {
    SetDbFilesDialogs(&gDialogsForDbFiles);
}

void RemoveDialogAlertServices() {
    SetDbFilesDialogs(nullptr);
    gRecorded.clear();
}
