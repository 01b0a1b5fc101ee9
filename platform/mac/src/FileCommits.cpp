// The calls of kzmac/FileCommits.h over the forks and the file layer.
#include "CatalogInfo.h"
#include "FileState.h"

#include <kzmac/FileCommits.h>

#include <string>
#include <vector>

using namespace kzplat;
using namespace kzplat::files;

extern "C" {

OSErr KzOpenForkCopy(const FSSpec* spec, FSIORefNum* forkRefNum) {
    if (forkRefNum) *forkRefNum = 0;
    std::string vpath;
    os::FileStat st;
    const OSErr err = ItemForSpec(spec, vpath, st);
    return err != noErr ? err : OpenForkCopy(vpath, st, forkRefNum);
}

OSErr KzCommitForkCopy(FSIORefNum forkRefNum) {
    return CommitForkCopy(forkRefNum);
}

void KzRemoveEndedSaves(const FSRef* folder, KzRemovedItemProc proc, void* context) {
    std::string vpath;
    os::FileStat st;
    if (ResolveRef(folder, vpath, st) != noErr || !st.IsDir()) return;
    std::vector<std::string> removed;
    os::RemoveEndedSaves(ToReal(vpath), removed);
    if (proc)
        for (const std::string& path : removed)
            proc(path.c_str(), context);
}

OSErr KzClaimForkForJob(FSIORefNum forkRefNum) {
    return ForkJobClaim(forkRefNum, true);
}

void KzEndForkJob(FSIORefNum forkRefNum) {
    (void)ForkJobClaim(forkRefNum, false);
}

OSErr KzLeaveUnsynced(const FSRef* item) {
    std::string vpath;
    os::FileStat st;
    const OSErr err = ResolveRef(item, vpath, st);
    if (err == noErr) os::LeaveUnsynced(ToReal(vpath));
    return err;
}

} // extern "C"
