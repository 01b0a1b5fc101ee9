/*
 * Keeps loaded icons and pictures in arrays sorted by id, counting the users of each. Acquire
 * finds or loads an entry and adds a use, Release takes one away, and Purge unloads entries whose
 * count is 0 but leaves them in place with a null handle, which the next Acquire fills again. The
 * kinds supply only LoadResource and UnloadResource. Each successful Acquire or GetHandle has to
 * be matched by one Release, or the entry can never be purged.
 */
#include "forms/definitions/CachedResourceArrays.h"

#include <kzmac/MacMemory.h>

#include "dbfiles/PseudoResources.h"
#include "drawing/pictures/PictureResources.h"

namespace {

constexpr int16_t kGrowStep = 5;
constexpr int32_t kPictureUnloadBytes = 4;

APictArray* gPictureCache = nullptr;

// Holds the array's nested lock for a walk: the grow zone may purge inside any allocation.
class ArrayLock {
public:
    explicit ArrayLock(VArray& array) : fArray(array) { fArray.Lock(); }
    ~ArrayLock() { fArray.Unlock(); }
    ArrayLock(const ArrayLock&) = delete;
    ArrayLock& operator=(const ArrayLock&) = delete;

private:
    VArray& fArray;
};

} // namespace

ACachedResourceArray::ACachedResourceArray(bool freeOnRelease)
    : VArray(sizeof(CachedResourceEntry), kGrowStep, kArraySorted), fFreeOnRelease(freeOnRelease) {}

ACachedResourceArray::~ACachedResourceArray() = default;

int32_t ACachedResourceArray::CompareItems(const void* first, const void* second) const {
    const int16_t a = static_cast<const CachedResourceEntry*>(first)->id;
    const int16_t b = static_cast<const CachedResourceEntry*>(second)->id;
    // The sort order and the search both rest on this sign, so it may depend on the id alone; Find
    // passes a probe with nothing else filled in.
    return a > b ? 1 : (a < b ? -1 : 0);
}

int32_t ACachedResourceArray::Find(int16_t id) {
    CachedResourceEntry probe{};
    probe.id = id;
    return VArray::Find(&probe);
}

bool ACachedResourceArray::GetEntry(int32_t index, CachedResourceEntry* entry) const {
    return entry && GetItem(index, entry);
}

int32_t ACachedResourceArray::Acquire(int16_t id, ConstStr255Param context) {
    const int32_t index = Find(id);
    if (index < 0) {
        // Loading comes before adding, so a failed load leaves no entry behind. If adding fails
        // instead, the resource just loaded is given back.
        Handle handle = LoadResource(id, context);
        if (!handle) return -1;
        CachedResourceEntry entry{};
        entry.id = id;
        entry.useCount = 1;
        entry.handle = handle;
        const int32_t added = Add(&entry);
        if (added < 0) {
            UnloadResource(handle, id);
            return -1;
        }
        return added;
    }
    ArrayLock lock(*this);
    CachedResourceEntry* entry = EntryAt(index);
    if (!entry->handle.get()) {
        // Freed by a purge or a release: loaded again; a failed load leaves the entry as it was.
        Handle handle = LoadResource(id, context);
        if (handle) {
            entry->handle = handle;
            // An entry without a handle has no users left, so counting starts again at 1.
            entry->useCount = 1;
        }
    } else if (entry->useCount < INT16_MAX) {
        // The count stops at 32767 instead of wrapping to a negative number, which Release would
        // take for no use at all.
        ++entry->useCount;
    }
    return index;
}

Handle ACachedResourceArray::GetHandle(int16_t id, ConstStr255Param context) {
    const int32_t index = Acquire(id, context);
    if (index < 0) return nullptr;
    CachedResourceEntry entry;
    return GetEntry(index, &entry) ? entry.handle.get() : nullptr;
}

void ACachedResourceArray::Release(int16_t id, Handle handle) {
    ArrayLock lock(*this);
    int32_t index = Find(id);
    // The handle is tried only when the id has no entry, as for a picture asked for under another
    // id.
    if (index < 0 && handle) {
        for (int32_t i = 0; i < fCount; ++i) {
            if (EntryAt(i)->handle.get() == handle) {
                index = i;
                break;
            }
        }
    }
    if (index < 0) return;
    CachedResourceEntry* entry = EntryAt(index);
    // A release without a use of its own never drives the count below 0.
    if (entry->useCount <= 0) return;
    --entry->useCount;
    if (entry->useCount == 0 && fFreeOnRelease && entry->handle.get()) {
        Handle loaded = entry->handle.get();
        // The entry's own id is passed on, since it can differ from the argument when the entry
        // was found by its handle.
        const int16_t entryId = entry->id;
        // The handle is cleared before unloading, so the entry never points at a resource that is
        // already gone.
        entry->handle = nullptr;
        UnloadResource(loaded, entryId);
    }
}

int32_t ACachedResourceArray::Purge(int32_t bytes) {
    ArrayLock lock(*this);
    int32_t total = 0;
    for (int32_t i = 0; i < fCount; ++i) {
        CachedResourceEntry* entry = EntryAt(i);
        if (entry->useCount != 0 || !entry->handle.get()) continue;
        Handle loaded = entry->handle.get();
        entry->handle = nullptr;
        entry->useCount = 0;
        total += UnloadResource(loaded, entry->id);
        // Whole resources are freed, so the total may pass the request: asking for 10 bytes of
        // pictures, at 4 each, frees three and answers 12. With bytes 0 the walk never stops
        // early.
        if (bytes > 0 && total >= bytes) break;
    }
    return total;
}

// Ignores the use counts and sets them to 0, so handles still held by users are no longer theirs
// to draw.
void ACachedResourceArray::UnloadAll() {
    ArrayLock lock(*this);
    for (int32_t i = 0; i < fCount; ++i) {
        CachedResourceEntry* entry = EntryAt(i);
        if (!entry->handle.get()) continue;
        Handle loaded = entry->handle.get();
        entry->handle = nullptr;
        entry->useCount = 0;
        UnloadResource(loaded, entry->id);
    }
}

void ACachedResourceArray::RemoveAll() {
    UnloadAll();
    VArray::RemoveAll();
}

AIconArray::~AIconArray() {
    // This must run in the destructor of the kind: once the base destructor runs, the virtual
    // UnloadResource no longer reaches the kind's version.
    UnloadAll();
}

Handle AIconArray::LoadResource(int16_t id, ConstStr255Param) {
    return reinterpret_cast<Handle>(GetCIcon(id));
}

int32_t AIconArray::UnloadResource(Handle handle, int16_t) {
    if (!handle) return 0;
    const int32_t size = static_cast<int32_t>(GetHandleSize(handle));
    DisposeCIcon(reinterpret_cast<CIconHandle>(handle));
    return size;
}

APictArray::~APictArray() {
    UnloadAll();
}

Handle APictArray::LoadResource(int16_t id, ConstStr255Param name) {
    Handle picture = reinterpret_cast<Handle>(GetPictureResource(id, name));
    if (!picture) return nullptr;
    // The sign of the id picks the call here and in UnloadResource alike; the two have to agree,
    // or a picture would be locked by one mechanism and released by the other.
    if (id < 0)
        HNoPurge(picture);
    else
        PseudoNoPurgeResource(picture);
    return picture;
}

int32_t APictArray::UnloadResource(Handle handle, int16_t id) {
    if (!handle) return 0;
    if (id < 0)
        HPurge(handle);
    else
        PseudoPurgeableResource(handle);
    return kPictureUnloadBytes;
}

APictArray* GetPictureCache() {
    if (!gPictureCache) gPictureCache = new APictArray(true);
    return gPictureCache;
}

bool PictureCacheExists() {
    return gPictureCache != nullptr;
}

void DeletePictureCache() {
    APictArray* cache = gPictureCache;
    // The global is cleared first, so a purge or release arriving while the cache is being
    // destroyed finds no cache and does nothing.
    gPictureCache = nullptr;
    delete cache;
}

PicHandle GetCachedPicture(int16_t id, ConstStr255Param name) {
    APictArray* cache = GetPictureCache();
    return cache ? reinterpret_cast<PicHandle>(cache->GetHandle(id, name)) : nullptr;
}

void ReleaseCachedPicture(int16_t id, PicHandle picture) {
    if (gPictureCache) gPictureCache->Release(id, reinterpret_cast<Handle>(picture));
}

int32_t PurgePictures(int32_t bytes) {
    return gPictureCache ? gPictureCache->Purge(bytes) : 0;
}
