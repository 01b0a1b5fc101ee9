/*
 * Registers three entries with the process-wide table, each with functions that make, destroy and
 * reset its state; two also report whether the state is as at start. The storage services are
 * installed by the make and removed only by the destroy, so a reset leaves them in place.
 */
#include "access/AccessState.h"

#include <iterator>

#include "access/AccessProcessState.h"
#include "access/Login.h"
#include "access/PasswordTables.h"
#include "access/RecordDeletion.h"
#include "access/RecordScanning.h"
#include "access/Semaphores.h"
#include "access/VSecurityManager.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

void MakeAccessState(const ProcessWideStart&) {
    InstallAccessStorageServices();
}

void ResetAccessState() {
    ResetAccessProcessState();
    ResetRecordDeletionState();
    ResetRecordScanning();
    SetPasswordKey(nullptr);
    SetStartupPasswordProvider(nullptr);
}

// Leaves the installed storage services out, so the answer says nothing about whether the make has
// run.
bool AccessStateAtStart() {
    return AccessProcessStateAtStart() && RecordDeletionAtStart() && !ReaderImageIsLent() &&
           PasswordKeyIsDefault() && !GetStartupPasswordProvider();
}

void DestroyAccessState() {
    RemoveAccessStorageServices();
    ResetAccessState();
}

// The state starts as the reset leaves it; the make installs the layer's services into the
// storage engine.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kAccess, "access", MakeAccessState, DestroyAccessState, ResetAccessState,
     AccessStateAtStart},
    {ProcessWidePlace::kSecurityManager, "security manager",
     [](const ProcessWideStart&) { MakeSecurityManager(); }, DestroySecurityManager,
     [] {
         // A reset is a full destroy and make, so nothing obtained from the old manager may be
         // kept across it.
         DestroySecurityManager();
         MakeSecurityManager();
     }},
    // Made at start, destroyed at quit; between tests every semaphore goes.
    {ProcessWidePlace::kSemaphores, "semaphores",
     [](const ProcessWideStart&) { MakeSemaphoreList(); }, DestroySemaphoreList, ClearAllSemaphores,
     [] { return CountSemaphores().semaphores == 0; }},
};

} // namespace

void RegisterAccessState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
