// A plug-in built on the library that reports its library's state and changes it, so that tests
// see each module keep its own. Routine 1 fills the Report its first parameter points to;
// routine 2 turns on ANSI characters, length-byte strings and zero-terminated texts and asks the
// host for a handle of a negative size, whose error becomes the last error.
#include <KzPluginAPI.h>

#include "ApiStatePlugin.h"
#include "LibraryState.h"

namespace {

int32_t gInitMessages = 0;

void FillReport(kzstateplugin::Report* report) {
    report->lastError = PA_GetLastError();
    report->charSet = PA_GetUserCharSet();
    report->stringKind = PA_GetUserStringKind();
    report->nullTerminatedText = PA_IsReturningNullTerminatedText();
    report->pointerBlockSize = kzpa::PointerBlockSize();
    report->hostVersion = PA_GetKzVersion();
    report->initMessages = gInitMessages;
}

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    switch (selector) {
    case -1:
    case -200:
        ++gInitMessages;
        break;
    case kzstateplugin::kReportRoutine:
        if (params && params->fParameters && params->fParameters[0])
            FillReport(static_cast<kzstateplugin::Report*>(params->fParameters[0]));
        break;
    case kzstateplugin::kChangeRoutine:
        PA_UseAnsiCharacters();
        PA_UsePStrings();
        PA_ReturnNullTerminatedText(1);
        PA_NewHandle(-5);
        break;
    default:
        break;
    }
}
