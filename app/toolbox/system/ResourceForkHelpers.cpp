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

// Replaces the fresh, empty file by one whose data fork holds an empty map.
OSErr MakeDataForkMap(const FSSpec& spec, OSType creator, OSType type) {
    FSRef ref, parent;
    HFSUniStr255 name;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (!err) err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, &parent);
    if (!err) err = FSDeleteObject(&ref);
    if (err) return err;
    FSCatalogInfo info;
    std::memset(&info, 0, sizeof info);
    FInfo finder;
    std::memset(&finder, 0, sizeof finder);
    finder.fdType = type;
    finder.fdCreator = creator;
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    return FSCreateResourceFile(&parent, name.length, name.unicode, kFSCatInfoFinderInfo, &info, 0,
                                nullptr, nullptr, nullptr);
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
    if (dataFork) return MakeDataForkMap(copy, creator, type);
    FSpCreateResFile(&copy, creator, type, script);
    return ResError();
}
