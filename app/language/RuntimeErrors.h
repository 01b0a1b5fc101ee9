// Runtime errors of the language: the running process's current error code, which the first
// error of a line sets and later ones leave alone, the runtime error dialog ("s_mess") that a
// raise shows when the process may show dialogs and has no error method, the strict checking
// option, and the language's alerts.
//
// Codes above 0 name item (code) of STR# 29; codes of 0 and below item |code| of STR# 35, whose
// first "^" a table number given with the raise replaces by that table's name. A negative code
// is kept as 1000 + its magnitude.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Errors raised by the variable and array operations.
constexpr int16_t kErrorNotAVariable = 30;
constexpr int16_t kErrorNotAnArray = 52;
constexpr int16_t kErrorIndexOutOfRange = 53;
constexpr int16_t kErrorWrongElementType = 54;
constexpr int16_t kErrorArrayTypeMismatch = 61;
constexpr int16_t kErrorCannotTakeHandle = 64;
// The code the language alert leaves as the current error.
constexpr int16_t kErrorAlertShown = 10001;
// Messages of the language error alert.
constexpr int16_t kAlertNoMemoryForVariable = 53;
constexpr int16_t kAlertNoMemoryForValue = 54;
// Message of the system error alert when an array cannot be resized.
constexpr int16_t kAlertNoMemoryForArray = 62;

// String lists of the dialog's texts.
constexpr int16_t kRuntimeErrorTexts = 29;
constexpr int16_t kSystemErrorTexts = 35;
constexpr int16_t kExpectedItemTexts = 142;
constexpr int16_t kExpectedItemNames = 143;
constexpr int16_t kCompiledPlaceTexts = 164;
constexpr int16_t kCompiledPlaceMethod = 3;
constexpr int16_t kCompiledPlaceLine = 4;
constexpr int16_t kExpectedItemsOpening = 3;
constexpr int16_t kExpectedItemsClosing = 4;
constexpr int16_t kExpectedItemsSeparator = 5;

// The dialog's form and objects.
constexpr unsigned char kErrorDialogForm[] = "\x06s_mess";
constexpr unsigned char kErrorMessageVariable[] = "\x05mess0";
constexpr unsigned char kErrorLineVariable[] = "\x05mess1";
constexpr unsigned char kErrorTraceButton[] = "\x06"
                                              "bTrace";
constexpr unsigned char kErrorEditButton[] = "\x05"
                                             "bEdit";
constexpr unsigned char kErrorContinueButton[] = "\x09"
                                                 "bContinue";

// Set when the user asks to stop the running method as a break (the dialog's edit button); the
// method loop turns it into error 2001 after the line and clears it.
extern uint8_t gUserBreakFlag;

// Whether the running process has an error-handling method installed (language/ErrorMethod.h
// runs it).
bool ProcessHasErrorMethod();

// Raises the error: when no error is set it becomes the current error (negative codes as 1000 +
// their magnitude), and later raises change nothing. The dialog shows only for the first error,
// in a process that allows dialogs, suppresses no alert and has no error method: the message
// (the expected items when `expected` lists their codes, `expectedCount` of them, zeros
// skipped), the line's text (when `line` is given) with the error position selected, and the
// buttons; "bContinue" and "bTrace" clear the error, "bEdit" keeps it and raises the user
// break, any other way out keeps it. `table` (0: none) names the table of a "^". Without a
// screen nothing is hit: the message and the line go to standard error and the error stays.
void RaiseRuntimeError(int16_t error, int16_t table = 0, Handle line = nullptr,
                       int32_t position = -1, const uint8_t* expected = nullptr,
                       int16_t expectedCount = 0);
// Raises the error on the line being run.
void RaiseRuntimeErrorAtLine(int16_t error);
// An alert's number recorded as the current error while a method runs, so that it stops the
// line as a raise would: only when no error is set, kept as a raise keeps it, without the
// dialog. Outside a method run nothing changes.
void RecordAlertError(int16_t error);

// The text of the failing line as the dialog shows it: the text and the error range (0-based
// start and end, end excluded; an empty range is a position).
struct ErrorLineText {
    Str255 text = {0};
    int16_t start = 0;
    int16_t end = 0;
};
// The dialog's line object: its text, whether it may be typed into, whether it has the focus
// and its selection.
struct ErrorDialogLine {
    Str255 text = {0};
    bool enterable = true;
    bool focused = false;
    int16_t start = 0;
    int16_t end = 0;
};
// Fills the line object from the line's text. A position is widened to one character: the next
// when it stands more than two characters before the end, else the previous unless it is at the
// start. Without a line text, while compiled, the line object shows the method's name and line
// number as the compiled code answers them; otherwise it stays empty.
void ShowErrorLine(ErrorDialogLine* dialog, const ErrorLineText* line);
// The message of the error, as the dialog shows it (out: 256 bytes).
void RuntimeErrorMessage(int16_t error, int16_t table, const uint8_t* expected,
                         int16_t expectedCount, uint8_t* out);

// The strict checking option of the open structure: conditions that are not booleans and
// element syntax on a variable that is not an array are errors. Off while no structure is open.
bool StrictLanguageChecks();
void SetStrictLanguageChecks(bool on);

// The alerts the language shows, owned by the built-in dialogs above it. The defaults show
// nothing: the language alert leaves 10001 as the current error, the system one records the
// error as the process's last error and, while a method runs, as its current error.
class ILanguageAlerts {
public:
    virtual void ErrorAlertLanguage(int16_t message, OSErr error);
    virtual void ErrorAlertOS(int16_t message, OSErr error);

protected:
    ~ILanguageAlerts() = default;
};
// Null puts the defaults back. The alerts must outlive their installation.
void SetLanguageAlerts(ILanguageAlerts* alerts);
ILanguageAlerts& LanguageAlerts();
