/*
 * Repeats an operation while moving a single failing sync one place later each time, and checks
 * that its answer agrees with whether the fault struck. An operation with 2 syncs fails in the
 * runs with 0 and 1 let through, and the third run answers 2.
 */
#include "FailEachSync.h"

#include <kzmac/Test.h>
#include <kzmac/TestSyncFaults.h>

namespace kztest {

long FailEachSync(const FailEachSyncSpec& spec) {
    for (long passed = 0; passed < spec.maxSyncs; ++passed) {
        if (spec.prepare) spec.prepare();
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, passed, 1);
        const bool succeeded = spec.operation();
        const bool failed = kzplat::SyncsFailed() > 0;
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        if (failed)
            EXPECT_FALSE(succeeded)
                << "sync " << passed + 1 << " failed and the run reported success";
        else
            EXPECT_TRUE(succeeded)
                << "the run without a failing sync (" << passed << " syncs) failed";
        if (spec.verify) spec.verify(failed);
        if (!failed) return passed;
    }
    ADD_FAILURE() << "more than " << spec.maxSyncs << " syncs";
    return spec.maxSyncs;
}

} // namespace kztest
