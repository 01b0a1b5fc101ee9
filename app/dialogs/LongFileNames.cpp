/*
 * Reaches files and folders whose names are too long for an FSSpec by going through FSRefs and
 * Unicode names. A path is split at its last colon; the folder part is resolved to an FSRef, the
 * name part is converted from Mac Roman, and the two together open or create the item. The folder
 * has to be resolved first, because the Unicode calls take a parent reference and a bare name.
 */
#include "dialogs/LongFileNames.h"

#include <kzmac/CFString.h>

#include <cstring>

namespace {

// Names are looked up without a hint of their encoding.
constexpr TextEncoding kNoEncodingHint = 0;

// The name in Unicode, converted from the system script (Mac Roman).
struct UnicodeName {
    UniChar units[255];
    UniCharCount length = 0;
};

bool ToUnicode(ConstStr255Param name, UnicodeName* out) {
    CFStringRef s = CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman);
    if (!s) return false;
    const CFIndex n = CFStringGetLength(s);
    // Checked before the copy because units holds 255 characters. The string is released whether
    // or not it fits.
    const bool fits = n >= 0 && n <= 255;
    if (fits) {
        CFStringGetCharacters(s, CFRangeMake(0, n), out->units);
        out->length = static_cast<UniCharCount>(n);
    }
    CFRelease(s);
    return fits;
}

// The reference of the path's folder and the name part; -43 when the folder is not there.
OSErr FolderAndName(int16_t volume, int32_t folder, ConstStr255Param path, FSRef* folderRef,
                    UnicodeName* name) {
    Str255 folderPart, namePart;
    SplitLongPath(path, folderPart, namePart);
    FSSpec folderSpec;
    // Whatever goes wrong with the folder is reported as fnfErr (-43), so callers see one error
    // for it.
    if (FSMakeFSSpec(volume, folder, folderPart, &folderSpec) != noErr) return fnfErr;
    if (FSpMakeFSRef(&folderSpec, folderRef) != noErr) return fnfErr;
    // A path ending in a colon has an empty name part and gives bdNamErr.
    return ToUnicode(namePart, name) && name->length > 0 ? OSErr(noErr) : OSErr(bdNamErr);
}

} // namespace

void SplitLongPath(ConstStr255Param path, Str255 folderPart, Str255 namePart) {
    const int n = path ? path[0] : 0;
    int colon = 0;
    for (int i = n; i >= 1; --i)
        if (path[i] == ':') {
            colon = i;
            break;
        }
    // With "Work:Notes" the length is 10 and the colon is at 5: the folder part takes 5
    // characters, "Work:", and the name the other 5, "Notes". A null path gives two empty strings.
    folderPart[0] = static_cast<uint8_t>(colon);
    if (colon) std::memcpy(folderPart + 1, path + 1, size_t(colon));
    namePart[0] = static_cast<uint8_t>(n - colon);
    if (n > colon) std::memcpy(namePart + 1, path + 1 + colon, size_t(n - colon));
}

OSErr MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path, FSSpec* spec,
                             FSRef* ref) {
    FSRef folderRef, item;
    UnicodeName name;
    OSErr err = FolderAndName(volume, folder, path, &folderRef, &name);
    if (err != noErr) return err;
    err = FSMakeFSRefUnicode(&folderRef, name.length, name.units, kNoEncodingHint, &item);
    if (err != noErr) return err;
    if (ref) *ref = item;
    return FSGetCatalogInfo(&item, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
}

OSErr CreateFileWithLongName(int16_t volume, int32_t folder, ConstStr255Param path, bool replace,
                             OSType type, OSType creator, FSSpec* spec) {
    if (!spec) return paramErr;
    *spec = FSSpec{};
    FSRef folderRef, item;
    UnicodeName name;
    const OSErr folderErr = FolderAndName(volume, folder, path, &folderRef, &name);
    if (folderErr != noErr) return folderErr;
    OSErr first = FSCreateFileUnicode(&folderRef, name.length, name.units, 0, nullptr, &item, spec);
    // The name is taken. Without replace, first stays dupFNErr and the existing file still gets
    // its type and creator below; with replace, first takes the result of deleting and creating
    // again.
    if (first == dupFNErr) {
        OSErr err = FSMakeFSRefUnicode(&folderRef, name.length, name.units, kNoEncodingHint, &item);
        if (err == noErr && replace) {
            err = FSDeleteObject(&item);
            if (err == noErr)
                err = FSCreateFileUnicode(&folderRef, name.length, name.units, 0, nullptr, &item,
                                          spec);
            first = err;
        } else if (err != noErr) {
            return err;
        }
    } else if (first != noErr) {
        return first;
    }
    // An empty name means that no creation has filled the spec, as with an existing file that is
    // kept, so it is read from the item's reference.
    if (spec->name[0] == 0) {
        const OSErr err = FSGetCatalogInfo(&item, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
        if (err != noErr) return first != noErr ? first : err;
    }
    FInfo info{};
    OSErr err = FSpGetFInfo(spec, &info);
    if (err == noErr) {
        info.fdType = type;
        info.fdCreator = creator;
        err = FSpSetFInfo(spec, &info);
    }
    // An earlier error outranks that of setting the type and creator, so dupFNErr still reaches
    // the caller after a successful update.
    return first != noErr ? first : err;
}

OSErr CreateFolderWithLongName(int16_t volume, int32_t folder, ConstStr255Param path) {
    FSRef folderRef, made;
    UnicodeName name;
    const OSErr err = FolderAndName(volume, folder, path, &folderRef, &name);
    if (err != noErr) return err;
    return FSCreateDirectoryUnicode(&folderRef, name.length, name.units, 0, nullptr, &made, nullptr,
                                    nullptr);
}
