/*
 * Looks up what stands at a file specification and judges it by the file-type bits of its mode.
 * ModeOf does the lookup for both checks: FindNewFilePlace turns the answer into one of three
 * places, CheckNewFilePlace into an error code and a message. The answer holds for the moment of
 * the call, since nothing is created or held open.
 */
#include "dbfiles/NewFilePlaces.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr OSErr kErrNotARegularFile = -48;

const char* KindText(uint16_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a folder";
    case S_IFLNK:
        return "a symbolic link";
    case S_IFCHR:
    case S_IFBLK:
        return "a device";
    case S_IFIFO:
        return "a pipe";
    case S_IFSOCK:
        return "a socket";
    default:
        return "not a regular file";
    }
}

OSErr ModeOf(const FSSpec& spec, bool* exists, uint16_t* mode) {
    *exists = false;
    *mode = 0;
    if (spec.name[0] == 0) return noErr;
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    FSCatalogInfo info;
    err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoPermissions, &info, nullptr,
                           nullptr, nullptr);
    // The item can go away between the two calls; that makes the place free and is not an error.
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    *exists = true;
    *mode = permissions.mode;
    return noErr;
}

} // namespace

// After an error *place reads kFree, because exists is still false, so it means something only
// when 0 is returned.
OSErr FindNewFilePlace(const FSSpec& spec, NewFilePlace* place) {
    bool exists = false;
    uint16_t mode = 0;
    const OSErr err = ModeOf(spec, &exists, &mode);
    *place = !exists                      ? NewFilePlace::kFree
             : (mode & S_IFMT) == S_IFREG ? NewFilePlace::kRegularFile
                                          : NewFilePlace::kOther;
    return err;
}

OSErr CheckNewFilePlace(const FSSpec& spec) {
    bool exists = false;
    uint16_t mode = 0;
    const OSErr err = ModeOf(spec, &exists, &mode);
    if (err != noErr) return err;
    // Only the type bits count: mode 0100644 masks to 0100000, S_IFREG, and passes, while a
    // folder's 040755 masks to 040000 and goes on to the message.
    if (!exists || (mode & S_IFMT) == S_IFREG) return noErr;
    std::fprintf(stderr, "Cannot make a new file in the place of %s: it is %s (error %d)\n",
                 ExistingItemPath(spec).c_str(), KindText(mode), int(kErrNotARegularFile));
    std::fflush(stderr);
    return kErrNotARegularFile;
}

std::string ExistingItemPath(const FSSpec& spec) {
    FSRef ref;
    uint8_t bytes[4096];
    if (FSpMakeFSRef(&spec, &ref) == noErr && FSRefMakePath(&ref, bytes, sizeof bytes) == noErr)
        return reinterpret_cast<const char*>(bytes);
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

void NoteReplacedFile(const FSSpec& spec) {
    std::fprintf(stderr, "Replacing the existing file %s\n", ExistingItemPath(spec).c_str());
    std::fflush(stderr);
}
