// Caches of loaded resources by id: one entry per resource id with a use count and the loaded
// handle, so that a resource is loaded once however many users draw it, and freed when memory
// runs short (or, for a cache that frees on release, as soon as its last user lets it go).
//
// Two kinds exist: the colour icons of the icon lists (AIconArray, kept until a purge) and the
// picture cache (APictArray, freed on release). The picture cache is the process's one cache
// of pictures by reference; drawing reaches it through its form-objects interface.
//
// The grow-zone procedure may run inside any allocation, so every walk over the entries holds
// the array's nested lock.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VArray.h"

#pragma pack(push, 2)
// One cached resource: its id, the number of current users and the loaded handle (0 when it
// was never loaded or was freed by a purge or a release).
struct CachedResourceEntry {
    int16_t id;
    int16_t useCount;
    KzRef32<Handle> handle;
    uint8_t reserved[4];
};
#pragma pack(pop)
static_assert(sizeof(CachedResourceEntry) == 12, "cached resource entry");

class ACachedResourceArray : public VArray {
public:
    // Entries of 12 bytes, growth 5, kept in id order.
    explicit ACachedResourceArray(bool freeOnRelease);
    ~ACachedResourceArray() override;

    // The entry of the resource with one more use, loading it when it is not loaded; negative
    // when the resource cannot be had (no entry is then added).
    int32_t Acquire(int16_t id, ConstStr255Param context);
    // Acquire, then the entry's handle; 0 when it cannot be had.
    Handle GetHandle(int16_t id, ConstStr255Param context);
    // One use less of the entry of the id, or (no entry of the id) of the first entry holding
    // the handle; freed at once when the last use goes and the array frees on release.
    void Release(int16_t id, Handle handle);
    // Frees unused loaded resources in entry order until at least `bytes` are freed (0: every
    // unused one); answers the bytes freed. Entries stay, so a later Acquire loads again.
    int32_t Purge(int32_t bytes);
    // The index of the entry of the id, or negative.
    int32_t Find(int16_t id);
    using VArray::Find;
    // Every loaded resource unloaded, then the array emptied.
    void RemoveAll() override;
    // Entries compare by id (signed 16-bit).
    int32_t CompareItems(const void* first, const void* second) const override;

    // The resource of the id (the context names it where the kind allows), or 0; and its
    // release, answering the bytes freed.
    virtual Handle LoadResource(int16_t id, ConstStr255Param context) = 0;
    virtual int32_t UnloadResource(Handle handle, int16_t id) = 0;

    bool FreesOnRelease() const { return fFreeOnRelease; }
    // A copy of the entry at the index; false outside the array.
    bool GetEntry(int32_t index, CachedResourceEntry* entry) const;

protected:
    // Unloads every loaded entry (for the destructors of the kinds, which alone know how).
    void UnloadAll();

private:
    CachedResourceEntry* EntryAt(int32_t index) const {
        return reinterpret_cast<CachedResourceEntry*>(ElementAt(index));
    }

    bool fFreeOnRelease;
};

// Colour icons ('cicn') by id, from the current resource chain.
class AIconArray : public ACachedResourceArray {
public:
    explicit AIconArray(bool freeOnRelease) : ACachedResourceArray(freeOnRelease) {}
    ~AIconArray() override;
    Handle LoadResource(int16_t id, ConstStr255Param context) override;
    // Disposes of the icon; answers the handle's size taken just before.
    int32_t UnloadResource(Handle handle, int16_t id) override;
};

// Pictures by id or name: a negative id the application's 'PICT', others the structure's
// pictures. A loaded picture is kept unpurgeable while it is cached; unloading makes it
// purgeable again (the handle stays the resource file's) and counts 4 bytes.
class APictArray : public ACachedResourceArray {
public:
    explicit APictArray(bool freeOnRelease) : ACachedResourceArray(freeOnRelease) {}
    // Every picture still loaded goes back to its resource file as UnloadResource leaves it:
    // the handles belong to the resource files, which dispose of them themselves.
    ~APictArray() override;
    Handle LoadResource(int16_t id, ConstStr255Param name) override;
    int32_t UnloadResource(Handle handle, int16_t id) override;
};

// The picture cache, made on its first request with free-on-release set (or at start-up);
// null before.
APictArray* GetPictureCache();
bool PictureCacheExists();
// Deletes the picture cache (final quit); a later request makes a new one.
void DeletePictureCache();
// The picture of the id (or the name) through the cache with one more use, or null.
PicHandle GetCachedPicture(int16_t id, ConstStr255Param name);
// One use less of the picture's entry.
void ReleaseCachedPicture(int16_t id, PicHandle picture);
// Frees unused pictures until at least `bytes` are freed (0: all of them); 0 without a cache.
int32_t PurgePictures(int32_t bytes);
