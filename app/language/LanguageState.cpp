#include "language/LanguageState.h"

#include <iterator>

#include "language/CoreTextServices.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// A test that puts other services in place finds the language's back before the next test.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLanguageServices, "language services",
     [](const ProcessWideStart&) { InstallLanguageTextServices(); }, RemoveLanguageTextServices,
     InstallLanguageTextServices},
};

} // namespace

void RegisterLanguageState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
