#include "language/RuntimeErrors.h"

#include "language/ProcessLanguageGlobals.h"
#include "shell/globals/MemoryHelpers.h"

namespace {

bool gStrictChecks = false;

class DefaultAlerts final : public ILanguageAlerts {};
DefaultAlerts gDefaultAlerts;
ILanguageAlerts* gAlerts = &gDefaultAlerts;

} // namespace

void RaiseRuntimeErrorAtLine(int16_t error) {
    if (gLanguageRuntimeError == 0) gLanguageRuntimeError = error;
}

void RaiseRuntimeError(int16_t error) {
    if (gLanguageRuntimeError == 0) gLanguageRuntimeError = error;
}

bool StrictLanguageChecks() {
    return gStrictChecks;
}

void SetStrictLanguageChecks(bool on) {
    gStrictChecks = on;
}

void ILanguageAlerts::ErrorAlertLanguage(int16_t, OSErr) {
    gLanguageRuntimeError = kErrorAlertShown;
}

void ILanguageAlerts::ErrorAlertOS(int16_t, OSErr error) {
    gLastError = error;
}

void SetLanguageAlerts(ILanguageAlerts* alerts) {
    gAlerts = alerts ? alerts : &gDefaultAlerts;
}

ILanguageAlerts& LanguageAlerts() {
    return *gAlerts;
}
