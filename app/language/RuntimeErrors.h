// Runtime errors of the language, least form: the running process's current error code, which
// the first error of a line sets and later ones leave alone, the strict checking option, and
// the language's alerts. The error dialog, the line it shows and the error method come with the
// execution loop; until then a raise only records the code.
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

// Raises the error on the line being run: it becomes the current error unless one is set.
void RaiseRuntimeErrorAtLine(int16_t error);
// The same for an error that has no line (compiled code).
void RaiseRuntimeError(int16_t error);

// The strict checking option of the open structure: conditions that are not booleans and
// element syntax on a variable that is not an array are errors. Off while no structure is open.
bool StrictLanguageChecks();
void SetStrictLanguageChecks(bool on);

// The alerts the language shows, owned by the built-in dialogs above it. The defaults show
// nothing: the language alert leaves 10001 as the current error, the system one records the
// error as the process's last error.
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
