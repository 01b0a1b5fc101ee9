#include "dbfiles/DbFilesDialogs.h"

#include <kzmac/Resources.h>

#include <cstring>
#include <string>

#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IDbFilesDialogs> gDialogs;

std::string Text(ConstStr255Param p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

void LogErrorAlert(int16_t item, OSErr err, ConstStr255Param name) {
    Str255 message;
    GetDbFilesText(91, item, message);
    const std::string line = Text(message) + " (" + std::to_string(err) + ") " + Text(name);
    StorageFileServices().LogLine(line.c_str());
    SetEngineError(err);
}

} // namespace

void IDbFilesDialogs::Alert(ConstStr255Param text) {
    StorageFileServices().LogLine(Text(text).c_str());
}

bool IDbFilesDialogs::AskYesNo(ConstStr255Param text) {
    StorageFileServices().LogLine(Text(text).c_str());
    return false;
}

void IDbFilesDialogs::ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name) {
    LogErrorAlert(item, err, name);
}

void IDbFilesDialogs::ErrorAlertMessage(int16_t item, OSErr err) {
    LogErrorAlert(item, err, nullptr);
}

void IDbFilesDialogs::ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name) {
    LogErrorAlert(item, err, name);
}

FileDialogAnswer IDbFilesDialogs::GetFileDialog(OSType, ConstStr255Param, ConstStr255Param,
                                                FSSpec*) {
    return FileDialogAnswer::kCancelled;
}

FileDialogAnswer IDbFilesDialogs::PutFileDialog(OSType, ConstStr255Param, ConstStr255Param,
                                                ConstStr255Param, FSSpec*) {
    return FileDialogAnswer::kCancelled;
}

bool IDbFilesDialogs::RunDataLinkDialog(ConstStr255Param, ConstStr255Param, Str255 typed) {
    if (typed) typed[0] = 0;
    return false;
}

IDbFilesDialogSession* IDbFilesDialogs::OpenDialog(ConstStr255Param, int16_t) {
    return nullptr;
}

void SetDbFilesDialogs(IDbFilesDialogs* dialogs) {
    gDialogs.Install(dialogs);
}

IDbFilesDialogs& DbFilesDialogs() {
    return gDialogs.Get();
}

void GetDbFilesText(int16_t list, int16_t item, Str255 out) {
    if (!out) return;
    out[0] = 0;
    GetIndString(out, list, item);
}

void AlertItem(int16_t list, int16_t item, ConstStr255Param suffix) {
    Str255 text;
    GetDbFilesText(list, item, text);
    if (suffix) {
        const int32_t room = 255 - text[0];
        const int32_t n = suffix[0] < room ? suffix[0] : room;
        std::memcpy(text + 1 + text[0], suffix + 1, size_t(n));
        text[0] = static_cast<unsigned char>(text[0] + n);
    }
    DbFilesDialogs().Alert(text);
}
