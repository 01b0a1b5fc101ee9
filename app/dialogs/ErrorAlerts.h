// The error alerts, least form: the entry points that the storage engine shows its errors with.
// Each composes the alert's texts from the application's string lists (message: the item of
// list 91 the caller names; detail: list 92's templates; action: list 144's texts), decides
// whether the alert may be shown at all, runs it as the built-in dialog on its form
// ("ErrorAction", or "ErrorRuntime" with an action text; "ErrorAction1" / "ErrorRuntime1" for the
// numbers 9999 and -9999) with "Mess0", "Mess1" and "Mess3" set, and leaves the error number as
// the last error. When the application has no form of that name an alert is one line on
// standard error: its message, detail and action and "(error n)", and nobody continues. The
// explanation of the number and the names of tables and fields come with
// the alerts in full.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// String lists of the alerts' texts.
constexpr int16_t kAlertMessages = 91;
constexpr int16_t kAlertDetails = 92;
constexpr int16_t kAlertIndexTexts = 144;
// Items of the detail list and of the index texts.
constexpr int16_t kDetailBeforeName = 1;
constexpr int16_t kDetailBeforeTable = 7;
constexpr int16_t kDetailBeforeRecord = 8;
constexpr int16_t kIndexTextDescription = 3;
constexpr int16_t kIndexTextPageAction = 4;
constexpr int16_t kIndexTextIndexAction = 5;
constexpr int16_t kIndexTextRecordAction = 6;
// The record part of a detail is cut to this many characters.
constexpr int32_t kAlertRecordPartLimit = 80;

// The texts of the alert being shown (the dialog's "Mess0", "Mess1", "Mess3"), its form and
// number: valid while the alert's dialog runs.
struct ErrorAlertTexts {
    Str255 fMessage = {0};
    Str255 fDetail = {0};
    Str255 fAction = {0};
    Str255 fForm = {0};
    int16_t fNumber = 0;
};
const ErrorAlertTexts& CurrentErrorAlert();

// While off (the maintenance engine checks or repairs), no alert is shown.
void SetAlertsEnabled(bool on);
bool AlertsEnabled();

// The general alert: true when the user continues.
bool ErrorAlert(ConstStr255Param message, ConstStr255Param detail, ConstStr255Param action,
                int16_t number);
// The generic alert of an operating-system or engine error, message item `item`; a second
// one while the first is shown only stores the number.
bool ErrorAlertOS(int16_t item, OSErr err);
// The database alert: the table part and, for record >= 0, the record part.
bool ErrorAlertDatabase(int16_t item, OSErr err, int16_t table, int32_t record);
// The record alert, with its action text.
bool ErrorAlertRecordAction(int16_t item, OSErr err, int16_t table, int32_t record);
// The index alert of a record, with its action text.
bool ErrorAlertIndex(int16_t item, OSErr err, int16_t table, int32_t record);
// The index page alert of the running process's current index; it also notes that index in the
// register of damaged indexes (MaintenanceWindowServices, maintenance/engine/
// MaintenanceServices.h; even while alerts are off), with a line in the engine's log naming the
// index, its table and field and the error.
bool ErrorAlertIndexPage(int16_t item, OSErr err, bool withAction);

// Installs the language's alerts (language/RuntimeErrors.h): the language alert shows message
// item `message` of list 91 and leaves 10001 as the current error; the system one is
// ErrorAlertOS. The removal puts the language's defaults back.
void InstallLanguageAlerts();
void RemoveLanguageAlerts();

// Installs these entry points as the storage engine's alerts; the removal puts the engine's
// defaults back.
void InstallStorageAlerts();
void RemoveStorageAlerts();
