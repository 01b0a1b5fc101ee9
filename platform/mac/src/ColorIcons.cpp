// Colour tables and colour icons, and the 'cicn' resource form (big-endian): pixel map, mask
// bitmap, 1-bit bitmap, icon-data handle slot, mask bits, 1-bit bits, colour table, pixels.
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <cstring>
#include <unordered_set>
#include <vector>

#include "QuickDrawState.h"

namespace {

using kzplat::qd::SetError;

// Holds the handles FromImage has made and DisposeCIcon has not yet disposed. A lookup compares
// addresses alone, so a handle can be tested for membership without being dereferenced.
std::unordered_set<const void*>& LiveIcons() {
    static std::unordered_set<const void*> live;
    return live;
}

// A cursor over big-endian bytes, which turns them into host-order values. Skip and the reads
// advance without checking bounds, so a caller must first ask Has for the whole group of bytes it
// is about to take.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
    // Comparing n with what is left, rather than adding it to pos_, keeps a huge n from
    // overflowing. It relies on pos_ not passing length_; beyond that the unsigned subtraction
    // would wrap to a huge number and the test would pass.
    bool Has(size_t n) const { return n <= length_ - pos_; }
    size_t Pos() const { return pos_; }
    const uint8_t* Here() const { return bytes_ + pos_; }
    void Skip(size_t n) { pos_ += n; }
    uint16_t U16() {
        const uint16_t v = LoadU16BE(bytes_ + pos_);
        pos_ += 2;
        return v;
    }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    int32_t S32() {
        const int32_t v = LoadS32BE(bytes_ + pos_);
        pos_ += 4;
        return v;
    }
    Rect ReadRect() {
        Rect r;
        r.top = S16();
        r.left = S16();
        r.bottom = S16();
        r.right = S16();
        return r;
    }

private:
    const uint8_t* bytes_;
    size_t length_;
    size_t pos_ = 0;
};

// The counterpart of Reader: appends host values as big-endian bytes to a growing vector. Growth
// can throw, which KzCIconToImage turns into memFullErr.
class Writer {
public:
    void U16(uint16_t v) { Append16BE(bytes, v); }
    void S32(int32_t v) { Append32BE(bytes, static_cast<uint32_t>(v)); }
    void WriteRect(const Rect& r) {
        U16(static_cast<uint16_t>(r.top));
        U16(static_cast<uint16_t>(r.left));
        U16(static_cast<uint16_t>(r.bottom));
        U16(static_cast<uint16_t>(r.right));
    }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::vector<uint8_t> bytes;
};

// Bytes of the rows of a bitmap, or -1 when its row bytes cannot hold its width.
long ImageBytes(int rowBytes, const Rect& bounds, int depth) {
    long width = long{bounds.right} - bounds.left;
    long height = long{bounds.bottom} - bounds.top;
    if (rowBytes < 0 || width < 0 || height < 0) return -1;
    // The test is made in bits. A 1-bit row 33 pixels wide is refused with 4 row bytes (32 < 33)
    // but passes with 6 (48); at height 10 the latter gives 60 bytes. A height of 0 passes and
    // gives 0.
    if (long{rowBytes} * 8 < width * depth) return -1;
    return long{rowBytes} * height;
}

bool IsPixelDepth(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8;
}

// Takes 50 bytes, and ReadBitMap 14; with two bitmaps and the 4-byte handle slot the header reads
// come to 82. The field order is the stored order, so these statements cannot be rearranged.
void ReadPixMap(Reader& in, PixMap& pm) {
    in.Skip(4); // base address: meaningless in a resource
    pm.baseAddr.setBits(0);
    pm.rowBytes = in.S16();
    pm.bounds = in.ReadRect();
    pm.pmVersion = in.S16();
    pm.packType = in.S16();
    pm.packSize = in.S32();
    pm.hRes = in.S32();
    pm.vRes = in.S32();
    pm.pixelType = in.S16();
    pm.pixelSize = in.S16();
    pm.cmpCount = in.S16();
    pm.cmpSize = in.S16();
    pm.planeBytes = in.S32();
    in.Skip(4); // colour table handle slot
    pm.pmTable.setBits(0);
    pm.pmReserved = in.S32();
}

void ReadBitMap(Reader& in, BitMap& bm) {
    in.Skip(4);
    bm.baseAddr.setBits(0);
    bm.rowBytes = in.S16();
    bm.bounds = in.ReadRect();
}

void WriteBitMap(Writer& out, const BitMap& bm) {
    out.S32(0);
    out.U16(static_cast<uint16_t>(bm.rowBytes));
    out.WriteRect(bm.bounds);
}

struct Parts {
    Handle icon = nullptr;
    Handle table = nullptr;
    Handle pixels = nullptr;
    void Release() {
        if (icon) DisposeHandle(icon);
        if (table) DisposeHandle(table);
        if (pixels) DisposeHandle(pixels);
    }
};

// Parses and checks the entire image before allocating any handle, so malformed input returns
// paramErr with nothing to undo. The icon then becomes three handles: the record with its mask and
// 1-bit bits, the colour table, and the pixels.
OSErr FromImage(const uint8_t* bytes, size_t length, CIconHandle* result) {
    Reader in(bytes, length);
    if (!in.Has(kCIconHeaderSize)) return paramErr;
    CIcon head;
    // The record is later copied out as raw bytes, so whatever the reads below do not set has to
    // be zero rather than stack contents.
    std::memset(&head, 0, sizeof head);
    ReadPixMap(in, head.iconPMap);
    ReadBitMap(in, head.iconMask);
    ReadBitMap(in, head.iconBMap);
    in.Skip(4); // icon data handle slot
    const PixMap& pm = head.iconPMap;
    if (!IsPixelDepth(pm.pixelSize)) return paramErr;
    long maskBytes = ImageBytes(head.iconMask.rowBytes, head.iconMask.bounds, 1);
    long bitsBytes = ImageBytes(head.iconBMap.rowBytes, head.iconBMap.bounds, 1);
    // A pixel map's row bytes share their field with flag bits, so the field is masked before it
    // is used as a length. The two bitmaps above are not masked, and a negative value there is
    // refused.
    long pixelBytes =
        ImageBytes(static_cast<uint16_t>(pm.rowBytes) & kRowBytesMask, pm.bounds, pm.pixelSize);
    if (maskBytes < 0 || bitsBytes < 0 || pixelBytes < 0) return paramErr;
    if (!in.Has(static_cast<size_t>(maskBytes + bitsBytes))) return paramErr;
    // Mask bits and 1-bit bits lie back to back in the image and stay that way in the icon handle,
    // so they are kept as one run starting here.
    const uint8_t* maskData = in.Here();
    in.Skip(static_cast<size_t>(maskBytes + bitsBytes));

    if (!in.Has(kColorTableHeaderSize)) return paramErr;
    int32_t seed = in.S32();
    int16_t flags = in.S16();
    int16_t ctSize = in.S16();
    // The stored number is the last index, not a count: 0 means one entry and 255 means 256. An
    // empty table cannot be expressed, and a negative value is refused before it becomes a size.
    if (ctSize < 0 || ctSize > 255) return paramErr;
    size_t entries = static_cast<size_t>(ctSize) + 1;
    if (!in.Has(entries * kColorSpecSize)) return paramErr;
    std::vector<ColorSpec> specs(entries);
    for (ColorSpec& spec : specs) {
        spec.value = in.S16();
        spec.rgb.red = in.U16();
        spec.rgb.green = in.U16();
        spec.rgb.blue = in.U16();
    }
    // The pixels come last. Bytes left over after them are ignored rather than treated as an
    // error.
    if (!in.Has(static_cast<size_t>(pixelBytes))) return paramErr;
    const uint8_t* pixelData = in.Here();

    // Rehashing the set can throw, so room is made while there are still no handles to release.
    LiveIcons().reserve(LiveIcons().size() + 1);
    Parts parts;
    size_t iconSize = kCIconHeaderSize + static_cast<size_t>(maskBytes + bitsBytes);
    // With small bitmaps the header and bits can come to less than the C++ record. The handle is
    // raised to the record's size so that viewing it as a CIcon stays within the block, and any
    // extra bytes are zero because the handle is made cleared.
    if (iconSize < sizeof(CIcon)) iconSize = sizeof(CIcon);
    parts.icon = NewHandleClear(static_cast<Size>(iconSize));
    parts.table = NewHandle(static_cast<Size>(kColorTableHeaderSize + entries * kColorSpecSize));
    parts.pixels = NewHandle(static_cast<Size>(pixelBytes));
    // The three allocations are tested together; Release skips those that are null, so whichever
    // of them failed, the others are given back.
    if (!parts.icon || !parts.table || !parts.pixels) {
        parts.Release();
        return memFullErr;
    }
    auto* table = reinterpret_cast<ColorTable*>(*parts.table);
    table->ctSeed = seed;
    table->ctFlags = flags;
    table->ctSize = ctSize;
    std::memcpy(table->ctTable, specs.data(), entries * kColorSpecSize);
    if (pixelBytes) std::memcpy(*parts.pixels, pixelData, static_cast<size_t>(pixelBytes));
    head.iconPMap.pmTable = reinterpret_cast<CTabHandle>(parts.table);
    head.iconData = parts.pixels;
    // Both handles are non-null here, so a field that reads 0 after being set did not take its
    // handle. The icon would be unusable, and all three parts are given back.
    if (!head.iconPMap.pmTable.bits() || !head.iconData.bits()) {
        parts.Release();
        return memFullErr;
    }
    // Just the header's stored length is copied, since the bits begin directly after it; copying
    // sizeof head could run over the place where they go.
    std::memcpy(*parts.icon, &head, kCIconHeaderSize);
    if (maskBytes + bitsBytes)
        std::memcpy(*parts.icon + kCIconHeaderSize, maskData,
                    static_cast<size_t>(maskBytes + bitsBytes));
    // The icon is registered once it is completely filled, and from then on IsLiveIcon can accept
    // it.
    LiveIcons().insert(parts.icon);
    *result = reinterpret_cast<CIconHandle>(parts.icon);
    return noErr;
}

bool IsLiveIcon(CIconHandle icon) {
    // The order matters: the null and membership tests come first, so the handle check is reached
    // just for addresses this file handed out.
    return icon && LiveIcons().count(icon) && kzplat::qd::IsUsableHandle(icon);
}

// Rebuilds the resource form from a live icon, the reverse of FromImage. The record can be changed
// through its handle after it was made, so sizes are worked out afresh and compared with the real
// handle sizes before any bytes are copied.
OSErr ToImage(CIconHandle icon, Handle* image) {
    if (!IsLiveIcon(icon)) return paramErr;
    CIcon head;
    std::memcpy(&head, *icon, kCIconHeaderSize);
    const PixMap& pm = head.iconPMap;
    Handle table = reinterpret_cast<Handle>(pm.pmTable.get());
    Handle pixels = head.iconData.get();
    if (!kzplat::qd::IsUsableHandle(table) || !kzplat::qd::IsUsableHandle(pixels)) return paramErr;
    long maskBytes = ImageBytes(head.iconMask.rowBytes, head.iconMask.bounds, 1);
    long bitsBytes = ImageBytes(head.iconBMap.rowBytes, head.iconBMap.bounds, 1);
    long pixelBytes =
        ImageBytes(static_cast<uint16_t>(pm.rowBytes) & kRowBytesMask, pm.bounds, pm.pixelSize);
    if (maskBytes < 0 || bitsBytes < 0 || pixelBytes < 0 ||
        GetHandleSize(reinterpret_cast<Handle>(icon)) < kCIconHeaderSize + maskBytes + bitsBytes ||
        GetHandleSize(pixels) < pixelBytes || GetHandleSize(table) < kColorTableHeaderSize)
        return paramErr;
    // The table was already found to be at least a header long, so ctSize can be read; the next
    // test then checks that the entries it promises fit too.
    const auto* ct = reinterpret_cast<const ColorTable*>(*table);
    if (ct->ctSize < 0 ||
        GetHandleSize(table) < kColorTableHeaderSize + (ct->ctSize + 1) * kColorSpecSize)
        return paramErr;

    Writer out;
    // Addresses and handles mean nothing outside memory, so the base address, the table slot and
    // the icon-data slot are written as 0. Reading skips the same four-byte places.
    out.S32(0);
    // Written unmasked, so that the flag bits in the field survive a round trip.
    out.U16(static_cast<uint16_t>(pm.rowBytes));
    out.WriteRect(pm.bounds);
    out.U16(static_cast<uint16_t>(pm.pmVersion));
    out.U16(static_cast<uint16_t>(pm.packType));
    out.S32(pm.packSize);
    out.S32(pm.hRes);
    out.S32(pm.vRes);
    out.U16(static_cast<uint16_t>(pm.pixelType));
    out.U16(static_cast<uint16_t>(pm.pixelSize));
    out.U16(static_cast<uint16_t>(pm.cmpCount));
    out.U16(static_cast<uint16_t>(pm.cmpSize));
    out.S32(pm.planeBytes);
    out.S32(0);
    out.S32(pm.pmReserved);
    WriteBitMap(out, head.iconMask);
    WriteBitMap(out, head.iconBMap);
    out.S32(0);
    out.Bytes(reinterpret_cast<const char*>(*icon) + kCIconHeaderSize,
              static_cast<size_t>(maskBytes + bitsBytes));
    out.S32(ct->ctSeed);
    out.U16(static_cast<uint16_t>(ct->ctFlags));
    out.U16(static_cast<uint16_t>(ct->ctSize));
    for (int i = 0; i <= ct->ctSize; ++i) {
        const ColorSpec& spec = ct->ctTable[i];
        out.U16(static_cast<uint16_t>(spec.value));
        out.U16(spec.rgb.red);
        out.U16(spec.rgb.green);
        out.U16(spec.rgb.blue);
    }
    out.Bytes(*pixels, static_cast<size_t>(pixelBytes));
    // The first handle allocation in this function. By now everything has been copied out of the
    // icon's handles, so it does not matter if they move.
    OSErr err = PtrToHand(out.bytes.data(), image, static_cast<long>(out.bytes.size()));
    return err == noErr ? noErr : memFullErr;
}

constexpr ResType kColorIconResourceType = 0x6369636E; // 'cicn'

// Draws the colour pixels through the 1-bit mask into the current port, scaled from the icon's
// bounds to the rectangle. The colour table and the 1-bit image are not checked here.
OSErr Plot(const Rect& rect, CIconHandle icon) {
    if (!IsLiveIcon(icon)) return paramErr;
    const CIcon& head = **icon;
    Handle pixels = head.iconData.get();
    const PixMap& pm = head.iconPMap;
    const long maskBytes = ImageBytes(head.iconMask.rowBytes, head.iconMask.bounds, 1);
    const long pixelBytes =
        ImageBytes(static_cast<uint16_t>(pm.rowBytes) & kRowBytesMask, pm.bounds, pm.pixelSize);
    if (!kzplat::qd::IsUsableHandle(pixels) || maskBytes < 0 || pixelBytes < 0 ||
        GetHandleSize(reinterpret_cast<Handle>(icon)) < kCIconHeaderSize + maskBytes ||
        GetHandleSize(pixels) < pixelBytes)
        return paramErr;
    // Records of our own over the icon's bits; the handles stay where they are while they draw.
    const SignedByte iconState = HGetState(reinterpret_cast<Handle>(icon));
    const SignedByte pixelState = HGetState(pixels);
    HLock(reinterpret_cast<Handle>(icon));
    HLock(pixels);
    // Base addresses are set in local copies, leaving the icon's own stored fields untouched.
    PixMap image = (*icon)->iconPMap;
    image.baseAddr.set(*pixels);
    BitMap mask = (*icon)->iconMask;
    mask.baseAddr.set(reinterpret_cast<Ptr>((*icon)->iconMaskData));
    // QuickDraw tints copied pixels with the port's foreground and background colours. Black on
    // white leaves them as they are, so those are set for the copy and the caller's colours
    // restored after it.
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    CGrafPtr port = nullptr;
    GetPort(&port);
    // With no destination bitmap nothing is drawn, but the state is still restored and the result
    // is noErr.
    if (const BitMap* to = GetPortBitMapForCopyBits(port))
        CopyMask(reinterpret_cast<const BitMap*>(&image), &mask, to, &image.bounds, &mask.bounds,
                 &rect);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    HSetState(pixels, pixelState);
    HSetState(reinterpret_cast<Handle>(icon), iconState);
    return noErr;
}

} // namespace

extern "C" {

CIconHandle GetCIcon(int16_t iconID) {
    Handle resource = GetResource(kColorIconResourceType, iconID);
    if (!resource) {
        SetError(resNotFound);
        return nullptr;
    }
    const SignedByte state = HGetState(resource);
    // FromImage keeps raw pointers into the resource while it allocates new handles, and an
    // allocation may move an unlocked block.
    HLock(resource);
    CIconHandle icon = nullptr;
    // The returned error is not needed: the callee has already passed it to SetError, and icon
    // stays null on failure.
    KzCIconFromImage(*resource, GetHandleSize(resource), &icon);
    HSetState(resource, state);
    return icon;
}

void PlotCIcon(const Rect* theRect, CIconHandle theIcon) {
    OSErr err = paramErr;
    if (theRect) {
        // Exceptions are stopped here because C callers cannot handle them; they are reported as
        // memFullErr. A null rectangle skips the block and keeps paramErr.
        try {
            err = Plot(*theRect, theIcon);
        } catch (...) {
            err = memFullErr;
        }
    }
    SetError(err);
}

void DisposeCTable(CTabHandle table) {
    if (!kzplat::qd::IsUsableHandle(table)) {
        SetError(paramErr);
        return;
    }
    DisposeHandle(reinterpret_cast<Handle>(table));
    SetError(noErr);
}

void DisposeCIcon(CIconHandle icon) {
    if (!IsLiveIcon(icon)) {
        SetError(paramErr);
        return;
    }
    CIcon head;
    // The record is copied first because the table and pixel handles are reached through it.
    std::memcpy(&head, *icon, kCIconHeaderSize);
    Handle table = reinterpret_cast<Handle>(head.iconPMap.pmTable.get());
    Handle pixels = head.iconData.get();
    // A table or pixel handle that is no longer usable, for instance one already passed to
    // DisposeCTable, is skipped, and the rest of the icon is still disposed.
    if (kzplat::qd::IsUsableHandle(table)) DisposeHandle(table);
    if (kzplat::qd::IsUsableHandle(pixels)) DisposeHandle(pixels);
    // Taken out of the set before the memory goes, so a second call with the same handle gets
    // paramErr.
    LiveIcons().erase(icon);
    DisposeHandle(reinterpret_cast<Handle>(icon));
    SetError(noErr);
}

OSErr KzCIconFromImage(const void* image, Size length, CIconHandle* icon) {
    OSErr err = paramErr;
    // Cleared before anything can fail, so the caller sees null with every error. The length is
    // tested for being negative before its cast to size_t, where it would become enormous.
    if (icon) *icon = nullptr;
    if (image && icon && length >= 0) {
        try {
            err = FromImage(static_cast<const uint8_t*>(image), static_cast<size_t>(length), icon);
        } catch (...) {
            err = memFullErr;
        }
    }
    SetError(err);
    return err;
}

OSErr KzCIconToImage(CIconHandle icon, Handle* image) {
    OSErr err = paramErr;
    if (image) *image = nullptr;
    if (image) {
        try {
            err = ToImage(icon, image);
        } catch (...) {
            err = memFullErr;
        }
    }
    SetError(err);
    return err;
}

} // extern "C"
