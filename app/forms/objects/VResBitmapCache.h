// Pictures rendered once into 32-bit pixel memory and then blitted: the bitmaps the looks,
// icons and buttons draw many times, and the application's one cache that shares the bitmap
// of a 'PICT' resource (with its 'MASK' resource as mask) by id while someone uses it.
//
// VPictureBitmap is the form objects' cached bitmap behind the looks' VCachedBitmap: it holds a
// copy of the pixel map of an offscreen world the picture was drawn into, with the pixel rows
// in a handle of its own, and optionally the mask drawn the same way into the picture's own
// rectangle. A bitmap whose rendering failed (no world, no memory for the rows) has no pixel
// map and draws nothing.
//
// The blits are made in black on white; the port's fore and back colours are put back.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>
#include <map>

#include "looks/core/CachedBitmaps.h"

class VPictureBitmap final : public VCachedBitmap {
public:
    // Renders the picture and, when it rendered and a mask is given, the mask; width and
    // height 0 keep the picture's own size. The handles stay the caller's.
    VPictureBitmap(PicHandle picture, PicHandle mask, int32_t width, int32_t height);
    ~VPictureBitmap() override;

    // Disposes of the current pixel maps and renders anew.
    void Render(PicHandle picture, PicHandle mask, int32_t width, int32_t height);
    // Disposes of both pixel maps and their pixel rows, and leaves the cache.
    void DisposeImages() override;

    // Blits into the current port: nothing without a picture pixel map; through the mask when
    // there is one (the transparent flag and colours are then ignored); transparent without a
    // mask: pixels of the colour leave the destination; else copied. The colour is two words:
    // red in the high half of c1, green in its low half, blue in the high half of c2.
    void Draw(const Rect& rect, bool transparent, uint32_t c1, uint32_t c2);
    void DrawTransparent(const Rect& rect, uint32_t c1, uint32_t c2);
    // Draw at every tile from the rectangle's top-left in steps of the bitmap's size while
    // the tile starts inside it; the last row and column are not cut (the caller clips).
    void DrawTiled(const Rect& rect, bool transparent, uint32_t c1, uint32_t c2);
    // Turns the picture's pixels grey (0.299 red + 0.587 green + 0.114 blue); nothing with a
    // mask or without a picture. Pixels whose grey is 0 stay as they are.
    void MakeGray();
    // The two blits: the whole bitmap onto rect with the mode, and through the mask in copy
    // mode (black on white, colours put back).
    void BlitBitmap(const Rect& rect, int16_t mode);
    void BlitMaskedBitmap(const Rect& rect);

    // The looks' view: size and a draw by mode in the given colours (null: black fore; white
    // as the transparent colour).
    int32_t GetWidth() const override { return fWidth; }
    int32_t GetHeight() const override { return fHeight; }
    void Draw(const Rect& rect, int16_t mode, const RGBColor* fore, const RGBColor* back,
              bool transparent) override;
    using VCachedBitmap::DrawTiled;

    PixMapHandle GetPictureMap() const { return fPicture; }
    PixMapHandle GetMaskMap() const { return fMask; }
    bool IsInCache() const { return fInCache; }
    int16_t GetResourceId() const { return fId; }

private:
    friend class VResBitmapCache;
    void DisposeMaps();

    PixMapHandle fPicture = nullptr;
    PixMapHandle fMask = nullptr;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    bool fInCache = false;
    int16_t fId = 0;
};

// The application's picture cache: bitmaps by 'PICT' id. It holds no reference of its own: a
// bitmap leaves the map when its last user releases it. One exists from start-up to quit.
class VResBitmapCache : public VObject {
public:
    VResBitmapCache() = default;
    // Clears the in-cache flag of every bitmap still registered, so none of them touches the
    // deleted cache later.
    ~VResBitmapCache() override;
    VResBitmapCache(const VResBitmapCache&) = delete;
    VResBitmapCache& operator=(const VResBitmapCache&) = delete;

    VPictureBitmap* Find(int16_t id) const;
    // Registers the bitmap under the id (no reference taken) and marks it cached.
    void Insert(int16_t id, VPictureBitmap* bitmap);
    void Erase(int16_t id);
    size_t GetCount() const { return fMap.size(); }

private:
    std::map<int16_t, VPictureBitmap*> fMap;
};

// The global cache; null before CreateBitmapCache and after DeleteBitmapCache.
VResBitmapCache* GetBitmapCache();
void CreateBitmapCache();
void DeleteBitmapCache();

// True while the running process has a dialog's or a hierarchical list's resource file
// current: its second resource-context flag set and its third clear.
bool IsInSwitchedResourceContext();

// The bitmap of 'PICT' id of the current resource chain, with its 'MASK' of the same id, with
// one reference for the caller; null without such a picture. Shared through the cache only
// inside a switched resource context; elsewhere every call makes a fresh bitmap.
VPictureBitmap* GetCachedBitmap(int16_t id);
