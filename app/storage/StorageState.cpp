#include "storage/StorageState.h"

#include <iterator>

#include "storage/StorageProcessState.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// Nothing is made at start-up: the state starts as the reset leaves it.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kStorage, "storage", nullptr, ResetStorageProcessState,
     ResetStorageProcessState},
};

} // namespace

void RegisterStorageState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
