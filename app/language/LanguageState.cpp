#include "language/LanguageState.h"

#include <iterator>

#include "language/CoreTextServices.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueConversions.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// The services go with the default century that the date conversions read.
void RemoveLanguageServices() {
    RemoveLanguageTextServices();
    ClearDefaultCentury();
}

void ResetLanguageServices() {
    InstallLanguageTextServices();
    ClearDefaultCentury();
}

// A test that puts other services in place finds the language's back before the next test.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLanguageServices, "language services",
     [](const ProcessWideStart&) { InstallLanguageTextServices(); }, RemoveLanguageServices,
     ResetLanguageServices},
    {ProcessWidePlace::kLanguageProcessGlobals, "language process globals",
     [](const ProcessWideStart&) { RegisterLanguageProcessGlobals(); },
     UnregisterLanguageProcessGlobals, RegisterLanguageProcessGlobals},
};

} // namespace

void RegisterLanguageState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
