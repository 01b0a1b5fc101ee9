/*
 * Puts together the texts of an error alert, shows them on a form or writes them to standard
 * error, and leaves the error number for the code that runs next. The entry points build message,
 * detail and action from string lists and pass them to ErrorAlert, which adds the explanation and
 * runs the dialog. Many of them then call LeaveNumber, whether or not an alert appeared. The
 * switches, re-entry guards, memory reserve and current texts are shared in gAlerts. Small adapter
 * classes lead the storage engine, the language and the plug-in host to the same entry points.
 */
#include "dialogs/ErrorAlerts.h"

#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "access/ProcessTableState.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzVariables.h"
#include "forms/execution/FormWindowEvents.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "maintenance/MaintenanceServices.h"
#include "pluginhost/PluginCalls.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/InputHelpers.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

// The alerts' switches, the memory kept for showing one when memory runs out and the texts of
// the alert on screen; the removal brings all of it back.
struct AlertState {
    bool enabled = true;
    bool alternateMessage = false;
    // The re-entry guards: the number each guarded entry point is showing (0: none).
    int16_t osGuard = 0;
    int16_t pluginGuard = 0;
    int16_t runtimeGuard = 0;
    Handle reserve = nullptr;
    ErrorAlertTexts current;
};
AlertState gAlerts;

// A Pascal string: the length 4, then the name. The literal is split because "bAdd" consists of
// hexadecimal digits, which would otherwise be read as part of the \x escape.
constexpr unsigned char kAddButton[] = "\x04"
                                       "bAdd";

// --- texts ---

// Appends text to a length-byte string, cut at 255 characters.
void Append(unsigned char* to, const unsigned char* text, size_t count) {
    // The buffer must have 256 bytes and a valid length in its first one. With 250 characters
    // present and 10 to add, 5 are copied and the length becomes 255.
    const size_t room = size_t{255} - to[0];
    if (count > room) count = room;
    if (count) std::memcpy(to + 1 + to[0], text, count);
    to[0] = static_cast<unsigned char>(to[0] + count);
}
// A null text adds nothing. The limit applies to the added text alone, not to the length of the
// result.
void AppendP(unsigned char* to, ConstStr255Param text, size_t limit = 255) {
    if (text) Append(to, text + 1, std::min<size_t>(text[0], limit));
}
void AppendC(unsigned char* to, const char* text) {
    Append(to, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}
void AppendNumber(unsigned char* to, int32_t number) {
    // Enough for any 32-bit number: the longest, -2147483648, takes 11 characters and the
    // terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    AppendC(to, digits);
}
void AppendItem(unsigned char* to, int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    AppendP(to, text);
}
void CopyItem(unsigned char* to, int16_t list, int16_t item) {
    // Clearing the length first lets callers pass a Str255 they have not initialised, as the entry
    // points do with their message.
    to[0] = 0;
    AppendItem(to, list, item);
}

// The message of item of list 91, the alternate message in its place while the flag is set.
void MessageText(unsigned char* to, int16_t item, bool alternate) {
    CopyItem(to, kAlertMessages, alternate ? kAlertMessageAlternate : item);
}
// The flag replaces one message only, the one for loading a record; other items keep their own
// text while it is set.
bool Alternate(int16_t item) {
    return gAlerts.alternateMessage && item == kAlertMessageRecordLoad;
}

// The data file the damage an alert reports is noted in: the alerts come from any job, with
// only the table and record numbers, and speak of the process's open database.
DataFileContext* AlertedDataFile() {
    return GetOpenDataFile();
}

// Table part: list 92 item 7 and the table's name from the structure's table-name list (its
// number when the list does not hold it).
void AppendTablePart(unsigned char* detail, int16_t table) {
    AppendItem(detail, kAlertDetails, kDetailBeforeTable);
    const DataFileContext* db = AlertedDataFile();
    // Names lie in slots of 32 bytes and tables count from 1: table 3 starts at byte 64 and needs
    // a list of at least 96 bytes.
    if (db && db->fTableNames && table >= 1 && GetHandleSize(db->fTableNames) >= Size(32) * table) {
        unsigned char name[32];
        std::memcpy(name, *db->fTableNames + 32 * (table - 1), 32);
        // A slot is a length byte and 31 characters, so the limit keeps a damaged length from
        // reading past the local copy.
        AppendP(detail, name, 31);
        return;
    }
    AppendNumber(detail, table);
}

// Record part: list 92 item 8 and the number (nothing for a negative one), then the field part
// when given; together cut to their limit.
void AppendRecordPart(unsigned char* detail, int32_t record, ConstStr255Param field) {
    // Built in a buffer of its own so that the limit below cuts the record and field part without
    // counting the table part already in detail.
    Str255 part = {0};
    if (record >= 0) {
        AppendItem(part, kAlertDetails, kDetailBeforeRecord);
        AppendNumber(part, record);
    }
    // Null and empty differ here: null leaves the field part out, while an empty name still adds
    // the text that introduces a field.
    if (field) {
        AppendItem(part, kAlertDetails, kDetailBeforeField);
        AppendP(part, field, kAlertFieldNameLimit);
    }
    if (part[0] > kAlertRecordPartLimit) part[0] = kAlertRecordPartLimit;
    AppendP(detail, part);
}

// The index's description: "[" table "]" field, then "'" and the next field for each step of its
// relation path through subtables.
void AppendIndexDescription(unsigned char* detail, int16_t index) {
    DataFileContext* db = AlertedDataFile();
    // An index number of 0 or below, or one without a descriptor, adds nothing, so the caller's
    // detail keeps just what it had.
    if (!db || index <= 0) return;
    const IndexDescriptor* d = GetIndexDescriptor(db->fIndexDescriptors, index);
    if (!d) return;
    AppendItem(detail, kAlertSymbols, kSymbolTableOpen);
    if (db->fTableNames && d->fTable >= 1 &&
        GetHandleSize(db->fTableNames) >= Size(32) * d->fTable) {
        unsigned char name[32];
        std::memcpy(name, *db->fTableNames + 32 * (d->fTable - 1), 32);
        AppendP(detail, name, 31);
    }
    AppendItem(detail, kAlertSymbols, kSymbolTableClose);
    Handle descriptor = d->fTable >= 1 ? TableDescriptorOf(*db, d->fTable) : nullptr;
    int16_t field = d->fFirstField;
    // Keeps a stored depth from leading the loop past the end of fPath.
    const int16_t depth = std::clamp<int16_t>(d->fDepth, 0, kIndexPathLength);
    for (int16_t step = 0; descriptor; ++step) {
        if (field < 1 || field > DescriptorFieldCount(descriptor)) return;
        uint8_t name[32] = {0};
        GetFieldName(descriptor, field, name);
        AppendP(detail, name, 31);
        // Tested before fPath is read. Depth 0 gives one field name; depth 2 gives the first
        // field, then fPath[0] and fPath[1], each after a path step, and returns at step 2.
        if (step >= depth) return;
        descriptor = SubtableDescriptor(descriptor, field);
        field = d->fPath[step];
        AppendItem(detail, kAlertSymbols, kSymbolPathStep);
    }
}

// A text of the system's encoding (file names among its parts) as UTF-8, as the terminal reads
// it; its bytes as they are when the conversion fails.
std::string Utf8OfText(const unsigned char* text) {
    const std::string raw(reinterpret_cast<const char*>(text + 1), text[0]);
    CFStringRef string = CFStringCreateWithPascalString(nullptr, text, CFStringGetSystemEncoding());
    if (!string) return raw;
    // Room for 255 characters of up to 4 bytes in UTF-8 and the terminator.
    char utf8[4 * 255 + 1];
    const bool converted =
        CFStringGetCString(string, utf8, sizeof utf8, kCFStringEncodingUTF8) != 0;
    // The string was created here, so it is released whether or not the conversion worked; the
    // result already lies in the local buffer.
    CFRelease(string);
    return converted ? std::string(utf8) : raw;
}

// The alert's texts that are not empty ("Mess0" to "Mess3" in order) and its number, as one line
// on standard error; nothing for an alert that says nothing.
void WriteAlertLine(const ErrorAlertTexts& texts) {
    // Parts are joined by single spaces and empty ones leave no gap: message "A", an empty detail,
    // explanation "B" and number -39 become "A B (error -39)".
    std::string line;
    for (const unsigned char* text :
         {texts.fMessage, texts.fDetail, texts.fExplanation, texts.fAction}) {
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

// --- the process ---

taskuser* Process() {
    return gCurrentProcessRecord;
}

bool HasErrorMethod() {
    return Process() && Process()->errorMethodFlag != 0;
}

// Leaves the number as the last error (and, while a method runs, as its current error unless
// one is set) and, while the process has an error method, the number for the method.
void LeaveNumber(OSErr number, OSErr forMethod) {
    SetEngineError(number);
    RecordAlertError(number);
    if (HasErrorMethod()) Process()->pendingAlertError = forMethod;
}
void LeaveNumber(OSErr number) {
    LeaveNumber(number, number);
}

// Nobody can answer the alert: no way for events to reach it and nothing scripted for its form.
bool Headless(const unsigned char* form) {
    // A handler for unscripted dialogs or a scripted press for this form can answer in place of a
    // user, so either one is enough for the dialog to be shown.
    if (DialKzGetUnscriptedHandler() || DialKzCountScriptedPresses(form) > 0) return false;
    return ProcessIsWindowless() || !DialKzHasEventSource();
}

bool SameName(const unsigned char* a, const unsigned char* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The data-segment dialog of the open database; after a segment was added the segment table is
// rewritten (at a new place when it outgrew its own: the header names the new place before the
// old one is freed, and a failed write keeps the old) and the cache process flushes soon.
void OfferNewSegment() {
    DatabaseOpenState* state = OpenDatabase();
    if (!state) return;
    DataFileContext& db = state->fData;
    const int32_t before = DataSegmentCount(db);
    // A confirmed dialog does not prove that a segment was added, so the count is compared as
    // well; with no more segments than before, nothing is written.
    if (!EditDataSegments(*state, true, true) || DataSegmentCount(db) <= before) return;
    (void)WriteSegmentTable(db); // the flush writes it again while it fails
    StorageProcessServices().WakeCacheProcess();
    MakeCacheFlushDue(&db);
}

// Shows the texts on their form; true when the user continued.
bool RunAlertDialog(const ErrorAlertTexts& texts, bool* formFound) {
    *formFound = false;
    DialKzRecord* record = DialKzNewDialog(true);
    if (!record) return false;
    DialKzSetString(record, "Mess0", texts.fMessage);
    DialKzSetString(record, "Mess1", texts.fDetail);
    DialKzSetString(record, "Mess2", texts.fExplanation);
    DialKzSetString(record, "Mess3", texts.fAction);
    SetNextWindowKind(kAlertWindowLayer);
    const Rect empty = {0, 0, 0, 0};
    if (!DialKzOpenDialogNamed(texts.fForm, nullptr, &empty, kAlertDialogKind, kAlertWindowType,
                               false, record, false)) {
        // The window kind was meant for the alert's window, which did not open; left set, it would
        // reach the next window opened by anyone else.
        SetNextWindowKind(0);
        DialKzCloseDialog(record, false);
        return false;
    }
    *formFound = true;
    DialKzSetHeadlessDefault(record, true);
    unsigned char hit[256] = {0};
    bool cancelled = true;
    bool ended = false;
    do {
        // Cleared for each round so that a button from an earlier round cannot be taken for this
        // one's.
        hit[0] = 0;
        ended = DialKzModalDialog(record, hit, &cancelled, nullptr);
        // An aborted process must not wait for an answer, so the dialog ends as if it had been
        // cancelled.
        if (Process() && Process()->abort) {
            ended = true;
            cancelled = true;
        }
    } while (!ended && !SameName(hit, kAddButton));
    DialKzCloseDialog(record, false);
    // The alert is closed before the segment dialog opens. Adding a segment does not count as
    // continuing, so the answer is false.
    if (SameName(hit, kAddButton)) {
        OfferNewSegment();
        return false;
    }
    return !cancelled;
}

// --- the storage engine's, the language's and the plug-in host's interfaces ---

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

class AlertsForLanguage final : public ILanguageAlerts {
public:
    void ErrorAlertLanguage(int16_t message, OSErr error) override {
        ::ErrorAlertLanguage(message, error);
        // Set even when alerts are switched off and nothing was shown. The ErrorAlertOS of this
        // class leaves the variable alone.
        gLanguageRuntimeError = kErrorAlertShown;
    }
    void ErrorAlertOS(int16_t message, OSErr error) override { ::ErrorAlertOS(message, error); }
};

class AlertsForPlugins final : public IPluginHostAlerts {
public:
    void ErrorAlertPlugin(int16_t, int16_t item, int16_t code,
                          ConstStr255Param pluginName) override {
        ::ErrorAlertPlugin(item, code, pluginName);
    }
};

// What the alerts install for the storage engine, the language and the plug-ins.
struct AlertServices {
    AlertsForStorage storage;
    AlertsForLanguage language;
    AlertsForPlugins plugins;
};
// Has to outlive its installation, since the other layers are given pointers into it. The same
// addresses tell the removal functions whether these services are still the ones installed.
AlertServices gAlertServices;

// --- the explanations ---

// Numbers of list 90: from..to explained by first, first + step, ...
struct ExplanationRow {
    int32_t from, to;
    int16_t first;
    int16_t step;
};
constexpr ExplanationRow kExplanations[] = {
    {17, 17, 21, 0},      {27, 27, 22, 0},       {33, 33, 2, 0},         {34, 34, 3, 0},
    {36, 36, 4, 0},       {37, 37, 5, 0},        {39, 39, 6, 0},         {40, 40, 7, 0},
    {35, 35, 49, 0},      {38, 38, 50, 0},       {42, 42, 8, 0},         {43, 43, 9, 0},
    {44, 44, 10, 0},      {46, 46, 10, 0},       {45, 45, 11, 0},        {47, 47, 12, 0},
    {49, 49, 12, 0},      {48, 48, 13, 0},       {51, 51, 51, 0},        {54, 54, 52, 0},
    {108, 108, 23, 0},    {128, 128, 24, 0},     {120, 120, 53, 0},      {124, 124, 54, 0},
    {200, 200, 47, 0},    {201, 201, 48, 0},     {4100, 4100, 25, 0},    {4101, 4101, 26, 0},
    {8150, 8150, 27, 0},  {8151, 8151, 28, 0},   {9910, 9914, 94, 1},    {9915, 9921, 101, 1},
    {9922, 9922, 109, 0}, {9923, 9923, 110, 0},  {9924, 9924, 114, 0},   {9925, 9935, 83, 1},
    {9938, 9938, 59, 0},  {9948, 9948, 58, 0},   {9949, 9949, 57, 0},    {9950, 9950, 56, 0},
    {9955, 9955, 55, 0},  {9956, 9956, 46, 0},   {9958, 9958, 45, 0},    {9976, 9976, 44, 0},
    {9977, 9977, 43, 0},  {9983, 9983, 42, 0},   {9984, 9984, 41, 0},    {9985, 9985, 40, 0},
    {9987, 9987, 39, 0},  {9989, 9993, 33, -1},  {9994, 9997, 19, -1},   {9998, 9998, 14, 0},
    {9999, 9999, 15, 0},  {10500, 10504, 34, 1}, {10505, 10507, 111, 1},
};

// The template with its first "%i" or "%S" replaced by the value; a template of at most one
// character unchanged.
void FillTemplate(unsigned char* out, int32_t value) {
    if (out[0] <= 1) return;
    // Stops one short of the last character, because a placeholder needs two.
    for (int32_t i = 1; i < out[0]; ++i) {
        if (out[i] != '%' || (out[i + 1] != 'i' && out[i + 1] != 'S')) continue;
        Str255 result = {0};
        Append(result, out + 1, size_t(i - 1));
        AppendNumber(result, value);
        // What follows the two placeholder characters: in "a %i b", 6 long with the % at 3, two
        // characters come before and 6 - 3 - 1 = 2 after.
        Append(result, out + i + 2, size_t(out[0] - i - 1));
        std::memcpy(out, result, size_t{result[0]} + 1);
        return;
    }
}

} // namespace

// The reference stays valid, but its contents change: ErrorAlert puts its texts there while it
// runs and brings the earlier ones back at its end.
const ErrorAlertTexts& CurrentErrorAlert() {
    return gAlerts.current;
}

void SetAlertsEnabled(bool on) {
    gAlerts.enabled = on;
}

bool AlertsEnabled() {
    return gAlerts.enabled;
}

void SetAlertAlternateMessage(bool on) {
    gAlerts.alternateMessage = on;
}

bool AlertAlternateMessage() {
    return gAlerts.alternateMessage;
}

Handle AlertMemoryReserve() {
    return gAlerts.reserve;
}

unsigned char* ErrorCodeToText(int16_t number, unsigned char* out) {
    // Both signs of a number share one explanation. Widening first matters for -32768, whose
    // absolute value does not fit 16 bits.
    const int32_t n = std::abs(int32_t{number});
    // The item follows from the number: 9752 takes item 3 here, and 9855 further down fills the
    // template with 5.
    if (n >= 9750 && n <= 9758)
        CopyItem(out, kEngineErrorExplanations, int16_t(n - 9749));
    else if (n == 9760)
        CopyItem(out, kEngineErrorExplanations, 12);
    else if (n == 9759)
        CopyItem(out, kCompilerErrorExplanations, kExplanation9759);
    else if (n == 9850)
        CopyItem(out, kPluginErrorExplanations, kExplanation9850);
    else if (n >= 9851 && n <= 9869) {
        CopyItem(out, kPluginErrorExplanations, kExplanationTemplate);
        FillTemplate(out, n - 9850);
    } else {
        for (const ExplanationRow& row : kExplanations) {
            if (n < row.from || n > row.to) continue;
            CopyItem(out, kErrorExplanations, int16_t(row.first + row.step * (n - row.from)));
            return out;
        }
        // A number without a text of its own is shown after a general prefix, with the sign it
        // came with.
        CopyItem(out, kErrorExplanations, kExplanationPrefix);
        AppendNumber(out, number);
    }
    return out;
}

// Answers true when the user continued, and also when nobody could have answered. The two early
// returns come before any shared state is touched; from there on the changes made for the dialog
// are undone in the code below, so a new return in between would have to undo them too.
bool ErrorAlert(ConstStr255Param message, ConstStr255Param detail, ConstStr255Param action,
                int16_t number) {
    // No alert from inside a dialog's variable switch.
    if (DialKzUsingDialogVariables()) return false;
    ErrorAlertTexts texts;
    AppendP(texts.fMessage, message);
    AppendP(texts.fDetail, detail);
    AppendP(texts.fAction, action);
    taskuser* const process = Process();
    if (process && process->abort) return false;
    AppendC(texts.fForm, texts.fAction[0] == 0 ? "ErrorAction" : "ErrorRuntime");
    if (number == 9999 || number == -9999) AppendC(texts.fForm, "1");
    texts.fNumber = number;

    // The old mark is kept because alerts can nest: an inner alert must not clear the mark of the
    // one around it.
    const uint8_t keptMark = process ? process->errorShown : 0;
    if (process) process->errorShown = 1;
    // Freed before the dialog is built so that this memory is available to it, and taken again
    // once the alert is over. The new allocation may fail, so the handle can be null between
    // alerts.
    if (gAlerts.reserve) {
        DisposeHandle(gAlerts.reserve);
        gAlerts.reserve = nullptr;
    }
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SetCursorForProcess(nullptr, nullptr);
    ErrorCodeToText(number, texts.fExplanation);
    // An alert raised while another is showing replaces the current texts for its own time; the
    // outer alert's texts return afterwards.
    const ErrorAlertTexts outer = gAlerts.current;
    gAlerts.current = texts;
    // The alert's dialog leaves the error its caller stored, whatever it ran meanwhile.
    const int16_t lastError = gLastError;

    bool continued = false;
    if (Headless(texts.fForm)) {
        WriteAlertLine(texts);
        // With nobody to ask, the alert counts as continued and the caller goes on.
        continued = true;
    } else {
        // The slot is read once, so the inhibit lifted here for the dialog is put back on the same
        // process slot after it.
        const int16_t slot = GetCurrentProcessSlot();
        ChangeCallbackInhibit(slot, false);
        ProcessTableStateArray* const tableStates = gCurrentTableStates;
        // The table states are set aside while the dialog runs, so code run from it does not find
        // the interrupted work's states; the pointer is put back right after.
        gCurrentTableStates = nullptr;
        bool found = false;
        continued = RunAlertDialog(texts, &found);
        gCurrentTableStates = tableStates;
        ChangeCallbackInhibit(slot, true);
        // Without its form the alert is the line of what it says; nobody continues.
        if (!found) WriteAlertLine(texts);
    }
    SetPort(savedPort);
    gLastError = lastError;
    gAlerts.current = outer;
    if (!gAlerts.reserve) gAlerts.reserve = NewHandle(kAlertMemoryReserveSize);
    if (process) process->errorShown = keptMark;
    return continued;
}

// --- the entry points ---

bool ErrorAlertMessage(int16_t item, OSErr err) {
    if (!gAlerts.enabled) return false;
    Str255 message;
    MessageText(message, item, false);
    return ErrorAlert(message, nullptr, nullptr, err);
}

bool ErrorAlertNamed(int16_t item, OSErr err, ConstStr255Param name) {
    if (!gAlerts.enabled) return false;
    Str255 message, detail;
    MessageText(message, item, false);
    CopyItem(detail, kAlertDetails, kDetailBeforeName);
    AppendP(detail, name, kAlertNameLimit);
    return ErrorAlert(message, detail, nullptr, err);
}

bool ErrorAlertStructure(int16_t item, OSErr err, ConstStr255Param name) {
    return ErrorAlertNamed(item, err, name);
}

bool ErrorAlertFile(int16_t item, OSErr err, ConstStr255Param fileName) {
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled) {
        Str255 message, detail;
        MessageText(message, item, false);
        CopyItem(detail, kAlertDetails, kDetailBeforeName);
        // A file name is added without the limit that ErrorAlertNamed sets for names; only the 255
        // characters of the whole string bound it.
        AppendP(detail, fileName);
        continued = ErrorAlert(message, detail, nullptr, err);
    }
    // Comes after the alert, so the number left is this error whatever the dialog did, and it is
    // left also when no alert was shown.
    LeaveNumber(err);
    return continued;
}

bool ErrorAlertOS(int16_t item, OSErr err) {
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled && gAlerts.osGuard == 0) {
        Str255 message;
        MessageText(message, item, false);
        // While this alert is up, a further call skips its own alert and just leaves its number.
        // Since 0 means that nothing is showing, error 0 is marked as 1.
        gAlerts.osGuard = err != 0 ? err : 1;
        continued = ErrorAlert(message, nullptr, nullptr, err);
        gAlerts.osGuard = 0;
    }
    LeaveNumber(err);
    return continued;
}

// The error passed in appears in the alert, but what is recorded is kAlertLanguageNumber. An error
// method does not keep this alert from showing.
bool ErrorAlertLanguage(int16_t item, OSErr err) {
    bool continued = false;
    if (gAlerts.enabled) {
        Str255 message;
        MessageText(message, item, false);
        continued = ErrorAlert(message, nullptr, nullptr, err);
    }
    SetEngineError(kAlertLanguageNumber);
    RecordAlertError(kAlertLanguageNumber);
    return continued;
}

bool ErrorAlertPlugin(int16_t item, OSErr err, ConstStr255Param text) {
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled && gAlerts.pluginGuard == 0) {
        Str255 message;
        MessageText(message, item, false);
        gAlerts.pluginGuard = err != 0 ? err : 1;
        continued = ErrorAlert(message, text, nullptr, err);
        gAlerts.pluginGuard = 0;
    }
    LeaveNumber(err);
    return continued;
}

bool ErrorAlertDatabase(int16_t item, OSErr err, int16_t table, int32_t record, bool noRegister) {
    // Damage is noted before the question of showing anything, so it is registered with alerts off
    // too. -10504 and -10501 concern the current index, the next four the record; noRegister holds
    // back the record's entry only.
    switch (err) {
    case -10504:
    case -10501:
        if (const int16_t index = CurrentIndexNumber(); index > 0)
            MaintenanceWindowServices().RegisterDamagedIndex(AlertedDataFile(), index);
        break;
    case -10503:
    case -10502:
    case -10500:
    case -39:
        if (!noRegister)
            StorageDamageServices().RegisterDamagedRecord(AlertedDataFile(), table, record);
        break;
    default:
        break;
    }
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled) {
        Str255 message, detail = {0};
        MessageText(message, item, Alternate(item));
        AppendTablePart(detail, table);
        AppendRecordPart(detail, record, nullptr);
        continued = ErrorAlert(message, detail, nullptr, err);
    }
    // 9999 is shown in the alert as it is but left behind as -9999.
    LeaveNumber(err == 9999 ? OSErr(-9999) : err);
    return continued;
}

bool ErrorAlertRecord(int16_t item, OSErr err, int16_t table, int32_t record,
                      ConstStr255Param field) {
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled) {
        static const unsigned char kNoField[1] = {0};
        Str255 message, detail = {0};
        MessageText(message, item, Alternate(item));
        AppendTablePart(detail, table);
        // A null field becomes an empty name, so AppendRecordPart still adds the text that
        // introduces a field.
        AppendRecordPart(detail, record, field ? field : kNoField);
        continued = ErrorAlert(message, detail, nullptr, err);
    }
    LeaveNumber(err);
    return continued;
}

bool ErrorAlertRecordAction(int16_t item, OSErr err, int16_t table, int32_t record) {
    // Registered for any error number, unlike in ErrorAlertDatabase, which picks by number.
    StorageDamageServices().RegisterDamagedRecord(AlertedDataFile(), table, record);
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled) {
        Str255 message, detail = {0}, action;
        MessageText(message, item, false);
        AppendTablePart(detail, table);
        AppendRecordPart(detail, record, nullptr);
        CopyItem(action, kAlertIndexTexts, kIndexTextRecordAction);
        continued = ErrorAlert(message, detail, action, err);
    }
    LeaveNumber(err);
    return continued;
}

bool ErrorAlertIndex(int16_t item, OSErr err, int16_t table, int32_t record) {
    StorageDamageServices().RegisterDamagedRecord(AlertedDataFile(), table, record);
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled) {
        Str255 message, detail = {0}, action = {0};
        const bool alternate = Alternate(item);
        MessageText(message, item, alternate);
        AppendTablePart(detail, table);
        // With the alternate message the alert names just the table; the record and the advice on
        // what to do are left out.
        if (!alternate) {
            AppendRecordPart(detail, record, nullptr);
            CopyItem(action, kAlertIndexTexts, kIndexTextIndexAction);
        }
        continued = ErrorAlert(message, detail, action, err);
    }
    LeaveNumber(err);
    return continued;
}

bool ErrorAlertIndexPage(int16_t item, OSErr err, bool withAction) {
    const int16_t index = CurrentIndexNumber();
    if (index > 0) MaintenanceWindowServices().RegisterDamagedIndex(AlertedDataFile(), index);
    const bool indexBuilder = Process() && Process()->kind == kProcessKindIndexBuilder;
    bool continued = false;
    // The index builder's process gets its alert even when it has an error method or alerts are
    // switched off.
    if ((!HasErrorMethod() && gAlerts.enabled) || indexBuilder) {
        Str255 message, detail, action = {0};
        MessageText(message, item, false);
        CopyItem(detail, kAlertIndexTexts, kIndexTextDescription);
        AppendIndexDescription(detail, index);
        if (withAction) CopyItem(action, kAlertIndexTexts, kIndexTextPageAction);
        continued = ErrorAlert(message, detail, action, err);
    }
    LeaveNumber(err);
    return continued;
}

bool ErrorAlertRuntime(OSErr err, ConstStr255Param text) {
    bool continued = false;
    if (!HasErrorMethod() && gAlerts.enabled && gAlerts.runtimeGuard == 0) {
        // Serves as osGuard does for ErrorAlertOS, with a guard of its own, so a runtime error can
        // still be shown while a system error's alert is up.
        gAlerts.runtimeGuard = err != 0 ? err : 1;
        continued = ErrorAlert(text, nullptr, nullptr, err);
        gAlerts.runtimeGuard = 0;
    }
    LeaveNumber(err, OSErr(-err));
    return continued;
}

// --- notifications ---

namespace {

// The request and its text share one block: the request, then the text's 256 bytes.
constexpr Size kNotificationBlockSize = Size(sizeof(NMRec)) + 256;

void DefaultNotificationResponse(NMRecPtr request) {
    (void)RemoveNotification(request);
}

} // namespace

NMRecPtr NotifyUser(ConstStr255Param text, bool withSound, NMUPP response) {
    // Cleared memory is needed: AppendP reads the length byte of the text area, which must start
    // at 0.
    Ptr block = NewPtrClear(kNotificationBlockSize);
    if (!block) return nullptr;
    auto* request = reinterpret_cast<NMRecPtr>(block);
    auto* copy = reinterpret_cast<unsigned char*>(block) + sizeof(NMRec);
    AppendP(copy, text);
    request->qType = nmType;
    request->nmMark = kNotificationMark;
    request->nmStr = copy;
    // For the Notification Manager a sound handle of -1 means the system alert sound, and null
    // means no sound.
    request->nmSound = withSound ? reinterpret_cast<Handle>(intptr_t{-1}) : nullptr;
    request->nmResp = response ? response : NewNMUPP(DefaultNotificationResponse);
    if (NMInstall(request) != noErr) {
        // Only a routine made here is disposed of when the installation fails; one passed in is
        // still the caller's. After success the request holds it, and RemoveNotification disposes
        // of it in either case.
        if (!response) DisposeNMUPP(request->nmResp);
        DisposePtr(block);
        return nullptr;
    }
    return request;
}

bool RemoveNotification(NMRecPtr request) {
    // On false nothing is freed and the request keeps its block. After true the pointer must not
    // be used again.
    if (!request || NMRemove(request) != noErr) return false;
    if (request->nmResp) DisposeNMUPP(request->nmResp);
    DisposePtr(reinterpret_cast<Ptr>(request));
    return true;
}

// --- installation ---

void InstallLanguageAlerts() {
    SetLanguageAlerts(&gAlertServices.language);
}

void RemoveLanguageAlerts() {
    // Clears the entry only while it still names this object, so alerts that someone else
    // installed since then stay in place.
    if (&LanguageAlerts() == &gAlertServices.language) SetLanguageAlerts(nullptr);
}

void InstallStorageAlerts() {
    SetStorageAlertServices(&gAlertServices.storage);
    SetPluginHostAlerts(&gAlertServices.plugins);
    // The check keeps a second installation from losing the handle of the first.
    if (!gAlerts.reserve) gAlerts.reserve = NewHandle(kAlertMemoryReserveSize);
}

void RemoveStorageAlerts() {
    if (&StorageAlertServices() == &gAlertServices.storage) SetStorageAlertServices(nullptr);
    if (&PluginHostAlerts() == &gAlertServices.plugins) SetPluginHostAlerts(nullptr);
    // Must come before the reset, which overwrites the only pointer to the reserve.
    if (gAlerts.reserve) DisposeHandle(gAlerts.reserve);
    gAlerts = AlertState{};
}

bool AreErrorAlertsAtStart() {
    const AlertState& a = gAlerts;
    // A missing reserve counts as not at start, so this is also false after the reserve could not
    // be allocated.
    return &StorageAlertServices() == &gAlertServices.storage && a.reserve && a.enabled &&
           !a.alternateMessage && a.osGuard == 0 && a.pluginGuard == 0 && a.runtimeGuard == 0 &&
           a.current.fNumber == 0 && a.current.fMessage[0] == 0 && a.current.fDetail[0] == 0 &&
           a.current.fExplanation[0] == 0 && a.current.fAction[0] == 0 && a.current.fForm[0] == 0;
}
