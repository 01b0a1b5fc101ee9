/*
 * Walks the items of one folder through the system's catalog iterator and hands each one out as a
 * new VFolder or VFile. First opens a fresh catalog iterator and Next carries it on; both take
 * their item from FetchNext, which loops until an item passes the options and, for files, the kind
 * filter. The root class holds the options and owns the filter, while the derived class holds the
 * catalog iterator and the end state. Once the end is reached, Next returns null until First
 * starts over.
 */
#include "toolbox/system/VFileIterator.h"

#include <kzmac/Aliases.h>

#include <cstring>

#include "toolbox/system/VFileFilter.h"

namespace {

// The system iterator's flag values; the plain-flags option picks the second.
constexpr FSIteratorFlags kIteratorFlags = 2;
constexpr FSIteratorFlags kIteratorPlainFlags = 0;
constexpr FSCatalogInfoBitmap kItemInfo = kFSCatInfoNodeFlags | kFSCatInfoFinderInfo;

// The Finder info arrives as raw bytes, so it is copied into an FInfo. Folders keep their flags at
// the same offset, so this serves both.
uint16_t FinderFlags(const FSCatalogInfo& info) {
    FInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.fdFlags;
}

} // namespace

VFileIterator_Root::VFileIterator_Root(int32_t options, OSType fileKind)
    : fResolveAliases((options & kIterateResolveAliases) != 0),
      fIncludeInvisible((options & kIterateInvisible) != 0),
      fIncludeFolders((options & kIterateFolders) != 0),
      fIncludeFiles((options & kIterateFiles) != 0),
      fFlat((options & kIteratePlainSystemFlags) != 0) {
    if (fileKind != 0) fFilter = new VFileFilter("", fileKind, 0);
}

VFileIterator_Root::~VFileIterator_Root() {
    delete fFilter;
}

// The filter already held must return early, or it would be deleted while still in use.
void VFileIterator_Root::SetFilter(VFileFilter* filter) {
    if (filter == fFilter) return;
    delete fFilter;
    fFilter = filter;
}

// Only the filter's kinds count here, not its extensions or type identifiers; a filter without
// kinds lets every file through.
bool VFileIterator_Root::Accepts(const VFile& file) const {
    if (!fFilter) return true;
    const int32_t count = fFilter->CountKinds();
    if (count == 0) return true;
    for (int32_t i = 1; i <= count; ++i) {
        const OSType kind = fFilter->GetKindAt(i);
        if (kind == kAnyFileKind || kind == file.GetKind()) return true;
    }
    return false;
}

// fFolderRef is declared before fFolderResolved, so it is zeroed before GetFSRef fills it; with
// the declarations swapped, the zeroing would wipe the result.
VFileIterator::VFileIterator(const VFolder& folder, int32_t options, OSType fileKind)
    : VFileIterator_Root(options, fileKind),
      fFolderResolved(folder.GetSystem().GetFSRef(&fFolderRef)) {}

VFileIterator::~VFileIterator() {
    CloseCatalog();
}

void VFileIterator::CloseCatalog() {
    if (fCatalog) FSCloseIterator(fCatalog);
    fCatalog = nullptr;
}

VPath* VFileIterator::First() {
    if (!fFolderResolved) return nullptr;
    CloseCatalog();
    VPath* item = nullptr;
    if (FSOpenIterator(&fFolderRef, fFlat ? kIteratorPlainFlags : kIteratorFlags, &fCatalog) ==
        noErr)
        item = FetchNext();
    else
        fCatalog = nullptr;
    fCount = item ? 1 : 0;
    fAtEnd = item == nullptr;
    return item;
}

VPath* VFileIterator::Next() {
    if (!fFolderResolved || fAtEnd) return nullptr;
    // A count of 0 with fAtEnd still false means that no walk has begun.
    if (fCount == 0) return First();
    VPath* item = FetchNext();
    if (item)
        ++fCount;
    else
        fAtEnd = true;
    return item;
}

// An alias whose target cannot be resolved is taken with its own flags; whether it is then
// listed or skipped, the walk goes on with the next item.
VPath* VFileIterator::FetchNext() {
    if (!fCatalog) return nullptr;
    for (;;) {
        ItemCount got = 0;
        FSCatalogInfo info;
        FSRef ref;
        if (FSGetCatalogInfoBulk(fCatalog, 1, &got, nullptr, kItemInfo, &info, &ref, nullptr,
                                 nullptr) != noErr ||
            got != 1)
            return nullptr;
        bool isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        uint16_t flags = FinderFlags(info);
        bool invisible = (flags & kIsInvisible) != 0;
        if ((flags & kIsAlias) && fResolveAliases) {
            // A copy is resolved, so a failure leaves ref on the alias itself. After success the
            // target's flags decide visibility: an invisible alias to a visible file is listed
            // even without kIterateInvisible.
            FSRef target = ref;
            Boolean targetIsFolder = false, aliased = false;
            if (FSResolveAliasFileWithMountFlags(&target, true, &targetIsFolder, &aliased,
                                                 kResolveAliasFileNoUI) == noErr) {
                ref = target;
                isFolder = targetIsFolder;
                FSCatalogInfo targetInfo;
                if (FSGetCatalogInfo(&ref, kItemInfo, &targetInfo, nullptr, nullptr, nullptr) ==
                    noErr) {
                    info = targetInfo;
                    flags = FinderFlags(info);
                    invisible = (flags & kIsInvisible) != 0;
                }
            }
        }
        if (invisible && !fIncludeInvisible) continue;
        if (isFolder) {
            if (!fIncludeFolders) continue;
            // Out of memory ends the walk like a catalog error.
            return new VFolder(ref);
        }
        if (!fIncludeFiles) continue;
        FInfo finder;
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        // The kind comes from the file type and stationery flag alone, without the name; it
        // may be 0, which the constructor would take as "read it from the file".
        const OSType kind = KindOfMacFile(finder.fdType, (flags & kStationeryFlag) != 0, nullptr);
        VFile* file = new VFile(ref, kAnyFileKind, finder.fdCreator);
        if (!file) return nullptr;
        // The kind must be in place before Accepts, which compares it with the filter's kinds. A
        // rejected file has no other owner and is deleted here.
        file->TakeListedKind(kind);
        if (Accepts(*file)) return file;
        delete file;
    }
}
