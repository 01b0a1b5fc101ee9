#include "toolbox/system/ResourceForkHelpers.h"

#include <kzmac/Script.h>

#include <cstring>

int16_t OpenResourceFileOfSpec(const FSSpec* spec, SignedByte permission) {
    if (!spec) return -1;
    FSSpec copy = *spec;
    Boolean inChain = false;
    short refNum = -1;
    if (permission == fsCurPerm && FSpResourceFileAlreadyOpen(&copy, &inChain, &refNum))
        return refNum;
    refNum = FSpOpenResFile(&copy, permission);
    if (refNum != -1) return refNum;
    FSRef ref;
    if (FSpMakeFSRef(&copy, &ref) != noErr) return -1;
    if (FSOpenResourceFile(&ref, 0, nullptr, permission, &refNum) != noErr) return -1;
    return refNum;
}

OSErr CreateFileOfSpec(const FSSpec* spec, OSType creator, OSType type) {
    if (!spec) return paramErr;
    FSSpec copy = *spec;
    return FSpCreate(&copy, creator, type, smSystemScript);
}

namespace {

// Gives the fresh, empty file an empty map in its data fork; a file left without its map is
// removed, as a failed creation leaves none.
OSErr MakeDataForkMap(const FSSpec& spec) {
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (err) return err;
    err = FSCreateResourceFork(&ref, 0, nullptr, 0);
    if (err) (void)FSDeleteObject(&ref); // the file is the call's own, just made
    return err;
}

} // namespace

OSErr CreateResourceFileOfSpec(const FSSpec* spec, OSType creator, OSType type, ScriptCode script,
                               bool dataFork) {
    if (!spec) return paramErr;
    FSSpec copy = *spec;
    OSErr err = CreateFileOfSpec(&copy, creator, type);
    if (err == dupFNErr) {
        if (dataFork) {
            err = FSpDelete(&copy);
            if (!err) err = CreateFileOfSpec(&copy, creator, type);
        } else {
            err = noErr;
        }
    }
    if (err) return err;
    if (dataFork) return MakeDataForkMap(copy);
    FSpCreateResFile(&copy, creator, type, script);
    return ResError();
}
