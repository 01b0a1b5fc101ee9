/*
 * Drives an operation through repeated runs, each with a later step made to fail, and compares the
 * process's resources around each run. FailEachStep owns the loop and the sync setting; RunOnce
 * arms the fault, runs the operation, measures and calls the test's verify. The order in RunOnce
 * matters: prepare and verify stay outside the two measurements, so what they allocate or open is
 * not taken for a leak.
 */
#include "FailEachStep.h"

#include <filesystem>

namespace kztest {

namespace {

const char* KindName(kzplat::StepKind kind) {
    return kind == kzplat::StepKind::Allocation ? "allocation" : "file operation";
}

struct Usage {
    size_t bytes = 0;
    size_t blocks = 0;
    int descriptors = 0;
};

Usage Now() {
    return Usage{kzplat::ArenaBytesInUse(), kzplat::ArenaBlocksInUse(), OpenDescriptorCount()};
}

// One run with the given step failing (0: none); counted receives the steps it took.
StepRun RunOnce(const FailEachStepSpec& spec, long step, long* counted) {
    if (spec.prepare) spec.prepare();
    // Taken after prepare and before the fault is armed, so only what the operation keeps makes a
    // difference.
    const Usage before = Now();
    kzplat::FailStep(spec.kind, step);
    StepRun run;
    run.failingStep = step;
    run.succeeded = spec.operation();
    *counted = kzplat::StepsCounted(spec.kind);
    // If the operation takes 5 steps, a run told to fail step 6 counts only 5 and is not reached,
    // which ends the caller's loop.
    run.reached = step > 0 && *counted >= step;
    // Disarmed before verify, so that the test's own allocations and file operations do not meet
    // the fault.
    kzplat::FailStep(spec.kind, 0);
    const Usage after = Now();
    EXPECT_TRUE(after.bytes == before.bytes && after.blocks == before.blocks &&
                after.descriptors == before.descriptors)
        << "leaked with " << KindName(spec.kind) << " step " << step << " failing: arena bytes "
        << before.bytes << " -> " << after.bytes << ", blocks " << before.blocks << " -> "
        << after.blocks << ", file descriptors " << before.descriptors << " -> "
        << after.descriptors;
    if (spec.verify) {
        SCOPED_TRACE(testing::Message() << KindName(spec.kind) << " step " << step << " failing");
        spec.verify(run);
    }
    return run;
}

} // namespace

long FailEachStep(const FailEachStepSpec& spec) {
    if (!spec.operation) {
        ADD_FAILURE() << "fail-each-step without an operation";
        return 0;
    }
    // Thousands of runs: their syncs stay steps but need not wait for the disk.
    kzplat::SetDiskSync(false);
    // The destructor turns syncing back on however the function is left.
    struct SyncBack {
        ~SyncBack() { kzplat::SetDiskSync(true); }
    } syncBack;
    // A first run makes whatever the process keeps from the first use on (caches, objects
    // made lazily); it is not checked.
    if (spec.prepare) spec.prepare();
    kzplat::FailStep(spec.kind, 0);
    spec.operation();
    long steps = 0, counted = 0;
    const StepRun clean = RunOnce(spec, 0, &steps);
    EXPECT_TRUE(clean.succeeded) << "the operation fails without a fault";
    for (long step = 1;; ++step) {
        if (step > spec.maxSteps) {
            ADD_FAILURE() << "more than " << spec.maxSteps << " " << KindName(spec.kind)
                          << " steps";
            break;
        }
        // The unreached run has still been checked like the others; it simply had no fault left to
        // meet.
        if (!RunOnce(spec, step, &counted).reached) break;
        // A fatal assertion inside a callback returns from that callback only, so the loop has to
        // ask for it.
        if (testing::Test::HasFatalFailure()) break;
    }
    return steps;
}

::testing::AssertionResult FileIsOldOrNew(const std::string& path,
                                          const std::optional<Bytes>& oldContents,
                                          const std::optional<Bytes>& newContents) {
    const std::optional<Bytes> now = ReadIfPresent(path);
    // A missing file equals nullopt and nothing else, so an empty file does not pass for "no
    // file".
    if (now == oldContents || now == newContents) return ::testing::AssertionSuccess();
    auto describe = [](const std::optional<Bytes>& b) {
        return b ? std::to_string(b->size()) + " bytes" : std::string("no file");
    };
    return ::testing::AssertionFailure()
           << path << " holds " << describe(now) << ", neither the old contents ("
           << describe(oldContents) << ") nor the new ones (" << describe(newContents) << ")";
}

int OpenDescriptorCount() {
    int n = 0;
    std::error_code ec;
    // The listing includes the descriptor the iterator itself has open. That one is counted at
    // every call, so it cancels out when two counts are compared.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

} // namespace kztest
