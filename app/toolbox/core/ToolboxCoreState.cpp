#include "toolbox/core/ToolboxCoreState.h"

#include <iterator>

#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxMemory.h"

namespace {

// The memory objects outlive every test of a binary: a test reset leaves them.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kMemory, "memory", [](const ProcessWideStart&) { CreateToolboxMemory(); },
     DisposeToolboxMemory, nullptr},
};

} // namespace

void RegisterToolboxCoreState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
