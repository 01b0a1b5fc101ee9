// The error alerts: every error the application reports to the user outside the language's own
// runtime error dialog. Thirteen entry points, one per family of errors, compose the alert's texts
// from the application's string lists (message: the item of list 91 the caller names; detail:
// list 92's templates; action: list 144's texts; the explanation of the error number:
// ErrorCodeToText), decide whether it may be shown at all, note damaged records and indexes in
// the damage registers (StorageDamageServices, storage/Records.h, and
// MaintenanceWindowServices, maintenance/MaintenanceServices.h) and leave the error number
// as the last error and, while the process has an error method, for the method.
//
// ErrorAlert runs the alert as a dialog on its form ("ErrorAction", or "ErrorRuntime" with an
// action text; "ErrorAction1" / "ErrorRuntime1" for the numbers 9999 and -9999) whose text
// objects show "Mess0" (message), "Mess1" (detail), "Mess2" (explanation) and "Mess3" (action);
// its "bAdd" button offers the data-segment dialog. Headless (nobody can answer: no event source
// or a process without a user interface, nothing scripted for the form) the alert writes its
// texts as one line on standard error and answers its default, continue. When the application
// has no form of that name the alert is that line too, and nobody continues.
//
// Global state: the alerts-enabled flag, the alternate-message flag, the three re-entry guards
// (each holds the number its entry point is showing, 0 when none) and the memory reserve, a
// 10000-byte handle the alert frees while it is shown. Per process (the process record): the
// alert mark, the error-method flag and the number left for the method.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Notification.h>

#include <cstdint>

// String lists of the alerts' texts.
constexpr int16_t kErrorExplanations = 90;
constexpr int16_t kAlertMessages = 91;
constexpr int16_t kAlertDetails = 92;
constexpr int16_t kAlertSymbols = 104;
constexpr int16_t kAlertIndexTexts = 144;
constexpr int16_t kEngineErrorExplanations = 196;
constexpr int16_t kCompilerErrorExplanations = 600;
constexpr int16_t kPluginErrorExplanations = 14903;
// Items of the explanations: the prefix of a number the lists do not explain; 9759's
// explanation; 9850's and the template of 9851 to 9869.
constexpr int16_t kExplanationPrefix = 1;
constexpr int16_t kExplanation9759 = 10;
constexpr int16_t kExplanation9850 = 2;
constexpr int16_t kExplanationTemplate = 3;
// Items of the detail list.
constexpr int16_t kDetailBeforeName = 1;
constexpr int16_t kDetailBeforeTable = 7;
constexpr int16_t kDetailBeforeRecord = 8;
constexpr int16_t kDetailBeforeField = 9;
// Items of the symbols that frame an index description: before and after the table's name, and
// before each field of the relation path.
constexpr int16_t kSymbolTableOpen = 2;
constexpr int16_t kSymbolTableClose = 3;
constexpr int16_t kSymbolPathStep = 6;
// Items of the index and record texts.
constexpr int16_t kIndexTextDescription = 3;
constexpr int16_t kIndexTextPageAction = 4;
constexpr int16_t kIndexTextIndexAction = 5;
constexpr int16_t kIndexTextRecordAction = 6;
// The message the alternate-message flag replaces, and the one it shows instead.
constexpr int16_t kAlertMessageRecordLoad = 22;
constexpr int16_t kAlertMessageAlternate = 78;
// The record part of a detail (with the field part) is cut to this many characters; names are
// cut to 80, field names to 31.
constexpr int32_t kAlertRecordPartLimit = 80;
constexpr int32_t kAlertNameLimit = 80;
constexpr int32_t kAlertFieldNameLimit = 31;
// The number ErrorAlertLanguage leaves as the last error.
constexpr int16_t kAlertLanguageNumber = 10001;
// The memory reserve the alert frees while it is shown.
constexpr int32_t kAlertMemoryReserveSize = 10000;
// How the alert's dialog opens: dialog kind, window type, the layer of its window.
constexpr int16_t kAlertDialogKind = 1;
constexpr int16_t kAlertWindowType = 5;
constexpr int32_t kAlertWindowLayer = 6;
// The notification request: its mark.
constexpr int16_t kNotificationMark = 1;

// The texts of the alert being shown (the dialog's "Mess0" to "Mess3"), its form and number:
// valid while the alert's dialog runs.
struct ErrorAlertTexts {
    Str255 fMessage = {0};
    Str255 fDetail = {0};
    Str255 fExplanation = {0};
    Str255 fAction = {0};
    Str255 fForm = {0};
    int16_t fNumber = 0;
};
const ErrorAlertTexts& CurrentErrorAlert();

// While off (the maintenance engine checks or repairs), no alert is shown.
void SetAlertsEnabled(bool on);
bool AlertsEnabled();
// While on (the plug-in host around one record operation), message 22 of list 91 is shown as
// message 78 by the database, record and index entry points.
void SetAlertAlternateMessage(bool on);
bool AlertAlternateMessage();
// The memory reserve: made at installation, freed while an alert is shown, made again after it
// (null when it could not be).
Handle AlertMemoryReserve();

// The general alert: true when the user continues. False at once inside a dialog's variable
// switch and for an aborted process.
bool ErrorAlert(ConstStr255Param message, ConstStr255Param detail, ConstStr255Param action,
                int16_t number);
// The explanation of an error number (out: 256 bytes), by its absolute value; answers out.
unsigned char* ErrorCodeToText(int16_t number, unsigned char* out);

// The entry points: the message item of list 91, the error number, then their own arguments.
// They answer whether the user continued (false when nothing was shown).
bool ErrorAlertMessage(int16_t item, OSErr err);
// Detail: list 92 item 1 and the name (at most 80 characters).
bool ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name);
bool ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name);
// Detail: list 92 item 1 and the file's name (at most 255); not while the process has an
// error method.
bool ErrorAlertFile(int16_t item, OSErr err, ConstStr255Param fileName);
// Guarded: a second one while the first is shown only stores the number.
bool ErrorAlertOS(int16_t item, OSErr err);
// Leaves 10001 as the last error and nothing for the error method.
bool ErrorAlertLanguage(int16_t item, OSErr err);
// Guarded; detail: the text.
bool ErrorAlertPlugin(int16_t item, OSErr err, ConstStr255Param text);
// Detail: the table part and, for record >= 0, the record part. Before anything is shown,
// -10504 and -10501 note the current index as damaged, -10503, -10502, -10500 and -39 the record
// (unless noRegister). 9999 is left as -9999.
bool ErrorAlertDatabase(int16_t item, OSErr err, int16_t table, int32_t record,
                        bool noRegister = false);
// Detail: table part, record part, list 92 item 9 and the field's name (at most 31).
bool ErrorAlertRecord(int16_t item, OSErr err, int16_t table, int32_t record,
                      ConstStr255Param field);
// Notes the record as damaged first; action: list 144 item 6.
bool ErrorAlertRecordAction(int16_t item, OSErr err, int16_t table, int32_t record);
// Notes the record as damaged first; action: list 144 item 5. When the user continues inside a
// transaction (and the engine met no failure) the damaged record is taken out of the table
// (see ErrorAlerts.cpp). With the alternate-message flag and message 22: message 78, the table
// part only, no action, no removal.
bool ErrorAlertIndex(int16_t item, OSErr err, int16_t table, int32_t record);
// Notes the process's current index as damaged first; detail: list 144 item 3 and the index's
// description; action: list 144 item 4 with the flag. Shown also while alerts are off or the
// process has an error method when the running process builds the indexes.
bool ErrorAlertIndexPage(int16_t item, OSErr err, bool withAction);
// Guarded; message: the text (empty when null). Leaves the number as the last error and its
// negation for the error method.
bool ErrorAlertRuntime(OSErr err, ConstStr255Param text);

// A request for the user's attention (type 8, mark 1, the text of at most 255 characters kept in
// the request's own block, the default sound when asked for), installed at once. The response
// procedure runs when the user answers; the default one removes and frees the request. Null when
// it could not be made or installed.
NMRecPtr NotifyUser(ConstStr255Param text, bool withSound, NMUPP response);
// Removes an installed request made by NotifyUser and frees it; false when it was not installed.
bool RemoveNotification(NMRecPtr request);

// Installs the language's alerts (language/RuntimeErrors.h): the language alert is
// ErrorAlertLanguage (the language's current error becomes 10001 too), the system one
// ErrorAlertOS. The removal puts the language's defaults back.
void InstallLanguageAlerts();
void RemoveLanguageAlerts();

// Installs these entry points as the storage engine's and the plug-in host's alerts and makes the
// memory reserve; the removal puts the defaults back, frees the reserve and clears the flags and
// guards.
void InstallStorageAlerts();
void RemoveStorageAlerts();
// Installed, the reserve kept, alerts on and none on screen, as the installation leaves them.
bool AreErrorAlertsAtStart();
