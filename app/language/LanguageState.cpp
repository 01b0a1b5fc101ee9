#include "language/LanguageState.h"

#include <iterator>

#include "language/CoreTextServices.h"
#include "language/Modules.h"
#include "language/ProcessLanguageGlobals.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// A test that puts other services in place finds the language's back before the next test.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLanguageServices, "language services",
     [](const ProcessWideStart&) { InstallLanguageTextServices(); }, RemoveLanguageTextServices,
     InstallLanguageTextServices},
    {ProcessWidePlace::kLanguageProcessGlobals, "language process globals",
     [](const ProcessWideStart&) { RegisterLanguageProcessGlobals(); },
     UnregisterLanguageProcessGlobals, RegisterLanguageProcessGlobals},
    // No manager and the default keys after a test.
    {ProcessWidePlace::kLanguageModules, "language modules",
     [](const ProcessWideStart&) { InstallModuleServices(); }, RemoveModuleServices,
     [] {
         RemoveModuleServices();
         InstallModuleServices();
     }},
};

} // namespace

void RegisterLanguageState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
