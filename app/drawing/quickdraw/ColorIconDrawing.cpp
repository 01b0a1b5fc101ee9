/*
 * Draws colour icons by lending them state for one drawing and taking it back in destructors.
 * TableCopy puts a recolourable table into the icon's pixel map, LockedIcon pins the handles and
 * fills in the bit addresses, and ColorsKept holds the port's two colours. The tinted and
 * theme-mapped draws change a table copy, then hand the icon to DrawBitmapRecord, which chooses
 * between print job, picture and screen by the current port. The disabled draw copies its bits
 * itself.
 */
#include "drawing/quickdraw/ColorIconDrawing.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>

#include "drawing/DrawingServices.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/StandardColors.h"

namespace {

constexpr uint16_t kGreyRound = 2048;
constexpr uint16_t kGreyBand = 0xF000;
constexpr uint16_t kFaceGreyBand = 0xC000;
constexpr uint16_t kShadowGreyBand = 0x4000;
constexpr int32_t kDeadZone = 512;

// The icon's handle and its pixel data locked while it draws, their states put back after.
class LockedIcon {
public:
    // fIcon doubles as the success flag: each failure leaves it null, so Ok() answers false and
    // the destructor undoes nothing. The size check comes before iconData is read from the record.
    explicit LockedIcon(CIconHandle icon) : fIcon(reinterpret_cast<Handle>(icon)) {
        if (!fIcon || !*fIcon || GetHandleSize(fIcon) < kCIconHeaderSize) {
            fIcon = nullptr;
            return;
        }
        // The state is read before locking, so a handle the caller had already locked stays locked
        // afterwards.
        fIconState = HGetState(fIcon);
        HLock(fIcon);
        fData = Record()->iconData.get();
        if (!fData || !*fData) {
            HSetState(fIcon, fIconState);
            fIcon = nullptr;
            return;
        }
        fDataState = HGetState(fData);
        HLock(fData);
        // The records point at the bits that follow them only while they draw.
        Record()->iconPMap.baseAddr.set(*fData);
        // The mask and one-bit rows lie inside the icon's own handle, so these addresses hold only
        // while it is locked.
        Record()->iconMask.baseAddr.set(reinterpret_cast<Ptr>(Record()->iconMaskData));
        Record()->iconBMap.baseAddr.set(reinterpret_cast<Ptr>(OneBitData()));
    }
    ~LockedIcon() {
        if (!fIcon) return;
        Record()->iconPMap.baseAddr.set(nullptr);
        Record()->iconMask.baseAddr.set(nullptr);
        Record()->iconBMap.baseAddr.set(nullptr);
        HSetState(fData, fDataState);
        HSetState(fIcon, fIconState);
    }
    LockedIcon(const LockedIcon&) = delete;
    LockedIcon& operator=(const LockedIcon&) = delete;

    bool Ok() const { return fIcon != nullptr; }
    CIcon* Record() const { return reinterpret_cast<CIcon*>(*fIcon); }
    const BitMap* Pixels() const { return reinterpret_cast<const BitMap*>(&Record()->iconPMap); }
    // The one-bit image follows the mask rows.
    uint8_t* OneBitData() const {
        const BitMap& mask = Record()->iconMask;
        // With bounds 32 rows high and rowBytes 4, the one-bit image starts 32 × 4 = 128 bytes
        // into iconMaskData. Flag bits are stripped from rowBytes before the product.
        const int32_t rows = int32_t{mask.bounds.bottom} - mask.bounds.top;
        return reinterpret_cast<uint8_t*>(Record()->iconMaskData) +
               int64_t{rows} * (mask.rowBytes & kRowBytesMask);
    }

private:
    Handle fIcon = nullptr;
    Handle fData = nullptr;
    SignedByte fIconState = 0;
    SignedByte fDataState = 0;
};

// A copy of the icon's table standing in its pixel map; the own table back on destruction.
class TableCopy {
public:
    // HandToHand replaces the handle in copy with a duplicate's, so fOwn still names the icon's
    // table. On failure the icon is untouched; callers must ask Ok() before ForEachEntry or
    // NewSeed, which dereference fCopy unchecked.
    explicit TableCopy(CIconHandle icon) : fIcon(icon) {
        if (!icon || !*icon) return;
        fOwn = (*icon)->iconPMap.pmTable.get();
        Handle copy = reinterpret_cast<Handle>(fOwn);
        if (!copy || HandToHand(&copy) != noErr || !copy) return;
        fCopy = reinterpret_cast<CTabHandle>(copy);
        (*icon)->iconPMap.pmTable.set(fCopy);
    }
    // The icon must outlive this object. Its own table returns before the copy is disposed, so the
    // pixel map is not left with a freed handle.
    ~TableCopy() {
        if (!fCopy) return;
        (*fIcon)->iconPMap.pmTable.set(fOwn);
        DisposeHandle(reinterpret_cast<Handle>(fCopy));
    }
    TableCopy(const TableCopy&) = delete;
    TableCopy& operator=(const TableCopy&) = delete;

    bool Ok() const { return fCopy != nullptr; }
    template <typename Rule> void ForEachEntry(Rule rule) {
        ColorTable* table = *fCopy;
        const Size bytes = GetHandleSize(reinterpret_cast<Handle>(fCopy));
        // ctSize is the entry count minus one. The handle's real size also bounds the walk: with
        // an 8-byte header and 8-byte entries, 24 bytes yield two entries even if ctSize says 255.
        // The table pointer is raw, so a rule must not move memory.
        for (int32_t i = 0; i <= table->ctSize; ++i) {
            if (kColorTableHeaderSize + int64_t{i + 1} * kColorSpecSize > bytes) break;
            rule(table->ctTable[i].rgb);
        }
    }
    void NewSeed() { (*fCopy)->ctSeed = GetCTSeed(); }

private:
    CIconHandle fIcon;
    CTabHandle fOwn = nullptr;
    CTabHandle fCopy = nullptr;
};

// The port's fore and back colours, put back on destruction.
class ColorsKept {
public:
    ColorsKept() {
        GetForeColor(&fFore);
        GetBackColor(&fBack);
    }
    ~ColorsKept() {
        RGBForeColor(&fFore);
        RGBBackColor(&fBack);
    }
    ColorsKept(const ColorsKept&) = delete;
    ColorsKept& operator=(const ColorsKept&) = delete;

private:
    RGBColor fFore{};
    RGBColor fBack{};
};

CGrafPtr CurrentPort() {
    CGrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

void SizeToIcon(Rect* rect, const CIcon& icon) {
    const Rect& b = icon.iconPMap.bounds;
    rect->bottom = static_cast<int16_t>(rect->top + (b.bottom - b.top));
    rect->right = static_cast<int16_t>(rect->left + (b.right - b.left));
}

void CopyToPort(const BitMap* bits, const Rect& from, const Rect& to, int16_t mode) {
    const BitMap* port = GetPortBitMapForCopyBits(CurrentPort());
    if (port) CopyBits(bits, port, &from, &to, mode, nullptr);
}

// Into a picture: the mask as a one-bit pixel map (white and black), or'd then xor'd so that
// the masked area ends white, then the pixels with the back colour left out.
void RecordIcon(const LockedIcon& icon, const Rect& rect) {
    const CIcon& record = *icon.Record();
    Handle tableHandle = NewHandle(kColorTableHeaderSize + 2 * kColorSpecSize);
    if (!tableHandle) return;
    auto* table = reinterpret_cast<ColorTable*>(*tableHandle);
    table->ctSeed = GetCTSeed();
    table->ctFlags = 0;
    table->ctSize = 1;
    table->ctTable[0] = ColorSpec{0, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}};
    table->ctTable[1] = ColorSpec{1, RGBColor{0, 0, 0}};
    PixMap mask{};
    mask.baseAddr.set(record.iconMask.baseAddr.get());
    // The flag in rowBytes marks a PixMap, so CopyBits uses the depth and table although the
    // record is passed as a BitMap.
    mask.rowBytes = static_cast<int16_t>(kPixMapFlag | (record.iconMask.rowBytes & kRowBytesMask));
    mask.bounds = record.iconPMap.bounds;
    mask.pixelType = 0;
    mask.pixelSize = 1;
    mask.cmpCount = 1;
    mask.cmpSize = 1;
    mask.pmTable.set(reinterpret_cast<CTabHandle>(tableHandle));
    const auto* maskBits = reinterpret_cast<const BitMap*>(&mask);
    // With black as fore colour, the or blackens the pixels under set mask bits and the xor
    // inverts just those to white. The transparent copy then skips white icon pixels, which show
    // the white laid here, so it must come last.
    CopyToPort(maskBits, mask.bounds, rect, srcOr);
    CopyToPort(maskBits, mask.bounds, rect, srcXor);
    CopyToPort(icon.Pixels(), record.iconPMap.bounds, rect, transparent);
    DisposeHandle(tableHandle);
}

} // namespace

void DarkenColorComponents(RGBColor* color) {
    if (!color) return;
    const int32_t r = color->red >> 1, g = color->green >> 1, b = color->blue >> 1;
    auto differs = [](int32_t a, int32_t c) { return a - c >= kDeadZone || c - a >= kDeadZone; };
    color->red = static_cast<uint16_t>(r);
    color->green = static_cast<uint16_t>(g);
    color->blue = static_cast<uint16_t>(b);
    if (!differs(r, g) && !differs(r, b)) return; // a grey
    // Red 0xFFFF, green 0x8000 and blue 0 halve to 32767, 16384 and 0. Red leads green by 16383
    // and blue does not exceed it, so green is halved again: 32767, 8192, 0.
    uint16_t* dominant = r - g >= kDeadZone ? &color->red : &color->green;
    if (int32_t{b} - *dominant >= kDeadZone) dominant = &color->blue;
    for (uint16_t* c : {&color->red, &color->green, &color->blue})
        if (c != dominant) *c = static_cast<uint16_t>(*c >> 1);
}

void LightenColorComponents(RGBColor* color) {
    if (!color) return;
    // The sum needs more than 16 bits: 0x8000 gives (32768 + 65535) / 2 = 49151, and 0xFFFF stays
    // 0xFFFF.
    for (uint16_t* c : {&color->red, &color->green, &color->blue})
        *c = static_cast<uint16_t>((uint32_t{*c} + 0xFFFF) / 2);
}

void EngraveColorComponents(RGBColor* color) {
    if (!color) return;
    // The weights add up to 100, so the level stays within 0 to 65535. Full green gives 38665 and
    // turns white; full red gives 19660 and turns black.
    const uint32_t level =
        (30 * uint32_t{color->red} + 59 * uint32_t{color->green} + 11 * uint32_t{color->blue}) /
        100;
    const uint16_t v = level > kEngraveThreshold ? 0xFFFF : 0;
    *color = RGBColor{v, v, v};
}

bool MapThemeGrey(RGBColor* color) {
    if (!color || color->red != color->green || color->red != color->blue) return false;
    const uint16_t v = color->red;
    // Adding half a band before masking centres it: 0xB800 to 0xC7FF give 0xC000, and 0x3800 to
    // 0x47FF give 0x4000. Values from 0xF800 up wrap to 0 and match neither band.
    const uint16_t band = static_cast<uint16_t>((uint32_t{v} + kGreyRound) & kGreyBand);
    if (v == 0)
        *color = GetStandardColor(StandardColor::kFrameBlack);
    else if (v == 0xFFFF)
        *color = GetStandardColor(StandardColor::kLightWhite);
    else if (band == kFaceGreyBand)
        *color = GetStandardColor(StandardColor::kFaceGray);
    else if (band == kShadowGreyBand)
        *color = GetStandardColor(StandardColor::kShadowGray);
    else
        return false;
    return true;
}

void DrawBitmapRecord(Rect* rect, CIconHandle icon) {
    if (!rect) return;
    CGrafPtr port = CurrentPort();
    // On the print job's port the bits are copied as they are, in the port's own colours: the
    // one-bit image when the printer takes black and white only, else the colour pixels.
    if (IsCurrentPrintJobPort(port)) {
        LockedIcon locked(icon);
        if (!locked.Ok()) return;
        const CIcon& record = *locked.Record();
        SizeToIcon(rect, record);
        if (IsPrintingBlackAndWhite())
            CopyToPort(&record.iconBMap, record.iconBMap.bounds, *rect, srcCopy);
        else
            CopyToPort(locked.Pixels(), record.iconPMap.bounds, *rect, srcCopy);
        return;
    }
    // From here each return puts the port's colours back. CopyBits tints with fore and back
    // colours; black on white leaves the icon's colours as they are.
    ColorsKept colors;
    RGBForeColor(&GetStandardColor(StandardColor::kStdBlack));
    RGBBackColor(&GetStandardColor(StandardColor::kStdWhite));
    if (IsPortPictureBeingDefined(port)) {
        LockedIcon locked(icon);
        if (!locked.Ok()) return;
        SizeToIcon(rect, *locked.Record());
        RecordIcon(locked, *rect);
        return;
    }
    if (!icon || !*icon || GetHandleSize(reinterpret_cast<Handle>(icon)) < kCIconHeaderSize) return;
    SizeToIcon(rect, **icon);
    PlotCIcon(rect, icon);
}

OSErr DrawDisabledColorIcon(const Rect* rect, CIconHandle icon) {
    if (!rect || !icon || !*icon ||
        GetHandleSize(reinterpret_cast<Handle>(icon)) < kCIconHeaderSize)
        return paramErr;
    TableCopy table(icon);
    if (!table.Ok()) return memFullErr;
    // With entries now pure black or white, the two copies below work as stencils: black pixels
    // take a port colour, white ones leave the destination alone.
    table.ForEachEntry([](RGBColor& c) { EngraveColorComponents(&c); });
    RGBColor face{}, shadow{};
    DrawingLooks().GetEmbossColors(&face, &shadow);
    {
        RGBColor back{};
        GetBackColor(&back);
        RGBBackColor(&face);
        EraseRect(rect);
        // The port's own back colour must return before the srcBic copy, which paints with it.
        RGBBackColor(&back);
    }
    LockedIcon locked(icon);
    if (!locked.Ok()) return paramErr;
    Rect down = *rect;
    OffsetRect(&down, 1, 1);
    const Rect& bounds = locked.Record()->iconPMap.bounds;
    CopyToPort(locked.Pixels(), bounds, down, srcBic);
    RGBColor fore{};
    GetForeColor(&fore);
    RGBForeColor(&shadow);
    // Drawn second, so that the shadow covers the offset copy where the two overlap.
    CopyToPort(locked.Pixels(), bounds, *rect, srcOr);
    RGBForeColor(&fore);
    return noErr;
}

void DrawTintedColorIcon(Rect* rect, CIconHandle icon, bool lighten) {
    TableCopy table(icon);
    // Without a copy the icon is still drawn, in its own colours.
    if (table.Ok()) {
        if (lighten)
            table.ForEachEntry([](RGBColor& c) { LightenColorComponents(&c); });
        else
            table.ForEachEntry([](RGBColor& c) { DarkenColorComponents(&c); });
    }
    DrawBitmapRecord(rect, icon);
}

void DrawThemeMappedColorIcon(Rect* rect, CIconHandle icon) {
    TableCopy table(icon);
    if (table.Ok()) {
        table.NewSeed();
        table.ForEachEntry([](RGBColor& c) { MapThemeGrey(&c); });
    }
    DrawBitmapRecord(rect, icon);
}
