/*
 * Turns a raised error code into the process's current error and, when dialogs are allowed, into a
 * dialog whose answer decides whether the code stays. RaiseRuntimeError leads: it settles whether
 * to show anything, builds the line text and the message as length-byte strings, runs the form and
 * writes gLanguageRuntimeError last. The text helpers append to strings of at most 255 characters
 * and take table names from the open structure. The whole scheme rests on gLanguageRuntimeError
 * being 0 while no error is set; the default alerts at the end write the same variable.
 */
#include "language/RuntimeErrors.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access/VSecurityManager.h"
#include "language/CompiledMode.h"
#include "language/LanguageNames.h"
#include "language/LineChecks.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ServiceSlot.h"

uint8_t gUserBreakFlag = 0;

namespace {

// The structure's strict checks, and the alerts the dialogs install.
struct RuntimeErrorSettings {
    bool strictChecks = false;
    ServiceSlot<ILanguageAlerts> alerts;
};
RuntimeErrorSettings gErrors;

// The code as the current error keeps it.
int16_t StoredCode(int16_t error) {
    // Negative codes move above 1000, so -108 is kept as 1108, while 0 and positive codes pass
    // unchanged. A code already stored this way can go through again without harm.
    return error >= 0 ? error : static_cast<int16_t>(1000 + std::abs(int32_t{error}));
}

void Append(uint8_t* to, const uint8_t* text, size_t count) {
    // The length byte can count no more than 255, so the excess is dropped: with 250 characters
    // held, a text of 10 adds only its first 5.
    const size_t room = 255 - to[0];
    count = std::min(count, room);
    std::memcpy(to + 1 + to[0], text, count);
    to[0] = static_cast<uint8_t>(to[0] + count);
}

void AppendItem(uint8_t* to, int16_t list, int16_t item) {
    Str255 text;
    GetIndStringCached(text, list, item);
    Append(to, text + 1, text[0]);
}

// The names of the open structure (none while no database is open).
StructureNames OpenStructureNames() {
    if (DataFileContext* db = GetOpenDataFile()) return StructureNamesOf(*db, 0);
    return StructureNames{};
}

// The line's text with the error position, cut to what the dialog's text holds.
bool LineText(Handle line, int32_t position, ErrorLineText* out) {
    const StructureNames names = OpenStructureNames();
    Handle text = nullptr;
    int32_t start = -1;
    int32_t length = -1;
    DetokenizeLineToText(&names, nullptr, line, &text, position, &start, &length);
    if (!text) return false;
    const int32_t size = std::min<int32_t>(static_cast<int32_t>(GetHandleSize(text)), 255);
    out->text[0] = static_cast<uint8_t>(size);
    if (size > 0) std::memcpy(out->text + 1, *text, static_cast<size_t>(size));
    DisposeHandleChecked(text);
    // The range is cut to the shortened text: for 300 characters with an error at 250 of length
    // 20, size is 255, start stays 250 and length becomes 5. A start or length still negative
    // counts as 0.
    start = start < 0 ? 0 : std::min(start, size);
    length = length < 0 ? 0 : std::min(length, size - start);
    out->start = static_cast<int16_t>(start);
    out->end = static_cast<int16_t>(start + length);
    return true;
}

// A compiled method has no lines: the compiled code names the method and the line number
// instead. Nothing when it answers no name.
void CompiledPlaceText(uint8_t* out) {
    CompiledPlaceRequest request;
    void* const keptData = gCompiledCodeData;
    // The request lives in this stack frame, so the global points to it only during the call and
    // then gets its former value back; otherwise it would be left pointing at a dead object.
    gCompiledCodeData = &request;
    CallCompiledCode(kCompiledRequestCurrentPlace);
    gCompiledCodeData = keptData;
    if (request.name[0] == 0) return;
    AppendItem(out, kCompiledPlaceTexts, kCompiledPlaceMethod);
    Append(out, request.name + 1, request.name[0]);
    const uint8_t carriageReturn = '\r';
    Append(out, &carriageReturn, 1);
    AppendItem(out, kCompiledPlaceTexts, kCompiledPlaceLine);
    char number[16];
    const int written = std::snprintf(number, sizeof number, "%d", int{request.line});
    if (written > 0) Append(out, reinterpret_cast<const uint8_t*>(number), size_t(written));
}

bool ProcessShowsDialogs(const taskuser* record) {
    // A null record answers false, so RaiseRuntimeError can use the record without a further test
    // once this one has passed.
    return record && record->dialogsAllowed != 0 && record->alertSuppression == 0 &&
           !ProcessHasErrorMethod();
}

bool SameName(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

} // namespace

bool ProcessHasErrorMethod() {
    return gCurrentProcessRecord && gCurrentProcessRecord->errorMethodFlag != 0;
}

void RuntimeErrorMessage(int16_t error, int16_t table, const uint8_t* expected,
                         int16_t expectedCount, uint8_t* out) {
    out[0] = 0;
    if (expected && expectedCount > 0) {
        AppendItem(out, kExpectedItemTexts, kExpectedItemsOpening);
        bool first = true;
        for (int16_t i = 0; i < expectedCount; ++i) {
            // The flag, not i == 0, decides the separator, since skipped zeros may lead the list:
            // codes 0, 5, 0, 7 give item 5, one separator and item 7.
            if (expected[i] == 0) continue;
            if (!first) AppendItem(out, kExpectedItemTexts, kExpectedItemsSeparator);
            AppendItem(out, kExpectedItemNames, expected[i]);
            first = false;
        }
        AppendItem(out, kExpectedItemTexts, kExpectedItemsClosing);
        return;
    }
    if (error > 0) {
        AppendItem(out, kRuntimeErrorTexts, error);
        return;
    }
    Str255 message;
    GetIndStringCached(message, kSystemErrorTexts, static_cast<int16_t>(std::abs(int32_t{error})));
    // Only a table of the open structure names the "^"; any other number leaves it as it is.
    uint8_t name[256] = {0};
    bool named = false;
    if (table != 0) {
        const StructureNames names = OpenStructureNames();
        named = table >= 1 && table <= StructureTableCount(&names);
        if (named) StructureTableName(&names, table, name);
    }
    const uint8_t* caret =
        named ? static_cast<const uint8_t*>(std::memchr(message + 1, '^', message[0])) : nullptr;
    if (!caret) {
        Append(out, message + 1, message[0]);
        return;
    }
    // Only the first caret is replaced. In "Table ^ is full", 15 characters long, before is 6, and
    // the last append takes the 15 - 6 - 1 = 8 characters after the caret.
    const size_t before = static_cast<size_t>(caret - (message + 1));
    Append(out, message + 1, before);
    Append(out, name + 1, name[0]);
    Append(out, caret + 1, message[0] - before - 1);
}

void ShowErrorLine(ErrorDialogLine* dialog, const ErrorLineText* line) {
    if (!dialog) return;
    if (!line) {
        dialog->text[0] = 0;
        if (IsCompiledMode()) CompiledPlaceText(dialog->text);
        return;
    }
    std::memcpy(dialog->text, line->text, static_cast<size_t>(line->text[0]) + 1);
    dialog->enterable = false;
    dialog->focused = true;
    const int16_t length = line->text[0];
    int16_t start = std::clamp<int16_t>(line->start, 0, length);
    int16_t end = std::clamp<int16_t>(line->end, start, length);
    // With 10 characters, position 7 selects 7 to 8, position 8 steps back to 7 to 8, and position
    // 10 selects 9 to 10. Position 0 in a text of two characters or fewer stays empty.
    if (start == end) {
        if (start < length - 2)
            ++end;
        else if (start > 0)
            --start;
    }
    dialog->start = start;
    dialog->end = end;
}

void RaiseRuntimeError(int16_t error, int16_t table, Handle line, int32_t position,
                       const uint8_t* expected, int16_t expectedCount) {
    taskuser* record = gCurrentProcessRecord;
    if (gLanguageRuntimeError != 0 || !ProcessShowsDialogs(record)) {
        if (gLanguageRuntimeError == 0) gLanguageRuntimeError = error;
        // Covers both cases: a code just taken from this raise is converted, and an earlier one
        // already converted stays as it was.
        gLanguageRuntimeError = StoredCode(gLanguageRuntimeError);
        return;
    }
    // Every path from here must reach the matching call at the end, or the process would stay
    // marked as in a modal dialog.
    SetProcessInModalDialog(record->processNumber, true);
    int16_t stored = StoredCode(error);

    ErrorDialogLine shown;
    ErrorLineText text;
    const bool withLine = line && LineText(line, position, &text);
    ShowErrorLine(&shown, withLine ? &text : nullptr);
    Str255 message;
    RuntimeErrorMessage(error, table, expected, expectedCount, message);

    const bool traceEnabled = !IsCompiledMode() && record->traceListEntries > 0;
    // Editing requires tracing, so a process without trace entries gets both buttons disabled, the
    // most the array holds.
    const bool editEnabled = traceEnabled && HasDesignAccess() && record->editBlocked == 0;
    const unsigned char* disabled[2];
    int32_t disabledCount = 0;
    if (!traceEnabled) disabled[disabledCount++] = kErrorTraceButton;
    if (!editEnabled) disabled[disabledCount++] = kErrorEditButton;
    FormDialogExchange exchange;
    exchange.disabled = disabled;
    exchange.disabledCount = disabledCount;
    if (shown.focused) {
        exchange.focus = kErrorLineVariable;
        exchange.selectionStart = shown.start;
        exchange.selectionEnd = shown.end;
    }
    const FormDialogText texts[] = {{kErrorMessageVariable, message},
                                    {kErrorLineVariable, shown.text}};
    ShellDialogs().RunFormDialogWithTexts(kErrorDialogForm, nullptr, texts, 2, &exchange);

    // With the process's abort set, the button hit is ignored and the error stays.
    if (record->abort == 0) {
        if (SameName(exchange.hit, kErrorTraceButton) ||
            SameName(exchange.hit, kErrorContinueButton))
            stored = 0;
        else if (SameName(exchange.hit, kErrorEditButton))
            gUserBreakFlag = 1;
    }
    // Written only after the dialog has closed, so a code set while it was open is overwritten,
    // even by 0 after a continue.
    gLanguageRuntimeError = stored;
    SetProcessInModalDialog(record->processNumber, false);
}

void RaiseRuntimeErrorAtLine(int16_t error) {
    // Outside a method the code is still recorded, without a line, so that no error goes
    // unnoticed by the command that raised it.
    const MethodContext* context = CurrentMethodContext();
    RaiseRuntimeError(error, 0, context ? context->currentLine : nullptr, -1, nullptr, 0);
}

void RecordAlertError(int16_t error) {
    if (error == 0 || gLanguageRuntimeError != 0 || !MethodRunIsCurrent()) return;
    gLanguageRuntimeError = StoredCode(error);
}

bool StrictLanguageChecks() {
    return gErrors.strictChecks;
}

void SetStrictLanguageChecks(bool on) {
    gErrors.strictChecks = on;
}

void ILanguageAlerts::ErrorAlertLanguage(int16_t, OSErr) {
    // Assigns without looking at the current code, so unlike RecordAlertError it replaces an
    // earlier error.
    gLanguageRuntimeError = kErrorAlertShown;
}

void ILanguageAlerts::ErrorAlertOS(int16_t, OSErr error) {
    // The last error is set in every case; RecordAlertError may still leave the current one alone.
    gLastError = error;
    RecordAlertError(error);
}

void SetLanguageAlerts(ILanguageAlerts* alerts) {
    gErrors.alerts.Install(alerts);
}

ILanguageAlerts& LanguageAlerts() {
    return gErrors.alerts.Get();
}
