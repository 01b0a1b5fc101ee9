/*
 * Renders pictures once into pixel maps that own their rows, blits those maps into the current
 * port, and shares bitmaps by resource id through one global map. Render fills fPicture and fMask
 * by way of RenderIntoMap; the blits reach both through LockedMap, because the base address of
 * these maps holds a handle and not a pixel pointer. The cache and its bitmaps refer to each other
 * without owning references: fInCache and fId let a dying bitmap take itself out, and a dying
 * cache clears the flags of those still registered.
 */
#include "forms/objects/VResBitmapCache.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "shell/processes/ProcessRecords.h"

namespace {

constexpr ResType kPictureType = 0x50494354; // 'PICT'
constexpr ResType kMaskType = 0x4D41534B;    // 'MASK'
constexpr int16_t kTransparentMode = 36;

VResBitmapCache* gBitmapCache = nullptr;

const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// Unpacks the two-word colour: c1 0xFFFF8000 and c2 0x40000000 give red 0xFFFF, green 0x8000, blue
// 0x4000. The low half of c2 is ignored.
RGBColor ColorOfWords(uint32_t c1, uint32_t c2) {
    return RGBColor{static_cast<uint16_t>(c1 >> 16), static_cast<uint16_t>(c1 & 0xFFFF),
                    static_cast<uint16_t>(c2 >> 16)};
}

// The picture's frame (stored big-endian after the size word), or false for a handle too
// short to hold its header.
bool ReadFrame(PicHandle picture, Rect* frame) {
    // A purged resource keeps its handle but loses its master pointer, so both levels are tested
    // before the size is asked.
    if (!picture || !*picture) return false;
    if (GetHandleSize(reinterpret_cast<Handle>(picture)) < static_cast<Size>(sizeof(Picture)))
        return false;
    *frame = PictureFrameOf(picture);
    return true;
}

// In the maps made by RenderIntoMap, baseAddr carries the rows' handle, so this cast holds for
// them alone and not for a world's own pixel map.
Handle RowsOf(PixMapHandle map) {
    return map ? reinterpret_cast<Handle>((*map)->baseAddr.get()) : nullptr;
}

// The rows go first, since their handle can be found only through the map. The caller's pointer is
// cleared, so a second call does nothing.
void DisposeMap(PixMapHandle* map) {
    if (!*map) return;
    if (Handle rows = RowsOf(*map)) DisposeHandle(rows);
    DisposeHandle(reinterpret_cast<Handle>(*map));
    *map = nullptr;
}

// The picture drawn into a 32-bit world of dest, copied out as a pixel map whose rows are a
// handle of their own (bounds from 0, 0); null when the world, the map or the rows cannot be
// had, so that nothing half made is ever drawn.
PixMapHandle RenderIntoMap(PicHandle picture, const Rect& dest) {
    if (dest.right <= dest.left || dest.bottom <= dest.top) return nullptr;
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &dest, nullptr, nullptr, useTempMem) != noErr || !world)
        return nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // The caller's port and device are saved and put back right after the drawing, before the
    // world that replaced them is disposed of.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    DrawPicture(picture, &dest);
    SetGWorld(savedPort, savedDevice);

    PixMapHandle worldMap = GetGWorldPixMap(world);
    PixMapHandle map = nullptr;
    if (worldMap && LockPixels(worldMap)) {
        // The top bits of rowBytes are flags that mark a pixel map; only the masked value is a
        // byte count usable for sizing and copying.
        const int32_t rowBytes = GetPixRowBytes(worldMap) & kRowBytesMask;
        const int32_t height = dest.bottom - dest.top;
        const Size bytes = static_cast<Size>(rowBytes) * height;
        map = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
        Handle rows = map ? NewHandle(bytes) : nullptr;
        const Ptr pixels = GetPixBaseAddr(worldMap);
        if (map && rows && pixels) {
            std::memcpy(*rows, pixels, static_cast<size_t>(bytes));
            PixMap copy = **worldMap;
            // From here the base is a handle; QuickDraw must never be given this map directly,
            // only the locked copy in LockedMap.
            copy.baseAddr = reinterpret_cast<Ptr>(rows);
            // Bounds are moved to the origin: a dest of left 20, top 10, right 84, bottom 42
            // becomes 64 wide and 32 high from 0, 0.
            copy.bounds = Rect{0, 0, static_cast<int16_t>(height),
                               static_cast<int16_t>(dest.right - dest.left)};
            copy.pmTable = nullptr; // direct pixels: the world's table goes with the world
            **map = copy;
        } else {
            if (rows) DisposeHandle(rows);
            if (map) DisposeHandle(reinterpret_cast<Handle>(map));
            map = nullptr;
        }
        UnlockPixels(worldMap);
    }
    DisposeGWorld(world);
    return map;
}

// The map with its rows' handle locked and its base pointing at them, for one blit.
class LockedMap {
public:
    // Leaves the object invalid for a null map or missing rows. Otherwise it works on a copy of
    // the map, so the real one keeps its handle in baseAddr while the copy gets the locked
    // address.
    explicit LockedMap(PixMapHandle map) : fRows(RowsOf(map)) {
        if (!map || !fRows || !*fRows) return;
        fState = HGetState(fRows);
        HLock(fRows);
        fMap = **map;
        fMap.baseAddr = *fRows;
        fValid = true;
    }
    // Puts back the state found at the start instead of unlocking, so rows that were already
    // locked stay locked.
    ~LockedMap() {
        if (fValid) HSetState(fRows, fState);
    }
    LockedMap(const LockedMap&) = delete;
    LockedMap& operator=(const LockedMap&) = delete;

    bool IsValid() const { return fValid; }
    // The pointer is good only while this object lives. The flag bits copied in rowBytes tell
    // QuickDraw that it is looking at a pixel map.
    const BitMap* Bits() const { return reinterpret_cast<const BitMap*>(&fMap); }

private:
    Handle fRows;
    PixMap fMap{};
    SignedByte fState = 0;
    bool fValid = false;
};

} // namespace

VPictureBitmap::VPictureBitmap(PicHandle picture, PicHandle mask, int32_t width, int32_t height) {
    Render(picture, mask, width, height);
}

VPictureBitmap::~VPictureBitmap() {
    DisposeImages();
}

// Zeroing the size along with the maps makes DrawTiled return at once for a bitmap that has
// nothing rendered.
void VPictureBitmap::DisposeMaps() {
    DisposeMap(&fPicture);
    DisposeMap(&fMask);
    fWidth = 0;
    fHeight = 0;
}

void VPictureBitmap::DisposeImages() {
    DisposeMaps();
    if (fInCache) {
        // The entry is erased only if it is still this bitmap: a later Insert under the same id
        // may have replaced it, and that newer one must stay registered.
        if (gBitmapCache && gBitmapCache->Find(fId) == this) gBitmapCache->Erase(fId);
        fInCache = false;
    }
}

// The old maps go first, so any early return leaves an empty bitmap of size 0. The cache
// registration is untouched, unlike in DisposeImages.
void VPictureBitmap::Render(PicHandle picture, PicHandle mask, int32_t width, int32_t height) {
    DisposeMaps();
    Rect dest;
    if (!ReadFrame(picture, &dest)) return;
    // The size is applied from the frame's own corner: left 10 with width 32 gives right 42.
    if (width != 0) dest.right = static_cast<int16_t>(dest.left + width);
    if (height != 0) dest.bottom = static_cast<int16_t>(dest.top + height);
    fPicture = RenderIntoMap(picture, dest);
    if (!fPicture) return;
    // The mask is drawn into the picture's own rectangle, whatever its frame: the two maps
    // then have the same size and the masked blit never reads past the mask.
    Rect maskFrame;
    // If the mask cannot be read or rendered, fMask stays null and the bitmap draws like one
    // without a mask.
    if (mask && ReadFrame(mask, &maskFrame)) fMask = RenderIntoMap(mask, dest);
    Rect bounds;
    GetPixBounds(fPicture, &bounds);
    fWidth = bounds.right - bounds.left;
    fHeight = bounds.bottom - bounds.top;
}

// CopyBits colours its result with the port's fore and back colours, so callers set these first;
// this method neither sets nor restores them.
void VPictureBitmap::BlitBitmap(const Rect& rect, int16_t mode) {
    LockedMap source(fPicture);
    if (!source.IsValid()) return;
    const Rect from{0, 0, static_cast<int16_t>(fHeight), static_cast<int16_t>(fWidth)};
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    CopyBits(source.Bits(), GetPortBitMapForCopyBits(port), &from, &rect, mode, nullptr);
}

// Both maps must lock, else nothing is drawn. The same source rectangle serves both, which relies
// on Render giving them equal sizes.
void VPictureBitmap::BlitMaskedBitmap(const Rect& rect) {
    LockedMap source(fPicture);
    LockedMap mask(fMask);
    if (!source.IsValid() || !mask.IsValid()) return;
    RGBSaver colors;
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    const Rect from{0, 0, static_cast<int16_t>(fHeight), static_cast<int16_t>(fWidth)};
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    CopyDeepMask(source.Bits(), mask.Bits(), GetPortBitMapForCopyBits(port), &from, &from, &rect,
                 srcCopy, nullptr);
}

void VPictureBitmap::Draw(const Rect& rect, bool transparent, uint32_t c1, uint32_t c2) {
    if (!fPicture) return;
    if (fMask) {
        BlitMaskedBitmap(rect);
    } else if (transparent) {
        DrawTransparent(rect, c1, c2);
    } else {
        RGBSaver colors;
        RGBForeColor(&kBlack);
        RGBBackColor(&kWhite);
        BlitBitmap(rect, srcCopy);
    }
}

// Tests the mask again because it can be called directly, not just through Draw.
void VPictureBitmap::DrawTransparent(const Rect& rect, uint32_t c1, uint32_t c2) {
    if (!fPicture) return;
    if (fMask) {
        BlitMaskedBitmap(rect);
        return;
    }
    RGBSaver colors;
    const RGBColor back = ColorOfWords(c1, c2);
    // The transparent mode leaves out source pixels that match the back colour, so the key colour
    // has to be in the port before the blit.
    RGBBackColor(&back);
    BlitBitmap(rect, kTransparentMode);
}

void VPictureBitmap::DrawTiled(const Rect& rect, bool transparent, uint32_t c1, uint32_t c2) {
    // Besides skipping empty bitmaps, this keeps the loops finite, since they advance by the width
    // and height.
    if (fWidth <= 0 || fHeight <= 0) return;
    // Only the tiles the port can show are drawn.
    const Rect area = TiledAreaInPort(rect, fWidth, fHeight);
    for (int32_t top = area.top; top < area.bottom; top += fHeight) {
        for (int32_t left = area.left; left < area.right; left += fWidth) {
            const int32_t bottom = top + fHeight, right = left + fWidth;
            // Rect fields are 16-bit: a tile 32 wide at left 32750 would end at 32782, past 32767,
            // and is skipped so its edge cannot wrap to a negative number.
            if (bottom > INT16_MAX || right > INT16_MAX) continue;
            const Rect tile{static_cast<int16_t>(top), static_cast<int16_t>(left),
                            static_cast<int16_t>(bottom), static_cast<int16_t>(right)};
            Draw(tile, transparent, c1, c2);
        }
    }
}

void VPictureBitmap::Draw(const Rect& rect, int16_t mode, const RGBColor* fore,
                          const RGBColor* back, bool transparent) {
    if (!fPicture) return;
    if (fMask) {
        BlitMaskedBitmap(rect);
        return;
    }
    if (transparent) {
        // The key is packed the way ColorOfWords unpacks it. The mode and the fore colour play no
        // part in this branch.
        const RGBColor key = back ? *back : kWhite;
        DrawTransparent(rect, static_cast<uint32_t>(key.red) << 16 | key.green,
                        static_cast<uint32_t>(key.blue) << 16);
        return;
    }
    RGBSaver colors;
    RGBForeColor(fore ? fore : &kBlack);
    RGBBackColor(back ? back : &kWhite);
    BlitBitmap(rect, mode);
}

void VPictureBitmap::MakeGray() {
    if (fMask || !fPicture) return;
    Handle rows = RowsOf(fPicture);
    if (!rows || !*rows) return;
    const int32_t rowBytes = (*fPicture)->rowBytes & kRowBytesMask;
    if (rowBytes <= 0) return;
    const SignedByte state = HGetState(rows);
    HLock(rows);
    // Within the rows' handle whatever the map's fields say.
    const int64_t size = GetHandleSize(rows);
    const int32_t height = static_cast<int32_t>(std::min<int64_t>(fHeight, size / rowBytes));
    // Four bytes make a pixel, so a row of 256 bytes allows at most 64 pixels even if fWidth is
    // larger.
    const int32_t width = std::min(fWidth, rowBytes / 4);
    for (int32_t v = 0; v < height; ++v) {
        uint8_t* row = reinterpret_cast<uint8_t*>(*rows) + static_cast<int64_t>(v) * rowBytes;
        for (int32_t h = 0; h < width; ++h) {
            uint32_t pixel;
            std::memcpy(&pixel, row + 4 * h, 4);
            const uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
            // The fraction is cut off: pure red 255 gives 76.245, so 76, and the pixel's colour
            // bytes become 0x4C4C4C.
            const auto grey = static_cast<uint32_t>(0.299 * red + 0.587 * green + 0.114 * blue);
            if ((grey & 0xFF) == 0) continue;
            // The top byte of the pixel is kept; only the three colour bytes change.
            pixel = (pixel & 0xFF000000u) | grey << 16 | grey << 8 | grey;
            std::memcpy(row + 4 * h, &pixel, 4);
        }
    }
    HSetState(rows, state);
}

VResBitmapCache::~VResBitmapCache() {
    // Without this, a bitmap outliving the cache would still count itself as registered when its
    // images are disposed of.
    for (auto& [id, bitmap] : fMap)
        bitmap->fInCache = false;
    fMap.clear();
}

VPictureBitmap* VResBitmapCache::Find(int16_t id) const {
    const auto found = fMap.find(id);
    return found == fMap.end() ? nullptr : found->second;
}

// A second Insert under one id replaces the entry without clearing the earlier bitmap's flag; the
// identity test in DisposeImages copes with that.
void VResBitmapCache::Insert(int16_t id, VPictureBitmap* bitmap) {
    if (!bitmap) return;
    fMap[id] = bitmap;
    bitmap->fInCache = true;
    bitmap->fId = id;
}

void VResBitmapCache::Erase(int16_t id) {
    fMap.erase(id);
}

VResBitmapCache* GetBitmapCache() {
    return gBitmapCache;
}

// A repeated call keeps the existing cache and its entries.
void CreateBitmapCache() {
    if (!gBitmapCache) gBitmapCache = new VResBitmapCache;
}

void DeleteBitmapCache() {
    VResBitmapCache* cache = gBitmapCache;
    // The global is cleared before the delete, so GetBitmapCache already answers null while the
    // destructor runs.
    gBitmapCache = nullptr;
    delete cache;
}

// Without a current process record the answer is false, and new bitmaps are then not registered.
bool IsInSwitchedResourceContext() {
    const taskuser* process = gCurrentProcessRecord;
    return process && process->dialogFlags2[1] != 0 && process->dialogFlags2[2] == 0;
}

VPictureBitmap* GetCachedBitmap(int16_t id) {
    if (gBitmapCache) {
        if (VPictureBitmap* cached = gBitmapCache->Find(id)) {
            // The map holds no reference, so a hit must add one for the caller to release.
            cached->Retain();
            return cached;
        }
    }
    PicHandle picture = reinterpret_cast<PicHandle>(GetResource(kPictureType, id));
    if (!picture) return nullptr;
    PicHandle mask = reinterpret_cast<PicHandle>(GetResource(kMaskType, id));
    auto* bitmap = new VPictureBitmap(picture, mask, 0, 0);
    if (!bitmap) return nullptr;
    // Only registration depends on the context; the lookup above runs in every case.
    if (gBitmapCache && IsInSwitchedResourceContext()) {
        gBitmapCache->Insert(id, bitmap);
    }
    return bitmap;
}
