/*
 * Draws pictures into the current port directly, through a replaced bits procedure, through a mask
 * or as tiles, and engraves what the port already shows. The hooked paths lend the port a record
 * from the shared gHooks, so each install needs its removal while that port lives. Masking and
 * tiling first draw into locked offscreen worlds, then make the destination port current again and
 * copy the result over. DrawTiledPicture cuts the work to the visible area, narrows the clip and
 * picks the cached or the uncached route, and the cached one falls back on the other. The
 * component size repair and the record functions work on handles and draw nothing.
 */
#include "drawing/quickdraw/PictureDrawing.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>

#include "drawing/DrawingServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/PictureScan.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/StandardColors.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/WindowHelpers.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The offset of the opcode after the clip region at `at`, or -1 when its size is implausible.
int64_t AfterClipRegion(const uint8_t* bytes, int64_t size, int64_t at) {
    // The opcode word and the size word take four bytes from `at`, so both must lie inside the
    // data before the size is read.
    if (at + 4 > size) return -1;
    const int64_t regionSize = LoadU16BE(bytes + at + 2);
    if (regionSize < kRepairMinimumRegionSize) return -1;
    // The size word counts itself, so the step starts at the size word and not after it. A region
    // at 40 with size 10 ends at 40 + 2 + 10 = 52. Two more bytes must remain, because the caller
    // reads the next opcode there without a check of its own.
    const int64_t next = at + 2 + regionSize;
    return next + 2 <= size ? next : -1;
}

void RepairBytes(uint8_t* bytes, int64_t size) {
    // This check also covers the two fixed reads that follow, at offsets 12 and 40. The later
    // offsets depend on the data and are checked one by one.
    if (size <= kRepairMinimumSize) return;
    if (LoadU16BE(bytes + kRepairVersionOffset) != kPictVersion2) return;
    if (LoadU16BE(bytes + kRepairClipOffset) != kPictOpClipRgn) return;
    int64_t at = AfterClipRegion(bytes, size, kRepairClipOffset);
    if (at < 0) return;
    if (LoadU16BE(bytes + at) == kPictOpClipRgn) {
        at = AfterClipRegion(bytes, size, at);
        if (at < 0) return;
    }
    if (LoadU16BE(bytes + at) != kPictOpDirectBitsRect) return;
    const int64_t word = at + kPictComponentSizeOffset;
    if (word + 2 > size) return;
    // The word is read as signed, so a value with the top bit set counts as negative and stays as
    // it is.
    if (LoadS16BE(bytes + word) > kPictMaxComponentSize)
        Store16BE(bytes + word, kPictMaxComponentSize);
}

} // namespace

void RepairDirectBitsComponentSize(PicHandle picture) {
    Handle h = reinterpret_cast<Handle>(picture);
    if (!h || !*h) return;
    const SignedByte state = HGetState(h);
    // The bytes are edited through a raw pointer, so the block must not move meanwhile. Putting
    // back the saved state instead of unlocking keeps a handle locked that the caller had locked.
    HLock(h);
    RepairBytes(reinterpret_cast<uint8_t*>(*h), GetHandleSize(h));
    HSetState(h, state);
}

namespace {

constexpr int16_t kModeSrcCopy = 0;
constexpr int16_t kModeSrcOr = 1;
constexpr int16_t kModeSrcBic = 3;
constexpr int16_t kModeTransparent = 36;
// Row-byte flags of a pixel map that is no port's own.
constexpr uint16_t kPixMapFlags = 0xC000;
// Strips the two flag bits from a row-byte word: 0x8050 gives 0x50, which is 80 bytes or 20 pixels
// of 32 bits.
constexpr uint16_t kRowBytesMask = 0x3FFF;

CGrafPtr CurrentPort() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

bool IsRecording(CGrafPtr port) {
    return port && IsPortPictureBeingDefined(port);
}

struct HookRecord {
    CQDProcs procs{};
    bool filled = false;
};
// The procedures of the two bits hooks, each filled at its first use.
struct BitsHookRecords {
    HookRecord transparent;
    HookRecord faceDarkening;
};
// Ports without a record of their own are given a pointer into this object, so it must outlive
// every hooked drawing. Two records are kept because each carries a different bits procedure.
BitsHookRecords gHooks;

CQDProcs* Filled(HookRecord& record, QDBitsProcPtr bits) {
    if (!record.filled) {
        SetStdCProcs(&record.procs);
        record.procs.bitsProc = bits;
        record.filled = true;
    }
    return &record.procs;
}

// Starts by resetting the saver, so a saver still holding an installed hook must be removed first
// or the old procedure is forgotten. For a null port or the print job's port `installed` stays
// false, which turns the later removal into a no-op.
void InstallBitsHook(BitsHookSaver* saver, HookRecord& record, QDBitsProcPtr bits) {
    *saver = BitsHookSaver{};
    saver->port = CurrentPort();
    CQDProcs* ours = Filled(record, bits);
    if (!saver->port || IsCurrentPrintJobPort(saver->port)) return;
    // With a record of its own the port keeps its other procedures and just the bits entry
    // changes. The record belongs to the port, so the change lasts until the removal writes the
    // old entry back.
    if (CQDProcs* own = GetPortGrafProcs(saver->port)) {
        saver->oldBits = own->bitsProc;
        own->bitsProc = bits;
    } else {
        SetPortGrafProcs(saver->port, ours);
        saver->gaveRecord = true;
    }
    saver->installed = true;
}

// Works on the port remembered in the saver, whatever port is current now. A port that is no
// longer valid is not touched, and clearing `installed` makes a second removal harmless.
void RemoveBitsHook(BitsHookSaver* saver) {
    if (!saver->installed || !IsValidPort(saver->port)) return;
    if (saver->gaveRecord)
        SetPortGrafProcs(saver->port, nullptr);
    else if (CQDProcs* own = GetPortGrafProcs(saver->port))
        own->bitsProc = saver->oldBits;
    saver->installed = false;
}

// Averages two 16-bit components and takes the high byte in one division, by 2 and by 256. For
// 0xDDDD and 0x8888 the sum is 91749 and the result 179 (0xB3). The sum is formed in 32 bits since
// it can pass 65535.
uint8_t MiddleByte(uint16_t a, uint16_t b) {
    return static_cast<uint8_t>((static_cast<uint32_t>(a) + b) / 512);
}

// 32-bit pixels (host-order 0x00RRGGBB) of FaceGray's high nibbles become the middle grey.
void DarkenDirectPixels(const PixMap& map, const Rect* srcRect) {
    auto* base = reinterpret_cast<uint8_t*>(map.baseAddr.get());
    if (!base || !srcRect) return;
    const int32_t rowBytes = static_cast<uint16_t>(map.rowBytes) & kRowBytesMask;
    // Columns are limited by the row length as well as by the bounds, so a map whose bounds are
    // wider than its rows is not written past a row's end. A source rectangle ending above the map
    // gives a negative row count, and the loop does not run.
    const int32_t width = std::min<int32_t>(map.bounds.right - map.bounds.left, rowBytes / 4);
    const int32_t rows = std::min<int32_t>(srcRect->bottom, map.bounds.bottom) - map.bounds.top;
    const RGBColor& face = GetStandardColor(StandardColor::kFaceGray);
    const RGBColor& shadow = GetStandardColor(StandardColor::kShadowGray);
    // Moves the top four bits of each component to the high nibble of its byte in the pixel. A
    // face colour of 0xDDDD in all three gives 0x00D0D0D0, so 0x00D8D3DF matches and 0x00C8D3DF
    // does not. The low nibbles and the top byte play no part in the match.
    const uint32_t nibbles = static_cast<uint32_t>(face.red >> 12) << 20 |
                             static_cast<uint32_t>(face.green >> 12) << 12 |
                             static_cast<uint32_t>(face.blue >> 12) << 4;
    const uint32_t middle = static_cast<uint32_t>(MiddleByte(shadow.red, face.red)) << 16 |
                            static_cast<uint32_t>(MiddleByte(shadow.green, face.green)) << 8 |
                            MiddleByte(shadow.blue, face.blue);
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* line = base + static_cast<int64_t>(row) * rowBytes;
        for (int32_t column = 0; column < width; ++column) {
            uint8_t* at = line + column * 4;
            const uint32_t pixel = LoadU32Native(at);
            if ((pixel & 0x00F0F0F0) == nibbles) Store32Native(at, middle);
        }
    }
}

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A copy of the map's table with FaceGray entries replaced, its seed moved on; null when the
// copy cannot be made.
CTabHandle DarkenedTable(CTabHandle table) {
    // HandToHand replaces the handle in `copy` with a new one, so the map's own table is never
    // edited. The caller owns the result and must dispose of it.
    Handle copy = reinterpret_cast<Handle>(table);
    if (!table || !*table || HandToHand(&copy) != noErr || !copy) return nullptr;
    auto darkened = reinterpret_cast<CTabHandle>(copy);
    const RGBColor& face = GetStandardColor(StandardColor::kFaceGray);
    const RGBColor& shadow = GetStandardColor(StandardColor::kShadowGray);
    const RGBColor middle{
        static_cast<uint16_t>((static_cast<uint32_t>(face.red) + shadow.red) / 2),
        static_cast<uint16_t>((static_cast<uint32_t>(face.green) + shadow.green) / 2),
        static_cast<uint16_t>((static_cast<uint32_t>(face.blue) + shadow.blue) / 2)};
    (**darkened).ctSeed += 1;
    const int32_t room = (GetHandleSize(copy) - kColorTableHeaderSize) / kColorSpecSize;
    // ctSize is the number of entries less one, so 255 means 256 entries. The count is also held
    // to what the block has room for, in case the table claims more than it holds.
    const int32_t entries = std::min<int32_t>((**darkened).ctSize + 1, room);
    // Table entries must equal FaceGray in all 48 bits, unlike the direct pixels, where high
    // nibbles are enough.
    for (int32_t i = 0; i < entries; ++i)
        if (SameColor((**darkened).ctTable[i].rgb, face)) (**darkened).ctTable[i].rgb = middle;
    return darkened;
}

} // namespace

void TransparentBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t,
                         RgnHandle maskRgn) {
    StdBits(srcBits, srcRect, dstRect, kModeTransparent, maskRgn);
}

void FaceDarkeningBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                           int16_t mode, RgnHandle maskRgn) {
    // The top bits of rowBytes tell a pixel map from a plain bitmap. Anything without exactly the
    // expected flag is drawn unchanged, because reading it as a PixMap would take fields that may
    // not be there.
    if (!srcBits || (static_cast<uint16_t>(srcBits->rowBytes) & kPixMapFlags) != kPixMapFlag) {
        StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
        return;
    }
    auto* map = const_cast<PixMap*>(reinterpret_cast<const PixMap*>(srcBits));
    if (map->pixelSize == 32) {
        DarkenDirectPixels(*map, srcRect);
    } else if (map->pixelSize <= 8) {
        const CTabHandle own = map->pmTable;
        if (CTabHandle darkened = DarkenedTable(own)) {
            // The darkened table is lent to the caller's map for one StdBits call. The map's own
            // table must be back before the copy is disposed of, or the map would keep a dead
            // handle. When no copy can be made, control falls to the plain StdBits at the end.
            map->pmTable = darkened;
            StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
            map->pmTable = own;
            DisposeHandle(reinterpret_cast<Handle>(darkened));
            return;
        }
    }
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
}

// The saver is the caller's and must be kept until RemoveFaceDarkeningBitsProc gets it, since it
// holds the port and the old procedure.
void InstallFaceDarkeningBitsProc(BitsHookSaver* saver) {
    if (saver) InstallBitsHook(saver, gHooks.faceDarkening, FaceDarkeningBitsProc);
}

void RemoveFaceDarkeningBitsProc(BitsHookSaver* saver) {
    if (saver) RemoveBitsHook(saver);
}

void DrawPictureWithBitsHook(PicHandle picture, const Rect* rect, bool transparent) {
    if (!picture || !rect) return;
    const CGrafPtr port = CurrentPort();
    if (!transparent || IsCurrentPrintJobPort(port)) {
        DrawPictureNoReserve(picture, rect);
        return;
    }
    BitsHookSaver saver;
    InstallBitsHook(&saver, gHooks.transparent, TransparentBitsProc);
    RGBColor back;
    GetBackColor(&back);
    // Transparent mode skips source pixels of the back colour, so the back colour must be white
    // while the picture plays for white to drop out. The port's own colour is put back afterwards.
    RGBBackColor(&GetStandardColor(StandardColor::kStdWhite));
    DrawPictureNoReserve(picture, rect);
    RGBBackColor(&back);
    RemoveBitsHook(&saver);
}

namespace {

// A world of the rectangle at the depth, its pixels locked; null when it cannot be had.
GWorldPtr LockedWorld(const Rect* bounds, int16_t depth) {
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, depth, bounds, nullptr, nullptr, useTempMem) != noErr || !world)
        return nullptr;
    // Pixels that cannot be locked have no usable base address, so the world is given up here and
    // the caller sees the same null as for a failed allocation.
    if (!LockPixels(GetGWorldPixMap(world))) {
        DisposeGWorld(world);
        return nullptr;
    }
    return world;
}

void DisposeWorld(GWorldPtr world) {
    // Null is accepted, so callers can dispose of a world they may not have got without a test.
    if (!world) return;
    UnlockPixels(GetGWorldPixMap(world));
    DisposeGWorld(world);
}

// The world current, white and erased, with the picture drawn into its bounds.
void DrawIntoWorld(GWorldPtr world, PicHandle picture, const Rect* bounds, bool erase) {
    // Leaves the world current on return, so the caller has to set its own port again. The white
    // back colour must be in place before the erase, which paints with it.
    SetGWorld(world, nullptr);
    RGBForeColor(&GetStandardColor(StandardColor::kStdBlack));
    RGBBackColor(&GetStandardColor(StandardColor::kStdWhite));
    if (erase) EraseRect(bounds);
    DrawPictureNoReserve(picture, bounds);
}

} // namespace

void DrawMaskedPicture(PicHandle picture, PicHandle mask, const Rect* rect, bool transparent) {
    if (!picture || !rect) return;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    RGBForeColor(&GetStandardColor(StandardColor::kStdBlack));
    RGBBackColor(&GetStandardColor(StandardColor::kStdWhite));
    // Both worlds have the target rectangle as their bounds, so the same coordinates serve as
    // source, mask and destination in the copy. The second is tried after the first succeeds, so a
    // null `masking` covers a missing mask and either failure, and `transparent` matters just on
    // that path.
    GWorldPtr image = mask ? LockedWorld(rect, 32) : nullptr;
    GWorldPtr masking = image ? LockedWorld(rect, 32) : nullptr;
    if (!masking) {
        DisposeWorld(image);
        DrawPictureWithBitsHook(picture, rect, transparent);
    } else {
        DrawIntoWorld(image, picture, rect, true);
        DrawIntoWorld(masking, mask, rect, true);
        // The destination must be current again before the copy, which uses the current port's
        // colours: the black and white set on it above. The saved colours go back at the very end,
        // after SetGWorld, so that they reach this port and not a world.
        SetGWorld(savedPort, savedDevice);
        CopyDeepMask(GetPortBitMapForCopyBits(image), GetPortBitMapForCopyBits(masking),
                     GetPortBitMapForCopyBits(savedPort), rect, rect, rect, kModeSrcCopy, nullptr);
        DisposeWorld(image);
        DisposeWorld(masking);
    }
    SetGWorld(savedPort, savedDevice);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

namespace {

Rect Intersection(const Rect& a, const Rect& b) {
    Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right)};
    if (r.bottom <= r.top || r.right <= r.left) r = Rect{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const Rect& r) {
    return r.bottom <= r.top || r.right <= r.left;
}

// Returns the bounding box of a port region fetched into a scratch region. An irregular region
// therefore counts as larger than it is, and a failed allocation gives an empty rectangle, which
// makes TiledAreaInPort report nothing to draw.
Rect RegionBounds(RgnHandle (*get)(CGrafPtr, RgnHandle), CGrafPtr port) {
    Rect bounds{0, 0, 0, 0};
    RgnHandle region = NewRgn();
    if (!region) return bounds;
    get(port, region);
    GetRegionBounds(region, &bounds);
    DisposeRgn(region);
    return bounds;
}

// The area's start on the grid anchored at the rectangle's top-left.
int16_t GridStart(int16_t areaStart, int16_t rectStart, int16_t tile) {
    // Whole tiles before the area are counted by integer division: area start 57, rectangle start
    // 10 and tile 20 give 10 + 20 * 2 = 50. It rounds down because the area never starts before
    // the rectangle, and the tile size must not be 0.
    return static_cast<int16_t>(rectStart + tile * ((areaStart - rectStart) / tile));
}

int16_t DeviceDepth(const Rect* rect) {
    Point topLeft{rect->top, rect->left};
    Point bottomRight{rect->bottom, rect->right};
    // The conversion uses the current port's origin, so the destination port must be current here,
    // before any world is made so.
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    const Rect global{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    GDHandle device = GetMaxDevice(&global);
    if (!device || !*device) device = GetMainDevice();
    if (!device || !*device) return 32;
    PixMapHandle map = (**device).gdPMap;
    return map && *map ? (**map).pixelSize : 32;
}

// Copies the tile at every grid position from the area's top-left into the bits, the area's
// top-left falling at (originH, originV) of the bits.
void CopyTiles(GWorldPtr tile, const Rect& tileBounds, const BitMap* destination, const Rect& area,
               int16_t originH, int16_t originV, int16_t mode) {
    const int16_t width = tileBounds.right - tileBounds.left;
    const int16_t height = tileBounds.bottom - tileBounds.top;
    const BitMap* source = GetPortBitMapForCopyBits(tile);
    // The counters are 32-bit so that a step past 32767 ends the loop instead of wrapping. Tiles
    // at the right and bottom edges may reach past the area, and the destination's bounds or clip
    // cuts them.
    for (int32_t v = area.top; v < area.bottom; v += height) {
        for (int32_t h = area.left; h < area.right; h += width) {
            const Rect to{static_cast<int16_t>(v - area.top + originV),
                          static_cast<int16_t>(h - area.left + originH),
                          static_cast<int16_t>(v - area.top + originV + height),
                          static_cast<int16_t>(h - area.left + originH + width)};
            CopyBits(source, destination, &tileBounds, &to, mode, nullptr);
        }
    }
}

// Tiles without a cached bitmap: one tile world, then either an area world copied once or
// every tile copied onto the port.
void DrawTilesUncached(PicHandle picture, const Rect& area, int16_t tileWidth, int16_t tileHeight,
                       bool transparent, const Rect* rect) {
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    const bool recording = IsRecording(savedPort);
    const Rect tileBounds{0, 0, tileHeight, tileWidth};
    GWorldPtr tile = LockedWorld(&tileBounds, DeviceDepth(rect));
    if (!tile) return;
    DrawIntoWorld(tile, picture, &tileBounds, true);
    const Rect areaBounds{0, 0, static_cast<int16_t>(area.bottom - area.top),
                          static_cast<int16_t>(area.right - area.left)};
    // While a picture is recorded there is no area world, and the tiles go to the port one by one.
    // The same route serves when the world cannot be made.
    GWorldPtr whole = recording ? nullptr : LockedWorld(&areaBounds, 32);
    const int16_t mode = transparent ? kModeTransparent : kModeSrcCopy;
    if (whole) {
        SetGWorld(whole, nullptr);
        // Tiles go into the area world opaque, white included. Transparency is applied once, in
        // the copy from there to the port.
        CopyTiles(tile, tileBounds, GetPortBitMapForCopyBits(whole), area, 0, 0, kModeSrcCopy);
        SetGWorld(savedPort, savedDevice);
        CopyBits(GetPortBitMapForCopyBits(whole), GetPortBitMapForCopyBits(savedPort), &areaBounds,
                 &area, mode, nullptr);
    } else {
        SetGWorld(savedPort, savedDevice);
        CopyTiles(tile, tileBounds, GetPortBitMapForCopyBits(savedPort), area, area.left, area.top,
                  mode);
    }
    DisposeWorld(whole);
    DisposeWorld(tile);
    SetGWorld(savedPort, savedDevice);
}

} // namespace

Rect TiledAreaInPort(const Rect& rect, int32_t tileWidth, int32_t tileHeight) {
    const CGrafPtr port = CurrentPort();
    if (!port || tileWidth <= 0 || tileHeight <= 0 || tileWidth > INT16_MAX ||
        tileHeight > INT16_MAX)
        return Rect{0, 0, 0, 0};
    const Rect clip = RegionBounds(GetPortClipRegion, port);
    const Rect visible =
        IsRecording(port) ? clip : Intersection(RegionBounds(GetPortVisibleRegion, port), clip);
    Rect area = Intersection(rect, visible);
    if (IsEmpty(area)) return Rect{0, 0, 0, 0};
    // Moving the start back can put it up to one tile less a pixel outside the visible part. The
    // right and bottom edges stay, so the first tile is whole and in step with the grid.
    area.left = GridStart(area.left, rect.left, int16_t(tileWidth));
    area.top = GridStart(area.top, rect.top, int16_t(tileHeight));
    return area;
}

void DrawTiledPicture(PicHandle picture, const Rect* rect, bool transparent, int32_t option) {
    if (!picture || !*picture || !rect) return;
    // The frame is stored big-endian, after the size word.
    Handle h = reinterpret_cast<Handle>(picture);
    if (GetHandleSize(h) < static_cast<long>(sizeof(Picture))) return;
    // The pointer goes into an unlocked block, so the four frame words are read before any call
    // that could move memory. A frame with top 0, left 0, bottom 24 and right 40 gives tiles 40
    // wide and 24 high. The differences are 32-bit, so extreme edges cannot wrap into a plausible
    // size.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    const int32_t tileWidth32 = LoadS16BE(bytes + 8) - LoadS16BE(bytes + 4);
    const int32_t tileHeight32 = LoadS16BE(bytes + 6) - LoadS16BE(bytes + 2);
    if (tileWidth32 <= 0 || tileHeight32 <= 0 || tileWidth32 > INT16_MAX ||
        tileHeight32 > INT16_MAX)
        return;
    const auto tileWidth = static_cast<int16_t>(tileWidth32);
    const auto tileHeight = static_cast<int16_t>(tileHeight32);
    const CGrafPtr port = CurrentPort();
    if (!port) return;
    const Rect area = TiledAreaInPort(*rect, tileWidth, tileHeight);
    if (IsEmpty(area)) return;
    ClipSaver saver;
    saver.region = NewRgn();
    saver.port = port;
    if (!saver.region) return;
    // The saved clip is both what the drawing is cut with and what is restored at the end.
    // Clipping to the rectangle trims the tiles that overhang it.
    GetClip(saver.region);
    ClipSaverClipToRect(&saver, rect);
    // Into the shared offscreen buffer the form objects' cached bitmap tiles it.
    if (!IsRecording(port) && port == GetOffscreenBufferPort())
        DrawTiledPictureCached(picture, &area, tileWidth, tileHeight, transparent, option);
    else
        DrawTilesUncached(picture, area, tileWidth, tileHeight, transparent, rect);
    ClipSaverDispose(&saver);
}

void DrawTiledPictureCached(PicHandle picture, const Rect* area, int16_t tileWidth,
                            int16_t tileHeight, bool transparent, int32_t option) {
    if (!picture || !area || tileWidth <= 0 || tileHeight <= 0) return;
    // Black on white keeps the copies uncoloured. These colours are not put back here, so a caller
    // that needs its own must save them.
    RGBBackColor(&GetStandardColor(StandardColor::kStdWhite));
    RGBForeColor(&GetStandardColor(StandardColor::kStdBlack));
    if (DrawingFormObjects().DrawTiledCachedBitmap(picture, area, tileWidth, tileHeight,
                                                   transparent, option))
        return;
    DrawTilesUncached(picture, *area, tileWidth, tileHeight, transparent, area);
}

void EmbossRectContents(const Rect* rect) {
    const CGrafPtr port = CurrentPort();
    // A port holding a hook from InstallBitsHook has a bottleneck record, so nothing is embossed
    // until that hook is removed.
    if (!rect || !port || IsRecording(port) || GetPortGrafProcs(port) ||
        IsCurrentPrintJobPort(port))
        return;
    Rect bounds;
    GetPortBounds(port, &bounds);
    const Rect r = Intersection(*rect, bounds);
    if (IsEmpty(r)) return;
    RgnHandle savedClip = NewRgn();
    if (!savedClip) return;
    GetClip(savedClip);
    const int16_t width = r.right - r.left;
    const int16_t height = r.bottom - r.top;
    // One bit per pixel, rounded up to whole 16-bit words: a width of 20 gives 35 / 16 = 2 words,
    // or 4 bytes.
    const int16_t rowBytes = static_cast<int16_t>(((width + 15) / 16) * 2);
    Ptr block = NewPtrClear(static_cast<long>(rowBytes) * height);
    if (block) {
        BitMap art{};
        art.baseAddr = block;
        art.rowBytes = rowBytes;
        art.bounds = r;
        RGBColor face, shadow;
        DrawingLooks().GetEmbossColors(&face, &shadow);
        CallNormalizeThemeDrawingState();
        RGBColor back, fore;
        GetBackColor(&back);
        GetForeColor(&fore);
        const BitMap* portBits = GetPortBitMapForCopyBits(port);
        // Keeps the artwork as a one-bit copy before the erase below destroys it. The bitmap's
        // bounds are the rectangle itself, so port coordinates apply to both sides.
        CopyBits(portBits, &art, &r, &r, kModeSrcCopy, nullptr);
        Rect savedBounds;
        GetRegionBounds(savedClip, &savedBounds);
        if (!IsEmpty(Intersection(savedBounds, r)))
            ClipToRegionAndRect(savedClip, &r);
        else
            ClipRect(&r);
        RGBBackColor(&face);
        EraseRect(&r);
        RGBBackColor(&back);
        Rect offset = r;
        OffsetRect(&offset, 1, 1);
        // Set bits paint the back colour one pixel down and to the right, as the light edge. The
        // shadow copy must follow at the original place, so that it covers the light edge where
        // the two overlap.
        CopyBits(&art, portBits, &r, &offset, kModeSrcBic, nullptr);
        RGBForeColor(&shadow);
        CopyBits(&art, portBits, &r, &r, kModeSrcOr, nullptr);
        RGBForeColor(&fore);
        DisposePtr(block);
    }
    SetClip(savedClip);
    DisposeRgn(savedClip);
}

void DrawLookBackgroundInRect(const Rect* rect, VI_Handler* handler, WindowRef window) {
    DrawingLooks().DrawLookBackgroundInRect(rect, handler, window);
}

void PrepareThermometerDescriptor(const Rect* rect, VIObj* descriptor) {
    DrawingLooks().PrepareThermometerDescriptor(rect, descriptor);
}

void DrawThermometer(VIObj* descriptor, double minimum, double maximum, double step, double value,
                     int16_t option, ConstStr255Param title) {
    DrawingLooks().DrawThermometer(descriptor, minimum, maximum, step, value, option, title);
}

void AcquireObjectPicture(FormObjectRecord** record) {
    if (!record || !*record || (*record)->type != kLibraryPictureRecordType) return;
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < Size(sizeof(PictureRecord))) return;
    PictureRecord* picture = RecordAs<PictureRecord>(record);
    uint8_t name[kFormRecordNameSize];
    // The name is copied to the stack and the record dereferenced afresh after the lookup, because
    // the record's block may move during that call. The first byte is the length and is cut to
    // what the buffer holds. An earlier picture in the field is overwritten, so it should be
    // released first.
    std::memcpy(name, picture->libraryPictureName, sizeof name);
    if (name[0] > kFormRecordNameMax) name[0] = kFormRecordNameMax;
    PicHandle found = DrawingFormObjects().GetCachedPicture(picture->libraryPictureId, name);
    RecordAs<PictureRecord>(record)->picture = ToRef32(found);
}

void ReleaseObjectPicture(FormObjectRecord** record) {
    if (!record || !*record || (*record)->type != kLibraryPictureRecordType) return;
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < Size(sizeof(PictureRecord))) return;
    PictureRecord* picture = RecordAs<PictureRecord>(record);
    auto held = reinterpret_cast<PicHandle>(FromRef32(picture->picture));
    if (!held) return;
    // The field is cleared before the cache is called, so the record no longer refers to the
    // picture while the cache gives up its use.
    picture->picture = 0;
    DrawingFormObjects().ReleaseCachedPicture(picture->libraryPictureId, held);
}

Rect PictureFrameOf(PicHandle picture) {
    if (!picture || !*picture ||
        GetHandleSize(reinterpret_cast<Handle>(picture)) < Size(sizeof(Picture)))
        return Rect{0, 0, 0, 0};
    const auto* bytes = reinterpret_cast<const uint8_t*>(*picture);
    return Rect{LoadS16BE(bytes + 2), LoadS16BE(bytes + 4), LoadS16BE(bytes + 6),
                LoadS16BE(bytes + 8)};
}
