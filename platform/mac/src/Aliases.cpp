// Alias files are symbolic links; chains are followed a few links deep.
#include "AppleDouble.h"
#include "FileState.h"

#include <kzmac/Aliases.h>

using namespace kzplat;
using namespace kzplat::files;

extern "C" {

// Both flags come from the one stat that ResolveRef fills in; on an error neither is written.
OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag) {
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(fileRef, vpath, st);
    if (err != noErr) return err;
    if (aliasFileFlag) *aliasFileFlag = st.IsLink();
    if (folderFlag) *folderFlag = st.IsDir();
    return noErr;
}

// Follows links one at a time and stores the result in theRef only on success. Without
// resolveAliasChains it stops after the first link, even if that leads to another. An item that is
// no link succeeds with wasAliased false.
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains,
                                       Boolean* targetIsFolder, Boolean* wasAliased,
                                       unsigned long) {
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(theRef, vpath, st);
    if (err != noErr) return err;
    bool aliased = false;
    size_t hops = 0;
    while (st.IsLink()) {
        if (aliased && !resolveAliasChains) break;
        // Ends a cycle, such as two links naming each other, with fnfErr.
        if (++hops > kMaxSymlinkDepth) return fnfErr;
        std::string real = ToReal(vpath), target;
        err = os::ReadLink(real, target);
        if (err != noErr) return err;
        if (target.empty()) return fnfErr;
        // A relative target counts from the link's own folder: "../c" in /a/b/link becomes
        // /a/b/../c, then /a/c.
        if (target[0] != '/') target = ParentPath(real) + "/" + target;
        std::string next = ToVirtual(NormalizePath(target));
        if (appledouble::IsCompanionName(LastComponent(next))) return fnfErr;
        err = os::LinkStat(ToReal(next), st);
        // A link into a missing folder reads as a missing file.
        if (err != noErr) return err == dirNFErr ? fnfErr : err;
        vpath = next;
        aliased = true;
    }
    MakeRef(vpath, st, *theRef);
    if (targetIsFolder) *targetIsFolder = st.IsDir();
    if (wasAliased) *wasAliased = aliased;
    return noErr;
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased) {
    return FSResolveAliasFileWithMountFlags(theRef, resolveAliasChains, targetIsFolder, wasAliased,
                                            kResolveAliasFileNoUI);
}

} // extern "C"
