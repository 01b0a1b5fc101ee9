#include "access/AccessState.h"

#include <iterator>

#include "access/AccessProcessState.h"
#include "access/VSecurityManager.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// Nothing is made at start-up: the state starts as the reset leaves it.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kAccess, "access", nullptr, ResetAccessProcessState,
     ResetAccessProcessState},
    {ProcessWidePlace::kSecurityManager, "security manager",
     [](const ProcessWideStart&) { MakeSecurityManager(); }, DestroySecurityManager,
     [] {
         DestroySecurityManager();
         MakeSecurityManager();
     }},
};

} // namespace

void RegisterAccessState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
