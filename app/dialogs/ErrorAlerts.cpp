#include "dialogs/ErrorAlerts.h"

#include <kzmac/CFString.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/FormDialogs.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "maintenance/engine/MaintenanceServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/btree/IndexPageAccess.h"
#include "storage/file/DataFileContext.h"
#include "storage/services/StorageErrors.h"
#include "storage/services/StorageProcessState.h"
#include "storage/services/StorageServices.h"

namespace {

bool gAlertsEnabled = true;
// The number the generic alert shows now (0: none).
int16_t gOSAlertShown = 0;
ErrorAlertTexts gCurrent;

// Notes the running process's current index in the register of damaged indexes (the maintenance
// window's, through the maintenance engine's interface), with a line in the engine's log.
void RegisterCurrentIndexDamaged(OSErr err) {
    const int16_t index = CurrentIndexNumber();
    if (index <= 0) return;
    MaintenanceWindowServices().RegisterDamagedIndex(index);
    std::string line = "Damaged index " + std::to_string(index);
    if (DataFileContext* db = GetOpenDataFile())
        if (const IndexDescriptor* d = GetIndexDescriptor(db->fIndexDescriptors, index))
            line += " (table " + std::to_string(d->fTable) + ", field " +
                    std::to_string(d->fFirstField) + ")";
    line += ": error " + std::to_string(err);
    StorageFileServices().LogLine(line.c_str());
}

// Appends text to a length-byte string, cut at 255 characters.
void Append(unsigned char* to, const unsigned char* text, size_t count) {
    const size_t room = 255 - to[0];
    if (count > room) count = room;
    std::memcpy(to + 1 + to[0], text, count);
    to[0] = static_cast<unsigned char>(to[0] + count);
}
void AppendP(unsigned char* to, ConstStr255Param text) {
    if (text) Append(to, text + 1, text[0]);
}
void AppendC(unsigned char* to, const char* text) {
    Append(to, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}
void AppendItem(unsigned char* to, int16_t list, int16_t item) {
    Str255 text;
    GetIndStringCached(text, list, item);
    AppendP(to, text);
}

// Table part and record part of a detail; the record part is cut to its limit.
void TableAndRecord(unsigned char* detail, int16_t table, int32_t record) {
    AppendItem(detail, kAlertDetails, kDetailBeforeTable);
    char number[16];
    std::snprintf(number, sizeof number, "%d", table);
    AppendC(detail, number);
    if (record < 0) return;
    Str255 part = {0};
    AppendItem(part, kAlertDetails, kDetailBeforeRecord);
    std::snprintf(number, sizeof number, "%d", record);
    AppendC(part, number);
    if (part[0] > kAlertRecordPartLimit) part[0] = kAlertRecordPartLimit;
    AppendP(detail, part);
}

// A text of the system's encoding (file names among its parts) as UTF-8, as the terminal reads
// it; its bytes as they are when the conversion fails.
std::string Utf8OfText(const unsigned char* text) {
    const std::string raw(reinterpret_cast<const char*>(text + 1), text[0]);
    CFStringRef string = CFStringCreateWithPascalString(nullptr, text, CFStringGetSystemEncoding());
    if (!string) return raw;
    char utf8[4 * 255 + 1];
    const bool converted =
        CFStringGetCString(string, utf8, sizeof utf8, kCFStringEncodingUTF8) != 0;
    CFRelease(string);
    return converted ? std::string(utf8) : raw;
}

// The alert's texts that are not empty, in order, and its number, as one line on standard
// error; nothing for an alert that says nothing.
void WriteAlertLine(const ErrorAlertTexts& texts) {
    std::string line;
    for (const unsigned char* text : {texts.fMessage, texts.fDetail, texts.fAction}) {
        if (text[0] == 0) continue;
        if (!line.empty()) line += ' ';
        line += Utf8OfText(text);
    }
    if (texts.fNumber != 0) {
        if (!line.empty()) line += ' ';
        line += "(error " + std::to_string(texts.fNumber) + ")";
    }
    if (line.empty()) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

class AlertsForStorage final : public IStorageAlertServices {
public:
    void ErrorAlertOS(int16_t context, OSErr err) override { ::ErrorAlertOS(context, err); }
    void ErrorAlertDatabase(int16_t context, OSErr err, int16_t table, int32_t record) override {
        ::ErrorAlertDatabase(context, err, table, record);
    }
    void ErrorAlertRecordAction(int16_t context, OSErr err, int16_t table,
                                int32_t record) override {
        ::ErrorAlertRecordAction(context, err, table, record);
    }
    void ErrorAlertIndexPage(int16_t context, OSErr err, bool withAction) override {
        ::ErrorAlertIndexPage(context, err, withAction);
    }
    void ErrorAlertIndex(int16_t context, OSErr err, int16_t table, int32_t record) override {
        ::ErrorAlertIndex(context, err, table, record);
    }
};

AlertsForStorage gAlertsForStorage;

class AlertsForLanguage final : public ILanguageAlerts {
public:
    void ErrorAlertLanguage(int16_t message, OSErr error) override {
        if (gAlertsEnabled) {
            Str255 text = {0};
            AppendItem(text, kAlertMessages, message);
            ErrorAlert(text, nullptr, nullptr, error);
        }
        gLanguageRuntimeError = kErrorAlertShown;
    }
    void ErrorAlertOS(int16_t message, OSErr error) override { ::ErrorAlertOS(message, error); }
};

AlertsForLanguage gAlertsForLanguage;

} // namespace

const ErrorAlertTexts& CurrentErrorAlert() {
    return gCurrent;
}

void SetAlertsEnabled(bool on) {
    gAlertsEnabled = on;
}

bool AlertsEnabled() {
    return gAlertsEnabled;
}

bool ErrorAlert(ConstStr255Param message, ConstStr255Param detail, ConstStr255Param action,
                int16_t number) {
    ErrorAlertTexts texts;
    AppendP(texts.fMessage, message);
    AppendP(texts.fDetail, detail);
    AppendP(texts.fAction, action);
    AppendC(texts.fForm, texts.fAction[0] == 0 ? "ErrorAction" : "ErrorRuntime");
    if (number == 9999 || number == -9999) AppendC(texts.fForm, "1");
    texts.fNumber = number;
    const ErrorAlertTexts outer = gCurrent;
    gCurrent = texts;
    bool continued = false;
    if (!gCurrentProcessRecord || !gCurrentProcessRecord->abort) {
        static const unsigned char kMessage[] = "\x05Mess0";
        static const unsigned char kDetail[] = "\x05Mess1";
        static const unsigned char kAction[] = "\x05Mess3";
        const FormDialogText variables[] = {
            {kMessage, texts.fMessage}, {kDetail, texts.fDetail}, {kAction, texts.fAction}};
        bool found = false;
        // The alert leaves the error its caller stored, whatever its dialog ran meanwhile.
        const int16_t lastError = gLastError;
        continued = RunFormDialog(texts.fForm, nullptr, variables, 3, nullptr, &found);
        gLastError = lastError;
        // Without its form the alert is the line of what it says; nobody continues.
        if (!found) WriteAlertLine(texts);
    }
    gCurrent = outer;
    return continued;
}

bool ErrorAlertOS(int16_t item, OSErr err) {
    SetEngineError(err);
    if (!gAlertsEnabled || gOSAlertShown != 0) return false;
    Str255 message = {0};
    AppendItem(message, kAlertMessages, item);
    gOSAlertShown = err != 0 ? err : 1;
    const bool continued = ErrorAlert(message, nullptr, nullptr, err);
    gOSAlertShown = 0;
    return continued;
}

namespace {

// An alert about one record: the message item, the table and record, and an optional action
// text (0: none). The engine's error may differ from the code the alert shows.
bool RecordAlert(int16_t item, OSErr err, int16_t table, int32_t record, int16_t actionItem,
                 OSErr engineError) {
    SetEngineError(engineError);
    if (!gAlertsEnabled) return false;
    Str255 message = {0};
    AppendItem(message, kAlertMessages, item);
    Str255 detail = {0};
    TableAndRecord(detail, table, record);
    Str255 action = {0};
    if (actionItem != 0) AppendItem(action, kAlertIndexTexts, actionItem);
    return ErrorAlert(message, detail, actionItem != 0 ? action : nullptr, err);
}

} // namespace

bool ErrorAlertDatabase(int16_t item, OSErr err, int16_t table, int32_t record) {
    return RecordAlert(item, err, table, record, 0, err == 9999 ? OSErr(-9999) : err);
}

bool ErrorAlertRecordAction(int16_t item, OSErr err, int16_t table, int32_t record) {
    return RecordAlert(item, err, table, record, kIndexTextRecordAction, err);
}

bool ErrorAlertIndex(int16_t item, OSErr err, int16_t table, int32_t record) {
    return RecordAlert(item, err, table, record, kIndexTextIndexAction, err);
}

bool ErrorAlertIndexPage(int16_t item, OSErr err, bool withAction) {
    SetEngineError(err);
    RegisterCurrentIndexDamaged(err);
    if (!gAlertsEnabled) return false;
    Str255 message = {0};
    AppendItem(message, kAlertMessages, item);
    Str255 detail = {0};
    AppendItem(detail, kAlertIndexTexts, kIndexTextDescription);
    Str255 action = {0};
    if (withAction) AppendItem(action, kAlertIndexTexts, kIndexTextPageAction);
    return ErrorAlert(message, detail, action, err);
}

void InstallLanguageAlerts() {
    SetLanguageAlerts(&gAlertsForLanguage);
}

void RemoveLanguageAlerts() {
    if (&LanguageAlerts() == &gAlertsForLanguage) SetLanguageAlerts(nullptr);
}

void InstallStorageAlerts() {
    SetStorageAlertServices(&gAlertsForStorage);
}

void RemoveStorageAlerts() {
    if (&StorageAlertServices() == &gAlertsForStorage) SetStorageAlertServices(nullptr);
    gAlertsEnabled = true;
    gOSAlertShown = 0;
    gCurrent = ErrorAlertTexts{};
}
