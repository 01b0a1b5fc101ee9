// Fail-each-step: runs an operation once unchecked (so that what the process keeps from the
// first use on is not taken for a leak), once more as it is, then again with its 1st, 2nd,
// 3rd … step of
// one kind failing (an allocation of the arena, or a file operation: see kzplat::FailStep),
// until a run ends without reaching the failing step. After every run it checks that the
// run gave back every block of the arena and every file descriptor it took, and lets the
// test check what the run left (typically: the stored file is the old one or the complete
// new one, see FileIsOldOrNew). Syncs do not wait for the disk meanwhile (kzplat::SetDiskSync).
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <functional>
#include <optional>
#include <string>

#include "Bytes.h"

namespace kztest {

struct StepRun {
    long failingStep = 0;   // 1-based; 0 for the run without a fault
    bool reached = false;   // the run came as far as the failing step (it failed)
    bool succeeded = false; // what the operation answered
};

struct FailEachStepSpec {
    kzplat::StepKind kind = kzplat::StepKind::Allocation;
    // Before every run, outside the count: puts the starting state back (the old file …).
    std::function<void()> prepare;
    // The operation; true when it reports success. It makes and destroys its own objects.
    std::function<bool()> operation;
    // After every run, outside the count.
    std::function<void(const StepRun&)> verify;
    // A run of the operation with no fault must succeed; the count must end before this.
    long maxSteps = 20000;
};

// Answers the steps that the run without a fault took. Every broken expectation fails the
// test with the failing step named.
long FailEachStep(const FailEachStepSpec& spec);

// Whether the file holds exactly the old contents or exactly the new ones; nullopt stands for
// "no file".
::testing::AssertionResult FileIsOldOrNew(const std::string& path,
                                          const std::optional<Bytes>& oldContents,
                                          const std::optional<Bytes>& newContents);

// Open file descriptors of the process.
int OpenDescriptorCount();

} // namespace kztest
