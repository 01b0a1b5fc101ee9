// Fail-each-sync: runs an operation with its 1st, 2nd, 3rd … sync (the fsync that makes what it
// wrote durable) failing, until a run makes no more syncs than were let through. A run whose
// sync failed must report failure: what the disk may not hold is never answered as done.
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace kztest {

struct FailEachSyncSpec {
    // Before every run, outside the fault: puts the starting state back.
    std::function<void()> prepare;
    // The operation; true when it reports success.
    std::function<bool()> operation;
    // After every run, outside the fault; failed tells whether a sync of the run failed.
    std::function<void(bool failed)> verify;
    long maxSyncs = 1000;
};

// Answers the syncs the run without a fault made. Every run whose failing sync was reached and
// that still reported success fails the test with the sync named.
long FailEachSync(const FailEachSyncSpec& spec);

} // namespace kztest
