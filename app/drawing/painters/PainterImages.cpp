// The painter's icons, pictures and pixel copies.
#include <kzmac/MacMemory.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/ColorIconDrawing.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/system/Colors.h"

namespace {

RGBColor ToRGB(PackedColor color) {
    RGBColor rgb{};
    ColorLongToRGBColor(static_cast<uint32_t>(PackedColorValue(color)), &rgb);
    return rgb;
}

// Narrows a 64-bit sum to 32 bits, stopping at the limits instead of wrapping.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

Rect ToQDRect(const PortRect32& r) {
    return Rect{ClampToQDCoord(r.top), ClampToQDCoord(r.left), ClampToQDCoord(r.bottom),
                ClampToQDCoord(r.right)};
}

// The difference of two 16-bit edges may need more than 16 bits: from -30000 to 30000 is 60000.
int32_t Width(const Rect& r) {
    return int32_t{r.right} - r.left;
}
int32_t Height(const Rect& r) {
    return int32_t{r.bottom} - r.top;
}

// The current port's fore and back colours, put back on destruction.
class PortColorsKept {
public:
    PortColorsKept() {
        GetForeColor(&fFore);
        GetBackColor(&fBack);
    }
    // The colours go to the port that is current at this moment, so the object must be destroyed
    // while the port it was made under is current again.
    ~PortColorsKept() {
        RGBForeColor(&fFore);
        RGBBackColor(&fBack);
    }
    PortColorsKept(const PortColorsKept&) = delete;
    PortColorsKept& operator=(const PortColorsKept&) = delete;

private:
    RGBColor fFore{};
    RGBColor fBack{};
};

// A handle locked while it lives, its state put back after.
class HandleLock {
public:
    explicit HandleLock(Handle h) : fHandle(h) {
        // The state is read before locking, so a handle that was already locked stays locked
        // afterwards. The handle must not be null.
        fState = HGetState(h);
        HLock(h);
    }
    ~HandleLock() { HSetState(fHandle, fState); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

private:
    Handle fHandle;
    SignedByte fState = 0;
};

// Whether the handle holds its record and every row the record's bounds give.
bool HoldsRecordAndRows(Handle h, int32_t recordSize, int16_t rowBytes, const Rect& bounds) {
    const int64_t rows = std::max<int64_t>(0, int64_t{bounds.bottom} - bounds.top);
    // The mask strips the flag bits that share the rowBytes field with the row length. For 32 rows
    // of 4 bytes, the handle needs 128 bytes beyond its record. Bounds turned upside down count as
    // no rows.
    return int64_t{GetHandleSize(h)} >= recordSize + rows * (rowBytes & kRowBytesMask);
}

// A copy of the pixel map's colour table standing in its record while it lives; the map's own
// table back and the copy disposed of on destruction.
class IconTableCopy {
public:
    // The variants change colours entry by entry; working on the icon's own table would make the
    // icon lighter or darker at each draw. If no copy can be made, the map keeps its own table and
    // ForEachEntry does nothing, so the icon is drawn in its normal colours.
    explicit IconTableCopy(PixMap* map) : fMap(map) {
        fOwn = map->pmTable.get();
        Handle copy = reinterpret_cast<Handle>(fOwn);
        // HandToHand replaces the handle in the variable with the new one, which is why the
        // original is kept in fOwn first.
        if (!copy || !*copy || HandToHand(&copy) != noErr || !copy) return;
        fCopy = reinterpret_cast<CTabHandle>(copy);
        map->pmTable.set(fCopy);
    }
    ~IconTableCopy() {
        if (!fCopy) return;
        // The own table goes back before the copy is disposed of, so the record never points at a
        // freed table. The map must therefore outlive this object and stay where it is.
        fMap->pmTable.set(fOwn);
        DisposeHandle(reinterpret_cast<Handle>(fCopy));
    }
    IconTableCopy(const IconTableCopy&) = delete;
    IconTableCopy& operator=(const IconTableCopy&) = delete;

    // Every entry the copy holds, within its block.
    template <typename Rule> void ForEachEntry(Rule rule) {
        if (!fCopy) return;
        ColorTable* table = *fCopy;
        const Size bytes = GetHandleSize(reinterpret_cast<Handle>(fCopy));
        // ctSize is the number of entries less one, hence the comparison with less than or equal.
        for (int32_t i = 0; i <= table->ctSize; ++i) {
            // The count in the record is not relied on alone. A table that claims 256 entries but
            // has room for 16 stops after the sixteenth.
            if (kColorTableHeaderSize + int64_t{i + 1} * kColorSpecSize > bytes) break;
            rule(&table->ctTable[i].rgb);
        }
    }

private:
    PixMap* fMap;
    CTabHandle fOwn = nullptr;
    CTabHandle fCopy = nullptr;
};

// The device the drawing goes to: the current one, else the main screen's.
GDHandle CurrentDevice() {
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    // The main screen's device stands in when there is no current one, and callers must still
    // expect null if that is missing too.
    if (!device || !*device) device = GetMainDevice();
    return device && *device ? device : nullptr;
}

// An offscreen world of the rectangle at the current device's depth and colours; null when
// none can be made.
GWorldPtr DeviceWorld(const Rect& bounds) {
    // Without a device or its pixel map, the world is made 32 bits deep with no colour table.
    int16_t depth = 32;
    CTabHandle table = nullptr;
    if (GDHandle device = CurrentDevice()) {
        PixMapHandle map = (*device)->gdPMap.get();
        if (map && *map) {
            depth = (*map)->pixelSize;
            table = (*map)->pmTable.get();
        }
    }
    GWorldPtr world = nullptr;
    // The caller owns the world and has to dispose of it. Its pixels are asked for in temporary
    // memory, outside the application's heap.
    if (NewGWorld(&world, depth, &bounds, table, nullptr, useTempMem) != noErr) return nullptr;
    return world;
}

// The eight basic source modes pass through unchanged and the painter's two own codes are
// translated. Any other code becomes a plain copy.
int16_t TransferModeOf(int32_t code) {
    if (code >= srcCopy && code <= notSrcBic) return static_cast<int16_t>(code);
    if (code == kCopyCodeTransparent) return transparent;
    if (code == kCopyCodeBlend) return blend;
    return srcCopy;
}

} // namespace

// Draws nothing unless the icon has its bits, its mask and its pixel map. The colours below are
// set in the current port, and this method does not make the drawing port current, so the caller
// must have done so.
void VPainter::DrawIcon(const VIcon* icon, int32_t variant) {
    if (!icon) return;
    Handle mask = icon->GetMask();
    Handle pixels = icon->GetPixMap();
    if (!icon->GetIconBits() || !mask || !pixels || !*mask || !*pixels) return;
    // Both sizes are checked before the handles are read as records; the rows are checked later,
    // once the records can tell how many there are.
    if (GetHandleSize(mask) < kBitMapRecordSize || GetHandleSize(pixels) < kPixMapRecordSize)
        return;
    if (!fDrawingPort || !IsValidPort(fDrawingPort)) return;
    const BitMap* port = GetPortBitMapForCopyBits(fDrawingPort);
    if (!port) return;
    const Rect destination =
        ToPortRect(icon->GetLeft(), icon->GetTop(), icon->GetWidth(), icon->GetHeight());

    // From here on, each return puts the port's colours back.
    PortColorsKept colors;
    const RGBColor fore = ToRGB(GetLookColor(kLookColorForeground));
    const RGBColor back = ToRGB(GetLookColor(kLookColorBackground));
    RGBForeColor(&fore);
    RGBBackColor(&back);

    // Raw pointers into both blocks are held across CopyBits and HandToHand, which may move
    // memory, so the handles stay locked until the method returns.
    HandleLock maskLock(mask);
    HandleLock pixelsLock(pixels);
    auto* maskMap = reinterpret_cast<BitMap*>(*mask);
    auto* pixelMap = reinterpret_cast<PixMap*>(*pixels);
    if (!HoldsRecordAndRows(mask, kBitMapRecordSize, maskMap->rowBytes, maskMap->bounds) ||
        !HoldsRecordAndRows(pixels, kPixMapRecordSize, pixelMap->rowBytes, pixelMap->bounds))
        return;
    // The records point at the bits that follow them only while they draw.
    maskMap->baseAddr.set(*mask + kBitMapRecordSize);
    pixelMap->baseAddr.set(*pixels + kPixMapRecordSize);
    {
        // The inner scope puts the icon's own table back while the pixel map is still locked,
        // since the copy's destructor writes through that pointer. For a variant that is neither
        // lightened nor darkened, the copy is used unchanged.
        IconTableCopy table(pixelMap);
        if (variant == kIconLightened)
            table.ForEachEntry(LightenColorComponents);
        else if (variant == kIconDarkened)
            table.ForEachEntry(DarkenIconColor);
        // The mask painted in the fore colour, turned into the back colour, then every pixel
        // that is not the back colour.
        CopyBits(maskMap, port, &maskMap->bounds, &destination, srcOr, nullptr);
        CopyBits(maskMap, port, &maskMap->bounds, &destination, srcXor, nullptr);
        // Icon pixels equal to the back colour are skipped, yet inside the mask they still show
        // that colour, because the two mask passes have laid it down. Outside the mask the
        // destination shows through.
        CopyBits(reinterpret_cast<const BitMap*>(pixelMap), port, &pixelMap->bounds, &destination,
                 transparent, nullptr);
    }
    // Once unlocked the blocks may move, so an address left in the records would go stale.
    maskMap->baseAddr.set(nullptr);
    pixelMap->baseAddr.set(nullptr);
}

void VPainter::DrawIconSelected(const VIcon* icon) {
    DrawIcon(icon, kIconDarkened);
}

void VPainter::DrawIconDisabled(const VIcon* icon) {
    DrawIcon(icon, kIconLightened);
}

// Gives two rectangles in port coordinates: where the picture, or its first tile, goes, and the
// whole area it was given. Either pointer may be null. Without data the natural size is 0 by 0.
void VPainter::PlacePicture(const VPicture& picture, PortRect32* pictureRect,
                            PortRect32* areaRect) const {
    int32_t w = 0, h = 0;
    if (const VPictData* data = picture.GetData()) data->GetSize(&w, &h);
    const int32_t areaLeft = picture.GetLeft(), areaTop = picture.GetTop();
    const int32_t areaWidth = picture.GetWidth(), areaHeight = picture.GetHeight();
    int64_t left = areaLeft, top = areaTop;
    int32_t width = w, height = h;
    const int16_t placement = picture.GetPlacement();
    switch (placement) {
    case kPlaceCentred:
        // The shift rounds down for negative values as well: a picture 105 wide in an area of 100
        // starts at -3, where a division would give -2. A picture larger than its area hangs over
        // on both sides.
        left += (int64_t{areaWidth} - w) >> 1;
        top += (int64_t{areaHeight} - h) >> 1;
        break;
    case kPlaceStretched:
        width = areaWidth;
        height = areaHeight;
        break;
    case kPlaceScaled:
    case kPlaceScaledCentred: {
        // Without a positive natural size there is nothing to scale.
        if (w <= 0 || h <= 0) {
            width = height = 0;
            break;
        }
        const float su = static_cast<float>(areaWidth) / static_cast<float>(w);
        const float sv = static_cast<float>(areaHeight) / static_cast<float>(h);
        // The smaller ratio is taken so that the whole picture fits. A 100 by 100 picture in an
        // area of 200 by 100 has ratios 2 and 1 and stays 100 by 100.
        const float s = su < sv ? su : sv;
        width = static_cast<int32_t>(static_cast<float>(w) * s);
        height = static_cast<int32_t>(static_cast<float>(h) * s);
        if (placement == kPlaceScaledCentred) {
            // Only the direction with room to spare is centred. In the example above, the ratio
            // across is the larger one, so the picture moves right by 50 and not down.
            if (su < sv)
                top += (int64_t{areaHeight} - height) >> 1;
            else
                left += (int64_t{areaWidth} - width) >> 1;
        }
        break;
    }
    default: // at the top-left, and tiled from there
        break;
    }
    if (pictureRect) {
        const int64_t t = top + fOffsetTop, l = left + fOffsetLeft;
        *pictureRect = PortRect32{Saturate(t), Saturate(l), Saturate(t + height),
                                  Saturate(l + width)};
    }
    if (areaRect) {
        const int64_t t = int64_t{areaTop} + fOffsetTop, l = int64_t{areaLeft} + fOffsetLeft;
        *areaRect = PortRect32{Saturate(t), Saturate(l), Saturate(t + areaHeight),
                               Saturate(l + areaWidth)};
    }
}

// Drawing may change the picture: image data of another kind is converted and handed to it in
// place of the old data. If the conversion yields no picture, the old data stays and nothing is
// drawn.
void VPainter::DrawPicture(VPicture* picture) {
    if (!picture || !picture->GetData()) return;
    if (picture->GetData()->GetImageKind() != kImageKindPicture) {
        auto* copy = new VPictData(static_cast<const VImageData*>(picture->GetData()));
        if (!copy->HasPicture()) {
            delete copy;
            return;
        }
        picture->ReplaceData(copy);
    }
    // Read anew, because ReplaceData may just have changed it.
    VPictData* data = picture->GetData();
    if (!data->HasPicture()) return;
    // The placements divide by the natural size: a picture without one draws nothing.
    if (data->GetWidth() <= 0 || data->GetHeight() <= 0) return;
    PortRect32 place, area;
    PlacePicture(*picture, &place, &area);
    const Rect p = ToQDRect(place);
    const Rect a = ToQDRect(area);
    if (!MakeDrawingPortCurrent()) return;
    const auto pict = reinterpret_cast<PicHandle>(data->GetHandle());
    RepairDirectBitsComponentSize(pict);

    const int16_t placement = picture->GetPlacement();
    const bool tiled = placement == kPlaceTiled;
    const bool transparentDraw = picture->GetDrawingMode() == kPictureDrawTransparent;
    const bool larger = Width(p) > Width(a) || Height(p) > Height(a);
    RgnHandle savedClip = nullptr;
    // Clipping is set up where drawing can leave the area: tiles run past its edge, and at the
    // top-left or centred a larger picture spills over. Stretched and scaled pictures are sized to
    // fit.
    if (tiled || ((placement == kPlaceAtTopLeft || placement == kPlaceCentred) && larger)) {
        savedClip = NewRgn();
        RgnHandle areaClip = NewRgn();
        if (savedClip && areaClip) {
            GetClip(savedClip);
            RectRgn(areaClip, &a);
            // Intersected with the clip already set, so that the picture cannot show where the
            // caller had shut drawing out.
            SectRgn(areaClip, savedClip, areaClip);
            SetClip(areaClip);
        }
        if (areaClip) DisposeRgn(areaClip);
    }

    const Rect tile{0, 0, static_cast<int16_t>(Height(p)), static_cast<int16_t>(Width(p))};
    if (tiled || transparentDraw) {
        const int32_t tileWidth = Width(p), tileHeight = Height(p);
        int32_t columns = 1, rows = 1;
        if (tiled) {
            // One more than the whole tiles that fit, to cover a remainder: an area of 100 with
            // tiles of 30 takes 4 columns, and the clip cuts off what lies beyond. For an exact
            // multiple the last column is clipped away entirely. An empty tile gives no columns,
            // which also avoids dividing by zero.
            columns = tileWidth > 0 ? Width(a) / tileWidth + 1 : 0;
            rows = tileHeight > 0 ? Height(a) / tileHeight + 1 : 0;
        }
        // Positions are worked out in 64 bits and clamped last, as many tiles can run past the
        // 16-bit range.
        auto cell = [&](int32_t column, int32_t row) {
            const int64_t left = int64_t{p.left} + int64_t{column} * tileWidth;
            const int64_t top = int64_t{p.top} + int64_t{row} * tileHeight;
            return Rect{ClampToQDCoord(top), ClampToQDCoord(left), ClampToQDCoord(top + tileHeight),
                        ClampToQDCoord(left + tileWidth)};
        };
        // DrawPicture takes no transfer mode, so the picture is played into an offscreen world and
        // copied from there with the wanted mode. For tiles this also means playing it only once.
        // A transparent picture that is not tiled is a single cell.
        GWorldPtr world = tileWidth > 0 && tileHeight > 0 ? DeviceWorld(tile) : nullptr;
        if (!world) {
            // Drawn directly, the transparency lost.
            for (int32_t column = 0; column < columns; ++column)
                for (int32_t row = 0; row < rows; ++row) {
                    const Rect r = cell(column, row);
                    ::DrawPicture(pict, &r);
                }
        } else {
            // Erasing and playing both go to the current port, so the world is made current first.
            // It is erased because a picture need not paint every pixel, and a new world's
            // contents are not defined.
            SetGWorld(world, nullptr);
            ::EraseRect(&tile);
            ::DrawPicture(pict, &tile);
            // The drawing port must be current again before the colours are touched, since both
            // PortColorsKept and CopyBits use those of the current port.
            MakeDrawingPortCurrent();
            PixMapHandle worldPixels = GetGWorldPixMap(world);
            PixMapHandle portPixels = GetGWorldPixMap(fDrawingPort);
            // A world's pixels can move unless they are locked, so both sides are held for as long
            // as CopyBits runs.
            LockPixels(worldPixels);
            if (portPixels) LockPixels(portPixels);
            {
                // The scope restores the port's colours while the drawing port is still current.
                PortColorsKept colors;
                const RGBColor fore = ToRGB(GetLookColor(kLookColorForeground));
                const RGBColor back = ToRGB(GetLookColor(kLookColorBackground));
                RGBForeColor(&fore);
                RGBBackColor(&back);
                // The transparent mode leaves out tile pixels equal to the back colour set above;
                // a plain copy covers the whole cell.
                const int16_t mode = transparentDraw ? transparent : srcCopy;
                const BitMap* from = GetPortBitMapForCopyBits(world);
                const BitMap* to = GetPortBitMapForCopyBits(fDrawingPort);
                for (int32_t column = 0; column < columns; ++column)
                    for (int32_t row = 0; row < rows; ++row) {
                        const Rect r = cell(column, row);
                        CopyBits(from, to, &tile, &r, mode, nullptr);
                    }
            }
            if (portPixels) UnlockPixels(portPixels);
            UnlockPixels(worldPixels);
            DisposeGWorld(world);
            MakeDrawingPortCurrent();
        }
    } else {
        ::DrawPicture(pict, &p);
    }

    if (savedClip) {
        // Set only when the clip was narrowed above; SetClip copies the region, so it can be
        // disposed of at once.
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
}

// Each rectangle is mapped by its own painter's offsets, so the two may differ in origin and in
// size, and CopyBits scales between them. The caller's port and device are current again on
// return.
void VPainter::CopyPixelsTo(const VRect& source, VPainter* destination,
                            const VRect& destinationRect, int32_t code) {
    if (!destination) return;
    const Rect from =
        ToPortRect(source.GetLeft(), source.GetTop(), source.GetWidth(), source.GetHeight());
    const Rect to =
        destination->ToPortRect(destinationRect.GetLeft(), destinationRect.GetTop(),
                                destinationRect.GetWidth(), destinationRect.GetHeight());
    CGrafPtr rememberedPort = nullptr;
    GDHandle rememberedDevice = nullptr;
    GetGWorld(&rememberedPort, &rememberedDevice);
    const int16_t mode = TransferModeOf(code);
    if (!MakeDrawingPortCurrent()) return;
    const BitMap* sourceBits = GetPortBitMapForCopyBits(fDrawingPort);
    // The destination is made current last, because CopyBits and OpColor take their colours and
    // weights from the current port.
    if (!sourceBits || !destination->MakeDrawingPortCurrent()) {
        SetGWorld(rememberedPort, rememberedDevice);
        return;
    }
    const BitMap* destinationBits = GetPortBitMapForCopyBits(destination->fDrawingPort);
    RGBColor savedOp{};
    if (code == kCopyCodeBlend) {
        GetPortOpColor(destination->fDrawingPort, &savedOp);
        // Multiplying by 257 spreads an 8-bit level over 16 bits: 255 gives 65535 and 128 gives
        // 32896, about half. The blend mode reads this grey as the source's weight in each colour
        // component.
        const auto level = static_cast<uint16_t>(fCopyBlendLevel * 257);
        const RGBColor grey{level, level, level};
        OpColor(&grey);
    }
    if (destinationBits) {
        PortColorsKept colors;
        // The copy colours are this painter's, not the destination's. They matter in a plain copy
        // too, as CopyBits tints the pixels unless fore is black and back is white.
        const RGBColor back = ToRGB(fCopyBackColor);
        const RGBColor fore = ToRGB(fCopyForeColor);
        RGBBackColor(&back);
        RGBForeColor(&fore);
        CopyBits(sourceBits, destinationBits, &from, &to, mode, nullptr);
    }
    // Put back before the port is switched, since OpColor too works on the current port.
    if (code == kCopyCodeBlend) OpColor(&savedOp);
    SetGWorld(rememberedPort, rememberedDevice);
}
